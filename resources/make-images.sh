#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Regenerates the pictures of the program with ImageMagick: the two check bitmaps (4-bit, 16-colour BMP,
# 18 x 14), the window icon and the installed program's icons. The button glyphs are drawn by the program
# itself at the size of the buttons.
set -eu
cd "$(dirname "$0")"

# On some machines another "convert" comes first on PATH.
magick=/usr/bin/convert
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The check bitmaps are drawn pixel by pixel: '.' the button face (also the bottom-left pixel, which a
# transparent picture leaves out), K the box, G its shadow, W the inside, T the tick.
check_bitmap() { # output, then the 14 rows from stdin
    {
        echo '/* XPM */'
        echo 'static char *box[] = {'
        echo '"18 14 5 1",'
        echo '". c #C0C0C0", "K c #000000", "G c #808080", "W c #FFFFFF", "T c #008000",'
        sed 's/.*/"&",/'
        echo '};'
    } >"$tmp/box.xpm"
    # Three or more colours and a palette type give a 4-bit BMP (two colours would give 1 bit).
    "$magick" "$tmp/box.xpm" -type Palette -colors 16 -compress None "BMP3:$1"
}

check_bitmap bitmaps/checkbox.bmp <<'ROWS'
..................
..KKKKKKKKKKKK....
..KWWWWWWWWWWKG...
..KWWWWWWWWWTKG...
..KWWWWWWWWTTKG...
..KWTWWWWWTTWKG...
..KWTTWWWTTWWKG...
..KWWTTWTTWWWKG...
..KWWWTTTWWWWKG...
..KWWWWTWWWWWKG...
..KWWWWWWWWWWKG...
..KWWWWWWWWWWKG...
..KKKKKKKKKKKKG...
...GGGGGGGGGGGG...
ROWS

check_bitmap bitmaps/uncheckbox.bmp <<'ROWS'
..................
..KKKKKKKKKKKK....
..KWWWWWWWWWWKG...
..KWWWWWWWWWWKG...
..KWWWWWWWWWWKG...
..KWWWWWWWWWWKG...
..KWWWWWWWWWWKG...
..KWWWWWWWWWWKG...
..KWWWWWWWWWWKG...
..KWWWWWWWWWWKG...
..KWWWWWWWWWWKG...
..KWWWWWWWWWWKG...
..KKKKKKKKKKKKG...
...GGGGGGGGGGGG...
ROWS

# The icon: eight bars, one per team role, in eight colours on a transparent ground, on a grid of 32 x 32
# units; each bar is 3 units wide and stands on the bottom row.
bars="#C62828 22|#EF6C00 14|#F9A825 27|#2E7D32 18|#00838F 25|#1565C0 11|#6A1B9A 20|#AD1457 16"

icon_png() { # output, pixels per unit
    set -- "$1" "$2"
    output=$1 unit=$2
    shift 2
    x=0
    IFS='|'
    for bar in $bars; do
        colour=${bar% *}
        height=${bar#* }
        set -- "$@" -fill "$colour" \
            -draw "rectangle $((x * unit)),$(((31 - height) * unit)) $(((x + 3) * unit - 1)),$((32 * unit - 1))"
        x=$((x + 4))
    done
    unset IFS
    "$magick" -size $((32 * unit))x$((32 * unit)) xc:none -stroke none "$@" -strip "PNG32:$output"
}

icon_svg() { # output
    {
        echo '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">'
        x=0
        IFS='|'
        for bar in $bars; do
            echo "  <rect x=\"$x\" y=\"$((31 - ${bar#* }))\" width=\"3\" height=\"$((${bar#* } + 1))\" fill=\"${bar% *}\"/>"
            x=$((x + 4))
        done
        unset IFS
        echo '</svg>'
    } >"$1"
}

icon_png icons/VELTBelbin.png 1
"$magick" icons/VELTBelbin.png -define icon:auto-resize=32,16 icons/VELTBelbin.ico

# The icon of the installed program: the picture for any size, and the theme's sizes, each the largest one
# scaled down with a box filter (which keeps the sizes of whole factors exact, 32 x 32 equal to the window's).
icon_svg icons/VELTBelbin.svg
icon_png "$tmp/icon256.png" 8
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "icons/hicolor/${size}x${size}"
    "$magick" "$tmp/icon256.png" -filter Box -resize "${size}x${size}" -strip "PNG32:icons/hicolor/${size}x${size}/VELTBelbin.png"
done
