#!/usr/bin/env bash
# The lister must fail on a player-facing text left unmarked, name each one
# (a text continued over two lines as one), and pass over marked texts,
# comments, terminal logging, formats and what the allow file names.
#   finds_unmarked_test.sh LISTER FIXTURE_ROOT
set -euo pipefail
lister=$1 root=$2
if output=$(python3 "$lister" --unmarked "$root"); then
    echo "FAIL: the lister passed a page with unmarked texts"; exit 1
fi
echo "$output"
for expected in $'app/page.cpp:11\tForgotten button' $'app/page.cpp:12\tCannot open ' $'app/page.cpp:13\t: it is a folder'; do
    grep -qxF "$expected" <<<"$output" || { echo "FAIL: not reported: $expected"; exit 1; }
done
if grep -qE 'Marked|Cross|cheat|terminal|comment|on purpose|lld' <<<"$output"; then
    echo "FAIL: a marked, logged, commented, allowed or format-only literal was reported"; exit 1
fi
