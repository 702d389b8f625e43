#include "assets/Picture.h"

#include <QPainter>
#include <QtMath>

Picture::Picture(QSize logicalSize, Painter paint)
    : m_size(logicalSize), m_paint(std::move(paint))
{
}

const QPixmap &Picture::pixmap(qreal dpr) const
{
    auto found = m_rendered.find(dpr);
    if (found != m_rendered.end())
        return found->second;

    QPixmap canvas(qCeil(m_size.width() * dpr), qCeil(m_size.height() * dpr));
    canvas.setDevicePixelRatio(dpr);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_paint(painter);
    }
    return m_rendered.emplace(dpr, std::move(canvas)).first->second;
}
