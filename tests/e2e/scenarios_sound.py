"""The beep under the sound server's troubles and its helper's, and on X
where no desktop plays the bell: scenarios that need a sound server the run
can stall and restart (sound.py), or an X server whose bell the run can hand
to a desktop and turn down (backend_x.py)."""

import time

from common import WAIT, poll_until
from player import CENTRE, CLASSIC, SOLUTION, expect, show, solution_position

# How soon the board after a jump must show while the sound server does not answer.
PROMPT = 1.0
# When the sound server stalls, and how long it stays so after the last jump:
# both longer than a beep may wait to start (0.3 s); the first shorter than
# the game waits for a stalled server's answer (1 s), the second longer.
STALLS = [("before the first beep", 0.4), ("after a beep", 2.0)]
# How long a sound server runs before a jump that it must play: the game looks
# for a server that came back at its next beep, at most once a second.
SETTLED = 5.0


def jump_promptly(s, k, why):
    """Makes move k (from 0) of the stored solution, and checks that the board
    after it shows within PROMPT seconds of the release, why being what might
    hold the game up."""
    start, _, end = SOLUTION[k]
    s.lift(start, s.hole_centre(end))
    released = time.monotonic()
    s.release(1)
    board = solution_position(k + 1)
    while True:
        taken = time.monotonic()
        shot = s.shot()
        if s.board(shot) == board:
            break
        if taken - released > WAIT:
            s.timed_out(shot, "move %d with %s" % (k + 1, why))
    expect(taken - released <= PROMPT,
           "move %d with %s: the board after it showed %.1f s after the drop, not within %g s:\n%s"
           % (k + 1, why, taken - released, PROMPT, show(board)))
    s.move_pointer_away()


def move(s, k, what):
    """Makes move k (from 0) of the stored solution and waits for the board after it."""
    start, _, end = SOLUTION[k]
    s.drag(start, s.hole_centre(end))
    s.wait_board(solution_position(k + 1), "%s (move %d)" % (what, k + 1))


def expect_heard(s, count, when):
    """The sound server has played count beeps by now."""
    heard = s.sounds()
    expect(heard == count, "the sound server played %d beeps %s, expected %d"
           % (heard, when, count))


def helper_ready(s, when):
    """The process id of the game's sound helper, once one runs, alone, and
    is connected to the sound server: the beep needs it, and the game starts
    it before the first jump, so that the first beep is as prompt as the
    others."""
    def ready():
        running = [pid for pid, state in s.sound_helpers().items() if state != "Z"]
        return len(running) == 1 and running[0] in s.sound_client_pids() and running[0]
    return poll_until("the game's sound helper to run and reach the sound server %s" % when,
                      ready)


def scenario_stall(s):
    """A sound server that stops answering, before the game's first beep and
    again after it has played one, changes nothing the player sees or does:
    the board after each jump shows at once and drags go on. The beeps of
    those jumps are dropped: once the server answers again, none sounds late
    (let alone two at once), and the next jump is heard once."""
    s.wait_board(CLASSIC, "the classic board")
    k = 0
    for when, stalled in STALLS:
        heard = s.sounds()
        s.stall_sound()
        for _ in range(2):
            jump_promptly(s, k, "the sound server stalled %s" % when)
            k += 1
        time.sleep(stalled)
        s.resume_sound()
        expect_heard(s, heard, "late, once the sound server stalled %s answers again" % when)
        move(s, k, "a jump once the server stalled %s answers" % when)
        k += 1
        expect_heard(s, heard + 1, "for a jump once the server stalled %s answers" % when)


def scenario_comeback(s):
    """The beep comes back with the sound server: the game starts with none,
    jumps without one as promptly as ever, and is heard once a server has
    been up for a few seconds; the same after that server is restarted."""
    s.wait_board(CLASSIC, "the classic board")
    jump_promptly(s, 0, "no sound server")
    s.start_sound()
    time.sleep(SETTLED)
    move(s, 1, "a jump with a sound server started late")
    expect_heard(s, 1, "for the jump after the sound server was started")
    s.restart_sound()
    time.sleep(SETTLED)
    move(s, 2, "a jump with the sound server restarted")
    expect_heard(s, 2, "by the jump after the sound server was restarted")


def scenario_xsound(s):
    """On X under a window manager that leaves the bell alone (XKB's
    AudibleBell control on), a jump is heard once through the sound server and
    XKB's listeners are told of it once; a refused drop is silent. While a
    desktop handles the bell (the control off), a jump rings the X bell alone
    and the sound server plays nothing. The bell turned off while the game
    runs (volume 0) silences the next jump, and turned on again brings the
    beep back. The sound server is ready for the first jump."""
    s.wait_board(CLASSIC, "the classic board")
    helper_ready(s, "before the first jump")
    s.expect_beeps(0, "at start-up")
    move(s, 0, "a jump")
    s.expect_beeps(1, "after a jump")
    expect_heard(s, 1, "for a jump")
    s.drag(28, s.hole_centre(CENTRE))
    s.settle("a drop on a peg refused", lambda shot: s.board(shot) == solution_position(1))
    s.expect_beeps(1, "after a refused drop")
    expect_heard(s, 1, "after a refused drop")

    s.desktop_handles_bell(True)
    move(s, 1, "a jump while a desktop handles the bell")
    s.expect_beeps(2, "after a jump while a desktop handles the bell")
    expect_heard(s, 1, "for a jump while a desktop handles the bell")

    s.desktop_handles_bell(False)
    s.set_bell_volume(0)
    move(s, 2, "a jump at bell volume 0")
    s.expect_beeps(3, "after a jump at bell volume 0")
    expect_heard(s, 1, "for a jump at bell volume 0")

    s.set_bell_volume(50)
    move(s, 3, "a jump at bell volume 50")
    s.expect_beeps(4, "after a jump at bell volume 50")
    expect_heard(s, 2, "for a jump at bell volume 50")


def scenario_helper(s):
    """The game's sound helper, which plays the beeps, is ready before the
    first jump. When it dies (killed, as a crash ends it), the game reaps it
    at once, leaving no zombie behind, and starts another: the next jump is
    heard once, as before."""
    s.wait_board(CLASSIC, "the classic board")
    helper = helper_ready(s, "before the first jump")
    move(s, 0, "a jump")
    expect_heard(s, 1, "for a jump")
    s.kill_sound_helper(helper)
    poll_until("the killed sound helper to be reaped", lambda: helper not in s.sound_helpers())
    helper_ready(s, "after the helper was killed")
    move(s, 1, "a jump after the helper was killed")
    expect_heard(s, 2, "for a jump after the helper was killed")


def scenario_desktopbell(s):
    """Where the compositor rings a bell of its own, every jump rings it
    once: the desktop's alert is heard once per jump, played by the
    compositor, and the game runs no sound helper of its own."""
    s.wait_board(CLASSIC, "the classic board")
    for k in range(3):
        move(s, k, "a jump")
        s.wait_beeps(k + 1, "by jump %d" % (k + 1))
    s.expect_beeps(3, "after three jumps")
    expect(not s.sound_helpers(), "the game runs a sound helper of its own: %s"
           % s.sound_helpers())


SCENARIOS = {
    "stall": scenario_stall,
    "comeback": scenario_comeback,
    "xsound": scenario_xsound,
    "helper": scenario_helper,
    "desktopbell": scenario_desktopbell,
}
