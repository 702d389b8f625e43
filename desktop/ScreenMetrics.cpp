#include "desktop/ScreenMetrics.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

ScreenMetrics ScreenMetrics::of(const QScreen *screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    ScreenMetrics metrics;
    if (!screen)
        return metrics;
    metrics.twipsPerPixelX = float(1440.0 / screen->logicalDotsPerInchX());
    metrics.twipsPerPixelY = float(1440.0 / screen->logicalDotsPerInchY());
    metrics.widthTwips = float(screen->geometry().width()) * metrics.twipsPerPixelX;
    metrics.heightTwips = float(screen->geometry().height()) * metrics.twipsPerPixelY;
    metrics.origin = screen->geometry().topLeft();
    return metrics;
}

ScreenMetrics ScreenMetrics::ofPlayersScreen()
{
    return of(QGuiApplication::screenAt(QCursor::pos()));
}
