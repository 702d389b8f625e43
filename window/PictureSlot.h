#pragma once

#include "assets/Picture.h"

#include <QWidget>

class Form1;
struct ScreenMetrics;

// One element of the picture-slot array Image1. Its Left, Top, Width and
// Height are twips and are the truth; the widget's pixel geometry follows
// from them through the screen's twips per pixel every time they change.
// A slot shows its picture at the picture's own size, never stretched.
class PictureSlot : public QWidget
{
    Q_OBJECT

public:
    // frame is the width in pixels of a sunken frame around the picture (0 for none).
    PictureSlot(Form1 &form, short index, float left, float top, float width, float height,
                int frame = 0);

    short index() const { return m_index; }

    float Left() const { return m_left; }
    float Top() const { return m_top; }
    float Width() const { return m_width; }
    float Height() const { return m_height; }
    void setLeft(float twips);
    void setTop(float twips);
    void setWidth(float twips);
    void setHeight(float twips);
    // Left and Top at once: one move, so only the old and new rectangles repaint.
    void Move(float left, float top);

    // Puts a picture in the slot; the slot takes the picture's size (plus its frame).
    void setPicture(PictureRef picture);
    // A picture the slot carries as laid out: its designed size stays as it is.
    void setDesignPicture(PictureRef picture);
    const PictureRef &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyGeometry();

    Form1 &m_form;
    const ScreenMetrics &m_metrics;
    short m_index;
    float m_left, m_top, m_width, m_height;
    int m_frame;
    PictureRef m_picture;
};
