#!/usr/bin/env python3
"""End-to-end tests: the real game on a display server of its own, driven with
real pointer events and judged from screenshots.

    peg_e2e.py --game build/peg-ondralo --config 96dpi [--server xvfb] SCENARIO

Each run starts the server named (backends.py), the game on it at the
density named, and plays one scenario (scenarios.py). Only the Python
standard library and the server's own tools are used.
"""

import argparse
import collections
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean
from backends import Failure, SwayBackend, WindowManagerBackend, XvfbBackend
from scenarios import SCENARIOS, Player

# dpi: the display's density; scaling: whether Qt's high-DPI scaling is on;
# scale: the size of a designed pixel in screen pixels that the game must end up with;
# output_scale: a compositor's output scale, physical pixels per screen pixel (X has none).
Config = collections.namedtuple("Config", "dpi scaling scale output_scale", defaults=[1])
CONFIGS = {
    "96dpi": Config(96, True, 1.0),
    "120dpi-scaled": Config(120, True, 1.25),
    "120dpi-unscaled": Config(120, False, 1.0),
    "192dpi-scaled": Config(192, True, 2.0),
    "scale2": Config(96, True, 1.0, 2),
}

SERVERS = {
    "xvfb": XvfbBackend,
    "openbox": lambda *args: WindowManagerBackend("openbox", *args),
    "xfwm4": lambda *args: WindowManagerBackend("xfwm4", *args),
    "sway": SwayBackend,
    "sway-nosound": lambda *args: SwayBackend(*args, sound=False),
}


def run(game, config, server, artifacts, scenario, bell_counter, virtual_pointer):
    runtime = tempfile.mkdtemp(prefix="peg-e2e-")
    logs = []

    def logfile(name):
        f = open(os.path.join(runtime, name), "w")
        logs.append(f)
        return f
    backend = SERVERS[server](game, CONFIGS[config], runtime, logfile, bell_counter,
                              virtual_pointer)
    try:
        backend.start()
        SCENARIOS[scenario](Player(backend, CONFIGS[config], artifacts))
    finally:
        backend.close()
        for f in logs:
            f.close()
        shutil.rmtree(runtime, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", required=True, help="the peg-ondralo executable")
    parser.add_argument("--config", required=True, choices=sorted(CONFIGS))
    parser.add_argument("--server", default="xvfb", choices=sorted(SERVERS))
    parser.add_argument("--artifacts", help="folder for screenshots of failures")
    parser.add_argument("--bell-counter", help="the xbell_counter executable, to count X bells")
    parser.add_argument("--virtual-pointer",
                        help="the peg_virtual_pointer executable, the pointer on sway")
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    args = parser.parse_args()
    # ctest stops a test with SIGTERM on time-out: clean up as on any other exit.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    where = "%s on %s" % (args.config, args.server)
    artifacts = args.artifacts and os.path.join(
        args.artifacts, "-".join([args.scenario, args.config, args.server]))
    try:
        run(os.path.abspath(args.game), args.config, args.server, artifacts, args.scenario,
            args.bell_counter and os.path.abspath(args.bell_counter),
            args.virtual_pointer and os.path.abspath(args.virtual_pointer))
    except (Failure, subprocess.CalledProcessError) as failure:
        print("FAIL %s at %s: %s" % (args.scenario, where, failure), file=sys.stderr)
        return 1
    print("PASS %s at %s" % (args.scenario, where))
    return 0


if __name__ == "__main__":
    sys.exit(main())
