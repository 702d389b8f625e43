#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

#include <functional>

// The Qt platform the game asks for in the environment given, or empty to leave
// the choice to Qt. On a Wayland session of GNOME's own compositor (not Phosh's
// or Budgie's, which follow GNOME with compositors of their own) with XWayland
// at hand it asks for X first ("xcb;wayland"): there GNOME places the window
// where it asks, centred, draws its own title bar and sounds the X bell as its
// alert, none of which it does for a Wayland window; Wayland stays the fallback
// should X not answer. Not where a monitor runs at a fractional scale
// (fractionalScale(), asked only then): mutter would draw an X window larger,
// blurred, where natively on Wayland the game draws at the display's pixels.
// A platform the user names in QT_QPA_PLATFORM (or with -platform) always wins.
QByteArray preferredPlatform(const QProcessEnvironment &environment,
                             const std::function<bool()> &fractionalScale);

// Whether an X server the game runs on may not know where the pointer is, so
// that the window manager must choose the monitor a new window opens on: in a
// Wayland session of GNOME, XWayland learns of the pointer only while it lies
// over an X window, and mutter puts new windows on the pointer's monitor.
bool pointerHiddenFromX(const QProcessEnvironment &environment);

// Whether the window must tell the compositor a minimum size alone, on the Qt
// platform named: natively on Wayland in a GNOME session, with a Qt older than
// 6.5, which tells a maximum size without its own title bar, smaller than the
// window it shows. mutter 43 then leaves a new window in the work area's corner
// at times, "centre new windows" on or not, and moves it there when the maximum
// is told later. The window then gives itself back its size when resized.
bool onlyMinimumSize(const QProcessEnvironment &environment, const QString &platformName);

// Puts preferredPlatform() of the process's environment into QT_QPA_PLATFORM.
// Call before the QApplication is made.
void preferPlatform();
