#include "assets/Diagrams.h"

#include "assets/Artwork.h"
#include "board/Grid.h"

#include <QPainter>
#include <QPolygonF>
#include <array>

namespace Artwork {

namespace {

constexpr int side = 134;
constexpr int pitch = 19;           // one cell, outline included
constexpr int classicHoles = 33;    // holes 0..32: the cross
constexpr qreal ballRadius = 8;     // in an 18-pixel tile
constexpr qreal hollowRadius = 7;
constexpr qreal headLength = 6;
constexpr qreal headHalfBase = 5;   // corner pixel centres: 11 pixels across with the outline

const QColor canvasGrey(168, 168, 168);
const QColor outlineGrey(92, 92, 92);
// The classic board's green, a shade darker: the small balls keep its look.
const QColor pegGreen(18, 110, 0);
const QColor arrowRed(155, 55, 30);
const QColor arrowSalmon(255, 148, 140);

using Position = std::array<bool, classicHoles>;

// The classic board after the first `moves` rows of solution.
Position positionAfter(const double (&solution)[37][3], int moves)
{
    Position pegs;
    pegs.fill(true);
    pegs[centreHole] = false;
    for (int row = 0; row < moves; ++row) {
        pegs[int(solution[row][0])] = false;
        pegs[int(solution[row][1])] = false;
        pegs[int(solution[row][2])] = true;
    }
    return pegs;
}

// The centre of the pixel just right of and below the middle of a cell's
// 18 x 18 interior. The 3-pixel shaft is centred on it so that it covers
// whole pixels at a device pixel ratio of 1.
QPointF centreOf(int hole)
{
    const GridCell cell = holeCells[hole];
    return QPointF(pitch * cell.column + 10.5, pitch * cell.row + 10.5);
}

void paintCell(QPainter &p, int hole, bool peg)
{
    const GridCell cell = holeCells[hole];
    const qreal left = pitch * cell.column;
    const qreal top = pitch * cell.row;
    // The outline sits on the pixel lines that bound the cell; neighbours share them.
    p.fillRect(QRectF(left, top, pitch + 1, 1), outlineGrey);
    p.fillRect(QRectF(left, top + pitch, pitch + 1, 1), outlineGrey);
    p.fillRect(QRectF(left, top, 1, pitch + 1), outlineGrey);
    p.fillRect(QRectF(left + pitch, top, 1, pitch + 1), outlineGrey);

    const QRectF tile(left + 1, top + 1, pitch - 1, pitch - 1);
    paintTile(p, tile);
    paintHollow(p, tile.center(), hollowRadius);
    if (peg)
        paintBall(p, tile.center(), ballRadius, pegGreen);
}

// A 3-pixel shaft, salmon between red edges, from the centre of `from` to the
// head, whose tip lies at the centre of `to`.
void paintArrow(QPainter &p, int from, int to)
{
    const QPointF start = centreOf(from);
    const QPointF tip = centreOf(to);
    const QPointF along = (tip - start) / QLineF(start, tip).length();
    const QPointF across(-along.y(), along.x());
    const QPointF base = tip - along * headLength;

    p.save();
    // The shaft as three 1-pixel bands, so each band fills whole pixels.
    const auto band = [&](qreal offset, const QColor &colour) {
        const QPointF a = start + across * offset;
        const QPointF b = base + across * offset;
        const QRectF r = QRectF(a, b).normalized();
        p.fillRect(r.adjusted(-0.5, -0.5, 0.5, 0.5), colour);
    };
    band(-1, arrowRed);
    band(1, arrowRed);
    band(0, arrowSalmon);

    const QPolygonF head{tip, base + across * headHalfBase, base - across * headHalfBase};
    QPen outline(arrowRed, 1);
    outline.setJoinStyle(Qt::BevelJoin);
    p.setPen(outline);
    p.setBrush(arrowSalmon);
    p.drawPolygon(head);
    p.restore();
}

} // namespace

std::vector<PictureRef> diagrams(const double (&solution)[37][3])
{
    std::vector<PictureRef> list;
    for (int n = 1; n <= 32; ++n) {
        list.push_back(makePicture(QSize(side, side), [&solution, n](QPainter &p) {
            p.fillRect(QRect(0, 0, side, side), canvasGrey);
            const Position pegs = positionAfter(solution, n - 1);
            for (int hole = 0; hole < classicHoles; ++hole)
                paintCell(p, hole, pegs[hole]);
            if (n <= 31)
                paintArrow(p, int(solution[n - 1][0]), int(solution[n - 1][2]));
        }));
    }
    return list;
}

} // namespace Artwork
