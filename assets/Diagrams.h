#pragma once

#include "assets/Picture.h"

#include <vector>

namespace Artwork {

// The 32 diagrams of guided mode, 134 x 134 each. Diagram n (1..32) shows the
// classic board after the first n - 1 moves of solution, with an arrow for
// move n (none on diagram 32). They are drawn from the table when first shown,
// so the table may be filled after this call; it must outlive the pictures.
std::vector<PictureRef> diagrams(const double (&solution)[37][3]);

} // namespace Artwork
