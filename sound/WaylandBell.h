#pragma once

#include <cstdint>
#include <memory>

struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct xdg_system_bell_v1;

// The Wayland compositor's own bell (xdg-system-bell-v1: KWin 6.3, mutter 48),
// which follows the desktop's settings: its alert sound, a visual bell, or
// nothing. The compositor's list of what it offers is read on an event queue
// of this class's own, as the toolkit reads the display: nothing here waits.
class WaylandBell
{
public:
    // On Qt's Wayland display; none where this build has no such bell
    // (wayland-protocols before 1.38, or Qt before 6.5).
    static std::unique_ptr<WaylandBell> find();
    ~WaylandBell();
    WaylandBell(const WaylandBell &) = delete;
    WaylandBell &operator=(const WaylandBell &) = delete;

    // Whether the compositor offers its bell: false until its list has come,
    // which it has by the time the window is first painted.
    bool available();
    void ring();

private:
    explicit WaylandBell(wl_display *display);
    static void global(void *bell, wl_registry *registry, uint32_t name, const char *interface,
                       uint32_t version);

    wl_display *m_display = nullptr;
    wl_event_queue *m_queue = nullptr;
    wl_registry *m_registry = nullptr;
    xdg_system_bell_v1 *m_bell = nullptr;
};
