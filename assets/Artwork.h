#pragma once

#include "assets/Picture.h"

#include <QColor>
#include <QIcon>
#include <vector>

class QPainter;

namespace Artwork {

// Peg colours of the four board kinds, in the order of the artwork list:
// European (dark red), classic (green), Greek cross (navy), Latin cross (olive).
extern const QColor pegColours[4];

// The board pieces in artwork-list order: for each of the four kinds an
// empty hole (50 x 50), a hole with a peg (50 x 50) and a floating peg
// (48 x 48, transparent around the ball).
std::vector<PictureRef> boardPieces();

PictureRef emptyHole();
PictureRef pegInHole(const QColor &colour);
PictureRef floatingPeg(const QColor &colour);

// The maker's logo, 50 x 51.
PictureRef logo();

// The window icon, 48 x 48; windowIcon() also has it at 16, 24 and 32.
PictureRef iconPicture();
QIcon windowIcon();

// Painting pieces shared with the solution diagrams, in logical pixels.
void paintTile(QPainter &painter, const QRectF &cell);
void paintHollow(QPainter &painter, const QPointF &centre, qreal radius);
void paintBall(QPainter &painter, const QPointF &centre, qreal radius, const QColor &colour);

} // namespace Artwork
