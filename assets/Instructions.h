#pragma once

#include "assets/Picture.h"

namespace Artwork {

// The instructions picture, 478 x 302: the rules in Italian on white.
PictureRef instructions();

} // namespace Artwork
