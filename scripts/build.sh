#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds into build/ (or $BUILD_DIR).
#   build.sh app     the two programs and what they install (no tests, no benchmarks)
#   build.sh tests   everything: the programs, the tests and their clips, the benchmarks
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-tests}" in
  app) testing=OFF ;;
  tests) testing=ON ;;
  *) echo "usage: $0 app|tests" >&2; exit 2 ;;
esac
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=$testing
cmake --build "$build" --parallel "$(nproc)"
