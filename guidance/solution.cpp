#include "board/Module1.h"
#include "window/Form1.h"
#include "window/PictureSlot.h"

#include <QAction>

namespace {

// The classic board's solution: 31 moves of three two-digit holes each
// (from, jumped, to), in the order of play.
constexpr char solutionDigits[] =
    "141516272215202122232221252423322924172429303132322924081522000308051017172429292827272215150803061320202122222324121110091011261912121110020100000308070809091011111825252423231609040916";
static_assert(sizeof solutionDigits - 1 == 31 * 6, "31 records of 6 digits");

} // namespace

void Module1::CaricaSoluzione()
{
    for (int k = 0; k <= 30; ++k) {
        for (int j = 0; j <= 2; ++j) {
            const char *field = solutionDigits + 6 * k + 2 * j;
            Soluzione[k][j] = (field[0] - '0') * 10 + (field[1] - '0');
        }
    }
}

// Plays the next stored move, which the player has just dropped, and shows
// the diagram of the move after it.
void Module1::AvanzaSoluzione()
{
    PassoSoluzione += 1;
    const int p = PassoSoluzione;
    const int partenza = int(Soluzione[p][0]);
    const int saltata = int(Soluzione[p][1]);
    const int arrivo = int(Soluzione[p][2]);
    form.Image1[partenza]->setPicture(form.ImageList1.ListImage(ImgVuota()));
    Caselle[partenza].Pedina = 0;
    form.Image1[saltata]->setPicture(form.ImageList1.ListImage(ImgVuota()));
    Caselle[saltata].Pedina = 0;
    form.Image1[arrivo]->setPicture(form.ImageList1.ListImage(ImgPedina()));
    Caselle[arrivo].Pedina = 1;
    form.Image1[Slot::diagram]->setPicture(form.ImageList2.ListImage(p + 2));
    form.Beep();
}
