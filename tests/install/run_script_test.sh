#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/run.sh as a newcomer runs it, on a copy of the scripts whose build folder holds this build's
# programs and whose cmake only records what it was asked, so that nothing is built again:
# - without a display it names both programs and says in Russian why the station cannot start, exit 1,
#   where Qt would abort with advice to reinstall;
# - on an X display, and offscreen, it starts the built station (which quits after its first frame here).
#
# Usage: run_script_test.sh SOURCE_FOLDER PATH_OF_VELTBelbin PATH_OF_VELTJournal
set -u
source_dir=$1
station=$2
conductor=$3

work=$(mktemp -d)
# shellcheck source=../desktop/private_xvfb.sh
. "$(dirname "$0")/../desktop/private_xvfb.sh"
start_private_xvfb
trap 'stop_private_xvfb; rm -rf "$work"' EXIT
display=$DISPLAY

project="$work/project"
mkdir -p "$project/scripts" "$project/build/programs/ui" "$project/build/programs/conductor" "$work/bin"
cp "$source_dir/scripts/run.sh" "$source_dir/scripts/packages.sh" "$project/scripts/"
ln -s "$station" "$project/build/programs/ui/VELTBelbin"
ln -s "$conductor" "$project/build/programs/conductor/VELTJournal"
cat >"$work/bin/cmake" <<RECORD
#!/bin/sh
echo "cmake \$*" >>"$work/cmake-calls"
RECORD
chmod +x "$work/bin/cmake"

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
programs="Станция тестирования: build/programs/ui/VELTBelbin
Программа проводящего (журнал результатов): build/programs/conductor/VELTJournal"

# case | DISPLAY | QT_QPA_PLATFORM | exit status | standard error
cases="no display|||1|Нет графического дисплея (DISPLAY не задан): программа собрана в build/programs/ui/VELTBelbin; запустите ее в графическом сеансе
X display|$display||0|
offscreen||offscreen|0|"
printf '%s\n' "$cases" | while IFS='|' read -r name display_value platform expected_status expected_error; do
    rm -f "$work/cmake-calls"
    env -u DISPLAY -u QT_QPA_PLATFORM PATH="$work/bin:$PATH" BELBIN_QUIT_AFTER_FIRST_PAINT=1 \
        PULSE_SERVER=unix:/nonexistent ${display_value:+DISPLAY=$display_value} ${platform:+QT_QPA_PLATFORM=$platform} \
        timeout 60 bash "$project/scripts/run.sh" >"$work/out" 2>"$work/error"
    status=$?
    [ "$status" -eq "$expected_status" ] || fail "$name: exit $status, expected $expected_status: $(cat "$work/error")"
    [ "$(cat "$work/out")" = "$programs" ] || fail "$name: printed $(cat "$work/out")"
    if [ -n "$expected_error" ]; then
        [ "$(cat "$work/error")" = "$expected_error" ] || fail "$name: said $(cat "$work/error")"
    fi
    grep -q 'Reinstalling' "$work/error" && fail "$name: Qt aborted"
    [ "$(cat "$work/cmake-calls")" = "cmake --preset programs
cmake --build --preset programs --target VELTBelbin VELTJournal" ] || fail "$name: built with $(cat "$work/cmake-calls")"
    [ "$failed" -eq 0 ] || exit 1
done || failed=1

[ "$failed" -eq 0 ] && echo "run.sh: passed"
exit "$failed"
