// Micro-benchmarks of the window: what one pointer move of a drag costs,
// repaint included, and what the start-up phases cost. Not a test: run it by
// hand or through bench/run (offscreen by default, or -platform xcb).
//
// The paint checks here count paint events per widget with an event filter,
// so they show what a drag really repaints, not what we hope it does.

#include "assets/Artwork.h"
#include "assets/Diagrams.h"
#include "assets/Instructions.h"
#include "window/Form1.h"
#include "window/PictureSlot.h"

#include <QDebug>
#include <QPaintEvent>
#include <QTest>
#include <QWindow>
#include <map>
#include <memory>

namespace {

// Counts paint events and collects the repainted area, in window coordinates.
class PaintLog : public QObject
{
public:
    explicit PaintLog(QWidget &window) : m_window(window) {}

    void clear()
    {
        paints.clear();
        region = QRegion();
    }
    int total() const
    {
        int n = 0;
        for (const auto &entry : paints)
            n += entry.second;
        return n;
    }

    std::map<const QWidget *, int> paints;
    QRegion region;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            const auto *widget = static_cast<const QWidget *>(watched);
            paints[widget] += 1;
            const QPoint offset = widget == &m_window ? QPoint() : widget->mapTo(&m_window, QPoint());
            region += static_cast<QPaintEvent *>(event)->region().translated(offset);
        }
        return false;
    }

private:
    QWidget &m_window;
};

qint64 area(const QRegion &region)
{
    qint64 sum = 0;
    for (const QRect &r : region)
        sum += qint64(r.width()) * r.height();
    return sum;
}

QRect inWindow(const Form1 &form, const QWidget &widget)
{
    return QRect(widget.mapTo(&form, QPoint()), widget.size());
}

// Shows form and returns once it has painted for the first time.
void showAndPaint(Form1 &form)
{
    struct FirstPaint : QObject
    {
        bool painted = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted = true;
            return false;
        }
    } watch;
    form.centralWidget()->installEventFilter(&watch);
    form.show();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    form.centralWidget()->removeEventFilter(&watch);
}

constexpr int liftedHole = 8; // row 2, column 2: a peg on the classic board

} // namespace

class BenchWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void dragMove_data();
    void dragMove();
    void dragHandlerOnly();
    void wholeWindowRepaint();
    void dragRepaintsOnlyOldAndNewRectangles();

    void artwork_data();
    void artwork();
    void formConstruction();
    void formFirstPaint();
    void startupPaintsOnlyWhatIsShown();

private:
    // A shown window with the peg of liftedHole lifted, the pointer at grab.
    void liftPeg();
    void dropPeg();

    std::unique_ptr<Form1> m_form;
    QPoint m_grab;
};

void BenchWindow::initTestCase()
{
    m_form = std::make_unique<Form1>();
    showAndPaint(*m_form);
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(m_form->module().Caselle[liftedHole].Pedina, short(1));
}

void BenchWindow::cleanupTestCase()
{
    m_form.reset();
}

void BenchWindow::liftPeg()
{
    const PictureSlot &hole = *m_form->Image1[liftedHole];
    m_grab = hole.mapTo(m_form.get(), hole.rect().center());
    QTest::mousePress(m_form->windowHandle(), Qt::LeftButton, {}, m_grab);
    QVERIFY(m_form->Image1[37]->isVisible());
    QCoreApplication::processEvents();
}

void BenchWindow::dropPeg()
{
    // Back onto its own hole: a refused move, the board stays as it was.
    QTest::mouseRelease(m_form->windowHandle(), Qt::LeftButton, {}, m_grab);
    QCoreApplication::processEvents();
    QCOMPARE(m_form->module().Caselle[liftedHole].Pedina, short(1));
}

void BenchWindow::dragMove_data()
{
    QTest::addColumn<QPoint>("step");
    QTest::newRow("3 px diagonal") << QPoint(3, 2);
    QTest::newRow("20 px diagonal") << QPoint(20, 14);
}

// One pointer move during a drag, from the window system event to pixels in
// the backing store: dispatch through the implicit grab, the handler, the
// floating slot's move and the repaint and flush of what it uncovered and
// now covers. QTest::mouseMove ends with processEvents, which delivers the
// pending update request; the paint count below proves the repaint happened
// inside the measured block.
void BenchWindow::dragMove()
{
    QFETCH(QPoint, step);
    liftPeg();
    QWindow *window = m_form->windowHandle();
    PaintLog floatingPaints(*m_form);
    m_form->Image1[37]->installEventFilter(&floatingPaints);
    int moves = 0;
    QBENCHMARK {
        ++moves;
        QTest::mouseMove(window, m_grab + ((moves & 1) ? step : QPoint()));
    }
    m_form->Image1[37]->removeEventFilter(&floatingPaints);
    QCOMPARE(floatingPaints.total(), moves);
    dropPeg();
}

// The handler alone: Image1_MouseMove and the geometry change it makes,
// without the event dispatch and without the repaint.
void BenchWindow::dragHandlerOnly()
{
    liftPeg();
    const PictureSlot &hole = *m_form->Image1[liftedHole];
    const QPoint grab = hole.mapFrom(m_form.get(), m_grab);
    int moves = 0;
    QBENCHMARK {
        ++moves;
        const QPoint at = grab + ((moves & 1) ? QPoint(3, 2) : QPoint());
        m_form->Image1_MouseMove(liftedHole, Qt::LeftButton, 0, float(at.x()), float(at.y()));
    }
    QCoreApplication::processEvents();
    dropPeg();
}

// For scale: repainting the whole window once.
void BenchWindow::wholeWindowRepaint()
{
    QBENCHMARK {
        m_form->repaint();
    }
}

// A drag move repaints the floating peg's old and new rectangles and nothing
// else: the paint events' regions add up to exactly their union.
void BenchWindow::dragRepaintsOnlyOldAndNewRectangles()
{
    liftPeg();
    PaintLog log(*m_form);
    qApp->installEventFilter(&log);
    const PictureSlot &floating = *m_form->Image1[37];
    const qint64 windowArea = qint64(m_form->width()) * m_form->height();
    qint64 painted = 0;
    int widgets = 0;
    const int moves = 40;
    for (int i = 1; i <= moves; ++i) {
        const QRect before = inWindow(*m_form, floating);
        log.clear();
        QTest::mouseMove(m_form->windowHandle(), m_grab + QPoint(3 * i, 2 * i));
        const QRect after = inWindow(*m_form, floating);
        QVERIFY(before != after);
        const QRegion expected = QRegion(before) + after;
        const auto where = [&] {
            QString text;
            QDebug(&text) << "move" << i << "from" << before << "to" << after << "repainted"
                          << log.region;
            return text;
        };
        QVERIFY2((log.region - expected).isEmpty(), qPrintable(where() + " beyond the two rectangles"));
        QVERIFY2((expected - log.region).isEmpty(), qPrintable(where() + " short of the two rectangles"));
        QVERIFY2(log.paints[&floating] == 1, "the floating peg was not repainted once");
        painted += area(log.region);
        widgets += log.total();
    }
    qApp->removeEventFilter(&log);
    qInfo("per move: %.1f paint events, %.0f px repainted = %.1f %% of the window (%lld px)",
          double(widgets) / moves, double(painted) / moves,
          100.0 * double(painted) / moves / double(windowArea), windowArea);
    dropPeg();
}

void BenchWindow::artwork_data()
{
    QTest::addColumn<int>("piece");
    const char *names[] = {"empty hole", "peg in hole", "floating peg", "logo", "icon 48 px",
                           "window icon, all sizes", "solution diagram", "instructions"};
    for (int i = 0; i < 8; ++i)
        QTest::newRow(names[i]) << i;
}

// Drawing one piece of artwork from scratch, as a first show does.
void BenchWindow::artwork()
{
    QFETCH(int, piece);
    const qreal dpr = m_form->devicePixelRatioF();
    const auto &solution = m_form->module().Soluzione;
    QBENCHMARK {
        PictureRef picture;
        switch (piece) {
        case 0: picture = Artwork::emptyHole(); break;
        case 1: picture = Artwork::pegInHole(Artwork::pegColours[1]); break;
        case 2: picture = Artwork::floatingPeg(Artwork::pegColours[1]); break;
        case 3: picture = Artwork::logo(); break;
        case 4: picture = Artwork::iconPicture(); break;
        case 5: Artwork::windowIcon(); break;
        case 6: picture = Artwork::diagrams(solution).front(); break;
        case 7: picture = Artwork::instructions(); break;
        }
        if (picture)
            picture->pixmap(dpr);
    }
}

// Building the window and its controls, without showing it.
void BenchWindow::formConstruction()
{
    QBENCHMARK {
        Form1 form;
    }
}

// Building, showing, starting up and painting the window for the first time:
// everything between main() and the first picture but the platform's own start.
void BenchWindow::formFirstPaint()
{
    QBENCHMARK {
        Form1 form;
        showAndPaint(form);
    }
}

// What is not shown at start-up is not painted, so its artwork is not drawn:
// the floating peg, the diagram and the instructions get no paint event.
void BenchWindow::startupPaintsOnlyWhatIsShown()
{
    Form1 form;
    PaintLog log(form);
    qApp->installEventFilter(&log);
    showAndPaint(form);
    QTest::qWait(50);
    qApp->removeEventFilter(&log);
    for (int slot : {37, 38, 40})
        QVERIFY2(log.paints.count(form.Image1[slot]) == 0,
                 qPrintable(QStringLiteral("slot %1 painted at start-up").arg(slot)));
    int holes = 0;
    for (int slot = 0; slot <= 36; ++slot)
        holes += log.paints.count(form.Image1[slot]) ? log.paints[form.Image1[slot]] : 0;
    qInfo("start-up: %d paint events, %d of them on hole slots", log.total(), holes);
}

QTEST_MAIN(BenchWindow)
#include "bench_window.moc"
