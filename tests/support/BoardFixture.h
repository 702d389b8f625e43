#pragma once

// Shared by the test programs: reading the board as a picture of pegs and
// driving the real window with window-level mouse events, so that Qt's
// implicit grab routes the gesture exactly as it does for a player.

#include "board/Grid.h"
#include "window/Form1.h"
#include "window/PictureSlot.h"

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

namespace fixture {

// The board as seven lines of seven characters: 'o' peg, '.' empty hole,
// ' ' no hole (or a hidden one).
inline QStringList boardPicture(const Form1 &form)
{
    QStringList rows(7, QString(7, QLatin1Char(' ')));
    for (int hole = 0; hole < holeCount; ++hole) {
        if (!form.Image1[hole]->isVisible() && form.isVisible())
            continue;
        const GridCell cell = holeCells[hole];
        rows[cell.row][cell.column] =
            QLatin1Char(form.module().Caselle[hole].Pedina ? 'o' : '.');
    }
    return rows;
}

inline int pegCount(const Form1 &form)
{
    return int(boardPicture(form).join(QString()).count(QLatin1Char('o')));
}

// Centre of a slot, in the window's coordinates (what QWindow events take).
inline QPoint centreOf(const Form1 &form, int slot)
{
    const PictureSlot *s = form.Image1[slot];
    return s->mapTo(&form, s->rect().center());
}

// Presses at from, moves in a few steps to to and releases, all on the window.
inline void drag(Form1 &form, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton)
{
    QWindow *window = form.windowHandle();
    QTest::mousePress(window, button, {}, from);
    const int steps = 4;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(window, from + (to - from) * i / steps);
    QTest::mouseRelease(window, button, {}, to);
}

inline void dragHole(Form1 &form, int fromHole, int toHole)
{
    drag(form, centreOf(form, fromHole), centreOf(form, toHole));
}

// A started window at the given twips per pixel, shown and exposed.
inline ScreenMetrics metrics(float twipsPerPixelX, float twipsPerPixelY)
{
    ScreenMetrics m;
    m.twipsPerPixelX = twipsPerPixelX;
    m.twipsPerPixelY = twipsPerPixelY;
    m.widthTwips = 1280 * twipsPerPixelX;
    m.heightTwips = 1024 * twipsPerPixelY;
    return m;
}

inline bool showAndWait(Form1 &form)
{
    form.show();
    return QTest::qWaitForWindowExposed(&form);
}

} // namespace fixture
