#pragma once

#include <QAbstractNativeEventFilter>
#include <QMarginsF>

#include <cstdint>
#include <functional>

class QWidget;
struct xcb_connection_t;

// What the game's window needs from an X server and its window manager that
// Qt does not give: the frame the manager will draw around the window, known
// before the window is first shown so that the whole of it can be centred,
// and the end of the program when another client destroys the window.
// Off X (Wayland, offscreen) it asks nothing of the display server.
//
// Nothing here waits for the window manager: its answers are events.
class X11Window : public QAbstractNativeEventFilter
{
public:
    // The longest time the window is not shown for a window manager that
    // lists frame requests but does not answer the game's.
    static constexpr int frameAnswerTimeoutMs = 500;

    explicit X11Window(QWidget &window);
    ~X11Window() override;
    X11Window(const X11Window &) = delete;
    X11Window &operator=(const X11Window &) = delete;

    // Before the window is first shown: asks an X window manager that lists
    // _NET_REQUEST_FRAME_EXTENTS for the frame it will draw around the window.
    // Returns false where no answer is to be awaited (off X, no manager, a
    // manager that does not list the request, such as KWin). Otherwise
    // answered() is called once, from the event loop, when the answer has
    // come or frameAnswerTimeoutMs after the request at the latest.
    bool askFrame(std::function<void()> answered);

    // The frame around the window on each side, in device-independent pixels,
    // as the manager has told it so far. None where it has not, or told an
    // empty frame (mutter 48). Off X, the frame as the platform reports it.
    QMarginsF frameExtents();

    // Call before the window is first placed, and endFirstMap() right after
    // Qt first maps it. Where an X window manager runs and has told no frame
    // (KWin, mutter 48, no answer in time), the window is placed and mapped
    // meanwhile inside a parent of the game's own that is never shown, so
    // that no manager sees it: there its moves take effect at once (a child
    // of the root's go to the manager, which applies them whenever it gets to
    // them), and Qt writes the size hints again as it maps, with a gravity of
    // its own, and reads and writes _NET_WM_STATE. endFirstMap() then asks
    // for CenterGravity, so that the manager puts the centre of its frame
    // where the centre of the window was asked to go, and hands the window
    // to the manager, mapped, by reparenting it to the root: the manager
    // takes it in as if it had just been mapped, and what it sets stays.
    // Elsewhere both do nothing.
    void beginFirstMap();
    void endFirstMap();

    // Whether the window has been on the screen: under X, once the server has
    // told it to draw itself, which it does only once the window and its frame
    // are mapped (Qt takes its own map for a showing, even in a hidden parent
    // or before the manager has framed it); off X, always.
    bool shown() const;

    // Whether a window manager or compositor decides the window's size and
    // place: true off X, and on X while a window manager runs.
    bool managed() const;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    uint32_t root() const;
    // Calls the answered() of askFrame(), once, from the event loop.
    void frameAnswered();

    QWidget &m_window;
    xcb_connection_t *m_connection = nullptr;
    // _NET_FRAME_EXTENTS, _NET_REQUEST_FRAME_EXTENTS, _NET_SUPPORTED,
    // _NET_SUPPORTING_WM_CHECK: interned once, at construction.
    uint32_t m_atoms[4] = {};
    mutable uint32_t m_root = 0;
    std::function<void()> m_answered; // while an answer is awaited
    bool m_exposed = false;           // the server has asked the window to draw itself
    bool m_mapBegun = false;
    uint32_t m_holder = 0;            // the window's parent while Qt first maps it
};
