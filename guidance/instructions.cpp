#include "window/Form1.h"
#include "window/PictureSlot.h"

// Shows the instructions picture, or hides it when it is shown.
void Form1::mnuIstruzioni_Click()
{
    PictureSlot &instructions = *Image1[40];
    instructions.setVisible(!instructions.isVisible());
}
