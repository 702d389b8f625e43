#include "board/Module1.h"
#include "window/Form1.h"
#include "window/PictureSlot.h"

// Pointer offsets arrive in pixels; the game's positions are twips.

// Lifts the peg of an occupied hole into the floating slot.
void Form1::Image1_MouseDown(short Index, int, int, float X, float Y)
{
    if (Index == Slot::floatingPeg || Index == Slot::diagram || Index == Slot::logo)
        return;
    if (Index == Slot::instructions) {
        Image1[Slot::instructions]->hide();
        return;
    }
    Module1 &m = m_module;
    if (m.Caselle[Index].Pedina == 0)
        return;

    PictureSlot &hole = *Image1[Index];
    PictureSlot &floating = *Image1[Slot::floatingPeg];
    floating.setTop(hole.Top());
    floating.setLeft(hole.Left());
    floating.show();
    // Blank the hole so the peg looks picked up.
    hole.setPicture(ImageList1.ListImage(m.ImgVuota()));
    floating.raise();
    m.Sorgente = Index;
    m.Fluttuante = Slot::floatingPeg;
    m.PresaX = X * m.TwipPixelX;
    m.PresaY = Y * m.TwipPixelY;
}

// Keeps the grabbed point of the floating peg under the pointer.
void Form1::Image1_MouseMove(short Index, int, int, float X, float Y)
{
    if (Index == Slot::diagram || Index == Slot::logo || Index == Slot::instructions)
        return;
    Module1 &m = m_module;
    if (m.Sorgente == -1)
        return;
    const PictureSlot &reporting = *Image1[Index];
    PictureSlot &floating = *Image1[m.Fluttuante];
    floating.Move(reporting.Left() + X * m.TwipPixelX - m.PresaX,
                  reporting.Top() + Y * m.TwipPixelY - m.PresaY);
}

// Resolves the drop, then puts the released hole's picture right and hides the floating peg.
void Form1::Image1_MouseUp(short Index, int, int, float, float)
{
    if (Index == Slot::diagram || Index == Slot::logo || Index == Slot::instructions)
        return;
    Module1 &m = m_module;
    PictureSlot &floating = *Image1[Slot::floatingPeg];
    if (m.Caselle[Index].Pedina == 0) {
        // A drag dropped by a board change leaves its floating peg behind;
        // the release that ends the gesture takes it away.
        if (m.Sorgente == -1)
            floating.hide();
        return;
    }
    m.EseguiMossa();
    m.Sorgente = -1;
    PictureSlot &released = *Image1[Index];
    released.setPicture(ImageList1.ListImage(m.Caselle[Index].Pedina == 0 ? m.ImgVuota()
                                                                          : m.ImgPedina()));
    // Back onto the released hole in one step, so only its rectangle is repainted.
    floating.Move(m.Caselle[Index].Left, m.Caselle[Index].Top);
    floating.hide();
}
