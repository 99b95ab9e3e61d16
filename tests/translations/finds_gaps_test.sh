#!/usr/bin/env bash
# The catalogue check must fail on a catalogue with gaps and name each one.
#   finds_gaps_test.sh CHECK FIXTURES
set -euo pipefail
check=$1 fixtures=$2
if output=$(python3 "$check" "$fixtures/marked.pot" "$fixtures/gaps.po"); then
    echo "FAIL: the check passed a catalogue with gaps"; exit 1
fi
echo "$output"
for expected in 'no entry for "Install game"' '"Save settings" is not translated' \
                '"Invalid workspace: %s" is fuzzy' '"Cannot create launcher window: %s" has other format directives'; do
    grep -qF "$expected" <<<"$output" || { echo "FAIL: not reported: $expected"; exit 1; }
done
if grep -qE '"Play game"|"one cheat"|"Old text"' <<<"$output"; then
    echo "FAIL: a usable entry was reported"; exit 1
fi
