#include "assets/Diagrams.h"

#include <QPainter>

namespace Artwork {

std::vector<PictureRef> diagrams(const double (&solution)[37][3])
{
    std::vector<PictureRef> list;
    for (int n = 1; n <= 32; ++n) {
        list.push_back(makePicture(QSize(134, 134), [&solution, n](QPainter &p) {
            Q_UNUSED(solution);
            Q_UNUSED(n);
            p.fillRect(QRect(0, 0, 134, 134), QColor(168, 168, 168));
        }));
    }
    return list;
}

} // namespace Artwork
