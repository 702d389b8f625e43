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

from backend import Backend, Shot
from common import WAIT, Failure, base_env, poll_until


class SwayBackend(Backend):
    """The game natively on Wayland: a headless sway at the config's output
    scale, driven by a virtual pointer (virtual_pointer.c, built as
    peg_virtual_pointer), photographed with grim. Qt has no bell on Wayland:
    the game plays its beep on the sound server it is given, and beeps() counts
    what that server played.

    sway refuses to run as root, so it runs as nobody with a runtime folder
    of its own; its clients reach it by the socket's absolute path. Screen
    pixels are sway's logical pixels: at output scale 2 a screenshot has two
    pixels for each."""

    OUTPUT = (1280, 1024)  # the output's physical pixels
    APP_ID = "org.pegondralo.PegOndralo"

    def __init__(self, *args):
        super().__init__(*args)
        if self.config.dpi != 96 or not self.config.scaling:
            raise Failure("sway shows the game at 96 DPI with Qt's scaling, at an output scale")
        self.scale = self.config.output_scale
        self.screen = (self.OUTPUT[0] // self.scale, self.OUTPUT[1] // self.scale)
        self.sway_runtime = None

    def start(self):
        self.start_sway()
        # A pointer that draws nothing, as on X, where screenshots show none.
        self.wayland_env = base_env(self.runtime, WAYLAND_DISPLAY=self.socket,
                                    XCURSOR_PATH=self.cursors)
        self.pointer = self.spawn([self.tool("peg_virtual_pointer"), str(self.screen[0]),
                                   str(self.screen[1])], "pointer.log", env=self.wayland_env,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.pointer_answer("ready", "create a pointer")
        self.restart()

    def restart(self):
        self.start_game(dict(self.wayland_env, QT_QPA_PLATFORM="wayland"))
        poll_until("the game's window", self.node, interval=0.1)
        # Until the window's first picture arrives, sway takes a press on it
        # for a press on a title bar and moves the window.
        poll_until("the game's window to be drawn", self.drawn, interval=0.1)

    def start_sway(self):
        # Outside the runtime folder: nobody may not enter that.
        self.sway_runtime = tempfile.mkdtemp(prefix="peg-sway-")
        as_nobody = []
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chown(self.sway_runtime, nobody.pw_uid, nobody.pw_gid)
            # setpriv clears the parent-death signal: ask for it again.
            as_nobody = ["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid,
                         "--clear-groups", "--pdeathsig=TERM"]
        self.cursors = self.blank_cursor_theme()
        config = os.path.join(self.sway_runtime, "config")
        with open(config, "w") as f:
            # No title bar: sway adds it a moment after the window shows, moving the window.
            f.write("xwayland disable\n"
                    "default_floating_border none\n"
                    "output HEADLESS-1 resolution %dx%d scale %d\n" % (self.OUTPUT + (self.scale,)))
        os.chmod(config, 0o644)
        env = base_env(self.sway_runtime, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                       WLR_RENDERER="pixman", XCURSOR_PATH=self.cursors)
        sway = self.spawn(as_nobody + ["sway", "--config", config], "sway.log", env=env)

        def sockets():
            if sway.poll() is not None:
                raise Failure("sway exited with %s: %s" % (sway.returncode, self.log("sway.log")))
            wayland = [path for path in glob.glob(os.path.join(self.sway_runtime, "wayland-*"))
                       if not path.endswith(".lock")]
            ipc = glob.glob(os.path.join(self.sway_runtime, "sway-ipc.*.sock"))
            return wayland and ipc and (wayland[0], ipc[0])
        self.socket, self.ipc = poll_until("sway's sockets", sockets)
        poll_until("sway's output at scale %d" % self.scale, lambda: any(
            output["name"] == "HEADLESS-1" and output["scale"] == self.scale
            for output in self.swaymsg("get_outputs") or []))

    def blank_cursor_theme(self):
        """A cursor theme whose pointer is transparent; its folder. 2x2 pixels:
        at output scale 2, sway 1.12 makes a 1x1 cursor a buffer of no size and aborts."""
        icons = os.path.join(self.sway_runtime, "icons")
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
        tree = self.swaymsg("get_tree")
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
        if self.sway_runtime:
            shutil.rmtree(self.sway_runtime, ignore_errors=True)
