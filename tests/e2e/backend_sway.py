"""The game natively on Wayland, on a headless sway. The interface is
described in backend.py."""

import glob
import json
import os
import pwd
import select
import shutil
import struct
import subprocess
import tempfile

from backend import PLAYERS_MONITOR, PRIMARY_MONITOR, Backend, Shot, desktop_size, middle
from common import WAIT, Failure, base_env, poll_until


class HeadlessSway:
    """A headless sway with the outputs given, each (x, y, width, height) in
    logical pixels, at the output scales given (1 for each by default); named
    HEADLESS-1, HEADLESS-2... in that order. Its processes are the owner's (a common.Processes), its
    folder removed by close().

    sway refuses to run as root, so it runs as nobody with a runtime folder
    of its own; its clients reach it by the socket's absolute path (socket),
    and find a pointer that draws nothing in the cursor theme at cursors."""

    def __init__(self, owner, outputs, scales=None):
        self.owner = owner
        self.outputs = outputs
        self.scales = scales or [1] * len(outputs)
        self.runtime = None

    def start(self):
        # Outside the runtime folder: nobody may not enter that.
        self.runtime = tempfile.mkdtemp(prefix="peg-sway-")
        as_nobody = []
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chown(self.runtime, nobody.pw_uid, nobody.pw_gid)
            # setpriv clears the parent-death signal: ask for it again.
            as_nobody = ["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid,
                         "--clear-groups", "--pdeathsig=TERM"]
        self.cursors = self.blank_cursor_theme()
        config = os.path.join(self.runtime, "config")
        with open(config, "w") as f:
            # No title bar: sway adds it a moment after the window shows, moving the window.
            f.write("xwayland disable\n"
                    "default_floating_border none\n")
            for number, ((x, y, width, height), scale) in enumerate(zip(self.outputs,
                                                                         self.scales), 1):
                f.write("output HEADLESS-%d resolution %dx%d position %d %d scale %g\n"
                        % (number, width * scale, height * scale, x, y, scale))
        os.chmod(config, 0o644)
        env = base_env(self.runtime, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                       WLR_HEADLESS_OUTPUTS=str(len(self.outputs)), WLR_RENDERER="pixman",
                       XCURSOR_PATH=self.cursors)
        sway = self.owner.spawn(as_nobody + ["sway", "--config", config], "sway.log", env=env)

        def sockets():
            if sway.poll() is not None:
                raise Failure("sway exited with %s: %s" % (sway.returncode,
                                                           self.owner.log("sway.log")))
            wayland = [path for path in glob.glob(os.path.join(self.runtime, "wayland-*"))
                       if not path.endswith(".lock")]
            ipc = glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock"))
            return wayland and ipc and (wayland[0], ipc[0])
        self.socket, self.ipc = poll_until("sway's sockets", sockets)
        expected = sorted(zip(self.outputs, self.scales))

        def laid_out():
            outputs = self.swaymsg("get_outputs") or []
            return sorted((tuple(output["rect"][k] for k in ("x", "y", "width", "height")),
                           output["scale"]) for output in outputs) == expected
        poll_until("sway's outputs at %s" % expected, laid_out)

    def blank_cursor_theme(self):
        """A cursor theme whose pointer is transparent; its folder. 2x2 pixels:
        at output scale 2, sway 1.12 makes a 1x1 cursor a buffer of no size and aborts."""
        icons = os.path.join(self.runtime, "icons")
        cursors = os.path.join(icons, "default", "cursors")
        os.makedirs(cursors)
        image_type, nominal_size, side = 0xfffd0002, 24, 2
        image = struct.pack("<9I", 36, image_type, nominal_size, 1, side, side, 0, 0, 0) \
            + bytes(4 * side * side)
        table = struct.pack("<3I", image_type, nominal_size, 28)
        xcursor = b"Xcur" + struct.pack("<3I", 16, 0x10000, 1) + table + image
        for name in ("default", "left_ptr"):  # what sway and Qt ask for
            with open(os.path.join(cursors, name), "wb") as f:
                f.write(xcursor)
        for folder in (icons, os.path.dirname(cursors), cursors):
            os.chmod(folder, 0o755)
        return icons

    def swaymsg(self, kind):
        """sway's answer to an IPC query, or None while it cannot answer."""
        answer = subprocess.run(["swaymsg", "--raw", "--type", kind], env={"SWAYSOCK": self.ipc},
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return json.loads(answer.stdout) if answer.returncode == 0 else None

    def command(self, command):
        """Runs a sway command; Failure if sway refuses it."""
        answer = subprocess.run(["swaymsg", command], env={"SWAYSOCK": self.ipc},
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if answer.returncode != 0:
            raise Failure("sway refused %r: %s" % (command, answer.stdout.decode().strip()))

    def close(self):
        if self.runtime:
            shutil.rmtree(self.runtime, ignore_errors=True)


class SwayBackend(Backend):
    """The game natively on Wayland: a headless sway at the config's output
    scale, driven by a virtual pointer (virtual_pointer.c, built as
    peg_virtual_pointer), photographed with grim. Qt has no bell on Wayland:
    the game plays its beep on the sound server it is given, and beeps() counts
    what that server played.

    Screen pixels are sway's logical pixels: at output scale 2 a screenshot
    has two pixels for each. With two monitors, sway's two outputs stand in
    for them: HEADLESS-1, focused at first, is the primary, and the pointer
    is moved to the other before the game starts; sway puts a new window on
    the focused output, which follows the pointer."""

    OUTPUT = (1280, 1024)  # the output's physical pixels; at a fractional scale, its logical ones
    APP_ID = "org.pegondralo.PegOndralo"

    def __init__(self, *args):
        super().__init__(*args)
        if self.config.dpi != 96 or not self.config.scaling:
            raise Failure("sway shows the game at 96 DPI with Qt's scaling, at an output scale")
        self.scale = self.config.output_scale
        if self.config.monitors == 2:
            # The output scale is the primary's; the player's is at scale 1.
            self.outputs = [PRIMARY_MONITOR, PLAYERS_MONITOR]
            scales = [self.scale, 1]
        else:
            # At a fractional scale, as many logical pixels as the physical
            # ones at scale 1: a whole number of both.
            whole = self.scale == int(self.scale)
            self.outputs = [(0, 0) + tuple(side // self.scale if whole else side
                                           for side in self.OUTPUT)]
            scales = [self.scale]
        self.screen = desktop_size(self.outputs)
        self.sway = HeadlessSway(self, self.outputs, scales)

    def monitor(self):
        return self.outputs[-1]

    def start(self):
        self.sway.start()
        # A pointer that draws nothing, as on X, where screenshots show none.
        self.wayland_env = base_env(self.runtime, WAYLAND_DISPLAY=self.sway.socket,
                                    XCURSOR_PATH=self.sway.cursors)
        self.pointer = self.spawn([self.tool("peg_virtual_pointer"), str(self.screen[0]),
                                   str(self.screen[1])], "pointer.log", env=self.wayland_env,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.pointer_answer("ready", "create a pointer")
        if len(self.outputs) > 1:
            self.move(*middle(self.monitor()))
            poll_until("sway to focus the output with the pointer", lambda: any(
                output["focused"] and output["rect"]["x"] == self.monitor()[0]
                for output in self.sway.swaymsg("get_outputs") or []))
        self.restart()

    def restart(self):
        self.start_game(dict(self.wayland_env, QT_QPA_PLATFORM="wayland"))
        poll_until("the game's window", self.node, interval=0.1)
        # Until the window's first picture arrives, sway takes a press on it
        # for a press on a title bar and moves the window.
        poll_until("the game's window to be drawn", self.drawn, interval=0.1)

    def node(self):
        """sway's tree node of the game's window, once it is shown."""
        self.check_game()

        def find(node):
            if node.get("app_id") == self.APP_ID and node.get("visible"):
                return node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                found = find(child)
                if found:
                    return found
            return None
        tree = self.sway.swaymsg("get_tree")
        return tree and find(tree)

    def drawn(self):
        """Whether the window shows its picture: before, the desktop shows through."""
        shot = self.shot()
        x, y, width, height = self.window()
        return shot.px(x + width / 2, y + height / 2) != shot.px(0, 0, outside=None)

    def window(self):
        node = self.node()
        if not node:
            raise Failure("the game's window is gone")
        outer, inner = node["rect"], node["window_rect"]
        return (outer["x"] + inner["x"], outer["y"] + inner["y"], inner["width"], inner["height"])

    def frame(self):
        return self.window()  # sway draws no frame here: see the config

    def move_to_primary(self):
        """Moves the game's window to the primary monitor, as the player does
        with sway's keys, and waits until sway shows it there."""
        self.sway.command('[app_id="%s"] move container to output HEADLESS-1' % self.APP_ID)
        x, y, width, height = PRIMARY_MONITOR
        poll_until("the window on the primary monitor", lambda: x <= self.window()[0] < x + width)

    def pointer_answer(self, expected, what):
        ready, _, _ = select.select([self.pointer.stdout], [], [], WAIT)
        if not ready or self.pointer.stdout.readline() != expected.encode() + b"\n":
            raise Failure("the virtual pointer did not %s: %s" % (what, self.log("pointer.log")))

    def point(self, command):
        self.pointer.stdin.write(command.encode() + b"\n")
        self.pointer.stdin.flush()
        self.pointer_answer("ok", command)

    def move(self, x, y):
        self.point("move %g %g" % (x, y))

    def press(self, button):
        self.point("press %d" % button)

    def release(self, button):
        self.point("release %d" % button)

    def shot(self):
        return Shot(subprocess.run(["grim", "-t", "ppm", "-"], env=self.wayland_env, check=True,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout,
                    self.scale)

    def close(self):
        super().close()
        self.sway.close()
