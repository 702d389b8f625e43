// Prints "ready" once it listens, then "bell" for every ring of the X bell on
// the display in DISPLAY: the server reports each one to clients that select
// XKB bell notifications, even when it has no speaker (Xvfb). For every line
// read on its standard input it makes a round trip to the server and prints
// "synced": every ring the server had before then is printed by then. Ends
// with its standard input.
#include <X11/XKBlib.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>

static void printBells(Display *display, int xkbEvent)
{
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == xkbEvent
            && reinterpret_cast<XkbEvent *>(&event)->any.xkb_type == XkbBellNotify)
            std::puts("bell");
    }
    std::fflush(stdout);
}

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
    pollfd fds[] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        printBells(display, xkbEvent);
        if (poll(fds, 2, -1) < 0)
            return 1;
        if (fds[1].revents) {
            char line[64];
            if (!fgets(line, sizeof line, stdin))
                return 0;
            XSync(display, False);
            printBells(display, xkbEvent);
            std::puts("synced");
            std::fflush(stdout);
        }
    }
}
