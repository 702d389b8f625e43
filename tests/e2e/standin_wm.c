/* standin_wm hide|ignore: a window manager of the least kind on the display in
 * DISPLAY, standing in for the ways real ones keep a new window waiting.
 *
 *   hide    takes each window in without showing it, as a manager does with a
 *           start-minimised rule or for a window bound for another workspace:
 *           it puts the window, mapped, in a frame that it does not map, and
 *           marks it iconic (WM_STATE) and hidden (_NET_WM_STATE_HIDDEN). It
 *           lists no frame requests, as KWin. A line "show" on its standard
 *           input shows the windows it holds, marked focused.
 *   ignore  lists _NET_REQUEST_FRAME_EXTENTS but never answers one; it shows
 *           each window at once, marked focused (_NET_WM_STATE_FOCUSED), as
 *           KWin marks a window it activates.
 *
 * Either frames a window with a title bar of TITLE pixels, placed where its
 * WM_NORMAL_HINTS ask, by their win_gravity (ICCCM 4.1.2.3), and tells the
 * frame in _NET_FRAME_EXTENTS once it takes the window in. It then pings the
 * window (_NET_WM_PING), whose client answers once its event loop runs.
 *
 * Prints one line for each of these, with the window in hex and the time in
 * milliseconds of CLOCK_MONOTONIC (Python's time.monotonic()):
 *   ready                  it manages the screen
 *   frame-request WIN T    a client asked for the frame of WIN
 *   managed WIN T          it took WIN in, on the client's map request
 *   pong WIN T             WIN's client answered the ping
 *   shown WIN T            it showed WIN, held until then
 * Ends with its standard input. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define TITLE 24
#define MAX_CLIENTS 64

enum { HIDE, IGNORE };

static Display *display;
static Window root;
static int mode;
static int refused; /* another manager holds the screen */

static Atom wmState, wmProtocols, netSupported, netCheck, netName, utf8, netState, netHidden,
    netFocused, netFrameExtents, netRequestFrameExtents, netPing;

struct Client {
    Window window, frame;
    int width, height;
    int shown;
};
static struct Client clients[MAX_CLIENTS];
static int clientCount;

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void report(const char *what, Window window)
{
    printf("%s 0x%lx %.1f\n", what, window, now());
    fflush(stdout);
}

static int ignoreErrors(Display *d, XErrorEvent *error)
{
    (void)d;
    if (error->request_code == 2 /* X_ChangeWindowAttributes */ && error->error_code == BadAccess)
        refused = 1;
    return 0;
}

static struct Client *clientOf(Window window)
{
    for (int i = 0; i < clientCount; ++i) {
        if (clients[i].window == window)
            return &clients[i];
    }
    return NULL;
}

static void setAtoms(Window window, Atom property, const Atom *atoms, int count)
{
    XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace,
                    (const unsigned char *)atoms, count);
}

static void setWmState(Window window, long state)
{
    const long value[] = {state, None};
    XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                    (const unsigned char *)value, 2);
}

/* ICCCM 4.1.5: a client learns where its window stands on the root from a
 * synthetic ConfigureNotify. */
static void tellPlace(const struct Client *client)
{
    XWindowAttributes frame;
    XGetWindowAttributes(display, client->frame, &frame);
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.event = client->window;
    event.xconfigure.window = client->window;
    event.xconfigure.x = frame.x;
    event.xconfigure.y = frame.y + TITLE;
    event.xconfigure.width = client->width;
    event.xconfigure.height = client->height;
    XSendEvent(display, client->window, False, StructureNotifyMask, &event);
}

static void show(struct Client *client)
{
    XMapWindow(display, client->frame);
    setWmState(client->window, NormalState);
    setAtoms(client->window, netState, &netFocused, 1);
    XSetInputFocus(display, client->window, RevertToPointerRoot, CurrentTime);
    tellPlace(client);
    client->shown = 1;
}

static void ping(Window window)
{
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = wmProtocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)netPing;
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = (long)window;
    XSendEvent(display, window, False, NoEventMask, &event);
}

/* Where the frame goes for a window at x, y (its own origin) that asks for
 * gravity: the frame's point named by gravity goes where the window's would be. */
static void framePlace(int gravity, int x, int y, int *frameX, int *frameY)
{
    *frameX = x;
    *frameY = y;
    switch (gravity) {
    case StaticGravity:
        *frameY = y - TITLE;
        break;
    case WestGravity: case CenterGravity: case EastGravity:
        *frameY = y - TITLE / 2;
        break;
    case SouthWestGravity: case SouthGravity: case SouthEastGravity:
        *frameY = y - TITLE;
        break;
    default: /* the north: the frame's top where the window's was */
        break;
    }
}

static void manage(Window window)
{
    if (clientCount == MAX_CLIENTS)
        return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.override_redirect)
        return;
    XSizeHints hints;
    long supplied = 0;
    int gravity = NorthWestGravity;
    if (XGetWMNormalHints(display, window, &hints, &supplied) && (hints.flags & PWinGravity))
        gravity = hints.win_gravity;
    int x, y;
    framePlace(gravity, attributes.x, attributes.y, &x, &y);

    struct Client *client = &clients[clientCount++];
    client->window = window;
    client->width = attributes.width;
    client->height = attributes.height;
    client->shown = 0;
    client->frame = XCreateSimpleWindow(display, root, x, y, (unsigned)attributes.width,
                                        (unsigned)(attributes.height + TITLE), 0, 0, 0x4060a0);
    XSelectInput(display, client->frame, SubstructureRedirectMask | SubstructureNotifyMask);
    XSelectInput(display, window, PropertyChangeMask | StructureNotifyMask);
    XAddToSaveSet(display, window);
    XReparentWindow(display, window, client->frame, 0, TITLE);
    XMapWindow(display, window);
    const long extents[] = {0, 0, TITLE, 0};
    XChangeProperty(display, window, netFrameExtents, XA_CARDINAL, 32, PropModeReplace,
                    (const unsigned char *)extents, 4);
    if (mode == HIDE) {
        setWmState(window, IconicState);
        setAtoms(window, netState, &netHidden, 1);
    } else {
        show(client);
    }
    XSync(display, False);
    report("managed", window);
    ping(window);
}

static void forget(Window window)
{
    struct Client *client = clientOf(window);
    if (!client)
        return;
    XDestroyWindow(display, client->frame);
    *client = clients[--clientCount];
}

static void configure(XConfigureRequestEvent *request)
{
    struct Client *client = clientOf(request->window);
    if (!client) {
        XWindowChanges changes = {request->x, request->y, request->width, request->height,
                                  request->border_width, request->above, request->detail};
        XConfigureWindow(display, request->window, (unsigned)request->value_mask, &changes);
        return;
    }
    /* A managed window keeps its place; it may change its size. */
    if (request->value_mask & CWWidth)
        client->width = request->width;
    if (request->value_mask & CWHeight)
        client->height = request->height;
    XResizeWindow(display, client->window, (unsigned)client->width, (unsigned)client->height);
    XResizeWindow(display, client->frame, (unsigned)client->width,
                  (unsigned)(client->height + TITLE));
    tellPlace(client);
}

static void handle(XEvent *event)
{
    switch (event->type) {
    case MapRequest: {
        struct Client *client = clientOf(event->xmaprequest.window);
        if (!client)
            manage(event->xmaprequest.window);
        else if (client->shown)
            XMapWindow(display, client->window);
        break;
    }
    case ConfigureRequest:
        configure(&event->xconfigurerequest);
        break;
    case DestroyNotify:
        forget(event->xdestroywindow.window);
        break;
    case ClientMessage:
        if (event->xclient.message_type == netRequestFrameExtents)
            report("frame-request", event->xclient.window);
        else if (event->xclient.message_type == wmProtocols
                 && (Atom)event->xclient.data.l[0] == netPing && event->xclient.window == root)
            report("pong", (Window)event->xclient.data.l[2]);
        break;
    default:
        break;
    }
}

static void showHeld(void)
{
    for (int i = 0; i < clientCount; ++i) {
        if (!clients[i].shown) {
            show(&clients[i]);
            XSync(display, False);
            report("shown", clients[i].window);
        }
    }
}

int main(int argc, char **argv)
{
    if (argc != 2 || (strcmp(argv[1], "hide") != 0 && strcmp(argv[1], "ignore") != 0)) {
        fprintf(stderr, "usage: standin_wm hide|ignore\n");
        return 2;
    }
    mode = strcmp(argv[1], "hide") == 0 ? HIDE : IGNORE;
    display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "standin_wm: cannot open the display\n");
        return 1;
    }
    root = DefaultRootWindow(display);
    XSetErrorHandler(ignoreErrors);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    if (refused) {
        fprintf(stderr, "standin_wm: another window manager runs\n");
        return 1;
    }

    wmState = XInternAtom(display, "WM_STATE", False);
    wmProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
    netSupported = XInternAtom(display, "_NET_SUPPORTED", False);
    netCheck = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    netName = XInternAtom(display, "_NET_WM_NAME", False);
    utf8 = XInternAtom(display, "UTF8_STRING", False);
    netState = XInternAtom(display, "_NET_WM_STATE", False);
    netHidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
    netFocused = XInternAtom(display, "_NET_WM_STATE_FOCUSED", False);
    netFrameExtents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    netRequestFrameExtents = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    netPing = XInternAtom(display, "_NET_WM_PING", False);

    const Window check = XCreateSimpleWindow(display, root, -1, -1, 1, 1, 0, 0, 0);
    XChangeProperty(display, root, netCheck, XA_WINDOW, 32, PropModeReplace,
                    (const unsigned char *)&check, 1);
    XChangeProperty(display, check, netCheck, XA_WINDOW, 32, PropModeReplace,
                    (const unsigned char *)&check, 1);
    XChangeProperty(display, check, netName, utf8, 8, PropModeReplace,
                    (const unsigned char *)argv[0], (int)strlen(argv[0]));
    const Atom supported[] = {netSupported, netCheck, netState, netHidden, netFocused,
                              netFrameExtents, netPing, netRequestFrameExtents};
    const int listed = sizeof supported / sizeof supported[0] - (mode == HIDE ? 1 : 0);
    setAtoms(root, netSupported, supported, listed);
    XSync(display, False);
    printf("ready\n");
    fflush(stdout);

    struct pollfd fds[] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            handle(&event);
        }
        XFlush(display);
        if (poll(fds, 2, -1) < 0)
            return 1;
        if (fds[1].revents) {
            char line[64];
            if (!fgets(line, sizeof line, stdin))
                return 0;
            if (strcmp(line, "show\n") == 0)
                showHeld();
        }
    }
}
