#pragma once

// The boards the tests start from and aim at, written out from the rules and
// never read from the game: seven lines of seven characters, 'o' peg,
// '.' empty hole, ' ' no hole (or a hidden one). Row r and column c are those
// of board/Grid.h.

#include <QStringList>

namespace boards {

// The starting boards of the four "Ricomincia" entries.
inline const QStringList classic{
    "  ooo  ",
    "  ooo  ",
    "ooooooo",
    "ooo.ooo",
    "ooooooo",
    "  ooo  ",
    "  ooo  ",
};

inline const QStringList greek{
    "  ooo  ",
    "  o.o  ",
    "ooo.ooo",
    "o.....o",
    "ooo.ooo",
    "  o.o  ",
    "  ooo  ",
};

inline const QStringList latin{
    "  ooo  ",
    "  o.o  ",
    "oo...oo",
    "ooo.ooo",
    "ooo.ooo",
    "  ooo  ",
    "  ooo  ",
};

inline const QStringList european{
    "  ooo  ",
    " ooooo ",
    "ooooooo",
    "ooo.ooo",
    "ooooooo",
    " ooooo ",
    "  ooo  ",
};

// The classic board solved: one peg left, in the centre.
inline const QStringList solved{
    "  ...  ",
    "  ...  ",
    ".......",
    "...o...",
    ".......",
    "  ...  ",
    "  ...  ",
};

} // namespace boards
