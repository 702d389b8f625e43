#pragma once

#include <QLabel>

struct ScreenMetrics;

// One element of the label array Label1: centred text on a transparent
// background. Geometry in twips and font size in points are the truth; the
// Qt geometry and pixel font size follow from them.
class TwipsLabel : public QLabel
{
    Q_OBJECT

public:
    TwipsLabel(QWidget *parent, const ScreenMetrics &metrics, const QString &caption,
               float left, float top, float width, float height,
               const QStringList &families, int weight, float fontSize);

    float Left() const { return m_left; }
    float Top() const { return m_top; }
    float Width() const { return m_width; }
    float Height() const { return m_height; }
    float FontSize() const { return m_fontSize; }
    void setLeft(float twips);
    void setTop(float twips);
    void setWidth(float twips);
    void setHeight(float twips);
    void setFontSize(float points);

    // colour as 0x00BBGGRR: blue in the high byte, red in the low byte.
    void setForeColor(quint32 colour);
    quint32 foreColor() const { return m_foreColor; }

private:
    void applyGeometry();

    const ScreenMetrics &m_metrics;
    float m_left, m_top, m_width, m_height;
    float m_fontSize;
    quint32 m_foreColor = 0;
};
