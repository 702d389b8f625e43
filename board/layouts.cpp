// Starting a game: the four starting boards, and Inizializza, which every
// command that starts a game runs with its board (start-up runs it first).
#include "board/Module1.h"
#include "window/Form1.h"
#include "window/PictureSlot.h"
#include "window/TwipsLabel.h"

#include <QAction>
#include <cmath>
#include <initializer_list>

namespace {

// The layout was drawn on a display of 12 twips per pixel.
constexpr float designTwipsPerPixel = 12;

} // namespace

// What tells the four starting boards apart; every layout runs the same steps.
struct Module1::Layout
{
    short schema;
    quint32 labelColour; // 0x00BBGGRR
    short lastHole;      // holes 0..lastHole start with a peg
    std::initializer_list<std::initializer_list<short>> emptied; // groups, in order
    bool extraHolesShown; // the European board's extra holes
    bool soluzioneOffered;
    const char *caption;
};

void Module1::SchemaEuropeo()
{
    ApplicaSchema({1, 0x0000C0, lastEuropeanHole, {{centreHole}}, true, false, "schema Europeo"});
}

void Module1::SchemaClassico()
{
    ApplicaSchema({2, 0x008000, lastCrossHole, {{centreHole}}, false, true, "schema Classico"});
}

void Module1::CroceGreca()
{
    ApplicaSchema({3, 0x800000, lastCrossHole, {{4, 9, 16}, {23, 28, 14}, {15, 17, 18}}, false,
                   false, "Croce Greca"});
}

void Module1::CroceLatina()
{
    ApplicaSchema({4, 0x008080, lastCrossHole, {{8, 9, 10}, {4, 16, 23}}, false, false,
                   "Croce Latina"});
}

void Module1::ApplicaSchema(const Layout &layout)
{
    if (layout.soluzioneOffered) {
        form.MnuEscliDaSol->setVisible(false);
        form.mnuSoluzione->setVisible(true);
    } else {
        form.mnuSoluzione->setVisible(false);
        form.MnuEscliDaSol->setVisible(false);
    }

    // The kind comes first: every picture below is taken from its artwork.
    Schema = layout.schema;
    for (TwipsLabel *label : form.Label1)
        label->setForeColor(layout.labelColour);

    for (short hole = 0; hole <= layout.lastHole; ++hole) {
        form.Image1[hole]->setPicture(form.ImageList1.ListImage(ImgPedina()));
        Caselle[hole].Pedina = 1;
    }
    for (const auto &group : layout.emptied) {
        for (short hole : group)
            form.Image1[hole]->setPicture(form.ImageList1.ListImage(ImgVuota()));
        for (short hole : group)
            Caselle[hole].Pedina = 0;
    }

    for (short hole = lastCrossHole + 1; hole <= lastEuropeanHole; ++hole)
        form.Image1[hole]->setVisible(layout.extraHolesShown);
    form.Image1[Slot::floatingPeg]->setPicture(form.ImageList1.ListImage(ImgGalleggiante()));
    form.Label1[0]->setText(QString::fromLatin1(layout.caption));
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
