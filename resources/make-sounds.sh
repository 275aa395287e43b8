#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Regenerates the two sounds of the program with sox: a soft rising chime when the program starts, a falling
# one when the test ends. Formats as the program's sound resources hold them: ID_START mono MS-ADPCM,
# ID_FINISH mono 8-bit unsigned PCM, both 22050 Hz.
set -eu
cd "$(dirname "$0")/sounds"

# Repeatable output: the same script gives the same files (sox otherwise seeds its dither randomly).
export SOX_OPTS="-R"

rate=22050
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a - b }'; }

# One bell-like note: a sine with its octave, a quick attack and a long exponential-ish decay.
note() { # file frequency length
    sox -n -r "$rate" -c 1 -b 16 "$tmp/$1" synth "$3" sine "$2" sine "$(($2 * 2))" remix 1v0.8,2v0.2 \
        fade q 0.01 "$3" "$(minus "$3" 0.05)"
}

# Three notes, each entering 0.35 s after the previous one and ringing on under the next (mixed, not joined),
# padded to the clip length; the whole clip is then faded and brought to -12 dBFS.
chime() { # output length encoding-options freq1 freq2 freq3
    out=$1 length=$2 encoding=$3
    note n1.wav "$4" "$length"
    note n2.wav "$5" "$(minus "$length" 0.35)"
    note n3.wav "$6" "$(minus "$length" 0.70)"
    sox "$tmp/n2.wav" "$tmp/n2p.wav" pad 0.35
    sox "$tmp/n3.wav" "$tmp/n3p.wav" pad 0.70
    sox -m "$tmp/n1.wav" "$tmp/n2p.wav" "$tmp/n3p.wav" "$tmp/mix.wav" trim 0 "$length" \
        fade t 0.02 "$length" 0.3 gain -n -12
    # shellcheck disable=SC2086
    sox "$tmp/mix.wav" -r "$rate" -c 1 $encoding "$out"
}

# C5 E5 G5 rising; G5 E5 C5 falling.
chime ID_START.wav 2.1 "-e ms-adpcm" 523 659 784
chime ID_FINISH.wav 1.9 "-e unsigned-integer -b 8" 784 659 523
