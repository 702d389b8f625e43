#include "desktop/X11Window.h"

#include "desktop/XcbReply.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// A window manager that does not answer a frame request, or does not take
// in a window, is not waited for longer than this.
constexpr int managerAnswerTimeoutMs = 5000;

// WM_NORMAL_HINTS: 18 CARD32s, flags first and win_gravity last (ICCCM 4.1.2.3).
constexpr size_t sizeHintsLength = 18;
constexpr uint32_t programWinGravity = 1u << 9;
constexpr uint32_t centerGravity = 5;

struct Atoms
{
    xcb_atom_t frameExtents;
    xcb_atom_t requestFrameExtents;
    xcb_atom_t supported;
    xcb_atom_t supportingWmCheck;
};

Atoms internAtoms(xcb_connection_t *c)
{
    const char *names[] = {"_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS", "_NET_SUPPORTED",
                           "_NET_SUPPORTING_WM_CHECK"};
    xcb_intern_atom_cookie_t cookies[4];
    for (int i = 0; i < 4; ++i)
        cookies[i] = xcb_intern_atom(c, false, uint16_t(strlen(names[i])), names[i]);
    xcb_atom_t atoms[4];
    for (int i = 0; i < 4; ++i) {
        const auto reply = owned(xcb_intern_atom_reply(c, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return {atoms[0], atoms[1], atoms[2], atoms[3]};
}

// The 32-bit values of a property, or nothing when the window lacks it.
std::optional<std::vector<uint32_t>> property(xcb_connection_t *c, xcb_window_t window,
                                              xcb_atom_t name, xcb_atom_t type)
{
    const auto reply = owned(xcb_get_property_reply(
        c, xcb_get_property(c, false, window, name, type, 0, 1024), nullptr));
    if (!reply || reply->type != type || reply->format != 32)
        return std::nullopt;
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// left, right, top, bottom, once the window manager has set them.
std::optional<std::vector<uint32_t>> frameExtentsOf(xcb_connection_t *c, xcb_window_t window,
                                                    const Atoms &atoms)
{
    auto extents = property(c, window, atoms.frameExtents, XCB_ATOM_CARDINAL);
    if (extents && extents->size() != 4)
        return std::nullopt;
    return extents;
}

xcb_window_t rootOf(xcb_connection_t *c, xcb_window_t window)
{
    const auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    return tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
}

// Whether a window manager runs on root. One that has gone leaves its check
// window's id behind, but not the window.
bool managerRuns(xcb_connection_t *c, xcb_window_t root, const Atoms &atoms)
{
    const auto check = property(c, root, atoms.supportingWmCheck, XCB_ATOM_WINDOW);
    if (!check || check->empty())
        return false;
    const auto alive = property(c, check->front(), atoms.supportingWmCheck, XCB_ATOM_WINDOW);
    return alive && !alive->empty() && alive->front() == check->front();
}

bool managerAnswersFrameRequests(xcb_connection_t *c, xcb_window_t root, const Atoms &atoms)
{
    if (!managerRuns(c, root, atoms))
        return false;
    const auto supported = property(c, root, atoms.supported, XCB_ATOM_ATOM);
    return supported
        && std::find(supported->begin(), supported->end(), atoms.requestFrameExtents)
               != supported->end();
}

// Whether the manager has told the window's frame before it is shown, as an
// answer to a frame request. Some (mutter 48) answer with an empty frame and
// add a title bar all the same; an empty answer tells nothing.
bool frameTold(xcb_connection_t *c, xcb_window_t window, const Atoms &atoms)
{
    const auto extents = frameExtentsOf(c, window, atoms);
    return extents && std::any_of(extents->begin(), extents->end(), [](uint32_t e) { return e; });
}

bool viewable(xcb_connection_t *c, xcb_window_t window)
{
    const auto attributes = owned(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace

X11Window::X11Window(QWidget &window) : m_window(window)
{
    if (auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        m_connection = x11->connection();
    if (m_connection)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Window::~X11Window()
{
    if (m_connection)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

QMarginsF X11Window::frameExtents() const
{
    const QWindow *handle = m_window.windowHandle();
    if (!m_connection)
        return handle ? QMarginsF(handle->frameMargins()) : QMarginsF();
    if (!handle)
        return {};

    xcb_connection_t *c = m_connection;
    const auto window = xcb_window_t(m_window.winId());
    const Atoms atoms = internAtoms(c);
    auto extents = frameExtentsOf(c, window, atoms);
    if (!extents) {
        const xcb_window_t root = rootOf(c, window);
        if (managerAnswersFrameRequests(c, root, atoms)) {
            xcb_client_message_event_t request{};
            request.response_type = XCB_CLIENT_MESSAGE;
            request.format = 32;
            request.window = window;
            request.type = atoms.requestFrameExtents;
            xcb_send_event(c, false, root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char *>(&request));
            xcb_flush(c);
            // The manager answers by setting the property; Qt reads the events, so poll.
            QElapsedTimer waited;
            waited.start();
            while (!(extents = frameExtentsOf(c, window, atoms)) && !waited.hasExpired(managerAnswerTimeoutMs))
                QThread::msleep(1);
        }
    }
    if (!extents)
        return {};
    const qreal ratio = m_window.devicePixelRatioF();
    const std::vector<uint32_t> &e = *extents;
    return QMarginsF(e[0] / ratio, e[2] / ratio, e[1] / ratio, e[3] / ratio);
}

void X11Window::mapWithFrameCentred()
{
    xcb_connection_t *c = m_connection;
    if (!c)
        return;
    const auto window = xcb_window_t(m_window.winId());
    const Atoms atoms = internAtoms(c);
    const xcb_window_t root = rootOf(c, window);
    if (!managerRuns(c, root, atoms) || frameTold(c, window, atoms))
        return;
    auto hints = property(c, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
    if (!hints || hints->size() < sizeHintsLength)
        return;
    (*hints)[0] |= programWinGravity;
    (*hints)[sizeHintsLength - 1] = centerGravity;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, uint32_t(hints->size()), hints->data());
    // Qt writes the hints again, with a gravity of its own, right before it
    // maps the window: map it first, and let Qt go on once the manager has
    // placed it. Qt's hints then change nothing, and its map is a no-op.
    xcb_map_window(c, window);
    xcb_flush(c);
    QElapsedTimer waited;
    waited.start();
    // Once the manager shows the window, its frame is placed: mutter 48 reads
    // the hints again until it has made the frame.
    while (!viewable(c, window) && !waited.hasExpired(managerAnswerTimeoutMs))
        QThread::msleep(1);
}

bool X11Window::managed() const
{
    if (!m_connection)
        return true;
    if (!m_window.internalWinId())
        return false;
    const auto window = xcb_window_t(m_window.internalWinId());
    return managerRuns(m_connection, rootOf(m_connection, window), internAtoms(m_connection));
}

// Qt does not notice when another client destroys the window outright; the
// program would go on without it. Closing through the window manager ends it
// the usual way, with the last window closed.
bool X11Window::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY
        && reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window
               == xcb_window_t(m_window.internalWinId())
        && m_window.internalWinId() != 0)
        QCoreApplication::exit(0);
    return false;
}
