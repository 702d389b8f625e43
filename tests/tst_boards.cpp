// The four starting boards of "Ricomincia".
#include "support/BoardFixture.h"
#include "window/TwipsLabel.h"

#include <QAction>

class BoardsTest : public QObject
{
    Q_OBJECT

private slots:
    void chooseBoard_data();
    void chooseBoard();
    void manyBoardChangesNeverRescale();
};

void BoardsTest::chooseBoard_data()
{
    QTest::addColumn<QString>("before");  // the board of the game in progress
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<short>("schema");
    QTest::addColumn<QStringList>("board");
    QTest::addColumn<quint32>("colour");  // 0x00BBGGRR
    QTest::addColumn<QColor>("shown");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("soluzione");

    QTest::newRow("classic during a classic game")
        << "classico" << "classico" << short(2) << boards::classic << quint32(0x008000)
        << QColor(0, 128, 0) << "schema Classico" << true;
    QTest::newRow("Greek cross after the European board")
        << "europeo" << "greca" << short(3) << boards::greek << quint32(0x800000)
        << QColor(0, 0, 128) << "Croce Greca" << false;
    QTest::newRow("Latin cross after the Greek cross")
        << "greca" << "latina" << short(4) << boards::latin << quint32(0x008080)
        << QColor(128, 128, 0) << "Croce Latina" << false;
    QTest::newRow("European board after the Latin cross")
        << "latina" << "europeo" << short(1) << boards::european << quint32(0x0000C0)
        << QColor(192, 0, 0) << "schema Europeo" << false;
    QTest::newRow("classic after the European board")
        << "europeo" << "classico" << short(2) << boards::classic << quint32(0x008000)
        << QColor(0, 128, 0) << "schema Classico" << true;
}

// A board choice replaces whatever game was in progress, guided or free.
void BoardsTest::chooseBoard()
{
    QFETCH(QString, before);
    QFETCH(QString, chosen);
    QFETCH(short, schema);
    QFETCH(QStringList, board);
    QFETCH(quint32, colour);
    QFETCH(QColor, shown);
    QFETCH(QString, caption);
    QFETCH(bool, soluzione);

    Form1 form(fixture::metrics(15, 15));
    QVERIFY(fixture::showAndWait(form));
    fixture::boardEntry(form, before)->trigger();
    // A game under way: one jump made, and on the classic board guided mode on top.
    const QPair<int, int> jump = before == "greca" ? qMakePair(3, 15)
                                 : before == "latina" ? qMakePair(6, 8)
                                                      : qMakePair(4, 16);
    QSignalSpy beeps(&form, &Form1::beeped);
    fixture::dragHole(form, jump.first, jump.second);
    QCOMPARE(beeps.count(), 1);
    if (before == "classico")
        form.mnuSoluzione->trigger();

    fixture::boardEntry(form, chosen)->trigger();
    const Module1 &m = form.module();

    QCOMPARE(fixture::boardPicture(form), board);
    QCOMPARE(fixture::shownPicture(form), board); // pictures of the chosen kind's artwork
    QCOMPARE(m.Schema, schema);
    for (const TwipsLabel *label : form.Label1) {
        QCOMPARE(label->foreColor(), colour);
        QCOMPARE(label->palette().color(QPalette::WindowText), shown);
    }
    QCOMPARE(form.Label1[0]->text(), caption);
    QCOMPARE(form.Label1[1]->text(), QStringLiteral("BRUNIVEGO"));
    QCOMPARE(form.Label1[2]->text(), QStringLiteral("Associazione culturale"));
    QCOMPARE(form.mnuSoluzione->isVisible(), soluzione);
    QVERIFY(!form.MnuEscliDaSol->isVisible());
    QCOMPARE(form.Image1[37]->picture(), form.ImageList1.ListImage(m.Immagini[schema][3]));
    QVERIFY(form.Image1[37]->isHidden());
    QCOMPARE(m.Caselle[37].Pedina, short(0));

    // Free play again, nothing left open.
    QCOMPARE(m.ModoSoluzione, short(0));
    QCOMPARE(m.PassoSoluzione, short(-1));
    QCOMPARE(m.Sorgente, short(-1));
    QVERIFY(form.Image1[38]->isHidden());
    QVERIFY(form.Image1[40]->isHidden());
}

// Only the first initialisation fits the layout to the display.
void BoardsTest::manyBoardChangesNeverRescale()
{
    Form1 form(fixture::metrics(15, 15));
    QVERIFY(fixture::showAndWait(form));
    const Module1 &m = form.module();
    const auto layoutNow = [&] {
        QList<QVariant> layout{form.geometry(), m.DistX, m.DistY};
        for (int slot = 0; slot <= 40; ++slot) {
            const PictureSlot *s = form.Image1[slot];
            layout << QRectF(s->Left(), s->Top(), s->Width(), s->Height()) << s->geometry();
            if (slot <= 36)
                layout << m.Caselle[slot].Left << m.Caselle[slot].Top;
        }
        for (const TwipsLabel *label : form.Label1)
            layout << QRectF(label->Left(), label->Top(), label->Width(), label->Height())
                   << label->FontSize() << label->font();
        for (int kind = 1; kind <= 20; ++kind)
            for (int column = 1; column <= 3; ++column)
                layout << m.Immagini[kind][column];
        for (const auto &row : m.Soluzione)
            layout << row[0] << row[1] << row[2];
        return layout;
    };
    const QList<QVariant> atStart = layoutNow();

    for (int round = 0; round < 10; ++round) {
        for (const char *name : {"europeo", "greca", "latina", "classico"})
            fixture::boardEntry(form, name)->trigger();
        form.mnuSoluzione->trigger();
        form.MnuEscliDaSol->trigger();
    }
    QCOMPARE(m.Avviato, short(1));
    QCOMPARE(layoutNow(), atStart);
}

QTEST_MAIN(BoardsTest)
#include "tst_boards.moc"
