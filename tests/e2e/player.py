"""The player: the game's window as a player sees and handles it.

Scenarios (scenarios.py, scenarios_x.py) act only through a Player: it moves
the pointer, presses and releases buttons, reads the game from screenshots,
and passes on what the display server tells and takes (the back end,
backend.py). Positions are worked out from the designed layout and the
window's place as the back end reports it, so one scenario serves every
server and every density.
"""

import os
import signal
import subprocess
import sys
import time

from common import WAIT, Failure, poll

# ---------------------------------------------------------------- the game

# The designed layout, in pixels at 12 twips per pixel.
CLIENT_WIDTH, CLIENT_HEIGHT = 508, 473
BACKGROUND = (224, 224, 224)
DIAGRAM_PICTURE = (352, 322)      # inside the diagram slot's 2-pixel frame
DIAGRAM_SIZE, DIAGRAM_PITCH = 134, 19
INSTRUCTIONS = (15, 2, 478, 302)  # left, top, width, height

# Hole index -> (row, column) on the 7 x 7 grid; 33..36 are the European extras.
HOLES = ([(0, c) for c in (2, 3, 4)] + [(1, c) for c in (2, 3, 4)]
         + [(r, c) for r in (2, 3, 4) for c in range(7)]
         + [(5, c) for c in (2, 3, 4)] + [(6, c) for c in (2, 3, 4)]
         + [(1, 1), (1, 5), (5, 1), (5, 5)])
HOLE_AT = {cell: hole for hole, cell in enumerate(HOLES)}
CENTRE = 16

# The stored solution of the classic board: 31 moves of (from, over, to).
SOLUTION_DIGITS = (
    "1415162722152021222322212524233229241724293031323229240815220003080510171724"
    "2929282727221515080306132020212222232412111009101126191212111002010000030807"
    "0809091011111825252423231609040916")
SOLUTION = [tuple(int(SOLUTION_DIGITS[6 * k + 2 * j:6 * k + 2 * j + 2]) for j in range(3))
            for k in range(31)]

CLASSIC = ["  ooo  ",
           "  ooo  ",
           "ooooooo",
           "ooo.ooo",
           "ooooooo",
           "  ooo  ",
           "  ooo  "]
BOARDS = {  # menu entry order in "Ricomincia": picture, peg colour
    "Schema classico": (CLASSIC, "green"),
    "Croce greca": (["  ooo  ",
                     "  o.o  ",
                     "ooo.ooo",
                     "o.....o",
                     "ooo.ooo",
                     "  o.o  ",
                     "  ooo  "], "blue"),
    "Croce latina": (["  ooo  ",
                      "  o.o  ",
                      "oo...oo",
                      "ooo.ooo",
                      "ooo.ooo",
                      "  ooo  ",
                      "  ooo  "], "olive"),
    "Schema europeo": (["  ooo  ",
                        " ooooo ",
                        "ooooooo",
                        "ooo.ooo",
                        "ooooooo",
                        " ooooo ",
                        "  ooo  "], "red"),
}
RICOMINCIA = list(BOARDS)

def with_hole(picture, changes):
    """picture with holes set: changes maps hole -> 'o' or '.'."""
    rows = [list(row) for row in picture]
    for hole, mark in changes.items():
        r, c = HOLES[hole]
        rows[r][c] = mark
    return ["".join(row) for row in rows]



# Drops the move rule refuses on the starting board: (from, to as grid cell
# (fractions allowed), button, why). Each leaves the board as it was.
REFUSED = [
    (13, (3, 3), 1, "three holes away"),
    (8, (3, 3), 2, "diagonal"),
    (15, (3, 3), 3, "next hole"),
    (28, (3, 3.5), 1, "in the gap between two holes"),
    (4, (1, 3), 1, "back on its own hole"),
    (27, (6.5, 6), 3, "off the board"),
]


def solution_position(moves):
    position = CLASSIC
    for start, over, end in SOLUTION[:moves]:
        position = with_hole(position, {start: ".", over: ".", end: "o"})
    return position


# The board after the first jump of a game: hole 4 over 9 into the centre.
FIRST_JUMP = with_hole(CLASSIC, {4: ".", 9: ".", CENTRE: "o"})


# ---------------------------------------------------------------- pixels

def hue(rgb):
    """The colour family of rgb, or None for greys."""
    r, g, b = rgb
    if max(rgb) - min(rgb) < 40:
        return None
    if g > r + 30 and g > b + 30:
        return "green"
    if r > g + 40 and r > b + 40:
        return "red"
    if b > r + 30 and b > g + 30:
        return "blue"
    if r > b + 40 and g > b + 40 and abs(r - g) < 50:
        return "olive"
    return "other"


def dark(rgb):
    return sum(rgb) < 3 * 110


def white(rgb):
    return min(rgb) >= 248


def arrowish(rgb):
    """The diagram arrow's light salmon core or its red edge."""
    r, g, b = rgb
    salmon = r > 200 and 90 < g < 210 and b < 200 and r - g > 40 and r - b > 40
    red = r > 110 and r - g > 60 and r - b > 60
    return salmon or red


def runs(flags, merge):
    """(start, end) of the runs of true flags, joining runs split by fewer than merge falses."""
    found = []
    for i, flag in enumerate(flags):
        if not flag:
            continue
        if found and i - found[-1][1] <= merge:
            found[-1][1] = i + 1
        else:
            found.append([i, i + 1])
    return [tuple(run) for run in found]


def repeats(shot, box):
    """(repeated, compared): how many pairs of neighbouring pixel rows, and of
    columns, of the screenshot inside box (left, top, right, bottom in screen
    pixels) are equal, out of how many pairs were compared. A line of one
    colour says nothing and is left out. A picture stretched from a smaller
    drawing repeats lines: by 1.25 one in five, by 2 every other one."""
    left, top, right, bottom = (int(round(v * shot.scale)) for v in box)
    stride = shot.pixel_width * 3
    rows = [shot.data[y * stride + left * 3:y * stride + right * 3] for y in range(top, bottom)]
    columns = [bytes(shot.data[y * stride + x * 3 + k] for y in range(top, bottom) for k in range(3))
               for x in range(left, right)]
    repeated = compared = 0
    for lines in (rows, columns):
        for a, b in zip(lines, lines[1:]):
            if len({a[i:i + 3] for i in range(0, len(a), 3)}) > 1:
                compared += 1
                repeated += a == b
    return repeated, compared



# ---------------------------------------------------------------- checks

def expect(condition, message):
    if not condition:
        raise Failure(message)


def show(picture):
    return "\n".join("  |%s|" % row for row in picture)


# ---------------------------------------------------------------- the player

class Player:
    """The game's window as a player sees and handles it, on one back end."""

    def __init__(self, backend, config, artifacts):
        self.backend = backend
        self.scale = backend.designed_pixel()
        self.artifacts = artifacts
        self.pointer = None
        self.find_window()
        self.move_pointer_away()

    def find_window(self):
        """Reads where the window is; the board is its lowest part, below the menu bar."""
        self.wx, self.wy, self.ww, self.wh = self.backend.window()
        self.cx = self.wx
        self.cy = self.wy + self.wh - CLIENT_HEIGHT * self.scale

    # -- geometry, in screen pixels

    def at(self, x, y):
        """A point given in designed client pixels."""
        return self.cx + x * self.scale, self.cy + y * self.scale

    def cell_centre(self, row, column):
        return self.at(40 + 55 * column, 60 + 55 * row)

    def hole_centre(self, hole):
        return self.cell_centre(*HOLES[hole])

    def diagram_cell(self, row, column):
        return self.at(DIAGRAM_PICTURE[0] + DIAGRAM_PITCH * column + 10,
                       DIAGRAM_PICTURE[1] + DIAGRAM_PITCH * row + 10)

    # -- the pointer

    def move(self, x, y):
        x, y = int(round(x)), int(round(y))
        if self.pointer != (x, y):
            self.backend.move(x, y)
            self.pointer = (x, y)

    def move_pointer_away(self):
        self.move(1, 1)

    def press(self, button):
        self.backend.press(button)

    def release(self, button):
        self.backend.release(button)

    def click(self, point, button=1):
        self.move(*point)
        self.press(button)
        self.release(button)

    def drag(self, hole, end, button=1):
        """Lifts the peg in hole, carries it to end and drops it there."""
        self.lift(hole, end, button)
        self.release(button)
        self.move_pointer_away()

    def lift(self, hole, end, button=1):
        """Presses on hole and moves to end in steps, with the button held,
        until the peg has been seen travelling: only then are press and motion
        known to have reached the game."""
        start = self.hole_centre(hole)
        self.move(*start)
        self.press(button)
        for i in range(1, 5):
            self.move(start[0] + (end[0] - start[0]) * i / 4, start[1] + (end[1] - start[1]) * i / 4)
        if self.pointer != tuple(int(round(v)) for v in start):
            self.wait("the peg from hole %d carried to %d,%d" % (hole, end[0], end[1]),
                      lambda shot: self.hole_state(shot, hole) == "."
                      and hue(shot.mean(*end, radius=2)) is not None)

    # -- the screen

    def shot(self):
        self.backend.check_game()
        return self.backend.shot()

    def poll(self, test, timeout):
        """(holds, shot): the first screenshot on which test(shot) holds, or
        the last one taken when timeout seconds have passed."""
        shots = []

        def holds():
            shots[:] = [self.shot()]
            return test(shots[0])
        return bool(poll(holds, timeout)), shots[0]

    def wait(self, what, test, timeout=WAIT):
        """The first screenshot on which test(shot) holds; fails after timeout seconds."""
        holds, shot = self.poll(test, timeout)
        if not holds:
            self.timed_out(shot, what)
        return shot

    def timed_out(self, shot, what):
        self.save(shot, what)
        raise Failure("timed out waiting for %s; board seen:\n%s" % (what, show(self.board(shot))))

    def save(self, shot, what):
        if not self.artifacts:
            return
        os.makedirs(self.artifacts, exist_ok=True)
        title = what.split("\n")[0].rstrip(":")
        name = "".join(ch if ch.isalnum() else "-" for ch in title)[:60]
        path = os.path.join(self.artifacts, name + ".png")
        subprocess.run(["convert", "ppm:-", path], input=shot.ppm, check=False)
        print("screenshot saved: %s" % path, file=sys.stderr)

    def save_screen(self, what):
        """Saves the screen as it is now, where the server can still show it."""
        try:
            shot = self.backend.shot()
        except (Failure, OSError, subprocess.CalledProcessError):
            return
        self.save(shot, what)

    # -- reading the game from a screenshot

    def hole_state(self, shot, hole):
        """'o' a peg, '.' an empty hole, ' ' no hole shown, '?' anything else."""
        colour = shot.mean(*self.hole_centre(hole), radius=2)
        if hue(colour):
            return "o"
        if max(colour) - min(colour) < 30:
            return " " if min(colour) > 205 else "."
        return "?"

    def board(self, shot):
        rows = [[" "] * 7 for _ in range(7)]
        for hole, (r, c) in enumerate(HOLES):
            rows[r][c] = self.hole_state(shot, hole)
        return ["".join(row) for row in rows]

    def peg_hues(self, shot):
        return {hue(shot.mean(*self.hole_centre(hole), radius=2))
                for hole in range(len(HOLES)) if self.hole_state(shot, hole) == "o"}

    def label_hue(self, shot):
        """The colour of the board label's text."""
        x0, y0 = self.at(120, 10)
        x1, y1 = self.at(291, 35)
        ink = [shot.px(x, y) for y in range(int(y0), int(y1)) for x in range(int(x0), int(x1))]
        ink.sort(key=lambda p: -sum(abs(p[k] - BACKGROUND[k]) for k in range(3)))
        strongest = ink[:20]
        return hue(tuple(sum(p[k] for p in strongest) / len(strongest) for k in range(3)))

    def grid(self, left, top, width, height, step=6):
        x0, y0 = self.at(left, top)
        x1, y1 = self.at(left + width, top + height)
        return [(x, y) for y in range(int(y0) + 1, int(y1) - 1, step)
                for x in range(int(x0) + 1, int(x1) - 1, step)]

    def instructions_white(self, shot):
        points = self.grid(*INSTRUCTIONS)
        return sum(white(shot.px(x, y)) for x, y in points) / len(points)

    def diagram_shown(self, shot):
        points = self.grid(DIAGRAM_PICTURE[0], DIAGRAM_PICTURE[1], DIAGRAM_SIZE, DIAGRAM_SIZE, 4)
        plain = sum(shot.px(x, y) == BACKGROUND for x, y in points)
        return plain < len(points) / 4

    def diagram_arrow_near(self, shot, row, column, reach=4):
        cx, cy = self.diagram_cell(row, column)
        reach = int(round(reach * self.scale))
        return sum(arrowish(shot.px(cx + dx, cy + dy))
                   for dx in range(-reach, reach + 1) for dy in range(-reach, reach + 1))

    def diagram_arrow_pixels(self, shot):
        x0, y0 = self.at(*DIAGRAM_PICTURE)
        x1, y1 = self.at(DIAGRAM_PICTURE[0] + DIAGRAM_SIZE, DIAGRAM_PICTURE[1] + DIAGRAM_SIZE)
        return sum(arrowish(shot.px(x, y)) for y in range(int(y0), int(y1))
                   for x in range(int(x0), int(x1)))

    def diagram_pegs(self, shot):
        """The classic board as the diagram draws it: 'o' where a cell holds a green ball."""
        rows = [[" "] * 7 for _ in range(7)]
        for hole, (r, c) in enumerate(HOLES[:33]):
            rows[r][c] = "o" if hue(shot.mean(*self.diagram_cell(r, c), radius=1)) == "green" else "."
        return ["".join(row) for row in rows]

    # -- the menu bar, found from the screen

    def menu_entries(self, shot):
        """(left, right) screen columns of each caption in the menu bar, left to right."""
        top, bottom = self.wy, int(self.cy)
        columns = [any(dark(shot.px(x, y)) for y in range(top, bottom))
                   for x in range(self.wx, self.wx + self.ww)]
        # Letters and words of one caption lie closer together than captions do.
        merge = max(4, (bottom - top) // 2)
        return [(self.wx + a, self.wx + b) for a, b in runs(columns, merge)]

    def menu_bar(self, count):
        """The menu bar's captions once there are count of them."""
        self.move_pointer_away()
        found = []

        def settled(shot):
            found[:] = self.menu_entries(shot)
            return len(found) == count
        try:
            self.wait("%d captions in the menu bar" % count, settled)
        except Failure as failure:
            raise Failure("%s (found %d: %s)" % (failure, len(found), found))
        return found

    def click_menu(self, index, count):
        """Clicks the index-th of count captions in the menu bar."""
        left, right = self.menu_bar(count)[index]
        self.click(((left + right) / 2, (self.wy + self.cy) / 2))
        self.move_pointer_away()

    def choose_board(self, name, entries_now):
        """Opens "Ricomincia" (the second caption) and clicks entry name of its menu."""
        caption, lines = self.open_ricomincia(entries_now)
        top, bottom = lines[RICOMINCIA.index(name)]
        self.click((caption[0] + 40 * self.scale, (top + bottom) / 2))
        self.move_pointer_away()

    def open_ricomincia(self, entries_now):
        """Opens "Ricomincia" with entries_now captions in the menu bar; its
        caption (left, right) and the (top, bottom) rows of its menu's lines."""
        caption = self.menu_bar(entries_now)[1]
        return caption, self.open_menu(caption, len(RICOMINCIA))

    def open_menu(self, caption, entries):
        """Clicks caption, a menu-bar caption that opens a menu, and returns the
        (top, bottom) screen rows of the menu's entries once all of them show.
        If no menu comes up, the click is made again, waiting longer each
        time: a busy machine may be slow to answer, and a click while the
        menu is coming up would close it again."""
        self.wait("no menu open", lambda shot: not self.menu_open(shot, caption))
        found = []

        def opened(shot):
            found[:] = self.menu_lines(shot, caption)
            return len(found) == entries
        patience, click, shot = 5, True, None

        def click_and_look():
            nonlocal patience, click, shot
            if click:
                self.click(((caption[0] + caption[1]) / 2, (self.wy + self.cy) / 2))
            holds, shot = self.poll(opened, patience)
            click = not self.menu_open(shot, caption)
            patience *= 2
            return holds
        if not poll(click_and_look, 2 * WAIT, interval=0):
            self.timed_out(shot, "a menu with %d entries" % entries)
        return found

    def menu_open(self, shot, caption):
        """Whether the menu of caption is open: the caption turns the highlight
        colour (a blue), its text white."""
        band = [shot.px(x, y) for x in range(caption[0], caption[1])
                for y in range(self.wy + 2, int(self.cy) - 2)]
        return sum(b > r + 60 for r, g, b in band) > len(band) / 4

    def menu_lines(self, shot, caption):
        """(top, bottom) screen rows of each line of text in the menu hanging
        from caption; [] while it is not open. The menu's left edge lies just
        left of its caption's text and its entries' text further right, so the
        screen column at the caption's first letter runs down the menu's white
        margin from just below the menu bar to the menu's lower border."""
        if not self.menu_open(shot, caption):
            return []
        margin = caption[0] + 1
        top = bottom = None
        for y in range(int(self.cy) - 2, int(self.cy + 150 * self.scale)):
            inside = min(shot.px(margin, y)) >= 252
            if inside and top is None:
                top = y
            elif not inside and top is not None:
                bottom = y
                break
        if bottom is None or top > self.cy + 8 * self.scale:
            return []
        text = range(margin, int(margin + 100 * self.scale))
        rows = [any(dark(shot.px(x, y)) for x in text) for y in range(top, bottom)]
        return [(top + a, top + b) for a, b in runs(rows, 2)]

    # -- waiting for the board

    def wait_board(self, picture, what, also=None):
        """Waits until the board reads as picture (and also(shot) holds)."""
        return self.wait("%s:\n%s" % (what, show(picture)),
                         lambda shot: self.board(shot) == picture and (also is None or also(shot)))

    def settle(self, what, test, quiet=0.3):
        """Waits for test to hold, then checks that it still holds a little
        later: for outcomes that look like nothing happened."""
        self.wait(what, test)
        time.sleep(quiet)
        return self.wait(what + " (still)", test, timeout=2)

    # -- what a player does again and again

    def refuse_drops(self):
        """Makes each drop of REFUSED on the starting board; each must leave it as it was."""
        for start, cell, button, why in REFUSED:
            self.drag(start, self.cell_centre(*cell), button)
            self.settle("a drop %s refused" % why, lambda shot: self.board(shot) == CLASSIC)

    def first_jump(self, button=1):
        """Jumps from hole 4 into the centre of the starting board."""
        self.drag(4, self.hole_centre(CENTRE), button)
        return self.wait_board(FIRST_JUMP, "the first jump")

    def play_solution(self, what, before_move=None, after_move=None):
        """Plays the stored solution from the starting board with the three
        buttons in turn, waiting for each position; before_move(k) and
        after_move(k) are called around move k (from 0). In the end the last
        peg has nowhere to go."""
        for k, (start, over, end) in enumerate(SOLUTION):
            if before_move:
                before_move(k)
            self.drag(start, self.hole_centre(end), 1 + k % 3)
            self.wait_board(solution_position(k + 1), "%s move %d" % (what, k + 1))
            if after_move:
                after_move(k)
        self.drag(CENTRE, self.hole_centre(4))
        self.settle("the solved board stays",
                    lambda shot: self.board(shot) == solution_position(31))

    def instructions_shown(self, shot):
        return self.instructions_white(shot) > 0.6

    def instructions_hidden(self, shot):
        return self.instructions_white(shot) < 0.15

    def open_instructions(self):
        """Clicks "Istruzioni" with the instructions closed; the screenshot once they show."""
        self.click_menu(0, 3)
        return self.wait("the instructions to open", self.instructions_shown)

    def close_instructions(self):
        """Clicks "Istruzioni" with the instructions open; the screenshot once they are gone."""
        self.click_menu(0, 3)
        return self.wait("the instructions to close", self.instructions_hidden)

    # -- what the server tells and takes

    def window(self):
        """(x, y, width, height) of the window's own area as the server reports it now."""
        return self.backend.window()

    def frame(self):
        """(x, y, width, height) of the window with its frame, in screen pixels."""
        return self.backend.frame()

    def expect_centred(self, when):
        """The window with its frame lies wholly inside the monitor the player
        uses, centred there."""
        x, y, width, height = self.frame()
        mx, my, monitor_width, monitor_height = self.monitor()
        expect(abs(x - mx - (monitor_width - width) / 2) <= 1
               and abs(y - my - (monitor_height - height) / 2) <= 1
               and mx <= x and x + width <= mx + monitor_width
               and my <= y and y + height <= my + monitor_height,
               "%s the window with its frame stands at %d,%d (%dx%d), not centred on the "
               "monitor at %d,%d (%dx%d)" % (when, x, y, width, height, mx, my, monitor_width,
                                            monitor_height))

    def monitor(self):
        """(x, y, width, height) of the monitor the player uses, in screen pixels."""
        return self.backend.monitor()

    def work_area(self):
        """(x, y, width, height) of the work area of the window's monitor, as
        the desktop reports it (GNOME: below its top bar)."""
        return self.backend.work_area()

    def move_to_primary(self):
        """Moves the window to the primary monitor, as the player does with
        the desktop's keys, and finds it there."""
        self.backend.move_to_primary()
        self.find_window()
        self.move_pointer_away()

    def game_output(self):
        """What the game has written on its standard error so far."""
        return self.backend.log("game.log")

    def wait_beeps(self, count, when):
        """Waits until count beeps have been heard since the game first
        started; fails at once on one more."""
        heard = []

        def enough():
            heard[:] = [self.backend.beeps()]
            expect(heard[0] <= count, "%d beeps %s, expected %d" % (heard[0], when, count))
            return heard[0] == count
        if not poll(enough):
            raise Failure("%d beeps %s after %d s, expected %d" % (heard[0], when, WAIT, count))

    def expect_beeps(self, count, when):
        """Checks that count beeps, no more, have been heard, once every beep
        sounded by now has had time to arrive."""
        self.wait_beeps(count, when)
        heard = self.backend.beeps(settle=True)
        expect(heard == count, "%d beeps %s, expected %d" % (heard, when, count))

    def wait_exit(self):
        """The game's exit code once it has ended by itself."""
        return self.backend.wait_exit(WAIT)

    def restart(self):
        """Starts the game again once it has ended, and finds its window."""
        self.backend.restart()
        self.find_window()
        # The pointer stays where it was: a synchronous move to where it
        # already is would wait for motion that never comes.
        self.move_pointer_away()
    # -- what a desktop's compositor tells and takes (the KWin back ends, backend_kwin.py)

    def title_bar(self):
        """(x, y, width, height) of the title bar the compositor draws above
        the window, as it reports it; None where it draws none."""
        return self.backend.title_bar()

    def stretch_requests(self):
        """(what, request) for each way the player or the desktop has to make
        the window bigger; request() makes it."""
        def made(request):
            def make():
                request()
                self.pointer = None  # it may have moved the pointer
            return make
        return [(what, made(request)) for what, request in self.backend.stretch_requests()]

    def stretched(self):
        """Whether the compositor holds the window full-screen or maximised."""
        return self.backend.stretched()

    def startups(self):
        """The start-up sequences (launch feedback) the desktop has seen: id,
        name, wmclass, and when each began and ended on time.monotonic()'s
        clock (None while it lasts)."""
        return self.backend.startups()

    # -- the sound server's troubles (sound.py)

    def sounds(self):
        """How many beeps the sound server has played, once every beep sounded
        by now has had time to arrive. Where the sound server is the only way
        to hear the game, beeps() counts the same; on X it counts the XKB bell
        notifications."""
        return self.backend.sound.beeps(settle=True)

    def stall_sound(self):
        """Stops the sound server's process that the game talks to (SIGSTOP)."""
        self.backend.sound.stall()

    def resume_sound(self):
        self.backend.sound.resume()

    def restart_sound(self):
        """Ends the sound server and starts a new one on the same socket."""
        self.backend.sound.restart()

    def start_sound(self):
        """Starts the sound server of a run whose game started without one."""
        self.backend.sound.start_late()

    def sound_client_pids(self):
        """The process ids of the sound server's clients now."""
        return self.backend.sound.client_pids()

    def sound_helpers(self):
        """{pid: state} of the game's sound helper processes; "Z" is a zombie."""
        return self.backend.sound_helpers()

    def kill_sound_helper(self, pid):
        """Kills a sound helper of the game as a crash would end it."""
        os.kill(pid, signal.SIGKILL)

    # -- what an X desktop tells and takes (the X back ends, backend_x.py)

    def manager(self):
        """The window manager's name; None on a bare X server."""
        return self.backend.manager

    def window_property(self, name):
        """The window's property as xprop prints it."""
        return self.backend.property(name)

    def window_state(self):
        """The atoms in the window's _NET_WM_STATE."""
        return self.backend.state()

    def placements(self):
        """Where the window with its frame stood each time the server reported
        it, from its first mapping on."""
        return self.backend.mapped_placements()

    def ask_state(self, action):
        """A _NET_WM_STATE request, as a pager sends it: "add,fullscreen"..."""
        self.backend.ask_state(action)

    def resize_from_outside(self, width, height):
        self.backend.resize_from_outside(width, height)

    def close_from_outside(self):
        """WM_DELETE_WINDOW through the window manager, as its close button sends it."""
        self.backend.close_window()

    def destroy_from_outside(self):
        """XDestroyWindow by another client."""
        self.backend.destroy_window()

    def desktop_handles_bell(self, handles):
        """Turns XKB's AudibleBell control off (handles) or on, as a desktop
        that plays the bell itself does at its start and at its end."""
        self.backend.audible_bell(not handles)

    def set_bell_volume(self, percent):
        """Sets the bell's volume, as `xset b PERCENT` does; 0 is `xset b off`."""
        self.backend.set_bell_volume(percent)

    # -- what a stand-in window manager tells and does (StandinBackend, backend_x.py)

    def manager_report(self, kinds, deadline):
        """The manager's first report of one of kinds ("frame-request",
        "managed", "pong", "shown") since the game started, as (kind, window,
        time); waits for it until deadline, on time.monotonic()'s clock, and
        gives None if none came by then."""
        return self.backend.manager_report(kinds, deadline)

    def manager_reports(self, kind):
        """The reports of kind since the game started, as far as they have come."""
        return self.backend.reports(kind)

    def marked_by_manager(self):
        """The atoms the manager put in the window's _NET_WM_STATE as it took it in."""
        return self.backend.marked

    def window_held(self):
        """Whether the manager holds the window without showing it."""
        return self.backend.held()

    def show_held_window(self):
        """Has the manager show the window it holds, as the player would call it up."""
        self.backend.show_held()
