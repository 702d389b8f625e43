"""The end-to-end scenarios every display server plays: what a player does
and sees, through the Player (player.py). Scenarios that need an X desktop
are in scenarios_x.py; which scenario runs where is in matrix.py."""

from common import Failure
from player import (BACKGROUND, BOARDS, CENTRE, CLASSIC, CLIENT_WIDTH, FIRST_JUMP, HOLES, SOLUTION,
                    expect, repeats, show, solution_position, with_hole)


def scenario_startup(s):
    expect(abs(s.ww - CLIENT_WIDTH * s.scale) <= 1,
           "window %d pixels wide, expected %g" % (s.ww, CLIENT_WIDTH * s.scale))
    s.expect_centred("at start-up")
    shot = s.wait_board(CLASSIC, "the classic board at start-up")
    expect(s.peg_hues(shot) == {"green"}, "start-up pegs are %s" % s.peg_hues(shot))
    expect(s.label_hue(shot) == "green", "board label in %s" % s.label_hue(shot))
    expect(not s.diagram_shown(shot), "the solution diagram shows at start-up")
    expect(s.instructions_white(shot) < 0.15, "the instructions show at start-up")
    expect(shot.mean(*s.at(395, 25), radius=3) != BACKGROUND, "no logo")
    s.menu_bar(3)  # Istruzioni, Ricomincia, Soluzione


def scenario_freeplay(s):
    s.wait_board(CLASSIC, "the classic board")
    s.refuse_drops()

    # Jumps, with the right and the middle button; after the first, a jump
    # over the hole it emptied, and at the end a drop on a peg, are refused.
    board = CLASSIC
    for start, over, end, button in [(4, 9, 16, 3), (1, 4, 9, 1), (11, 10, 9, 2), (28, 23, 16, 1)]:
        s.drag(start, s.hole_centre(end), button)
        if board[HOLES[over][0]][HOLES[over][1]] == "o" and board[HOLES[end][0]][HOLES[end][1]] == ".":
            board = with_hole(board, {start: ".", over: ".", end: "o"})
            s.wait_board(board, "the jump %d over %d into %d" % (start, over, end))
        else:
            s.settle("the drop %d over %d into %d refused" % (start, over, end),
                     lambda shot: s.board(shot) == board)


def scenario_boards(s):
    s.first_jump()
    entries = 3
    for name in ["Croce greca", "Croce latina", "Schema europeo", "Schema classico"]:
        picture, colour = BOARDS[name]
        s.choose_board(name, entries)
        shot = s.wait_board(picture, name)
        expect(s.peg_hues(shot) == {colour}, "%s pegs are %s" % (name, s.peg_hues(shot)))
        shot = s.wait("the %s label" % colour, lambda shot: s.label_hue(shot) == colour)
        entries = 3 if name == "Schema classico" else 2  # "Soluzione" only on the classic board
        s.menu_bar(entries)
    # A jump on the European board across one of its own corner holes.
    s.choose_board("Schema europeo", 3)
    europe = BOARDS["Schema europeo"][0]
    s.wait_board(europe, "the European board again")
    s.drag(4, s.hole_centre(CENTRE), 3)
    europe = with_hole(europe, {4: ".", 9: ".", CENTRE: "o"})
    s.wait_board(europe, "a jump on the European board")
    s.drag(33, s.hole_centre(4), 2)  # r1c1 over r1c2 into r1c3
    s.wait_board(with_hole(europe, {33: ".", 3: ".", 4: "o"}), "a jump from a corner hole")


def scenario_solution(s):
    s.wait_board(CLASSIC, "the classic board")
    soluzione = s.menu_bar(3)[2]
    s.click_menu(2, 3)
    s.wait("diagram 1", s.diagram_shown)
    esci = s.menu_bar(3)[2]
    expect(esci[1] - esci[0] > soluzione[1] - soluzione[0],
           "the third caption did not become the longer \"Esci da Soluzione\"")

    # A legal jump that is not the stored move is ignored in guided mode.
    s.drag(4, s.hole_centre(CENTRE), 1)
    s.settle("another jump ignored in guided mode", lambda shot: s.board(shot) == CLASSIC)

    s.play_solution("guided", before_move=lambda k: wait_diagram(s, k))
    shot = wait_diagram(s, 31)
    expect(s.board(shot) == with_hole([row.replace("o", ".") for row in CLASSIC], {CENTRE: "o"}),
           "not one peg in the centre")

    s.click_menu(2, 3)  # "Esci da Soluzione"
    s.wait_board(CLASSIC, "a fresh classic game", also=lambda shot: not s.diagram_shown(shot))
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
    s.wait_board(CLASSIC, "the classic board")
    shown, hidden = s.instructions_shown, s.instructions_hidden

    shot = s.open_instructions()
    expect(s.board(shot)[5:] == CLASSIC[5:], "rows r5 and r6 covered by the instructions")
    s.close_instructions()

    # A press on the picture, over a peg, closes it and lifts nothing.
    s.open_instructions()
    s.click(s.hole_centre(9), 3)
    s.move_pointer_away()
    s.settle("the instructions closed by a press", lambda shot: hidden(shot)
             and s.board(shot) == CLASSIC)

    # Pegs below it still move, drawn above it while they travel; it stays open.
    s.open_instructions()
    s.drag(30, s.hole_centre(22))  # onto a covered peg: refused
    s.settle("a drag from below the open instructions refused",
             lambda shot: shown(shot) and s.board(shot)[5:] == CLASSIC[5:])
    s.close_instructions()
    expect(s.board(s.shot()) == CLASSIC, "the board changed under the instructions")

    # The press that closes it holds the pointer until its button is up: a
    # second button pressed on a peg meanwhile lifts nothing, and the next
    # drag finds every peg where it was.
    s.open_instructions()
    s.move(*s.hole_centre(8))
    s.press(2)
    s.wait("the instructions closed by a middle press", hidden)
    s.move(*s.hole_centre(22))
    s.press(1)
    s.move(*s.hole_centre(24))
    s.release(1)
    s.release(2)
    s.move_pointer_away()
    s.settle("no peg lifted by a second button", lambda shot: s.board(shot) == CLASSIC)
    s.first_jump()
    s.open_instructions()  # Ricomincia below expects the classic board's three captions

    # A board change closes it too.
    s.choose_board("Croce greca", 3)
    s.wait_board(BOARDS["Croce greca"][0], "the Greek cross, instructions closed", also=hidden)


def scenario_crisp(s):
    """Pictures are drawn at the display's own pixel ratio: pegs, an empty
    hole and the instructions' text repeat hardly a pixel row or column, as a
    picture stretched from its designed size would."""
    scenario_crispboard(s)
    shot = s.open_instructions()
    # The body text, lines 2 to 11.
    check_crisp("the instructions' text", shot, [s.at(31, 46) + s.at(470, 285)])


def scenario_crispboard(s):
    """The board's pictures alone, as scenario_crisp judges them: for a
    window under a title bar the game draws itself (natively on GNOME), which
    the player cannot tell from its menu bar."""
    shot = s.wait_board(CLASSIC, "the classic board")
    check_crisp("the pegs and the empty hole", shot, board_pieces(s))


def board_pieces(s):
    """Squares inside the balls of a few pegs and inside the centre's hollow."""
    centres = [s.hole_centre(hole) for hole in (0, 9, 16, 20, 32)]
    half = 12 * s.scale
    return [(x - half, y - half, x + half, y + half) for x, y in centres]


def scenario_rescale(s):
    """Moved from its monitor to one of twice the scale, the window keeps its
    size in screen pixels and is drawn again at the new scale: crisp."""
    s.wait_board(CLASSIC, "the classic board")
    size = s.window()[2:]
    s.move_to_primary()
    expect(s.window()[2:] == size, "the window is %dx%d after the move, was %dx%d"
           % (s.window()[2:] + size))
    # The compositor shows the old picture, stretched, until the game has
    # drawn the window again at the new scale.
    s.wait("the board drawn again at the new scale",
           lambda shot: s.board(shot) == CLASSIC and stretched(shot, board_pieces(s)) is None)
    scenario_crisp(s)


def stretched(shot, boxes):
    """(repeated, compared) where more than a tenth of the pixel rows and
    columns in boxes repeat their neighbour, as a stretched picture's do, or
    where nothing is drawn there; None where the pictures are crisp."""
    repeated = compared = 0
    for box in boxes:
        r, c = repeats(shot, box)
        repeated += r
        compared += c
    return (repeated, compared) if compared == 0 or repeated > compared / 10 else None


def check_crisp(what, shot, boxes):
    found = stretched(shot, boxes)
    expect(found is None or found[1] > 0, "%s: nothing drawn" % what)
    expect(found is None, "%s drawn stretched: %d of %d pixel rows and columns "
           "repeat their neighbour" % ((what,) + (found or (0, 0))))


def scenario_beeps(s):
    """The game beeps once for every jump made, in free play and in guided
    mode, and at no other time: not at start-up, not for a refused drop, not
    for a jump guided mode ignores, nor for one on the solved board. The back end
    counts the beeps the way its server can (backend.py); a beep may arrive
    after the jump shows, so the count after each jump is waited for."""
    s.wait_board(CLASSIC, "the classic board")
    s.expect_beeps(0, "at start-up")
    s.refuse_drops()
    s.expect_beeps(0, "after the refused drops")
    s.play_solution("free", after_move=lambda k: s.wait_beeps(k + 1, "by free move %d" % (k + 1)))
    s.expect_beeps(31, "after a drop on the solved board")

    s.click_menu(2, 3)  # "Soluzione": a fresh classic game
    s.wait_board(CLASSIC, "the classic board in guided mode", also=s.diagram_shown)
    s.drag(4, s.hole_centre(CENTRE))
    s.settle("another jump ignored in guided mode", lambda shot: s.board(shot) == CLASSIC)
    s.expect_beeps(31, "after a jump that guided mode ignores")
    s.play_solution("guided", after_move=lambda k: s.wait_beeps(32 + k, "by guided move %d"
                                                                    % (k + 1)))
    s.expect_beeps(62, "in the end")


def scenario_nosound(s):
    """Without a sound server the game plays on as ever: no dialog, and not
    a word on its output for the beeps it cannot sound."""
    s.wait_board(CLASSIC, "the classic board")
    said = s.game_output()
    s.first_jump()
    s.drag(28, s.hole_centre(CENTRE))
    s.settle("a drop on a peg refused", lambda shot: s.board(shot) == FIRST_JUMP)
    board = with_hole(FIRST_JUMP, {11: ".", 10: ".", 9: "o"})
    s.drag(11, s.hole_centre(9))
    s.wait_board(board, "the second jump")
    expect(s.game_output() == said, "the game wrote while it played:\n%s"
           % s.game_output()[len(said):])


SCENARIOS = {
    "startup": scenario_startup,
    "freeplay": scenario_freeplay,
    "boards": scenario_boards,
    "solution": scenario_solution,
    "instructions": scenario_instructions,
    "crisp": scenario_crisp,
    "crispboard": scenario_crispboard,
    "rescale": scenario_rescale,
    "beeps": scenario_beeps,
    "nosound": scenario_nosound,
}
