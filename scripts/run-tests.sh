#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fresh Debian 12 machine, as root: install what building, testing and
# packaging need, build everything, run every test.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/install-deps.sh" tests
bash "$here/build.sh" tests
cd "$here/../${BUILD_DIR:-build}"
ctest --output-on-failure --parallel "$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))"
