"""The stand-in setup backend and game, run as the launcher runs them."""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

STANDINS = os.environ["STANDINS_DIR"]
DEMO = os.environ["DEMO_DIR"]
BACKEND = os.path.join(STANDINS, "setup_backend.py")
GAME = os.path.join(STANDINS, "DuskmereGame")
sys.path.insert(0, DEMO)
from demo_disc import DEMO_DISC_NAME  # noqa: E402

PROGRESS = re.compile(r"^\[setup (\d+)/(\d+)\] (.+)$")


class Workspace(unittest.TestCase):
    template = None

    @classmethod
    def setUpClass(cls):
        # Drawing the cover is slow; make the demo workspace once and copy it.
        cls.template_dir = tempfile.TemporaryDirectory()
        cls.template = os.path.join(cls.template_dir.name, "ws")
        subprocess.run([sys.executable, os.path.join(DEMO, "make_workspace.py"), cls.template],
                       check=True, stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        cls.template_dir.cleanup()

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.ws = os.path.join(self.tmp.name, "work space")  # a blank in the path on purpose
        shutil.copytree(self.template, self.ws)
        self.disc = os.path.join(self.ws, "disc", DEMO_DISC_NAME)

    def tearDown(self):
        self.tmp.cleanup()

    def backend(self, *args, **env):
        full_env = dict(os.environ, DUSKMERE_STANDIN_FAST="1", **env)
        return subprocess.run([sys.executable, BACKEND, "--workspace", self.ws, *args],
                              cwd=self.ws, env=full_env, capture_output=True, text=True, timeout=60)

    def actions_log(self):
        with open(os.path.join(self.ws, "launcher-actions.log"), encoding="utf-8") as f:
            return f.read()


class Backend(Workspace):
    def test_setup_installs_the_game_and_a_matching_marker(self):
        result = self.backend("setup", "--disc", self.disc)
        self.assertEqual(result.returncode, 0, result.stderr)
        steps = [PROGRESS.match(line) for line in result.stdout.splitlines() if line.startswith("[setup")]
        self.assertTrue(all(steps))
        self.assertEqual([int(m.group(1)) for m in steps], list(range(1, 7)))
        self.assertEqual({m.group(2) for m in steps}, {"6"})
        game = os.path.join(self.ws, "build-release", "DuskmereGame")
        with open(game, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        with open(os.path.join(self.ws, ".build-ready"), encoding="ascii") as f:
            self.assertEqual(f.read().split()[0], digest)
        self.assertTrue(os.access(game, os.X_OK))
        self.assertIn("setup complete", self.actions_log())
        self.assertFalse(os.path.exists(game + ".tmp"))

    def test_failures_exit_nonzero_and_are_logged(self):
        other = os.path.join(self.ws, "other.bin")
        with open(other, "wb") as f:
            f.write(b"not the demo disc")
        cases = [
            ("missing disc", ["setup", "--disc", os.path.join(self.ws, "nope.bin")], {}, "Disc image not found"),
            ("unknown disc", ["setup", "--disc", other], {}, "not an accepted Duskmere image"),
            ("missing BIOS", ["setup", "--disc", self.disc, "--bios", "/nonexistent/bios.bin"], {},
             "BIOS image not found"),
            ("forced failure", ["setup", "--disc", self.disc], {"DUSKMERE_STANDIN_FAIL_AT": "5"},
             "Building game failed"),
        ]
        for name, args, env, text in cases:
            with self.subTest(name):
                result = self.backend(*args, **env)
                self.assertEqual(result.returncode, 1)
                self.assertIn(text, result.stderr)
                self.assertIn(text, self.actions_log())
                self.assertFalse(os.path.exists(os.path.join(self.ws, ".build-ready")))

    def test_wrong_command_line_is_refused(self):
        for args in (["setup"], ["install", "--disc", self.disc], ["setup", "--disc"]):
            with self.subTest(args=args):
                self.assertEqual(self.backend(*args).returncode, 2)

    def test_no_marker_switch_exits_zero_without_a_marker(self):
        result = self.backend("setup", "--disc", self.disc, DUSKMERE_STANDIN_NO_MARKER="1")
        self.assertEqual(result.returncode, 0)
        self.assertFalse(os.path.exists(os.path.join(self.ws, ".build-ready")))

    def test_progress_comes_at_a_human_pace(self):
        env = dict(os.environ)
        env.pop("DUSKMERE_STANDIN_FAST", None)
        start = time.monotonic()
        process = subprocess.Popen([sys.executable, BACKEND, "--workspace", self.ws, "setup", "--disc", self.disc],
                                   env=env, stdout=subprocess.PIPE, text=True)
        first = process.stdout.readline()
        first_at = time.monotonic() - start
        process.communicate(timeout=60)
        total = time.monotonic() - start
        self.assertTrue(first.startswith("[setup 1/6]"))
        # The first line arrives before the work is done, so a reader sees progress.
        self.assertLess(first_at, total)

    def test_the_demo_disc_is_a_playstation_disc_image_and_replaces_the_first_one(self):
        with open(self.disc, "rb") as f:
            image = f.read()
        # Raw 2352-byte sectors with their sync, the volume descriptor at 16.
        self.assertEqual(len(image) % 2352, 0)
        self.assertEqual(image[:12], b"\x00" + b"\xff" * 10 + b"\x00")
        self.assertEqual(image[16 * 2352 + 24:16 * 2352 + 30], b"\x01CD001")
        self.assertIn(b"BOOT = cdrom:\\DUSK_041.72;1", image)

        # A workspace made before holds the first demo disc, which had no
        # file system: a new run gives it the disc the backend takes.
        blocks = (hashlib.sha256(b"duskmere-demo-disc" + i.to_bytes(4, "big")).digest() for i in range(8192))
        with open(self.disc, "wb") as f:
            f.write(b"DUSKMERE DEMO DISC IMAGE - DUSK-04172 - not game data\n" + b"".join(blocks))
        subprocess.run([sys.executable, os.path.join(DEMO, "make_workspace.py"), self.ws], check=True,
                       stdout=subprocess.DEVNULL)
        with open(self.disc, "rb") as f:
            self.assertEqual(f.read(), image)
        self.assertEqual(self.backend("setup", "--disc", self.disc).returncode, 0)


class Game(Workspace):
    def run_game(self, args, **env):
        return subprocess.run([GAME, *args], cwd=self.ws, env=dict(os.environ, **env),
                              capture_output=True, text=True, timeout=30)

    def test_report_lists_arguments_directory_and_variables(self):
        game_toml = os.path.join(self.ws, "game.toml")
        result = self.run_game(["--no-launcher", "--game", game_toml],
                               DUSKMERE_FOV="70", DUSKMERE_CHEATS_FILE="", DUSKMERE_STANDIN_GAME_EXIT="3")
        self.assertEqual(result.returncode, 3)
        with open(os.path.join(self.ws, "standin-game-report.txt"), encoding="utf-8") as f:
            report = f.read()
        self.assertEqual(report, result.stdout)
        self.assertIn(f"arg[3]={game_toml}\n", report)
        self.assertIn(f"cwd={self.ws}\n", report)
        self.assertIn("env DUSKMERE_FOV=70\n", report)
        self.assertIn("env DUSKMERE_CHEATS_FILE=\n", report)
        self.assertEqual(len(re.findall(r"^env ", report, re.M)), 20)

    def test_applies_the_usable_cheats_of_the_active_file_once(self):
        os.makedirs(os.path.join(self.ws, "build-release"), exist_ok=True)
        with open(os.path.join(self.ws, "build-release", "cheats_active.cht"), "w", encoding="utf-8") as f:
            f.write("[Oil]\nOptionRange = 0:255\nValue = 200\n300A1C44 00??\n"
                    "[Keys]\n50000202 0001\n800B3000 0001\n"
                    "[Kernel]\n80001000 0001\n")
        result = self.run_game(["--no-launcher", "--game", os.path.join(self.ws, "game.toml")],
                               DUSKMERE_CHEATS_FILE="build-release/cheats_active.cht")
        self.assertEqual(result.returncode, 0, result.stderr)
        tail = result.stdout[result.stdout.index("cheats file="):]
        self.assertEqual(tail, "cheats file=build-release/cheats_active.cht\n"
                               'cheat "Oil" value 200 applied\n'
                               "  write8 0x800A1C44 = 0xC8\n"
                               'cheat "Keys" value 0 applied\n'
                               "  write16 0x800B3000 = 0x1\n"
                               "  write16 0x800B3002 = 0x2\n"
                               'cheat "Kernel" skipped: Changes the BIOS kernel, which cannot be changed safely.\n')

    def test_wrong_command_line_is_refused(self):
        game_toml = os.path.join(self.ws, "game.toml")
        for args in ([], ["--game", game_toml], ["--no-launcher", "--game", "game.toml"],
                     ["--no-launcher", "--game", os.path.join(self.ws, "absent.toml")]):
            with self.subTest(args=args):
                result = self.run_game(args)
                self.assertEqual(result.returncode, 64)
                self.assertIn("Usage: DuskmereGame", result.stderr)


if __name__ == "__main__":
    unittest.main()
