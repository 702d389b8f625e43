#include "board/Module1.h"
#include "window/Form1.h"
#include "window/PictureSlot.h"
#include "window/TwipsLabel.h"

#include <cmath>

namespace {

// The layout was drawn on a display of 12 twips per pixel.
constexpr float designTwipsPerPixel = 12;

} // namespace

void Form1::Form_Activate()
{
    m_module.Inizializza();
    m_module.SchemaClassico();
}

// Clears the drag and guided mode, closes the diagram and the instructions,
// and records where every slot stands. The first call also builds the tables
// and fits the layout to the display, so every picture keeps its pixel size.
void Module1::Inizializza()
{
    PassoSoluzione = -1;
    ModoSoluzione = 0;
    Sorgente = -1;

    if (Avviato == 0) {
        Avviato = 1;
        PreparaImmagini();
        CaricaSoluzione();
        TwipPixelX = form.metrics().twipsPerPixelX;
        TwipPixelY = form.metrics().twipsPerPixelY;
        ScalaY = TwipPixelY / designTwipsPerPixel;
        ScalaX = TwipPixelX / designTwipsPerPixel;
        if (!(ScalaY == 1 && ScalaX == 1)) {
            form.setClientSize(ScalaX * form.ClientWidth(), ScalaY * form.ClientHeight());
            form.centreOnScreen();
            for (PictureSlot *slot : form.Image1) {
                slot->setTop(ScalaY * slot->Top());
                slot->setLeft(ScalaX * slot->Left());
                slot->setWidth(ScalaX * slot->Width());
                slot->setHeight(ScalaY * slot->Height());
            }
            for (TwipsLabel *label : form.Label1) {
                label->setTop(ScalaY * label->Top());
                label->setLeft(ScalaX * label->Left());
                label->setWidth(ScalaX * label->Width());
                label->setHeight(ScalaY * label->Height());
                label->setFontSize(std::floor(ScalaY * label->FontSize()));
            }
        }
    }

    form.Image1[Slot::diagram]->hide();
    form.Image1[Slot::instructions]->hide();
    for (int i = 0; i <= Slot::floatingPeg; ++i) {
        Caselle[i].Top = form.Image1[i]->Top();
        Caselle[i].Left = form.Image1[i]->Left();
    }
    DistX = std::fabs(form.Image1[0]->Left() - form.Image1[1]->Left());
    DistY = std::fabs(form.Image1[0]->Top() - form.Image1[3]->Top());
}
