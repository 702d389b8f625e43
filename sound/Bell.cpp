#include "sound/Bell.h"

#include "desktop/XcbReply.h"
#include "sound/SoundPlayer.h"
#include "sound/WaylandBell.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>
// xkb.h names a member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace {

// The helper beside the game in the build folder; else where it was installed:
// the game's install folder (bin, or games in the Debian package), taken off
// the folder the game runs from, gives the prefix, to which the helper's folder
// is relative unless it is absolute. A game run from elsewhere looks where the
// build configured it to be installed.
QString soundHelper()
{
    const QString gameFolder = QCoreApplication::applicationDirPath();
    const QString beside = gameFolder + QStringLiteral("/peg-ondralo-sound");
    if (QFileInfo(beside).isExecutable())
        return beside;
    QString prefix = QStringLiteral(PEG_INSTALL_PREFIX);
    for (const char *folder : {PEG_INSTALL_BINDIR, PEG_INSTALL_GAMESDIR}) {
        const QString tail = QLatin1Char('/') + QString::fromUtf8(folder);
        if (QDir::isRelativePath(QString::fromUtf8(folder)) && gameFolder.endsWith(tail)) {
            prefix = gameFolder.chopped(tail.size());
            break;
        }
    }
    return QDir(prefix).filePath(QStringLiteral(PEG_INSTALL_HELPERDIR "/peg-ondralo-sound"));
}

constexpr uint16_t xkbEvents = XCB_XKB_EVENT_TYPE_CONTROLS_NOTIFY | XCB_XKB_EVENT_TYPE_BELL_NOTIFY;

} // namespace

Bell::Bell() : m_platform(platform())
{
    if (m_platform == BellPlatform::Wayland)
        m_systemBell = WaylandBell::find();
    if (m_platform != BellPlatform::X11)
        return;
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        m_connection = x11->connection();
    // Qt has set XKB up on its connection already: nothing here waits.
    const xcb_query_extension_reply_t *xkb =
        m_connection ? xcb_get_extension_data(m_connection, &xcb_xkb_id) : nullptr;
    if (!xkb || !xkb->present)
        return;
    m_xkbEvent = xkb->first_event;
    // Added to Qt's own selection, which stays as it is.
    xcb_xkb_select_events(m_connection, XCB_XKB_ID_USE_CORE_KBD, xkbEvents, 0, xkbEvents, 0, 0,
                          nullptr);
    m_controlsRequest = xcb_xkb_get_controls(m_connection, XCB_XKB_ID_USE_CORE_KBD).sequence;
    QCoreApplication::instance()->installNativeEventFilter(this);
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

void Bell::prepare(const QWindow *window)
{
    if (m_platform == BellPlatform::X11 && window)
        m_window = uint32_t(window->winId());
    if (planBell(m_platform, settings()).soundTheme)
        player().prepare();
}

void Bell::ring()
{
    const BellPlan plan = planBell(m_platform, settings());
    if (plan.systemBell)
        m_systemBell->ring();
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
    if (!plan.soundTheme)
        return;
    if (plan.x == BellPlan::X::NotifyOnly) {
        // Played once the bell's notification tells its volume (nativeEventFilter).
        m_unconfirmed.push_back(sound::nowNs());
        m_hardwareBellWithoutServer = plan.hardwareBellWithoutServer;
    } else {
        playSoundTheme(plan.hardwareBellWithoutServer, sound::nowNs());
    }
}

// The AudibleBell control asked for at start-up is long in by the first use;
// from then on XKB's notifications keep it. So is the Wayland compositor's
// list of what it offers.
BellSettings Bell::settings()
{
    BellSettings settings;
    settings.systemBell = m_systemBell && m_systemBell->available();
    if (m_platform != BellPlatform::X11)
        return settings;
    if (m_controlsRequest) {
        const auto controls = owned(xcb_xkb_get_controls_reply(
            m_connection, xcb_xkb_get_controls_cookie_t{m_controlsRequest}, nullptr));
        m_controlsRequest = 0;
        m_audibleBell = controls && controls->enabledControls & XCB_XKB_BOOL_CTRL_AUDIBLE_BELL_MASK;
    }
    // Without XKB nobody can take the bell over: the core bell it is.
    settings.audibleBell = m_audibleBell;
    return settings;
}

bool Bell::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if (!m_xkbEvent || (event->response_type & 0x7f) != m_xkbEvent)
        return false;
    // Every XKB event has its kind where a bell notification has it.
    switch (reinterpret_cast<const xcb_xkb_bell_notify_event_t *>(event)->xkbType) {
    case XCB_XKB_CONTROLS_NOTIFY: {
        const auto *controls = reinterpret_cast<const xcb_xkb_controls_notify_event_t *>(event);
        if (m_controlsRequest) {
            // Newer than the answer still to come.
            xcb_discard_reply(m_connection, m_controlsRequest);
            m_controlsRequest = 0;
        }
        const bool wasAudible = m_audibleBell;
        m_audibleBell = controls->enabledControls & XCB_XKB_BOOL_CTRL_AUDIBLE_BELL_MASK;
        // A desktop that played the bell has gone: the next beep needs the sound theme.
        if (m_audibleBell && !wasAudible && m_window)
            player().prepare();
        break;
    }
    case XCB_XKB_BELL_NOTIFY: {
        const auto *bell = reinterpret_cast<const xcb_xkb_bell_notify_event_t *>(event);
        if (!bell->eventOnly || bell->window != m_window || m_unconfirmed.empty())
            break;
        const int64_t rungAtNs = m_unconfirmed.front();
        m_unconfirmed.pop_front();
        // The keyboard's bell volume as the bell was rung: the X server adds
        // no notification of its own when `xset b` changes it.
        if (bell->percent > 0)
            playSoundTheme(m_hardwareBellWithoutServer, rungAtNs);
        break;
    }
    }
    return false;
}

void Bell::ringXkb(XkbBell bell)
{
    if (!m_connection || !m_xkbEvent)
        return;
    const bool forceSound = bell == XkbBell::HardwareOnly;
    const bool eventOnly = bell == XkbBell::NotifyOnly;
    xcb_xkb_bell(m_connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_BELL_CLASS_DFLT_XI_CLASS,
                 XCB_XKB_ID_DFLT_XI_ID, 0, forceSound, eventOnly, 0, 0, XCB_ATOM_NONE,
                 eventOnly ? m_window : xcb_window_t(XCB_WINDOW_NONE));
    xcb_flush(m_connection);
}

SoundPlayer &Bell::player()
{
    if (!m_player) {
        m_player = std::make_unique<SoundPlayer>(soundHelper(), [this] {
            if (m_hardwareBellWithoutServer)
                ringXkb(XkbBell::HardwareOnly);
        });
    }
    return *m_player;
}

void Bell::playSoundTheme(bool hardwareBellWithoutServer, int64_t movedAtNs)
{
    m_hardwareBellWithoutServer = hardwareBellWithoutServer;
    player().play(movedAtNs);
}
