// launchwatch: starts one X11 program and reports how long it took to put its
// window on the screen and finish painting it, and its peak resident memory.
//
//   launchwatch [-s SETTLE_MS] [-t TIMEOUT_MS] [-v] -- COMMAND [ARGS...]
//
// Prints one line:
//   "<mapped_ms> <painted_ms> <peak_rss_kib> <private_kib> <cpu_ms> <colours>".
//   mapped_ms    launch to the map of the program's first top-level window
//                (found by _NET_WM_PID on a direct child of the root window)
//   painted_ms   launch to the last drawing into that window before it stayed
//                unchanged for SETTLE_MS (the X DAMAGE extension reports every
//                drawing, so this is when the window reached its final picture)
//   peak_rss_kib the program's peak resident set (getrusage after it ends)
//   private_kib  the program's anonymous memory once settled (heap, stacks,
//                its own pixmaps: the part no other program shares; the rest
//                of the resident set is mostly shared library code)
//   cpu_ms       user plus system CPU time the program used in all: nearly all
//                of it is start-up, and unlike painted_ms it hardly changes
//                when other work shares the machine (the X server's share of
//                the work is not in it)
//   colours      distinct pixel values in the final picture, capped at 1000;
//                fewer than 2 means nothing was drawn and counts as a failure
// The program is then ended with SIGTERM. Meant for a bare X server with no
// window manager, where top-level windows are the root's children.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_set>

namespace {

double nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

int ignoreXErrors(Display *, XErrorEvent *)
{
    return 0;
}

long windowPid(Display *dpy, Window w, Atom pidAtom)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(dpy, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success
        && data) {
        if (type == XA_CARDINAL && format == 32 && count == 1)
            pid = long(*reinterpret_cast<unsigned long *>(data));
        XFree(data);
    }
    return pid;
}

long anonymousKib(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/smaps_rollup", int(pid));
    FILE *file = std::fopen(path, "r");
    if (!file)
        return -1;
    long kib = -1;
    char line[256];
    while (std::fgets(line, sizeof line, file))
        if (std::sscanf(line, "Anonymous: %ld kB", &kib) == 1)
            break;
    std::fclose(file);
    return kib;
}

int countColours(Display *dpy, Window w)
{
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(dpy, w, &attrs))
        return 0;
    XImage *image = XGetImage(dpy, w, 0, 0, unsigned(attrs.width), unsigned(attrs.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return 0;
    std::unordered_set<unsigned long> colours;
    for (int y = 0; y < attrs.height && colours.size() < 1000; ++y)
        for (int x = 0; x < attrs.width && colours.size() < 1000; ++x)
            colours.insert(XGetPixel(image, x, y));
    XDestroyImage(image);
    return int(colours.size());
}

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: launchwatch [-s SETTLE_MS] [-t TIMEOUT_MS] [-v] -- COMMAND [ARGS...]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char **argv)
{
    double settleMs = 1500, timeoutMs = 20000;
    bool verbose = false;
    int opt;
    while ((opt = getopt(argc, argv, "s:t:v")) != -1) {
        switch (opt) {
        case 's': settleMs = std::atof(optarg); break;
        case 't': timeoutMs = std::atof(optarg); break;
        case 'v': verbose = true; break;
        default: usage();
        }
    }
    if (optind >= argc)
        usage();
    char **command = argv + optind;

    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "launchwatch: cannot open display\n");
        return 1;
    }
    int damageEvent, damageError;
    if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) {
        std::fprintf(stderr, "launchwatch: the X server has no DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(ignoreXErrors);
    const int xfd = ConnectionNumber(dpy);
    fcntl(xfd, F_SETFD, FD_CLOEXEC);
    const Window root = DefaultRootWindow(dpy);
    const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    const double start = nowMs();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("launchwatch: fork");
        return 1;
    }
    if (pid == 0) {
        execvp(command[0], command);
        std::perror("launchwatch: exec");
        _exit(127);
    }

    Window window = None;
    double mappedAt = -1, lastDrawAt = -1;
    const char *failure = nullptr;
    for (;;) {
        while (XPending(dpy)) {
            XEvent event;
            XNextEvent(dpy, &event);
            const double t = nowMs();
            if (event.type == MapNotify && window == None && event.xmap.event == root
                && !event.xmap.override_redirect && windowPid(dpy, event.xmap.window, pidAtom) == pid) {
                window = event.xmap.window;
                mappedAt = t;
                XDamageCreate(dpy, window, XDamageReportRawRectangles);
                if (verbose)
                    std::fprintf(stderr, "%9.1f map 0x%lx\n", t - start, window);
            } else if (event.type == damageEvent + XDamageNotify) {
                const auto &damage = reinterpret_cast<const XDamageNotifyEvent &>(event);
                lastDrawAt = t;
                if (verbose)
                    std::fprintf(stderr, "%9.1f draw %dx%d+%d+%d\n", t - start, damage.area.width,
                                 damage.area.height, damage.area.x, damage.area.y);
            }
        }
        const double t = nowMs();
        if (window != None && t - (lastDrawAt > mappedAt ? lastDrawAt : mappedAt) >= settleMs)
            break;
        if (t - start > timeoutMs) {
            failure = window == None ? "no window mapped before the timeout"
                                     : "the window kept changing until the timeout";
            break;
        }
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "launchwatch: %s ended before its window settled\n", command[0]);
            return 1;
        }
        pollfd wait{xfd, POLLIN, 0};
        poll(&wait, 1, 5);
    }

    const int colours = window != None ? countColours(dpy, window) : 0;
    if (!failure && colours < 2)
        failure = "the window stayed blank";

    const long privateKib = anonymousKib(pid);
    kill(pid, SIGTERM);
    int status;
    rusage usage{};
    const double deadline = nowMs() + 3000;
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (nowMs() > deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            break;
        }
        usleep(2000);
    }
    XCloseDisplay(dpy);

    if (failure) {
        std::fprintf(stderr, "launchwatch: %s: %s\n", command[0], failure);
        return 1;
    }
    const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                         + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::printf("%.1f %.1f %ld %ld %.1f %d\n", mappedAt - start,
                (lastDrawAt > mappedAt ? lastDrawAt : mappedAt) - start, usage.ru_maxrss,
                privateKib, cpuMs, colours);
    return 0;
}
