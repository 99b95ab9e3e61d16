#!/usr/bin/env python3
"""Time to the first frame and peak memory with one hostile file in an
otherwise good workspace, beside the same workspace in good order.

    hostile_startup.py PROBE_LAUNCHER [--runs N] [--timeout SECONDS] [--only NAME...]

PROBE_LAUNCHER is the probe build (app/duskmere-launcher-probe), which prints
when its first frame was presented and its peak memory. Run it under a display,
for instance: xvfb-run -a -s "-noreset -screen 0 1280x800x24" bench/hostile_startup.py ...
A launcher that shows no frame within the timeout, or whose memory passes
1 GiB, is stopped and reported as such: a program that reads /dev/zero would
otherwise take the machine's memory with it.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
MEMORY_CAP_KIB = 1024 * 1024

FILES = {
    "settings.toml": "build-release/settings.toml",
    "game.toml": "game.toml",
    "keybinds.ini": "build-release/keybinds.ini",
    "input.ini": "build-release/input.ini",
    "cheats.cht": "build-release/cheats.cht",
    "packaged cheats": "assets/cheats/DUSK-04172.cht",
    "choices": "build-release/cheats_enabled.txt",
    "cover": "assets/setup/boxart.tga",
    "build marker": ".build-ready",
    "game": "build-release/DuskmereGame",
}


def good_workspace(path):
    subprocess.run([sys.executable, os.path.join(ROOT, "demo", "make_workspace.py"), path], check=True,
                   stdout=subprocess.DEVNULL)
    release = os.path.join(path, "build-release")
    os.makedirs(release, exist_ok=True)
    with open(os.path.join(path, "game.toml")) as f:
        game = f.read()
    files = {
        "settings.toml": game,
        "input.ini": "[mapping]\nup = dpup\n",
        "keybinds.ini": "[player1]\nup = W, Up\n\n[duskmere]\nstrafe_left = A\n",
        "cheats_enabled.txt": "Infinite HP\n",
    }
    for name, text in files.items():
        with open(os.path.join(release, name), "w") as f:
            f.write(text)
    game_bytes = os.urandom(1 << 20)
    with open(os.path.join(release, "DuskmereGame"), "wb") as f:
        f.write(game_bytes)
    import hashlib
    with open(os.path.join(path, ".build-ready"), "w") as f:
        f.write(hashlib.sha256(game_bytes).hexdigest() + "\n")


def replace(path, make):
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.remove(path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    make(path)


def fifo(path):
    os.mkfifo(path)


def zero_link(path):
    os.symlink("/dev/zero", path)


def sparse(path):
    with open(path, "wb") as f:
        f.truncate(2 << 30)


def text(content):
    def make(path):
        with open(path, "w") as f:
            f.write(content)
    return make


def cases():
    yield "normal", []
    deep = 4000
    yield "settings.toml inline tables 4,000 deep", [("settings.toml", text("a = " + "{a=" * deep + "1" + "}" * deep + "\n"))]
    yield "settings.toml arrays 6,000 deep", [("settings.toml", text("a = " + "[" * 6000 + "]" * 6000 + "\n"))]
    yield "settings.toml headers 100,000 deep", [("settings.toml", text("[" + ".".join(["a"] * 100000) + "]\n"))]
    yield "settings.toml dotted key 100,000 deep", [("settings.toml", text(".".join(["a"] * 100000) + " = 1\n"))]
    yield "game.toml arrays 10,000 deep (20 KB)", [("game.toml", text("a = " + "[" * 10000 + "]" * 10000 + "\n"))]
    for name in FILES:
        yield name + " FIFO", [(name, fifo)]
    for name in ("settings.toml", "game.toml", "keybinds.ini", "input.ini", "choices"):
        yield name + " -> /dev/zero", [(name, zero_link)]
    for name in ("settings.toml", "keybinds.ini"):
        yield name + " 2 GiB sparse", [(name, sparse)]
    yield "game -> /dev/zero", [("game", zero_link)]


def vm_hwm(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def run_once(probe, workspace, timeout):
    """(first frame in ms or None, peak KiB, how it ended)"""
    env = dict(os.environ, DUSKMERE_PROBE_FRAMES="30")
    start = time.time_ns()
    child = subprocess.Popen([probe, "--python", sys.executable, "--backend", "/nonexistent", "--workspace",
                              workspace], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    os.set_blocking(child.stdout.fileno(), False)
    out = ""
    peak = 0
    ended = None
    deadline = time.monotonic() + timeout
    while child.poll() is None:
        peak = max(peak, vm_hwm(child.pid))
        chunk = child.stdout.read()
        if chunk:
            out += chunk.decode(errors="replace")
        if peak > MEMORY_CAP_KIB:
            ended = "stopped past 1 GiB"
            break
        if time.monotonic() > deadline:
            ended = f"no frame in {timeout:g} s" if "first-frame-ns" not in out else "no exit"
            break
        time.sleep(0.05)
    if ended is not None:
        child.send_signal(signal.SIGKILL)
    child.wait()
    rest = child.stdout.read()
    if rest:
        out += rest.decode(errors="replace")
    first = None
    for line in out.splitlines():
        if line.startswith("first-frame-ns"):
            first = (int(line.split()[1]) - start) / 1e6
        if line.startswith("peak"):
            peak = max(peak, int(line.split()[1]))
    if ended is None:
        ended = "ok" if child.returncode == 0 else f"exit status {child.returncode}"
        if child.returncode < 0:
            ended = f"killed by signal {-child.returncode}"
    return first, peak, ended


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("probe")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=20.0)
    parser.add_argument("--only", nargs="*")
    args = parser.parse_args()
    probe = os.path.abspath(args.probe)
    with tempfile.TemporaryDirectory() as work:
        base = os.path.join(work, "good")
        good_workspace(base)
        print(f"{'case':44} {'first frame':>12} {'peak memory':>12}  outcome")
        for name, spoils in cases():
            if args.only and name not in args.only and name != "normal":
                continue
            ws = os.path.join(work, "ws")
            firsts, peaks, outcome = [], [], ""
            for _ in range(args.runs):
                shutil.rmtree(ws, ignore_errors=True)
                shutil.copytree(base, ws, symlinks=True)
                for file, make in spoils:
                    replace(os.path.join(ws, FILES[file]), make)
                first, peak, outcome = run_once(probe, ws, args.timeout)
                peaks.append(peak)
                if first is None:
                    break  # a hang or a crash is the same every time
                firsts.append(first)
            shown = f"{statistics.median(firsts):9.0f} ms" if len(firsts) == args.runs else "        none"
            print(f"{name:44} {shown:>12} {statistics.median(peaks) / 1024:8.1f} MiB  {outcome}", flush=True)
            shutil.rmtree(ws, ignore_errors=True)


if __name__ == "__main__":
    main()
