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
X resources, and QT_ENABLE_HIGHDPI_SCALING=0 where config.scaling is off;
on sway: the output scale);
config.scale is the size of one designed pixel in screen pixels that the game
must end up with. A new back end is named in SERVERS in peg_e2e.py and given
its ctest runs in tests/CMakeLists.txt.

What a server adds of its own (window properties, window-manager requests,
closing the window from outside, counting bells) is in the back end that has
it (see XvfbBackend); a scenario that needs such a thing calls it, and runs
only where it makes sense (tests/CMakeLists.txt).
"""

import array
import ctypes
import glob
import json
import os
import pwd
import re
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import threading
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

    def __init__(self, game, config, runtime, logfile, bell_counter=None, virtual_pointer=None):
        self.game_path = game
        self.bell_counter = bell_counter
        self.virtual_pointer = virtual_pointer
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
        if self.config.output_scale != 1:
            raise Failure("X has no output scale")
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


class SwayBackend(Backend):
    """The game natively on Wayland: a headless sway at the config's output
    scale, driven by a virtual pointer (virtual_pointer.c, built as
    peg_virtual_pointer), photographed with grim. The game's beeps play into
    a PulseAudio null sink of its own, which is recorded; with sound off there
    is no sound server at all.

    sway refuses to run as root, so it runs as nobody with a runtime folder
    of its own; its clients reach it by the socket's absolute path. Screen
    pixels are sway's logical pixels: at output scale 2 a screenshot has two
    pixels for each.

    Besides the common interface: bells(), the beeps heard in the recording
    since the game started, once every beep sounded until the call has had
    time to arrive there."""

    OUTPUT = (1280, 1024)  # the output's physical pixels
    APP_ID = "org.pegondralo.PegOndralo"

    def __init__(self, *args, sound=True):
        super().__init__(*args)
        if self.config.dpi != 96 or not self.config.scaling:
            raise Failure("sway shows the game at 96 DPI with Qt's scaling, at an output scale")
        self.scale = self.config.output_scale
        self.screen = (self.OUTPUT[0] // self.scale, self.OUTPUT[1] // self.scale)
        self.sound = sound
        self.sway_runtime = None
        self.recording = None

    def start(self):
        if not self.virtual_pointer:
            raise Failure("sway needs the virtual pointer program (--virtual-pointer)")
        self.sound_server = os.path.join(self.runtime, "pulse", "native")
        if self.sound:
            self.start_sound_server()
        self.start_sway()
        self.wayland_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                            "HOME": self.runtime, "XDG_RUNTIME_DIR": self.runtime,
                            "WAYLAND_DISPLAY": self.socket,
                            # A pointer that draws nothing, as on X, where screenshots show none.
                            "XCURSOR_PATH": self.cursors}
        self.pointer = self.spawn([self.virtual_pointer, str(self.screen[0]), str(self.screen[1])],
                                  "pointer.log", env=self.wayland_env,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.servers.append(self.pointer)
        self.pointer_answer("ready", "create a pointer")
        # Never the desktop's own sound server nor the sound card: without
        # ours, no sound at all.
        self.start_game(dict(self.wayland_env, QT_QPA_PLATFORM="wayland",
                             PULSE_SERVER="unix:" + self.sound_server, CANBERRA_DRIVER="pulse"))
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
            as_nobody = ["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid,
                         "--clear-groups"]
        self.cursors = self.blank_cursor_theme()
        config = os.path.join(self.sway_runtime, "config")
        with open(config, "w") as f:
            # No title bar: sway adds it a moment after the window shows, moving the window.
            f.write("xwayland disable\n"
                    "default_floating_border none\n"
                    "output HEADLESS-1 resolution %dx%d scale %d\n" % (self.OUTPUT + (self.scale,)))
        os.chmod(config, 0o644)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.sway_runtime,
               "XDG_RUNTIME_DIR": self.sway_runtime, "WLR_BACKENDS": "headless",
               "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman",
               "XCURSOR_PATH": self.cursors}
        sway = self.spawn(as_nobody + ["sway", "--config", config], "sway.log", env=env)
        self.servers.append(sway)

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
        """A cursor theme whose pointer is one transparent pixel; its folder."""
        icons = os.path.join(self.sway_runtime, "icons")
        cursors = os.path.join(icons, "default", "cursors")
        os.makedirs(cursors)
        image_type, nominal_size = 0xfffd0002, 24
        image = struct.pack("<10I", 36, image_type, nominal_size, 1, 1, 1, 0, 0, 0, 0)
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
        ready, _, _ = select.select([self.pointer.stdout], [], [], 30)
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

    # -- the sound server

    def start_sound_server(self):
        """PulseAudio with a null sink, on a socket of its own, recorded from the start."""
        home = os.path.dirname(self.sound_server)
        os.mkdir(home, 0o700)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
               "XDG_RUNTIME_DIR": home, "XDG_CONFIG_HOME": home}
        pulse = self.spawn(["pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1",
                            "--use-pid-file=no", "--disable-shm=yes", "--realtime=no",
                            "--high-priority=no", "-L", "module-null-sink sink_name=peg",
                            "-L", "module-native-protocol-unix auth-anonymous=1 socket="
                            + self.sound_server], "pulseaudio.log", env=env)
        self.servers.append(pulse)

        def listening():
            if pulse.poll() is not None:
                raise Failure("PulseAudio exited with %s: %s"
                              % (pulse.returncode, self.log("pulseaudio.log")))
            return os.path.exists(self.sound_server)
        poll_until("PulseAudio's socket", listening)
        # The null sink renders up to 2 s ahead until a recorder asks for less:
        # recording starts now, so that it runs by the time the game plays.
        recorder = self.spawn(["parecord", "--latency-msec=20", "--device=peg.monitor", "--raw",
                               "--format=s16le", "--channels=1", "--rate=%d" % Recording.RATE],
                              "parecord.log", stdout=subprocess.PIPE,
                              env=dict(env, PULSE_SERVER="unix:" + self.sound_server))
        self.servers.append(recorder)
        self.recording = Recording(recorder)

    def bells(self):
        if not self.recording:
            raise Failure("no sound server to hear the bell from")
        return len(self.recording.beeps())

    def close(self):
        super().close()
        if self.sway_runtime:
            shutil.rmtree(self.sway_runtime, ignore_errors=True)


class Recording:
    """What a recorder of the sound server hears: 16-bit mono samples, read
    as they come. A beep is a burst of sound; the bell lasts a tenth of a
    second and plays at a peak of about 0.3 of full scale."""

    RATE = 44100
    LOUD = 0.01      # peak, of full scale, that counts as sound: silence is 0
    ONE_BELL = 0.35  # the theme's bell peaks at 0.30; two at once go higher
    GAP = 0.5        # seconds of quiet that part two beeps
    LATENCY = 1.0    # seconds a beep may take from the game to the recording

    def __init__(self, recorder):
        self.recorder = recorder
        self.samples = bytearray()
        self.lock = threading.Lock()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        while True:
            chunk = os.read(self.recorder.stdout.fileno(), 65536)
            if not chunk:
                return
            with self.lock:
                self.samples += chunk

    def seconds(self):
        with self.lock:
            return len(self.samples) / 2 / self.RATE

    def beeps(self):
        """(second, peak) of each burst of sound so far, once LATENCY seconds
        more have arrived: the recorder passes on what the sink plays within a
        few hundredths of a second, so a beep sounded before the call is in."""
        until = self.seconds() + self.LATENCY
        poll_until("%g s more of recording" % self.LATENCY, lambda: self.seconds() >= until)
        with self.lock:
            samples = array.array("h", bytes(self.samples[:len(self.samples) // 2 * 2]))
        bursts = []  # [first second, last second, peak]
        window = self.RATE // 100
        for at in range(0, len(samples), window):
            part = samples[at:at + window]
            peak = max(max(part), -min(part)) / 32768
            if peak <= self.LOUD:
                continue
            second = at / self.RATE
            if bursts and second - bursts[-1][1] < self.GAP:
                bursts[-1][1:] = [second, max(bursts[-1][2], peak)]
            else:
                bursts.append([second, second, peak])
        for start, _, peak in bursts:
            if peak > self.ONE_BELL:
                raise Failure("the beep at %.2f s peaks at %.2f: more than one bell at once"
                              % (start, peak))
        return [(start, peak) for start, _, peak in bursts]
