#include "assets/Artwork.h"

#include <QPainter>
#include <QRadialGradient>
#include <QLinearGradient>

namespace Artwork {

const QColor pegColours[4] = {
    QColor(192, 0, 0),
    QColor(0, 128, 0),
    QColor(0, 0, 128),
    QColor(128, 128, 0),
};

namespace {

constexpr QSize holeSize(50, 50);
constexpr QSize floatingSize(48, 48);
// The ball sits at the same place in a hole and in the floating peg, so that
// lifting a peg does not make it jump.
constexpr QPointF ballCentre(25, 25);
constexpr qreal ballRadius = 18.5;
constexpr qreal hollowRadius = 20;

} // namespace

void paintTile(QPainter &painter, const QRectF &cell)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    QLinearGradient face(cell.topLeft(), cell.bottomRight());
    face.setColorAt(0, QColor(226, 226, 222));
    face.setColorAt(1, QColor(200, 200, 196));
    painter.fillRect(cell, face);
    // A raised edge: light along the top and left, darker along the bottom and right.
    const qreal edge = qMax<qreal>(1, cell.width() / 25);
    painter.fillRect(QRectF(cell.left(), cell.top(), cell.width(), edge), QColor(245, 245, 242));
    painter.fillRect(QRectF(cell.left(), cell.top(), edge, cell.height()), QColor(245, 245, 242));
    painter.fillRect(QRectF(cell.left(), cell.bottom() - edge, cell.width(), edge), QColor(170, 170, 166));
    painter.fillRect(QRectF(cell.right() - edge, cell.top(), edge, cell.height()), QColor(170, 170, 166));
    painter.restore();
}

void paintHollow(QPainter &painter, const QPointF &centre, qreal radius)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    // Light rim on the lower right, where light falling from the top left meets the far wall.
    painter.setBrush(QColor(250, 250, 248));
    painter.drawEllipse(centre + QPointF(radius * 0.06, radius * 0.06), radius, radius);
    QRadialGradient hollow(centre, radius, centre - QPointF(radius * 0.35, radius * 0.35));
    hollow.setColorAt(0, QColor(150, 150, 148));
    hollow.setColorAt(0.75, QColor(172, 172, 170));
    hollow.setColorAt(1, QColor(120, 120, 118));
    painter.setBrush(hollow);
    painter.drawEllipse(centre - QPointF(radius * 0.04, radius * 0.04), radius * 0.94, radius * 0.94);
    painter.restore();
}

void paintBall(QPainter &painter, const QPointF &centre, qreal radius, const QColor &colour)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    QRadialGradient ball(centre, radius, centre - QPointF(radius * 0.4, radius * 0.45));
    ball.setColorAt(0, colour.lighter(260));
    ball.setColorAt(0.25, colour.lighter(150));
    ball.setColorAt(0.7, colour);
    ball.setColorAt(1, colour.darker(220));
    painter.setBrush(ball);
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

PictureRef emptyHole()
{
    return makePicture(holeSize, [](QPainter &p) {
        paintTile(p, QRectF(QPointF(0, 0), holeSize));
        paintHollow(p, ballCentre, hollowRadius);
    });
}

PictureRef pegInHole(const QColor &colour)
{
    return makePicture(holeSize, [colour](QPainter &p) {
        paintTile(p, QRectF(QPointF(0, 0), holeSize));
        paintHollow(p, ballCentre, hollowRadius);
        paintBall(p, ballCentre, ballRadius, colour);
    });
}

PictureRef floatingPeg(const QColor &colour)
{
    // The ball alone: the board shows through all around it while it is dragged.
    return makePicture(floatingSize,
                       [colour](QPainter &p) { paintBall(p, ballCentre, ballRadius, colour); });
}

std::vector<PictureRef> boardPieces()
{
    std::vector<PictureRef> pieces;
    const PictureRef hole = emptyHole();
    for (const QColor &colour : pegColours) {
        pieces.push_back(hole);
        pieces.push_back(pegInHole(colour));
        pieces.push_back(floatingPeg(colour));
    }
    return pieces;
}

PictureRef logo()
{
    return makePicture(QSize(50, 51), [](QPainter &p) {
        const QRectF disc(3, 3, 44, 44);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawEllipse(disc.translated(1.5, 2));
        QRadialGradient face(disc.center(), 22, disc.center() - QPointF(8, 9));
        face.setColorAt(0, QColor(120, 190, 200));
        face.setColorAt(1, QColor(30, 95, 110));
        p.setBrush(face);
        p.setPen(QPen(QColor(20, 60, 70), 1.5));
        p.drawEllipse(disc);
        // Five pegs in a small cross: the game in one glance.
        const QPointF c = disc.center();
        const qreal step = 9;
        const QPointF cells[] = {{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}};
        for (const QPointF &cell : cells) {
            const QPointF at = c + cell * step;
            if (cell == QPointF(0, 0))
                paintHollow(p, at, 3.6);
            else
                paintBall(p, at, 3.8, QColor(235, 190, 60));
        }
        p.setPen(QPen(QColor(235, 235, 225), 1));
        p.setBrush(Qt::NoBrush);
        p.drawArc(disc.adjusted(3, 3, -3, -3), 30 * 16, 120 * 16);
    });
}

namespace {

void paintIcon(QPainter &p, qreal side)
{
    const qreal s = side / 48.0;
    p.scale(s, s);
    const QRectF board(2, 2, 44, 44);
    QLinearGradient wood(board.topLeft(), board.bottomRight());
    wood.setColorAt(0, QColor(222, 178, 110));
    wood.setColorAt(1, QColor(160, 105, 50));
    p.setPen(QPen(QColor(110, 70, 30), 1.2));
    p.setBrush(wood);
    p.drawRoundedRect(board, 7, 7);
    const qreal pitch = 6;
    const QPointF origin(24 - 3 * pitch, 24 - 3 * pitch);
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 7; ++c) {
            const bool corner = (r < 2 || r > 4) && (c < 2 || c > 4);
            if (corner)
                continue;
            const QPointF at = origin + QPointF(c * pitch, r * pitch);
            if (r == 3 && c == 3)
                paintHollow(p, at, 2.3);
            else
                paintBall(p, at, 2.6, pegColours[1]);
        }
    }
}

} // namespace

PictureRef iconPicture()
{
    return makePicture(QSize(48, 48), [](QPainter &p) { paintIcon(p, 48); });
}

// Made at start-up and sent whole to the X server, so only the sizes title
// bars and task bars show; launchers and switchers take the installed icons.
// The icon is one picture at every size: the small ones are the 48 px one
// scaled down, which is cheaper than drawing its gradients three more times.
QIcon windowIcon()
{
    QPixmap large(48, 48);
    large.fill(Qt::transparent);
    QPainter p(&large);
    p.setRenderHint(QPainter::Antialiasing);
    paintIcon(p, 48);
    p.end();
    QIcon icon;
    for (int side : {16, 24, 32})
        icon.addPixmap(large.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    icon.addPixmap(large);
    return icon;
}

} // namespace Artwork
