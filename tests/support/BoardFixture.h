#pragma once

// Shared by the test programs: reading the board as a picture of pegs and
// driving the real window with window-level mouse events, so that Qt's
// implicit grab routes the gesture exactly as it does for a player.

#include "board/Grid.h"
#include "support/Boards.h"
#include "window/Form1.h"
#include "window/PictureSlot.h"

#include <QAction>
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
        if (form.Image1[hole]->isHidden())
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

// What the shown holes look like: the board picture read from the pictures
// in the slots instead of the peg flags ('?' for a picture of another kind).
inline QStringList shownPicture(const Form1 &form)
{
    const Module1 &m = form.module();
    const PictureRef peg = form.ImageList1.ListImage(m.ImgPedina());
    const PictureRef empty = form.ImageList1.ListImage(m.ImgVuota());
    QStringList rows(7, QString(7, QLatin1Char(' ')));
    for (int hole = 0; hole < holeCount; ++hole) {
        if (form.Image1[hole]->isHidden())
            continue;
        const PictureRef &shown = form.Image1[hole]->picture();
        const GridCell cell = holeCells[hole];
        rows[cell.row][cell.column] =
            QLatin1Char(shown == peg ? 'o' : shown == empty ? '.' : '?');
    }
    return rows;
}

// Puts the pegs of a board picture into the shown holes, flags and pictures
// alike, as if a game had reached that position.
inline void setBoard(Form1 &form, const QStringList &rows)
{
    Module1 &m = form.module();
    for (int hole = 0; hole < holeCount; ++hole) {
        const GridCell cell = holeCells[hole];
        const QChar mark = rows[cell.row][cell.column];
        if (mark == QLatin1Char(' '))
            continue;
        const bool peg = mark == QLatin1Char('o');
        m.Caselle[hole].Pedina = peg ? 1 : 0;
        form.Image1[hole]->setPicture(form.ImageList1.ListImage(peg ? m.ImgPedina() : m.ImgVuota()));
    }
}

// The "Ricomincia" entry named "classico", "greca", "latina" or "europeo".
inline QAction *boardEntry(const Form1 &form, const QString &name)
{
    if (name == QLatin1String("greca"))
        return form.mnuGreca;
    if (name == QLatin1String("latina"))
        return form.mnuLatina;
    if (name == QLatin1String("europeo"))
        return form.mnuEuropeo;
    return form.mnuClassico;
}

// A point of the window (what QWindow events take), given in pixels from the
// top-left corner of a slot; the slot may be hidden.
inline QPoint inSlot(const Form1 &form, int slot, QPoint offset)
{
    return form.Image1[slot]->mapTo(&form, offset);
}

// Centre of a slot, in the window's coordinates.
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

// The next press comes quickly enough after the last release for Qt to
// report it as a double-click. (QTest spaces its events out to avoid that.)
inline void makeNextPressFast()
{
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
}

// Display metrics with the given twips per pixel, on a 1280 x 1024 screen.
inline ScreenMetrics metrics(float twipsPerPixelX, float twipsPerPixelY)
{
    ScreenMetrics m;
    m.twipsPerPixelX = twipsPerPixelX;
    m.twipsPerPixelY = twipsPerPixelY;
    m.widthTwips = 1280 * twipsPerPixelX;
    m.heightTwips = 1024 * twipsPerPixelY;
    return m;
}

// Shows the window, which starts the game, and waits until it can take input.
inline bool showAndWait(Form1 &form)
{
    form.show();
    return QTest::qWaitForWindowExposed(&form);
}

} // namespace fixture
