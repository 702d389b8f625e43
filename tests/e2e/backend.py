"""The display servers' common interface, and the screenshot they return.

A back end starts one display server and the game on it, and is the only way
the scenarios reach either (through the Player, player.py). Scenarios never
name a server: adding a server means adding a back end (a module of its own,
backend_NAME.py) and its row in matrix.py, not copying a scenario.

The interface (class Backend; XvfbBackend in backend_x.py is a complete one):

    Backend(game, config, runtime, logfile, tools, sound)
        nothing started yet. game is the executable's path; config a
        matrix.Config (the density to show the game at); runtime a private
        0700 folder for the server's sockets, HOME and XDG_RUNTIME_DIR;
        logfile(name) opens a log file there that the caller closes; tools
        maps the name of a built helper program (xbell_counter,
        peg_virtual_pointer) to its path, those the run's row in matrix.py
        names; sound is the sound server the game and the desktop are to play
        on (sound.py), already started, or None for none at all.
    start()
        starts the server at the config's density, then the game, and returns
        once the game's window is shown where it will stay (no later move by
        a window manager). Raises Failure if anything does not come up.
    restart()
        once the game has ended, starts it again on the same server and
        returns as start() does.
    close()
        stops the game, then the server; safe after a failed or partial start.
        The sound server is the caller's to close.
    game
        the game's subprocess.Popen: whether it is still running, exit code.
    log(name)
        what a log file holds, "game.log" for the game's standard error.
    screen
        (width, height) of the screen, in screen pixels: with several
        monitors, of the desktop they make together.
    monitor()
        (x, y, width, height) of the monitor the player uses, where the
        pointer was when the game started: the whole screen where there is
        one monitor. Where the config has two (config.monitors), the back end
        lays them out as PLAYERS_MONITOR and PRIMARY_MONITOR say, or as near
        as its server can, and moves the pointer onto the player's before the
        game starts.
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
    sound_helpers()
        {pid: state} of the game's sound helper processes (peg-ondralo-sound),
        as /proc has them: "Z" for one that has ended and not been reaped.
    beeps(settle=False)
        how many beeps the player has heard since the server started: each
        back end counts them the way it can (on X the XKB bell notifications;
        by default the beeps the sound server played). A beep may take a
        moment to be counted; with settle, the count is taken once every beep
        sounded before the call has had time to arrive. Failure if the back
        end cannot count beeps.

A back end realises the config's density its own way (on X: Xft.dpi in the
X resources, and QT_ENABLE_HIGHDPI_SCALING=0 where config.scaling is off;
on sway: the output scale); designed_pixel() is the size of one designed
pixel in screen pixels that the game must end up with: config.scale, where
the screen's pixels are the ones the game draws.

What a server adds of its own (window properties, window-manager requests,
closing the window from outside) is in the back end that has it (see
XvfbBackend); the scenarios that need such a thing (scenarios_x.py) run only
where it makes sense (matrix.py).
"""

import os
import subprocess

from common import NO_SOUND_SERVER, Failure, Processes, die_with_parent, stop


# Two monitors of different sizes side by side, in screen pixels (x, y,
# width, height): the player's, where the pointer is when the game starts,
# at the desktop's origin, and the primary one on its right, larger.
PLAYERS_MONITOR = (0, 0, 1280, 1024)
PRIMARY_MONITOR = (1280, 0, 1600, 1200)


def desktop_size(monitors):
    """(width, height) of the desktop that monitors, (x, y, width, height), make up."""
    return (max(x + width for x, y, width, height in monitors),
            max(y + height for x, y, width, height in monitors))


def middle(rectangle):
    x, y, width, height = rectangle
    return x + width // 2, y + height // 2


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


class Backend(Processes):
    """What every back end shares: the game, the servers' processes and their logs."""

    scale = 1

    def __init__(self, game, config, runtime, logfile, tools, sound):
        super().__init__(runtime, logfile)
        self.game_path = game
        self.config = config
        self.tools = tools
        self.sound = sound
        self.game = None

    def monitor(self):
        return (0, 0) + tuple(self.screen)

    def designed_pixel(self):
        """How many screen pixels one designed pixel of the game's spans: the
        config's scale, where the screen's pixels are those the game draws."""
        return self.config.scale

    def tool(self, name):
        """The path of the helper program name; Failure if the run was not given it."""
        if name not in self.tools:
            raise Failure("%s needs the %s program (--tool %s=PATH)"
                          % (type(self).__name__, name, name))
        return self.tools[name]

    def start_game(self, env, args=()):
        """Starts the game with env, and the sound server's if there is one;
        args are its command-line arguments (Qt's, such as -platform)."""
        if self.sound:
            env = dict(env, **self.sound.env())
        else:
            env = dict(env, PULSE_SERVER="unix:" + os.path.join(self.runtime, NO_SOUND_SERVER),
                       CANBERRA_DRIVER="pulse")
        self.game = subprocess.Popen([self.game_path] + list(args), stdout=subprocess.DEVNULL,
                                     stderr=self.logfile("game.log"),
                                     preexec_fn=die_with_parent, env=env)

    def wait_exit(self, timeout):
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

    def sound_helpers(self):
        helpers = {}
        for entry in os.listdir("/proc"):
            try:
                with open("/proc/%s/stat" % entry) as f:
                    # pid (comm) state ppid ...; comm is cut to 15 characters.
                    comm, _, rest = f.read().rpartition(")")
                state, ppid = rest.split()[:2]
            except (OSError, ValueError):
                continue
            if int(ppid) == self.game.pid and comm.endswith("(peg-ondralo-sou"):
                helpers[int(entry)] = state
        return helpers

    def beeps(self, settle=False):
        if not self.sound:
            raise Failure("no sound server to hear the beeps from")
        return self.sound.beeps(settle)

    def close(self):
        stop(self.game)
        super().close()
