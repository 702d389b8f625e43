#include "board/Module1.h"
#include "window/Form1.h"

// Groups the pictures of ImageList1 in threes, in list order, one group per
// board kind: empty hole, peg, floating peg.
void Module1::PreparaImmagini()
{
    ContaImmagini = 0;
    for (int i = 1; i <= form.ImageList1.ListCount(); i += 3) {
        ContaImmagini += 1;
        Immagini[ContaImmagini][1] = short(i);
        Immagini[ContaImmagini][2] = short(i + 1);
        Immagini[ContaImmagini][3] = short(i + 2);
    }
}
