#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build tree with DESTDIR and checks what a packager gets: the two
# programs alone in bin/, no encoder link (the system ffmpeg is found on PATH),
# a valid desktop entry and metainfo under one application id, the icon at
# every hicolor size, readable man pages and the bash completion.
set -euo pipefail
build=$1
fixtures=$build/fixtures
id=org.reelvane.Reelvane
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
root=$dest/usr

# bin/ holds the two programs and nothing else; no link to an encoder anywhere.
[ "$(cd "$root/bin" && ls -A | sort | tr '\n' ' ')" = "reelvane reelvane-cli " ] \
    || fail "bin/ holds: $(ls -A "$root/bin")"
[ -z "$(find "$dest" -type l)" ] || fail "links in the tree: $(find "$dest" -type l)"
[ -z "$(find "$dest" -name resources)" ] || fail "a resources folder was installed"

# The installed reelvane-cli runs from a clean environment and finds ffmpeg on PATH.
home=$dest/home
mkdir -p "$home"
probe=$(env -i HOME="$home" XDG_CONFIG_HOME="$home/.config" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    "$root/bin/reelvane-cli" probe "$fixtures/hevc_640x480.MP4") || fail "probe from the installed tree failed"
grep -q 'video=HEVC' <<<"$probe" || fail "probe printed: $probe"
"$root/bin/reelvane-cli" --version >/dev/null

# Desktop entry and metainfo.
desktop=$root/share/applications/$id.desktop
complaints=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop entry: $complaints"
[ -z "$complaints" ] || fail "desktop entry: $complaints"
grep -qx 'Exec=reelvane %F' "$desktop" || fail "Exec line"
grep -qx "Icon=$id" "$desktop" || fail "Icon line"
grep -qx 'MimeType=video/mp4;video/quicktime;' "$desktop" || fail "MimeType line"
grep -qx 'StartupNotify=true' "$desktop" || fail "StartupNotify line"
metainfo=$root/share/metainfo/$id.metainfo.xml
# Pedantic, and nothing said but what AppStream 0.16 (Debian 12) says of any
# such file: the id's capitals, and <developer>, which it does not know yet
# (it stays beside <developer_name> for the software centres that read it).
validation=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) || fail "metainfo: $validation"
remarks=$(grep -E '^[EWIP]: ' <<<"$validation" | grep -Ev 'cid-contains-uppercase-letter|unknown-tag developer$' || true)
[ -z "$remarks" ] || fail "metainfo: $remarks"
for element in '<project_license>GPL-3.0-or-later</project_license>' '<metadata_license>CC0-1.0</metadata_license>' \
        '<developer id="' '<developer_name>' '<url type="homepage">' '<url type="bugtracker">' \
        '<url type="vcs-browser">' '<color type="primary" scheme_preference="light">' \
        '<color type="primary" scheme_preference="dark">' '<p xml:lang="de">'; do
    grep -qF "$element" "$metainfo" || fail "metainfo lacks $element"
done
grep -q '<p>' <<<"$(awk '/<release /,/<\/release>/' "$metainfo")" || fail "the release has no description"
grep -q "<id>$id</id>" "$metainfo" || fail "metainfo id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "launchable"
version=$("$root/bin/reelvane-cli" --version | grep -o '[0-9][0-9.]*' | head -1)
grep -q "<release version=\"$version\"" "$metainfo" || fail "no release $version in the metainfo"
grep -q '/docs/screenshot.png</image>' "$metainfo" || fail "screenshot"

# Icons: a PNG of the right size in each hicolor folder, and the drawing.
for size in 16 32 48 64 128 256 512; do
    png=$root/share/icons/hicolor/${size}x${size}/apps/$id.png
    file "$png" | grep -q "PNG image data, $size x $size" || fail "icon $png: $(file "$png")"
done
grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/$id.svg" || fail "scalable icon"

# Man pages: gzipped, with a NAME line that whatis understands, and no groff warnings.
for page in reelvane reelvane-cli; do
    man=$root/share/man/man1/$page.1.gz
    gzip -t "$man"
    lexgrog "$man" | grep -q "\"$page - " || fail "whatis entry of $page: $(lexgrog "$man")"
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$man" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page: $warnings"
done
MANWIDTH=80 man -l "$root/share/man/man1/reelvane-cli.1.gz" 2>/dev/null | grep -q -- '--on-conflict cancel|duplicate|skip|replace' \
    || fail "reelvane-cli(1) lacks its options"

# The licence: the copyright file in the documents, with the README the pages point to.
grep -q '^License: GPL-3.0-or-later$' "$root/share/doc/reelvane/copyright" || fail "copyright licence"
gzip -t "$root/share/doc/reelvane/README.md.gz"
for page in reelvane reelvane-cli; do
    grep -q 'share/doc/reelvane' <<<"$(gzip -dc "$root/share/man/man1/$page.1.gz")" || fail "$page(1) does not point to the README"
done

# Completion, where bash-completion looks for it.
bash -n "$root/share/bash-completion/completions/reelvane-cli"
echo "install tree ok"
