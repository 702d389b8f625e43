#pragma once

#include <QAbstractNativeEventFilter>
#include <QMarginsF>

class QWidget;
struct xcb_connection_t;

// What the game's window needs from an X server and its window manager that
// Qt does not give: the frame the manager will draw around the window, known
// before the window is first shown so that the whole of it can be centred,
// and the end of the program when another client destroys the window.
// Off X (Wayland, offscreen) it asks nothing of the display server.
class X11Window : public QAbstractNativeEventFilter
{
public:
    explicit X11Window(QWidget &window);
    ~X11Window() override;
    X11Window(const X11Window &) = delete;
    X11Window &operator=(const X11Window &) = delete;

    // The frame around the window on each side, in device-independent pixels.
    // Before the window is first mapped, an X window manager that lists
    // _NET_REQUEST_FRAME_EXTENTS is asked for it and its answer awaited on the
    // calling thread, for at most 5 s; none where the manager does not answer
    // such a request (KWin), or answers with an empty frame (mutter 48). Off X,
    // the frame as the platform reports it, at once.
    QMarginsF frameExtents() const;

    // Under an X window manager that tells no frame in advance (none, or an
    // empty one that it then draws around the window all the same), maps the
    // window now, before Qt does, asking for CenterGravity: the manager puts
    // the centre of the frame where the centre of the window was asked to go.
    // Returns once the manager shows the window, or after 5 s on the calling
    // thread. Elsewhere it returns at once, and Qt maps the window as ever.
    void mapWithFrameCentred();

    // Whether a window manager or compositor decides the window's size and
    // place: true off X, and on X while a window manager runs.
    bool managed() const;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QWidget &m_window;
    xcb_connection_t *m_connection = nullptr;
};
