"""The scenarios that need an X desktop: what the X server and a window
manager report of the window and do to it, through the Player's calls for
them (player.py). They run on the X back ends only (matrix.py)."""

import time

from common import WAIT, poll_until
from player import CLASSIC, CLIENT_WIDTH, expect

# How long the game may keep a window manager waiting, in seconds: it shows
# its window 0.5 s after its frame request at the latest, answered or not, and
# never waits for the window's showing; a busy machine adds a little.
PROMPT = 2

STRETCHED = {"_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_MAXIMIZED_VERT",
             "_NET_WM_STATE_MAXIMIZED_HORZ"}


def scenario_placement(s):
    s.wait_board(CLASSIC, "the classic board")
    s.expect_centred("at start-up")
    expect(abs(s.ww - CLIENT_WIDTH * s.scale) <= 1,
           "window %d pixels wide, expected %g" % (s.ww, CLIENT_WIDTH * s.scale))
    # Shown where it stays: the server never moved or resized it after mapping it.
    frame = s.frame()
    placements = poll_until("the window's mapping in the server's log", s.placements)
    expect(set(placements) == {frame},
           "the window jumped after it was shown: %s, now %s" % (placements, frame))

    hints = s.window_property("WM_NORMAL_HINTS")
    size = "%d by %d" % (s.ww, s.wh)
    expect("minimum size: " + size in hints and "maximum size: " + size in hints,
           "size hints are not %s at least and at most:\n%s" % (size, hints))
    wm_class = s.window_property("WM_CLASS")
    expect(wm_class.endswith('"peg-ondralo", "peg-ondralo"'),
           "WM_CLASS is %s, not the menu entry's" % wm_class)
    expect("Icon (48 x 48)" in s.window_property("_NET_WM_ICON"), "no 48 x 48 _NET_WM_ICON")
    manager = s.manager()
    if manager:
        actions = s.window_property("_NET_WM_ALLOWED_ACTIONS")
        expect("=" in actions, "%s names no allowed actions" % manager)
        for refused in ("_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                        "_NET_WM_ACTION_MAXIMIZE_VERT"):
            expect(refused not in actions, "%s offers %s" % (manager, refused))


def scenario_fixedsize(s):
    """Requests to make the window bigger leave it, or soon bring it back, at
    its own size and place, and the game plays on."""
    s.wait_board(CLASSIC, "the classic board")
    home, frame = s.window(), s.frame()
    manager = s.manager()

    # Whether a request has taken effect, given how many placements the server
    # had reported before it.
    def moved(seen):
        # The server reported the window elsewhere or at another size: the request took effect.
        return any(p != frame for p in s.placements()[seen:])

    def handled(seen):
        # A manager takes requests in order: once a later one shows, the earlier was handled.
        s.ask_state("add,above")
        poll_until("%s to take a later request" % manager,
                   lambda: "_NET_WM_STATE_ABOVE" in s.window_state())
        s.ask_state("remove,above")
        return True

    requests = [("a resize by another client", lambda: s.resize_from_outside(1000, 900),
                 handled if manager else moved)]
    if manager:
        # A manager that offers full screen makes the window so, and the game
        # undoes it; mutter offers it no window of a fixed size, and refuses.
        offered = "_NET_WM_ACTION_FULLSCREEN" in s.window_property("_NET_WM_ALLOWED_ACTIONS")
        requests = [
            ("a full-screen request", lambda: s.ask_state("add,fullscreen"),
             moved if offered else handled),
            ("a maximize request", lambda: s.ask_state("add,maximized_vert,maximized_horz"),
             handled),
        ] + requests
    for what, ask, taken in requests:
        seen = len(poll_until("the window's mapping in the server's log", s.placements))
        ask()
        poll_until("%s to reach the window" % what, lambda: taken(seen))
        poll_until("the window back at its own size and place after %s" % what,
                   lambda: s.window() == home and not s.window_state() & STRETCHED)
        s.expect_centred("after %s" % what)
        s.wait_board(CLASSIC, "the board in its place after %s" % what)
    s.first_jump()


def lift_a_peg(s):
    s.lift(4, s.cell_centre(2, 3.5))


def open_a_menu(s):
    s.open_ricomincia(3)


def ending(s, how, end):
    """Ends the game with end() at rest, mid-drag and with a menu open; it
    must exit with code 0 each time."""
    for i, (state, prepare) in enumerate([("at rest", lambda s: None), ("mid-drag", lift_a_peg),
                                          ("with a menu open", open_a_menu)]):
        if i:
            s.restart()
        s.wait_board(CLASSIC, "the classic board before %s %s" % (how, state))
        prepare(s)
        end()
        code = s.wait_exit()
        expect(code == 0, "%s %s: the game exited with %s" % (how, state, code))
        if state == "mid-drag":
            s.release(1)


def scenario_close(s):
    ending(s, "WM_DELETE_WINDOW", s.close_from_outside)


def scenario_destroy(s):
    ending(s, "the window destroyed", s.destroy_from_outside)


def scenario_nowait(s):
    """Under a window manager that keeps a new window waiting (one that holds
    it hidden, one that never answers its frame request), the game does not
    wait for it: it asks for its frame once at most and maps the window
    promptly after that; once the manager has taken the window in, the game
    answers its ping promptly; the manager's marks in _NET_WM_STATE stay.
    Once shown, the window stands centred with its frame, and the game
    plays."""
    first = s.manager_report(["frame-request", "managed"], time.monotonic() + WAIT)
    expect(first, "the game neither asked %s for its frame nor mapped its window in %d s"
           % (s.manager(), WAIT))
    managed = first
    if first.kind == "frame-request":
        managed = s.manager_report(["managed"], first.time + PROMPT)
        expect(managed, "the game mapped its window no sooner than %g s after asking %s for its "
               "frame" % (PROMPT, s.manager()))
    pong = s.manager_report(["pong"], managed.time + PROMPT)
    expect(pong, "the game did not answer the ping of %s within %g s of its taking the window "
           "in" % (s.manager(), PROMPT))
    asked = len(s.manager_reports("frame-request"))
    expect(asked <= 1, "the game asked %s for its frame %d times" % (s.manager(), asked))
    state = s.window_state()
    expect(s.marked_by_manager() <= state, "_NET_WM_STATE holds %s, not the %s that %s set"
           % (sorted(state), sorted(s.marked_by_manager()), s.manager()))

    if s.window_held():
        s.show_held_window()
    s.find_window()
    s.wait_board(CLASSIC, "the classic board")
    s.expect_centred("once shown")
    s.first_jump()


SCENARIOS = {
    "nowait": scenario_nowait,
    "placement": scenario_placement,
    "fixedsize": scenario_fixedsize,
    "close": scenario_close,
    "destroy": scenario_destroy,
}
