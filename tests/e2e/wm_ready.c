/* wm_ready SECONDS: waits until the window manager on the display in DISPLAY
 * answers a frame request (_NET_REQUEST_FRAME_EXTENTS) for a window of its
 * own, which it does once it has started all through: a manager sets
 * _NET_SUPPORTING_WM_CHECK early in its start, and openbox drops the frame
 * requests that come before it has finished, which on a busy machine takes a
 * while. The request is made again every 0.1 s until one is answered.
 * Prints "ready", or "not listed" where the manager does not list frame
 * requests; exits with 1 if no answer came within SECONDS. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char **argv)
{
    if (argc != 2 || atof(argv[1]) <= 0) {
        fprintf(stderr, "usage: wm_ready SECONDS\n");
        return 2;
    }
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "wm_ready: cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);

    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char *data = NULL;
    int listed = 0;
    if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success && data) {
        for (unsigned long i = 0; i < count; ++i)
            listed |= ((Atom *)data)[i] == request;
        XFree(data);
    }
    if (!listed) {
        printf("not listed\n");
        return 0;
    }

    const Window window = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    XEvent message = {0};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = request;
    message.xclient.format = 32;

    const double deadline = now() + atof(argv[1]);
    struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    while (now() < deadline) {
        XSendEvent(display, root, False, SubstructureNotifyMask | SubstructureRedirectMask,
                   &message);
        XFlush(display);
        const double again = now() + 0.1;
        while (now() < again) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == PropertyNotify && event.xproperty.atom == extents) {
                    printf("ready\n");
                    return 0;
                }
            }
            poll(&fd, 1, (int)((again - now()) * 1000) + 1);
        }
    }
    fprintf(stderr, "wm_ready: no answer to a frame request in %s s\n", argv[1]);
    return 1;
}
