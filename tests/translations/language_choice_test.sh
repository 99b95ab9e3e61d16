#!/usr/bin/env bash
# The language a start picks from the environment, as a desktop session
# hands it over, and that numbers and the character type stay in "C"
# whichever it is. Each case runs
# the probe in a clean environment: nothing of the shell's own locale leaks in.
#
#   language_choice_test.sh PROBE
set -euo pipefail
probe=$1
text="Invalid workspace: %s"
failures=0
generated() { locale -a 2>/dev/null | grep -qix "${1/UTF-8/utf8}"; }

# environment | expected first line ("=" means the source text)
while IFS='|' read -r environment expected; do
    [ -n "$environment" ] || continue
    case $environment in *de_DE.UTF-8*)
        generated de_DE.UTF-8 || { echo "skipped (de_DE.UTF-8 not generated): $environment"; continue; } ;;
    esac
    [ "$expected" = "=" ] && expected=$text
    # shellcheck disable=SC2086 # the environment column is a list of assignments
    output=$(env -i PATH="$PATH" $environment "$probe" "$text")
    got=$(head -n1 <<<"$output") numbers=$(tail -n1 <<<"$output")
    if [[ $got != $expected ]]; then
        echo "FAIL [$environment]: got \"$got\", expected \"$expected\""; failures=$((failures + 1))
    elif [ "$numbers" != "locale: C C 0.50" ]; then
        echo "FAIL [$environment]: numbers or character type are not in C: $numbers"; failures=$((failures + 1))
    else
        echo "ok   [$environment]: $got"
    fi
done <<'CASES'
LANG=|=
LANGUAGE=de|Ungültiger Arbeitsordner: %s
LANGUAGE=de LANG=C.UTF-8|Ungültiger Arbeitsordner: %s
LANGUAGE=de LC_ALL=C|=
LANGUAGE=de LANG=POSIX|=
LANG=de_DE.UTF-8|Ungültiger Arbeitsordner: %s
LC_ALL=de_DE.UTF-8 LANG=fr_FR.UTF-8|Ungültiger Arbeitsordner: %s
LANG=fr_FR.UTF-8|Dossier de travail non valide : %s
LC_MESSAGES=ja_JP.UTF-8 LANG=de_DE.UTF-8|作業フォルダーが無効です: %s
LC_MESSAGES=C LANG=de_DE.UTF-8|=
LANGUAGE=pt_BR:de LANG=es_ES.UTF-8|Pasta de trabalho inválida: %s
LANGUAGE=xx:es|Carpeta de trabajo no válida: %s
LANG=xx_YY.UTF-8|=
LANGUAGE=pt_PT|Pasta de trabalho inválida: %s
LANG=pt_PT.UTF-8|Pasta de trabalho inválida: %s
LANGUAGE=pt|Pasta de trabalho inválida: %s
LANG=es_MX.UTF-8|Carpeta de trabajo no válida: %s
LANGUAGE=es_AR|Carpeta de trabajo no válida: %s
LANG=fr_CA.UTF-8|Dossier de travail non valide : %s
LANG=de_AT.UTF-8|Ungültiger Arbeitsordner: %s
LANGUAGE=qps|\[Îñṽàĺîđ ŵöŕķšþàçé: %s*\]
CASES

[ "$failures" = 0 ] || { echo "$failures cases failed"; exit 1; }
