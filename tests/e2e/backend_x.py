"""The X back ends: a bare Xvfb, and Xvfb under a window manager (openbox,
xfwm4, or a stand-in that keeps a new window waiting). The interface is
described in backend.py."""

import collections
import os
import re
import select
import subprocess
import time

from backend import PLAYERS_MONITOR, PRIMARY_MONITOR, Backend, Shot, desktop_size, middle
from common import WAIT, Failure, Skip, base_env, poll_until


# Xorg's dummy driver with room for the two monitors side by side (width,
# height) and no input devices but the server's own, as Xvfb has.
XORG_DUMMY_CONF = """Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual %d %d
  EndSubSection
EndSection
"""


class XvfbBackend(Backend):
    """A bare Xvfb, no window manager: the window has no frame and is never
    active. The DPI is loaded into the X resources, where Qt reads it.

    What the X server tells and takes besides the common interface:
    window_id, the game window's id; x(*argv), an X client's output;
    property(name), the window's property as xprop prints it; state(), the
    atoms in its _NET_WM_STATE; mapped_placements(), where its top-level
    window stood each time the server reported it after first mapping it;
    ask_state(action), a _NET_WM_STATE request as a pager sends it (needs a
    window manager); resize_from_outside(w, h), another client's resize;
    close_window(), WM_DELETE_WINDOW through the manager (needs one);
    destroy_window(), XDestroyWindow by another client; audible_bell(on),
    XKB's AudibleBell control set as a desktop that plays the bell sets it
    (with the audible_bell tool); set_bell_volume(percent), the bell's volume
    set as `xset b PERCENT` does (0 is `xset b off`); manager, the window manager's name (None on a bare
    Xvfb).

    beeps() counts the X bell's rings through the server's XKB bell
    notifications where the run has the xbell_counter tool: the game tells
    XKB's listeners of every beep, whether the desktop, the sound server or
    nothing sounds it; without the tool, the beeps the sound server played.
    With the tool, what the sound server played is that server's own count."""

    screen = (1280, 1024)
    manager = None

    def start(self):
        if self.config.output_scale != 1:
            raise Failure("X has no output scale")
        self.start_xvfb()
        self.start_window_manager()
        # Every change of the top-level windows from here on, to tell where the window was shown.
        # Only once it listens: on a busy machine, xev once told kwin_x11's mapping of the
        # game's frame but not the frame's making, hence not where the frame was.
        self.spawn(["xev", "-root", "-event", "substructure", "-event", "property"], "xev.err",
                   env=self.env, stdout=self.logfile("xev.log"))
        poll_until("xev to listen", self.xev_listens)
        self.bell_counter = None
        if "xbell_counter" in self.tools:
            self.start_bell_counter()
        self.restart()

    def restart(self):
        env = dict(self.env, QT_QPA_PLATFORM="xcb")
        if not self.config.scaling:
            env["QT_ENABLE_HIGHDPI_SCALING"] = "0"
        self.start_game(env)
        self.window_id = self.find_window()

    def start_xvfb(self):
        """Starts the X server: Xvfb, or with two monitors Xorg with its dummy
        driver, whose RandR outputs are laid out as monitors (Xvfb's RandR
        keeps none)."""
        read_end, write_end = os.pipe()
        if self.config.monitors == 2:
            # Xorg takes a configuration of any path from root alone.
            if os.geteuid() != 0:
                raise Skip("Xorg with the dummy driver runs here as root only")
            self.screen = desktop_size([PRIMARY_MONITOR, PLAYERS_MONITOR])
            config = os.path.join(self.runtime, "xorg.conf")
            with open(config, "w") as f:
                f.write(XORG_DUMMY_CONF % self.screen)
            snippets = os.path.join(self.runtime, "xorg.conf.d")  # none: not the system's
            os.makedirs(snippets, exist_ok=True)
            self.spawn(["Xorg", "-displayfd", str(write_end), "-config", config,
                        "-configdir", snippets, "-logfile", os.path.join(self.runtime, "xorg.log"),
                        "-nolisten", "tcp", "-noreset", "-novtswitch", "-sharevts", "-keeptty"],
                       "xvfb.log", pass_fds=(write_end,))
        else:
            self.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                        "%dx%dx24" % self.screen, "-nolisten", "tcp", "-noreset"], "xvfb.log",
                       pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], WAIT)
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                os.close(read_end)
                raise Failure("the X server did not report a display: %s" % self.log("xvfb.log"))
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.env = base_env(self.runtime, DISPLAY=self.display)
        self.x("xrdb", "-nocpp", "-merge", input=b"Xft.dpi: %d\n" % self.config.dpi)
        if self.config.monitors == 2:
            self.lay_out_monitors()

    def lay_out_monitors(self):
        """Gives the dummy driver's first two outputs the two monitors' modes
        and places, makes the one in PRIMARY_MONITOR's place the primary, and
        moves the pointer to the player's monitor."""
        for output, (x, y, width, height) in (("DUMMY0", PLAYERS_MONITOR),
                                              ("DUMMY1", PRIMARY_MONITOR)):
            modeline = self.x("cvt", str(width), str(height)).splitlines()[-1].split()[1:]
            name = modeline[0].strip('"')
            self.x("xrandr", "--newmode", name, *modeline[1:])
            self.x("xrandr", "--addmode", output, name)
            self.x("xrandr", "--output", output, "--mode", name, "--pos", "%dx%d" % (x, y))
        def outputs():
            found = {}
            for line in self.x("xrandr", "--query").splitlines():
                match = re.match(r"(\S+) connected (?:primary )?(\d+)x(\d+)\+(\d+)\+(\d+)", line)
                if match:
                    found[tuple(int(v) for v in match.group(4, 5, 2, 3))] = match.group(1)
            return len(found) == 2 and found
        found = poll_until("the X server's two RandR outputs", outputs)
        if set(found) != {PRIMARY_MONITOR, PLAYERS_MONITOR}:
            raise Failure("the X server's outputs are %s" % found)
        self.x("xrandr", "--output", found[PRIMARY_MONITOR], "--primary")
        self.move(*middle(PLAYERS_MONITOR))

    def monitor(self):
        return PLAYERS_MONITOR if self.config.monitors == 2 else super().monitor()

    def start_window_manager(self):
        pass

    def x(self, *args, input=None, check=True):
        """Runs an X client on this server; its output."""
        return subprocess.run(list(args), env=self.env, check=check, input=input,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode()

    def find_window(self):
        def shown():
            self.check_game()
            return self.x("xdotool", "search", "--onlyvisible", "--name", "^peg ondralo$",
                          check=False).split()
        return poll_until("a window named \"peg ondralo\"", shown, interval=0.1)[0]

    def window(self):
        info = {}
        for line in self.x("xwininfo", "-id", self.window_id).splitlines():
            key, _, value = line.strip().partition(":")
            info[key] = value.strip()
        return (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]),
                int(info["Width"]), int(info["Height"]))

    def frame_extents(self):
        """(left, right, top, bottom) of the frame around the window."""
        return (0, 0, 0, 0)

    def frame(self):
        x, y, width, height = self.window()
        left, right, top, bottom = self.frame_extents()
        return (x - left, y - top, width + left + right, height + top + bottom)

    def move(self, x, y):
        self.x("xdotool", "mousemove", "--sync", str(x), str(y))

    def press(self, button):
        self.x("xdotool", "mousedown", str(button))

    def release(self, button):
        self.x("xdotool", "mouseup", str(button))

    def property(self, name):
        return self.x("xprop", "-id", self.window_id, name, check=False).strip()

    def state(self):
        value = self.property("_NET_WM_STATE")
        return {atom.strip() for atom in value.partition("=")[2].split(",") if atom.strip()}

    def toplevel(self):
        """The child of the root that holds the window: its frame, or the window itself."""
        window = self.window_id
        while True:
            tree = self.x("xwininfo", "-children", "-id", window)
            root = tree.split("Root window id: ")[1].split()[0]
            parent = tree.split("Parent window id: ")[1].split()[0]
            if parent == root:
                return int(window, 0)
            window = parent

    def xev_listens(self):
        """Whether xev reports a change of a root property made now."""
        self.x("xprop", "-root", "-f", "_PEG_XEV", "8s", "-set", "_PEG_XEV", "listening")
        return "(_PEG_XEV)" in self.log("xev.log")

    XEV_EVENT = re.compile(r"(\w+) event,.*?\n\s+(?:event|parent) 0x[0-9a-f]+, window (0x[0-9a-f]+)"
                           r"(?:, \((-?\d+),(-?\d+)\), width (\d+), height (\d+))?")

    def mapped_placements(self):
        """(x, y, width, height) of the top-level window as the server reported
        it once it was first mapped, and at every change after."""
        toplevel = self.toplevel()
        with open(os.path.join(self.runtime, "xev.log"), errors="replace") as f:
            events = f.read().split("\n\n")
        geometry, placements = None, []
        for event in events:
            match = self.XEV_EVENT.match(event.strip())
            if not match or int(match.group(2), 0) != toplevel:
                continue
            if match.group(1) in ("CreateNotify", "ConfigureNotify"):
                geometry = tuple(int(v) for v in match.group(3, 4, 5, 6))
                if placements:
                    placements.append(geometry)
            elif match.group(1) == "MapNotify" and not placements:
                placements.append(geometry)
        return placements

    def ask_state(self, action):
        self.x("wmctrl", "-i", "-r", self.window_id, "-b", action)

    def resize_from_outside(self, width, height):
        self.x("xdotool", "windowsize", self.window_id, str(width), str(height))

    def close_window(self):
        self.x("wmctrl", "-i", "-c", self.window_id)

    def destroy_window(self):
        self.x("xdotool", "windowclose", self.window_id)

    def start_bell_counter(self):
        # Unbuffered, so that select() sees every line not yet read.
        self.bell_counter = self.spawn([self.tool("xbell_counter")], "bell.log", env=self.env,
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        self.bells = 0
        self.bell_answer("ready")

    def bell_answer(self, expected):
        """Reads the bell counter's lines up to expected, counting the rings among them."""
        while True:
            ready, _, _ = select.select([self.bell_counter.stdout], [], [], WAIT)
            line = self.bell_counter.stdout.readline() if ready else b""
            if line == expected.encode() + b"\n":
                return
            if line != b"bell\n":
                raise Failure("the bell counter did not answer %r: %r %s"
                              % (expected, line, self.log("bell.log")))
            self.bells += 1

    def beeps(self, settle=False):
        if not self.bell_counter:
            return super().beeps(settle)
        # A round trip of the counter's gets every ring the server had before
        # the call: settled at once.
        self.bell_counter.stdin.write(b"sync\n")
        self.bell_counter.stdin.flush()
        self.bell_answer("synced")
        return self.bells

    def audible_bell(self, on):
        """Sets XKB's AudibleBell control, with the audible_bell tool."""
        self.x(self.tool("audible_bell"), "on" if on else "off")

    def set_bell_volume(self, percent):
        self.x("xset", "b", str(percent))

    def shot(self):
        # -silent: without it import rings the X bell.
        return Shot(subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "ppm:-"],
                                   env=self.env, check=True, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL).stdout)


class WindowManagerBackend(XvfbBackend):
    """Xvfb under a reparenting window manager, named in manager and started
    with command."""

    command = None

    def start_window_manager(self):
        # A session of its own: xfwm4's session bus and the services it
        # activates end with the manager.
        manager = self.spawn(self.command, "wm.log", env=self.env, start_new_session=True)

        def managing():
            if manager.poll() is not None:
                raise Failure("%s exited: %s" % (self.manager, self.log("wm.log")))
            return "window id #" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                           check=False)
        poll_until("%s to manage the screen" % self.manager, managing)
        # Managing is not yet reading its events: a manager goes on starting
        # for a while, which on a busy machine can take longer than the game
        # gives it to answer (as a desktop's manager, started long before the
        # game, never does).
        subprocess.run([self.tool("wm_ready"), str(WAIT)], env=self.env, check=True,
                       stdout=subprocess.DEVNULL)

    def find_window(self):
        window = super().find_window()
        # Shown is not yet managed: wait until the manager has framed it.
        poll_until("%s to frame the window" % self.manager,
                   lambda: "=" in self.x("xprop", "-id", window, "_NET_FRAME_EXTENTS", check=False))
        return window

    def frame_extents(self):
        value = self.x("xprop", "-id", self.window_id, "_NET_FRAME_EXTENTS", check=False)
        if "=" not in value:
            return (0, 0, 0, 0)
        return tuple(int(v) for v in value.split("=", 1)[1].split(","))


class OpenboxBackend(WindowManagerBackend):
    manager = "openbox"
    command = ["openbox", "--sm-disable"]


class Xfwm4Backend(WindowManagerBackend):
    manager = "xfwm4"
    # xfwm4 wants a session bus; no compositing on Xvfb.
    command = ["dbus-run-session", "--", "xfwm4", "--compositor=off"]


# What a stand-in window manager reported: kind ("frame-request", "managed",
# "pong", "shown"), the window's id and the time, on time.monotonic()'s clock.
Report = collections.namedtuple("Report", "kind window time")


class StandinBackend(WindowManagerBackend):
    """Xvfb under a stand-in window manager (standin_wm.c, the standin_wm
    tool) that keeps a new window waiting one of the ways real managers do,
    its mode: "hide" takes the window in without showing it (a start-minimised
    rule, another workspace) and lists no frame requests, as KWin; "ignore"
    lists frame requests but never answers one. Either marks the window's
    _NET_WM_STATE when it takes it in (marked), frames it with a title bar
    placed as its size hints ask, and pings it.

    start() returns once the game's window exists; the manager's reports tell
    the rest, each with its time: manager_report(kinds, deadline) waits for
    one, and reports(kind) lists those of the game's last start. held()
    says whether the manager holds the window hidden, show_held() has it show
    the window."""

    mode = None
    marked = None

    def start_window_manager(self):
        self.standin_reports = []
        self.launched = None
        self.standin = self.spawn([self.tool("standin_wm"), self.mode], "wm.log", env=self.env,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        if self.read_line(time.monotonic() + WAIT) != "ready":
            raise Failure("%s did not start: %s" % (self.manager, self.log("wm.log")))

    def read_line(self, deadline):
        """The manager's next line, or None if none comes before deadline."""
        ready, _, _ = select.select([self.standin.stdout], [], [],
                                    max(0, deadline - time.monotonic()))
        if not ready:
            return None
        line = self.standin.stdout.readline()
        if not line:
            raise Failure("%s ended: %s" % (self.manager, self.log("wm.log")))
        return line.decode().strip()

    def restart(self):
        self.launched = time.monotonic()
        super().restart()

    def find_window(self):
        # Shown or not: the hiding manager never shows it by itself.
        def created():
            self.check_game()
            return self.x("xdotool", "search", "--name", "^peg ondralo$", check=False).split()
        return poll_until("a window named \"peg ondralo\"", created, interval=0.1)[0]

    def reports(self, kind):
        """The reports of kind, since the game last started, that have come so far."""
        while True:
            line = self.read_line(0)
            if line is None:
                break
            what, window, when = line.split()
            self.standin_reports.append(Report(what, int(window, 16), float(when) / 1000))
        return [report for report in self.standin_reports
                if report.kind == kind and report.time >= self.launched]

    def manager_report(self, kinds, deadline):
        """The manager's first report of one of kinds since the game last
        started, waiting for it until deadline (on time.monotonic()'s clock);
        None if none has come by then."""
        while True:
            found = sorted((report for kind in kinds for report in self.reports(kind)),
                           key=lambda report: report.time)
            if found or time.monotonic() >= deadline:
                return found[0] if found else None
            self.check_game()
            select.select([self.standin.stdout], [], [],
                          max(0, min(deadline, time.monotonic() + 0.1) - time.monotonic()))

    def held(self):
        return self.mode == "hide" and not self.reports("shown")

    def show_held(self):
        self.standin.stdin.write(b"show\n")
        self.standin.stdin.flush()
        if not self.manager_report(["shown"], time.monotonic() + WAIT):
            raise Failure("%s did not show the window" % self.manager)


class HidingManagerBackend(StandinBackend):
    manager = "standin_wm hide"
    mode = "hide"
    marked = {"_NET_WM_STATE_HIDDEN"}


class SilentManagerBackend(StandinBackend):
    manager = "standin_wm ignore"
    mode = "ignore"
    marked = {"_NET_WM_STATE_FOCUSED"}
