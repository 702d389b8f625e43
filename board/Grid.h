#pragma once

// Where the 37 holes lie on the 7 x 7 grid (rows r0..r6 top to bottom,
// columns c0..c6 left to right). Holes 0..32 are the cross-shaped board,
// numbered row by row; 33..36 are the European board's extra corners.
struct GridCell
{
    int row;
    int column;
};

constexpr int holeCount = 37;
constexpr int centreHole = 16;
// The last hole of a board: the cross-shaped boards use holes 0..32, the
// European board all of them.
constexpr int lastCrossHole = 32;
constexpr int lastEuropeanHole = 36;

constexpr GridCell holeCells[holeCount] = {
    {0, 2}, {0, 3}, {0, 4},
    {1, 2}, {1, 3}, {1, 4},
    {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6},
    {3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6},
    {4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6},
    {5, 2}, {5, 3}, {5, 4},
    {6, 2}, {6, 3}, {6, 4},
    {1, 1}, {1, 5}, {5, 1}, {5, 5},
};

// The hole at row, column, or -1 where the grid has none.
constexpr int holeAt(int row, int column)
{
    for (int hole = 0; hole < holeCount; ++hole)
        if (holeCells[hole].row == row && holeCells[hole].column == column)
            return hole;
    return -1;
}
