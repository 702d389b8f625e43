#include "sound/Bell.h"

#include "desktop/XcbReply.h"
#include "sound/SoundPlayer.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <xcb/xcb.h>
// xkb.h names a member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace {

// The helper beside the game in the build folder, else where it is installed.
QString soundHelper()
{
    const QDir here(QCoreApplication::applicationDirPath());
    for (const char *place : {"peg-ondralo-sound", PEG_SOUND_HELPER_FROM_BINDIR}) {
        const QFileInfo helper(here.filePath(QString::fromLatin1(place)));
        if (helper.isFile() && helper.isExecutable())
            return helper.absoluteFilePath();
    }
    return {};
}

} // namespace

Bell::Bell() : m_platform(platform())
{
    if (m_platform != BellPlatform::X11)
        return;
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        m_connection = x11->connection();
}

Bell::~Bell() = default;

BellPlatform Bell::platform()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return BellPlatform::X11;
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return BellPlatform::Silent;
    return BellPlatform::Wayland;
}

void Bell::ring()
{
    const BellPlan plan = planBell(m_platform, xBellSettings());
    switch (plan.x) {
    case BellPlan::X::None:
        break;
    case BellPlan::X::Ring:
        // The core bell, as the toolkit's own beep rings it.
        if (m_connection) {
            xcb_bell(m_connection, 0);
            xcb_flush(m_connection);
        }
        break;
    case BellPlan::X::NotifyOnly:
        ringXkb(XkbBell::NotifyOnly);
        break;
    }
    if (plan.soundTheme)
        playSoundTheme(plan.hardwareBellWithoutServer);
}

// Two round trips to the X server per beep: cheap, and always current, however
// the desktop or the user changes them.
XBellSettings Bell::xBellSettings()
{
    XBellSettings settings;
    if (!m_connection)
        return settings;
    xcb_connection_t *c = m_connection;
    if (!m_xkbReady) {
        m_xkbReady = true;
        const auto use = owned(xcb_xkb_use_extension_reply(
            c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
        m_xkb = use && use->supported;
    }
    const auto keyboardCookie = xcb_get_keyboard_control(c);
    if (m_xkb) {
        const auto controls = owned(xcb_xkb_get_controls_reply(
            c, xcb_xkb_get_controls(c, XCB_XKB_ID_USE_CORE_KBD), nullptr));
        if (controls)
            settings.audibleBell = controls->enabledControls & XCB_XKB_BOOL_CTRL_AUDIBLE_BELL_MASK;
    } else {
        // Without XKB nobody can take the bell over: the core bell it is.
        settings.audibleBell = false;
    }
    if (const auto keyboard = owned(xcb_get_keyboard_control_reply(c, keyboardCookie, nullptr)))
        settings.bellPercent = keyboard->bell_percent;
    return settings;
}

void Bell::ringXkb(XkbBell bell)
{
    if (!m_connection || !m_xkb)
        return;
    const bool forceSound = bell == XkbBell::HardwareOnly;
    const bool eventOnly = bell == XkbBell::NotifyOnly;
    xcb_xkb_bell(m_connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_BELL_CLASS_DFLT_XI_CLASS,
                 XCB_XKB_ID_DFLT_XI_ID, 0, forceSound, eventOnly, 0, 0, XCB_ATOM_NONE,
                 XCB_WINDOW_NONE);
    xcb_flush(m_connection);
}

void Bell::playSoundTheme(bool hardwareBellWithoutServer)
{
    m_hardwareBellWithoutServer = hardwareBellWithoutServer;
    if (!m_player) {
        m_player = std::make_unique<SoundPlayer>(soundHelper(), [this] {
            if (m_hardwareBellWithoutServer)
                ringXkb(XkbBell::HardwareOnly);
        });
    }
    m_player->play();
}
