#include "window/PictureSlot.h"

#include "window/Form1.h"

#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

PictureSlot::PictureSlot(Form1 &form, short index, float left, float top, float width,
                         float height, int frame)
    : QWidget(form.centralWidget()), m_form(form), m_metrics(form.metrics()), m_index(index),
      m_left(left), m_top(top), m_width(width), m_height(height), m_frame(frame)
{
    applyGeometry();
}

void PictureSlot::setLeft(float twips)
{
    m_left = twips;
    applyGeometry();
}

void PictureSlot::setTop(float twips)
{
    m_top = twips;
    applyGeometry();
}

void PictureSlot::Move(float left, float top)
{
    m_left = left;
    m_top = top;
    applyGeometry();
}

void PictureSlot::setWidth(float twips)
{
    m_width = twips;
    applyGeometry();
}

void PictureSlot::setHeight(float twips)
{
    m_height = twips;
    applyGeometry();
}

void PictureSlot::setPicture(PictureRef picture)
{
    const QSize size = picture->size();
    m_width = float(size.width() + 2 * m_frame) * m_metrics.twipsPerPixelX;
    m_height = float(size.height() + 2 * m_frame) * m_metrics.twipsPerPixelY;
    setDesignPicture(std::move(picture));
    applyGeometry();
}

void PictureSlot::setDesignPicture(PictureRef picture)
{
    if (picture == m_picture)
        return;
    m_picture = std::move(picture);
    update();
}

void PictureSlot::applyGeometry()
{
    const QRect pixels(qRound(m_left / m_metrics.twipsPerPixelX),
                       qRound(m_top / m_metrics.twipsPerPixelY),
                       qRound(m_width / m_metrics.twipsPerPixelX),
                       qRound(m_height / m_metrics.twipsPerPixelY));
    if (pixels != geometry())
        setGeometry(pixels);
}

void PictureSlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_frame > 0)
        qDrawShadePanel(&painter, rect(), palette(), true, m_frame);
    if (m_picture)
        painter.drawPixmap(m_frame, m_frame, m_picture->pixmap(devicePixelRatioF()));
}

// Qt gives the pressed slot an implicit grab: every move and the release reach
// this same slot until the last button is up, with positions relative to it.
// Qt drops that grab when the slot hides itself (the instructions picture does,
// on a press), but the gesture still belongs to it: a further button pressed
// before the last one is up must not start a drag on whatever lies beneath.
void PictureSlot::mousePressEvent(QMouseEvent *event)
{
    if (event->buttons() == event->button())
        m_form.gestureSlot = this;
    else if (m_form.gestureSlot != this)
        return;
    m_form.Image1_MouseDown(m_index, int(event->button()), int(event->modifiers()),
                            float(event->position().x()), float(event->position().y()));
}

// A quick second press is reported as a double-click; it lifts a peg like any press.
void PictureSlot::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void PictureSlot::mouseMoveEvent(QMouseEvent *event)
{
    m_form.Image1_MouseMove(m_index, int(event->buttons()), int(event->modifiers()),
                            float(event->position().x()), float(event->position().y()));
}

void PictureSlot::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton)
        m_form.gestureSlot = nullptr;
    m_form.Image1_MouseUp(m_index, int(event->button()), int(event->modifiers()),
                          float(event->position().x()), float(event->position().y()));
}
