#include "assets/Instructions.h"

#include <QFontMetricsF>
#include <QPainter>
#include <vector>

namespace Artwork {

namespace {

const QColor teal(60, 125, 140);

// The text column covers pixels 16 to 455. A justified line's ink runs from
// its left edge (plus the paragraph's indent) to its right edge; the half
// pixel on the left lets antialiased first letters start at pixel 16.
constexpr qreal columnLeft = 15.5;
constexpr qreal columnRight = 456;
constexpr qreal headingBaseline = 36;
constexpr qreal firstBaseline = 60;
constexpr qreal linePitch = 24.667; // 18.5 pt at 96 dpi; no extra space between paragraphs
// The last line of a paragraph is set flush left with even word spaces about
// as wide as those of the justified lines above it.
constexpr qreal lastLineWordSpace = 8;

struct Paragraph
{
    qreal indent; // of the first line, in pixels
    std::vector<const char *> lines; // as broken; UTF-8
};

const std::vector<Paragraph> &paragraphs()
{
    static const std::vector<Paragraph> text{
        {26,
         {"Sono permessi soltanto salti orizzontali o verticali,",
          "mai diagonali. Ogni pedina saltata viene tolta dalla",
          "scacchiera."}},
        {38,
         {"L’obiettivo è quello di eliminare tutte le pedine",
          "ad eccezione dell’ultima, che dovrà trovarsi collocata",
          "esattamente nella casella centrale."}},
        {26,
         {"E’ possibile ottenere, mossa dopo mossa, la",
          "“Soluzione” per lo schema “Classico”, ottenendo",
          "soltanto buone indicazioni per la soluzione degli altri",
          "schemi."}},
    };
    return text;
}

// The heading and the two menu names of the last paragraph stand out in teal.
const QStringList tealNames{QStringLiteral("ISTRUZIONI"), QStringLiteral("Soluzione"),
                            QStringLiteral("Classico")};

QFont bodyFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Carlito"), QStringLiteral("Calibri")});
    font.setPixelSize(20);
    return font;
}

QFont headingFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setPixelSize(17);
    font.setBold(true);
    return font;
}

// Draws a word; a teal name inside it is teal, anything around it (the
// quotes) black.
void paintWord(QPainter &p, const SetWord &word)
{
    p.setFont(word.font);
    const QFontMetricsF metrics(word.font);
    for (const QString &name : tealNames) {
        const int at = word.text.indexOf(name);
        if (at < 0)
            continue;
        const QString before = word.text.left(at);
        const QString after = word.text.mid(at + name.size());
        const qreal nameX = word.pen.x() + metrics.horizontalAdvance(before);
        const qreal afterX = nameX + metrics.horizontalAdvance(name);
        p.setPen(Qt::black);
        p.drawText(word.pen, before);
        p.drawText(QPointF(afterX, word.pen.y()), after);
        p.setPen(teal);
        p.drawText(QPointF(nameX, word.pen.y()), name);
        return;
    }
    p.setPen(Qt::black);
    p.drawText(word.pen, word.text);
}

// Sets one line word by word: justified lines spread their word spaces so
// that the ink fills the column; a paragraph's last line keeps fixed spaces.
void setLine(std::vector<SetWord> &set, const QFont &font, const QString &line, qreal indent,
             bool justified, qreal baseline)
{
    const QFontMetricsF metrics(font);
    const QStringList words = line.split(QLatin1Char(' '));
    std::vector<qreal> advances;
    qreal wordsAdvance = 0;
    for (const QString &word : words) {
        advances.push_back(metrics.horizontalAdvance(word));
        wordsAdvance += advances.back();
    }
    const qreal start = columnLeft + indent - metrics.tightBoundingRect(words.first()).left();
    const int gaps = int(words.size()) - 1;
    qreal space = lastLineWordSpace;
    if (justified && gaps > 0) {
        const QRectF lastInk = metrics.tightBoundingRect(words.last());
        const qreal lastPen = columnRight - lastInk.right();
        space = (lastPen - start - (wordsAdvance - advances.back())) / gaps;
    }
    qreal x = start;
    for (int i = 0; i < words.size(); ++i) {
        set.push_back({words[i], font, QPointF(x, baseline)});
        x += advances[size_t(i)] + space;
    }
}

void paintInstructions(QPainter &p)
{
    p.fillRect(QRect(0, 0, 478, 302), Qt::white);
    for (const SetWord &word : instructionsWords())
        paintWord(p, word);
}

} // namespace

std::vector<SetWord> instructionsWords()
{
    std::vector<SetWord> set;
    const QFont heading = headingFont();
    const QString title = QStringLiteral("ISTRUZIONI");
    const QRectF titleInk = QFontMetricsF(heading).tightBoundingRect(title);
    const qreal centre = (columnLeft + columnRight) / 2;
    set.push_back({title, heading, QPointF(centre - titleInk.center().x(), headingBaseline)});

    const QFont body = bodyFont();
    int lineNumber = 0;
    for (const Paragraph &paragraph : paragraphs()) {
        const int count = int(paragraph.lines.size());
        for (int i = 0; i < count; ++i) {
            const qreal baseline = firstBaseline + qRound(lineNumber * linePitch);
            setLine(set, body, QString::fromUtf8(paragraph.lines[size_t(i)]),
                    i == 0 ? paragraph.indent : 0, i < count - 1, baseline);
            ++lineNumber;
        }
    }
    return set;
}

PictureRef instructions()
{
    return makePicture(QSize(478, 302), paintInstructions);
}

} // namespace Artwork
