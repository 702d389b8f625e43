"""The GNOME back end: a headless gnome-shell, the game started in it as
the desktop's menu starts it. The interface is described in backend.py."""

import json
import os
import pwd
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time

from backend import PLAYERS_MONITOR, PRIMARY_MONITOR, Shot, desktop_size, middle
from backend_x import WindowManagerBackend
from common import WAIT, Failure, poll, poll_until

HERE = os.path.dirname(os.path.abspath(__file__))
TITLE = "peg ondralo"
# The menu entry, as packaged.
APP_ID = "org.pegondralo.PegOndralo"
DESKTOP_ENTRY = os.path.join(HERE, "..", "..", "packaging", APP_ID + ".desktop")
PROBE = "peg-probe@pegondralo.org"

# A bus for gnome-shell alone: no services to start, and open to the tests,
# which run as another user.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

# The probe's module header and footer: gnome-shell 45 made extensions ES modules.
PROBE_MODULE = {
    "legacy": ("const { Gio, GLib, Meta, Shell } = imports.gi;\n"
               "const Main = imports.ui.main;\n\n",
               "\nfunction init() {\n    return new Probe();\n}\n"),
    "module": ("import Gio from 'gi://Gio';\nimport GLib from 'gi://GLib';\n"
               "import Meta from 'gi://Meta';\nimport Shell from 'gi://Shell';\n"
               "import * as Main from 'resource:///org/gnome/shell/ui/main.js';\n"
               "import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';\n\n",
               "\nexport default class PegProbe extends Extension {\n"
               "    enable() {\n        this._probe = new Probe();\n        this._probe.enable();\n"
               "    }\n\n    disable() {\n        this._probe.disable();\n"
               "        this._probe = null;\n    }\n}\n"),
}

# mutter's configuration of the one virtual monitor (Meta-0) at a scale, in
# the layout mode that mutter uses (see lays_out_logically()).
MONITORS_XML = """<monitors version="2">
  <configuration>
    <layoutmode>%s</layoutmode>
    <logicalmonitor>
      <x>0</x><y>0</y><scale>%g</scale><primary>yes</primary>
      <monitor>
        <monitorspec><connector>Meta-0</connector><vendor>MetaVendor</vendor>
          <product>MetaVirtualMonitor</product><serial>0x00</serial></monitorspec>
        <mode><width>%d</width><height>%d</height><rate>60.000</rate></mode>
      </monitor>
    </logicalmonitor>
  </configuration>
</monitors>
"""

# Linux input event codes of the mouse buttons 1, 2 and 3 (left, middle, right).
# How long a button stays down at the least (see release()).
CLICK_HOLD = 0.1
BUTTON_CODES = {1: 0x110, 2: 0x112, 3: 0x111}
# The bits of the pointer's modifier mask that say buttons are held. Which
# bit stands for which button varies (mutter 43 orders them as the input
# codes), so only how many are set is read.
BUTTONS_HELD = 0x1f00
KEYSYMS = {"super": 0xffeb, "up": 0xff52}


def shell_version():
    """gnome-shell's major version."""
    try:
        answer = subprocess.run(["gnome-shell", "--version"], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL).stdout.decode()
    except OSError as error:
        raise Failure("cannot run gnome-shell: %s" % error)
    match = re.search(r"GNOME Shell (\d+)", answer)
    if not match:
        raise Failure("gnome-shell gave no version: %r" % answer)
    return int(match.group(1))


def lays_out_logically():
    """Whether mutter lays monitors out in logical pixels at every scale, as
    it does where fractional scaling is on: from GNOME 50 always, and where
    the GNOME session turns on mutter's experimental scale-monitor-framebuffer
    (Debian 13's mutter does, with xwayland-native-scaling). GNOME 43 lays
    them out in physical pixels at a whole scale."""
    if shell_version() >= 50:
        return True
    env = dict(os.environ, XDG_CURRENT_DESKTOP="GNOME", GSETTINGS_BACKEND="memory")
    features = subprocess.run(["gsettings", "get", "org.gnome.mutter", "experimental-features"],
                              env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    return b"scale-monitor-framebuffer" in features


class GnomeBackend(WindowManagerBackend):
    """A headless gnome-shell on a virtual monitor, with XWayland, in a
    session of its own: a private session bus and system bus, PipeWire for
    the screen-cast stream that remote input needs, and an extension (the
    probe, gnome_probe.js) that tells on the bus what the shell knows of the
    windows. The game starts with the environment that GNOME's Wayland
    session gives the applications it starts, no Qt platform named: it must
    choose XWayland itself.

    gnome-shell runs as nobody (as root it complains); the tests reach its
    session bus through gnome_bus.py, which keeps one connection: gnome-shell
    takes remote input only from the connection that made its session. The
    probe takes the screenshots: GNOME 50 grants its screenshot service to
    no caller of ours (owning org.gnome.Screenshot sufficed up to 48).

    Window facts (window(), frame(), mapped_placements(), compositor_window())
    are what gnome-shell reports; the X calls of WindowManagerBackend reach
    the game's window on XWayland, and beeps() counts the X bell's rings
    there. mutter sounds the bell itself: that is the desktop's alert.

    With two monitors, gnome-shell has a virtual monitor for each, laid
    out and the primary chosen through mutter's display configuration, and
    the pointer is moved to the player's before the game starts. At output
    scale 2, the monitor has twice the pixels and starts at that scale
    (mutter's monitors.xml), and GNOME's settings daemon tells X clients 192
    DPI, as in a session on a HiDPI screen. Screen pixels are physical ones
    where mutter lays the monitors out in physical pixels (GNOME 43 at a
    whole scale), logical ones elsewhere: there XWayland's pixels are
    physical, and the game's designed pixel is one screen pixel."""

    manager = "mutter"

    def __init__(self, *args):
        super().__init__(*args)
        self.shell_home = None
        self.bus = None
        self.fractional = self.config.output_scale != int(self.config.output_scale)
        self.logical = self.fractional or (self.config.output_scale != 1
                                           and lays_out_logically())
        size = (1280, 1024) if self.logical else (int(1280 * self.config.output_scale),
                                                  int(1024 * self.config.output_scale))
        self.scale = self.config.output_scale if self.logical else 1
        self.monitors = ([PRIMARY_MONITOR, PLAYERS_MONITOR] if self.config.monitors == 2
                         else [(0, 0) + size])
        self.screen = desktop_size(self.monitors)

    def monitor(self):
        return self.monitors[-1]

    def start(self):
        # X clients are told a DPI of the scale where it is whole (192 at 2).
        dpi = 96 if self.fractional else 96 * self.config.output_scale
        if (self.config.dpi != dpi or not self.config.scaling
                or self.config.output_scale not in (1, 1.25, 1.5, 1.75, 2)):
            raise Failure("gnome-shell shows the game at scale 1, 1.25, 1.5, 1.75 or 2, with "
                          "Qt's scaling, X clients told 96 DPI a whole scale step")
        self.start_shell()
        # Debian's own Python: python3-gi is built for it alone.
        self.bus = self.spawn(["/usr/bin/python3", os.path.join(HERE, "gnome_bus.py"),
                               "unix:path=" + self.path("bus")], "gnome_bus.log",
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        if self.answer() != "ready":
            raise Failure("gnome_bus.py did not start: %s" % self.log("gnome_bus.log"))
        state = poll_until("gnome-shell to be up, its overview closed", self.shell_state)
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.runtime,
                    "XDG_RUNTIME_DIR": self.runtime, "DISPLAY": state["display"],
                    "XAUTHORITY": state["xauthority"]}
        if len(self.monitors) > 1:
            self.lay_out_monitors()
        if self.config.output_scale in (2,):
            self.start_xsettings()
        self.start_remote_input()
        if len(self.monitors) > 1:
            self.move(*middle(self.monitor()))
            # On its way there the pointer can open GNOME 50's overview.
            poll_until("gnome-shell's overview closed", self.shell_state)
        self.bell_counter = None
        if "xbell_counter" in self.tools:
            self.start_bell_counter()
        self.restart()

    def restart(self):
        # What GNOME's Wayland session puts in the environment of what it
        # starts; the Wayland socket by its path, as the game runs as another user.
        env = dict(self.env, XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="GNOME",
                   WAYLAND_DISPLAY=self.path("wayland-0"))
        if self.fractional:
            # The session bus, on which the game asks mutter for its scales.
            env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + self.path("bus")
        self.start_game(env)
        shown = poll_until("gnome-shell to show a window named %r" % TITLE, self.shown_window,
                           interval=0.1)
        # At a fractional scale mutter would draw an X window larger, blurred.
        if shown["x11"] == self.fractional:
            raise Failure("the game runs %s" % ("on XWayland, not natively on Wayland"
                                                if self.fractional else
                                                "natively on Wayland, not on XWayland"))
        if self.fractional:
            self.wait_placed()
        else:
            self.window_id = self.find_window()

    def wait_placed(self, quiet=1.0):
        """Waits until mutter has put the game's native Wayland window where
        it stays. Its first frame shows at 0,0; mutter moves it after that,
        below the top bar and at times once more elsewhere (0,32, then
        125,187), and the game cannot place itself. Returning at the first
        frame left the player reading the board where the window no longer
        was. Done once its placements have not changed for quiet seconds."""
        state = {"placements": None, "since": 0.0}

        def stayed():
            placements = self.compositor_window()["placements"]
            now = time.monotonic()
            if placements != state["placements"]:
                state.update(placements=placements, since=now)
            return now - state["since"] >= quiet
        poll_until("mutter to leave the game's window where it is", stayed, interval=0.1)

    def find_window(self):
        # By its class, not its title: mutter 44 and later draw the frames of X
        # windows in a client of their own, whose windows bear the same title.
        window = poll_until("an X window of class peg-ondralo", lambda: self.x(
            "xdotool", "search", "--onlyvisible", "--classname", "^peg-ondralo$",
            check=False).split(), interval=0.1)[0]
        poll_until("mutter to frame the window", lambda: "=" in self.x(
            "xprop", "-id", window, "_NET_FRAME_EXTENTS", check=False))
        return window

    # -- the session

    def path(self, name):
        """A file of gnome-shell's runtime folder."""
        return os.path.join(self.shell_home, "run", name)

    def start_shell(self):
        # Outside the runtime folder: nobody may not enter that.
        self.shell_home = tempfile.mkdtemp(prefix="peg-gnome-")
        os.chmod(self.shell_home, 0o755)
        data = os.path.join(self.shell_home, "data")
        self.install_probe(data)
        nobody = pwd.getpwnam("nobody")
        for folder in ("home", "run"):
            os.mkdir(os.path.join(self.shell_home, folder), 0o700)
            os.chown(os.path.join(self.shell_home, folder), nobody.pw_uid, nobody.pw_gid)
        if self.config.output_scale != 1:
            self.write_monitors_config(nobody)
        # XWayland, run by gnome-shell as nobody, puts its socket there; where
        # the system has not made that folder at boot (a chroot), only root can.
        if not os.path.isdir("/tmp/.X11-unix"):
            os.mkdir("/tmp/.X11-unix")
            os.chmod("/tmp/.X11-unix", 0o1777)
        self.as_nobody = ["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid,
                          "--clear-groups", "--pdeathsig=TERM"]
        self.logs = {}
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
               "HOME": os.path.join(self.shell_home, "home"), "XDG_RUNTIME_DIR": self.path("")}
        # gnome-shell dies without a system bus; a private one, empty, does.
        for bus in ("system_bus", "bus"):
            config = os.path.join(self.shell_home, bus + ".conf")
            with open(config, "w") as f:
                f.write(BUS_CONFIG % self.path(bus))
            os.chmod(config, 0o644)
            self.spawn_as_nobody(["dbus-daemon", "--nofork", "--config-file=" + config],
                                 bus + ".log", env)
        self.wait_for_file("the session buses", "system_bus", "bus")
        env.update(DBUS_SESSION_BUS_ADDRESS="unix:path=" + self.path("bus"),
                   DBUS_SYSTEM_BUS_ADDRESS="unix:path=" + self.path("system_bus"))
        if self.sound:
            # mutter plays the desktop's alert on the session's sound server,
            # which nobody may then reach.
            env.update(self.sound.env())
            self.share_sound_server()
        self.spawn_as_nobody(["pipewire"], "pipewire.log", env)
        self.wait_for_file("PipeWire", "pipewire-0")
        # As GDM starts a GNOME session on Wayland, with settings kept in memory
        # only; at a fractional scale in a file, which turns on mutter's feature.
        env.update(XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="GNOME",
                   XDG_DATA_DIRS=data + ":/usr/local/share:/usr/share",
                   GSETTINGS_BACKEND="keyfile" if self.fractional else "memory", NO_AT_BRIDGE="1")
        monitors = []
        for x, y, width, height in self.physical_monitors():
            monitors += ["--virtual-monitor", "%dx%d" % (width, height)]
        self.shell = self.spawn_as_nobody(["gnome-shell", "--headless", "--wayland"] + monitors
                                          + ["--mode=peg"], "gnome-shell.log", env)
        self.wait_for_file("gnome-shell's Wayland socket", "wayland-0")

    def physical_monitors(self):
        """self.monitors in physical pixels, as the virtual monitors' modes are."""
        scale = self.config.output_scale if self.logical else 1
        return [tuple(int(v * scale) for v in monitor) for monitor in self.monitors]

    def write_monitors_config(self, owner):
        """The monitor's scale in mutter's monitor configuration, which it reads
        at its start, as a session on a HiDPI screen starts at its scale."""
        config = os.path.join(self.shell_home, "home", ".config")
        os.mkdir(config, 0o700)
        x, y, width, height = self.physical_monitors()[0]
        with open(os.path.join(config, "monitors.xml"), "w") as f:
            f.write(MONITORS_XML % ("logical" if self.logical else "physical",
                                    self.config.output_scale, width, height))
        paths = [config, os.path.join(config, "monitors.xml")]
        if self.fractional:
            settings = os.path.join(config, "glib-2.0", "settings")
            os.makedirs(settings)
            with open(os.path.join(settings, "keyfile"), "w") as f:
                f.write("[org/gnome/mutter]\n"
                        "experimental-features=['scale-monitor-framebuffer']\n"
                        # GNOME's Tweaks "Center New Windows", which
                        # places the native window centred.
                        "center-new-windows=true\n")
            paths += [os.path.dirname(settings), settings, os.path.join(settings, "keyfile")]
        for path in paths:
            os.chown(path, owner.pw_uid, owner.pw_gid)

    def share_sound_server(self):
        """Lets gnome-shell, run as nobody, reach the sound server's socket
        in the run's private folder: only through it, to it alone."""
        socket = self.sound.env()["PULSE_SERVER"].split(":", 1)[1]
        os.chmod(socket, 0o666)
        folder = socket
        while folder != self.runtime:
            folder = os.path.dirname(folder)
            os.chmod(folder, os.stat(folder).st_mode | 0o111)

    def install_probe(self, data):
        """The probe as a system extension, and a session mode that enables it."""
        version = shell_version()
        folder = os.path.join(data, "gnome-shell", "extensions", PROBE)
        os.makedirs(folder)
        header, footer = PROBE_MODULE["module" if version >= 45 else "legacy"]
        with open(os.path.join(HERE, "gnome_probe.js")) as f:
            body = f.read()
        with open(os.path.join(folder, "extension.js"), "w") as f:
            f.write(header + body + footer)
        with open(os.path.join(folder, "metadata.json"), "w") as f:
            json.dump({"uuid": PROBE, "name": "peg probe", "description": "window facts",
                       "shell-version": [str(version)]}, f)
        modes = os.path.join(data, "gnome-shell", "modes")
        os.makedirs(modes)
        with open(os.path.join(modes, "peg.json"), "w") as f:
            json.dump({"parentMode": "user", "enabledExtensions": [PROBE]}, f)
        for folder, folders, files in os.walk(data):
            os.chmod(folder, 0o755)
            for name in files:
                os.chmod(os.path.join(folder, name), 0o644)

    def wait_for_file(self, what, *names):
        """Waits for files of gnome-shell's runtime folder; Failure if a
        process of the session ends meanwhile."""
        def there():
            for process in self.processes:
                if process.poll() is not None:
                    raise Failure("%s exited with %s while waiting for %s: %s"
                                  % (process.args[len(self.as_nobody)], process.returncode, what,
                                     self.log(self.logs[process])[-2000:]))
            return all(os.path.exists(self.path(name)) for name in names)
        poll_until(what, there)

    def spawn_as_nobody(self, argv, log, env):
        process = self.spawn(self.as_nobody + argv, log, env=env)
        self.logs[process] = log
        return process

    # -- the bus

    def answer(self):
        ready, _, _ = select.select([self.bus.stdout], [], [], WAIT)
        line = self.bus.stdout.readline() if ready else b""
        if not line:
            raise Failure("no answer on gnome-shell's bus: %s" % self.log("gnome_bus.log"))
        answer = json.loads(line)
        if isinstance(answer, dict) and "error" in answer:
            raise Failure("gnome-shell's bus: %s" % answer["error"])
        return answer

    def request(self, *request):
        self.bus.stdin.write(json.dumps(request).encode() + b"\n")
        return self.answer()

    def call(self, dest, path, interface, method, signature="", *args):
        return self.request("call", dest, path, interface, method, signature, list(args))

    def probe(self, method, *args):
        answer = self.call("org.gnome.Shell", "/org/pegondralo/Probe", "org.pegondralo.Probe",
                           method, "(s)" if args else "", *args)
        return json.loads(answer[0]) if answer else None

    def shell_state(self):
        """The probe's State once the shell is up and its overview closed."""
        if self.shell.poll() is not None:
            raise Failure("gnome-shell exited with %s: %s"
                          % (self.shell.returncode, self.log("gnome-shell.log")[-2000:]))
        try:
            state = self.probe("State")
        except Failure:
            return None  # the probe is not on the bus yet
        return state["ready"] and state

    # -- the window, as gnome-shell reports it

    def compositor_window(self):
        """The probe's report of the game's window: x11 (whether on
        XWayland), frame and area (x, y, width, height with and without the
        frame), decorated (whether mutter draws its frame), can_maximize,
        resizable, maximized, fullscreen, focus, placements, work_area (of
        its monitor: below GNOME's top bar)."""
        self.check_game()
        windows = [w for w in self.probe("Windows") if w["title"] == TITLE]
        if not windows:
            raise Failure("gnome-shell shows no window named %r" % TITLE)
        return windows[0]

    def shown_window(self):
        """The game's window once its first picture is on the screen."""
        self.check_game()
        windows = [w for w in self.probe("Windows") if w["title"] == TITLE and w["placements"]]
        return windows and windows[0]

    def designed_pixel(self):
        # On XWayland in the logical layout, mutter shows X pixels, which the
        # game draws at its scale, as logical pixels of 1 / scale each.
        if self.logical and not self.fractional:
            return self.config.scale / self.config.output_scale
        return self.config.scale

    def window(self):
        return tuple(self.compositor_window()["area"])

    def frame(self):
        return tuple(self.compositor_window()["frame"])

    def work_area(self):
        return tuple(self.compositor_window()["work_area"])

    def mapped_placements(self):
        return [tuple(p) for p in self.compositor_window()["placements"]]

    def close_window(self):
        self.probe("Delete", TITLE)

    def lay_out_monitors(self):
        """Puts each virtual monitor where self.monitors says, the first the
        primary, as GNOME's Settings does (ApplyMonitorsConfig, temporarily)."""
        config = "org.gnome.Mutter.DisplayConfig"

        def state():
            return self.call(config, "/org/gnome/Mutter/DisplayConfig", config, "GetCurrentState")
        serial, monitors, logical, _ = state()
        # Each monitor's connector and the id of its current mode, by size.
        by_size = {}
        for (connector, _, _, _), modes, _ in monitors:
            for mode in modes:
                if mode[6].get("is-current"):
                    by_size[(mode[1], mode[2])] = (connector, mode[0])
        layout = []
        for number, (x, y, width, height) in enumerate(self.monitors):
            connector, mode = by_size[(width, height)]
            layout.append([x, y, 1.0, 0, number == 0, [[connector, mode, {}]]])
        self.call(config, "/org/gnome/Mutter/DisplayConfig", config, "ApplyMonitorsConfig",
                  "(uua(iiduba(ssa{sv}))a{sv})", serial, 1, layout, {})
        wanted = sorted((x, y, number == 0) for number, (x, y, _, _) in enumerate(self.monitors))

        def laid_out():
            _, _, logical, _ = state()
            return sorted((m[0], m[1], m[4]) for m in logical) == wanted
        poll_until("gnome-shell's monitors laid out as %s" % self.monitors, laid_out)

    def start_xsettings(self):
        """GNOME's settings daemon for X clients, which tells them the
        desktop's scale as a DPI (Xft.dpi 192 at scale 2), as in a real session."""
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
               "HOME": os.path.join(self.shell_home, "home"), "XDG_RUNTIME_DIR": self.path(""),
               "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + self.path("bus"),
               "GSETTINGS_BACKEND": "memory", "DISPLAY": self.env["DISPLAY"],
               "XAUTHORITY": self.env["XAUTHORITY"]}
        self.spawn_as_nobody(["/usr/libexec/gsd-xsettings"], "gsd-xsettings.log", env)
        dpi = "Xft.dpi:\t%d" % self.config.dpi
        poll_until("gsd-xsettings to give X clients %s" % dpi.replace("\t", " "),
                   lambda: dpi in self.x("xrdb", "-query", check=False))

    # -- input, through a remote-desktop session

    def start_remote_input(self):
        """A remote-desktop session with a screen-cast stream of the monitor:
        absolute pointer motion is given on that stream."""
        desktop, cast = "org.gnome.Mutter.RemoteDesktop", "org.gnome.Mutter.ScreenCast"
        self.session = self.call(desktop, "/org/gnome/Mutter/RemoteDesktop", desktop,
                                 "CreateSession")[0]
        session_id = self.call(desktop, self.session, "org.freedesktop.DBus.Properties", "Get",
                               "(ss)", desktop + ".Session", "SessionId")[0]
        cast_session = self.call(cast, "/org/gnome/Mutter/ScreenCast", cast, "CreateSession",
                                 "(a{sv})", {"remote-desktop-session-id": ["s", session_id]})[0]
        if len(self.monitors) > 1:
            # Absolute motion is given in the stream's pixels: a stream of the whole desktop.
            self.stream = self.call(cast, cast_session, cast + ".Session", "RecordArea",
                                    "(iiiia{sv})", 0, 0, *self.screen, {})[0]
        else:
            self.stream = self.call(cast, cast_session, cast + ".Session", "RecordMonitor",
                                    "(sa{sv})", "", {})[0]
        self.remote("Start")
        self.held = set()
        self.pressed_at = 0.0

    def remote(self, method, signature="", *args):
        desktop = "org.gnome.Mutter.RemoteDesktop"
        return self.call(desktop, self.session, desktop + ".Session", method, signature, *args)

    def pointer_reaches(self, what, condition):
        """Waits until the shell's pointer, [x, y, mask], meets condition."""
        poll_until("gnome-shell's pointer %s" % what,
                   lambda: condition(self.probe("Pointer")), interval=0.01)

    def move(self, x, y):
        x, y = int(round(x)), int(round(y))  # the shell tells whole pixels

        def send():
            # A monitor's stream has its physical pixels.
            self.remote("NotifyPointerMotionAbsolute", "(sdd)", self.stream, x * self.scale,
                        y * self.scale)

        # mutter 18 may move the pointer along one axis only on the first
        # moves of a session ((1,1) arrived as (1,0)): until the pointer is
        # there, the move goes again. A move to where the pointer is changes nothing.
        def arrived(pointer):
            if (pointer[0], pointer[1]) == (x, y):
                return True
            send()
            return False
        send()
        self.pointer_reaches("at %d,%d" % (x, y), arrived)

    def button(self, button, pressed):
        self.remote("NotifyPointerButton", "(ib)", BUTTON_CODES[button], pressed)
        (self.held.add if pressed else self.held.discard)(button)
        self.pointer_reaches("with %d buttons held" % len(self.held),
                             lambda p: bin(p[2] & BUTTONS_HELD).count("1") == len(self.held))

    def press(self, button):
        self.button(button, True)
        self.pressed_at = time.monotonic()

    def release(self, button):
        # mutter passes a press and a release that come at once to XWayland
        # clients as nothing on a busy machine: a click on "Soluzione" was lost
        # one run in three. Held this long, it reaches the game.
        time.sleep(max(0, self.pressed_at + CLICK_HOLD - time.monotonic()))
        self.button(button, False)

    def key(self, *names):
        """Presses the keys named in turn ("super", "up"), then releases them in reverse."""
        for name in names:
            self.remote("NotifyKeyboardKeysym", "(ub)", KEYSYMS[name], True)
        for name in reversed(names):
            self.remote("NotifyKeyboardKeysym", "(ub)", KEYSYMS[name], False)

    def double_click(self, x, y):
        self.move(x, y)
        for _ in range(2):
            self.press(1)
            self.release(1)

    # -- what a desktop's compositor tells and takes

    def title_bar(self):
        """(x, y, width, height) of the title bar mutter draws above the
        window, or None where it draws none."""
        window = self.compositor_window()
        if not window["decorated"]:
            return None
        fx, fy, fw, fh = window["frame"]
        x, y, width, height = window["area"]
        return (fx, fy, fw, y - fy) if y > fy else None

    def stretched(self):
        window = self.compositor_window()
        return window["maximized"] or window["fullscreen"]

    def stretch_requests(self):
        """What a GNOME user has to make a window bigger: a double click on
        its title bar, and Super+Up. The requests of other clients are the
        fixedsize scenario's."""
        def title_double_click():
            x, y, width, height = self.title_bar()
            self.double_click(x + width / 2, y + height / 2)
        # The key goes to the window that has the focus: a click on the title bar gives it.
        def super_up():
            x, y, width, height = self.title_bar()
            self.move(x + width / 4, y + height / 2)
            self.press(1)
            self.release(1)
            poll_until("the window to have the focus", lambda: self.compositor_window()["focus"])
            self.key("super", "up")
        return [("a double click on the title bar", title_double_click),
                ("Super+Up", super_up)]

    # -- the screen

    def shot(self):
        path = self.path("shot.png")
        self.probe("Screenshot", path)
        ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        os.unlink(path)
        return Shot(ppm, self.scale)

    def close(self):
        super().close()
        if self.shell_home:
            shutil.rmtree(self.shell_home, ignore_errors=True)


class GnomeWaylandBackend(GnomeBackend):
    """The same session with the game natively on Wayland, as `-platform
    wayland` asks: mutter 48 offers its own bell (xdg-system-bell-v1), which
    the game rings, and plays the desktop's alert on the session's sound
    server; beeps() counts what that server played. No X calls reach the
    game's window."""

    def restart(self):
        self.start_game(dict(self.env, XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="GNOME",
                             WAYLAND_DISPLAY=self.path("wayland-0")), ["-platform", "wayland"])
        shown = poll_until("gnome-shell to show a window named %r" % TITLE, self.shown_window,
                           interval=0.1)
        if shown["x11"]:
            raise Failure("the game runs on XWayland, not natively on Wayland")


def desktop_exec(path):
    """path as a program of a desktop entry's Exec key: quoted, with the
    characters the desktop entry format reserves escaped, then escaped again as a
    string value."""
    quoted = '"%s"' % "".join("\\" + ch if ch in '"`$\\' else ch for ch in path)
    return quoted.replace("\\", "\\\\")


class LaunchedGame:
    """The game as gnome-shell started it: not a child of the tests, so known
    by its process id once its window tells it (_NET_WM_PID). It offers what
    the back ends ask of a subprocess.Popen, but the exit code: an ended game's
    returncode says only that it ended."""

    def __init__(self):
        self.pid = None
        self.returncode = None

    def poll(self):
        if self.pid is not None and self.returncode is None:
            try:
                with open("/proc/%d/stat" % self.pid) as f:
                    ended = f.read().rsplit(")", 1)[1].split()[0] == "Z"
            except OSError:
                ended = True
            if ended:
                self.returncode = "unknown (not the tests' child)"
        return self.returncode

    def wait(self, timeout=None):
        if not poll(lambda: self.poll() is not None, timeout=WAIT if timeout is None else timeout):
            raise subprocess.TimeoutExpired("peg-ondralo", timeout)
        return self.returncode

    def send_signal(self, signum):
        if self.pid is not None and self.poll() is None:
            try:
                os.kill(self.pid, signum)
            except ProcessLookupError:
                pass

    def terminate(self):
        self.send_signal(signal.SIGTERM)

    def kill(self):
        self.send_signal(signal.SIGKILL)


class GnomeAppGridBackend(GnomeBackend):
    """The GNOME back end, the game started as GNOME's app grid starts it:
    gnome-shell launches the menu entry as packaged (packaging/, its Exec
    pointed at the game under test) through its own launch context, which
    begins a start-up sequence where the entry asks for launch feedback
    (StartupNotify). The game then runs as gnome-shell's user, with the
    environment gnome-shell gives it and the start-up's id; its standard
    error goes to gnome-shell's log.

    startups() lists the start-up sequences gnome-shell has seen: id, name,
    wmclass, and when each began and ended, on time.monotonic()'s clock (None
    while it lasts)."""

    def install_probe(self, data):
        super().install_probe(data)
        folder = os.path.join(data, "applications")
        os.makedirs(folder, mode=0o755)
        with open(DESKTOP_ENTRY) as f:
            entry = f.read()
        entry, found = re.subn(r"(?m)^Exec=peg-ondralo$", "Exec=" + desktop_exec(self.game_path),
                               entry)
        if found != 1:
            raise Failure("the menu entry %s has no Exec=peg-ondralo line" % DESKTOP_ENTRY)
        path = os.path.join(folder, APP_ID + ".desktop")
        with open(path, "w") as f:
            f.write(entry)
        os.chmod(path, 0o644)

    def restart(self):
        self.game = LaunchedGame()
        self.probe("Launch", APP_ID + ".desktop")
        shown = poll_until("gnome-shell to show a window named %r" % TITLE, self.shown_window,
                           interval=0.1)
        if not shown["x11"]:
            raise Failure("the game runs natively on Wayland, not on XWayland")
        self.window_id = self.find_window()
        pid = self.x("xprop", "-id", self.window_id, "_NET_WM_PID").partition("=")[2].strip()
        if not pid.isdigit():
            raise Failure("the game's window tells no process id: %r" % pid)
        self.game.pid = int(pid)

    def startups(self):
        return [dict(startup, began=startup["began"] / 1000,
                     ended=startup["ended"] and startup["ended"] / 1000)
                for startup in self.probe("Startups")]
