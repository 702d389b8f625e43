// Prints "ready" once it listens, then "bell" for every ring of the X bell on
// the display in DISPLAY: the server reports each one to clients that select
// XKB bell notifications, even when it has no speaker (Xvfb). Runs until killed.
#include <X11/XKBlib.h>

#include <cstdio>

int main()
{
    int xkbEvent = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
    Display *display = XkbOpenDisplay(nullptr, &xkbEvent, &error, &major, &minor, &reason);
    if (!display) {
        std::fprintf(stderr, "xbell_counter: no XKB display (reason %d)\n", reason);
        return 1;
    }
    XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    XSync(display, False);
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == xkbEvent
            && reinterpret_cast<XkbEvent *>(&event)->any.xkb_type == XkbBellNotify) {
            std::puts("bell");
            std::fflush(stdout);
        }
    }
}
