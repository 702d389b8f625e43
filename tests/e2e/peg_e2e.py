#!/usr/bin/env python3
"""End-to-end tests: the real game on a display server of its own, driven with
real pointer events and judged from screenshots.

    peg_e2e.py --game build/peg-ondralo --config 96dpi [--backend xvfb]
               [--sound pulseaudio] [--tool NAME=PATH ...] SCENARIO

Each run starts the sound server named, if any, then the display server
(a back end), the game on it at the density named, and plays one scenario.
Every name is one of matrix.py's, where the runs ctest makes are listed.
Only the Python standard library and the servers' own tools are used.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean
from common import Failure
from matrix import BACKENDS, CONFIGS, SCENARIOS, SOUND_SERVERS, skipped
from player import Player


def run(game, config, backend, sound, tools, artifacts, scenario):
    runtime = tempfile.mkdtemp(prefix="peg-e2e-")
    logs = []

    def logfile(name):
        f = open(os.path.join(runtime, name), "w")
        logs.append(f)
        return f
    sound_server = sound and SOUND_SERVERS[sound](runtime, logfile)
    server = BACKENDS[backend].cls(game, CONFIGS[config], runtime, logfile, tools, sound_server)
    try:
        if sound_server:
            sound_server.start()
        server.start()
        player = Player(server, CONFIGS[config], artifacts)
        try:
            SCENARIOS[scenario](player)
        except Failure as failure:
            # Whatever check failed, the screen as it was then.
            player.save_screen("failed: %s" % failure)
            raise
    finally:
        server.close()
        if sound_server:
            sound_server.close()
        for f in logs:
            f.close()
        shutil.rmtree(runtime, ignore_errors=True)


# The exit code of a skipped run (ctest's SKIP_RETURN_CODE).
SKIPPED = 77


def tool(text):
    name, equals, path = text.partition("=")
    if not equals or not name or not path:
        raise argparse.ArgumentTypeError("not NAME=PATH: %r" % text)
    return name, os.path.abspath(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", required=True, help="the peg-ondralo executable")
    parser.add_argument("--config", required=True, choices=sorted(CONFIGS))
    parser.add_argument("--backend", default="xvfb", choices=sorted(BACKENDS))
    parser.add_argument("--sound", choices=sorted(SOUND_SERVERS),
                        help="the sound server to play on; by default the back end's own")
    parser.add_argument("--tool", type=tool, action="append", default=[],
                        help="a built helper program the back end needs, e.g. "
                             "xbell_counter=build/tests/xbell_counter")
    parser.add_argument("--artifacts", help="folder for screenshots of failures")
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    args = parser.parse_args()
    sound = args.sound or BACKENDS[args.backend].sound
    # ctest stops a test with SIGTERM on time-out: clean up as on any other exit.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    servers = [args.backend] + ([sound] if sound else [])
    where = " on ".join([args.config] + servers)
    artifacts = args.artifacts and os.path.join(
        args.artifacts, "-".join([args.scenario, args.config] + servers))
    try:
        reason = skipped(args.backend, args.config, args.scenario)
        if reason:
            print("SKIP %s at %s: %s" % (args.scenario, where, reason))
            return SKIPPED
        run(os.path.abspath(args.game), args.config, args.backend, sound, dict(args.tool),
            artifacts, args.scenario)
    except (Failure, subprocess.CalledProcessError) as failure:
        print("FAIL %s at %s: %s" % (args.scenario, where, failure), file=sys.stderr)
        return 1
    print("PASS %s at %s" % (args.scenario, where))
    return 0


if __name__ == "__main__":
    sys.exit(main())
