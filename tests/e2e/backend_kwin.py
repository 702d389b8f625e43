"""The KWin back ends: kwin_x11 on Xvfb, and kwin_wayland on a virtual
output with the game natively on Wayland or on KWin's XWayland. The
interface is described in backend.py.

KWin runs with a session bus of its own. What KWin itself knows of the
game's window (its frame, its title bar, whether it is maximised) comes from
KWin scripts loaded over that bus: a watcher loaded before the game starts
reports every place KWin gives the window, and a query script is loaded for
each question. Scripts print their answers, one line each, into KWin's log.
"""

import glob
import itertools
import json
import os
import re
import shutil
import socket
import struct
import subprocess

from backend import Backend, Shot, middle
from backend_x import WindowManagerBackend
from common import Failure, Skip, base_env, poll_until

# The game's window, as KWin names it on X (WM_CLASS) and on Wayland (app id).
GAME_CLASSES = ["peg-ondralo", "org.pegondralo.PegOndralo"]

# What a script may ask of KWin 5 and 6 alike: the windows, and a window's facts.
SCRIPT_PRELUDE = """
function windows() { return workspace.windowList ? workspace.windowList() : workspace.clientList(); }
function isGame(w) { return %s.indexOf(String(w.resourceClass)) >= 0; }
function game() { var all = windows(); for (var i = 0; i < all.length; ++i) if (isGame(all[i])) return all[i]; return null; }
function rect(r) { return r ? [r.x, r.y, r.width, r.height] : null; }
function facts(w) {
    return {frame: rect(w.frameGeometry), buffer: rect(w.bufferGeometry),
            client: rect(w.clientGeometry), noBorder: !!w.noBorder,
            clientSideDecorated: !!w.clientSideDecorated, fullScreen: !!w.fullScreen,
            maximizable: w.maximizable, resizeable: w.resizeable};
}
function report(token, value) { print("PEG " + token + " " + JSON.stringify(value)); }
""" % json.dumps(GAME_CLASSES)

# Reports the window's frame each time KWin places it, from the moment it is added.
WATCHER = """
function watch(w) {
    if (!isGame(w)) return;
    report("placed", rect(w.frameGeometry));
    w.frameGeometryChanged.connect(function () { report("placed", rect(w.frameGeometry)); });
}
(workspace.windowAdded || workspace.clientAdded).connect(watch);
"""

# KWin's actions for the keys the player presses: maximise, tile to the top half.
SHORTCUTS = ["Window Maximize", "Window Quick Tile Top"]

# Linux input codes of the keys the player presses.
KEYS = {"super": 125, "up": 103, "pageup": 104}


class Bus:
    """A connection to a D-Bus bus with the Python standard library alone:
    method calls whose arguments are numbers, strings, an empty a{sv} or a
    file descriptor, which dbus-send cannot pass."""

    def __init__(self, address):
        if not address.startswith("unix:path="):
            raise Failure("not a D-Bus socket path: %s" % address)
        self.socket = socket.socket(socket.AF_UNIX)
        self.socket.connect(address[len("unix:path="):].split(",")[0])
        self.socket.sendall(b"\0AUTH EXTERNAL %s\r\n" % str(os.getuid()).encode().hex().encode())
        self.answer(b"OK")
        self.socket.sendall(b"NEGOTIATE_UNIX_FD\r\n")
        self.answer(b"AGREE_UNIX_FD")
        self.socket.sendall(b"BEGIN\r\n")
        self.serials = itertools.count(1)
        self.received = b""
        self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello")

    def answer(self, expected):
        line = b""
        while not line.endswith(b"\r\n"):
            chunk = self.socket.recv(1)
            if not chunk:
                raise Failure("the D-Bus daemon hung up")
            line += chunk
        if not line.startswith(expected):
            raise Failure("the D-Bus daemon said %r" % line)

    @staticmethod
    def put(data, kind, value):
        """data with value of D-Bus type kind appended, aligned."""
        if kind in "iubh":
            data += b"\0" * (-len(data) % 4)
            return data + struct.pack("<i" if kind == "i" else "<I", int(value))
        if kind in "so":
            data += b"\0" * (-len(data) % 4)
            text = value.encode()
            return data + struct.pack("<I", len(text)) + text + b"\0"
        if kind == "g":
            text = value.encode()
            return data + struct.pack("<B", len(text)) + text + b"\0"
        if kind == "a{sv}":  # always empty here
            data += b"\0" * (-len(data) % 4) + struct.pack("<I", 0)
            return data + b"\0" * (-len(data) % 8)
        raise ValueError(kind)

    def call(self, destination, path, interface, member, signature="", *args, fds=()):
        """The reply's body and the message's own signature; Failure on an error reply."""
        kinds = re.findall(r"a\{sv\}|.", signature)
        body = b""
        for kind, value in zip(kinds, args):
            body = self.put(body, kind, value)
        serial = next(self.serials)
        fields = [(1, "o", path), (2, "s", interface), (3, "s", member), (6, "s", destination)]
        if signature:
            fields.append((8, "g", signature))
        if fds:
            fields.append((9, "u", len(fds)))
        header = b"l\1\0\1" + struct.pack("<II", len(body), serial)
        array = b""
        for code, kind, value in fields:
            array += b"\0" * (-(len(header) + 4 + len(array)) % 8)
            array = self.put(array + bytes([code]), "g", kind)
            # Values are aligned relative to the message's start.
            array = self.put(header + struct.pack("<I", 0) + array, kind, value)[len(header) + 4:]
        message = header + struct.pack("<I", len(array)) + array
        message += b"\0" * (-len(message) % 8) + body
        self.socket.sendmsg([message], [(socket.SOL_SOCKET, socket.SCM_RIGHTS,
                                         struct.pack("<%di" % len(fds), *fds))] if fds else [])
        while True:
            kind, reply_to, reply_signature, reply = self.receive()
            if reply_to != serial:
                continue  # a signal, or a reply to nobody here
            if kind == 3:
                raise Failure("D-Bus %s.%s failed: %s" % (interface, member,
                                                          self.string(reply, 0)))
            return reply, reply_signature

    def read(self, size):
        while len(self.received) < size:
            chunk = self.socket.recv(65536)
            if not chunk:
                raise Failure("the D-Bus daemon hung up")
            self.received += chunk
        data, self.received = self.received[:size], self.received[size:]
        return data

    def receive(self):
        """(message type, serial it replies to, signature, body) of the next message."""
        start = self.read(16)
        body_length, _, fields_length = struct.unpack("<III", start[4:16])
        fields = self.read(fields_length + (-(16 + fields_length) % 8))
        body = self.read(body_length)
        reply_to, signature, at = None, "", 0
        while at < fields_length:
            at += -at % 8  # each field a struct; the fields start 8-aligned
            code, kind_length = fields[at], fields[at + 1]
            kind = fields[at + 2:at + 2 + kind_length].decode()
            at += 3 + kind_length
            if kind == "g":
                if code == 8:
                    signature = fields[at + 1:at + 1 + fields[at]].decode()
                at += 1 + fields[at] + 1
                continue
            at += -at % 4
            number = struct.unpack("<I", fields[at:at + 4])[0]
            at += 4
            if kind in "so":
                at += number + 1
            elif code == 5:
                reply_to = number
        return start[1], reply_to, signature, body

    @staticmethod
    def string(body, at):
        length = struct.unpack("<I", body[at:at + 4])[0]
        return body[at + 4:at + 4 + length].decode(errors="replace")

    def close(self):
        self.socket.close()


class KWin:
    """What both KWin back ends share: KWin's session bus, its log, and the
    scripts that ask it about the game's window. The back end starts KWin
    with the environment start_kwin_session() returns, then calls
    kwin_started()."""

    def start_kwin_session(self, **env):
        """Starts KWin's session bus with env; KWin's environment: the bus,
        its own configuration, scripts' output in its log."""
        config = os.path.join(self.runtime, "config")
        os.makedirs(config, exist_ok=True)
        env = base_env(self.runtime, XDG_CONFIG_HOME=config, **env)
        # Services the bus starts for KWin (kglobalaccel on X) get env too.
        bus = self.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                          "--print-address=1"], "dbus.log", stdout=subprocess.PIPE, env=env)
        self.bus_address = bus.stdout.readline().decode().strip()
        if not self.bus_address:
            raise Failure("no session bus: %s" % self.log("dbus.log"))
        self.bus = None
        self.scripts = itertools.count(1)
        return dict(env, DBUS_SESSION_BUS_ADDRESS=self.bus_address,
                    QT_LOGGING_RULES="js.debug=true;kwin_scripting.debug=true")

    def kwin_started(self, kwin, name):
        """Waits until KWin takes scripts on its bus, and loads the watcher."""
        self.bus = Bus(self.bus_address)

        def watching():
            if kwin.poll() is not None:
                raise Failure("%s exited with %s: %s" % (name, kwin.returncode,
                                                         self.log("kwin.log")[-3000:]))
            try:
                return self.run_script(WATCHER)
            except Failure:
                return None  # KWin is not on the bus yet, or not its scripting
        poll_until("%s's scripting on its session bus" % name, watching)

        # The keys a player presses reach KWin once its shortcuts are taken.
        def shortcuts():
            try:
                names, _ = self.bus.call("org.kde.kglobalaccel", "/component/kwin",
                                         "org.kde.kglobalaccel.Component", "shortcutNames")
            except Failure:
                return False  # not started yet, or KWin's shortcuts not in yet
            return all(action.encode() in names for action in SHORTCUTS)
        poll_until("%s's shortcuts" % name, shortcuts)

    def run_script(self, code):
        """Loads and runs a KWin script; the token its report() lines carry."""
        token = "s%d" % next(self.scripts)
        path = os.path.join(self.runtime, token + ".js")
        with open(path, "w") as f:
            f.write(SCRIPT_PRELUDE + code.replace("TOKEN", token))
        reply, _ = self.bus.call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting",
                                 "loadScript", "ss", path, "peg-" + token)
        number = struct.unpack("<i", reply[:4])[0]
        if number < 0:
            raise Failure("KWin did not load the script %s" % path)
        # KWin 6 names the script's object so; KWin 5 by its number alone.
        for object_path in ("/Scripting/Script%d" % number, "/%d" % number):
            try:
                self.bus.call("org.kde.KWin", object_path, "org.kde.kwin.Script", "run")
                return token
            except Failure:
                continue
        raise Failure("KWin did not run the script %s" % path)

    def reports(self, token):
        """What the scripts' report(token, value) lines said so far, in order."""
        found = re.findall(r"PEG %s (.*)" % re.escape(token), self.log("kwin.log"))
        return [json.loads(value) for value in found]

    def ask(self, expression):
        """The value of a script expression, in which w is the game's window."""
        token = self.run_script('var w = game(); report("TOKEN", w ? (%s) : null);' % expression)
        return poll_until("KWin's answer to %s" % expression, lambda: self.reports(token))[0]

    def facts(self):
        """What KWin knows of the game's window (SCRIPT_PRELUDE's facts())."""
        facts = self.ask("facts(w)")
        if not facts:
            raise Failure("KWin knows no game window")
        return facts

    def kwin_placements(self):
        """Every frame KWin gave the window, first the one it was shown with."""
        return [tuple(frame) for frame in self.reports("placed")]

    def title_bar(self):
        """(x, y, width, height) of the title bar KWin draws above the window,
        or None where KWin draws none (the client decorates itself)."""
        facts = self.facts()
        if facts["noBorder"] or facts["clientSideDecorated"]:
            return None
        fx, fy, fw, fh = facts["frame"]
        x, y, width, height = self.window()
        return (fx, fy, fw, y - fy) if y > fy else None

    def stretched(self):
        return self.facts()["fullScreen"]

    def stretch_requests(self):
        """What a KDE user has to make a window bigger: a double-click on its
        title bar, and KWin's keys to maximise it and to tile it to the top
        half of the screen."""
        def title_double_click():
            x, y, width, height = self.title_bar()
            self.double_click(x + width / 2, y + height / 2)
        return [("a double-click on the title bar", title_double_click),
                ("Super+Page Up", lambda: self.key("super", "pageup")),
                ("Super+Up", lambda: self.key("super", "up"))]

    def close_bus(self):
        if getattr(self, "bus", None):
            self.bus.close()


class KWinX11Backend(KWin, WindowManagerBackend):
    """Xvfb under kwin_x11, without compositing, with its Breeze decoration:
    everything the X window-manager back ends offer, and what KWin reports
    (title_bar(), facts()); key(*names) presses keys as the player does."""

    manager = "kwin_x11"

    def start_window_manager(self):
        env = self.start_kwin_session(DISPLAY=self.display, KWIN_COMPOSE="N")
        # KWin 6 leaves its keys to kglobalacceld, which a Plasma session starts
        # (KWin 5's kglobalaccel is started by D-Bus).
        for daemon in glob.glob("/usr/lib/*/libexec/kglobalacceld")[:1]:
            self.spawn([daemon], "kglobalacceld.log", env=env)
        kwin = self.spawn(["kwin_x11"], "kwin.log", env=env)
        self.kwin_started(kwin, "kwin_x11")

    def mapped_placements(self):
        # KWin maps its frame at 1 x 1 pixel, then gives it its size and place:
        # a pixel, not the window, shown before it.
        placements = super().mapped_placements()
        while placements[:1] and placements[0][2:] == (1, 1):
            placements.pop(0)
        return placements

    def key(self, *names):
        self.x("xdotool", "key", "+".join({"pageup": "Prior", "up": "Up"}.get(n, n)
                                          for n in names))

    def double_click(self, x, y):
        self.move(x, y)
        self.x("xdotool", "click", "--repeat", "2", "--delay", "80", "1")

    def close(self):
        self.close_bus()
        super().close()


class KWinWayland(KWin):
    """kwin_wayland on a virtual output, driven by KWin's fake input
    (fake_input.c, built as peg_fake_input) and photographed through KWin's
    screenshot interface. With two monitors, KWin has two virtual outputs
    of one size side by side, the first of them its primary, and the pointer
    is moved to the second before the game starts.

    The packaged kwin_wayland carries a file capability that a container
    refuses to grant: a copy of it, which carries none, runs, as root."""

    OUTPUT = (1280, 1024)

    @property
    def screen(self):
        return (self.OUTPUT[0] * self.config.monitors, self.OUTPUT[1])

    def monitor(self):
        return (self.OUTPUT[0] * (self.config.monitors - 1), 0) + self.OUTPUT

    def start_kwin(self, xwayland):
        # KWin 6.3 rings a bell of its own for Wayland clients (xdg-system-bell-v1), on the
        # session's sound server, which is the game's.
        sound = self.sound.env() if self.sound else {}
        env = self.start_kwin_session(KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1",
                                      KWIN_WAYLAND_NO_PERMISSION_CHECKS="1", **sound)
        binary = os.path.join(self.runtime, "kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland") or "/usr/bin/kwin_wayland", binary)
        self.socket_name = "peg-kwin"
        argv = [binary, "--virtual", "--width", str(self.OUTPUT[0]), "--height",
                str(self.OUTPUT[1]), "--output-count", str(self.config.monitors),
                "--socket", self.socket_name, "--no-lockscreen",
                "--no-kactivities"] + (["--xwayland"] if xwayland else [])
        self.kwin = self.spawn(argv, "kwin.log", env=env)
        self.kwin_started(self.kwin, "kwin_wayland")
        self.wayland_env = base_env(self.runtime, WAYLAND_DISPLAY=self.socket_name)
        self.pointer = self.spawn([self.tool("peg_fake_input")], "pointer.log",
                                  env=self.wayland_env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE)
        self.pointer_answer("ready", "start")

        compositing, _ = self.bus.call("org.kde.KWin", "/Compositor",
                                       "org.freedesktop.DBus.Properties", "Get", "ss",
                                       "org.kde.kwin.Compositing", "compositingType")
        if b"qpainter" in compositing:
            # KWin 6 draws a virtual output with OpenGL only on a GPU's render node.
            raise Skip("KWin composites without OpenGL here (KWin 6 on a virtual output wants a "
                       "GPU's render node, /dev/dri), and then offers no screenshots")

        def shooting():
            try:
                return self.shot()
            except Failure:
                return None
        poll_until("KWin's screenshots", shooting)
        if self.config.monitors > 1:
            self.move(*middle(self.monitor()))

    def xwayland_display(self):
        """The X display KWin listens on for its Xwayland, which KWin 5 starts
        at once and KWin 6 once the first X client comes."""
        def listening():
            sockets = set()
            for fd in os.listdir("/proc/%d/fd" % self.kwin.pid):
                try:
                    sockets.add(os.readlink("/proc/%d/fd/%s" % (self.kwin.pid, fd)))
                except OSError:
                    continue
            with open("/proc/net/unix") as f:
                for line in f.read().splitlines()[1:]:
                    fields = line.split()
                    if len(fields) == 8 and "socket:[%s]" % fields[6] in sockets:
                        found = re.search(r"/tmp/\.X11-unix/X(\d+)$", fields[7])
                        if found:
                            return ":" + found.group(1)
            return None
        return poll_until("KWin's X display", listening)

    def pointer_answer(self, expected, what):
        answer = self.pointer.stdout.readline()
        if answer != expected.encode() + b"\n":
            raise Failure("the fake input did not %s: %s" % (what, self.log("pointer.log")))

    def fake(self, command):
        self.pointer.stdin.write(command.encode() + b"\n")
        self.pointer.stdin.flush()
        self.pointer_answer("ok", command)

    def move(self, x, y):
        self.fake("move %g %g" % (x, y))

    def press(self, button):
        self.fake("press %d" % button)

    def release(self, button):
        self.fake("release %d" % button)

    def key(self, *names):
        for name in names:
            self.fake("keydown %d" % KEYS[name])
        for name in reversed(names):
            self.fake("keyup %d" % KEYS[name])

    def double_click(self, x, y):
        self.move(x, y)
        for _ in range(2):
            self.press(1)
            self.release(1)

    def shot(self):
        width, height = self.screen
        read_end, write_end = os.pipe()
        try:
            self.bus.call("org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
                          "CaptureArea", "iiuua{sv}h", 0, 0, width, height, None, 0,
                          fds=(write_end,))
        finally:
            os.close(write_end)
        with os.fdopen(read_end, "rb") as f:
            data = f.read()
        if len(data) < width * height * 4:
            raise Failure("KWin's screenshot has %d bytes" % len(data))
        stride = len(data) // height
        rows = b"".join(data[row * stride:row * stride + width * 4] for row in range(height))
        rgb = bytearray(width * height * 3)
        # 32-bit pixels, little-endian: blue, green, red, alpha.
        rgb[0::3], rgb[1::3], rgb[2::3] = rows[2::4], rows[1::4], rows[0::4]
        return Shot(b"P6\n%d %d\n255\n" % (width, height) + bytes(rgb))


class KWinWaylandBackend(KWinWayland, Backend):
    """The game natively on Wayland under kwin_wayland: KWin places it and
    draws its title bar (xdg-decoration); the game plays its beep on the
    sound server it is given, or rings KWin's own bell (KWin 6.3), which KWin
    plays there; beeps() counts what that server played.

    Besides the common interface: title_bar(), facts(), mapped_placements()
    (every frame KWin gave the window), key(*names), double_click(x, y),
    ask_state(what) (KWin asked to make the window "fullscreen" or
    "maximized"), close_window() (KWin closes the window)."""


    def start(self):
        if self.config.dpi != 96 or not self.config.scaling or self.config.output_scale != 1:
            raise Failure("kwin_wayland shows the game at 96 DPI, output scale 1")
        self.start_kwin(xwayland=False)
        self.restart()

    def restart(self):
        self.start_game(dict(self.wayland_env, QT_QPA_PLATFORM="wayland"))
        poll_until("the game's window in KWin", lambda: self.check_game() or self.ask("true"))
        poll_until("the game's window to be drawn", self.drawn, interval=0.1)

    def drawn(self):
        """Whether the window shows its picture: before, the desktop shows through."""
        shot = self.shot()
        x, y, width, height = self.window()
        return shot.px(x + width / 2, y + height / 2) != shot.px(0, 0, outside=None)

    def window(self):
        facts = self.facts()
        return tuple(facts["client"] or facts["buffer"])

    def frame(self):
        return tuple(self.facts()["frame"])

    def mapped_placements(self):
        return self.kwin_placements()

    def stretch_requests(self):
        return super().stretch_requests() + [
            ("a full-screen request", lambda: self.ask_state("fullscreen")),
            ("a maximise request", lambda: self.ask_state("maximized"))]

    def ask_state(self, what):
        self.ask({"fullscreen": "w.fullScreen = true",
                  "maximized": "w.setMaximize(true, true), true"}[what])

    def close_window(self):
        self.ask("w.closeWindow(), true")

    def close(self):
        self.close_bus()
        super().close()


class KWinXWaylandBackend(KWinWayland, WindowManagerBackend):
    """The game on the Xwayland of kwin_wayland: what KWin does with an X
    window on Wayland. Everything the X window-manager back ends offer, but
    the pointer and the screenshots are KWin's (XTEST input stays inside
    Xwayland; the root window of a rootless Xwayland shows nothing)."""

    manager = "kwin_wayland"

    def start_xvfb(self):
        self.start_kwin(xwayland=True)
        self.display = self.xwayland_display()
        self.env = base_env(self.runtime, DISPLAY=self.display)
        self.x("xrdb", "-nocpp", "-merge", input=b"Xft.dpi: %d\n" % self.config.dpi)

    def mapped_placements(self):
        # KWin maps its frame windows on Xwayland before it sizes them, unseen:
        # what is seen is KWin's own placement.
        return self.kwin_placements()

    def start_window_manager(self):
        poll_until("KWin to manage Xwayland's screen",
                   lambda: "window id #" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                                   check=False))

    def close(self):
        self.close_bus()
        super().close()
