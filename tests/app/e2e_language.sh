#!/usr/bin/env bash
# The real launcher on a German desktop: started with the language a German
# session hands over, every page reads in German, read back with German OCR,
# and "Save settings" writes the same settings.toml bytes as in English.
# Screenshots of every page stay in ARTEFACTS.
#   e2e_language.sh LAUNCHER MAKE_WORKSPACE STANDINS_DIR ARTEFACTS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
in_xvfb "$@"
launcher=$(realpath "$1") make_workspace=$(realpath "$2") standins=$(realpath "$3") art=$4
tesseract --list-langs 2>/dev/null | grep -qx deu || { echo "skipped: tesseract has no German (tesseract-ocr-deu)"; exit 77; }
export SCREEN_TEXT_LANG=deu
new_workspace

start LANGUAGE=de LANG=de_DE.UTF-8
wait_text FOOTER "Spielstart automatisch" 30 de-0-play
wait_text NAV "nötig" 10 de-0-play

# Each page by its German name, and a text only that page shows.
while IFS='|' read -r page text shot; do
  click_text NAV "$page"
  wait_text CONTENT "$text" 20 "$shot"
done <<'PAGES'
Grafik|Auflösungsskalierung|de-1-graphics
Audio|Lautstärke|de-2-audio
Steuerung|Tastatur- und Maustasten|de-3-controls
Cheats|Cheat-Datei importieren|de-4-cheats
Disc-Einrichtung|Spiel install|de-5-setup
PAGES

# A change, saved through the German button: the file keeps C numbers.
click_text NAV "Grafik"
wait_text CONTENT "Auflösungsskalierung" 20 de-6-graphics-again
click_text CONTENT "Breitbild"
click_text BOTTOM "Einstellungen speichern"
wait_text FOOTER "Einstellungen gespeichert" 20 de-7-saved
settings=$ws/build-release/settings.toml
grep -qx 'aspect_ratio = "16:9"' "$settings" || fail "the German save did not turn widescreen on: $(grep aspect "$settings")"
grep -qx 'mouse_sensitivity = 1.0' "$settings" || fail "numbers are not written as in C: $(grep sensitivity "$settings")"
stop
echo "German pages read back, settings saved in C numbers"
