#pragma once

#include <QPixmap>
#include <QSize>
#include <functional>
#include <map>
#include <memory>

class QPainter;

// One piece of artwork: a fixed logical size and the code that draws it.
// It is drawn only when first needed, once per device pixel ratio, so that
// pictures nobody looks at cost nothing and every display gets crisp pixels.
class Picture
{
public:
    // paint draws in logical pixels on a transparent canvas of logicalSize.
    using Painter = std::function<void(QPainter &)>;

    Picture(QSize logicalSize, Painter paint);

    QSize size() const { return m_size; }

    // The picture rendered at dpr (> 0), with that ratio set on the pixmap.
    const QPixmap &pixmap(qreal dpr) const;

    // The picture at dpr as an image, for inspecting pixels.
    QImage image(qreal dpr) const { return pixmap(dpr).toImage(); }

private:
    QSize m_size;
    Painter m_paint;
    mutable std::map<qreal, QPixmap> m_rendered;
};

using PictureRef = std::shared_ptr<const Picture>;

inline PictureRef makePicture(QSize logicalSize, Picture::Painter paint)
{
    return std::make_shared<const Picture>(logicalSize, std::move(paint));
}
