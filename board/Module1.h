#pragma once

#include "assets/Picture.h"
#include "board/Grid.h"

class Form1;

// One row of the board table: where a picture slot stood when last recorded
// (twips) and whether its hole holds a peg.
struct Casella
{
    float Top = 0;
    float Left = 0;
    short Pedina = 0; // 1 peg, 0 empty
};

// All game state and the routines that change it. The routines take no
// arguments and return nothing; they work on the members below and on the
// controls of the Form1 they belong to. Members start at 0: a table cell that
// was never written reads 0, as the rules expect. Each group of routines below
// names the file that defines it; Form1's handlers (window/) call them.
class Module1
{
public:
    explicit Module1(Form1 &form) : form(form) {}
    Module1(const Module1 &) = delete;
    Module1 &operator=(const Module1 &) = delete;

    // ---- Board ----
    Casella Caselle[holeCount + 1] = {}; // rows 0..36 the holes, then the floating slot
    short Schema = 0;          // 1 Europeo, 2 Classico, 3 Greca, 4 Latina
    short Immagini[21][4] = {}; // [kind 1..20][1 ImgVuota, 2 ImgPedina, 3 ImgGalleggiante]
    short ContaImmagini = 0;   // PreparaImmagini's running kind counter
    double DistX = 0;          // horizontal hole pitch, twips
    float DistY = 0;           // vertical hole pitch, twips

    // board/artwork_table.cpp
    void PreparaImmagini();
    // board/layouts.cpp: the starting boards, and Inizializza below
    void SchemaEuropeo();
    void SchemaClassico();
    void CroceGreca();
    void CroceLatina();
    // board/move.cpp: the drop of a dragged peg
    void EseguiMossa();

    // ---- Start-up (Inizializza) and dragging (window/drag.cpp) ----
    short Avviato = 0;
    float ScalaX = 0, ScalaY = 0;         // display twips per pixel / 12
    float TwipPixelX = 0, TwipPixelY = 0; // display twips per pixel
    short Sorgente = 0;                   // hole being dragged, -1 when none
    short Fluttuante = 0;                 // slot of the floating peg, Slot::floatingPeg once lifted
    float PresaX = 0, PresaY = 0;         // grab offsets inside the lifted hole, twips

    // board/layouts.cpp
    void Inizializza();

    // ---- Guided mode ----
    short ModoSoluzione = 0;   // 1 guided, 0 free play
    short PassoSoluzione = 0;  // row of Soluzione last played, -1 before the first
    double Soluzione[37][3] = {}; // [row][0 Partenza, 1 Saltata, 2 Arrivo]

    // guidance/solution.cpp
    void CaricaSoluzione();
    void AvanzaSoluzione();

    // The artwork-list indices of the current board kind (1-based).
    short ImgVuota() const { return Immagini[Schema][1]; }
    short ImgPedina() const { return Immagini[Schema][2]; }
    short ImgGalleggiante() const { return Immagini[Schema][3]; }

private:
    struct Layout;
    void ApplicaSchema(const Layout &layout);

    Form1 &form;
};
