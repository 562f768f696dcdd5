#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fresh Debian 12 machine, as root: install what the application needs, build
# the application alone, start the window.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/install-deps.sh" app
bash "$here/build.sh" app
exec "$here/../${BUILD_DIR:-build}/bin/reelvane" "$@"
