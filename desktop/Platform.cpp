#include "desktop/Platform.h"

#include <QString>

namespace {

// XDG_CURRENT_DESKTOP is a colon-separated list, e.g. "ubuntu:GNOME".
bool isGnome(const QString &currentDesktop)
{
    const auto desktops = currentDesktop.split(QLatin1Char(':'));
    for (const QString &desktop : desktops) {
        if (desktop.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QByteArray preferredPlatform(const QProcessEnvironment &environment)
{
    // Qt itself takes an empty QT_QPA_PLATFORM for none.
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return {};
    if (environment.value(QStringLiteral("XDG_SESSION_TYPE")) != QLatin1String("wayland")
        || !isGnome(environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"))))
        return {};
    // No DISPLAY: the session runs without XWayland.
    if (environment.value(QStringLiteral("DISPLAY")).isEmpty())
        return {};
    return QByteArrayLiteral("xcb;wayland");
}

void preferPlatform()
{
    const QByteArray platform = preferredPlatform(QProcessEnvironment::systemEnvironment());
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}
