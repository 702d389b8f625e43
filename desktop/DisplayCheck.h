#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QStringList>

#include <optional>

// Where no platform that Qt tries can open a display, Qt aborts: a core dump,
// a crash report on desktops that collect them, and advice to reinstall. The
// game looks first, the way Qt will, and says plainly what is wrong.

// A display server that a Qt platform connects to, named as Qt names it.
struct DisplayAttempt
{
    enum Server { X, Wayland };
    Server server;
    // Where the name comes from ("DISPLAY", "-display", "WAYLAND_DISPLAY"),
    // whether that is set, and the name connected to: Wayland's default
    // wayland-0 where WAYLAND_DISPLAY is not set.
    QByteArray source;
    bool set;
    QByteArray name;
    // Wayland: XDG_RUNTIME_DIR, the folder of a relative name.
    QByteArray runtimeDir;

    bool operator==(const DisplayAttempt &other) const
    {
        return server == other.server && source == other.source && set == other.set
            && name == other.name && runtimeDir == other.runtimeDir;
    }
};

// How Qt will look for a display, given the environment and the program's
// arguments (its name left out).
struct DisplayPlan
{
    // The servers Qt's platforms reach, in the order it tries them.
    QList<DisplayAttempt> attempts;
    // Who named the platforms: "QT_QPA_PLATFORM" or "-platform", with what
    // (e.g. "xcb"); both empty where the game (Platform.h) or Qt chose.
    QByteArray chosenBy;
    QByteArray platforms;
};

// Nothing where a platform Qt tries needs no X or Wayland server (offscreen,
// eglfs, vnc...), or is handed a connection that looking would use up
// (WAYLAND_SOCKET): the game leaves those to Qt. Call before
// preferPlatform() changes the environment: the game's own choice is taken
// into account here.
std::optional<DisplayPlan> displayPlan(const QProcessEnvironment &environment,
                                       const QStringList &arguments);

// One line for standard error, without its line break: what was tried and
// what to set.
QByteArray noDisplayMessage(const DisplayPlan &plan);

// Whether the display server takes a connection now. At most a local round
// trip on X; none on Wayland, where connecting is all Qt's platform checks.
bool displayAnswers(const DisplayAttempt &attempt);

// Whether the game can make its QApplication: a display that Qt will try
// answers, or the platform is none the game checks. If not, it says so on
// standard error. Call first thing in main().
bool displayAvailable(int argc, char *argv[]);
