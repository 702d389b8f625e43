#include "window/Form1.h"

#include "assets/Artwork.h"
#include "board/Grid.h"
#include "assets/Diagrams.h"
#include "assets/Instructions.h"
#include "desktop/Platform.h"
#include "window/PictureSlot.h"
#include "window/TwipsLabel.h"

#include <QApplication>
#include <QLayout>
#include <QResizeEvent>
#include <QWindow>

namespace {

// The designed layout, in twips at 12 twips per pixel.
constexpr float holeSide = 600;
constexpr float holePitch = 660;
constexpr float boardLeft = 180;
constexpr float boardTop = 420;

} // namespace

Form1::Form1(const ScreenMetrics &metrics) : m_metrics(metrics)
{
    setWindowTitle(QStringLiteral("peg ondralo"));
    setWindowIcon(Artwork::windowIcon());

    auto *client = new QWidget(this);
    client->setAutoFillBackground(true);
    QPalette background = client->palette();
    background.setColor(QPalette::Window, QColor(224, 224, 224));
    client->setPalette(background);
    setCentralWidget(client);
    // Its first paint readies the beep (eventFilter).
    client->installEventFilter(this);
    // Nothing in the game reacts to resizing: the window keeps the size of its layout,
    // and offers no maximize button; where the compositor would misplace a window of a
    // fixed size, it gives itself back its size instead (keepOwnSize).
    m_onlyMinimumSize = onlyMinimumSize(QProcessEnvironment::systemEnvironment(),
                                        QGuiApplication::platformName());
    layout()->setSizeConstraint(m_onlyMinimumSize ? QLayout::SetMinimumSize
                                                  : QLayout::SetFixedSize);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);

    ImageList1 = ImageList(Artwork::boardPieces());
    ImageList2 = ImageList(Artwork::diagrams(m_module.Soluzione));

    // The captions come last: their faces need the font database, which may
    // still be filling in on another thread at start-up (FontPreload).
    createSlots();
    createMenus();
    createLabels();
    stackControls();
    setClientSize(m_clientWidth, m_clientHeight);
    // With one monitor there is nothing to choose.
    m_awaitingManagersMonitor = QGuiApplication::platformName() == QLatin1String("xcb")
        && QGuiApplication::screens().size() > 1
        && pointerHiddenFromX(QProcessEnvironment::systemEnvironment());
}

Form1::~Form1()
{
    Form_Terminate();
}

void Form1::createSlots()
{
    for (short hole = 0; hole < holeCount; ++hole) {
        const GridCell cell = holeCells[hole];
        Image1[hole] = new PictureSlot(*this, hole, boardLeft + holePitch * cell.column,
                                       boardTop + holePitch * cell.row, holeSide, holeSide);
    }
    Image1[Slot::floatingPeg] = new PictureSlot(*this, Slot::floatingPeg, 5280, 1920, 600, 600);
    Image1[Slot::diagram] = new PictureSlot(*this, Slot::diagram, 4200, 3840, 1656, 1656, 2);
    Image1[Slot::logo] = new PictureSlot(*this, Slot::logo, 4440, 0, 600, 612);
    Image1[Slot::instructions] = new PictureSlot(*this, Slot::instructions, 180, 24, 5736, 3624);

    // The first diagram shows the classic starting position; guided mode puts in its own.
    Image1[Slot::diagram]->setDesignPicture(ImageList2.ListImage(1));
    Image1[Slot::logo]->setDesignPicture(Artwork::logo());
    Image1[Slot::instructions]->setDesignPicture(Artwork::instructions());
    for (int slot : {Slot::floatingPeg, Slot::diagram, Slot::instructions})
        Image1[slot]->hide();
}

void Form1::createLabels()
{
    const QStringList arial{QStringLiteral("Arial"), QStringLiteral("Liberation Sans")};
    const QStringList calibri{QStringLiteral("Calibri"), QStringLiteral("Carlito")};
    QWidget *client = centralWidget();
    Label1[0] = new TwipsLabel(client, m_metrics, QStringLiteral(" schema Classico"),
                               1440, 120, 2052, 300, arial, 700, 10.2f);
    Label1[1] = new TwipsLabel(client, m_metrics, QStringLiteral("BRUNIVEGO"),
                               3720, 600, 2172, 300, calibri, 700, 10.2f);
    Label1[2] = new TwipsLabel(client, m_metrics, QStringLiteral("Associazione culturale"),
                               3720, 840, 2160, 300, calibri, 400, 7.8f);
    for (TwipsLabel *label : Label1)
        label->setForeColor(0x008080);
}

// Back to front: label 0, holes 0..32, 33, 34, 36, the floating slot, 35,
// the diagram, the logo, labels 1 and 2, the instructions picture.
void Form1::stackControls()
{
    Label1[0]->raise();
    for (int hole = 0; hole <= lastCrossHole; ++hole)
        Image1[hole]->raise();
    for (int slot : {33, 34, 36, Slot::floatingPeg, 35, Slot::diagram, Slot::logo})
        Image1[slot]->raise();
    Label1[1]->raise();
    Label1[2]->raise();
    Image1[Slot::instructions]->raise();
}

void Form1::setClientSize(float widthTwips, float heightTwips)
{
    m_clientWidth = widthTwips;
    m_clientHeight = heightTwips;
    centralWidget()->setFixedSize(qRound(widthTwips / m_metrics.twipsPerPixelX),
                                  qRound(heightTwips / m_metrics.twipsPerPixelY));
    adjustSize();
}

void Form1::centreOnScreen()
{
    if (m_awaitingManagersMonitor)
        return; // centred once the manager has put it on a monitor: see eventFilter()
    const QMarginsF frame = m_x11.frameExtents();
    const QSizeF inner = size().expandedTo(sizeHint());
    const float outerWidth =
        float(inner.width() + frame.left() + frame.right()) * m_metrics.twipsPerPixelX;
    const float outerHeight =
        float(inner.height() + frame.top() + frame.bottom()) * m_metrics.twipsPerPixelY;
    const float top = (m_metrics.heightTwips - outerHeight) / 2;
    const float left = (m_metrics.widthTwips - outerWidth) / 2;
    // Placed by the window itself: move() would place the frame Qt knows of, and
    // under X Qt learns of the frame only once the window is on the screen.
    const QPoint inside(qRound(left / m_metrics.twipsPerPixelX + frame.left()),
                        qRound(top / m_metrics.twipsPerPixelY + frame.top()));
    setGeometry(QRect(m_metrics.origin + inside, size()));
    m_frameCentredWith = frame;
}

void Form1::Beep()
{
    m_bell.ring();
    emit beeped();
}

// The start-up runs once, on the first show: after the window exists and
// before the first input reaches it. The window opens centred, frame
// included: it exists now, but is not yet on the screen, and a window
// manager that tells its frame on request has told it, or had its time
// (setVisible). Qt maps the window right after this; under KWin and
// mutter 48, which tell no frame in advance, the manager centres the frame
// itself (see X11Window).
void Form1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // First: a window still waiting for the manager's map (a child of the
    // root) would have its move redirected to the manager, which applies it
    // whenever it gets to it.
    m_x11.beginFirstMap();
    centreOnScreen();
    Form_Activate();
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        windowHandle()->installEventFilter(this); // to look again once it is on the screen
}

void Form1::setVisible(bool visible)
{
    if (visible && !m_frameAsked) {
        m_frameAsked = true;
        if (m_x11.askFrame([this] { setVisible(true); }))
            return;
    }
    QMainWindow::setVisible(visible);
    m_x11.endFirstMap();
}

// Two first moments of the window, each seen once:
// - on the screen, under X: where the window manager chose the monitor, the
//   window centres itself on it; where the manager drew another frame than it
//   told in advance (mutter 43 at scale 2 tells a title bar 14 px too tall), it
//   centres itself again with the frame drawn. Either way it moves once, as it
//   opens;
// - painted: the beep gets ready, so that whatever it starts then costs the
//   start-up nothing.
bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose
        && windowHandle()->isExposed() && m_x11.shown()) {
        watched->removeEventFilter(this);
        if (m_awaitingManagersMonitor) {
            m_awaitingManagersMonitor = false;
            const ScreenMetrics monitor = ScreenMetrics::of(screen());
            m_metrics.widthTwips = monitor.widthTwips;
            m_metrics.heightTwips = monitor.heightTwips;
            m_metrics.origin = monitor.origin;
            centreOnScreen();
        } else if (!m_frameCentredWith.isNull() && m_x11.frameExtents() != m_frameCentredWith) {
            centreOnScreen();
        }
    } else if (watched == centralWidget() && event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        QMetaObject::invokeMethod(this, [this] { m_bell.prepare(windowHandle()); },
                                  Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

// The layout has one size. A maximize or full-screen request from outside,
// or another client resizing the window, is undone once Qt has taken it in.
void Form1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange
        && (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        QMetaObject::invokeMethod(this, &Form1::keepOwnSize, Qt::QueuedConnection);
}

void Form1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (event->size() != minimumSize())
        QMetaObject::invokeMethod(this, &Form1::keepOwnSize, Qt::QueuedConnection);
}

void Form1::keepOwnSize()
{
    const Qt::WindowStates stretched = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (windowState() & stretched) {
        // The window manager then gives the window back its own size and place.
        setWindowState(windowState() & ~stretched);
    } else if ((m_onlyMinimumSize || (!m_x11.managed() && minimumSize() == maximumSize()))
               && size() != minimumSize()) {
        // Only where no window manager refuses resizes for the window: a resize
        // from here carries the window's position, stale while a manager moves it.
        // A Wayland window has no position of its own.
        resize(minimumSize());
    }
}
