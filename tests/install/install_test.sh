#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed program and its Debian package, made from a build folder: cmake --install into a temporary
# folder under /usr, every file in its place, the menu entries and the AppStream data valid, the installed
# station started offscreen until its first frame and again until it has loaded its sound module from the
# installed library folder, then the package built by CPack, its dependencies and versions checked and
# lintian run on it, failing on any error. The licence, the journal's SQL drivers and both programs are checked
# where a user reads of them: the documents, the AppStream data, the package's fields.
#
# Usage: install_test.sh BUILD_FOLDER WORK_FOLDER MODULE_FOLDER PROGRAM:ID:MANUAL_PAGE...
# MODULE_FOLDER is where the sound module goes, relative to the prefix; MANUAL_PAGE may be empty.
set -eu
build=$1
work=$2
module_dir=$3
shift 3
. "$(dirname "$0")/../processes.sh"

rm -rf "$work"
mkdir -p "$work"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
check_file() { # path in the installed tree
    [ -f "$root/$1" ] || fail "not installed: $1"
}

echo "== cmake --install"
DESTDIR="$work/destdir" cmake --install "$build" --prefix /usr >"$work/install.log"
root="$work/destdir/usr"
package=velt-belbin

echo "== the installed files"
for module in libbelbin_sound.so libbelbin_journal_writer.so; do
    [ -f "$root/$module_dir/$module" ] || fail "$module not installed in $module_dir"
done
for doc in README.md LICENSE copyright changelog.gz; do
    check_file "share/doc/$package/$doc"
done
gzip -t "$root/share/doc/$package/changelog.gz" || fail "changelog.gz is not gzip"
# Every picture the README shows is installed beside it.
for picture in $(grep -o '(docs/screenshots/[^)]*)' "$root/share/doc/$package/README.md" | tr -d '()'); do
    file "$root/share/doc/$package/$picture" | grep -q 'PNG image data' || fail "README's picture $picture is not installed"
done
# The licence, GPL 3 or later, named in Debian's machine-readable copyright format and in the AppStream data.
copyright="$root/share/doc/$package/copyright"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$copyright" ||
    fail "the copyright file is not in the machine-readable format"
grep -qx 'License: GPL-3+' "$copyright" || fail "the copyright file does not name the GPL 3 or later"
grep -q 'GNU GENERAL PUBLIC LICENSE' "$root/share/doc/$package/LICENSE" || fail "LICENSE is not the GPL"
grep -q 'Version 3, 29 June 2007' "$root/share/doc/$package/LICENSE" || fail "LICENSE is not the GPL 3"
# The changelog's latest entry names both programs.
gzip -dc "$root/share/doc/$package/changelog.gz" | sed '/^ -- /q' >"$work/latest-change"
for program in VELTBelbin VELTJournal; do
    grep -q "$program" "$work/latest-change" || fail "the changelog's latest entry does not name $program"
done
# The first byte of every Cyrillic letter in UTF-8.
cyrillic="[$(printf '\320\321')]"
for entry in "$@"; do
    program=${entry%%:*}
    rest=${entry#*:}
    id=${rest%%:*}
    man=${rest#*:}
    [ -x "$root/bin/$program" ] || fail "$program is not an installed program"
    desktop="share/applications/$id.desktop"
    metainfo="share/metainfo/$id.metainfo.xml"
    check_file "$desktop"
    check_file "$metainfo"
    for size in 16 22 24 32 48 64 128 256; do
        icon="share/icons/hicolor/${size}x${size}/apps/$id.png"
        file "$root/$icon" | grep -q "PNG image data, $size x $size," || fail "no $size x $size icon: $icon"
    done
    grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/$id.svg" || fail "no scalable icon of $id"
    [ -z "$man" ] || gzip -t "$root/share/man/man1/$man" || fail "manual page $man"

    # The menu entry starts the installed program, under its icon, and is named in Russian.
    grep -qx "Exec=$program" "$root/$desktop" || fail "$desktop does not start $program"
    grep -qx "Icon=$id" "$root/$desktop" || fail "$desktop does not show the icon $id"
    LC_ALL=C grep -q "^Name=.*$cyrillic" "$root/$desktop" || fail "$desktop has no Russian name"
    LC_ALL=C grep -q "^Comment=.*$cyrillic" "$root/$desktop" || fail "$desktop has no Russian comment"
    desktop-file-validate "$root/$desktop" || fail "desktop-file-validate $desktop"
    appstreamcli validate --no-net "$root/$metainfo" || fail "appstreamcli validate $metainfo"
    grep -q '<project_license>GPL-3.0-or-later</project_license>' "$root/$metainfo" ||
        fail "$metainfo does not name the GPL 3 or later"
done
# The AppStream data together with the menu entries and icons it names.
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"

echo "== the installed station"
station="$root/bin/VELTBelbin"
# No sound server: the module loads all the same, and the program stays silent.
export QT_QPA_PLATFORM=offscreen PULSE_SERVER="unix:$work/no-sound-server" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
BELBIN_QUIT_AFTER_FIRST_PAINT=1 timeout 60 "$station" || fail "the installed station did not paint its window"
# The modules are loaded right after the first frame; the process's mapped files tell where they came from.
"$station" >"$work/station.log" 2>&1 &
pid=$!
for module in libbelbin_sound.so libbelbin_journal_writer.so; do
    wait_until grep -qF "$root/$module_dir/$module" "/proc/$pid/maps" || fail "the installed station did not load $module"
done
kill -0 "$pid" 2>/dev/null || fail "the installed station ended by itself"
stop_process "$pid" || true # the status of a process ended by a signal

echo "== VELTWeb's page"
# Installed with the WebAssembly build when that build is there, in the folder the service gives the server.
unit="$root/lib/systemd/system/veltweb.service"
if grep -q 'belbin\.wasm' "$work/install.log"; then
    page=$(sed -n 's/^ExecStart=.* --page-dir \([^ ]*\) .*/\1/p' "$unit")
    for file in index.html app.js style.css belbin.js belbin.wasm; do
        [ -f "$work/destdir$page/$file" ] || fail "$file is not in the folder VELTWeb's service names: $page"
    done
else
    echo "no WebAssembly build: the page is not installed"
fi

echo "== the Debian package"
(cd "$build" && cpack -G DEB -B "$work/package") >"$work/cpack.log" || {
    cat "$work/cpack.log"
    fail "cpack"
}
deb=$(ls "$work/package/"*.deb)
dpkg-deb -c "$deb" >"$work/contents"
for path in usr/bin/VELTBelbin usr/bin/VELTJournal "usr/$module_dir/libbelbin_sound.so" \
    "usr/$module_dir/libbelbin_journal_writer.so" "usr/share/doc/$package/copyright"; do
    grep -q " \./$path\$" "$work/contents" || fail "the package lacks $path"
done
# The dependencies come from the libraries linked by the program and by its sound module.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libqt6widgets6 libqt6multimedia6 libsndfile1 libx11-6; do
    echo "$depends" | grep -q "\b$library\b" || fail "the package does not depend on $library"
done
# What Qt loads by name, which no linked library tells: the journal's SQL drivers, the file's needed, the
# server's recommended.
echo "$depends" | grep -q '\blibqt6sql6-sqlite\b' || fail "the package does not depend on libqt6sql6-sqlite"
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Recommends: $recommends"
echo "$recommends" | grep -q '\blibqt6sql6-psql\b' || fail "the package does not recommend libqt6sql6-psql"
# The description tells of both programs.
description=$(dpkg-deb -f "$deb" Description)
for program in VELTBelbin VELTJournal; do
    echo "$description" | grep -q "$program" || fail "the package's description does not name $program"
done
# One version everywhere: the package's, the changelog's latest entry's and the AppStream latest release's.
version=$(dpkg-deb -f "$deb" Version)
changelog_version=$(gzip -dc "$root/share/doc/$package/changelog.gz" | sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p')
release_version=$(grep -o '<release version="[^"]*"' "$root/share/metainfo/"*VELTBelbin.metainfo.xml | head -n 1 |
    cut -d '"' -f 2)
[ "$changelog_version" = "$version" ] || fail "changelog at $changelog_version, package at $version"
[ "$release_version" = "$version" ] || fail "AppStream release at $release_version, package at $version"

echo "== lintian"
lintian --display-info --fail-on error "$deb" || fail "lintian reports errors"

[ "$failures" -eq 0 ] || {
    echo "$failures failed"
    exit 1
}
echo "all passed"
