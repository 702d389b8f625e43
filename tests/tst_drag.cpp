// Dragging pegs with the mouse and the rule that turns a drop into a jump,
// driven through the window as a player's pointer would.
#include "support/BoardFixture.h"

#include <QAction>

namespace {

struct Density
{
    const char *name;
    float twipsPerPixelX, twipsPerPixelY;
};

// Equal and unequal twips per pixel: the game must play alike on all of them.
const Density densities[] = {
    {"12 twips per pixel", 12, 12},
    {"15 twips per pixel", 15, 15},
    {"12 across 15 down", 12, 15},
    {"15 across 12 down", 15, 12},
};

} // namespace

class DragTest : public QObject
{
    Q_OBJECT

private slots:
    void drops_data();
    void drops();
    void everyButtonLiftsAndDrops_data();
    void everyButtonLiftsAndDrops();
    void floatingPegFollowsThePointer_data();
    void floatingPegFollowsThePointer();
    void secondButtonDuringADragLiftsAgain();
    void fastSecondPressLifts();
    void boardChangeDuringADrag_data();
    void boardChangeDuringADrag();
    void pitchTolerance_data();
    void pitchTolerance();
};

void DragTest::drops_data()
{
    QTest::addColumn<float>("twipsPerPixelX");
    QTest::addColumn<float>("twipsPerPixelY");
    QTest::addColumn<QString>("board");       // the "Ricomincia" entry to start from
    QTest::addColumn<QStringList>("start");   // the position before the drop; empty: as laid out
    QTest::addColumn<int>("from");            // the slot pressed
    QTest::addColumn<QPoint>("press");        // where in it, in pixels
    QTest::addColumn<int>("onto");            // the slot released over; -1: released unmoved
    QTest::addColumn<QPoint>("drop");         // where in (or beside) it, in pixels
    QTest::addColumn<QStringList>("after");   // empty: unchanged
    QTest::addColumn<int>("beeps");

    const QPoint centre(25, 25);
    struct Drop
    {
        const char *name;
        const char *board;
        QStringList start;
        int from;
        QPoint press;
        int onto;
        QPoint drop;
        QStringList after;
        int beeps;
    };
    const QStringList up{
        "  ooo  ",
        "  ooo  ",
        "ooooooo",
        "ooooooo",
        "ooo.ooo",
        "  o.o  ",
        "  ooo  ",
    };
    const QStringList right{
        "  ooo  ",
        "  ooo  ",
        "ooooooo",
        "o..oooo",
        "ooooooo",
        "  ooo  ",
        "  ooo  ",
    };
    const QStringList left{
        "  ooo  ",
        "  ooo  ",
        "ooooooo",
        "oooo..o",
        "ooooooo",
        "  ooo  ",
        "  ooo  ",
    };
    const QStringList down{
        "  ooo  ",
        "  o.o  ",
        "ooo.ooo",
        "ooooooo",
        "ooooooo",
        "  ooo  ",
        "  ooo  ",
    };
    const QStringList twoEmptyInLine{
        "  ooo  ",
        "  ooo  ",
        "ooooooo",
        "ooo.ooo",
        "ooo.ooo",
        "  ooo  ",
        "  ooo  ",
    };
    const QStringList europeanHole18{
        "  ooo  ",
        " ooooo ",
        "ooooooo",
        "ooooo.o",
        "ooooooo",
        " ooooo ",
        "  ooo  ",
    };
    const QStringList europeanJump34{
        "  ooo  ",
        " oooo. ",
        "ooooo.o",
        "ooooooo",
        "ooooooo",
        " ooooo ",
        "  ooo  ",
    };
    const Drop drops[] = {
        {"jump up", "classico", {}, 28, centre, 16, centre, up, 1},
        {"jump right", "classico", {}, 14, centre, 16, centre, right, 1},
        {"jump left", "classico", {}, 18, centre, 16, centre, left, 1},
        {"jump down", "classico", {}, 4, centre, 16, centre, down, 1},
        {"back on the source", "classico", {}, 28, centre, 28, {20, 30}, {}, 0},
        {"occupied hole two away", "classico", {}, 31, centre, 23, centre, {}, 0},
        {"diagonal neighbour", "classico", {}, 8, centre, 16, centre, {}, 0},
        {"diagonal across a peg", "europeo", {}, 33, centre, 16, centre, {}, 0},
        {"one away in line", "classico", {}, 9, centre, 16, centre, {}, 0},
        {"three away in line", "classico", {}, 1, centre, 16, centre, {}, 0},
        {"two away across an empty hole", "classico", twoEmptyInLine, 28, centre, 16, centre, {}, 0},
        {"gap below the target", "classico", {}, 28, centre, 16, {25, 52}, {}, 0},
        {"gap left of the target", "classico", {}, 14, centre, 16, {-3, 25}, {}, 0},
        {"place of a hole the board hides", "classico", {}, 14, centre, 33, centre, {}, 0},
        {"on the target's top edge", "classico", {}, 28, centre, 16, {25, 0}, {}, 0},
        {"one pixel inside the top edge", "classico", {}, 28, centre, 16, {25, 1}, up, 1},
        {"on the target's left edge", "classico", {}, 14, centre, 16, {0, 25}, {}, 0},
        {"one pixel inside the left edge", "classico", {}, 14, centre, 16, {1, 25}, right, 1},
        {"just past the bottom edge", "classico", {}, 28, centre, 16, {25, 50}, {}, 0},
        {"one pixel inside the bottom edge", "classico", {}, 28, centre, 16, {25, 49}, up, 1},
        {"press and release without motion", "classico", {}, 28, centre, -1, {}, {}, 0},
        {"press on an empty hole", "classico", {}, 16, centre, 4, centre, {}, 0},
        {"press on the logo", "classico", {}, 39, centre, 16, centre, {}, 0},
        {"jump into an extra hole", "europeo",
         {"  ooo  ", " .oooo ", "ooooooo", "ooo.ooo", "ooooooo", " ooooo ", "  ooo  "}, 14, centre,
         33, centre,
         {"  ooo  ", " ooooo ", "o.ooooo", "o.o.ooo", "ooooooo", " ooooo ", "  ooo  "}, 1},
        {"jump out of an extra hole", "europeo", europeanHole18, 34, centre, 18, centre,
         europeanJump34, 1},
        {"press on the label in front of a hole", "europeo", europeanHole18, 34, {35, 2}, 18,
         centre, {}, 0},
    };
    for (const Density &density : densities) {
        for (const Drop &drop : drops) {
            QTest::addRow("%s, %s", drop.name, density.name)
                << density.twipsPerPixelX << density.twipsPerPixelY << drop.board << drop.start
                << drop.from << drop.press << drop.onto << drop.drop << drop.after << drop.beeps;
        }
    }
}

void DragTest::drops()
{
    QFETCH(float, twipsPerPixelX);
    QFETCH(float, twipsPerPixelY);
    QFETCH(QString, board);
    QFETCH(QStringList, start);
    QFETCH(int, from);
    QFETCH(QPoint, press);
    QFETCH(int, onto);
    QFETCH(QPoint, drop);
    QFETCH(QStringList, after);
    QFETCH(int, beeps);

    Form1 form(fixture::metrics(twipsPerPixelX, twipsPerPixelY));
    QVERIFY(fixture::showAndWait(form));
    fixture::boardEntry(form, board)->trigger();
    if (!start.isEmpty())
        fixture::setBoard(form, start);
    const QStringList before = fixture::boardPicture(form);
    if (after.isEmpty())
        after = before;
    QSignalSpy beeped(&form, &Form1::beeped);

    const QPoint pressAt = fixture::inSlot(form, from, press);
    if (onto == -1) {
        QTest::mousePress(form.windowHandle(), Qt::LeftButton, {}, pressAt);
        QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, pressAt);
    } else {
        fixture::drag(form, pressAt, fixture::inSlot(form, onto, drop));
    }

    QCOMPARE(fixture::boardPicture(form), after);
    QCOMPARE(fixture::shownPicture(form), after);
    QCOMPARE(beeped.count(), beeps);
    QCOMPARE(form.module().Sorgente, short(-1));
    QVERIFY(form.Image1[37]->isHidden());
}

void DragTest::everyButtonLiftsAndDrops_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("onto");
    QTest::addColumn<int>("beeps");
    for (const auto &[name, button] :
         {std::pair{"left", Qt::LeftButton}, {"right", Qt::RightButton}, {"middle", Qt::MiddleButton}}) {
        QTest::addRow("%s button, jump", name) << button << 16 << 1;
        QTest::addRow("%s button, refused", name) << button << 23 << 0;
    }
}

void DragTest::everyButtonLiftsAndDrops()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, onto);
    QFETCH(int, beeps);

    Form1 form(fixture::metrics(15, 15));
    QVERIFY(fixture::showAndWait(form));
    QSignalSpy beeped(&form, &Form1::beeped);
    QWindow *window = form.windowHandle();

    QTest::mousePress(window, button, {}, fixture::centreOf(form, 28));
    QVERIFY(form.Image1[37]->isVisible());
    QCOMPARE(form.module().Sorgente, short(28));
    QTest::mouseMove(window, fixture::centreOf(form, 23));
    QTest::mouseMove(window, fixture::centreOf(form, onto));
    QTest::mouseRelease(window, button, {}, fixture::centreOf(form, onto));

    QCOMPARE(beeped.count(), beeps);
    QCOMPARE(fixture::pegCount(form), 32 - beeps);
    QCOMPARE(form.module().Caselle[28].Pedina, short(1 - beeps));
    QCOMPARE(fixture::shownPicture(form), fixture::boardPicture(form));
    QVERIFY(form.Image1[37]->isHidden());
}

void DragTest::floatingPegFollowsThePointer_data()
{
    QTest::addColumn<float>("twipsPerPixelX");
    QTest::addColumn<float>("twipsPerPixelY");
    for (const Density &density : densities)
        QTest::newRow(density.name) << density.twipsPerPixelX << density.twipsPerPixelY;
}

void DragTest::floatingPegFollowsThePointer()
{
    QFETCH(float, twipsPerPixelX);
    QFETCH(float, twipsPerPixelY);

    Form1 form(fixture::metrics(twipsPerPixelX, twipsPerPixelY));
    QVERIFY(fixture::showAndWait(form));
    const Module1 &m = form.module();
    const PictureSlot &floating = *form.Image1[37];
    const PictureSlot &hole = *form.Image1[28];
    QWindow *window = form.windowHandle();
    const QImage untouched = form.centralWidget()->grab().toImage();

    const QPoint grab(10, 40);
    QTest::mousePress(window, Qt::LeftButton, {}, fixture::inSlot(form, 28, grab));
    // Lifted: the hole looks empty but still counts its peg; the peg floats in front of all.
    QVERIFY(floating.isVisible());
    QCOMPARE(form.centralWidget()->children().constLast(), &floating);
    QCOMPARE(floating.picture(), form.ImageList1.ListImage(m.ImgGalleggiante()));
    QCOMPARE(hole.picture(), form.ImageList1.ListImage(m.ImgVuota()));
    QCOMPARE(m.Caselle[28].Pedina, short(1));
    QCOMPARE(m.Sorgente, short(28));
    QCOMPARE(floating.Left(), hole.Left());
    QCOMPARE(floating.Top(), hole.Top());

    // Wherever the pointer goes, even off the board, the grabbed point stays under it.
    const QPoint path[] = {fixture::inSlot(form, 28, {12, 30}), fixture::centreOf(form, 16),
                           fixture::inSlot(form, 39, {5, 5}), fixture::inSlot(form, 13, {-10, 60})};
    for (const QPoint &pointer : path) {
        QTest::mouseMove(window, pointer);
        QCOMPARE(floating.mapTo(&form, grab), pointer);
    }

    // Over the board, the ball covers what lies behind, and the corners let it show through.
    const QPoint overBoard = fixture::inSlot(form, 9, {30, 30});
    QTest::mouseMove(window, overBoard);
    const QImage dragging = form.centralWidget()->grab().toImage();
    const QPoint corner = floating.geometry().topLeft() + QPoint(1, 1);
    const QPoint ball = floating.geometry().topLeft() + QPoint(25, 25);
    QCOMPARE(dragging.pixelColor(corner), untouched.pixelColor(corner));
    QVERIFY(dragging.pixelColor(ball) != untouched.pixelColor(ball));

    QTest::mouseRelease(window, Qt::LeftButton, {}, overBoard);
    QVERIFY(floating.isHidden());
    QCOMPARE(floating.Left(), m.Caselle[28].Left);
    QCOMPARE(floating.Top(), m.Caselle[28].Top);
    QCOMPARE(hole.picture(), form.ImageList1.ListImage(m.ImgPedina()));
}

// A second button pressed during a drag is reported on the source hole: it lifts the
// peg again from there, and the first release resolves the drop.
void DragTest::secondButtonDuringADragLiftsAgain()
{
    Form1 form(fixture::metrics(15, 15));
    QVERIFY(fixture::showAndWait(form));
    const Module1 &m = form.module();
    const PictureSlot &floating = *form.Image1[37];
    QSignalSpy beeped(&form, &Form1::beeped);
    QWindow *window = form.windowHandle();

    QTest::mousePress(window, Qt::LeftButton, {}, fixture::centreOf(form, 28));
    const QPoint halfway = fixture::inSlot(form, 23, {20, 10});
    QTest::mouseMove(window, halfway);
    QTest::mousePress(window, Qt::RightButton, {}, halfway);
    QCOMPARE(m.Sorgente, short(28));
    QCOMPARE(floating.Top(), form.Image1[28]->Top());
    QCOMPARE(floating.Left(), form.Image1[28]->Left());

    // The peg is held where the second press caught it, measured from the source hole.
    const QPoint held = halfway - fixture::inSlot(form, 28, {});
    const QPoint target = fixture::centreOf(form, 16);
    QTest::mouseMove(window, target);
    QCOMPARE(floating.mapTo(&form, held), target);
    QTest::mouseRelease(window, Qt::RightButton, {}, target);
    QCOMPARE(beeped.count(), 1);
    QVERIFY(floating.isHidden());
    QTest::mouseRelease(window, Qt::LeftButton, {}, target);
    QCOMPARE(beeped.count(), 1);
    QCOMPARE(fixture::pegCount(form), 31);
    QCOMPARE(fixture::shownPicture(form), fixture::boardPicture(form));
    QVERIFY(floating.isHidden());
}

// Qt reports a quick second press as a double-click; it lifts a peg like any press.
void DragTest::fastSecondPressLifts()
{
    Form1 form(fixture::metrics(15, 15));
    QVERIFY(fixture::showAndWait(form));
    QSignalSpy beeped(&form, &Form1::beeped);
    QWindow *window = form.windowHandle();
    const QPoint source = fixture::centreOf(form, 28);

    QTest::mouseClick(window, Qt::LeftButton, {}, source);
    fixture::makeNextPressFast();
    QTest::mousePress(window, Qt::LeftButton, {}, source);
    QCOMPARE(form.module().Sorgente, short(28));
    QVERIFY(form.Image1[37]->isVisible());
    QTest::mouseMove(window, fixture::centreOf(form, 16));
    QTest::mouseRelease(window, Qt::LeftButton, {}, fixture::centreOf(form, 16));
    QCOMPARE(beeped.count(), 1);
    QCOMPARE(fixture::pegCount(form), 31);
}

void DragTest::boardChangeDuringADrag_data()
{
    QTest::addColumn<QString>("board");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("onto");     // a jump the new board would allow, were the drag kept
    QTest::addColumn<int>("nextFrom"); // then a jump on the new board
    QTest::addColumn<int>("nextTo");
    QTest::addRow("classic again") << "classico" << 28 << 16 << 28 << 16;
    QTest::addRow("Greek cross, the source keeps a peg") << "greca" << 3 << 15 << 3 << 15;
    QTest::addRow("Greek cross, the source is empty") << "greca" << 28 << 16 << 3 << 15;
    QTest::addRow("European board") << "europeo" << 4 << 16 << 4 << 16;
}

// The drag is forgotten: the floating peg stops following, the release makes no move
// and takes the floating peg away, and the next drag plays normally.
void DragTest::boardChangeDuringADrag()
{
    QFETCH(QString, board);
    QFETCH(int, from);
    QFETCH(int, onto);
    QFETCH(int, nextFrom);
    QFETCH(int, nextTo);

    Form1 form(fixture::metrics(15, 15));
    QVERIFY(fixture::showAndWait(form));
    const PictureSlot &floating = *form.Image1[37];
    QSignalSpy beeped(&form, &Form1::beeped);
    QWindow *window = form.windowHandle();

    QTest::mousePress(window, Qt::LeftButton, {}, fixture::centreOf(form, from));
    QTest::mouseMove(window, fixture::inSlot(form, onto, {20, 20}));
    fixture::boardEntry(form, board)->trigger();
    const QStringList newBoard = fixture::boardPicture(form);
    const QPointF left(floating.Left(), floating.Top());
    QTest::mouseMove(window, fixture::centreOf(form, onto));
    QCOMPARE(QPointF(floating.Left(), floating.Top()), left);
    QTest::mouseRelease(window, Qt::LeftButton, {}, fixture::centreOf(form, onto));

    QCOMPARE(beeped.count(), 0);
    QCOMPARE(fixture::boardPicture(form), newBoard);
    QCOMPARE(fixture::shownPicture(form), newBoard);
    QVERIFY(floating.isHidden());

    fixture::dragHole(form, nextFrom, nextTo);
    QCOMPARE(beeped.count(), 1);
    QCOMPARE(fixture::pegCount(form), newBoard.join(QString()).count(QLatin1Char('o')) - 1);
}

void DragTest::pitchTolerance_data()
{
    QTest::addColumn<float>("twipsPerPixelX");
    QTest::addColumn<float>("twipsPerPixelY");
    QTest::addColumn<bool>("across");  // 14 over 15 into 16, or else 28 over 23 into 16
    QTest::addColumn<int>("moved");    // the hole whose slot is shifted along the jump
    QTest::addColumn<float>("shift");  // twips
    QTest::addColumn<bool>("jumps");

    struct Case
    {
        const char *name;
        bool across;
        int moved;
        float shift;
        bool jumps;
    };
    const Case cases[] = {
        {"target 4 farther across", true, 16, 4, true},
        {"target 4 nearer across", true, 16, -4, true},
        {"target 4.5 farther across", true, 16, 4.5f, true},
        {"target 5 farther across", true, 16, 5, false},
        {"target 5 nearer across", true, 16, -5, false},
        {"jumped peg 4 off across", true, 15, 4, true},
        {"jumped peg 5 off across", true, 15, -5, false},
        {"target 4 nearer down", false, 16, 4, true},
        {"target 5 farther down", false, 16, -5, false},
        {"jumped peg 4 off down", false, 23, -4, true},
        {"jumped peg 5 off down", false, 23, 5, false},
    };
    for (const Density &density : densities) {
        for (const Case &c : cases) {
            QTest::addRow("%s, %s", c.name, density.name)
                << density.twipsPerPixelX << density.twipsPerPixelY << c.across << c.moved
                << c.shift << c.jumps;
        }
    }
}

// Hole positions that are two pitches apart to within less than 5 twips still make a jump.
void DragTest::pitchTolerance()
{
    QFETCH(float, twipsPerPixelX);
    QFETCH(float, twipsPerPixelY);
    QFETCH(bool, across);
    QFETCH(int, moved);
    QFETCH(float, shift);
    QFETCH(bool, jumps);

    Form1 form(fixture::metrics(twipsPerPixelX, twipsPerPixelY));
    QVERIFY(fixture::showAndWait(form));
    PictureSlot &slot = *form.Image1[moved];
    if (across)
        slot.setLeft(slot.Left() + shift);
    else
        slot.setTop(slot.Top() + shift);
    form.mnuClassico->trigger(); // records the positions afresh
    QCOMPARE(form.module().Caselle[moved].Left, slot.Left());
    QCOMPARE(form.module().Caselle[moved].Top, slot.Top());
    QSignalSpy beeped(&form, &Form1::beeped);

    fixture::dragHole(form, across ? 14 : 28, 16);
    QCOMPARE(beeped.count(), jumps ? 1 : 0);
    QCOMPARE(form.module().Caselle[16].Pedina, short(jumps ? 1 : 0));
    QCOMPARE(form.module().Caselle[across ? 15 : 23].Pedina, short(jumps ? 0 : 1));
}

QTEST_MAIN(DragTest)
#include "tst_drag.moc"
