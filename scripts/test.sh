#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   scripts/test.sh                  normal build in build/
#   BUILD_DIR=... CMAKE_ARGS="..."   another build (CI uses this for the sanitizers)
set -euo pipefail
cd "$(dirname "$0")/.."
deps=$(scripts/bootstrap.sh | tail -n1)
build=${BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$build" -DDUSKMERE_DEPS="$deps" -DDUSKMERE_WERROR=ON ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" ${CTEST_ARGS:-}
