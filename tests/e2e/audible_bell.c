/* audible_bell on|off: sets XKB's AudibleBell control of the core keyboard on
 * the display in DISPLAY, as a desktop does that plays the bell itself (off)
 * and gives it back when it ends (on). The server keeps the setting after this
 * client is gone. Prints the control's state as the server then reports it. */
#include <X11/XKBlib.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char **argv)
{
    if (argc != 2 || (strcmp(argv[1], "on") != 0 && strcmp(argv[1], "off") != 0)) {
        fprintf(stderr, "usage: audible_bell on|off\n");
        return 2;
    }
    int event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
    Display *display = XkbOpenDisplay(NULL, &event, &error, &major, &minor, &reason);
    if (!display) {
        fprintf(stderr, "audible_bell: no XKB display (reason %d)\n", reason);
        return 1;
    }
    const unsigned int on = strcmp(argv[1], "on") == 0 ? XkbAudibleBellMask : 0;
    if (!XkbChangeEnabledControls(display, XkbUseCoreKbd, XkbAudibleBellMask, on)) {
        fprintf(stderr, "audible_bell: the server refused the change\n");
        return 1;
    }
    XkbDescPtr keyboard = XkbAllocKeyboard();
    if (!keyboard || XkbGetControls(display, XkbAllControlsMask, keyboard) != Success) {
        fprintf(stderr, "audible_bell: cannot read the controls back\n");
        return 1;
    }
    const int now = (keyboard->ctrls->enabled_ctrls & XkbAudibleBellMask) != 0;
    printf("%s\n", now ? "on" : "off");
    XkbFreeKeyboard(keyboard, XkbAllComponentsMask, True);
    XCloseDisplay(display);
    return (now != 0) == (on != 0) ? 0 : 1;
}
