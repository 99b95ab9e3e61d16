#!/usr/bin/env bash
# Bounded fuzzing of the parsers that read files the player edits or imports:
# the cheat parser, and the settings reader and writer.
# Builds only the fuzz targets, with clang and libFuzzer, in build-fuzz/.
#   FUZZ_SECONDS=...           how long to fuzz the cheat parser (default 60)
#   SETTINGS_FUZZ_SECONDS=...  how long for each settings target (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-fuzz
seconds=${FUZZ_SECONDS:-60}

CC=clang CXX=clang++ cmake -S . -B "$build" \
  -DDUSKMERE_FUZZ=ON -DDUSKMERE_WITH_APP=OFF -DDUSKMERE_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target duskmere_cheats_fuzz fuzz_settings_document fuzz_settings_roundtrip -j2

# New inputs go to a scratch corpus, so the committed seeds stay small and
# the work tree stays clean; a finding is written into $build/fuzz-findings.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p "$build/fuzz-findings"

ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
"$build/cheats/duskmere_cheats_fuzz" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
  -dict=cheats/fuzz/cht.dict -print_final_stats=1 \
  -artifact_prefix="$build/fuzz-findings/" \
  "$corpus" cheats/fuzz/corpus

for target in fuzz_settings_document fuzz_settings_roundtrip; do
  scratch=$(mktemp -d "$corpus/settings-XXXX")
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/tests/settings/$target" \
    -max_total_time="${SETTINGS_FUZZ_SECONDS:-30}" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/$target-" \
    "$scratch" tests/settings/fixtures
done
