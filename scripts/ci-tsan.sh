#!/usr/bin/env bash
# CI: the action tests, the only place where threads meet, under
# ThreadSanitizer. Called by .ci/run from the repository root.
set -euo pipefail
cd "$(dirname "$0")/.."
# The dependencies are in place: .ci/run has run scripts/test.sh, and CMake
# finds the prefix the same way bootstrap.sh chose it.
build=build-tsan
cmake -S . -B "$build" -DDUSKMERE_WERROR=ON \
  -DDUSKMERE_TSAN=ON -DCMAKE_BUILD_TYPE=Debug -DDUSKMERE_WITH_APP=OFF >/dev/null
targets=$(cmake --build "$build" --target help | sed -n 's/^\.\.\. \(test_actions_[a-z0-9_]*\).*/\1/p')
# shellcheck disable=SC2086
cmake --build "$build" -j"$(nproc)" --target $targets
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -R '^actions\.'
