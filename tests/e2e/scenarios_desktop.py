"""The scenarios that need a desktop's compositor: the title bar it draws
over the window, and what the player and the desktop do there to make the
window bigger, through the Player's calls for them (player.py). They run
where a back end offers those calls (matrix.py)."""

import time

from common import poll, poll_until
from player import CLASSIC, expect

# The height of a title bar that a desktop draws, in screen pixels.
TITLE_BAR_HEIGHT = (16, 80)
# How long after it began the game's launch feedback must have ended, in
# seconds: mutter ends a start-up sequence itself 15 s after it began, when
# the program it started has said nothing.
LAUNCH_FEEDBACK = 10


def scenario_desktop(s):
    """The desktop draws its own title bar above the window, as its
    compositor reports it; the window with it opens centred, where it stays.
    Whatever the player does to make the window bigger (a double-click on
    the title bar, the desktop's keys) and whatever the desktop is asked
    leaves the window, or soon brings it back, at its own size and place,
    and the game plays on."""
    s.wait_board(CLASSIC, "the classic board")
    x, y, width, height = s.window()
    bar = s.title_bar()
    expect(bar is not None, "the compositor reports no title bar of its own over the window")
    bar_x, bar_y, bar_width, bar_height = bar
    expect(bar_y + bar_height == y and bar_x <= x and bar_x + bar_width >= x + width
           and TITLE_BAR_HEIGHT[0] <= bar_height <= TITLE_BAR_HEIGHT[1],
           "the title bar at %s does not sit on the window at %s" % (bar, (x, y, width, height)))
    s.expect_centred("at start-up")
    home, frame = s.window(), s.frame()
    placements = poll_until("where the window was shown", s.placements)
    expect(set(placements) == {frame},
           "the window moved after it was shown: %s, now %s" % (placements, frame))

    for what, request in s.stretch_requests():
        request()
        # Refused outright or undone by the game: either way, back home and staying there.
        for when in ("", " (still)"):
            poll_until("the window back at its own size and place after %s%s" % (what, when),
                       lambda: s.window() == home and s.frame() == frame
                       and not s.stretched())
            time.sleep(0.3)
        s.expect_centred("after %s" % what)
        s.wait_board(CLASSIC, "the board in its place after %s" % what)
    s.first_jump()


def scenario_launch(s):
    """Started as the desktop's app grid starts it, from its menu entry, the
    game gets the desktop's launch feedback (a start-up sequence, the busy
    pointer), which ends once the window shows, not by the desktop giving up
    on it. Without StartupNotify in the menu entry there is no feedback."""
    s.wait_board(CLASSIC, "the classic board")
    ours = [startup for startup in s.startups() if startup["name"] == "peg ondralo"]
    expect(ours, "the desktop began no start-up sequence for the game (seen: %s)" % s.startups())
    began = ours[-1]["began"]

    def ended():
        return [startup["ended"] for startup in s.startups()
                if startup["id"] == ours[-1]["id"] and startup["ended"] is not None]
    expect(poll(ended, timeout=max(0, began + LAUNCH_FEEDBACK - time.monotonic())),
           "the game's start-up sequence had not ended %d s after it began" % LAUNCH_FEEDBACK)


def scenario_centred(s):
    """Natively on Wayland, where the compositor alone places the window:
    with GNOME's "centre new windows" on, the window opens centred in the work
    area, its frame (Qt's own title bar) included, within 1 pixel."""
    s.wait_board(CLASSIC, "the classic board")
    x, y, width, height = s.frame()
    wx, wy, work_width, work_height = s.work_area()
    expect(abs(x - wx - (work_width - width) / 2) <= 1
           and abs(y - wy - (work_height - height) / 2) <= 1,
           "the window with its frame stands at %d,%d (%dx%d), not centred in the work area "
           "at %d,%d (%dx%d)" % (x, y, width, height, wx, wy, work_width, work_height))


SCENARIOS = {
    "centred": scenario_centred,
    "desktop": scenario_desktop,
    "launch": scenario_launch,
}
