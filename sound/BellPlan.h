#pragma once

// What one beep does, decided from where the game runs and how its bell is set
// up there; no I/O, so that every case can be tried.

enum class BellPlatform { X11, Wayland, Silent };

// The bell as the game finds it where it runs.
struct BellSettings
{
    // X: XKB's AudibleBell control. Desktops that play the bell themselves (on
    // XKB bell notifications) turn it off; while it is on, only the X
    // server's own hardware bell sounds, silent on most machines.
    bool audibleBell = true;
    // Wayland: the compositor rings a bell of its own (xdg-system-bell-v1),
    // which follows the desktop's settings: its alert sound, a visual bell, or
    // nothing.
    bool systemBell = false;
};

struct BellPlan
{
    enum class X {
        None,
        Ring,       // the core X bell: the desktop or the X server sounds it; XKB tells listeners
        NotifyOnly, // an event-only XKB bell: listeners are told, nothing sounds
    };
    X x = X::None;
    // Wayland: the compositor's own bell.
    bool systemBell = false;
    // The sound theme's bell, through the sound server. On X it waits for the
    // NotifyOnly bell's notification, in which the X server tells the bell's
    // volume: at volume 0 (`xset b off`) nothing sounds.
    bool soundTheme = false;
    // When no sound server plays that bell in time: the X server's hardware
    // bell, which tells no listener (they were told already).
    bool hardwareBellWithoutServer = false;
};

// On X every plan tells XKB listeners exactly once.
BellPlan planBell(BellPlatform platform, const BellSettings &settings);
