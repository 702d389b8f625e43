// The instructions panel: "Istruzioni" shows and hides it, a press on it
// hides it and lifts nothing, board commands close it, and the picture sets
// the printed text word for word, its eleven lines where they belong.
#include "support/BoardFixture.h"
#include "assets/Instructions.h"
#include "window/TwipsLabel.h"

#include <QAction>
#include <QPainter>

namespace {

// Ink: anything clearly darker than the white page.
bool isInk(const QColor &c)
{
    return qGray(c.rgb()) < 160;
}

bool isTeal(const QColor &c)
{
    return isInk(c) && c.blue() > c.red() + 40;
}

bool isBlack(const QColor &c)
{
    return isInk(c) && c.blue() <= c.red() + 20;
}

// The ink extents of the band of rows top..bottom, in logical pixels.
QRect inkIn(const QImage &image, int top, int bottom)
{
    const qreal dpr = image.devicePixelRatio();
    QRect ink;
    for (int y = int(top * dpr); y < int((bottom + 1) * dpr); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isInk(image.pixelColor(x, y)))
                ink |= QRect(int(x / dpr), int(y / dpr), 1, 1);
    return ink;
}

// The text as printed, line by line.
const QStringList printedLines{
    QStringLiteral("ISTRUZIONI"),
    QStringLiteral("Sono permessi soltanto salti orizzontali o verticali,"),
    QStringLiteral("mai diagonali. Ogni pedina saltata viene tolta dalla"),
    QStringLiteral("scacchiera."),
    QStringLiteral("L’obiettivo è quello di eliminare tutte le pedine"),
    QStringLiteral("ad eccezione dell’ultima, che dovrà trovarsi collocata"),
    QStringLiteral("esattamente nella casella centrale."),
    QStringLiteral("E’ possibile ottenere, mossa dopo mossa, la"),
    QStringLiteral("“Soluzione” per lo schema “Classico”, ottenendo"),
    QStringLiteral("soltanto buone indicazioni per la soluzione degli altri"),
    QStringLiteral("schemi."),
};

const QColor teal(60, 125, 140);

// Draws a printed word in its colours: the heading and the names Soluzione
// and Classico teal, everything else (their quotation marks too) black.
void drawPrintedWord(QPainter &p, const QString &word, QPointF pen)
{
    const QFontMetricsF metrics(p.font());
    for (const QString &name : {QStringLiteral("Soluzione"), QStringLiteral("Classico")}) {
        const int at = word.indexOf(name);
        if (at < 0)
            continue;
        const QString before = word.left(at);
        const QPointF namePen = pen + QPointF(metrics.horizontalAdvance(before), 0);
        p.setPen(Qt::black);
        p.drawText(pen, before);
        p.drawText(namePen + QPointF(metrics.horizontalAdvance(name), 0),
                   word.mid(at + name.size()));
        p.setPen(teal);
        p.drawText(namePen, name);
        return;
    }
    p.setPen(word == printedLines.first() ? teal : QColor(Qt::black));
    p.drawText(pen, word);
}

} // namespace

class InstructionsTest : public QObject
{
    Q_OBJECT

private slots:
    void istruzioniToggles();
    void pressOnThePanelHidesIt_data();
    void pressOnThePanelHidesIt();
    void secondButtonWhileClosingLiftsNothing();
    void dragFromBelowThePanel_data();
    void dragFromBelowThePanel();
    void boardCommandsCloseIt_data();
    void boardCommandsCloseIt();
    void wordsAsPrinted();
    void pictureShowsThePrintedWords_data();
    void pictureShowsThePrintedWords();
    void lineInk_data();
    void lineInk();
    void colours();
};

void InstructionsTest::istruzioniToggles()
{
    Form1 form(fixture::metrics(15, 15));
    QVERIFY(fixture::showAndWait(form));
    QVERIFY(form.Image1[40]->isHidden());
    form.mnuIstruzioni->trigger();
    QVERIFY(form.Image1[40]->isVisible());
    // At its own pixel size, in front of the labels, the logo and rows r0 to
    // r4; rows r5 and r6 and the diagram's place stay uncovered.
    QCOMPARE(form.Image1[40]->size(), QSize(478, 302));
    QWidget *client = form.centralWidget();
    const auto frontAt = [&](QWidget *w) {
        return client->childAt(w->mapTo(client, w->rect().center()));
    };
    const QList<QWidget *> covered{form.Label1[0], form.Label1[1], form.Label1[2],
                                   form.Image1[39]};
    for (QWidget *w : covered)
        QCOMPARE(frontAt(w), form.Image1[40]);
    for (int hole = 0; hole <= 32; ++hole)
        QCOMPARE(frontAt(form.Image1[hole]),
                 holeCells[hole].row <= 4 ? form.Image1[40] : form.Image1[hole]);
    QVERIFY(!form.Image1[40]->geometry().intersects(form.Image1[38]->geometry()));
    form.mnuIstruzioni->trigger();
    QVERIFY(form.Image1[40]->isHidden());
    QCOMPARE(fixture::boardPicture(form), boards::classic);
}

void InstructionsTest::pressOnThePanelHidesIt_data()
{
    QTest::addColumn<int>("hole");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("over a peg, left") << 9 << Qt::LeftButton << Qt::KeyboardModifiers();
    QTest::newRow("over the empty centre, left") << 16 << Qt::LeftButton
                                                 << Qt::KeyboardModifiers();
    QTest::newRow("over a peg, right") << 0 << Qt::RightButton << Qt::KeyboardModifiers();
    QTest::newRow("over a peg, middle with shift") << 22 << Qt::MiddleButton
                                                   << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("over a peg, left with control")
        << 14 << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ControlModifier);
}

// The press hides the panel and nothing more: no peg is lifted, and the
// motion and release that end the gesture change nothing either.
void InstructionsTest::pressOnThePanelHidesIt()
{
    QFETCH(int, hole);
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    Form1 form(fixture::metrics(15, 15));
    QVERIFY(fixture::showAndWait(form));
    form.mnuIstruzioni->trigger();
    QSignalSpy beeps(&form, &Form1::beeped);
    QWindow *window = form.windowHandle();
    const QPoint at = fixture::centreOf(form, hole);
    const QPoint twoHolesDown = fixture::centreOf(form, holeAt(holeCells[hole].row + 2,
                                                               holeCells[hole].column));

    QTest::mousePress(window, button, modifiers, at);
    QVERIFY(form.Image1[40]->isHidden());
    QVERIFY(form.Image1[37]->isHidden());
    QCOMPARE(form.module().Sorgente, short(-1));

    QTest::mouseMove(window, (at + twoHolesDown) / 2);
    QTest::mouseMove(window, twoHolesDown);
    QTest::mouseRelease(window, button, modifiers, twoHolesDown);
    QVERIFY(form.Image1[40]->isHidden());
    QVERIFY(form.Image1[37]->isHidden());
    QCOMPARE(beeps.count(), 0);
    QCOMPARE(fixture::boardPicture(form), boards::classic);
}

// The panel hides itself on the press, so Qt lets go of the pointer; a second
// button pressed before the first is up still belongs to that press and must
// not lift the peg that now lies beneath it.
void InstructionsTest::secondButtonWhileClosingLiftsNothing()
{
    Form1 form(fixture::metrics(15, 15));
    QVERIFY(fixture::showAndWait(form));
    form.mnuIstruzioni->trigger();
    QWindow *window = form.windowHandle();
    const QPoint at = fixture::centreOf(form, 9);
    const QPoint twoHolesDown = fixture::centreOf(form, 23);

    QTest::mousePress(window, Qt::MiddleButton, {}, at);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QCOMPARE(form.module().Sorgente, short(-1));
    QVERIFY(form.Image1[37]->isHidden());

    QTest::mouseMove(window, twoHolesDown);
    QTest::mouseRelease(window, Qt::LeftButton, {}, twoHolesDown);
    QTest::mouseRelease(window, Qt::MiddleButton, {}, twoHolesDown);
    QVERIFY(form.Image1[37]->isHidden());
    QCOMPARE(fixture::boardPicture(form), boards::classic);
    QCOMPARE(fixture::shownPicture(form), boards::classic);
}

void InstructionsTest::dragFromBelowThePanel_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("r5: 28 over 23 into 16") << 28 << 16 << QStringList{
        "  ooo  ",
        "  ooo  ",
        "ooooooo",
        "ooooooo",
        "ooo.ooo",
        "  o.o  ",
        "  ooo  ",
    };
    // The peg from r6 is dropped over the panel one hole short: refused.
    QTest::newRow("r6: 31 to 23") << 31 << 23 << boards::classic;
}

// Rows r5 and r6 lie below the panel: a press there lifts the peg as usual,
// the floating peg is drawn over the panel, and the panel stays open.
void InstructionsTest::dragFromBelowThePanel()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, after);

    Form1 form(fixture::metrics(15, 15));
    QVERIFY(fixture::showAndWait(form));
    form.mnuIstruzioni->trigger();
    QWindow *window = form.windowHandle();
    const QPoint start = fixture::centreOf(form, from);
    const QPoint end = fixture::centreOf(form, to);

    QTest::mousePress(window, Qt::LeftButton, {}, start);
    QVERIFY(form.Image1[37]->isVisible());
    QCOMPARE(form.module().Sorgente, short(from));
    QTest::mouseMove(window, (start + end) / 2);
    QTest::mouseMove(window, end);

    // What the window shows at the pointer is the lifted peg, not the panel.
    const PictureSlot *floating = form.Image1[37];
    QVERIFY(form.Image1[40]->geometry().contains(floating->geometry().center()));
    const QImage shown = form.grab().toImage();
    const QPoint ball = floating->mapTo(&form, QPoint(25, 25)) * shown.devicePixelRatio();
    const QColor c = shown.pixelColor(ball);
    QVERIFY2(c.green() > c.red() + 40 && c.green() > c.blue() + 40, qPrintable(c.name()));

    QTest::mouseRelease(window, Qt::LeftButton, {}, end);
    QVERIFY(form.Image1[40]->isVisible());
    QVERIFY(form.Image1[37]->isHidden());
    QCOMPARE(fixture::boardPicture(form), after);
}

void InstructionsTest::boardCommandsCloseIt_data()
{
    QTest::addColumn<QString>("command");
    for (const char *command : {"Schema classico", "Croce greca", "Croce latina",
                                "Schema europeo", "Soluzione", "Esci da Soluzione"})
        QTest::newRow(command) << QString::fromLatin1(command);
}

void InstructionsTest::boardCommandsCloseIt()
{
    QFETCH(QString, command);

    Form1 form(fixture::metrics(15, 15));
    QVERIFY(fixture::showAndWait(form));
    if (command == "Esci da Soluzione")
        form.mnuSoluzione->trigger();
    form.mnuIstruzioni->trigger();
    QVERIFY(form.Image1[40]->isVisible());

    const QList<QAction *> commands{form.mnuClassico, form.mnuGreca, form.mnuLatina,
                                    form.mnuEuropeo, form.mnuSoluzione, form.MnuEscliDaSol};
    for (QAction *action : commands)
        if (action->text() == command)
            action->trigger();
    QVERIFY(form.Image1[40]->isHidden());
    // "Istruzioni" is never taken away.
    QVERIFY(form.mnuIstruzioni->isVisible() && form.mnuIstruzioni->isEnabled());
}

// The picture sets the printed text word by word: each line on a baseline of
// its own, its words left to right with a space between them.
void InstructionsTest::wordsAsPrinted()
{
    const std::vector<Artwork::SetWord> set = Artwork::instructionsWords();
    QList<QStringList> lines;
    qreal baseline = -1;
    qreal lastRight = 0;
    for (const Artwork::SetWord &word : set) {
        if (word.pen.y() != baseline) {
            QVERIFY(word.pen.y() > baseline);
            lines.append(QStringList());
            baseline = word.pen.y();
        } else {
            QVERIFY2(word.pen.x() > lastRight + 3, qPrintable(word.text));
        }
        lines.last() << word.text;
        lastRight = word.pen.x() + QFontMetricsF(word.font).horizontalAdvance(word.text);
    }
    QCOMPARE(lines.size(), printedLines.size());
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(lines[i], printedLines[i].split(QLatin1Char(' ')));
}

void InstructionsTest::pictureShowsThePrintedWords_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::newRow("device pixel ratio 1") << 1.0;
    QTest::newRow("device pixel ratio 1.25") << 1.25;
    QTest::newRow("device pixel ratio 2") << 2.0;
}

// The picture is the printed text and nothing else: drawing each printed word
// in its colours at the place the picture sets it gives the same pixels.
void InstructionsTest::pictureShowsThePrintedWords()
{
    QFETCH(qreal, dpr);
    const QImage picture = Artwork::instructions()->image(dpr).convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
    const std::vector<Artwork::SetWord> set = Artwork::instructionsWords();
    const QStringList printed = printedLines.join(QLatin1Char(' ')).split(QLatin1Char(' '));
    QCOMPARE(int(set.size()), printed.size());

    QImage expected(picture.size(), QImage::Format_ARGB32_Premultiplied);
    expected.setDevicePixelRatio(dpr);
    expected.fill(Qt::transparent);
    QPainter p(&expected);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.fillRect(QRect(0, 0, 478, 302), Qt::white);
    for (int i = 0; i < printed.size(); ++i) {
        p.setFont(set[size_t(i)].font);
        drawPrintedWord(p, printed[i], set[size_t(i)].pen);
    }
    p.end();

    int differing = 0;
    QPoint first;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != expected.pixel(x, y) && differing++ == 0)
                first = QPoint(x, y);
    QVERIFY2(differing == 0,
             qPrintable(QStringLiteral("%1 pixels differ, the first at %2,%3 (logical %4,%5)")
                            .arg(differing).arg(first.x()).arg(first.y())
                            .arg(int(first.x() / dpr)).arg(int(first.y() / dpr))));
}

void InstructionsTest::lineInk_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QRect>("expected");

    // Ink extents of the printed lines: x from, x to, y from, y to.
    const int lines[11][4] = {
        {190, 281, 24, 35},  {42, 454, 46, 63},   {17, 454, 71, 88},   {16, 102, 95, 108},
        {54, 455, 120, 137}, {16, 453, 145, 161}, {16, 303, 169, 182}, {43, 454, 194, 211},
        {16, 455, 218, 235}, {16, 454, 243, 260}, {16, 75, 268, 281},
    };
    for (qreal dpr : {1.0, 2.0})
        for (int i = 0; i < 11; ++i)
            QTest::addRow("line %d at dpr %g", i + 1, dpr)
                << dpr << QRect(QPoint(lines[i][0], lines[i][2]), QPoint(lines[i][1], lines[i][3]));
}

void InstructionsTest::lineInk()
{
    QFETCH(qreal, dpr);
    QFETCH(QRect, expected);

    const QImage image = Artwork::instructions()->image(dpr);
    QCOMPARE(image.size(), QSize(478, 302) * dpr);
    // The lines are 24.5 pixels apart: a band 3 pixels wider on each side
    // holds one line only.
    const QRect ink = inkIn(image, expected.top() - 3, expected.bottom() + 3);
    const int tolerance = 3;
    const auto close = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    QVERIFY2(close(ink.left(), expected.left()) && close(ink.right(), expected.right())
                 && close(ink.top(), expected.top()) && close(ink.bottom(), expected.bottom()),
             qPrintable(QStringLiteral("ink x %1..%2 y %3..%4")
                            .arg(ink.left()).arg(ink.right()).arg(ink.top()).arg(ink.bottom())));
}

// White page; the heading and the words Soluzione and Classico in teal, their
// quotation marks and every other line black.
void InstructionsTest::colours()
{
    const QImage image = Artwork::instructions()->image(1);
    for (QPoint corner : {QPoint(0, 0), QPoint(477, 0), QPoint(0, 301), QPoint(477, 301)})
        QCOMPARE(image.pixelColor(corner), QColor(Qt::white));

    const auto count = [&](int top, int bottom, int left, int right, bool (*kind)(const QColor &)) {
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                n += kind(image.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    QVERIFY(count(21, 38, 0, 477, isTeal) > 100);
    QCOMPARE(count(21, 38, 0, 477, isBlack), 0);

    // Line 9: “Soluzione” per lo schema “Classico”, ottenendo
    QVERIFY(count(215, 238, 0, 477, isTeal) > 200);
    QVERIFY(count(215, 238, 16, 22, isBlack) > 0); // the opening quote
    QCOMPARE(count(215, 238, 16, 22, isTeal), 0);

    for (int top : {43, 68, 92, 117, 142, 166, 191, 240, 265})
        QCOMPARE(count(top, top + 20, 0, 477, isTeal), 0);
}

QTEST_MAIN(InstructionsTest)
#include "tst_instructions.moc"
