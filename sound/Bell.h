#pragma once

#include "sound/BellPlan.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <deque>
#include <memory>

class QWindow;
class SoundPlayer;
class WaylandBell;
struct xcb_connection_t;

// The system beep, as the desktop sounds it (sound/BellPlan.cpp decides):
// - on X, where a desktop plays the bell itself (it has turned XKB's
//   AudibleBell control off), the X bell;
// - on X where none does, the sound theme's bell through the sound server and
//   an event-only XKB bell, so that XKB listeners are told without the hardware
//   bell sounding too; the hardware bell when no sound server plays it;
//   nothing at bell volume 0 (`xset b off`);
// - on Wayland, the compositor's own bell where it offers one (WaylandBell),
//   else the sound theme's bell, or silence without a sound server;
// - offscreen (the tests), silence.
// ring() never waits: not for a sound, nor for the X server, whose bell
// settings are kept from XKB's notifications. It prints nothing.
class Bell : private QAbstractNativeEventFilter
{
public:
    Bell();
    ~Bell() override;
    Bell(const Bell &) = delete;
    Bell &operator=(const Bell &) = delete;

    // Once the window is painted: where the beep will need the sound theme,
    // starts the helper process that plays it (SoundPlayer), so that the
    // first beep is no later than the others and start-up pays nothing.
    void prepare(const QWindow *window);
    void ring();

private:
    static BellPlatform platform();
    BellSettings settings();
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override;
    enum class XkbBell {
        NotifyOnly,   // XKB listeners are told, nothing sounds (XkbBellEvent)
        HardwareOnly, // the hardware bell sounds, nobody is told
    };
    void ringXkb(XkbBell bell);
    SoundPlayer &player();
    void playSoundTheme(bool hardwareBellWithoutServer, int64_t movedAtNs);

    const BellPlatform m_platform;
    xcb_connection_t *m_connection = nullptr;
    // XKB's events: 0 without XKB.
    uint8_t m_xkbEvent = 0;
    // XKB's AudibleBell control as last told, asked for at start-up.
    bool m_audibleBell = false;
    unsigned m_controlsRequest = 0;
    // Ours are the event-only bells rung on this window (0 before prepare()).
    uint32_t m_window = 0;
    // When the NotifyOnly bells whose notifications have not come yet were rung.
    std::deque<int64_t> m_unconfirmed;
    std::unique_ptr<WaylandBell> m_systemBell;
    std::unique_ptr<SoundPlayer> m_player;
    // What the latest beep planned when no sound server plays it.
    bool m_hardwareBellWithoutServer = false;
};
