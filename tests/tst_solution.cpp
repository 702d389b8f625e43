// The stored solution: decoded once at start-up into the table that guided
// mode follows, and a complete, legal game on the classic board.
#include "support/BoardFixture.h"

class SolutionTest : public QObject
{
    Q_OBJECT

private slots:
    void decodedRows_data();
    void decodedRows();
    void replayIsLegalAndEndsInTheCentre();
};

void SolutionTest::decodedRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("partenza");
    QTest::addColumn<int>("saltata");
    QTest::addColumn<int>("arrivo");

    QTest::newRow("first move") << 0 << 14 << 15 << 16;
    QTest::newRow("leading zero, 000308") << 10 << 0 << 3 << 8;
    QTest::newRow("leading zeros, 020100") << 23 << 2 << 1 << 0;
    QTest::newRow("last move") << 30 << 4 << 9 << 16;
    // Past the 31 moves nothing is written: the cells read as hole 0.
    QTest::newRow("row 31, empty") << 31 << 0 << 0 << 0;
    QTest::newRow("row 36, empty") << 36 << 0 << 0 << 0;
}

void SolutionTest::decodedRows()
{
    QFETCH(int, row);
    QFETCH(int, partenza);
    QFETCH(int, saltata);
    QFETCH(int, arrivo);

    Form1 form(fixture::metrics(15, 15));
    QVERIFY(fixture::showAndWait(form));
    const double(&table)[37][3] = form.module().Soluzione;
    QCOMPARE(table[row][0], double(partenza));
    QCOMPARE(table[row][1], double(saltata));
    QCOMPARE(table[row][2], double(arrivo));
}

// Every move, played in order from the classic start, jumps a peg over a
// neighbouring peg into an empty hole two cells away in line.
void SolutionTest::replayIsLegalAndEndsInTheCentre()
{
    Form1 form(fixture::metrics(15, 15));
    QVERIFY(fixture::showAndWait(form));
    const double(&table)[37][3] = form.module().Soluzione;

    bool peg[33];
    for (int hole = 0; hole < 33; ++hole)
        peg[hole] = hole != centreHole;

    for (int row = 0; row <= 30; ++row) {
        const int from = int(table[row][0]);
        const int over = int(table[row][1]);
        const int to = int(table[row][2]);
        const QByteArray move = QByteArray::number(row) + ": " + QByteArray::number(from) + " "
            + QByteArray::number(over) + " " + QByteArray::number(to);
        QVERIFY2(from >= 0 && from < 33 && over >= 0 && over < 33 && to >= 0 && to < 33,
                 move);
        QVERIFY2(table[row][0] == from && table[row][1] == over && table[row][2] == to,
                 "holes are whole numbers");

        const GridCell a = holeCells[from], b = holeCells[over], c = holeCells[to];
        const bool inRow = a.row == c.row && std::abs(a.column - c.column) == 2;
        const bool inColumn = a.column == c.column && std::abs(a.row - c.row) == 2;
        QVERIFY2(inRow || inColumn, move);
        QVERIFY2(2 * b.row == a.row + c.row && 2 * b.column == a.column + c.column, move);

        QVERIFY2(peg[from] && peg[over] && !peg[to], move);
        peg[from] = peg[over] = false;
        peg[to] = true;
    }
    for (int hole = 0; hole < 33; ++hole)
        QCOMPARE(peg[hole], hole == centreHole);
}

QTEST_MAIN(SolutionTest)
#include "tst_solution.moc"
