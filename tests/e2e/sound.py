"""Sound servers for the game to play its beeps on, each of its own on a
private socket, with a null sink that is recorded from the start: no sound
card is ever touched and no desktop's server is ever reached.

A sound server is given to the back end (backend.py), which hands its env()
to the game and to whatever else on the desktop plays sound. The interface
(see SoundServer):

    Server(runtime, logfile)
        nothing started yet: runtime is the run's private folder, logfile(name)
        opens a log file there.
    start()
        starts the server and the recording; returns once both run and the
        server has played the sound theme's bell once, so that the recording
        knows what one bell sounds like there (recorded before counting).
    env()
        the environment variables a client needs to play on this server, and
        on no other, also while it is not running.
    beeps(settle=False)
        how many beeps the server has played to their end since start(), as
        far as the recording has them; with settle, once every beep played
        before the call has had time to reach the recording. Beeps are told
        by their onsets and, where they overlap, by their energy against one
        bell's on the same server (Recording), never by a fixed level.
    stall(), resume()
        stops the process that clients talk to (SIGSTOP), and lets it go on.
    client_pids()
        the process ids of the clients connected now.
    stop()
        ends the server, as a user would; start() then starts it again on the
        same socket, and the recording and the count go on.
    restart()
        stop(), then start().
    close()
        stops the recording and the server; safe after a failed start.
"""

import array
import os
import signal
import subprocess
import threading
import time

from common import NO_SOUND_SERVER, Failure, Processes, base_env, poll_until, stop

BELL = "/usr/share/sounds/freedesktop/stereo/bell.oga"  # the sound theme's bell


class Recording:
    """What a sound server's recorders hear, one after the other: 16-bit mono
    samples at RATE, read as they come and cut into sounds, each from an
    onset (a LOUD window after at least GAP seconds of quiet) until GAP
    seconds of quiet. A sound counts once it is over, so that a player who
    waits for a beep before the next move never has two overlap.

    A beep is one bell, about a tenth of a second of sound. How loud a bell
    records depends on the server and its version (in mono PipeWire 0.3
    peaks at 0.40, PipeWire 1.4 and PulseAudio at 0.29), so the recording is
    given one bell as the server plays it, and a sound is as many beeps as it
    holds bells' energy: beeps that overlap add up to within a few per cent,
    and two in step to more. A beep too many is heard even where two sound
    at once."""

    RATE = 44100
    WINDOW = RATE // 200  # samples looked at together: 5 ms
    LOUD = 0.01           # peak, of full scale, that counts as sound: silence is 0
    GAP = 0.05            # seconds of quiet that part two sounds: the bell sounds for 0.1 s
    LATENCY = 1.0         # seconds a beep may take from the server to the recording

    def __init__(self):
        self.samples = 0
        self.sounds = []      # [onset, sample after the last loud window, energy] of each sound
        self.bell = None      # one bell's energy, once measured
        self.counted = 0      # the sounds before this one are not beeps
        self.lock = threading.Lock()

    def listen(self, recorder):
        """Reads what recorder (a process writing raw samples) records, until it ends."""
        threading.Thread(target=self.read, args=(recorder,), daemon=True).start()

    def read(self, recorder):
        pending = b""
        size = 2 * self.WINDOW
        while True:
            chunk = os.read(recorder.stdout.fileno(), 65536)
            if not chunk:
                return
            pending += chunk
            whole = len(pending) // size * size
            for at in range(0, whole, size):
                self.hear(array.array("h", pending[at:at + size]))
            pending = pending[whole:]

    def hear(self, window):
        loud = max(max(window), -min(window)) > self.LOUD * 32768
        energy = sum(v * v for v in window) / 32768 ** 2 if loud else 0
        with self.lock:
            self.samples += len(window)
            if not loud:
                return
            start = self.samples - len(window)
            if self.sounds and start - self.sounds[-1][1] < self.GAP * self.RATE:
                self.sounds[-1][1:] = [self.samples, self.sounds[-1][2] + energy]
            else:
                self.sounds.append([start, self.samples, energy])

    def seconds(self):
        with self.lock:
            return self.samples / self.RATE

    def settle(self):
        """Waits until LATENCY seconds have passed and as much more has been
        recorded. Either alone is not enough: a stalled recorder records
        nothing, and a null sink may hand its recorder a second at once."""
        until = self.seconds() + self.LATENCY
        deadline = time.monotonic() + self.LATENCY
        poll_until("%g s more of recording" % self.LATENCY,
                   lambda: self.seconds() >= until and time.monotonic() >= deadline)

    def over(self):
        """The energy of each sound that is over, from the first counted on."""
        with self.lock:
            return [energy for _, end, energy in self.sounds[self.counted:]
                    if self.samples - end >= self.GAP * self.RATE]

    def learn_bell(self, play):
        """Measures one bell: play() plays it once. It is not counted."""
        with self.lock:
            self.counted = len(self.sounds)
        play()
        heard = poll_until("the bell to be recorded", self.over)
        if len(heard) != 1:
            raise Failure("one bell played, %d sounds recorded" % len(heard))
        self.bell = heard[0]
        with self.lock:
            self.counted = len(self.sounds)

    def beeps(self, settle):
        if settle:
            self.settle()
        return sum(max(1, round(energy / self.bell)) for energy in self.over())


class SoundServer(Processes):
    """What both servers share: a folder of their own, the recorder of their
    null sink "peg", stalling and restarting. A server's own processes are
    started by start_server(), which sets front to the one clients talk to."""

    def __init__(self, runtime, logfile):
        super().__init__(runtime, logfile)
        self.home = os.path.join(runtime, "sound")
        self.socket = os.path.join(self.home, "pulse", "native")
        self.base_env = base_env(self.home, XDG_CONFIG_HOME=self.home, XDG_STATE_HOME=self.home)
        self.recording = Recording()
        self.running = []  # the processes of the running server and its recorder
        self.front = None

    def env(self):
        return {"PULSE_SERVER": "unix:" + self.socket, "CANBERRA_DRIVER": "pulse"}

    def run(self, argv, log, **options):
        """Starts a process of the running server, in its environment."""
        options["env"] = dict(self.base_env, **options.get("env", {}))
        process = self.spawn(argv, log, **options)
        self.running.append(process)
        return process

    def check_running(self):
        """Raises Failure if a process of the server has ended."""
        for process in self.running:
            if process.poll() is not None:
                name = os.path.basename(process.args[0])
                raise Failure("%s exited with %s: %s" % (name, process.returncode,
                                                        self.log(name + ".log")))

    def start(self):
        os.makedirs(self.home, 0o700, exist_ok=True)
        self.start_server()
        poll_until("the sound server's socket",
                   lambda: self.check_running() or os.path.exists(self.socket))
        self.after_start()
        # The null sink renders up to 2 s ahead until a recorder asks for
        # less: recording starts now, so that it runs by the time anything plays.
        recorder = self.run(["parecord", "--latency-msec=20", "--device=peg.monitor", "--raw",
                             "--format=s16le", "--channels=1", "--rate=%d" % Recording.RATE],
                            "parecord.log", stdout=subprocess.PIPE, env=self.env())
        self.recording.listen(recorder)
        since = self.recording.seconds()
        self.hurry_recording()
        poll_until("the recording to run",
                   lambda: self.check_running() or self.recording.seconds() > since)
        if self.recording.bell is None:
            self.recording.learn_bell(lambda: self.spawn(
                ["paplay", BELL], "paplay.log", env=dict(self.base_env, **self.env())))

    def after_start(self):
        """What the server needs once it listens."""

    def hurry_recording(self):
        """What the server needs for the recorder to record at once."""

    def pactl(self, *args, check=True):
        """Runs pactl on this server; its subprocess.CompletedProcess, output included."""
        return subprocess.run(["pactl"] + list(args), env=dict(self.base_env, **self.env()),
                              check=check, stdout=subprocess.PIPE,
                              stderr=self.logfile("pactl.log"))

    def stall(self):
        self.front.send_signal(signal.SIGSTOP)

    def resume(self):
        self.front.send_signal(signal.SIGCONT)

    def stop(self):
        for process in reversed(self.running):
            process.send_signal(signal.SIGCONT)  # a stopped process ends only once it goes on
            stop(process)
        self.running = []
        # So that a new server's sockets are told from the old ones.
        for socket in self.sockets():
            if os.path.exists(socket):
                os.unlink(socket)

    def sockets(self):
        """The paths of the server's sockets."""
        return [self.socket]

    def restart(self):
        self.stop()
        self.start()

    def beeps(self, settle=False):
        return self.recording.beeps(settle)

    def client_pids(self):
        """The process ids of the server's clients."""
        listing = self.pactl("list", "clients").stdout.decode(errors="replace")
        return {int(line.split("=", 1)[1].strip().strip('"')) for line in listing.splitlines()
                if line.strip().startswith("application.process.id =")}

    def close(self):
        self.stop()
        super().close()


class PulseAudio(SoundServer):
    """PulseAudio, its one sink the null sink."""

    def start_server(self):
        self.front = self.run(["pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1",
                               "--use-pid-file=no", "--disable-shm=yes", "--realtime=no",
                               "--high-priority=no", "-L", "module-null-sink sink_name=peg",
                               "-L", "module-native-protocol-unix auth-anonymous=1 socket="
                               + self.socket], "pulseaudio.log")

    def hurry_recording(self):
        # An idle null sink sleeps 2 s at a time, recorder or not: suspended
        # and woken once the recorder is there, it renders as the recorder asks.
        poll_until("the recorder to connect", lambda: self.check_running()
                   or self.pactl("list", "short", "source-outputs").stdout.strip())
        self.pactl("suspend-sink", "peg", "1")
        self.pactl("suspend-sink", "peg", "0")


class PipeWire(SoundServer):
    """PipeWire, its session manager WirePlumber and its PulseAudio service
    (pipewire-pulse), which clients talk to. WirePlumber exits without a D-Bus
    session: it has one of its own, which outlives a restart as a user's
    session does. PipeWire has an output of its own: the null sink is made
    the one clients play on."""

    def start_server(self):
        bus = os.path.join(self.home, "bus")
        if "DBUS_SESSION_BUS_ADDRESS" not in self.base_env:
            session = self.spawn(["dbus-daemon", "--session", "--nofork",
                                  "--address=unix:path=" + bus], "dbus.log", env=self.base_env)

            def listening():
                if session.poll() is not None:
                    raise Failure("dbus-daemon exited: %s" % self.log("dbus.log"))
                return os.path.exists(bus)
            poll_until("the D-Bus session", listening)
            self.base_env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + bus
        self.run(["pipewire"], "pipewire.log")
        # The others give up at once if PipeWire is not listening yet.
        socket = self.sockets()[-1]
        poll_until("PipeWire's socket", lambda: self.check_running() or os.path.exists(socket))
        self.run(["wireplumber"], "wireplumber.log")
        self.front = self.run(["pipewire-pulse"], "pipewire-pulse.log")

    def sockets(self):
        return [self.socket, os.path.join(self.home, "pipewire-0")]

    def after_start(self):
        self.pactl("load-module", "module-null-sink", "sink_name=peg")
        # The sink is there a moment after the module.
        poll_until("PipeWire's null sink to be the default",
                   lambda: self.pactl("set-default-sink", "peg", check=False).returncode == 0)


class Late:
    """server, started only when the scenario says so (start_late()): the
    game starts without a sound server."""

    def __init__(self, server):
        self.server = server

    def start(self):
        pass

    def start_late(self):
        self.server.start()

    def __getattr__(self, name):
        return getattr(self.server, name)


class NoSoundServer:
    """No sound server at all: clients are sent to a socket nobody listens
    on, so that they neither find a desktop's server nor start one (as the
    game of a run without a sound server is, backend.py)."""

    def __init__(self, runtime, logfile):
        self.socket = os.path.join(runtime, NO_SOUND_SERVER)

    def env(self):
        return {"PULSE_SERVER": "unix:" + self.socket, "CANBERRA_DRIVER": "pulse"}

    def start(self):
        pass

    def beeps(self, settle=False):
        raise Failure("no sound server to hear the beeps from")

    def close(self):
        pass
