// Guided mode, driven like a player does: menu commands and real drags on the
// window. Only the next stored move is accepted, and the diagram beside the
// board always shows the board's position with an arrow for that move.
#include "support/BoardFixture.h"
#include "support/DiagramReading.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// The texts of the entries a player can see and choose, in menu order.
QStringList shownEntries(const QWidget *menu)
{
    QStringList shown;
    for (const QAction *entry : menu->actions())
        if (entry->isVisible() && entry->isEnabled())
            shown << entry->text();
    return shown;
}

// After every command, mode, menus, diagram and board pictures agree with one another.
void verifyConsistent(const Form1 &form)
{
    const Module1 &m = form.module();
    QCOMPARE(fixture::shownPicture(form), fixture::boardPicture(form));
    // The four boards are always offered, in guided mode as in free play.
    QCOMPARE(shownEntries(form.mnuOpzioni),
             (QStringList{"Schema classico", "Croce greca", "Croce latina", "Schema europeo"}));
    QStringList bar{"Istruzioni", "Ricomincia"};
    if (m.ModoSoluzione == 1) {
        bar << "Esci da Soluzione";
        QVERIFY(form.Image1[38]->isVisible());
        QCOMPARE(form.Image1[38]->picture(),
                 form.ImageList2.ListImage(m.PassoSoluzione + 2));
    } else {
        QCOMPARE(m.ModoSoluzione, short(0));
        QCOMPARE(m.PassoSoluzione, short(-1));
        QVERIFY(form.Image1[38]->isHidden());
        if (m.Schema == 2)
            bar << "Soluzione";
    }
    QCOMPARE(shownEntries(form.menuBar()), bar);
}

void dragSlots(Form1 &form, int from, int to)
{
    fixture::drag(form, fixture::centreOf(form, from), fixture::centreOf(form, to));
}

int hole(const Form1 &form, int row, int column)
{
    return int(form.module().Soluzione[row][column]);
}

} // namespace

class GuidedTest : public QObject
{
    Q_OBJECT

private slots:
    void soluzioneDiscardsTheGameInProgress();
    void otherDropsAreIgnored_data();
    void otherDropsAreIgnored();
    void fullReplay_data();
    void fullReplay();
    void leavingEndsTheMode_data();
    void leavingEndsTheMode();
};

void GuidedTest::soluzioneDiscardsTheGameInProgress()
{
    Form1 form(fixture::metrics(15, 15));
    QVERIFY(fixture::showAndWait(form));
    QSignalSpy beeps(&form, &Form1::beeped);
    fixture::dragHole(form, 4, 16);
    fixture::dragHole(form, 11, 9);
    QCOMPARE(beeps.count(), 2);

    form.mnuSoluzione->trigger();
    QCOMPARE(fixture::boardPicture(form), boards::classic);
    QCOMPARE(form.module().ModoSoluzione, short(1));
    QCOMPARE(form.module().PassoSoluzione, short(-1));
    verifyConsistent(form);
    QCOMPARE(form.Image1[38]->picture(), form.ImageList2.ListImage(1));
}

// From the start only 14 over 15 into 16 is taken; other jumps into the
// centre, a drop that is no jump and a press on the diagram change nothing.
void GuidedTest::otherDropsAreIgnored_data()
{
    QTest::addColumn<int>("fromSlot");
    QTest::addColumn<int>("toSlot");

    QTest::newRow("4 over 9 into 16") << 4 << 16;
    QTest::newRow("18 over 17 into 16") << 18 << 16;
    QTest::newRow("28 over 23 into 16") << 28 << 16;
    QTest::newRow("9 one hole into 16") << 9 << 16;
    QTest::newRow("press on the diagram") << 38 << 16;
}

void GuidedTest::otherDropsAreIgnored()
{
    QFETCH(int, fromSlot);
    QFETCH(int, toSlot);

    Form1 form(fixture::metrics(15, 15));
    QVERIFY(fixture::showAndWait(form));
    form.mnuSoluzione->trigger();
    QSignalSpy beeps(&form, &Form1::beeped);

    dragSlots(form, fromSlot, toSlot);

    QCOMPARE(beeps.count(), 0);
    QCOMPARE(fixture::boardPicture(form), boards::classic);
    QVERIFY(form.Image1[37]->isHidden());
    QCOMPARE(form.module().PassoSoluzione, short(-1));
    verifyConsistent(form);
}

void GuidedTest::fullReplay_data()
{
    QTest::addColumn<float>("twipsPerPixel");
    QTest::addColumn<bool>("afterOtherGames");
    QTest::newRow("12 twips per pixel") << 12.f << false;
    QTest::newRow("15 twips per pixel") << 15.f << false;
    QTest::newRow("after other boards and guided games") << 15.f << true;
}

// Following the arrows solves the board. At every step the diagram shown is
// the board's position, its arrow starts at the move the board accepts next,
// and each accepted move beeps once. Boards chosen and guided games left
// before do not change the solution that is followed.
void GuidedTest::fullReplay()
{
    QFETCH(float, twipsPerPixel);
    QFETCH(bool, afterOtherGames);
    Form1 form(fixture::metrics(twipsPerPixel, twipsPerPixel));
    QVERIFY(fixture::showAndWait(form));
    if (afterOtherGames) {
        for (int moves : {2, 5}) {
            form.mnuSoluzione->trigger();
            for (int row = 0; row < moves; ++row)
                dragSlots(form, hole(form, row, 0), hole(form, row, 2));
            form.MnuEscliDaSol->trigger();
            form.mnuGreca->trigger();
            fixture::dragHole(form, 11, 9);
            form.mnuLatina->trigger();
            form.mnuEuropeo->trigger();
            fixture::dragHole(form, 4, 16);
            form.mnuClassico->trigger();
        }
    }
    form.mnuSoluzione->trigger();
    QSignalSpy beeps(&form, &Form1::beeped);

    for (int row = 0; row <= 30; ++row) {
        const QImage shown = form.Image1[38]->picture()->image(1);
        QCOMPARE(diagram::boardOf(shown), fixture::boardPicture(form));
        QVERIFY(diagram::isArrow(diagram::colourAt(shown, diagram::centreOf(hole(form, row, 0)).x(),
                                                   diagram::centreOf(hole(form, row, 0)).y())));

        dragSlots(form, hole(form, row, 0), hole(form, row, 2));

        QCOMPARE(beeps.count(), row + 1);
        QCOMPARE(form.module().PassoSoluzione, short(row));
        QCOMPARE(form.Image1[38]->picture(), form.ImageList2.ListImage(row + 2));
        QVERIFY(form.Image1[37]->isHidden());
        verifyConsistent(form);
    }

    QCOMPARE(fixture::boardPicture(form), boards::solved);
    QCOMPARE(diagram::boardOf(form.Image1[38]->picture()->image(1)), boards::solved);

    // Solved: the last peg can still be lifted, but no drop is taken.
    for (int to : {4, 2, 30, 18, 14})
        dragSlots(form, centreHole, to);
    QCOMPARE(beeps.count(), 31);
    QCOMPARE(fixture::boardPicture(form), boards::solved);
    QCOMPARE(form.module().ModoSoluzione, short(1));
    QCOMPARE(form.Image1[38]->picture(), form.ImageList2.ListImage(32));
    verifyConsistent(form);
}

void GuidedTest::leavingEndsTheMode_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("movesPlayed");

    QTest::newRow("Esci da Soluzione at once") << "Esci da Soluzione" << 0;
    QTest::newRow("Esci da Soluzione after 3 moves") << "Esci da Soluzione" << 3;
    QTest::newRow("Schema classico") << "Schema classico" << 3;
    QTest::newRow("Croce greca") << "Croce greca" << 3;
    QTest::newRow("Croce latina") << "Croce latina" << 1;
    QTest::newRow("Schema europeo") << "Schema europeo" << 2;
}

// Leaving discards the guided game; on the classic board "Soluzione" is
// offered again and starts over from diagram 1.
void GuidedTest::leavingEndsTheMode()
{
    QFETCH(QString, command);
    QFETCH(int, movesPlayed);

    Form1 form(fixture::metrics(15, 15));
    QVERIFY(fixture::showAndWait(form));
    form.mnuSoluzione->trigger();
    for (int row = 0; row < movesPlayed; ++row)
        dragSlots(form, hole(form, row, 0), hole(form, row, 2));
    QCOMPARE(form.module().PassoSoluzione, short(movesPlayed - 1));
    verifyConsistent(form);

    const QList<QAction *> commands{form.MnuEscliDaSol, form.mnuClassico, form.mnuGreca,
                                    form.mnuLatina, form.mnuEuropeo};
    const auto chosen = std::find_if(commands.begin(), commands.end(),
                                     [&](QAction *a) { return a->text() == command; });
    QVERIFY(chosen != commands.end());
    (*chosen)->trigger();

    QCOMPARE(form.module().ModoSoluzione, short(0));
    verifyConsistent(form);
    const bool classic = command == "Esci da Soluzione" || command == "Schema classico";
    QCOMPARE(form.mnuSoluzione->isVisible(), classic);
    if (!classic)
        return;

    QCOMPARE(fixture::boardPicture(form), boards::classic);
    // Free play again: a jump the solution would refuse is made.
    QSignalSpy beeps(&form, &Form1::beeped);
    fixture::dragHole(form, 4, 16);
    QCOMPARE(beeps.count(), 1);

    form.mnuSoluzione->trigger();
    QCOMPARE(fixture::boardPicture(form), boards::classic);
    QCOMPARE(form.Image1[38]->picture(), form.ImageList2.ListImage(1));
    verifyConsistent(form);
}

QTEST_MAIN(GuidedTest)
#include "tst_guided.moc"
