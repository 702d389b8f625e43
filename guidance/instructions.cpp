#include "window/Form1.h"
#include "window/PictureSlot.h"

// Shows the instructions picture, or hides it when it is shown. The slot's own
// flag is read, so the answer does not depend on the window being on screen.
void Form1::mnuIstruzioni_Click()
{
    PictureSlot &instructions = *Image1[Slot::instructions];
    instructions.setVisible(instructions.isHidden());
}
