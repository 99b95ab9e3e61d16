#!/usr/bin/env bash
# Bounded fuzzing of every reader of files the player edits or imports: the
# cheat parser, the settings reader and writer, the controller and keyboard
# bindings and the cheat choices.
# Builds only the fuzz targets, with clang and libFuzzer, in build-fuzz/.
#   FUZZ_SECONDS=...           how long to fuzz the cheat parser (default 60)
#   SETTINGS_FUZZ_SECONDS=...  how long for each settings target (default 30)
#   NESTING_FUZZ_SECONDS=...   how long to check the TOML nesting count
#                              against toml11 (default 20)
#   STORE_FUZZ_SECONDS=...     how long for each bindings, keyboard and
#                              choices target (default 25)
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-fuzz
# The libraries are instrumented for coverage as well, or the fuzzer would
# see nothing of the code it is meant to explore.
instrument="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
CC=clang CXX=clang++ cmake -S . -B "$build" \
  -DDUSKMERE_FUZZ=ON -DDUSKMERE_WITH_APP=OFF -DDUSKMERE_WERROR=ON \
  -DCMAKE_C_FLAGS="$instrument" -DCMAKE_CXX_FLAGS="$instrument" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target duskmere_cheats_fuzz fuzz_settings_document fuzz_settings_roundtrip \
  fuzz_settings_nesting fuzz_bindings fuzz_keyboard fuzz_choices

# New inputs go to a scratch corpus, so the committed seeds stay small and
# the work tree stays clean; a finding is written into $build/fuzz-findings.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p "$build/fuzz-findings"

# fuzz NAME BINARY SECONDS MAX_LEN SEEDS... [-- LIBFUZZER OPTIONS...]
fuzz() {
  local name=$1 binary=$2 seconds=$3 max_len=$4
  shift 4
  local seeds=() options=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do seeds+=("$1"); shift; done
  [ $# -gt 0 ] && shift && options=("$@")
  local scratch
  scratch=$(mktemp -d "$corpus/$name-XXXX")
  echo "== fuzzing $name for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/$name-" "${options[@]}" \
    "$scratch" "${seeds[@]}"
}

# A seed directory made of some fixture files.
seeds() {
  local dir
  dir=$(mktemp -d "$corpus/seeds-XXXX")
  cp "$@" "$dir"
  echo "$dir"
}

fuzz cheats "$build/cheats/duskmere_cheats_fuzz" "${FUZZ_SECONDS:-60}" 16384 cheats/fuzz/corpus \
  -- -dict=cheats/fuzz/cht.dict
for target in fuzz_settings_document fuzz_settings_roundtrip; do
  fuzz "$target" "$build/tests/settings/$target" "${SETTINGS_FUZZ_SECONDS:-30}" 4096 tests/settings/fixtures
done
fuzz settings_nesting "$build/tests/settings/fuzz_settings_nesting" "${NESTING_FUZZ_SECONDS:-20}" 4096 \
  tests/settings/fixtures -- -dict=tests/settings/toml.dict
store_seconds=${STORE_FUZZ_SECONDS:-25}
fuzz bindings "$build/tests/input/fuzz_bindings" "$store_seconds" 4096 \
  "$(seeds tests/input/fixtures/input_*.ini)"
fuzz keyboard "$build/tests/input/fuzz_keyboard" "$store_seconds" 4096 \
  "$(seeds tests/input/fixtures/keybinds_*.ini)"
fuzz choices "$build/tests/cheats/fuzz_choices" "$store_seconds" 4096 \
  "$(seeds tests/cheats/fixtures/catalogue_enabled.txt)"
