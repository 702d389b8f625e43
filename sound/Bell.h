#pragma once

#include "sound/BellPlan.h"

#include <memory>

class SoundPlayer;
struct xcb_connection_t;

// The system beep, as the desktop sounds it (sound/BellPlan.cpp decides):
// - on X, where a desktop plays the bell itself (it has turned XKB's
//   AudibleBell control off), the X bell;
// - on X where none does, the sound theme's bell through the sound server and
//   an event-only XKB bell, so that XKB listeners are told without the hardware
//   bell sounding too; the hardware bell when no sound server plays it;
// - on X with the bell volume at 0 (`xset b off`), an event-only XKB bell;
// - on Wayland, the sound theme's bell, or silence without a sound server;
// - offscreen (the tests), silence.
// ring() never waits for a sound, and prints nothing. The sound library is
// loaded, by a helper process (SoundPlayer), only at the first beep that plays
// the sound theme's bell.
class Bell
{
public:
    Bell();
    ~Bell();
    Bell(const Bell &) = delete;
    Bell &operator=(const Bell &) = delete;

    void ring();

private:
    static BellPlatform platform();
    XBellSettings xBellSettings();
    enum class XkbBell {
        NotifyOnly,   // XKB listeners are told, nothing sounds (XkbBellEvent)
        HardwareOnly, // the hardware bell sounds, nobody is told
    };
    void ringXkb(XkbBell bell);
    void playSoundTheme(bool hardwareBellWithoutServer);

    const BellPlatform m_platform;
    xcb_connection_t *m_connection = nullptr;
    bool m_xkbReady = false;
    bool m_xkb = false;
    std::unique_ptr<SoundPlayer> m_player;
    // What the latest beep planned when no sound server plays it.
    bool m_hardwareBellWithoutServer = false;
};
