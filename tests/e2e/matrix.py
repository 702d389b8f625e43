#!/usr/bin/env python3
"""What the end-to-end tests run: every display server, sound server,
display density and scenario by name, and the table of runs that ctest is
generated from (tests/CMakeLists.txt runs `matrix.py --cmake FILE`).

Adding a display server is one back-end class (backend.py says what it
offers) and one row of BACKENDS: its name, the class, its ctest labels, the
built helper programs it needs, the sound server it has unless a run says
otherwise, and its runs: which scenarios at which densities.

A run's ctest name is e2e_SCENARIO_CONFIG, with -BACKEND unless the back end
is xvfb, and -SOUND where the run's sound server is not the back end's own.
"""

import collections
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
import scenarios
import scenarios_desktop
import scenarios_sound
import scenarios_x
from backend_gnome import GnomeAppGridBackend, GnomeBackend, GnomeWaylandBackend, shell_version
from backend_kwin import KWinWaylandBackend, KWinX11Backend, KWinXWaylandBackend
from backend_sway import SwayBackend
from backend_x import (HidingManagerBackend, OpenboxBackend, SilentManagerBackend,
                       Xfwm4Backend, XvfbBackend)
from common import Failure
from sound import Late, NoSoundServer, PipeWire, PulseAudio

# dpi: the display's density; scaling: whether Qt's high-DPI scaling is on;
# scale: the size of a designed pixel in screen pixels that the game must end up with;
# output_scale: a compositor's output scale, physical pixels per screen pixel (X has none);
# monitors: how many, 2 as backend.py lays them out (the player's pointer off the primary).
Config = collections.namedtuple("Config", "dpi scaling scale output_scale monitors",
                                defaults=[1, 1])
CONFIGS = {
    "96dpi": Config(96, True, 1.0),
    "120dpi-scaled": Config(120, True, 1.25),
    "120dpi-unscaled": Config(120, False, 1.0),
    "192dpi-scaled": Config(192, True, 2.0),
    "scale2": Config(96, True, 1.0, 2),
    "2monitors": Config(96, True, 1.0, monitors=2),
    # The same, the primary at output scale 2.
    "2monitors-scale2": Config(96, True, 1.0, 2, monitors=2),
    # A desktop at scale 2 that tells X clients 192 DPI, as GNOME's does.
    "192dpi-scale2": Config(192, True, 2.0, 2),
    # Desktops at 125, 150 and 175 %, of logical pixels; X clients are told 96 DPI.
    "scale1.25": Config(96, True, 1.0, 1.25),
    "scale1.5": Config(96, True, 1.0, 1.5),
    "scale1.75": Config(96, True, 1.0, 1.75),
}

SOUND_SERVERS = {
    "pulseaudio": PulseAudio,
    "pipewire": PipeWire,
    # A game started with no sound server, which the scenario starts later.
    "pipewire-late": lambda *args: Late(PipeWire(*args)),
    "nosound": NoSoundServer,
}

SCENARIOS = dict(scenarios.SCENARIOS, **scenarios_x.SCENARIOS, **scenarios_desktop.SCENARIOS,
                 **scenarios_sound.SCENARIOS)

# Runs(scenarios, configs): each scenario at each config. sound names the
# sound server if not the back end's own; labels and tools are added to the
# back end's; skip, if given, is a function that says why the runs cannot
# pass on this machine, or None when they can: a run with a reason is
# reported skipped.
Runs = collections.namedtuple("Runs", "scenarios configs sound labels tools skip",
                              defaults=[None, (), (), None])
# cls(game, config, runtime, logfile, tools, sound) is the back end; tools
# names the built programs it is given (--tool NAME=PATH); sound the sound
# server its runs have unless a run names another (None: none at all);
# timeout the seconds ctest gives each run; serial whether a run must have
# the machine to itself.
Backend = collections.namedtuple("Backend", "cls labels tools sound runs timeout serial",
                                 defaults=[300, False])

def mutter_without_bell():
    """Why the game cannot ring mutter's own bell here, or None."""
    try:
        version = shell_version()
    except Failure as failure:
        return str(failure)
    return None if version >= 48 else (
        "mutter %d offers no xdg-system-bell-v1 (mutter 48 and later do)" % version)


def qt_without_fractional_scale():
    """Why the game cannot draw at a fractional output scale here, or None.
    Qt before 6.5 knows no wp-fractional-scale-v1: it draws at the next whole
    scale, and sway shrinks that picture to the output's, dropping pixel rows
    and columns (jagged edges that the crispness check, which looks for
    repeated ones, cannot tell)."""
    answer = subprocess.run(["qtpaths6", "--qt-version"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, check=False).stdout.decode().split(".")
    try:
        version = (int(answer[0]), int(answer[1]))
    except (IndexError, ValueError):
        return "qtpaths6 gave no Qt version"
    return None if version >= (6, 5) else (
        "Qt %d.%d draws at a whole scale; sway shrinks it, jagged" % version)


GAME = ["startup", "freeplay", "boards", "solution", "instructions"]
X_CONFIGS = ["96dpi", "120dpi-scaled", "120dpi-unscaled", "192dpi-scaled"]
# Only Qt's scaling makes the pictures' pixel ratio other than 1.
X_SCALED = ["120dpi-scaled", "192dpi-scaled"]

BACKENDS = {
    # Every scenario at four densities on a bare X server.
    "xvfb": Backend(XvfbBackend, ["e2e"], [], None, [
        Runs(GAME + ["placement"], X_CONFIGS),
        Runs(["crisp"], X_SCALED),
        Runs(["fixedsize", "destroy"], ["96dpi"]),
        Runs(["beeps"], ["96dpi"], tools=["xbell_counter"]),  # the X bell's rings
    ]),
    # Where the window opens with a frame, what the managers do to it, and a game.
    "openbox": Backend(OpenboxBackend, ["e2e", "e2e-wm"], ["wm_ready"], None, [
        Runs(["placement"], X_CONFIGS + ["2monitors"]),
        Runs(["startup", "freeplay", "boards", "fixedsize", "close", "destroy"],
             ["120dpi-scaled"]),
        # The beep through the sound server where no desktop plays the bell.
        Runs(["xsound"], ["96dpi"], sound="pulseaudio", labels=["sound"],
             tools=["xbell_counter", "audible_bell"]),
    ]),
    "xfwm4": Backend(Xfwm4Backend, ["e2e", "e2e-wm"], ["wm_ready"], None, [
        Runs(["placement"], X_CONFIGS),
        Runs(["fixedsize", "close"], ["96dpi"]),
    ]),
    # Stand-in window managers (e2e/standin_wm.c) that keep a new window
    # waiting: one takes it in without showing it, one never answers its frame
    # request. The game must not wait for either; at 96 DPI the layout is
    # scaled too, and the window centred twice before it is shown.
    "standin-hide": Backend(HidingManagerBackend, ["e2e", "e2e-wm"], ["standin_wm"], None, [
        Runs(["nowait"], ["96dpi", "192dpi-scaled"]),
    ]),
    "standin-ignore": Backend(SilentManagerBackend, ["e2e", "e2e-wm"], ["standin_wm"], None, [
        Runs(["nowait"], ["96dpi", "192dpi-scaled"]),
    ]),
    # The game natively on Wayland at output scale 1 and 2; the beeps as
    # PulseAudio and PipeWire play them, and the game with no sound server at
    # all, with one that stalls, with one started late and restarted, and
    # with its sound helper killed.
    "sway": Backend(SwayBackend, ["e2e", "wayland"], ["peg_virtual_pointer"], "pulseaudio", [
        Runs(GAME, ["96dpi", "scale2"]),
        Runs(["crisp"], ["scale2"]),  # pictures drawn at the output's scale
        # And at a fractional one: its size and place everywhere, its pictures
        # where Qt draws at that scale.
        Runs(["startup"], ["scale1.5"]),
        Runs(["crisp"], ["scale1.5"], skip=qt_without_fractional_scale),
        Runs(["startup"], ["2monitors"]),  # on the focused output, off the first
        Runs(["rescale"], ["2monitors-scale2"]),  # moved to an output of scale 2
        Runs(["beeps"], ["96dpi"], labels=["sound"]),
        Runs(["beeps"], ["96dpi"], sound="pipewire", labels=["sound"]),
        Runs(["nosound"], ["96dpi"], sound="nosound", labels=["sound"]),
        # A sound server stalled; one started after the game, then restarted;
        # the game's sound helper killed.
        Runs(["stall", "helper"], ["96dpi"], labels=["sound"]),
        Runs(["comeback"], ["96dpi"], sound="pipewire-late", labels=["sound"]),
    ]),
    # KDE Plasma's KWin, each way it shows the game, at one density: on X,
    # where it tells no frame in advance, and on Wayland, natively and on its
    # Xwayland.
    "kwin_x11": Backend(KWinX11Backend, ["e2e", "kde"], ["xbell_counter"], None, [
        Runs(["placement", "desktop", "fixedsize", "beeps", "close"], ["96dpi"]),
        # On the monitor with the pointer, beside a larger primary.
        Runs(["placement"], ["2monitors"]),
    ]),
    "kwin_wayland": Backend(KWinWaylandBackend, ["e2e", "kde"], ["peg_fake_input"],
                            "pulseaudio", [
        Runs(["startup", "desktop", "beeps", "close"], ["96dpi"]),
        Runs(["startup"], ["2monitors"]),  # KWin places it on the pointer's output
    ]),
    "kwin_xwayland": Backend(KWinXWaylandBackend, ["e2e", "kde"], ["peg_fake_input"], None, [
        Runs(["placement"], ["96dpi", "2monitors"]),
    ]),
    # GNOME's Wayland session, headless, the game started as its menu starts
    # it (on XWayland, by its own choice), at one density: where it opens,
    # GNOME's title bar, what the player, GNOME and other clients do to its
    # size, its beeps as X bells, its end.
    "gnome": Backend(GnomeBackend, ["e2e", "gnome"], [], None, [
        Runs(["placement", "desktop", "fixedsize"], ["96dpi"]),
        Runs(["close"], ["96dpi"]),
        Runs(["beeps"], ["96dpi"], tools=["xbell_counter"]),  # the X bell's rings
        # On the pointer's monitor beside a larger primary: mutter chooses it,
        # the game then centres itself there (so no placement: it moves once).
        Runs(["startup"], ["2monitors"]),
        # At scale 2, X clients told 192 DPI by GNOME's settings daemon: centred
        # with the frame mutter draws (mutter 43 tells one too tall in advance,
        # and the game centres itself again once shown), drawn at that scale.
        Runs(["startup", "crisp"], ["192dpi-scale2"]),
        # At 150 %: natively on Wayland, drawn at the display's pixels (mutter
        # would draw it larger on XWayland, blurred); GNOME 43 neither centres
        # it nor lets the player tell its menu bar from Qt's title bar.
        Runs(["crispboard"], ["scale1.25", "scale1.5", "scale1.75"]),
        # There mutter places it: centred with GNOME's "centre new windows" on.
        Runs(["centred"], ["scale1.5"]),
    ]),
    # The same session with the game natively on Wayland (-platform wayland),
    # ringing mutter's own bell, which mutter plays on the sound server.
    "gnome_wayland": Backend(GnomeWaylandBackend, ["e2e", "gnome"], [], "pulseaudio", [
        Runs(["desktopbell"], ["96dpi"], labels=["sound"], skip=mutter_without_bell),
    ]),
    # The game launched by gnome-shell from its menu entry, as the app grid
    # launches it: the launch feedback ends once the window shows.
    "gnome-appgrid": Backend(GnomeAppGridBackend, ["e2e", "gnome"], [], None, [
        Runs(["launch"], ["96dpi"]),
    ]),
}

Run = collections.namedtuple("Run", "name scenario config backend sound labels tools timeout "
                                    "serial")


def runs():
    """Every run of the table, in order."""
    for name, backend in BACKENDS.items():
        for row in backend.runs:
            sound = row.sound or backend.sound
            suffix = "" if name == "xvfb" else "-" + name
            if row.sound and row.sound != backend.sound:
                suffix += "-" + row.sound
            for config in row.configs:
                for scenario in row.scenarios:
                    yield Run("e2e_%s_%s%s" % (scenario, config, suffix), scenario, config, name,
                              sound, list(backend.labels) + list(row.labels),
                              list(backend.tools) + list(row.tools), backend.timeout,
                              backend.serial)


def skipped(backend, config, scenario):
    """Why the run cannot pass on this machine, or None."""
    for row in BACKENDS[backend].runs:
        if row.skip and config in row.configs and scenario in row.scenarios:
            return row.skip()
    return None


def cmake(path):
    """Writes a peg_e2e() call for every run (tests/CMakeLists.txt defines it)."""
    lines = ["# Generated by tests/e2e/matrix.py: edit the table there."]
    names = set()
    for run in runs():
        if run.name in names:
            sys.exit("matrix.py: %s twice in the table" % run.name)
        names.add(run.name)
        args = ["--config", run.config, "--backend", run.backend]
        if run.sound:
            args += ["--sound", run.sound]
        lines.append("peg_e2e(%s LABELS %s TOOLS %s TIMEOUT %d%s ARGS %s %s)" % (
            run.name, ";".join(run.labels), ";".join(run.tools), run.timeout,
            " RUN_SERIAL" if run.serial else "", " ".join(args), run.scenario))
    text = "\n".join(lines) + "\n"
    try:
        with open(path) as f:
            if f.read() == text:
                return  # unchanged: leave it be, so that CMake need not look again
    except OSError:
        pass
    with open(path, "w") as f:
        f.write(text)


if __name__ == "__main__":
    if sys.argv[1:2] == ["--cmake"] and len(sys.argv) == 3:
        cmake(sys.argv[2])
    else:
        for run in runs():
            print(run.name, "LABELS", ",".join(run.labels))
