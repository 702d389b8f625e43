#pragma once

#include "assets/Picture.h"

#include <QFont>
#include <QPointF>
#include <QString>
#include <vector>

namespace Artwork {

// One word of the instructions as set: its text, its face, and where the pen
// starts on its baseline, in the picture's logical pixels.
struct SetWord
{
    QString text;
    QFont font;
    QPointF pen;
};

// The words of the instructions picture in reading order, the heading first:
// what instructions() draws, and where.
std::vector<SetWord> instructionsWords();

// The instructions picture, 478 x 302: the rules in Italian on white.
PictureRef instructions();

} // namespace Artwork
