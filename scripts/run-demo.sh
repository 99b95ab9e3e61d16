#!/usr/bin/env bash
# Installs what is missing, builds, and starts the launcher on the demo
# workspace in demo-workspace/ (created on first use; kept between runs).
# Without a display the launcher runs under Xvfb and a screenshot is saved.
set -euo pipefail
cd "$(dirname "$0")/.."
deps=$(scripts/bootstrap.sh | tail -n1)
cmake -S . -B build -DDUSKMERE_DEPS="$deps" >/dev/null
cmake --build build -j"$(nproc)" --target duskmere-launcher duskmere_standin_backend
python3 demo/make_workspace.py demo-workspace >/dev/null

args=(--python "$(command -v python3)" --backend "$PWD/build/standins/setup_backend.py" --workspace "$PWD/demo-workspace")
echo "Starting: build/app/duskmere-launcher ${args[*]}"
echo "1. On \"Disc setup\", type or browse to $PWD/demo-workspace/disc/Duskmere (Demo).bin and press \"Install game\"."
echo "2. When the footer says \"Disc setup complete.\", open \"Play\" and press \"Play game\"."
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/app/duskmere-launcher "${args[@]}"
fi
echo "No display: running under Xvfb. A screenshot goes to build/demo-screenshot.png every few seconds; stop with Ctrl+C."
exec xvfb-run -a -s "-noreset -screen 0 1280x800x24" bash -c '
  build/app/duskmere-launcher "$@" & pid=$!
  trap "kill -TERM $pid 2>/dev/null" INT TERM
  while kill -0 $pid 2>/dev/null; do sleep 3; import -window root build/demo-screenshot.png 2>/dev/null || true; done
  wait $pid' launcher "${args[@]}"
