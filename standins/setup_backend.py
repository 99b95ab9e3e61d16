#!/usr/bin/env python3
"""Stand-in for the setup backend.

    setup_backend.py --workspace WORKSPACE setup --disc IMAGE [--bios BIOS]

Checks the disc image (only the demo disc image is accepted, by its SHA-256),
"builds" the game by installing the stand-in game executable at
WORKSPACE/build-release/DuskmereGame, and writes WORKSPACE/.build-ready with its
digest. Progress goes to standard output as "[setup N/M] text" lines; the
detailed steps and every error go to WORKSPACE/launcher-actions.log.

Exit status: 0 success, 1 a setup step failed, 2 a wrong command line.

Test switches, read from the environment:
  DUSKMERE_STANDIN_FAST=1        no pause between steps
  DUSKMERE_STANDIN_STEP_SECONDS=S  the pause after each step (default 0.6),
                                 for a setup slow enough to watch or cancel
  DUSKMERE_STANDIN_FAIL_AT=N     fail at step N (1-based) with exit status 1
  DUSKMERE_STANDIN_NO_MARKER=1   finish with status 0 but write no valid marker
  DUSKMERE_STANDIN_GAME=PATH     the executable to install (default: the
                                 DuskmereGame next to this script)
  DUSKMERE_STANDIN_DAEMON=1      first start a daemon that leaves the process
                                 group and session (setsid), outlives the
                                 backend, writes its pid to
                                 WORKSPACE/standin-daemon.pid and sleeps for
                                 an hour
  DUSKMERE_STANDIN_LONG_STAGE=1  progress lines of some 5,000 characters
  DUSKMERE_STANDIN_FLOOD=SECONDS print plain lines as fast as possible for
                                 SECONDS before the first step
"""
import argparse
import datetime
import hashlib
import os
import shutil
import sys
import time

DEMO_DISC_SHA256 = "b909eac7507edefb826e89e355c66b7558b18ace8c69d807884e681a9401de87"
STEPS = [
    "Checking disc image",
    "Verifying image",
    "Preparing BIOS",
    "Extracting game data",
    "Building game",
    "Installing game",
]


class SetupError(Exception):
    pass


class Backend:
    def __init__(self, workspace: str):
        self.workspace = workspace
        self.log_path = os.path.join(workspace, "launcher-actions.log")
        self.fast = os.environ.get("DUSKMERE_STANDIN_FAST") == "1"
        try:
            self.pause = float(os.environ.get("DUSKMERE_STANDIN_STEP_SECONDS", "0.6"))
        except ValueError:
            self.pause = 0.6
        fail_at = os.environ.get("DUSKMERE_STANDIN_FAIL_AT", "")
        self.fail_at = int(fail_at) if fail_at.isdigit() else 0

    def log(self, text: str) -> None:
        stamp = datetime.datetime.now().strftime("%Y-%m-%d %H:%M:%S")
        with open(self.log_path, "a", encoding="utf-8") as log:
            log.write(f"{stamp} {text}\n")

    def step(self, number: int) -> None:
        text = STEPS[number - 1]
        shown = text
        if os.environ.get("DUSKMERE_STANDIN_LONG_STAGE") == "1":
            shown += " " + " ".join(f"part{i}/of/a/very/long/path" for i in range(200))
        print(f"[setup {number}/{len(STEPS)}] {shown}", flush=True)
        self.log(f"step {number}/{len(STEPS)}: {text}")
        if self.fail_at == number:
            raise SetupError(f"{text} failed (forced by DUSKMERE_STANDIN_FAIL_AT={number})")
        if not self.fast:
            time.sleep(self.pause)


def sha256_file(path: str) -> str:
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for piece in iter(lambda: f.read(1 << 16), b""):
            digest.update(piece)
    return digest.hexdigest()


def write_atomically(path: str, data: bytes, mode: int = 0o644) -> None:
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
        f.flush()
        os.fsync(f.fileno())
    os.chmod(tmp, mode)
    os.replace(tmp, path)


def readable_file(path: str, what: str) -> None:
    if not os.path.isfile(path):
        raise SetupError(f"{what} not found: {path}")
    if not os.access(path, os.R_OK):
        raise SetupError(f"{what} is not readable: {path}")


def start_daemon(workspace: str) -> None:
    if os.fork() != 0:
        return
    # The intermediate child: a new session, then a grandchild that the
    # backend's exit orphans, as a daemonising tool does.
    os.setsid()
    if os.fork() != 0:
        os._exit(0)
    pid_path = os.path.join(workspace, "standin-daemon.pid")
    with open(pid_path + ".tmp", "w", encoding="ascii") as f:
        f.write(f"{os.getpid()}\n")
    os.replace(pid_path + ".tmp", pid_path)
    time.sleep(3600)
    os._exit(0)


def flood(seconds: float) -> None:
    line = "compiling unit with some flags and a path/to/a/source/file.c\n" * 1000
    end = time.monotonic() + seconds
    out = sys.stdout.buffer
    while time.monotonic() < end:
        out.write(line.encode("ascii"))
    out.flush()


def setup(backend: Backend, disc: str, bios: str | None) -> None:
    if os.environ.get("DUSKMERE_STANDIN_DAEMON") == "1":
        start_daemon(backend.workspace)
    try:
        flood_seconds = float(os.environ.get("DUSKMERE_STANDIN_FLOOD", "0"))
    except ValueError:
        flood_seconds = 0
    if flood_seconds > 0:
        flood(flood_seconds)
    backend.step(1)
    readable_file(disc, "Disc image")

    backend.step(2)
    digest = sha256_file(disc)
    backend.log(f"disc image {disc} has SHA-256 {digest}")
    if digest != DEMO_DISC_SHA256:
        raise SetupError("This disc image is not an accepted Duskmere image. Use the demo disc image.")

    backend.step(3)
    if bios:
        readable_file(bios, "BIOS image")
        backend.log(f"using BIOS {bios}")
    else:
        backend.log("using the bundled OpenBIOS")

    backend.step(4)
    backend.step(5)
    game = os.environ.get("DUSKMERE_STANDIN_GAME") or os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "DuskmereGame")
    readable_file(game, "Stand-in game executable")

    backend.step(6)
    release = os.path.join(backend.workspace, "build-release")
    os.makedirs(release, exist_ok=True)
    target = os.path.join(release, "DuskmereGame")
    with open(game, "rb") as f:
        write_atomically(target, f.read(), 0o755)
    marker = os.path.join(backend.workspace, ".build-ready")
    if os.environ.get("DUSKMERE_STANDIN_NO_MARKER") == "1":
        if os.path.exists(marker):
            os.remove(marker)
        backend.log("no build marker written (DUSKMERE_STANDIN_NO_MARKER=1)")
    else:
        write_atomically(marker, (sha256_file(target) + "\n").encode("ascii"))
    backend.log("setup complete")


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(prog="setup_backend.py")
    parser.add_argument("--workspace", required=True)
    commands = parser.add_subparsers(dest="command", required=True)
    setup_parser = commands.add_parser("setup")
    setup_parser.add_argument("--disc", required=True)
    setup_parser.add_argument("--bios")
    args = parser.parse_args(argv)  # exits with status 2 on a wrong command line

    if not os.path.isdir(args.workspace):
        print(f"error: workspace is not a directory: {args.workspace}", file=sys.stderr)
        return 2
    backend = Backend(args.workspace)
    backend.log(f"setup started: disc {args.disc}" + (f", BIOS {args.bios}" if args.bios else ""))
    try:
        setup(backend, args.disc, args.bios)
    except (SetupError, OSError) as error:
        backend.log(f"error: {error}")
        print(f"error: {error}", file=sys.stderr, flush=True)
        return 1
    print("Setup complete.", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
