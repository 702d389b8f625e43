"""Display servers for the end-to-end scenarios.

A back end starts one display server and the game on it, and is the only way
the scenarios reach either. Scenarios never name a server: adding a server
means adding a back end here, not copying a scenario.

The interface (class Backend; see XvfbBackend for a complete one):

    Backend(game, config, runtime, logfile)
        nothing started yet. game is the executable's path; config a Config
        (the density to show the game at); runtime a private 0700 folder for
        the server's sockets, HOME and XDG_RUNTIME_DIR; logfile(name) opens a
        log file there that the caller closes.
    start()
        starts the server at the config's density, then the game, and returns
        once the game's window is shown where it will stay (no later move by
        a window manager). Raises Failure if anything does not come up.
    close()
        stops the game, then the server; safe after a failed or partial start.
    game
        the game's subprocess.Popen: whether it is still running, exit code.
    restart()
        once the game has ended, starts it again on the same server and
        returns as start() does.
    screen
        (width, height) of the screen, in screen pixels.
    scale
        screenshot pixels per screen pixel: 1 on X; 2 where a compositor
        renders at an output scale of 2. Everything else in this interface is
        in screen pixels (the pointer's coordinates), never in screenshot
        pixels.
    window()
        (x, y, width, height) of the game window's own area, frame excluded:
        the menu bar and the board below it, in screen pixels, as the server
        reports it now.
    frame()
        (x, y, width, height) of the window with the frame a window manager
        put around it; the same as window() where there is no frame.
    move(x, y)
        moves the pointer to screen pixel (x, y), returning once the server
        has it.
    press(button), release(button)
        presses or releases mouse button 1 (left), 2 (middle) or 3 (right)
        where the pointer is.
    shot()
        a Shot of the whole screen, in screenshot pixels with shot.scale =
        scale; Shot.px() and friends take screen pixels.

A back end realises the config's density its own way (on X: Xft.dpi in the
X resources, and QT_ENABLE_HIGHDPI_SCALING=0 where config.scaling is off);
config.scale is the size of one designed pixel in screen pixels that the game
must end up with. A new back end is named in SERVERS in peg_e2e.py and given
its ctest runs in tests/CMakeLists.txt.

What a server adds of its own (window properties, window-manager requests,
closing the window from outside, counting bells) is in the back end that has
it (see XvfbBackend); a scenario that needs such a thing calls it, and runs
only where it makes sense (tests/CMakeLists.txt).
"""

import ctypes
import os
import re
import select
import signal
import subprocess
import time


class Failure(Exception):
    pass


class Shot:
    """A screenshot: 8-bit RGB rows as one bytes object. Coordinates given to
    its methods are screen pixels; scale says how many screenshot pixels one
    of them spans."""

    def __init__(self, ppm, scale=1):
        magic, size, maxval, self.data = ppm.split(b"\n", 3)
        if magic != b"P6" or maxval != b"255":
            raise Failure("unexpected screenshot format %r %r" % (magic, maxval))
        self.pixel_width, self.pixel_height = map(int, size.split())
        self.scale = scale
        self.width, self.height = int(self.pixel_width / scale), int(self.pixel_height / scale)
        self.ppm = ppm

    def px(self, x, y, outside=(224, 224, 224)):
        x, y = int(round(x * self.scale)), int(round(y * self.scale))
        if not (0 <= x < self.pixel_width and 0 <= y < self.pixel_height):
            return outside
        i = (y * self.pixel_width + x) * 3
        return tuple(self.data[i:i + 3])

    def mean(self, x, y, radius=2):
        pixels = [self.px(x + dx, y + dy)
                  for dx in range(-radius, radius + 1) for dy in range(-radius, radius + 1)]
        return tuple(sum(p[k] for p in pixels) / len(pixels) for k in range(3))


def die_with_parent():
    # If the test is killed outright, take the servers and the game along.
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def stop(process):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def poll_until(what, condition, timeout=60, interval=0.05):
    """condition()'s first true result, polled until timeout seconds; Failure after."""
    deadline = time.time() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.time() > deadline:
            raise Failure("timed out waiting for %s" % what)
        time.sleep(interval)


class Backend:
    """What every back end shares: its processes and their logs."""

    scale = 1

    def __init__(self, game, config, runtime, logfile, bell_counter=None):
        self.game_path = game
        self.bell_counter = bell_counter
        self.config = config
        self.runtime = runtime
        self.logfile = logfile
        self.game = None
        self.servers = []  # started in this order, stopped in the reverse

    def spawn(self, argv, log, stdout=subprocess.DEVNULL, **options):
        return subprocess.Popen(argv, stdout=stdout, stderr=self.logfile(log),
                                preexec_fn=die_with_parent, **options)

    def log(self, name):
        try:
            with open(os.path.join(self.runtime, name)) as f:
                return f.read().strip()
        except OSError:
            return ""

    def start_game(self, env):
        self.game = self.spawn([self.game_path], "game.log", env=env)

    def wait_exit(self, timeout=10):
        """The game's exit code once it has ended; Failure if it runs on past timeout seconds."""
        try:
            return self.game.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the game still runs %g s later" % timeout)

    def check_game(self):
        """Raises Failure if the game has ended."""
        if self.game.poll() is not None:
            raise Failure("the game exited with %s: %s" % (self.game.returncode,
                                                            self.log("game.log")))

    def close(self):
        stop(self.game)
        for process in reversed(self.servers):
            stop(process)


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
    destroy_window(), XDestroyWindow by another client; bells(), the X
    bell's rings so far (with a bell counter)."""

    screen = (1280, 1024)
    manager = None

    def start(self):
        self.start_xvfb()
        self.start_window_manager()
        # Every change of the top-level windows from here on, to tell where the window was shown.
        self.servers.append(self.spawn(["xev", "-root", "-event", "substructure"], "xev.err",
                                       env=self.env, stdout=self.logfile("xev.log")))
        if self.bell_counter:
            self.start_bell_counter()
        self.restart()

    def restart(self):
        env = dict(self.env, QT_QPA_PLATFORM="xcb")
        if not self.config.scaling:
            env["QT_ENABLE_HIGHDPI_SCALING"] = "0"
        self.start_game(env)
        self.window_id = self.find_window()

    def start_xvfb(self):
        read_end, write_end = os.pipe()
        xvfb = self.spawn(["Xvfb", "-displayfd", str(write_end),
                           "-screen", "0", "%dx%dx24" % self.screen, "-nolisten", "tcp", "-noreset"],
                          "xvfb.log", pass_fds=(write_end,))
        self.servers.append(xvfb)
        os.close(write_end)
        number = b""
        deadline = time.time() + 60
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0, deadline - time.time()))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                os.close(read_end)
                raise Failure("Xvfb did not report a display: %s" % self.log("xvfb.log"))
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": self.display,
                    "HOME": self.runtime, "XDG_RUNTIME_DIR": self.runtime}
        self.x("xrdb", "-nocpp", "-merge", input=b"Xft.dpi: %d\n" % self.config.dpi)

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
        counter = self.spawn([self.bell_counter], "bell.log", env=self.env, stdout=subprocess.PIPE)
        self.servers.append(counter)
        self.bell_pipe, self.bell_text = counter.stdout.fileno(), b""
        poll_until("the bell counter to listen", lambda: self.read_bells() or b"ready\n" in self.bell_text)

    def read_bells(self):
        while select.select([self.bell_pipe], [], [], 0)[0]:
            chunk = os.read(self.bell_pipe, 4096)
            if not chunk:
                raise Failure("the bell counter ended: %s" % self.log("bell.log"))
            self.bell_text += chunk

    def bells(self):
        self.read_bells()
        return self.bell_text.count(b"bell\n")

    def shot(self):
        # -silent: without it import rings the X bell.
        return Shot(subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "ppm:-"],
                                   env=self.env, check=True, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL).stdout)


class WindowManagerBackend(XvfbBackend):
    """Xvfb under a reparenting window manager: openbox or xfwm4."""

    COMMANDS = {
        "openbox": ["openbox", "--sm-disable"],
        # xfwm4 wants a session bus; no compositing on Xvfb.
        "xfwm4": ["dbus-run-session", "--", "xfwm4", "--compositor=off"],
    }

    def __init__(self, manager, *args):
        super().__init__(*args)
        self.manager = manager

    def start_window_manager(self):
        self.servers.append(self.spawn(self.COMMANDS[self.manager], "wm.log", env=self.env))

        def managing():
            if self.servers[-1].poll() is not None:
                raise Failure("%s exited: %s" % (self.manager, self.log("wm.log")))
            return "window id #" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                           check=False)
        poll_until("%s to manage the screen" % self.manager, managing)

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
