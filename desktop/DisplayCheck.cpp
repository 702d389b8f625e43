#include "desktop/DisplayCheck.h"

#include "desktop/Platform.h"

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The argument's value where argv holds "-name value" or "--name value";
// the last one wins, as in Qt.
std::optional<QString> argument(const QStringList &arguments, const QString &name)
{
    std::optional<QString> value;
    for (int i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1Char('-') + name || arguments[i] == QLatin1String("--") + name)
            value = arguments[++i];
    }
    return value;
}

QByteArray variable(const QProcessEnvironment &environment, const char *name)
{
    return environment.value(QLatin1String(name)).toLocal8Bit();
}

} // namespace

std::optional<DisplayPlan> displayPlan(const QProcessEnvironment &environment,
                                       const QStringList &arguments)
{
    DisplayPlan plan;
    QByteArray platforms;
    if (const auto named = argument(arguments, QStringLiteral("platform"))) {
        plan.chosenBy = "-platform";
        platforms = named->toLocal8Bit();
    } else if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty()) {
        plan.chosenBy = "QT_QPA_PLATFORM";
        platforms = variable(environment, "QT_QPA_PLATFORM");
    } else {
        // Whatever GNOME's scale, X and Wayland are both tried there, in one
        // order or the other: mutter need not be asked which.
        platforms = preferredPlatform(environment, [] { return false; });
        // Qt's own order: Wayland first in a Wayland session, then its default, X.
        if (platforms.isEmpty()) {
            if (environment.contains(QStringLiteral("WAYLAND_DISPLAY"))
                || variable(environment, "XDG_SESSION_TYPE") == "wayland")
                platforms = "wayland;";
            platforms += "xcb";
        }
    }
    if (!plan.chosenBy.isEmpty())
        plan.platforms = platforms;

    const auto display = argument(arguments, QStringLiteral("display"));
    const bool waylandSet = environment.contains(QStringLiteral("WAYLAND_DISPLAY"));
    const DisplayAttempt x{DisplayAttempt::X, display ? "-display" : "DISPLAY",
                           display || !environment.value(QStringLiteral("DISPLAY")).isEmpty(),
                           display ? display->toLocal8Bit() : variable(environment, "DISPLAY"),
                           {}};
    const DisplayAttempt wayland{
        DisplayAttempt::Wayland, "WAYLAND_DISPLAY", waylandSet,
        waylandSet ? variable(environment, "WAYLAND_DISPLAY") : QByteArrayLiteral("wayland-0"),
        variable(environment, "XDG_RUNTIME_DIR")};
    // Each platform "name:options"; Qt takes the names in lower case.
    const auto names = platforms.split(';');
    for (const QByteArray &entry : names) {
        const QByteArray name = entry.split(':').first().trimmed().toLower();
        if (name.isEmpty())
            continue;
        DisplayAttempt attempt;
        if (name == "xcb") {
            attempt = x;
        } else if (name.startsWith("wayland")) {
            // libwayland connects to the socket it is given, and takes it for itself.
            if (environment.contains(QStringLiteral("WAYLAND_SOCKET")))
                return std::nullopt;
            attempt = wayland;
        } else {
            return std::nullopt;
        }
        if (!plan.attempts.contains(attempt))
            plan.attempts.append(attempt);
    }
    if (plan.attempts.isEmpty())
        return std::nullopt;
    return plan;
}

QByteArray noDisplayMessage(const DisplayPlan &plan)
{
    QByteArrayList tried;
    QByteArrayList toSet;
    for (const DisplayAttempt &attempt : plan.attempts) {
        QByteArray what = attempt.server == DisplayAttempt::X ? "X (" : "Wayland (";
        if (!attempt.set)
            what += attempt.source + " not set";
        else if (attempt.source.startsWith('-'))
            what += attempt.source + ' ' + attempt.name;
        else
            what += attempt.source + '=' + attempt.name;
        if (attempt.server == DisplayAttempt::Wayland) {
            if (!attempt.set)
                what += ", so " + attempt.name;
            if (!attempt.name.startsWith('/') && !attempt.runtimeDir.startsWith('/'))
                what += ", XDG_RUNTIME_DIR not set";
        }
        tried.append(what + ')');
        if (!toSet.contains(attempt.source))
            toSet.append(attempt.source);
    }
    // Where the user named no platform either server would do: once
    // WAYLAND_DISPLAY is set, Qt tries Wayland too.
    if (plan.chosenBy.isEmpty())
        toSet = {toSet.contains("-display") ? "-display" : "DISPLAY", "WAYLAND_DISPLAY"};
    QByteArray line = "peg-ondralo: cannot open a display: tried ";
    for (int i = 0; i < tried.size(); ++i)
        line += (i == 0 ? "" : i + 1 == tried.size() ? " and " : ", ") + tried[i];
    if (!plan.chosenBy.isEmpty())
        line += ", as " + plan.chosenBy + (plan.chosenBy.startsWith('-') ? " " : "=")
            + plan.platforms + " asks";
    line += "; set " + toSet.join(" or ") + ", or ";
    line += plan.chosenBy.isEmpty() ? QByteArrayLiteral("QT_QPA_PLATFORM")
                                    : "another " + plan.chosenBy;
    return line;
}

bool displayAnswers(const DisplayAttempt &attempt)
{
    if (attempt.server == DisplayAttempt::X) {
        xcb_connection_t *c =
            xcb_connect(attempt.set ? attempt.name.constData() : nullptr, nullptr);
        const bool connected = !xcb_connection_has_error(c);
        xcb_disconnect(c);
        return connected;
    }
    // What wl_display_connect() does before it hands the socket to Qt.
    if (!attempt.name.startsWith('/') && !attempt.runtimeDir.startsWith('/'))
        return false;
    const QByteArray path = attempt.name.startsWith('/')
        ? attempt.name : attempt.runtimeDir + '/' + attempt.name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address),
                                     sizeof address) == 0;
    close(fd);
    return connected;
}

bool displayAvailable(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const auto plan = displayPlan(QProcessEnvironment::systemEnvironment(), arguments);
    if (!plan || std::any_of(plan->attempts.begin(), plan->attempts.end(), displayAnswers))
        return true;
    std::fprintf(stderr, "%s\n", noDisplayMessage(*plan).constData());
    return false;
}
