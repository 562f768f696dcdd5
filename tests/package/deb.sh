#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from the existing build tree (cpack only installs
# and packs: nothing is compiled) and checks it: name, control fields, the
# files it carries, the copyright file's machine-readable form, the hardening
# of the programs, and lintian with no errors, warnings or hardening notes.
set -euo pipefail
build=$(cd "$1" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$out" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >cpack.log 2>&1) \
    || { cat "$out/cpack.log" >&2; fail "cpack"; }
version=$("$build/bin/reelvane-cli" --version | grep -o '[0-9][0-9.]*' | head -1)
deb=$out/reelvane_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb; made: $(ls "$out")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = reelvane ] || fail "Package: $(field Package)"
[ "$(field Section)" = video ] || fail "Section: $(field Section)"
[[ $(field Maintainer) == *\<*@*\> ]] || fail "Maintainer: $(field Maintainer)"
depends=$(field Depends)
for needed in ffmpeg qt6-qpa-plugins libqt6core6 libqt6widgets6 libqt6network6 libssl3 libc6; do
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
recommends=$(field Recommends)
for wanted in qt6-wayland xdg-utils qt6-translations-l10n; do
    grep -Eq "(^|, )$wanted( |,|$)" <<<"$recommends" || fail "Recommends lacks $wanted: $recommends"
done
description=$(field Description)
grep -q 'HEVC (H.265) movies' <<<"$description" || fail "Description: $description"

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
        ./usr/share/doc/reelvane/copyright ./usr/share/doc/reelvane/changelog.gz \
        ./usr/share/doc/reelvane/README.md.gz; do
    grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
done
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
# (Read whole first: grep -q ends early, and pipefail would count the writer's broken pipe.)
grep -q '^# Reelvane' <<<"$(gzip -dc "$out/x/usr/share/doc/reelvane/README.md.gz")" || fail "README.md.gz"

# The copyright file in the machine-readable form: a header, the files under
# GPL-3.0-or-later, and that licence's own paragraph with its text.
copyright=$out/x/usr/share/doc/reelvane/copyright
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "copyright: no Format line"
awk -v RS= '/^Files: \*\n/ && /\nLicense: GPL-3.0-or-later(\n|$)/ {found = 1} END {exit !found}' "$copyright" \
    || fail "copyright: no Files paragraph under GPL-3.0-or-later"
awk -v RS= '/^License: GPL-3.0-or-later\n / && /common-licenses\/GPL-3/ {found = 1} END {exit !found}' "$copyright" \
    || fail "copyright: no stand-alone licence paragraph"

# lintian: --fail-on makes any error or warning end it with a non-zero status.
status=0
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges' "$out/lintian.log" || true
[ "$status" = 0 ] || fail "lintian reports errors or warnings (status $status)"
if grep -E 'hardening-|copyright' "$out/lintian.log"; then
    fail "lintian notes on the hardening or the copyright file"
fi
echo "package ok: $(basename "$deb")"
