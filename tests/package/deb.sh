#!/usr/bin/env bash
# Builds the Debian package from the existing build tree (cpack only installs
# and packs: nothing is compiled) and checks it: name, control fields, the
# files it carries, and lintian with no errors or warnings.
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
        ./usr/share/doc/reelvane/copyright ./usr/share/doc/reelvane/changelog.gz; do
    grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
done
mkdir "$out/x"
dpkg-deb --extract "$deb" "$out/x"
if file "$out/x/usr/bin/reelvane" "$out/x/usr/bin/reelvane-cli" | grep 'not stripped'; then
    fail "unstripped programs"
fi

# lintian: --fail-on makes any error or warning end it with a non-zero status.
status=0
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges' "$out/lintian.log" || true
[ "$status" = 0 ] || fail "lintian reports errors or warnings (status $status)"
echo "package ok: $(basename "$deb")"
