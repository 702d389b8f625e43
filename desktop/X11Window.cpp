#include "desktop/X11Window.h"

#include "desktop/XcbReply.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// WM_NORMAL_HINTS: 18 CARD32s, flags first and win_gravity last (ICCCM 4.1.2.3).
constexpr size_t sizeHintsLength = 18;
constexpr uint32_t programWinGravity = 1u << 9;
constexpr uint32_t centerGravity = 5;

// Indices in X11Window::m_atoms.
enum Atom { FrameExtents, RequestFrameExtents, Supported, SupportingWmCheck, AtomCount };
const char *const atomNames[AtomCount] = {"_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS",
                                          "_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK"};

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
                                                    xcb_atom_t frameExtents)
{
    auto extents = property(c, window, frameExtents, XCB_ATOM_CARDINAL);
    if (extents && extents->size() != 4)
        return std::nullopt;
    return extents;
}

// Whether extents tell a frame. Some managers (mutter 48) answer a frame
// request with an empty frame and add a title bar all the same: an empty
// answer tells nothing.
bool tellsFrame(const std::optional<std::vector<uint32_t>> &extents)
{
    return extents && std::any_of(extents->begin(), extents->end(),
                                  [](uint32_t e) { return e != 0; });
}

// Whether a window manager runs on root. One that has gone leaves its check
// window's id behind, but not the window.
bool managerRuns(xcb_connection_t *c, xcb_window_t root, xcb_atom_t supportingWmCheck)
{
    const auto check = property(c, root, supportingWmCheck, XCB_ATOM_WINDOW);
    if (!check || check->empty())
        return false;
    const auto alive = property(c, check->front(), supportingWmCheck, XCB_ATOM_WINDOW);
    return alive && !alive->empty() && alive->front() == check->front();
}

} // namespace

X11Window::X11Window(QWidget &window) : m_window(window)
{
    if (auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        m_connection = x11->connection();
    if (!m_connection)
        return;
    xcb_intern_atom_cookie_t cookies[AtomCount];
    for (int i = 0; i < AtomCount; ++i)
        cookies[i] = xcb_intern_atom(m_connection, false, uint16_t(strlen(atomNames[i])),
                                     atomNames[i]);
    for (int i = 0; i < AtomCount; ++i) {
        const auto reply = owned(xcb_intern_atom_reply(m_connection, cookies[i], nullptr));
        m_atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Window::~X11Window()
{
    if (m_connection)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

uint32_t X11Window::root() const
{
    if (!m_root && m_window.internalWinId()) {
        const auto window = xcb_window_t(m_window.internalWinId());
        const auto tree = owned(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
        m_root = tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
    }
    return m_root;
}

bool X11Window::askFrame(std::function<void()> answered)
{
    if (!m_connection || m_answered)
        return false;
    xcb_connection_t *c = m_connection;
    const auto window = xcb_window_t(m_window.winId());
    if (frameExtentsOf(c, window, m_atoms[FrameExtents])
        || !managerRuns(c, root(), m_atoms[SupportingWmCheck]))
        return false;
    const auto supported = property(c, root(), m_atoms[Supported], XCB_ATOM_ATOM);
    if (!supported
        || !std::count(supported->begin(), supported->end(), m_atoms[RequestFrameExtents]))
        return false;
    // The manager answers by setting the property: an event for the window.
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = m_atoms[RequestFrameExtents];
    xcb_send_event(c, false, root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(c);
    m_answered = std::move(answered);
    QTimer::singleShot(frameAnswerTimeoutMs, &m_window, [this] { frameAnswered(); });
    return true;
}

void X11Window::frameAnswered()
{
    if (!m_answered)
        return;
    // Apart from the event that brought the answer: answered() may show the window.
    QTimer::singleShot(0, &m_window, std::move(m_answered));
    m_answered = nullptr;
}

QMarginsF X11Window::frameExtents()
{
    const QWindow *handle = m_window.windowHandle();
    if (!m_connection)
        return handle ? QMarginsF(handle->frameMargins()) : QMarginsF();
    if (!handle)
        return {};
    const auto extents = frameExtentsOf(m_connection, xcb_window_t(m_window.winId()),
                                        m_atoms[FrameExtents]);
    if (!tellsFrame(extents))
        return {};
    const qreal ratio = m_window.devicePixelRatioF();
    const std::vector<uint32_t> &e = *extents;
    return QMarginsF(e[0] / ratio, e[2] / ratio, e[1] / ratio, e[3] / ratio);
}

void X11Window::beginFirstMap()
{
    if (!m_connection || m_mapBegun)
        return;
    m_mapBegun = true;
    const auto window = xcb_window_t(m_window.winId());
    if (tellsFrame(frameExtentsOf(m_connection, window, m_atoms[FrameExtents]))
        || !managerRuns(m_connection, root(), m_atoms[SupportingWmCheck]))
        return;
    // A parent of the game's own, never shown, in the root's corner: the
    // window keeps its place on the screen within it.
    xcb_connection_t *c = m_connection;
    m_holder = xcb_generate_id(c);
    const uint32_t overrideRedirect = 1;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_holder, root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    const auto geometry = owned(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    xcb_reparent_window(c, window, m_holder, geometry ? geometry->x : 0,
                        geometry ? geometry->y : 0);
}

void X11Window::endFirstMap()
{
    if (!m_holder)
        return;
    xcb_connection_t *c = m_connection;
    const auto window = xcb_window_t(m_window.winId());
    auto hints = property(c, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
    if (hints && hints->size() >= sizeHintsLength) {
        (*hints)[0] |= programWinGravity;
        (*hints)[sizeHintsLength - 1] = centerGravity;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, uint32_t(hints->size()), hints->data());
    }
    // Mapped, the window goes back to the root as mapped: the server asks the
    // manager to map it (ReparentWindow, MapWindow), and the manager takes it
    // in with the hints as they are now.
    const auto geometry = owned(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    xcb_reparent_window(c, window, root(), geometry ? geometry->x : 0, geometry ? geometry->y : 0);
    xcb_destroy_window(c, m_holder);
    m_holder = 0;
    xcb_flush(c);
}

bool X11Window::shown() const
{
    return !m_connection || m_exposed;
}

bool X11Window::managed() const
{
    if (!m_connection)
        return true;
    if (!m_window.internalWinId())
        return false;
    return managerRuns(m_connection, root(), m_atoms[SupportingWmCheck]);
}

// The manager's answer to the frame request, and the window's first drawing
// on the screen. And: Qt does not notice when
// another client destroys the window outright; the program would go on
// without it. Closing through the window manager ends it the usual way, with
// the last window closed.
bool X11Window::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !m_window.internalWinId())
        return false;
    const auto window = xcb_window_t(m_window.internalWinId());
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (m_answered && notify->window == window && notify->atom == m_atoms[FrameExtents]
            && notify->state == XCB_PROPERTY_NEW_VALUE)
            frameAnswered();
        break;
    }
    case XCB_EXPOSE:
        if (reinterpret_cast<const xcb_expose_event_t *>(event)->window == window)
            m_exposed = true;
        break;
    case XCB_DESTROY_NOTIFY:
        if (reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window == window)
            QCoreApplication::exit(0);
        break;
    default:
        break;
    }
    return false;
}
