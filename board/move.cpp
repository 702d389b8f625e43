#include "board/Module1.h"
#include "window/Form1.h"
#include "window/PictureSlot.h"

#include <cmath>

namespace {

// Every comparison with the hole pitch passes when the difference is below this, in twips.
constexpr double pitchTolerance = 5;

} // namespace

// Turns the drop of the dragged peg into a jump, or refuses it silently.
// Legality follows only from the slots' positions, the peg flags and the pitch,
// so the same rule serves all four boards.
void Module1::EseguiMossa()
{
    if (Sorgente == -1)
        return;

    const PictureSlot &floating = *form.Image1[Slot::floatingPeg];
    const float dropTop = floating.Top() + PresaY;
    const float dropLeft = floating.Left() + PresaX;

    const PictureSlot &source = *form.Image1[Sorgente];
    const float sourceWidth = source.Width();
    const float sourceHeight = source.Height();
    const float sourceTop = source.Top();
    const float sourceLeft = source.Left();

    // The hole strictly containing the drop point; every hole has the source's size.
    const short lastHole = Schema == 1 ? lastEuropeanHole : lastCrossHole;
    short target = -1;
    float targetTop = 0, targetLeft = 0;
    for (short i = 0; i <= lastHole; ++i) {
        const float top = form.Image1[i]->Top();
        const float left = form.Image1[i]->Left();
        if (top < dropTop && left < dropLeft && dropTop < top + sourceHeight
            && dropLeft < left + sourceWidth) {
            target = i;
            targetTop = top;
            targetLeft = left;
            break;
        }
    }
    if (target == -1)
        return;
    if (Caselle[target].Pedina != 0)
        return;

    const bool sameRow = targetTop == sourceTop;
    const bool sameColumn = targetLeft == sourceLeft;
    if (!sameRow && !sameColumn)
        return;

    const Casella &from = Caselle[Sorgente];
    const Casella &to = Caselle[target];
    const double dV = std::fabs(double(to.Top) - double(from.Top)) - 2 * double(DistY);
    const double dH = std::fabs(double(to.Left) - double(from.Left)) - 2 * DistX;
    if (!(std::fabs(dH) < pitchTolerance || std::fabs(dV) < pitchTolerance))
        return;

    // The jumped peg lies one pitch from the source and one from the target.
    // Both distances are measured along the jump, so both are compared with
    // the pitch of the jump's own direction: on a display with unequal
    // horizontal and vertical twips per pixel the two pitches differ.
    const double pitch = sameRow ? DistX : double(DistY);
    for (short j = 0; j < holeCount; ++j) {
        const Casella &hole = Caselle[j];
        if (hole.Pedina != 1)
            continue;
        double dS = 0;
        if (hole.Top == from.Top || hole.Left == from.Left)
            dS = std::fabs((double(hole.Top) - from.Top) + (double(hole.Left) - from.Left));
        double dT = 0;
        if (hole.Top == to.Top || hole.Left == to.Left)
            dT = std::fabs((double(hole.Top) - to.Top) + (double(hole.Left) - to.Left));
        if (!(std::fabs(dS - pitch) < pitchTolerance && std::fabs(dT - pitch) < pitchTolerance))
            continue;

        if (ModoSoluzione == 1) {
            const int next = PassoSoluzione + 1;
            if (Soluzione[next][1] == j && Soluzione[next][2] == target)
                AvanzaSoluzione();
            return;
        }
        form.Image1[j]->setPicture(form.ImageList1.ListImage(ImgVuota()));
        Caselle[j].Pedina = 0;
        Caselle[target].Pedina = 1;
        form.Image1[target]->setPicture(form.ImageList1.ListImage(ImgPedina()));
        Caselle[Sorgente].Pedina = 0;
        form.Beep();
        return;
    }
}
