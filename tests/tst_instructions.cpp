// The instructions panel: "Istruzioni" shows and hides it, a press on it
// hides it and lifts nothing, board commands close it, and the picture shows
// the printed text word for word, its eleven lines where they belong. The
// picture is read back from its pixels alone: lines and words are found in
// it, each word must be exactly that word drawn by itself in its face, and
// the places found must have the printed page's breaks, indents and spacing.
#include "support/BoardFixture.h"
#include "assets/Instructions.h"
#include "window/TwipsLabel.h"

#include <QAction>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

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

// The text as printed: the heading, then three paragraphs as broken into
// lines, each with the indent of its first line in pixels.
const QString heading = QStringLiteral("ISTRUZIONI");

struct PrintedParagraph
{
    int indent;
    QStringList lines;
};

const PrintedParagraph printed[] = {
    {26,
     {QStringLiteral("Sono permessi soltanto salti orizzontali o verticali,"),
      QStringLiteral("mai diagonali. Ogni pedina saltata viene tolta dalla"),
      QStringLiteral("scacchiera.")}},
    {38,
     {QStringLiteral("L’obiettivo è quello di eliminare tutte le pedine"),
      QStringLiteral("ad eccezione dell’ultima, che dovrà trovarsi collocata"),
      QStringLiteral("esattamente nella casella centrale.")}},
    {26,
     {QStringLiteral("E’ possibile ottenere, mossa dopo mossa, la"),
      QStringLiteral("“Soluzione” per lo schema “Classico”, ottenendo"),
      QStringLiteral("soltanto buone indicazioni per la soluzione degli altri"),
      QStringLiteral("schemi.")}},
};

// The faces of the design: the heading 17-pixel bold Arial, the text
// 20-pixel Calibri, each with its metric-compatible stand-in.
QFont headingFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setPixelSize(17);
    font.setBold(true);
    return font;
}

QFont bodyFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Carlito"), QStringLiteral("Calibri")});
    font.setPixelSize(20);
    return font;
}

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
    p.setPen(word == heading ? teal : QColor(Qt::black));
    p.drawText(pen, word);
}

// One word as found in the picture: the box of its ink in device pixels, and
// the pen position (logical pixels, on the baseline) at which the printed word
// drawn by itself gives the same pixels, if there is one.
struct FoundWord
{
    QString text;
    QFont font;
    QRect ink;
    std::optional<QPointF> pen;
};

// A printed line as found: its words, and for the body its paragraph's
// indent (on its first line only) and whether it is the paragraph's last.
struct FoundLine
{
    QList<FoundWord> words;
    int indent = 0;
    bool lastOfParagraph = true;
};

bool isWhite(QRgb pixel)
{
    return pixel == 0xFFFFFFFF;
}

// The bands of device-pixel rows that hold anything but white, each split
// into runs of columns: the columns of a word, whose letters are never more
// than 3 logical pixels apart, while words are at least 6 apart.
QList<QList<QRect>> inkRuns(const QImage &image, qreal dpr)
{
    const auto blankRow = [&](int y) {
        for (int x = 0; x < image.width(); ++x)
            if (!isWhite(image.pixel(x, y)))
                return false;
        return true;
    };
    QList<QList<QRect>> bands;
    for (int y = 0; y < image.height();) {
        if (blankRow(y)) {
            ++y;
            continue;
        }
        const int top = y;
        while (y < image.height() && !blankRow(y))
            ++y;
        const int bottom = y - 1;
        const auto blankColumn = [&](int x) {
            for (int row = top; row <= bottom; ++row)
                if (!isWhite(image.pixel(x, row)))
                    return false;
            return true;
        };
        QList<QRect> runs;
        int blanks = 0;
        for (int x = 0; x < image.width(); ++x) {
            if (blankColumn(x)) {
                ++blanks;
                continue;
            }
            if (runs.isEmpty() || blanks >= 4 * dpr)
                runs.append(QRect(x, top, 1, bottom - top + 1));
            else
                runs.last().setRight(x);
            blanks = 0;
        }
        // Each word's own rows.
        for (QRect &run : runs) {
            int inkTop = bottom, inkBottom = top;
            for (int row = top; row <= bottom; ++row)
                for (int x = run.left(); x <= run.right(); ++x)
                    if (!isWhite(image.pixel(x, row))) {
                        inkTop = std::min(inkTop, row);
                        inkBottom = std::max(inkBottom, row);
                    }
            run.setTop(inkTop);
            run.setBottom(inkBottom);
        }
        bands.append(runs);
    }
    return bands;
}

// Where the word, drawn by itself in font and its colours, gives exactly the
// pixels of the picture around ink (device pixels). The pen is searched near
// the ink box: on whole device rows, as Qt sets glyphs, and along the row in
// steps of 1/64 logical pixel, the finest Qt places a pen at, first every
// fourth step to find the row. A letter, the face or a colour changed leaves
// several percent of the word's ink different; the word where the picture has
// it, none.
std::optional<QPointF> penReproducing(const QImage &picture, qreal dpr, QRect ink,
                                      const QString &word, const QFont &font)
{
    // A pixel around the ink: the word drawn astray leaves ink there, and the
    // next word, at least 4 pixels away, stays out. The area starts on a whole
    // logical pixel, so that a pen moved into it keeps its fraction of a pixel.
    int step = 1;
    while (std::abs(step / dpr - std::round(step / dpr)) > 1e-9)
        ++step;
    const QPoint corner((ink.left() - 1) / step * step, (ink.top() - 1) / step * step);
    const QRect area = QRect(corner, ink.bottomRight() + QPoint(1, 1)) & picture.rect();
    const QImage shown = picture.copy(area);
    double inkMass = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb c = shown.pixel(x, y);
            inkMass += 765 - qRed(c) - qGreen(c) - qBlue(c);
        }

    QImage drawn(shown.size(), QImage::Format_RGB32);
    drawn.setDevicePixelRatio(dpr);
    double best = inkMass;
    QPointF bestPen; // x in logical pixels, y in device rows
    const auto tryPen = [&](qreal x, qreal row) {
        drawn.fill(Qt::white);
        QPainter p(&drawn);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.setFont(font);
        drawPrintedWord(p, word, QPointF(x - area.left() / dpr, (row - area.top()) / dpr));
        p.end();
        double differing = 0;
        for (int y = 0; y < shown.height() && differing < best; ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
            const auto *b = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
            for (int x = 0; x < shown.width(); ++x)
                differing += std::abs(qRed(a[x]) - qRed(b[x]))
                    + std::abs(qGreen(a[x]) - qGreen(b[x])) + std::abs(qBlue(a[x]) - qBlue(b[x]));
        }
        if (differing < best) {
            best = differing;
            bestPen = QPointF(x, row);
        }
    };
    // The pen that puts the word's ink box on the one found, give or take a pixel.
    const QRectF wordInk = QFontMetricsF(font).tightBoundingRect(word);
    const qreal fine = 1 / (64 * std::max<qreal>(1, dpr));
    const qreal x = std::round((ink.left() / dpr - wordInk.left()) / fine) * fine;
    const qreal row = std::round(ink.bottom() + 1 - wordInk.bottom() * dpr);
    const int reach = int(1.5 / fine);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -reach; dx <= reach; dx += 4)
            tryPen(x + dx * fine, row + dy);
    const qreal baseline = bestPen.y();
    for (int dx = -reach; dx <= reach; ++dx)
        tryPen(x + dx * fine, baseline);
    if (best > 0.01 * inkMass)
        return std::nullopt;
    return QPointF(bestPen.x(), bestPen.y() / dpr);
}

// The instructions picture at dpr read back as the printed lines: the ink's
// lines and words paired with the printed ones in reading order. Empty when
// the picture has another number of lines, or a line another number of words.
QList<FoundLine> readInstructions(qreal dpr)
{
    const QImage picture =
        Artwork::instructions()->image(dpr).convertToFormat(QImage::Format_RGB32);
    QList<FoundLine> printedLines{{{{heading, headingFont(), {}, {}}}, 0, true}};
    for (const PrintedParagraph &paragraph : printed) {
        for (int i = 0; i < paragraph.lines.size(); ++i) {
            FoundLine line;
            for (const QString &word : paragraph.lines[i].split(QLatin1Char(' ')))
                line.words.append({word, bodyFont(), {}, {}});
            line.indent = i == 0 ? paragraph.indent : 0;
            line.lastOfParagraph = i == paragraph.lines.size() - 1;
            printedLines.append(line);
        }
    }
    const QList<QList<QRect>> bands = inkRuns(picture, dpr);
    if (bands.size() != printedLines.size())
        return {};
    for (int i = 0; i < bands.size(); ++i) {
        QList<FoundWord> &words = printedLines[i].words;
        if (bands[i].size() != words.size())
            return {};
        for (int w = 0; w < words.size(); ++w) {
            words[w].ink = bands[i][w];
            words[w].pen = penReproducing(picture, dpr, bands[i][w], words[w].text, words[w].font);
        }
    }
    return printedLines;
}

// Reading the picture takes a while: once per pixel ratio.
const QList<FoundLine> &instructionsAt(qreal dpr)
{
    static std::map<qreal, QList<FoundLine>> read;
    const auto known = read.find(dpr);
    if (known != read.end())
        return known->second;
    return read[dpr] = readInstructions(dpr);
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
    void pictureIsThePrintedText_data();
    void pictureIsThePrintedText();
    void layoutAsPrinted_data();
    void layoutAsPrinted();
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

void InstructionsTest::pictureIsThePrintedText_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::newRow("device pixel ratio 1") << 1.0;
    QTest::newRow("device pixel ratio 1.25") << 1.25;
    QTest::newRow("device pixel ratio 2") << 2.0;
}

// The picture is the printed text and nothing else, drawn at the pixel ratio:
// an opaque white page whose ink falls into the printed lines and words, each
// word exactly as it looks drawn by itself in its face and colours.
void InstructionsTest::pictureIsThePrintedText()
{
    QFETCH(qreal, dpr);
    const QImage picture = Artwork::instructions()->image(dpr);
    QCOMPARE(picture.devicePixelRatio(), dpr);
    // Every pixel wholly on the page.
    const QSize page(int(478 * dpr), int(302 * dpr));
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            QVERIFY2(qAlpha(picture.pixel(x, y)) == 255,
                     qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));

    const QList<FoundLine> &lines = instructionsAt(dpr);
    QVERIFY2(!lines.isEmpty(), "the picture's lines and words are not the printed ones");
    QStringList unlike;
    for (const FoundLine &line : lines)
        for (const FoundWord &word : line.words)
            if (!word.pen)
                unlike << QStringLiteral("\"%1\" at %2,%3")
                              .arg(word.text).arg(word.ink.x()).arg(word.ink.y());
    QVERIFY2(unlike.isEmpty(),
             qPrintable(QStringLiteral("%1 words are not what the ink shows: %2")
                            .arg(unlike.size()).arg(unlike.mid(0, 5).join(", "))));
}

void InstructionsTest::layoutAsPrinted_data()
{
    pictureIsThePrintedText_data();
}

// Where the words were found: each line on one baseline, the lines evenly
// spaced, the paragraphs' first lines indented, every line but a paragraph's
// last justified to both edges of the column with even spaces, and a last
// line set flush left with even spaces as wide as those above it.
void InstructionsTest::layoutAsPrinted()
{
    QFETCH(qreal, dpr);
    const QList<FoundLine> &lines = instructionsAt(dpr);
    for (const FoundLine &line : lines)
        for (const FoundWord &word : line.words)
            if (!word.pen)
                QFAIL("not every word was found: pictureIsThePrintedText says which");
    QVERIFY2(!lines.isEmpty(), "the picture's lines and words are not the printed ones");

    // The column's edges, in logical pixels: its ink starts at 16 and ends at 456,
    // give or take a pixel of antialiasing and hinting.
    const auto inkLeft = [&](const FoundLine &line) { return line.words.first().ink.left() / dpr; };
    const auto inkRight = [&](const FoundLine &line) {
        return (line.words.last().ink.right() + 1) / dpr;
    };
    // The heading centred over the column.
    QVERIFY(std::abs((inkLeft(lines[0]) + inkRight(lines[0])) / 2 - 236) <= 1);

    QList<qreal> justifiedSpaces; // of the paragraph so far
    qreal headingBaseline = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const FoundLine &line = lines[i];
        const QString where = QStringLiteral("line %1").arg(i + 1);
        const qreal baseline = line.words.first().pen->y();
        QList<qreal> spaces;
        for (int w = 0; w < line.words.size(); ++w) {
            const FoundWord &word = line.words[w];
            QVERIFY2(word.pen->y() == baseline,
                     qPrintable(where + QStringLiteral(": ") + word.text));
            if (w > 0) {
                const FoundWord &before = line.words[w - 1];
                spaces << word.pen->x() - before.pen->x()
                        - QFontMetricsF(before.font).horizontalAdvance(before.text);
            }
        }
        if (i == 0) {
            headingBaseline = baseline;
            continue;
        }
        // The text 24 pixels below the heading, its lines 18.5 points (at 96 dpi)
        // apart, with no more space between paragraphs; baselines fall on pixels.
        const qreal expectedBaseline = headingBaseline + 24 + (i - 1) * 24.667;
        QVERIFY2(std::abs(baseline - expectedBaseline) <= 1,
                 qPrintable(where + QStringLiteral(": baseline %1").arg(baseline)));

        QVERIFY2(std::abs(inkLeft(line) - (16 + line.indent)) <= 1,
                 qPrintable(where + QStringLiteral(": ink from %1").arg(inkLeft(line))));
        // Even spaces: Qt places glyphs to a quarter of a pixel.
        if (!spaces.isEmpty()) {
            const auto [narrowest, widest] = std::minmax_element(spaces.begin(), spaces.end());
            QVERIFY2(*widest - *narrowest <= 0.5,
                     qPrintable(where + QStringLiteral(": spaces %1 to %2")
                                            .arg(*narrowest).arg(*widest)));
        }
        if (!line.lastOfParagraph) {
            QVERIFY2(std::abs(inkRight(line) - 456) <= 2,
                     qPrintable(where + QStringLiteral(": ink to %1").arg(inkRight(line))));
            justifiedSpaces << spaces;
            continue;
        }
        QVERIFY2(inkRight(line) < 440,
                 qPrintable(where + QStringLiteral(": set to the right edge")));
        if (!spaces.isEmpty()) {
            const auto [narrowest, widest] =
                std::minmax_element(justifiedSpaces.begin(), justifiedSpaces.end());
            QVERIFY2(spaces.first() >= *narrowest - 1 && spaces.first() <= *widest + 1,
                     qPrintable(where + QStringLiteral(": spaces of %1, above %2 to %3")
                                            .arg(spaces.first()).arg(*narrowest).arg(*widest)));
        }
        justifiedSpaces.clear();
    }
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
