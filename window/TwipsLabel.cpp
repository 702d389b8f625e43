#include "window/TwipsLabel.h"

#include "desktop/ScreenMetrics.h"

#include <QFontDatabase>

#include <algorithm>

namespace {

// The families the font database holds, in the order given, before those it
// lacks: a missing first family (Arial where only its stand-in is installed)
// makes Qt search for fallbacks, which costs the start-up a few milliseconds.
QStringList installedFirst(QStringList families)
{
    const QStringList installed = QFontDatabase::families();
    std::stable_partition(families.begin(), families.end(),
                          [&installed](const QString &family) { return installed.contains(family); });
    return families;
}

} // namespace

TwipsLabel::TwipsLabel(QWidget *parent, const ScreenMetrics &metrics, const QString &caption,
                       float left, float top, float width, float height,
                       const QStringList &families, int weight, float fontSize)
    : QLabel(caption, parent), m_metrics(metrics), m_left(left), m_top(top), m_width(width),
      m_height(height)
{
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
    QFont labelFont = font();
    labelFont.setFamilies(installedFirst(families));
    labelFont.setWeight(QFont::Weight(weight));
    // The captions are plain Latin text that the face has every letter of: no
    // fallback faces to look up, which costs the start-up a few milliseconds.
    labelFont.setStyleStrategy(QFont::NoFontMerging);
    setFont(labelFont);
    setFontSize(fontSize);
    applyGeometry();
}

void TwipsLabel::setLeft(float twips)
{
    m_left = twips;
    applyGeometry();
}

void TwipsLabel::setTop(float twips)
{
    m_top = twips;
    applyGeometry();
}

void TwipsLabel::setWidth(float twips)
{
    m_width = twips;
    applyGeometry();
}

void TwipsLabel::setHeight(float twips)
{
    m_height = twips;
    applyGeometry();
}

// Points become pixels through the same twips per pixel as the layout
// (20 twips to the point), so text keeps its size relative to the board.
void TwipsLabel::setFontSize(float points)
{
    m_fontSize = points;
    QFont labelFont = font();
    labelFont.setPixelSize(qMax(1, qRound(points * 20 / m_metrics.twipsPerPixelY)));
    setFont(labelFont);
}

void TwipsLabel::setForeColor(quint32 colour)
{
    m_foreColor = colour;
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText,
                     QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)));
    setPalette(colours);
}

void TwipsLabel::applyGeometry()
{
    setGeometry(qRound(m_left / m_metrics.twipsPerPixelX), qRound(m_top / m_metrics.twipsPerPixelY),
                qRound(m_width / m_metrics.twipsPerPixelX), qRound(m_height / m_metrics.twipsPerPixelY));
}
