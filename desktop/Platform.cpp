#include "desktop/Platform.h"

#include "desktop/GnomeScale.h"

#include <QString>

namespace {

// Desktops that name GNOME among theirs, for its applications and settings,
// but run a compositor of their own, not GNOME's: Phosh's is phoc (wlroots),
// Budgie's its own.
const char *const ownCompositorDesktops[] = {"Phosh", "Budgie"};

// XDG_CURRENT_DESKTOP is a colon-separated list, the session's own desktop
// first and those it follows after, e.g. "ubuntu:GNOME" or "Phosh:GNOME".
bool isGnome(const QString &currentDesktop)
{
    const auto desktops = currentDesktop.split(QLatin1Char(':'));
    for (const char *other : ownCompositorDesktops) {
        if (desktops.first().compare(QLatin1String(other), Qt::CaseInsensitive) == 0)
            return false;
    }
    for (const QString &desktop : desktops) {
        if (desktop.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isGnomeOnWayland(const QProcessEnvironment &environment)
{
    return environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland")
        && isGnome(environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")));
}

} // namespace

QByteArray preferredPlatform(const QProcessEnvironment &environment,
                             const std::function<bool()> &fractionalScale)
{
    // Qt itself takes an empty QT_QPA_PLATFORM for none.
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return {};
    if (!isGnomeOnWayland(environment))
        return {};
    // No DISPLAY: the session runs without XWayland.
    if (environment.value(QStringLiteral("DISPLAY")).isEmpty())
        return {};
    if (fractionalScale())
        return {};
    return QByteArrayLiteral("xcb;wayland");
}

bool pointerHiddenFromX(const QProcessEnvironment &environment)
{
    return isGnomeOnWayland(environment);
}

bool onlyMinimumSize(const QProcessEnvironment &environment, const QString &platformName)
{
    return QT_VERSION < QT_VERSION_CHECK(6, 5, 0) && platformName == QLatin1String("wayland")
        && isGnomeOnWayland(environment);
}

void preferPlatform()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QByteArray bus =
        environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).toLocal8Bit();
    const QByteArray platform = preferredPlatform(
        environment, [&bus] { return gnomeScaleIsFractional(bus.constData()); });
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}
