// Whole games in free play, played by dragging pegs through the window.
#include "support/BoardFixture.h"

#include <QAction>

namespace {

struct Jump
{
    int from, over, to;
};

// The classic board's stored solution, move by move.
const Jump classicSolution[31] = {
    {14, 15, 16}, {27, 22, 15}, {20, 21, 22}, {23, 22, 21}, {25, 24, 23}, {32, 29, 24},
    {17, 24, 29}, {30, 31, 32}, {32, 29, 24}, {8, 15, 22},  {0, 3, 8},    {5, 10, 17},
    {17, 24, 29}, {29, 28, 27}, {27, 22, 15}, {15, 8, 3},   {6, 13, 20},  {20, 21, 22},
    {22, 23, 24}, {12, 11, 10}, {9, 10, 11},  {26, 19, 12}, {12, 11, 10}, {2, 1, 0},
    {0, 3, 8},    {7, 8, 9},    {9, 10, 11},  {11, 18, 25}, {25, 24, 23}, {23, 16, 9},
    {4, 9, 16},
};

} // namespace

class FreePlayTest : public QObject
{
    Q_OBJECT

private slots:
    void classicSolutionByHand_data();
    void classicSolutionByHand();
    void jumpsOnEachBoard_data();
    void jumpsOnEachBoard();
};

void FreePlayTest::classicSolutionByHand_data()
{
    QTest::addColumn<float>("twipsPerPixelX");
    QTest::addColumn<float>("twipsPerPixelY");
    QTest::newRow("12 twips per pixel") << 12.f << 12.f;
    QTest::newRow("15 twips per pixel") << 15.f << 15.f;
    QTest::newRow("12 across 15 down") << 12.f << 15.f;
}

// Every move of the solution is a legal jump when it comes, beeps once, and the last
// leaves one peg, in the centre.
void FreePlayTest::classicSolutionByHand()
{
    QFETCH(float, twipsPerPixelX);
    QFETCH(float, twipsPerPixelY);

    Form1 form(fixture::metrics(twipsPerPixelX, twipsPerPixelY));
    QVERIFY(fixture::showAndWait(form));
    const Module1 &m = form.module();
    QSignalSpy beeped(&form, &Form1::beeped);

    for (int move = 0; move < 31; ++move) {
        const Jump &jump = classicSolution[move];
        fixture::dragHole(form, jump.from, jump.to);
        QVERIFY2(beeped.count() == move + 1, qPrintable(QStringLiteral("move %1").arg(move + 1)));
        QCOMPARE(m.Caselle[jump.from].Pedina, short(0));
        QCOMPARE(m.Caselle[jump.over].Pedina, short(0));
        QCOMPARE(m.Caselle[jump.to].Pedina, short(1));
        QCOMPARE(fixture::pegCount(form), 31 - move);
    }
    QCOMPARE(beeped.count(), 31);
    QCOMPARE(fixture::boardPicture(form), boards::solved);
    QCOMPARE(fixture::shownPicture(form), boards::solved);

    // Nothing is left to jump: the last peg stays where it is.
    fixture::dragHole(form, 16, 2);
    QCOMPARE(beeped.count(), 31);
    QCOMPARE(fixture::boardPicture(form), boards::solved);
}

void FreePlayTest::jumpsOnEachBoard_data()
{
    QTest::addColumn<float>("twipsPerPixelX");
    QTest::addColumn<float>("twipsPerPixelY");
    QTest::addColumn<QString>("board");
    QTest::addColumn<QList<int>>("moves"); // from, to, from, to, ... all legal
    QTest::addColumn<QStringList>("after");

    const QStringList greek{
        "  ooo  ",
        "  ..o  ",
        "oo.o..o",
        "o.o.o.o",
        "ooo..oo",
        "  o..  ",
        "  ooo  ",
    };
    const QStringList latin{
        "  ooo  ",
        "  o.o  ",
        "..oo..o",
        "ooo..oo",
        "ooo..oo",
        "  ooo  ",
        "  ooo  ",
    };
    const QStringList european{
        "  ooo  ",
        " ooo.. ",
        "o.o..oo",
        "o.oooo.",
        "ooooo.o",
        " oooo. ",
        "  ooo  ",
    };
    for (const auto &[name, x, y] : {std::tuple{"12 twips per pixel", 12.f, 12.f},
                                     {"15 twips per pixel", 15.f, 15.f},
                                     {"15 across 12 down", 15.f, 12.f}}) {
        QTest::addRow("Greek cross, %s", name)
            << x << y << "greca" << QList<int>{3, 15, 11, 9, 29, 17} << greek;
        QTest::addRow("Latin cross, %s", name)
            << x << y << "latina" << QList<int>{6, 8, 24, 10, 11, 9} << latin;
        QTest::addRow("European board, %s", name)
            << x << y << "europeo" << QList<int>{4, 16, 33, 4, 14, 33, 5, 3, 17, 5, 34, 4, 19, 17, 36, 18}
            << european;
    }
}

// A few jumps in every direction, into and out of the European board's extra holes.
void FreePlayTest::jumpsOnEachBoard()
{
    QFETCH(float, twipsPerPixelX);
    QFETCH(float, twipsPerPixelY);
    QFETCH(QString, board);
    QFETCH(QList<int>, moves);
    QFETCH(QStringList, after);

    Form1 form(fixture::metrics(twipsPerPixelX, twipsPerPixelY));
    QVERIFY(fixture::showAndWait(form));
    fixture::boardEntry(form, board)->trigger();
    const int pegsAtStart = fixture::pegCount(form);
    QSignalSpy beeped(&form, &Form1::beeped);

    for (int i = 0; i + 1 < moves.size(); i += 2)
        fixture::dragHole(form, moves[i], moves[i + 1]);

    QCOMPARE(beeped.count(), int(moves.size() / 2));
    QCOMPARE(fixture::pegCount(form), pegsAtStart - int(moves.size() / 2));
    QCOMPARE(fixture::boardPicture(form), after);
    QCOMPARE(fixture::shownPicture(form), after);
}

QTEST_MAIN(FreePlayTest)
#include "tst_freeplay.moc"
