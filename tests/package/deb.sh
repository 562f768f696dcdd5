#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a packager makes it: the tree's files are copied into
# two folders of different names and each copy is built with
# dpkg-buildpackage (scripts/build-deb.sh, the programs alone: nocheck). The
# two packages must be the same bytes; one of them is then checked: control
# fields, the files it carries, the copyright file, the hardening of the
# programs, lintian with no errors or warnings, and the autopkgtest
# (debian/tests) run against the programs it holds.
#   deb.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The files of the tree as they are now (tracked and new ones, not the ignored).
copy_tree() {
    mkdir -p "$2"
    if git -C "$1" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        (cd "$1" && git ls-files -z -co --exclude-standard | while IFS= read -r -d '' f; do
            [ -e "$f" ] && printf '%s\0' "$f"; done | tar --null -cf - -T -) | tar -xf - -C "$2"
    else
        (cd "$1" && tar --exclude='./build*' --exclude=./debian/build -cf - .) | tar -xf - -C "$2"
    fi
}
if epoch=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null) && [ -n "$epoch" ]; then
    export SOURCE_DATE_EPOCH=$epoch
fi
jobs=$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))
build_in() { # FOLDER: a copy of the tree in FOLDER/<its own name>, built there
    copy_tree "$source_dir" "$1/$2"
    (cd "$1/$2" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc -b) \
        >"$1/build.log" 2>&1 || { tail -50 "$1/build.log" >&2; return 1; }
}
build_in "$out/a" reelvane-1.0.0 & first=$!
build_in "$out/b" another-name & second=$!
wait $first || fail "dpkg-buildpackage in $out/a"
wait $second || fail "dpkg-buildpackage in $out/b"

version=$(cd "$source_dir" && dpkg-parsechangelog -SVersion)
name=reelvane_${version}_$(dpkg --print-architecture).deb
deb=$out/a/$name
[ -f "$deb" ] || fail "no $name; made: $(ls "$out/a")"
[[ $version == *-* ]] || fail "the version has no Debian revision: $version"

# Reproducible: both builds gave the same bytes.
for made in "$out"/a/*.deb; do
    other=$out/b/$(basename "$made")
    [ -f "$other" ] || fail "the second build made no $(basename "$made")"
    if ! cmp -s "$made" "$other"; then
        mkdir -p "$out/xa" "$out/xb"
        dpkg-deb -R "$made" "$out/xa"
        dpkg-deb -R "$other" "$out/xb"
        diff -r "$out/xa" "$out/xb" >&2 || true
        diff <(dpkg-deb -c "$made") <(dpkg-deb -c "$other") >&2 || true
        fail "two builds of one tree differ: $(basename "$made")"
    fi
done
echo "reproducible: $(sha256sum "$deb" | cut -d' ' -f1)  $name"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = reelvane ] || fail "Package: $(field Package)"
[ "$(field Section)" = video ] || fail "Section: $(field Section)"
[[ $(field Maintainer) == *\<*@*\> ]] || fail "Maintainer: $(field Maintainer)"
depends=$(field Depends)
for needed in ffmpeg qt6-qpa-plugins libqt6sql6-sqlite libqt6core6 libqt6widgets6 libqt6network6 libc6; do
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
recommends=$(field Recommends)
for wanted in qt6-wayland xdg-utils qt6-translations-l10n; do
    grep -Eq "(^|, )$wanted( |,|$)" <<<"$recommends" || fail "Recommends lacks $wanted: $recommends"
done
grep -q 'HEVC (H.265) movies' <<<"$(field Description)" || fail "Description: $(field Description)"

# The files: programs in /usr/bin, nothing else there, stripped.
contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
[ "$(grep -c '^\./usr/bin/.' <<<"$contents")" = 2 ] || fail "usr/bin holds: $(grep '^\./usr/bin/' <<<"$contents")"
for path in ./usr/bin/reelvane ./usr/bin/reelvane-cli \
        ./usr/share/man/man1/reelvane.1.gz ./usr/share/man/man1/reelvane-cli.1.gz \
        ./usr/share/metainfo/org.reelvane.Reelvane.metainfo.xml \
        ./usr/share/applications/org.reelvane.Reelvane.desktop \
        ./usr/share/icons/hicolor/scalable/apps/org.reelvane.Reelvane.svg \
        ./usr/share/icons/hicolor/512x512/apps/org.reelvane.Reelvane.png \
        ./usr/share/bash-completion/completions/reelvane-cli \
        ./usr/share/lintian/overrides/reelvane \
        ./usr/share/doc/reelvane/copyright ./usr/share/doc/reelvane/changelog.Debian.gz \
        ./usr/share/doc/reelvane/changelog.gz ./usr/share/doc/reelvane/README.md.gz; do
    grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
done
# Every file time is the last commit's (or the changelog's), none the build's.
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    newer=$(dpkg-deb --fsys-tarfile "$deb" | tar -tvf - --full-time | awk -v t="$(date -u -d "@$SOURCE_DATE_EPOCH" '+%F %T')" \
        '($4 " " $5) > t {print $NF}')
    [ -z "$newer" ] || fail "files newer than SOURCE_DATE_EPOCH: $newer"
fi
mkdir "$out/x"
dpkg-deb --extract "$deb" "$out/x"
if file "$out/x/usr/bin/reelvane" "$out/x/usr/bin/reelvane-cli" | grep 'not stripped'; then
    fail "unstripped programs"
fi
# Hardened as Debian builds its packages: bound at start-up, read-only
# relocations, stack protector.
for program in reelvane reelvane-cli; do
    elf=$out/x/usr/bin/$program
    grep -q 'BIND_NOW' <<<"$(readelf -d "$elf")" || fail "$program is not linked with -z now"
    grep -q 'GNU_RELRO' <<<"$(readelf -lW "$elf")" || fail "$program has no read-only relocations"
    grep -q '__stack_chk_fail' <<<"$(readelf -sW --dyn-syms "$elf")" || fail "$program has no stack protector"
done
# The package is built without the start-up update check: no installer
# download code in the window (its temporary file's name would be there).
if grep -q 'reelvane-download-' "$out/x/usr/bin/reelvane"; then
    fail "the packaged window holds the installer download"
fi
# (Read whole first: grep -q ends early, and pipefail would count the writer's broken pipe.)
grep -q '^# Reelvane' <<<"$(gzip -dc "$out/x/usr/share/doc/reelvane/README.md.gz")" || fail "README.md.gz"

# The copyright file in the machine-readable form, with every licence of the
# tree (those of LICENSES/) in a stand-alone paragraph of its own.
copyright=$out/x/usr/share/doc/reelvane/copyright
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "copyright: no Format line"
grep -Eq '^Upstream-Contact: .*<[^@>]+@[^>]+>$' "$copyright" || fail "copyright: Upstream-Contact without an address"
grep -Eq '^Source: https?://' "$copyright" || fail "copyright: no Source"
for text in "$source_dir"/LICENSES/*.txt; do
    licence=$(basename "$text" .txt)
    awk -v RS= -v l="$licence" 'index($0, "License: " l "\n ") == 1 {found = 1} END {exit !found}' "$copyright" \
        || fail "copyright: no stand-alone paragraph of $licence"
    grep -qx "License: $licence" "$copyright" || fail "copyright: no Files paragraph under $licence"
done

# The addresses of debian/ are those the build puts into the metainfo.
homepage=$(sed -n 's/.*<url type="homepage">\(.*\)<\/url>.*/\1/p' "$out/x/usr/share/metainfo/org.reelvane.Reelvane.metainfo.xml")
[ "$(field Homepage)" = "$homepage" ] || fail "Homepage $(field Homepage), metainfo $homepage"
for file in "$source_dir/debian/copyright" "$source_dir/debian/upstream/metadata" "$source_dir/debian/watch" \
        "$source_dir/.reuse/dep5"; do
    grep -q "$homepage" "$file" || fail "$file does not point to $homepage"
done

# lintian: --fail-on makes any error or warning end it with a non-zero status.
status=0
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges' "$out/lintian.log" || true
[ "$status" = 0 ] || fail "lintian reports errors or warnings (status $status)"
if grep -E 'hardening-|copyright' "$out/lintian.log"; then
    fail "lintian notes on the hardening or the copyright file"
fi

# The autopkgtest, with the programs of the package first on PATH.
AUTOPKGTEST_TMP=$out/autopkgtest PATH="$out/x/usr/bin:$PATH" sh "$source_dir/debian/tests/convert-clip" \
    >"$out/autopkgtest.log" 2>&1 || { cat "$out/autopkgtest.log" >&2; fail "debian/tests/convert-clip"; }
echo "package ok: $name"
