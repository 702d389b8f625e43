#include "assets/Instructions.h"

#include <QPainter>

namespace Artwork {

PictureRef instructions()
{
    return makePicture(QSize(478, 302), [](QPainter &p) {
        p.fillRect(QRect(0, 0, 478, 302), Qt::white);
    });
}

} // namespace Artwork
