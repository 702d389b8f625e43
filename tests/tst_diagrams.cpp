// The 32 diagrams of guided mode, checked as drawings: what lies at each
// cell centre, where the arrow runs, how the grid is outlined, at device
// pixel ratios 1 and 2.
#include "support/BoardFixture.h"
#include "support/DiagramReading.h"

using diagram::colourAt;

namespace {

// The classic board after the first `moves` rows of the table.
QStringList positionAfter(const double (&table)[37][3], int moves)
{
    QStringList rows(7, QString(7, QLatin1Char(' ')));
    for (int hole = 0; hole < 33; ++hole)
        rows[holeCells[hole].row][holeCells[hole].column] =
            QLatin1Char(hole == centreHole ? '.' : 'o');
    const auto set = [&](double hole, char mark) {
        const GridCell cell = holeCells[int(hole)];
        rows[cell.row][cell.column] = QLatin1Char(mark);
    };
    for (int row = 0; row < moves; ++row) {
        set(table[row][0], '.');
        set(table[row][1], '.');
        set(table[row][2], 'o');
    }
    return rows;
}

QColor colourAt(const QImage &image, QPoint p)
{
    return diagram::colourAt(image, p.x(), p.y());
}

bool isPeg(const QColor &c)
{
    return diagram::isGreen(c);
}

// An empty hole: a pale grey hollow.
bool isHollow(const QColor &c)
{
    return diagram::isGrey(c, 130, 215);
}

} // namespace

class DiagramsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cellsAndArrow_data();
    void cellsAndArrow();
    void finalDiagram_data();
    void finalDiagram();
    void gridOutlinesTheCrossOnly_data();
    void gridOutlinesTheCrossOnly();

private:
    std::unique_ptr<Form1> form;
};

void DiagramsTest::initTestCase()
{
    form = std::make_unique<Form1>(fixture::metrics(15, 15));
    QVERIFY(fixture::showAndWait(*form));
    QCOMPARE(form->ImageList2.ListCount(), 32);
    for (int n = 1; n <= 32; ++n)
        QCOMPARE(form->ImageList2.ListImage(n)->size(), QSize(134, 134));
}

void DiagramsTest::cellsAndArrow_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<qreal>("dpr");
    for (qreal dpr : {1.0, 2.0})
        for (int n : {1, 2, 6, 11, 17, 24, 30, 31})
            QTest::addRow("diagram %d at dpr %g", n, dpr) << n << dpr;
}

// Diagram n: the position after n - 1 moves, with the arrow of move n from
// the centre of Partenza, over Saltata, to its tip at the centre of Arrivo.
void DiagramsTest::cellsAndArrow()
{
    QFETCH(int, n);
    QFETCH(qreal, dpr);
    const double(&table)[37][3] = form->module().Soluzione;
    const QImage image = form->ImageList2.ListImage(n)->image(dpr);
    QCOMPARE(image.size(), QSize(134, 134) * dpr);

    const int from = int(table[n - 1][0]);
    const int over = int(table[n - 1][1]);
    const int to = int(table[n - 1][2]);
    const QStringList position = positionAfter(table, n - 1);

    // Cells off the arrow show their peg or hollow right at the centre.
    for (int hole = 0; hole < 33; ++hole) {
        if (hole == from || hole == over || hole == to)
            continue;
        const bool peg = position[holeCells[hole].row][holeCells[hole].column] == 'o';
        const QColor c = colourAt(image, diagram::centreOf(hole));
        QVERIFY2(peg ? isPeg(c) : isHollow(c), qPrintable(QStringLiteral("hole %1: %2")
                                                          .arg(hole).arg(c.name())));
    }
    // Under the arrow the pegs still show around the shaft.
    QCOMPARE(diagram::boardOf(image), position);

    const QPoint start = diagram::centreOf(from);
    const QPoint jumped = diagram::centreOf(over);
    const QPoint tip = diagram::centreOf(to);
    const QPoint along = (tip - start) / 38;
    const QPoint across(along.y(), along.x());

    // The shaft: salmon core between red edges, three pixels wide, on the
    // centre line across Saltata.
    QVERIFY(diagram::near(colourAt(image, jumped), 255, 148, 140, 30));
    QVERIFY(diagram::near(colourAt(image, jumped + across), 155, 55, 30, 30));
    QVERIFY(diagram::near(colourAt(image, jumped - across), 155, 55, 30, 30));
    QVERIFY(!diagram::isArrow(colourAt(image, jumped + 2 * across)));
    QVERIFY(!diagram::isArrow(colourAt(image, jumped - 2 * across)));

    // It begins at the centre of Partenza.
    QVERIFY(diagram::isArrow(colourAt(image, start)));
    QVERIFY(!diagram::isArrow(colourAt(image, start - 2 * along)));

    // Its tip: the last arrow pixel along the centre line is the centre of
    // Arrivo or its neighbour.
    int last = 0;
    for (int step = 0; step <= 50; ++step)
        if (diagram::isArrow(colourAt(image, start + step * along)))
            last = step;
    QVERIFY2(std::abs(last - 38) <= 1, qPrintable(QString::number(last)));

    // The head's base, six pixels before the tip, is about 11 pixels across.
    const QPoint base = tip - 6 * along;
    int width = 0;
    for (int offset = -8; offset <= 8; ++offset)
        width += diagram::isArrow(colourAt(image, base + offset * across)) ? 1 : 0;
    QVERIFY2(width >= 10 && width <= 12, qPrintable(QString::number(width)));
}

void DiagramsTest::finalDiagram_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::newRow("dpr 1") << 1.0;
    QTest::newRow("dpr 2") << 2.0;
}

// Diagram 32: one peg, in the centre, and no arrow anywhere.
void DiagramsTest::finalDiagram()
{
    QFETCH(qreal, dpr);
    const QImage image = form->ImageList2.ListImage(32)->image(dpr);
    for (int hole = 0; hole < 33; ++hole) {
        const QColor c = colourAt(image, diagram::centreOf(hole));
        QVERIFY2(hole == centreHole ? isPeg(c) : isHollow(c), qPrintable(QString::number(hole)));
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QVERIFY(!diagram::isArrow(image.pixelColor(x, y)));
}

void DiagramsTest::gridOutlinesTheCrossOnly_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<qreal>("dpr");
    QTest::newRow("diagram 1 at dpr 1") << 1 << 1.0;
    QTest::newRow("diagram 17 at dpr 2") << 17 << 2.0;
}

// Each hole cell is bounded by 1-pixel dark lines on the pixel lines x = 19c
// and y = 19r; where no hole touches a line the canvas shows. At dpr 1 the
// lines fall on whole pixels, at dpr 2 on exactly two device pixels.
void DiagramsTest::gridOutlinesTheCrossOnly()
{
    QFETCH(int, n);
    QFETCH(qreal, dpr);
    const QImage image = form->ImageList2.ListImage(n)->image(dpr);
    const auto isHole = [](int row, int column) {
        return row >= 0 && row < 7 && column >= 0 && column < 7 && holeAt(row, column) >= 0
            && holeAt(row, column) < 33;
    };
    const auto isOutline = [](const QColor &c) { return diagram::near(c, 92, 92, 92, 6); };
    const auto isCanvas = [](const QColor &c) { return diagram::near(c, 168, 168, 168, 6); };

    // Each segment is sampled off its middle, where an arrow may cross it.
    for (int line = 0; line <= 7; ++line) {
        for (int cell = 0; cell < 7; ++cell) {
            const bool vertical = isHole(cell, line - 1) || isHole(cell, line);
            const QColor v = colourAt(image, qMin(19 * line, 133), 19 * cell + 3);
            QVERIFY2(vertical ? isOutline(v) : isCanvas(v),
                     qPrintable(QStringLiteral("x = %1, row %2").arg(19 * line).arg(cell)));
            const bool horizontal = isHole(line - 1, cell) || isHole(line, cell);
            const QColor h = colourAt(image, 19 * cell + 3, qMin(19 * line, 133));
            QVERIFY2(horizontal ? isOutline(h) : isCanvas(h),
                     qPrintable(QStringLiteral("y = %1, column %2").arg(19 * line).arg(cell)));
        }
    }
    // The corner blocks are flat canvas.
    for (QPoint p : {QPoint(10, 10), QPoint(28, 28), QPoint(123, 10), QPoint(10, 123),
                     QPoint(105, 105)})
        QVERIFY(isCanvas(colourAt(image, p)));

    // Crisp: the line left of column 2 covers whole device pixels only.
    const int y = int((19 * 4 + 3.5) * dpr);
    const int x = 19 * 2 * int(dpr);
    for (int i = 0; i < int(dpr); ++i)
        QVERIFY(isOutline(image.pixelColor(x + i, y)));
    QVERIFY(!isOutline(image.pixelColor(x - 1, y)));
    QVERIFY(!isOutline(image.pixelColor(x + int(dpr), y)));
}

QTEST_MAIN(DiagramsTest)
#include "tst_diagrams.moc"
