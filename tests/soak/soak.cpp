// Random input nobody plans: long seeded sequences of window-level mouse
// events and menu commands, with the game's invariants checked after every
// single event. PEG_SOAK_SEED replays a run; PEG_SOAK_EVENTS sets its length.
#include "board/Grid.h"
#include "support/Boards.h"
#include "window/Form1.h"
#include "window/PictureSlot.h"
#include "window/TwipsLabel.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

#include <deque>
#include <random>

namespace {

using Board = QString; // one character per hole 0..36: 'o' peg, '.' empty

// Each starting board, by Schema 1..4.
const QStringList *const startingBoards[5] = {nullptr, &boards::european, &boards::classic,
                                              &boards::greek, &boards::latin};

const char *const captions[5] = {"", "schema Europeo", "schema Classico", "Croce Greca",
                                 "Croce Latina"};

int lastHoleOf(int schema)
{
    return schema == 1 ? lastEuropeanHole : lastCrossHole;
}

Board startingBoard(int schema)
{
    Board board(holeCount, QLatin1Char('.'));
    for (int hole = 0; hole <= lastHoleOf(schema); ++hole)
        board[hole] = (*startingBoards[schema])[holeCells[hole].row][holeCells[hole].column];
    return board;
}

// The position the stored solution reaches after its first moves rows.
Board solutionPosition(const Module1 &m, int moves)
{
    Board board = startingBoard(2);
    for (int row = 0; row < moves; ++row) {
        board[int(m.Soluzione[row][0])] = QLatin1Char('.');
        board[int(m.Soluzione[row][1])] = QLatin1Char('.');
        board[int(m.Soluzione[row][2])] = QLatin1Char('o');
    }
    return board;
}

// Where one hole sits next to another on the grid: the hole between two holes
// that lie two apart in a row or column, or -1.
int holeBetween(int a, int b)
{
    const GridCell ca = holeCells[a], cb = holeCells[b];
    const int dr = cb.row - ca.row, dc = cb.column - ca.column;
    if (!((dr == 0 && (dc == 2 || dc == -2)) || (dc == 0 && (dr == 2 || dr == -2))))
        return -1;
    return holeAt(ca.row + dr / 2, ca.column + dc / 2);
}

// Counts the double-clicks Qt makes of quick second presses on picture slots.
struct DoubleClickCounter : QObject
{
    int count = 0;
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        count += event->type() == QEvent::MouseButtonDblClick
            && qobject_cast<PictureSlot *>(receiver);
        return false;
    }
};

struct Metrics
{
    float x, y;
};

class Soak
{
public:
    Soak(quint64 seed, const Metrics &metrics) : m_random(seed), m_metrics(metrics) {}

    // Runs events window events; returns an empty string or what went wrong.
    QString run(long events);

private:
    enum class Kind { Move, Press, Release, Menu };

    // ---- input ----
    void step();
    void sendMouse(QEvent::Type type, QPoint pos, Qt::MouseButton button);
    void move(QPoint pos);
    void press(QPoint pos, Qt::MouseButton button);
    void release(Qt::MouseButton button);
    void menuCommand();
    void playNextSolutionMove();
    void tryJump();
    QPoint randomPoint(bool forPress);
    QPoint randomPointIn(const QWidget *widget);
    QPoint centreOfHole(int hole) const;
    Qt::MouseButton randomButton();
    int below(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(m_random)); }
    bool chance(int percent) { return below(100) < percent; }

    // ---- checks ----
    void check(Kind kind, bool menuReachable);
    Board board() const;
    int pictureNumber(const PictureRef &picture) const;
    void fail(const QString &what);
    void note(const QString &event);

    std::mt19937_64 m_random;
    Metrics m_metrics;
    Form1 *m_form = nullptr;
    QWindow *m_window = nullptr;

    Qt::MouseButtons m_held;
    QPoint m_pointer;
    ulong m_time = 1000;
    bool m_quick = false;        // the next event follows within a few milliseconds
    QList<QPoint> m_pendingPath; // a purposeful drag still being played
    Qt::MouseButton m_pathButton = Qt::NoButton; // the button it holds, once pressed

    int m_beeps = 0;
    int m_beepsBefore = 0;
    Board m_boardBefore;
    short m_sorgenteBefore = -1;
    bool m_floatingBefore = false;
    bool m_extraBefore = false;
    bool m_stranded = false; // a board change hid the hole that held the drag
    long m_event = 0;
    std::deque<QString> m_recent;
    QString m_failure;

    // What the run got to, so that a quiet pass can be told from an idle one.
    int m_jumps = 0, m_menus = 0, m_strandings = 0, m_deepestStep = -1;
};

QString Soak::run(long events)
{
    Form1 form(ScreenMetrics{m_metrics.x, m_metrics.y, 1280 * m_metrics.x, 1024 * m_metrics.y, {}});
    m_form = &form;
    QObject::connect(&form, &Form1::beeped, [this] { ++m_beeps; });
    DoubleClickCounter doubleClicks;
    qApp->installEventFilter(&doubleClicks);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return QStringLiteral("window never exposed");
    m_window = form.windowHandle();
    m_pointer = QPoint(form.width() / 2, form.height() / 2);

    const Module1 &m = form.module();
    // The stored solution must itself be a line of legal jumps ending in the centre.
    Board solved = startingBoard(2);
    for (int row = 0; row <= 30; ++row) {
        const int from = int(m.Soluzione[row][0]), over = int(m.Soluzione[row][1]),
                  to = int(m.Soluzione[row][2]);
        if (holeBetween(from, to) != over || solved[from] != 'o' || solved[over] != 'o'
            || solved[to] != '.')
            return QStringLiteral("stored move %1 is no legal jump").arg(row);
        solved[from] = solved[over] = QLatin1Char('.');
        solved[to] = QLatin1Char('o');
    }
    if (solved.count(QLatin1Char('o')) != 1 || solved[centreHole] != 'o')
        return QStringLiteral("the stored solution does not end with one peg in the centre");

    m_boardBefore = board();
    check(Kind::Menu, true);
    for (m_event = 0; m_event < events && m_failure.isEmpty(); ++m_event)
        step();
    // Leave no button held for whoever comes next.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        if (m_failure.isEmpty() && (m_held & b))
            release(b);
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    qInfo("%g x %g twips per pixel: %ld events, %d jumps, %d menu commands, %d double-clicks on slots, "
          "%d stranded floating pegs, guided mode reached step %d",
          double(m_metrics.x), double(m_metrics.y), m_event, m_jumps, m_menus, doubleClicks.count,
          m_strandings, m_deepestStep);
    m_form = nullptr;
    return m_failure;
}

// A button not held yet, mostly the left one; NoButton when all three are down.
Qt::MouseButton Soak::randomButton()
{
    const int r = below(10);
    const Qt::MouseButton wanted = r < 6 ? Qt::LeftButton : r < 8 ? Qt::RightButton : Qt::MiddleButton;
    if (!(m_held & wanted))
        return wanted;
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        if (!(m_held & b))
            return b;
    return Qt::NoButton;
}

QPoint Soak::centreOfHole(int hole) const
{
    const PictureSlot *slot = m_form->Image1[hole];
    return slot->mapTo(m_form, slot->rect().center());
}

QPoint Soak::randomPointIn(const QWidget *widget)
{
    const QRect r = widget->rect();
    return widget->mapTo(m_form, QPoint(r.left() + below(qMax(1, r.width())),
                                        r.top() + below(qMax(1, r.height()))));
}

// Anywhere a player could point: holes, the gaps between them, the diagram,
// the logo, the labels, the instructions, the bare window, the menu bar, and
// (while a button is held) past the window's edge.
QPoint Soak::randomPoint(bool forPress)
{
    const QWidget *client = m_form->centralWidget();
    switch (below(12)) {
    case 0: case 1: case 2:
        return centreOfHole(below(holeCount));
    case 3: case 4:
        return randomPointIn(m_form->Image1[below(holeCount)]);
    case 5: { // a gap: just past a hole's right or bottom edge
        const PictureSlot *slot = m_form->Image1[below(holeCount)];
        const QRect r = slot->geometry();
        const QPoint p = chance(50) ? QPoint(r.right() + 1 + below(6), r.top() + below(r.height()))
                                    : QPoint(r.left() + below(r.width()), r.bottom() + 1 + below(6));
        return client->mapTo(m_form, p);
    }
    case 6:
        return randomPointIn(m_form->Image1[38 + below(3)]);
    case 7:
        return randomPointIn(m_form->Label1[below(3)]);
    case 8:
        if (chance(20))
            return randomPointIn(m_form->menuBar());
        [[fallthrough]];
    case 9:
        if (!forPress && m_held && chance(30))
            return QPoint(-1 - below(40), -1 - below(40));
        [[fallthrough]];
    default:
        return QPoint(below(m_form->width()), below(m_form->height()));
    }
}

void Soak::sendMouse(QEvent::Type type, QPoint pos, Qt::MouseButton button)
{
    // Clock steps from a few milliseconds to about a second, so that quick
    // second presses become double-clicks now and then, as they do for a player.
    m_time += ulong(m_quick ? 5 + below(50) : chance(30) ? 5 + below(150) : 150 + below(900));
    m_quick = false;
    m_pointer = pos;
    const bool menuReachable = QApplication::activePopupWidget()
        || m_form->menuBar()->geometry().contains(pos);
    // Modifier keys now and then: the game must not care.
    static const Qt::KeyboardModifiers modifiers[] = {Qt::ShiftModifier, Qt::ControlModifier,
                                                      Qt::AltModifier};
    const Qt::KeyboardModifiers held = chance(10) ? modifiers[below(3)] : Qt::NoModifier;
    qt_handleMouseEvent(m_window, pos, m_window->mapToGlobal(pos), m_held, button, type, held,
                        int(m_time));
    QCoreApplication::processEvents();
    check(type == QEvent::MouseMove ? Kind::Move
              : type == QEvent::MouseButtonPress ? Kind::Press : Kind::Release,
          menuReachable || QApplication::activePopupWidget());
}

void Soak::move(QPoint pos)
{
    note(QStringLiteral("move %1,%2").arg(pos.x()).arg(pos.y()));
    sendMouse(QEvent::MouseMove, pos, Qt::NoButton);
}

void Soak::press(QPoint pos, Qt::MouseButton button)
{
    note(QStringLiteral("press %1 at %2,%3").arg(int(button)).arg(pos.x()).arg(pos.y()));
    m_held |= button;
    sendMouse(QEvent::MouseButtonPress, pos, button);
}

void Soak::release(Qt::MouseButton button)
{
    note(QStringLiteral("release %1 at %2,%3").arg(int(button)).arg(m_pointer.x()).arg(m_pointer.y()));
    m_held &= ~button;
    sendMouse(QEvent::MouseButtonRelease, m_pointer, button);
}

void Soak::menuCommand()
{
    QList<QAction *> offered;
    for (QAction *action : {m_form->mnuIstruzioni, m_form->mnuClassico, m_form->mnuGreca,
                            m_form->mnuLatina, m_form->mnuEuropeo, m_form->mnuSoluzione,
                            m_form->MnuEscliDaSol})
        if (action->isVisible())
            offered.append(action);
    QAction *action = offered.at(below(int(offered.size())));
    note(QStringLiteral("menu \"%1\"").arg(action->text()));
    ++m_menus;
    m_time += 300;
    action->trigger();
    QCoreApplication::processEvents();
    check(Kind::Menu, true);
}

// A drag along the path the player would take for the next stored move.
void Soak::playNextSolutionMove()
{
    const Module1 &m = m_form->module();
    const int row = m.PassoSoluzione + 1;
    if (row > 30)
        return tryJump();
    const QPoint from = centreOfHole(int(m.Soluzione[row][0]));
    const QPoint to = centreOfHole(int(m.Soluzione[row][2]));
    m_pendingPath = {from, from + (to - from) / 3, from + (to - from) * 2 / 3, to};
    m_pathButton = Qt::NoButton;
}

// A drag from a random peg towards a hole two away in a random direction:
// most are legal jumps or near misses.
void Soak::tryJump()
{
    const Board b = board();
    QList<int> pegs;
    for (int hole = 0; hole < holeCount; ++hole)
        if (b[hole] == 'o' && m_form->Image1[hole]->isVisible())
            pegs.append(hole);
    if (pegs.isEmpty())
        return;
    const int from = pegs.at(below(int(pegs.size())));
    static const int directions[4][2] = {{0, 2}, {0, -2}, {2, 0}, {-2, 0}};
    const auto &d = directions[below(4)];
    const GridCell cell = holeCells[from];
    const int to = holeAt(cell.row + d[0], cell.column + d[1]);
    const QPoint start = randomPointIn(m_form->Image1[from]);
    const QPoint end = to >= 0 ? centreOfHole(to) + QPoint(below(21) - 10, below(21) - 10)
                               : randomPoint(false);
    m_pendingPath = {start, (start + end) / 2, end};
    m_pathButton = Qt::NoButton;
}

void Soak::step()
{
    // A purposeful drag goes on unless random input cuts in.
    if (!m_pendingPath.isEmpty() && !chance(5)) {
        const QPoint next = m_pendingPath.first();
        if (m_pathButton == Qt::NoButton) {
            if (next != m_pointer)
                return move(next);
            m_pathButton = randomButton();
            if (m_pathButton == Qt::NoButton)
                return m_pendingPath.clear();
            m_pendingPath.removeFirst();
            return press(next, m_pathButton);
        }
        m_pendingPath.removeFirst();
        return move(next);
    }
    if (m_pendingPath.isEmpty() && m_pathButton != Qt::NoButton && !chance(5)) {
        const Qt::MouseButton b = m_pathButton;
        m_pathButton = Qt::NoButton;
        if (m_held & b)
            return release(b);
    }

    const int r = below(1000);
    if (r < 4)
        return menuCommand();
    if (r < 150) {
        if (m_form->module().ModoSoluzione == 1 && chance(80))
            return playNextSolutionMove();
        return tryJump();
    }
    if (r < 190 && !m_held) { // a quick second press at the same point: a double-click
        const Qt::MouseButton b = randomButton();
        press(m_pointer, b);
        if (!m_failure.isEmpty())
            return;
        m_quick = true;
        release(b);
        if (!m_failure.isEmpty())
            return;
        m_quick = true;
        return press(m_pointer, b);
    }
    if (r < 500) {
        if (m_held && chance(70)) {
            // Drag-like motion: small steps near the pointer.
            return move(m_pointer + QPoint(below(61) - 30, below(61) - 30));
        }
        return move(randomPoint(false));
    }
    if (r < 750) {
        const QPoint at = randomPoint(true);
        const Qt::MouseButton b = randomButton();
        if ((at != m_pointer && chance(70)) || b == Qt::NoButton)
            return move(at);
        return press(at, b);
    }
    QList<Qt::MouseButton> held;
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        if (m_held & b)
            held.append(b);
    if (held.isEmpty())
        return move(randomPoint(false));
    release(held.at(below(int(held.size()))));
}

Board Soak::board() const
{
    Board b(holeCount, QLatin1Char('.'));
    for (int hole = 0; hole < holeCount; ++hole)
        if (m_form->module().Caselle[hole].Pedina == 1)
            b[hole] = QLatin1Char('o');
    return b;
}

void Soak::note(const QString &event)
{
    m_recent.push_back(QStringLiteral("#%1 %2").arg(m_event).arg(event));
    if (m_recent.size() > 25)
        m_recent.pop_front();
}

void Soak::fail(const QString &what)
{
    if (!m_failure.isEmpty())
        return;
    QStringList lines{QStringLiteral("after event %1 (twips per pixel %2 x %3): %4")
                          .arg(m_event).arg(m_metrics.x).arg(m_metrics.y).arg(what),
                      QStringLiteral("last events:")};
    for (const QString &e : m_recent)
        lines.append(QStringLiteral("  ") + e);
    m_failure = lines.join(QLatin1Char('\n'));
}

// The 1-based place of picture in ImageList1, 0 when it is not there.
int Soak::pictureNumber(const PictureRef &picture) const
{
    for (int i = 1; i <= m_form->ImageList1.ListCount(); ++i)
        if (m_form->ImageList1.ListImage(i) == picture)
            return i;
    return 0;
}

void Soak::check(Kind kind, bool menuReachable)
{
    const Module1 &m = m_form->module();
    const Form1 &f = *m_form;
    const int schema = m.Schema;
    if (schema < 1 || schema > 4)
        return fail(QStringLiteral("Schema is %1").arg(schema));
    const int lastHole = lastHoleOf(schema);
    const Board now = board();
    const int beeps = m_beeps - m_beepsBefore;

    auto pegsIn = [lastHole](const Board &b) { return int(b.left(lastHole + 1).count(QLatin1Char('o'))); };
    const bool reset = now.left(lastHole + 1) == startingBoard(schema).left(lastHole + 1);

    // The peg count never rises and falls by one per beep, in one jump.
    if (beeps > 1 || beeps < 0)
        return fail(QStringLiteral("%1 beeps for one event").arg(beeps));
    if (beeps == 1) {
        QList<int> changed;
        for (int hole = 0; hole < holeCount; ++hole)
            if (now[hole] != m_boardBefore[hole])
                changed.append(hole);
        bool oneJump = changed.size() == 3;
        if (oneJump) {
            int from = -1, over = -1, to = -1;
            for (int hole : changed) {
                if (now[hole] == 'o')
                    to = hole;
            }
            for (int hole : changed)
                if (hole != to && holeBetween(hole, to) >= 0)
                    from = hole;
            over = from >= 0 ? holeBetween(from, to) : -1;
            oneJump = to >= 0 && from >= 0 && over >= 0 && changed.contains(over)
                && now[from] == '.' && now[over] == '.';
        }
        if (!oneJump || kind != Kind::Release)
            return fail(QStringLiteral("a beep without exactly one jump on release: %1 -> %2")
                            .arg(m_boardBefore, now));
    } else if (now != m_boardBefore) {
        if (!(menuReachable && reset))
            return fail(QStringLiteral("board changed without a beep: %1 -> %2 (%3 -> %4 pegs)")
                            .arg(m_boardBefore, now)
                            .arg(pegsIn(m_boardBefore))
                            .arg(pegsIn(now)));
    }

    // Only the current board's holes are shown.
    for (int hole = 0; hole < holeCount; ++hole)
        if (f.Image1[hole]->isVisible() != (hole <= lastHole))
            return fail(QStringLiteral("hole %1 shown %2 on board %3")
                            .arg(hole).arg(f.Image1[hole]->isVisible()).arg(schema));

    // Every shown hole's picture agrees with its peg flag; the hole a peg was
    // lifted from looks empty while the drag lasts.
    const PictureRef &empty = f.ImageList1.ListImage(m.ImgVuota());
    const PictureRef &peg = f.ImageList1.ListImage(m.ImgPedina());
    for (int hole = 0; hole <= lastHole; ++hole) {
        const bool lifted = hole == m.Sorgente;
        const PictureRef &expected = (now[hole] == 'o' && !lifted) ? peg : empty;
        if (f.Image1[hole]->picture() != expected)
            return fail(QStringLiteral("hole %1 shows picture %2 of the list (peg flag %3, source %4)")
                            .arg(hole).arg(pictureNumber(f.Image1[hole]->picture()))
                            .arg(m.Caselle[hole].Pedina).arg(m.Sorgente));
    }
    if (f.Image1[37]->picture() != f.ImageList1.ListImage(m.ImgGalleggiante()))
        return fail(QStringLiteral("the floating slot carries another board's peg"));

    // The drag: open only with its floating peg shown, and never past the last button.
    const bool floating = f.Image1[37]->isVisible();
    if (m.Sorgente < -1 || m.Sorgente > lastHole)
        return fail(QStringLiteral("Sorgente is %1").arg(m.Sorgente));
    if (m.Sorgente >= 0 && (!floating || m.Caselle[m.Sorgente].Pedina != 1))
        return fail(QStringLiteral("drag from %1 without its floating peg").arg(m.Sorgente));
    if (m.Sorgente >= 0 && f.centralWidget()->children().constLast() != f.Image1[37])
        return fail(QStringLiteral("the dragged peg is not in front of everything"));
    if (m_extraBefore && schema != 1 && (m_sorgenteBefore >= 33 || m_stranded) && m_floatingBefore) {
        // Qt drops the grab of a hidden widget, and with it the drag's release.
        m_strandings += !m_stranded;
        m_stranded = true;
    }
    if (!floating || m.Sorgente >= 0)
        m_stranded = false;
    if (kind == Kind::Release && !m_held && !QApplication::activePopupWidget()) {
        if (m.Sorgente != -1)
            return fail(QStringLiteral("a drag from %1 outlived the last button").arg(m.Sorgente));
        if (floating && !m_stranded)
            return fail(QStringLiteral("the floating peg stayed after the release"));
    }

    // Mode, menus and diagram agree with the state table.
    if (m.ModoSoluzione == 1) {
        if (schema != 2 || m.PassoSoluzione < -1 || m.PassoSoluzione > 30)
            return fail(QStringLiteral("guided mode on board %1 at step %2").arg(schema).arg(m.PassoSoluzione));
        if (!f.MnuEscliDaSol->isVisible() || f.mnuSoluzione->isVisible())
            return fail(QStringLiteral("guided mode with the wrong menu entries"));
        if (!f.Image1[38]->isVisible()
            || f.Image1[38]->picture() != f.ImageList2.ListImage(m.PassoSoluzione + 2))
            return fail(QStringLiteral("guided step %1 without diagram %2")
                            .arg(m.PassoSoluzione).arg(m.PassoSoluzione + 2));
        if (now.left(33) != solutionPosition(m, m.PassoSoluzione + 1).left(33))
            return fail(QStringLiteral("guided board %1 is not the solution after %2 moves")
                            .arg(now).arg(m.PassoSoluzione + 1));
    } else if (m.ModoSoluzione == 0) {
        if (m.PassoSoluzione != -1)
            return fail(QStringLiteral("free play at solution step %1").arg(m.PassoSoluzione));
        if (f.MnuEscliDaSol->isVisible() || f.Image1[38]->isVisible())
            return fail(QStringLiteral("free play shows guided-mode controls"));
        if (f.mnuSoluzione->isVisible() != (schema == 2))
            return fail(QStringLiteral("\"Soluzione\" offered %1 on board %2")
                            .arg(f.mnuSoluzione->isVisible()).arg(schema));
    } else {
        return fail(QStringLiteral("ModoSoluzione is %1").arg(m.ModoSoluzione));
    }
    if (f.Label1[0]->text().trimmed() != QLatin1String(captions[schema]))
        return fail(QStringLiteral("board %1 named \"%2\"").arg(schema).arg(f.Label1[0]->text()));

    m_jumps += beeps;
    m_deepestStep = qMax<int>(m_deepestStep, m.PassoSoluzione);
    m_boardBefore = now;
    m_beepsBefore = m_beeps;
    m_sorgenteBefore = m.Sorgente;
    m_floatingBefore = floating;
    m_extraBefore = f.Image1[33]->isVisible();
}

} // namespace

class SoakTest : public QObject
{
    Q_OBJECT

private slots:
    void randomInput();
};

void SoakTest::randomInput()
{
    bool ok = false;
    quint64 seed = qEnvironmentVariable("PEG_SOAK_SEED").toULongLong(&ok);
    if (!ok)
        seed = std::random_device{}() ^ (quint64(std::random_device{}()) << 32);
    long events = qEnvironmentVariable("PEG_SOAK_EVENTS").toLong(&ok);
    if (!ok || events <= 0)
        events = 200000;
    qInfo("soak seed %llu, %ld events (replay: PEG_SOAK_SEED=%llu PEG_SOAK_EVENTS=%ld)", seed,
          events, seed, events);

    // The same seed drives a window per display: square pixels at 96, 120
    // and 80 DPI, and unequal twips per pixel across and down.
    const Metrics displays[] = {{15, 15}, {12, 12}, {18, 18}, {15, 12}};
    std::mt19937_64 seeds(seed);
    for (const Metrics &display : displays) {
        Soak soak(seeds(), display);
        const QString failure = soak.run(events / 4);
        if (!failure.isEmpty())
            QFAIL(qPrintable(QStringLiteral("seed %1 (replay: PEG_SOAK_SEED=%1 PEG_SOAK_EVENTS=%2)\n%3")
                                 .arg(seed).arg(events).arg(failure)));
    }
}

QTEST_MAIN(SoakTest)
#include "soak.moc"
