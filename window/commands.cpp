// The window's commands: the activation that starts the game, and the menu bar
// with what each entry does. Every handler runs routines of Module1, which hold
// the game's rules; Form1.h lists where the other handlers live.
#include "board/Module1.h"
#include "window/Form1.h"
#include "window/PictureSlot.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

void Form1::createMenus()
{
    QMenuBar *bar = menuBar();
    // Plain captions: no shortcut keys and no access letters.
    mnuIstruzioni = bar->addAction(QStringLiteral("Istruzioni"));
    mnuOpzioni = bar->addMenu(QStringLiteral("Ricomincia"));
    mnuClassico = mnuOpzioni->addAction(QStringLiteral("Schema classico"));
    mnuGreca = mnuOpzioni->addAction(QStringLiteral("Croce greca"));
    mnuLatina = mnuOpzioni->addAction(QStringLiteral("Croce latina"));
    mnuEuropeo = mnuOpzioni->addAction(QStringLiteral("Schema europeo"));
    mnuSoluzione = bar->addAction(QStringLiteral("Soluzione"));
    MnuEscliDaSol = bar->addAction(QStringLiteral("Esci da Soluzione"));

    connect(mnuIstruzioni, &QAction::triggered, this, &Form1::mnuIstruzioni_Click);
    connect(mnuClassico, &QAction::triggered, this, &Form1::mnuClassico_Click);
    connect(mnuGreca, &QAction::triggered, this, &Form1::mnuGreca_Click);
    connect(mnuLatina, &QAction::triggered, this, &Form1::mnuLatina_Click);
    connect(mnuEuropeo, &QAction::triggered, this, &Form1::mnuEuropeo_Click);
    connect(mnuSoluzione, &QAction::triggered, this, &Form1::mnuSoluzione_Click);
    connect(MnuEscliDaSol, &QAction::triggered, this, &Form1::MnuEscliDaSol_Click);
}

void Form1::Form_Activate()
{
    m_module.Inizializza();
    m_module.SchemaClassico();
}

// Shows the instructions picture, or hides it when it is shown. The slot's own
// flag is read, so the answer does not depend on the window being on screen.
void Form1::mnuIstruzioni_Click()
{
    PictureSlot &instructions = *Image1[Slot::instructions];
    instructions.setVisible(instructions.isHidden());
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

void Form1::mnuSoluzione_Click()
{
    m_module.SchemaClassico();
    m_module.Inizializza();
    MnuEscliDaSol->setVisible(true);
    mnuSoluzione->setVisible(false);
    m_module.ModoSoluzione = 1;
    Image1[Slot::diagram]->setPicture(ImageList2.ListImage(1));
    Image1[Slot::diagram]->show();
}

// Leaving guided mode always starts a fresh classic game in free play.
void Form1::MnuEscliDaSol_Click()
{
    MnuEscliDaSol->setVisible(false);
    mnuSoluzione->setVisible(true);
    m_module.SchemaClassico();
    m_module.Inizializza();
    m_module.ModoSoluzione = 0;
    Image1[Slot::diagram]->hide();
}
