"""Sound servers for the game to play its beeps on, each of its own on a
private socket, with a null sink that is recorded from the start: no sound
card is ever touched and no desktop's server is ever reached.

A sound server is given to the back end (backend.py), which hands its env()
to the game and to whatever else on the desktop plays sound. The interface
(see PulseAudio):

    Server(runtime, logfile)
        nothing started yet: runtime is the run's private folder, logfile(name)
        opens a log file there.
    start()
        starts the server and the recording; returns once both run.
    env()
        the environment variables a client needs to play on this server, and
        on no other.
    beeps(settle=False)
        how many beeps the server has played to their end since start(), as
        far as the recording has them; with settle, once every beep played
        before the call has had time to reach the recording. A beep is counted
        by its onset, sound after quiet, not by its level (which differs from
        one server to another); Failure on one louder than one beep.
    close()
        stops the recording and the server; safe after a failed start.
"""

import array
import os
import subprocess
import threading

from common import Failure, Processes, base_env, poll_until


class Recording:
    """What a recorder hears: 16-bit mono samples at RATE from its standard
    output, read as they come and cut into beeps: sound from an onset (a LOUD
    window after at least GAP seconds of quiet) until GAP seconds of quiet.
    A beep counts once it is over, so that a player who waits for it before
    the next move never has two overlap."""

    RATE = 44100
    WINDOW = RATE // 100  # samples looked at together
    LOUD = 0.01           # peak, of full scale, that counts as sound: silence is 0
    GAP = 0.05            # seconds of quiet that part two beeps: the bell sounds for 0.1 s
    LATENCY = 1.0         # seconds a beep may take from the server to the recording

    def __init__(self, recorder, one_beep_peak):
        self.recorder = recorder
        self.one_beep_peak = one_beep_peak
        self.samples = 0
        self.bursts = []  # [first sample, sample after the last loud window, peak] of each beep
        self.lock = threading.Lock()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        pending = b""
        size = 2 * self.WINDOW
        while True:
            chunk = os.read(self.recorder.stdout.fileno(), 65536)
            if not chunk:
                return
            pending += chunk
            whole = len(pending) // size * size
            for at in range(0, whole, size):
                self.listen(array.array("h", pending[at:at + size]))
            pending = pending[whole:]

    def listen(self, window):
        peak = max(max(window), -min(window)) / 32768
        with self.lock:
            self.samples += len(window)
            if peak <= self.LOUD:
                return
            start = self.samples - len(window)
            if self.bursts and start - self.bursts[-1][1] < self.GAP * self.RATE:
                self.bursts[-1][1:] = [self.samples, max(self.bursts[-1][2], peak)]
            else:
                self.bursts.append([start, self.samples, peak])

    def seconds(self):
        with self.lock:
            return self.samples / self.RATE

    def beeps(self, settle):
        if settle:
            until = self.seconds() + self.LATENCY
            poll_until("%g s more of recording" % self.LATENCY, lambda: self.seconds() >= until)
        with self.lock:
            over = [(start, peak) for start, end, peak in self.bursts
                    if self.samples - end >= self.GAP * self.RATE]
        for start, peak in over:
            if peak > self.one_beep_peak:
                raise Failure("the beep at %.2f s peaks at %.2f: more than one beep at once"
                              % (start / self.RATE, peak))
        return len(over)


class PulseAudio(Processes):
    """PulseAudio with a null sink, recorded by parecord."""

    ONE_BEEP_PEAK = 0.35  # the theme's bell peaks at 0.30 here; two at once go higher

    def __init__(self, runtime, logfile):
        super().__init__(runtime, logfile)
        self.home = os.path.join(runtime, "pulse")
        self.socket = os.path.join(self.home, "native")
        self.recording = None

    def env(self):
        return {"PULSE_SERVER": "unix:" + self.socket, "CANBERRA_DRIVER": "pulse"}

    def start(self):
        os.mkdir(self.home, 0o700)
        env = base_env(self.home, XDG_CONFIG_HOME=self.home)
        pulse = self.spawn(["pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1",
                            "--use-pid-file=no", "--disable-shm=yes", "--realtime=no",
                            "--high-priority=no", "-L", "module-null-sink sink_name=peg",
                            "-L", "module-native-protocol-unix auth-anonymous=1 socket="
                            + self.socket], "pulseaudio.log", env=env)

        def listening():
            if pulse.poll() is not None:
                raise Failure("PulseAudio exited with %s: %s"
                              % (pulse.returncode, self.log("pulseaudio.log")))
            return os.path.exists(self.socket)
        poll_until("PulseAudio's socket", listening)
        # The null sink renders up to 2 s ahead until a recorder asks for less:
        # recording starts now, so that it runs by the time the game plays.
        recorder = self.spawn(["parecord", "--latency-msec=20", "--device=peg.monitor", "--raw",
                               "--format=s16le", "--channels=1", "--rate=%d" % Recording.RATE],
                              "parecord.log", stdout=subprocess.PIPE, env=dict(env, **self.env()))
        self.recording = Recording(recorder, self.ONE_BEEP_PEAK)

    def beeps(self, settle=False):
        return self.recording.beeps(settle)


class NoSoundServer:
    """No sound server at all: clients are sent to a socket nobody listens
    on, so that they neither find a desktop's server nor start one."""

    def __init__(self, runtime, logfile):
        self.socket = os.path.join(runtime, "no-sound-server")

    def env(self):
        return {"PULSE_SERVER": "unix:" + self.socket, "CANBERRA_DRIVER": "pulse"}

    def start(self):
        pass

    def beeps(self, settle=False):
        raise Failure("no sound server to hear the beeps from")

    def close(self):
        pass

