#pragma once

// Reading a solution diagram back as a board: which cells hold a peg, where
// the arrow's colours lie. Positions are the diagram's logical pixels, so the
// same reading works at any device pixel ratio.

#include "board/Grid.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace diagram {

constexpr int pitch = 19;
constexpr int classicHoles = 33;

// The colour of logical pixel (x, y): the device pixel at its centre.
inline QColor colourAt(const QImage &image, int x, int y)
{
    const qreal dpr = image.devicePixelRatio();
    return image.pixelColor(int((x + 0.5) * dpr), int((y + 0.5) * dpr));
}

// One of the two middle pixels of a hole cell's 18 x 18 interior.
inline QPoint centreOf(int hole)
{
    return QPoint(pitch * holeCells[hole].column + 10, pitch * holeCells[hole].row + 10);
}

inline bool isGreen(const QColor &c)
{
    return c.green() > c.red() + 40 && c.green() > c.blue() + 40;
}

// The red edges and the salmon core of the arrow; nothing else in a diagram
// is that much redder than it is green.
inline bool isArrow(const QColor &c)
{
    return c.red() > c.green() + 60;
}

inline bool isGrey(const QColor &c, int minimum, int maximum)
{
    const int spread = std::max({c.red(), c.green(), c.blue()})
        - std::min({c.red(), c.green(), c.blue()});
    return spread <= 12 && c.green() >= minimum && c.green() <= maximum;
}

inline bool near(const QColor &c, int r, int g, int b, int tolerance)
{
    return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance
        && std::abs(c.blue() - b) <= tolerance;
}

// A cell holds a peg when a good part of its interior is green; this reads
// the cells the arrow crosses as well.
inline bool holdsPeg(const QImage &image, int hole)
{
    const int left = pitch * holeCells[hole].column + 1;
    const int top = pitch * holeCells[hole].row + 1;
    int green = 0;
    for (int y = top; y < top + 18; ++y)
        for (int x = left; x < left + 18; ++x)
            green += isGreen(colourAt(image, x, y)) ? 1 : 0;
    return green > 18 * 18 / 4;
}

// The diagram as seven lines: 'o' peg, '.' empty hole, ' ' no hole.
inline QStringList boardOf(const QImage &image)
{
    QStringList rows(7, QString(7, QLatin1Char(' ')));
    for (int hole = 0; hole < classicHoles; ++hole)
        rows[holeCells[hole].row][holeCells[hole].column] =
            QLatin1Char(holdsPeg(image, hole) ? 'o' : '.');
    return rows;
}

} // namespace diagram
