#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The station as a screen reader sees it: the program on a real X server, on a D-Bus session of its own with
# the AT-SPI registry, with Qt's accessibility on; its tree read through AT-SPI at each screen. Checks that
# the identification fields and the buttons carry their captions; that on the topic page the entry of row n
# is "Баллы за утверждение n" described by its statement, the check image a button "Убрать утверждение n"
# that becomes "Вернуть утверждение n" once struck (by Ctrl+Delete) and whose press action brings the
# statement back; that the total and the balance carry their values; that no control on the screen is
# unnamed; and that the result's chart lists the eight totals. Also that the main window is a frame, that no
# name begins or ends with a blank, that the totals bar is named, that a struck statement's check image is
# described by the statement, that Enter with a field missing puts the reason on the identification's status
# line, and that the chart's accessible action "Сохранить график" saves it through the save dialog. The trees
# are left in TREE_FOLDER.
#
# Usage: accessibility_tree_test.sh PATH_OF_VELTBelbin PATH_OF_accessible_tree.py TREE_FOLDER
set -u
program=$1
tree_script=$2
trees=$3
application=VELT.Belbin

if [ "${ACCESSIBILITY_TEST_INSIDE_SESSION:-}" != 1 ]; then
    # shellcheck source=../desktop/private_xvfb.sh
    . "$(dirname "$0")/../desktop/private_xvfb.sh"
    start_private_xvfb
    mkdir -p "$trees"
    ACCESSIBILITY_TEST_INSIDE_SESSION=1 dbus-run-session -- sh "$0" "$@" 2>"$trees/session.log"
    exit $?
fi

bus_pid=""
program_pid=""
# shellcheck source=../processes.sh
. "$(dirname "$0")/../processes.sh"
cleanup() {
    stop_process "$program_pid"
    stop_process "$bus_pid"
}
trap cleanup EXIT

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# The tree's lines without their indentation: "role | name | description | text | showing".
tree() { # name of the screen
    /usr/bin/python3 "$tree_script" "$application" >"$trees/$1.txt" || return 1
    sed 's/^ *//' "$trees/$1.txt" >"$trees/$1.lines"
}
has_line() { # screen, exact line
    grep -qxF "$2" "$trees/$1.lines"
}
expect_line() { # screen, exact line
    has_line "$1" "$2" || fail "$1: no node \"$2\""
}
# A node of the role and name, on the screen, whatever its description and text.
expect_node() { # screen, role, name
    awk -F ' [|] ' -v role="$2" -v name="$3" '$1 == role && $2 == name && $NF == "showing" { found = 1 }
        END { exit !found }' "$trees/$1.lines" || fail "$1: no $2 \"$3\" on the screen"
}
description_of() { # screen, role, name
    awk -F ' [|] ' -v role="$2" -v name="$3" '$1 == role && $2 == name && $NF == "showing" { print $3; exit }' \
        "$trees/$1.lines"
}
tree_shows() { # screen, role, name
    tree "$1" && awk -F ' [|] ' -v role="$2" -v name="$3" '$1 == role && $2 == name && $NF == "showing" { f = 1 }
        END { exit !f }' "$trees/$1.lines"
}

# No name begins or ends with a blank: a screen reader would read it.
expect_names_trimmed() { # screen
    padded=$(awk -F ' [|] ' '{ sub(/^ */, "", $1) } $2 ~ /^ / || $2 ~ / $/' "$trees/$1.txt")
    [ -z "$padded" ] || fail "$1: names with blanks at an end: $padded"
}

# Every text field and button on the screen has a name.
expect_every_control_named() { # screen
    unnamed=$(awk -F ' [|] ' '($1 == "text" || $1 == "push button") && $2 == "" && $NF == "showing"' "$trees/$1.lines")
    [ -z "$unnamed" ] || fail "$1: unnamed controls: $unnamed"
}

/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus_pid=$!
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 PULSE_SERVER=unix:/nonexistent "$program" &
program_pid=$!
registered() { /usr/bin/python3 "$tree_script" "$application" >/dev/null; }
wait_until registered || { fail "the program never appeared in the accessibility tree"; exit 1; }
sleep 0.5

xdotool key Return
wait_until tree_shows identification text 'Введите код обследуемого' || fail "no identification fields"
xdotool key Return
missing='Не введены код и фамилия обследуемого: введите код, затем фамилию с инициалами и нажмите Enter.'
wait_until tree_shows missing label "$missing" || fail "missing: the status line does not say what is missing"
xdotool type --delay 30 'K-17'
xdotool key Return
xdotool type --delay 30 'Ivanova'
tree identification
expect_line identification 'frame | VELT - Опросник Белбина |  |  | showing'

expect_line identification 'text | Введите код обследуемого |  | K-17 | showing'
expect_line identification 'text | Введите Фамилию И.О. обследуемого |  | Ivanova | showing'
expect_node identification 'push button' 'Enter - Ввод'
expect_node identification 'push button' 'Esc - Выход'
expect_every_control_named identification

xdotool key Return
wait_until tree_shows topic 'push button' 'Убрать утверждение 8' || fail "the test did not start"
for row in 1 2 3 4 5 6 7 8; do
    statement=$(awk -F ' [|] ' -v name="Утверждение $row" '$1 == "text" && $2 == name { print $4; exit }' \
        "$trees/topic.lines")
    [ -n "$statement" ] || fail "topic: statement $row shows no text"
    expect_line topic "text | Баллы за утверждение $row | $statement | 0 | showing"
    expect_line topic "push button | Убрать утверждение $row | $statement |  | showing"
done
expect_line topic 'text | Сумма распределенных баллов | 0 | 0 | showing'
expect_line topic 'text | Баллы для распределения | 10 | 10 | showing'
expect_node topic 'push button' 'Enter - Продолжение'
expect_node topic text 'Инструкция к опроснику'
expect_node topic panel 'Инструкция к опроснику'
expect_node topic frame 'Распределение баллов'
expect_names_trimmed topic
expect_every_control_named topic
expect_node topic 'status bar' 'Строка состояния'

# 3 points in entry 1, then Ctrl+Delete strikes statement 2.
xdotool type --delay 30 3
xdotool key Down ctrl+Delete
wait_until tree_shows struck 'push button' 'Вернуть утверждение 2' || fail "struck: check image 2 not renamed"
[ "$(description_of struck 'push button' 'Вернуть утверждение 2')" = "$(description_of topic text 'Баллы за утверждение 2')" ] ||
    fail "struck: the check image does not say which statement it brings back"
expect_line struck 'text | Сумма распределенных баллов | 3 | 3 | showing'
expect_line struck 'text | Баллы для распределения | 7 | 7 | showing'
has_line struck "text | Баллы за утверждение 2 | $(description_of topic text 'Баллы за утверждение 2') | 0 | showing" &&
    fail "struck: the entry of row 2 is still on the screen"

# The screen reader's press on the check image brings the statement back.
/usr/bin/python3 "$tree_script" "$application" --press 'Вернуть утверждение 2' || fail "no press action"
wait_until tree_shows restored 'push button' 'Убрать утверждение 2' || fail "restored: the press did not restore"
expect_node restored text 'Баллы за утверждение 2'

# Seven topics of ten points each (the focus is in entry 3, where 10 keeps the 7 that are left).
topic=1
while [ "$topic" -le 7 ]; do
    xdotool type --delay 30 10
    sleep 0.2
    xdotool key Return
    sleep 0.3
    topic=$((topic + 1))
done
wait_until tree_shows result chart 'График командных ролей' || fail "no chart in the result"
totals=$(description_of result chart 'График командных ролей')
echo "chart: $totals"
echo "$totals" | grep -qxE 'Исполнитель: [0-9]+, Председатель: [0-9]+, Формирователь: [0-9]+, Мыслитель: [0-9]+, Разведчик: [0-9]+, Оценщик: [0-9]+, Коллективист: [0-9]+, Доводчик: [0-9]+' ||
    fail "result: the chart's description lists no eight totals: $totals"
sum=$(echo "$totals" | tr ',' '\n' | awk -F ': ' '{ s += $2 } END { print s }')
[ "$sum" = 70 ] || fail "result: the eight totals add up to $sum, not 70"
expect_node result text 'Описание ролей'
expect_names_trimmed result

# The chart's accessible action opens the save dialog; the name typed there is written.
/usr/bin/python3 "$tree_script" "$application" --action 'График командных ролей' 'Сохранить график' ||
    fail "result: the chart has no action to save it"
wait_until tree_shows save dialog 'Запись графика в файл.bmp)' || fail "save: no save dialog"
saved="$trees/chart.bmp"
rm -f "$saved"
xdotool key ctrl+a
xdotool type --delay 20 "$saved"
xdotool key Return
wait_until test -s "$saved" || fail "save: the chart was not written to $saved"

exit "$failed"
