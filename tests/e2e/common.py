"""What every part of the end-to-end tests shares: the failure, the one
polling loop, and the processes a run starts."""

import ctypes
import os
import signal
import subprocess
import time


class Failure(Exception):
    pass


class Skip(Exception):
    """What a back end raises when it finds that the run cannot be made on
    this machine, for the reason given: the run is reported skipped, not
    passed (a skip known beforehand is the table's, matrix.py)."""


# Seconds to wait for what the game or a server does next. Passing runs
# never wait this long; a busy machine can take many seconds to answer.
WAIT = 60


# The socket, in a run's private folder, that a run without a sound server
# sends the game's sound to: nobody listens there, so that the game neither
# reaches a desktop's server nor starts one.
NO_SOUND_SERVER = "no-sound-server"


def poll(condition, timeout=WAIT, interval=0.05, slowest=0.5):
    """condition()'s first true result, or its last result once timeout
    seconds have passed. Polls quickly at first, then less often, so that a
    long wait leaves the machine to the game."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result or time.monotonic() > deadline:
            return result
        time.sleep(interval)
        interval = min(slowest, interval * 1.5)


def poll_until(what, condition, timeout=WAIT, **options):
    """condition()'s first true result; Failure once timeout seconds have passed."""
    result = poll(condition, timeout, **options)
    if not result:
        raise Failure("timed out waiting for %s" % what)
    return result


def die_with_parent():
    # If the test is killed outright, take the servers and the game along.
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def stop(process):
    if process is None:
        return
    if getattr(process, "leads_group", False):
        stop_group(process)
        return
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def group_alive(group):
    """Whether a process of the process group is still running. Zombies do not
    count: an orphan's is reaped by init, which in a container may never do it."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                # pid (comm) state ppid pgrp ...; comm may hold spaces and parentheses.
                state, _, pgrp = f.read().rsplit(")", 1)[1].split()[:3]
        except (OSError, ValueError):
            continue
        if int(pgrp) == group and state != "Z":
            return True
    return False


def stop_group(leader):
    """Stops a process started in a session of its own together with all that
    it started: a session bus and the services it activated would otherwise
    outlive it, and write into the runtime folder once it is removed."""
    def signal_group(signum):
        try:
            os.killpg(leader.pid, signum)
        except ProcessLookupError:
            pass

    def gone():
        leader.poll()  # reaps the leader, our own child
        return not group_alive(leader.pid)

    signal_group(signal.SIGTERM)
    if not poll(gone, timeout=5):
        signal_group(signal.SIGKILL)
        poll(gone, timeout=5)
    leader.wait()


def base_env(home, **more):
    """A clean environment: the PATH, and home as HOME and XDG_RUNTIME_DIR."""
    return dict({"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
                 "XDG_RUNTIME_DIR": home}, **more)


class Processes:
    """The processes one part of a run starts, each logging its errors to a
    file of the runtime folder; close() stops them in the reverse order."""

    def __init__(self, runtime, logfile):
        self.runtime = runtime
        self.logfile = logfile
        self.processes = []

    def spawn(self, argv, log, stdout=subprocess.DEVNULL, **options):
        """Starts argv. With start_new_session=True, close() also stops all
        that it starts in turn (stop_group)."""
        process = subprocess.Popen(argv, stdout=stdout, stderr=self.logfile(log),
                                   preexec_fn=die_with_parent, **options)
        process.leads_group = options.get("start_new_session", False)
        self.processes.append(process)
        return process

    def log(self, name):
        """What the log file name holds so far."""
        try:
            with open(os.path.join(self.runtime, name)) as f:
                return f.read().strip()
        except OSError:
            return ""

    def close(self):
        for process in reversed(self.processes):
            stop(process)
        self.processes = []
