// GLib's headers come alone here: their "signals" clashes with Qt's keyword.
#include "desktop/GnomeScale.h"

#include <gio/gio.h>

#include <cmath>

namespace {

constexpr int answerTimeoutMs = 500;

} // namespace

bool gnomeScaleIsFractional(const char *sessionBusAddress)
{
    if (!sessionBusAddress || !*sessionBusAddress)
        return false;
    GDBusConnection *bus = g_dbus_connection_new_for_address_sync(
        sessionBusAddress,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                             | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!bus)
        return false;
    GVariant *state = g_dbus_connection_call_sync(
        bus, "org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
        "org.gnome.Mutter.DisplayConfig", "GetCurrentState", nullptr,
        G_VARIANT_TYPE("(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, answerTimeoutMs, nullptr, nullptr);
    bool fractional = false;
    if (state) {
        // The logical monitors: x, y, scale, transform, primary, monitors, properties.
        GVariant *logicalMonitors = g_variant_get_child_value(state, 2);
        const gsize count = g_variant_n_children(logicalMonitors);
        for (gsize i = 0; i < count && !fractional; ++i) {
            GVariant *monitor = g_variant_get_child_value(logicalMonitors, i);
            GVariant *scale = g_variant_get_child_value(monitor, 2);
            const double value = g_variant_get_double(scale);
            fractional = value != std::floor(value);
            g_variant_unref(scale);
            g_variant_unref(monitor);
        }
        g_variant_unref(logicalMonitors);
        g_variant_unref(state);
    }
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return fractional;
}
