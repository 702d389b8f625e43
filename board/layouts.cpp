#include "board/Module1.h"
#include "window/Form1.h"
#include "window/PictureSlot.h"
#include "window/TwipsLabel.h"

#include <QAction>
#include <initializer_list>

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
    ApplicaSchema({3, 0x800000, lastCrossHole, {{4, 9, 16}, {23, 28, 14}, {15, 17, 18}}, false, false,
                   "Croce Greca"});
}

void Module1::CroceLatina()
{
    ApplicaSchema({4, 0x008080, lastCrossHole, {{8, 9, 10}, {4, 16, 23}}, false, false, "Croce Latina"});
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

// Each "Ricomincia" entry sets up its board and starts afresh; the game in
// progress, a drag left open and guided mode are simply dropped.
void Form1::mnuClassico_Click()
{
    m_module.SchemaClassico();
    m_module.Inizializza();
}

void Form1::mnuGreca_Click()
{
    m_module.CroceGreca();
    m_module.Inizializza();
}

void Form1::mnuLatina_Click()
{
    m_module.CroceLatina();
    m_module.Inizializza();
}

void Form1::mnuEuropeo_Click()
{
    m_module.SchemaEuropeo();
    m_module.Inizializza();
}
