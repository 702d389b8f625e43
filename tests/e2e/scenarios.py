"""The end-to-end scenarios: what a player does and sees.

A scenario is a function of a Player. It moves the pointer, presses and
releases buttons and reads the game from screenshots, always through the
Player, which reaches the display server only through its back end
(backends.py). Positions are worked out from the designed layout and the
window's place as the back end reports it, so one scenario serves every
server and every density.
"""

import os
import subprocess
import sys
import time

from backends import Failure, poll_until

# Seconds to wait for what the game shows next. Passing runs never wait this
# long; a busy machine can take many seconds to answer an event.
WAIT = 60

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


def solution_position(moves):
    position = CLASSIC
    for start, over, end in SOLUTION[:moves]:
        position = with_hole(position, {start: ".", over: ".", end: "o"})
    return position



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



# ---------------------------------------------------------------- the player

class Player:
    """The game's window as a player sees and handles it, on one back end."""

    def __init__(self, backend, config, artifacts):
        self.backend = backend
        self.scale = config.scale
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
        the last one taken when timeout seconds have passed. Polls quickly at
        first, then less often, so that a long wait leaves the machine to the
        game."""
        deadline = time.time() + timeout
        interval = 0.05
        while True:
            shot = self.shot()
            if test(shot):
                return True, shot
            if time.time() > deadline:
                return False, shot
            time.sleep(interval)
            interval = min(0.5, interval * 1.5)

    def wait(self, what, test, timeout=WAIT):
        """The first screenshot on which test(shot) holds; fails after timeout seconds."""
        holds, shot = self.poll(test, timeout)
        if not holds:
            self.timed_out(shot, what)
        return shot

    def timed_out(self, shot, what):
        self.save(shot, what)
        raise Failure("timed out waiting for %s; board seen:\n%s"
                      % (what, "\n".join("  |%s|" % row for row in self.board(shot))))

    def save(self, shot, what):
        if not self.artifacts:
            return
        os.makedirs(self.artifacts, exist_ok=True)
        title = what.split("\n")[0].rstrip(":")
        name = "".join(ch if ch.isalnum() else "-" for ch in title)[:60]
        path = os.path.join(self.artifacts, name + ".png")
        subprocess.run(["convert", "ppm:-", path], input=shot.ppm, check=False)
        print("screenshot saved: %s" % path, file=sys.stderr)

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
        deadline = time.time() + 2 * WAIT
        patience = 5
        click = True
        while True:
            if click:
                self.click(((caption[0] + caption[1]) / 2, (self.wy + self.cy) / 2))
            holds, shot = self.poll(opened, patience)
            if holds:
                return found
            if time.time() > deadline:
                self.timed_out(shot, "a menu with %d entries" % entries)
            click = not self.menu_open(shot, caption)
            patience *= 2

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


# ---------------------------------------------------------------- checks

def expect(condition, message):
    if not condition:
        raise Failure(message)


def show(picture):
    return "\n".join("  |%s|" % row for row in picture)


def wait_board(s, picture, what, also=None):
    """Waits until the board reads as picture (and also(shot) holds)."""
    return s.wait("%s:\n%s" % (what, show(picture)),
                  lambda shot: s.board(shot) == picture and (also is None or also(shot)))


def settle(s, what, test, quiet=0.3):
    """Waits for test to hold, then checks that it still holds a little later:
    for outcomes that look like nothing happened."""
    s.wait(what, test)
    time.sleep(quiet)
    return s.wait(what + " (still)", test, timeout=2)


# ---------------------------------------------------------------- scenarios

def scenario_startup(s):
    expect(abs(s.ww - CLIENT_WIDTH * s.scale) <= 1,
           "window %d pixels wide, expected %g" % (s.ww, CLIENT_WIDTH * s.scale))
    x, y, width, height = s.backend.frame()
    screen_width, screen_height = s.backend.screen
    expect(abs(x - (screen_width - width) / 2) <= 1 and abs(y - (screen_height - height) / 2) <= 1,
           "window with its frame at %d,%d (%dx%d) is not centred" % (x, y, width, height))
    shot = wait_board(s, CLASSIC, "the classic board at start-up")
    expect(s.peg_hues(shot) == {"green"}, "start-up pegs are %s" % s.peg_hues(shot))
    expect(s.label_hue(shot) == "green", "board label in %s" % s.label_hue(shot))
    expect(not s.diagram_shown(shot), "the solution diagram shows at start-up")
    expect(s.instructions_white(shot) < 0.15, "the instructions show at start-up")
    expect(shot.mean(*s.at(395, 25), radius=3) != BACKGROUND, "no logo")
    s.menu_bar(3)  # Istruzioni, Ricomincia, Soluzione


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


def scenario_freeplay(s):
    wait_board(s, CLASSIC, "the classic board")
    for start, cell, button, why in REFUSED:
        s.drag(start, s.cell_centre(*cell), button)
        settle(s, "a drop %s refused" % why, lambda shot: s.board(shot) == CLASSIC)

    # Jumps, with the right and the middle button; after the first, a jump
    # over the hole it emptied, and at the end a drop on a peg, are refused.
    board = CLASSIC
    for start, over, end, button in [(4, 9, 16, 3), (1, 4, 9, 1), (11, 10, 9, 2), (28, 23, 16, 1)]:
        s.drag(start, s.hole_centre(end), button)
        if board[HOLES[over][0]][HOLES[over][1]] == "o" and board[HOLES[end][0]][HOLES[end][1]] == ".":
            board = with_hole(board, {start: ".", over: ".", end: "o"})
            wait_board(s, board, "the jump %d over %d into %d" % (start, over, end))
        else:
            settle(s, "the drop %d over %d into %d refused" % (start, over, end),
                   lambda shot: s.board(shot) == board)


def scenario_boards(s):
    board = with_hole(CLASSIC, {4: ".", 9: ".", 16: "o"})
    s.drag(4, s.hole_centre(16))
    wait_board(s, board, "a jump before the board changes")
    entries = 3
    for name in ["Croce greca", "Croce latina", "Schema europeo", "Schema classico"]:
        picture, colour = BOARDS[name]
        s.choose_board(name, entries)
        shot = wait_board(s, picture, name)
        expect(s.peg_hues(shot) == {colour}, "%s pegs are %s" % (name, s.peg_hues(shot)))
        shot = s.wait("the %s label" % colour, lambda shot: s.label_hue(shot) == colour)
        entries = 3 if name == "Schema classico" else 2  # "Soluzione" only on the classic board
        s.menu_bar(entries)
    # A jump on the European board across one of its own corner holes.
    s.choose_board("Schema europeo", 3)
    europe = BOARDS["Schema europeo"][0]
    wait_board(s, europe, "the European board again")
    s.drag(4, s.hole_centre(CENTRE), 3)
    europe = with_hole(europe, {4: ".", 9: ".", 16: "o"})
    wait_board(s, europe, "a jump on the European board")
    s.drag(33, s.hole_centre(4), 2)  # r1c1 over r1c2 into r1c3
    wait_board(s, with_hole(europe, {33: ".", 3: ".", 4: "o"}), "a jump from a corner hole")


def scenario_solution(s):
    wait_board(s, CLASSIC, "the classic board")
    soluzione = s.menu_bar(3)[2]
    s.click_menu(2, 3)
    s.wait("diagram 1", s.diagram_shown)
    esci = s.menu_bar(3)[2]
    expect(esci[1] - esci[0] > soluzione[1] - soluzione[0],
           "the third caption did not become the longer \"Esci da Soluzione\"")

    # A legal jump that is not the stored move is ignored in guided mode.
    s.drag(4, s.hole_centre(CENTRE), 1)
    settle(s, "another jump ignored in guided mode", lambda shot: s.board(shot) == CLASSIC)

    for k, (start, over, end) in enumerate(SOLUTION):
        wait_diagram(s, k)
        s.drag(start, s.hole_centre(end), 1 + k % 3)
        wait_board(s, solution_position(k + 1), "move %d of the solution" % (k + 1))
    shot = wait_diagram(s, 31)
    expect(s.board(shot) == with_hole([row.replace("o", ".") for row in CLASSIC], {CENTRE: "o"}),
           "not one peg in the centre")
    # The last peg has nowhere to go.
    s.drag(CENTRE, s.hole_centre(4), 1)
    settle(s, "the solved board stays", lambda shot: s.board(shot) == solution_position(31))

    s.click_menu(2, 3)  # "Esci da Soluzione"
    wait_board(s, CLASSIC, "a fresh classic game", also=lambda shot: not s.diagram_shown(shot))
    after = s.menu_bar(3)[2]
    expect(after[1] - after[0] == soluzione[1] - soluzione[0], "\"Soluzione\" not offered again")


def wait_diagram(s, moves):
    """Waits for the diagram of the position after moves moves; fails with what is wrong."""
    problem = []

    def right(shot):
        try:
            check_diagram(s, shot, moves)
            return True
        except Failure as failure:
            problem[:] = [str(failure)]
            return False
    try:
        return s.wait("diagram %d" % (moves + 1), right)
    except Failure:
        raise Failure(problem[0])


def check_diagram(s, shot, moves):
    """The diagram after moves moves: the position, and an arrow for the next move."""
    position = solution_position(moves)
    if moves < 31:
        start, over, end = SOLUTION[moves]
        expect(s.diagram_arrow_near(shot, *HOLES[over]) >= 3,
               "diagram %d: no arrow across hole %d" % (moves + 1, over))
        expect(s.diagram_arrow_near(shot, *HOLES[end]) >= 2,
               "diagram %d: no arrow pointing at hole %d" % (moves + 1, end))
        covered = {start, over, end}
    else:
        expect(s.diagram_arrow_pixels(shot) == 0, "diagram 32 has an arrow")
        covered = set()
    drawn = s.diagram_pegs(shot)
    for hole, (r, c) in enumerate(HOLES[:33]):
        if hole not in covered:
            expect(drawn[r][c] == position[r][c],
                   "diagram %d shows hole %d as %r:\n%s\nexpected\n%s"
                   % (moves + 1, hole, drawn[r][c], show(drawn), show(position)))


def scenario_instructions(s):
    wait_board(s, CLASSIC, "the classic board")
    shown = lambda shot: s.instructions_white(shot) > 0.6
    hidden = lambda shot: s.instructions_white(shot) < 0.15

    s.click_menu(0, 3)
    shot = s.wait("the instructions to open", shown)
    expect(s.board(shot)[5:] == CLASSIC[5:], "rows r5 and r6 covered by the instructions")
    s.click_menu(0, 3)
    s.wait("the instructions to close again", hidden)

    # A press on the picture, over a peg, closes it and lifts nothing.
    s.click_menu(0, 3)
    s.wait("the instructions to open", shown)
    s.click(s.hole_centre(9), 3)
    s.move_pointer_away()
    settle(s, "the instructions closed by a press", lambda shot: hidden(shot)
           and s.board(shot) == CLASSIC)

    # Pegs below it still move, drawn above it while they travel; it stays open.
    s.click_menu(0, 3)
    s.wait("the instructions to open", shown)
    s.drag(30, s.hole_centre(22))  # onto a covered peg: refused
    settle(s, "a drag from below the open instructions refused",
           lambda shot: shown(shot) and s.board(shot)[5:] == CLASSIC[5:])
    s.click_menu(0, 3)
    s.wait("the instructions to close", hidden)
    expect(s.board(s.shot()) == CLASSIC, "the board changed under the instructions")

    # The press that closes it holds the pointer until its button is up: a
    # second button pressed on a peg meanwhile lifts nothing, and the next
    # drag finds every peg where it was.
    s.click_menu(0, 3)
    s.wait("the instructions to open", shown)
    s.move(*s.hole_centre(8))
    s.press(2)
    s.wait("the instructions closed by a middle press", hidden)
    s.move(*s.hole_centre(22))
    s.press(1)
    s.move(*s.hole_centre(24))
    s.release(1)
    s.release(2)
    s.move_pointer_away()
    settle(s, "no peg lifted by a second button", lambda shot: s.board(shot) == CLASSIC)
    s.drag(4, s.hole_centre(CENTRE))
    wait_board(s, with_hole(CLASSIC, {4: ".", 9: ".", 16: "o"}), "a jump after the two-button press")
    s.click_menu(0, 3)  # Ricomincia below expects the classic board's three captions
    s.wait("the instructions to open", shown)

    # A board change closes it too.
    s.choose_board("Croce greca", 3)
    wait_board(s, BOARDS["Croce greca"][0], "the Greek cross, instructions closed", also=hidden)


def scenario_crisp(s):
    """Pictures are drawn at the display's own pixel ratio: pegs, an empty
    hole and the instructions' text repeat hardly a pixel row or column, as a
    picture stretched from its designed size would."""
    shot = wait_board(s, CLASSIC, "the classic board")
    # Squares inside the balls of a few pegs and inside the centre's hollow.
    centres = [s.hole_centre(hole) for hole in (0, 9, 16, 20, 32)]
    half = 12 * s.scale
    pieces = [(x - half, y - half, x + half, y + half) for x, y in centres]
    check_crisp("the pegs and the empty hole", shot, pieces)

    s.click_menu(0, 3)
    shot = s.wait("the instructions to open", lambda shot: s.instructions_white(shot) > 0.6)
    # The body text, lines 2 to 11.
    check_crisp("the instructions' text", shot, [s.at(31, 46) + s.at(470, 285)])


def check_crisp(what, shot, boxes):
    repeated = compared = 0
    for box in boxes:
        r, c = repeats(shot, box)
        repeated += r
        compared += c
    expect(compared > 0, "%s: nothing drawn" % what)
    expect(repeated <= compared / 10, "%s drawn stretched: %d of %d pixel rows and columns "
           "repeat their neighbour" % (what, repeated, compared))


# ---------------------------------------------------------------- the window on an X desktop
# These read what the X server reports, through the X back ends' own calls.

STRETCHED = {"_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_MAXIMIZED_VERT",
             "_NET_WM_STATE_MAXIMIZED_HORZ"}


def expect_centred(s, when):
    x, y, width, height = s.backend.frame()
    screen_width, screen_height = s.backend.screen
    expect(abs(x - (screen_width - width) / 2) <= 1 and abs(y - (screen_height - height) / 2) <= 1,
           "%s the window with its frame stands at %d,%d (%dx%d), not centred"
           % (when, x, y, width, height))


def scenario_placement(s):
    b = s.backend
    wait_board(s, CLASSIC, "the classic board")
    expect_centred(s, "at start-up")
    expect(abs(s.ww - CLIENT_WIDTH * s.scale) <= 1,
           "window %d pixels wide, expected %g" % (s.ww, CLIENT_WIDTH * s.scale))
    # Shown where it stays: the server never moved or resized it after mapping it.
    frame = b.frame()
    placements = poll_until("the window's mapping in the server's log", b.mapped_placements)
    expect(set(placements) == {frame},
           "the window jumped after it was shown: %s, now %s" % (placements, frame))

    hints = b.property("WM_NORMAL_HINTS")
    size = "%d by %d" % (s.ww, s.wh)
    expect("minimum size: " + size in hints and "maximum size: " + size in hints,
           "size hints are not %s at least and at most:\n%s" % (size, hints))
    expect(b.property("WM_CLASS").endswith('"peg-ondralo", "peg-ondralo"'),
           "WM_CLASS is %s, not the menu entry's" % b.property("WM_CLASS"))
    expect("Icon (48 x 48)" in b.property("_NET_WM_ICON"), "no 48 x 48 _NET_WM_ICON")
    if b.manager:
        actions = b.property("_NET_WM_ALLOWED_ACTIONS")
        expect("=" in actions, "%s names no allowed actions" % b.manager)
        for refused in ("_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                        "_NET_WM_ACTION_MAXIMIZE_VERT"):
            expect(refused not in actions, "%s offers %s" % (b.manager, refused))


def scenario_fixedsize(s):
    """Requests to make the window bigger leave it, or soon bring it back, at
    its own size and place, and the game plays on."""
    b = s.backend
    wait_board(s, CLASSIC, "the classic board")
    home, frame = b.window(), b.frame()

    # Whether a request has taken effect, given how many placements the server
    # had reported before it.
    def moved(seen):
        # The server reported the window elsewhere or at another size: the request took effect.
        return any(p != frame for p in b.mapped_placements()[seen:])

    def handled(seen):
        # A manager takes requests in order: once a later one shows, the earlier was handled.
        b.ask_state("add,above")
        poll_until("%s to take a later request" % b.manager,
                   lambda: "_NET_WM_STATE_ABOVE" in b.state())
        b.ask_state("remove,above")
        return True

    requests = [("a resize by another client", lambda: b.resize_from_outside(1000, 900),
                 handled if b.manager else moved)]
    if b.manager:
        requests = [
            ("a full-screen request", lambda: b.ask_state("add,fullscreen"), moved),
            ("a maximize request", lambda: b.ask_state("add,maximized_vert,maximized_horz"),
             handled),
        ] + requests
    for what, ask, taken in requests:
        seen = len(poll_until("the window's mapping in the server's log", b.mapped_placements))
        ask()
        poll_until("%s to reach the window" % what, lambda: taken(seen))
        poll_until("the window back at its own size and place after %s" % what,
                   lambda: b.window() == home and not b.state() & STRETCHED)
        expect_centred(s, "after %s" % what)
        wait_board(s, CLASSIC, "the board in its place after %s" % what)
    s.drag(4, s.hole_centre(CENTRE))
    wait_board(s, with_hole(CLASSIC, {4: ".", 9: ".", 16: "o"}), "a jump after the requests")


def lift_a_peg(s):
    s.lift(4, s.cell_centre(2, 3.5))


def open_a_menu(s):
    s.open_ricomincia(3)


def ending(s, how, end):
    """Ends the game with end() at rest, mid-drag and with a menu open; it
    must exit with code 0 each time."""
    b = s.backend
    for i, (state, prepare) in enumerate([("at rest", lambda s: None), ("mid-drag", lift_a_peg),
                                          ("with a menu open", open_a_menu)]):
        if i:
            b.restart()
            s.find_window()
            s.move_pointer_away()
        wait_board(s, CLASSIC, "the classic board before %s %s" % (how, state))
        prepare(s)
        end()
        code = b.wait_exit(timeout=WAIT)
        expect(code == 0, "%s %s: the game exited with %s" % (how, state, code))
        if state == "mid-drag":
            s.release(1)


def scenario_close(s):
    ending(s, "WM_DELETE_WINDOW", s.backend.close_window)


def scenario_destroy(s):
    ending(s, "the window destroyed", s.backend.destroy_window)


def wait_bells(s, count, what):
    """Waits for the X bell's count-th ring; fails at once on a ring too many."""
    def rung():
        heard = s.backend.bells()
        expect(heard <= count, "%d bells by %s, expected %d" % (heard, what, count))
        return heard == count
    poll_until("%d bells by %s (heard %d)" % (count, what, s.backend.bells()), rung)


def scenario_bells(s):
    """The X bell rings once for every jump made, in free play and in guided
    mode, and at no other time. A ring reaches the server before the jump is
    painted, so the count read once a jump is seen includes every ring before."""
    wait_board(s, CLASSIC, "the classic board")
    expect(s.backend.bells() == 0, "the bell rang at start-up")
    for start, cell, button, why in REFUSED:
        s.drag(start, s.cell_centre(*cell), button)
        settle(s, "a drop %s refused" % why, lambda shot: s.board(shot) == CLASSIC)

    for k, (start, over, end) in enumerate(SOLUTION):
        s.drag(start, s.hole_centre(end), 1 + k % 3)
        wait_board(s, solution_position(k + 1), "free move %d of the solution" % (k + 1))
        wait_bells(s, k + 1, "free move %d" % (k + 1))
    s.drag(CENTRE, s.hole_centre(4))
    settle(s, "the solved board stays", lambda shot: s.board(shot) == solution_position(31))

    s.click_menu(2, 3)  # "Soluzione"
    s.wait("diagram 1", s.diagram_shown)
    wait_board(s, CLASSIC, "the classic board in guided mode")
    s.drag(4, s.hole_centre(CENTRE))
    settle(s, "another jump ignored in guided mode", lambda shot: s.board(shot) == CLASSIC)
    for k, (start, over, end) in enumerate(SOLUTION):
        s.drag(start, s.hole_centre(end), 1 + k % 3)
        wait_board(s, solution_position(k + 1), "guided move %d" % (k + 1))
        wait_bells(s, 31 + k + 1, "guided move %d" % (k + 1))
    s.drag(CENTRE, s.hole_centre(4))
    settle(s, "the solved board stays", lambda shot: s.board(shot) == solution_position(31))
    expect(s.backend.bells() == 62, "%d bells in the end, expected 62" % s.backend.bells())


# ---------------------------------------------------------------- the beep from a sound server

def scenario_sound(s):
    """Each move made beeps once, as the player hears it from the sound
    server; refused drops and jumps that guided mode ignores are silent.
    A beep may take a while to be heard: each count waits for that."""
    def beeps(count, when):
        heard = s.backend.bells()
        expect(heard == count, "%d beeps %s, not %d" % (heard, when, count))

    wait_board(s, CLASSIC, "the classic board")
    beeps(0, "at start-up")
    s.drag(13, s.hole_centre(CENTRE))
    settle(s, "a drop three holes away refused", lambda shot: s.board(shot) == CLASSIC)
    beeps(0, "after a refused drop")
    s.drag(4, s.hole_centre(CENTRE))
    wait_board(s, with_hole(CLASSIC, {4: ".", 9: ".", 16: "o"}), "a jump")
    beeps(1, "after a jump")

    s.click_menu(2, 3)  # "Soluzione": a fresh classic game
    wait_board(s, CLASSIC, "guided mode", also=s.diagram_shown)
    s.drag(4, s.hole_centre(CENTRE))
    settle(s, "a jump ignored in guided mode", lambda shot: s.board(shot) == CLASSIC)
    beeps(1, "after a jump that guided mode ignores")
    start, _, end = SOLUTION[0]
    s.drag(start, s.hole_centre(end))
    wait_board(s, solution_position(1), "move 1 of the solution")
    beeps(2, "after the first move of the solution")


def scenario_nosound(s):
    """Without a sound server the game plays on as ever: no dialog, and not
    a word on its output for the beeps it cannot sound."""
    wait_board(s, CLASSIC, "the classic board")
    said = s.backend.log("game.log")
    board = with_hole(CLASSIC, {4: ".", 9: ".", 16: "o"})
    s.drag(4, s.hole_centre(CENTRE))
    wait_board(s, board, "the first jump")
    s.drag(28, s.hole_centre(CENTRE))
    settle(s, "a drop on a peg refused", lambda shot: s.board(shot) == board)
    board = with_hole(board, {11: ".", 10: ".", 9: "o"})
    s.drag(11, s.hole_centre(9))
    wait_board(s, board, "the second jump")
    expect(s.backend.log("game.log") == said,
           "the game wrote while it played:\n%s" % s.backend.log("game.log")[len(said):])


SCENARIOS = {
    "startup": scenario_startup,
    "freeplay": scenario_freeplay,
    "boards": scenario_boards,
    "solution": scenario_solution,
    "instructions": scenario_instructions,
    "crisp": scenario_crisp,
    "placement": scenario_placement,
    "fixedsize": scenario_fixedsize,
    "close": scenario_close,
    "destroy": scenario_destroy,
    "bells": scenario_bells,
    "sound": scenario_sound,
    "nosound": scenario_nosound,
}


