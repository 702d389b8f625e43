#pragma once

#include <QPoint>

class QScreen;

// What the game needs to know of the display, in twips (1/1440 inch).
// Twips per pixel is 1440 / logical DPI: 15 at 96 DPI, 12 at 120 DPI.
struct ScreenMetrics
{
    float twipsPerPixelX = 15;
    float twipsPerPixelY = 15;
    float widthTwips = 1280 * 15;
    float heightTwips = 1024 * 15;
    // The screen's top-left corner on the desktop, in device-independent
    // pixels: with several monitors side by side, each has its own.
    QPoint origin;

    // The metrics of screen, or of the primary screen when screen is null.
    static ScreenMetrics of(const QScreen *screen = nullptr);
    // The metrics of the screen the player is using: the one with the pointer,
    // where the desktops put new windows; the primary one should it be on none.
    static ScreenMetrics ofPlayersScreen();
};
