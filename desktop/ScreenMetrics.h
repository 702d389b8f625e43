#pragma once

class QScreen;

// What the game needs to know of the display, in twips (1/1440 inch).
// Twips per pixel is 1440 / logical DPI: 15 at 96 DPI, 12 at 120 DPI.
struct ScreenMetrics
{
    float twipsPerPixelX = 15;
    float twipsPerPixelY = 15;
    float widthTwips = 1280 * 15;
    float heightTwips = 1024 * 15;

    // The metrics of screen, or of the primary screen when screen is null.
    static ScreenMetrics of(const QScreen *screen = nullptr);
};
