#pragma once

// What one beep does, decided from where the game runs and how the X server's
// bell is set up; no I/O, so that every case can be tried.

enum class BellPlatform { X11, Wayland, Silent };

// The X server's bell as a move finds it. Off X it is not asked.
struct XBellSettings
{
    // XKB's AudibleBell control. Desktops that play the bell themselves (on
    // XKB bell notifications) turn it off; while it is on, only the X
    // server's own hardware bell sounds, silent on most machines.
    bool audibleBell = true;
    // The keyboard's bell volume, 0 to 100; 0 is `xset b off`.
    int bellPercent = 50;
};

struct BellPlan
{
    enum class X {
        None,
        Ring,       // the core X bell: the desktop or the X server sounds it; XKB tells listeners
        NotifyOnly, // an event-only XKB bell: listeners are told, nothing sounds
    };
    X x = X::None;
    // The sound theme's bell, through the sound server.
    bool soundTheme = false;
    // When no sound server plays that bell in time: the X server's hardware
    // bell, which tells no listener (they were told already).
    bool hardwareBellWithoutServer = false;
};

// On X every plan tells XKB listeners exactly once.
BellPlan planBell(BellPlatform platform, const XBellSettings &x);
