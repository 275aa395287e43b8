#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# What the desktop plays reaches the sound server: a private PulseAudio server with a null sink records
# each sound of the program, and the recording must hold a tone about as long as the clip (the capture
# loses 10-25 % of it), at about the clip's level. Skipped (77) only when PulseAudio is not installed.
#
# Usage: sound_capture_test.sh PATH_OF_desktop_sound_probe FOLDER_OF_THE_SOUND_FILES
set -u
probe=$1
sounds=$2

if ! command -v pulseaudio >/dev/null 2>&1; then
    echo "pulseaudio is not installed: skipped"
    exit 77
fi

work=$(mktemp -d)
server_pid=""
recorder_pid=""

# shellcheck source=../processes.sh
. "$(dirname "$0")/../processes.sh"
cleanup() {
    stop_process "$recorder_pid"
    stop_process "$server_pid"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "FAIL: $*"
    exit 1
}

# The server runs as root with private folders, so it touches nothing of the machine's own sound setup.
mkdir -p "$work/xdg" "$work/home"
chmod 700 "$work/xdg"
export XDG_RUNTIME_DIR="$work/xdg" HOME="$work/home"
socket="$work/pulse.socket"
export PULSE_SERVER="unix:$socket"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --log-target=stderr \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$socket" \
    -L "module-null-sink sink_name=test" -L module-always-sink 2>"$work/pulse.log" &
server_pid=$!
wait_until timeout 2 pactl info || { cat "$work/pulse.log"; fail "the sound server did not start"; }
timeout 5 pactl set-default-sink test || fail "no null sink"

# The recorder's data reach the file with some delay: waiting for the file to grow shows that the
# recording runs, and that what was played before has been written.
bytes_per_second=44100
size_of() { stat -c %s "$1"; }
grown_beyond() { [ "$(size_of "$1")" -gt "$2" ]; } # file, size in bytes

# length in seconds of the recording from its first to its last sample above 1 % of full scale
sounding_seconds() { # raw recording
    sox -t raw -r 22050 -e signed-integer -b 16 -c 1 "$1" "$work/sounding.wav" \
        silence 1 0.005 1% reverse silence 1 0.005 1% reverse
    soxi -D "$work/sounding.wav"
}

peak() { # raw recording
    sox -t raw -r 22050 -e signed-integer -b 16 -c 1 "$1" -n stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }'
}

capture() { # sound name, its file
    name=$1
    clip=$(soxi -D "$sounds/$2")
    raw="$work/$name.raw"
    # Raw parec (parecord drops about the first second), with a short latency: by default it holds about a
    # second of sound that it loses when stopped.
    parec --latency-msec=20 --device=test.monitor --format=s16le --rate=22050 --channels=1 >"$raw" &
    recorder_pid=$!
    wait_until grown_beyond "$raw" $((bytes_per_second / 5)) || fail "the recorder did not start"
    QT_QPA_PLATFORM=offscreen timeout 20 "$probe" "$name" 3000 >"$work/probe.log" 2>&1 ||
        { cat "$work/probe.log"; fail "$name: the probe failed"; }
    wait_until grown_beyond "$raw" $(($(size_of "$raw") + bytes_per_second / 2)) || fail "the recorder stopped"
    stop_process "$recorder_pid"
    recorder_pid=""

    seconds=$(sounding_seconds "$raw")
    level=$(peak "$raw")
    echo "$name: clip $clip s, sounding $seconds s, peak $level"
    awk -v s="$seconds" -v c="$clip" 'BEGIN { exit !(s >= 0.75 * c && s <= 1.05 * c) }' ||
        fail "$name: the recording sounds for $seconds s, the clip lasts $clip s"
    # The clips peak at -12 dBFS (0.25); silence or noise would be far below.
    awk -v p="$level" 'BEGIN { exit !(p >= 0.15 && p <= 0.4) }' || fail "$name: peak $level, not the clip's level"
}

capture ID_START ID_START.wav
capture ID_FINISH ID_FINISH.wav
echo "both sounds captured"
