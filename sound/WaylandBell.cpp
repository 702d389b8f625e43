#include "sound/WaylandBell.h"

#ifdef PEG_SYSTEM_BELL

#include "xdg-system-bell-v1-client-protocol.h"

#include <QGuiApplication>

#include <wayland-client.h>

#include <string_view>

std::unique_ptr<WaylandBell> WaylandBell::find()
{
#if QT_CONFIG(wayland)
    auto *wayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>();
    if (wayland && wayland->display())
        return std::unique_ptr<WaylandBell>(new WaylandBell(wayland->display()));
#endif
    return nullptr;
}

WaylandBell::WaylandBell(wl_display *display)
    : m_display(display), m_queue(wl_display_create_queue(display))
{
    // The registry is made on the queue of its own from the start, so that
    // none of its events can reach the toolkit's.
    auto *onQueue = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(onQueue), m_queue);
    m_registry = wl_display_get_registry(onQueue);
    wl_proxy_wrapper_destroy(onQueue);
    static const wl_registry_listener listener{&WaylandBell::global,
                                               [](void *, wl_registry *, uint32_t) {}};
    wl_registry_add_listener(m_registry, &listener, this);
    wl_display_flush(m_display);
}

WaylandBell::~WaylandBell()
{
    if (m_bell)
        xdg_system_bell_v1_destroy(m_bell);
    wl_registry_destroy(m_registry);
    wl_event_queue_destroy(m_queue);
}

void WaylandBell::global(void *bell, wl_registry *registry, uint32_t name, const char *interface,
                         uint32_t)
{
    auto *self = static_cast<WaylandBell *>(bell);
    if (!self->m_bell && std::string_view(interface) == xdg_system_bell_v1_interface.name) {
        self->m_bell = static_cast<xdg_system_bell_v1 *>(
            wl_registry_bind(registry, name, &xdg_system_bell_v1_interface, 1));
    }
}

bool WaylandBell::available()
{
    // What the toolkit has read for this queue; never reads or waits itself.
    wl_display_dispatch_queue_pending(m_display, m_queue);
    return m_bell;
}

void WaylandBell::ring()
{
    // Rung for no window in particular: the toolkit keeps its surfaces to itself.
    xdg_system_bell_v1_ring(m_bell, nullptr);
    wl_display_flush(m_display);
}

#else

// This build has no compositor's bell: the sound theme's bell it is.
std::unique_ptr<WaylandBell> WaylandBell::find()
{
    return nullptr;
}

WaylandBell::~WaylandBell() = default;

bool WaylandBell::available()
{
    return false;
}

void WaylandBell::ring() {}

#endif
