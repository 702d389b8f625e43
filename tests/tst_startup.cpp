// The window as laid out, and the start-up that fits it to the display once.
#include "support/BoardFixture.h"
#include "window/TwipsLabel.h"

#include <QAction>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>

namespace {

struct SlotDesign
{
    int slot;
    QRectF twips; // Left, Top, Width, Height at 12 twips per pixel
    bool shown;
};

// The slots off the board grid, as laid out.
const SlotDesign offGrid[] = {
    {37, {5280, 1920, 600, 600}, false},
    {38, {4200, 3840, 1656, 1656}, false},
    {39, {4440, 0, 600, 612}, true},
    {40, {180, 24, 5736, 3624}, false},
};

QRectF twipsOf(const PictureSlot *slot)
{
    return {slot->Left(), slot->Top(), slot->Width(), slot->Height()};
}

QRectF twipsOf(const TwipsLabel *label)
{
    return {label->Left(), label->Top(), label->Width(), label->Height()};
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void windowAsLaidOut();
    void startupFitsTheDisplay_data();
    void startupFitsTheDisplay();
    void classicBoardAfterStartup();
    void startupRunsOnce();
};

// Before the start-up has run: the design at 12 twips per pixel.
void StartupTest::windowAsLaidOut()
{
    Form1 form(fixture::metrics(12, 12));

    QCOMPARE(form.windowTitle(), QStringLiteral("peg ondralo"));
    QVERIFY(!form.windowIcon().isNull());
    QCOMPARE(form.centralWidget()->palette().color(QPalette::Window), QColor(224, 224, 224));
    QVERIFY(form.centralWidget()->autoFillBackground());
    QCOMPARE(form.ClientWidth(), 6096.f);
    QCOMPARE(form.ClientHeight(), 5676.f);
    QCOMPARE(form.centralWidget()->size(), QSize(508, 473));

    for (int hole = 0; hole < holeCount; ++hole) {
        const GridCell cell = holeCells[hole];
        const PictureSlot *slot = form.Image1[hole];
        QCOMPARE(twipsOf(slot), QRectF(180 + 660 * cell.column, 420 + 660 * cell.row, 600, 600));
        QCOMPARE(slot->geometry(), QRect(15 + 55 * cell.column, 35 + 55 * cell.row, 50, 50));
        QVERIFY2(!slot->isHidden(), qPrintable(QString::number(hole)));
        QVERIFY(!slot->picture());
    }
    for (const SlotDesign &design : offGrid) {
        const PictureSlot *slot = form.Image1[design.slot];
        QCOMPARE(twipsOf(slot), design.twips);
        QCOMPARE(slot->isHidden(), !design.shown);
        QCOMPARE(slot->index(), short(design.slot));
    }
    QVERIFY(!form.Image1[37]->picture());
    for (int slot : {38, 39, 40})
        QVERIFY(form.Image1[slot]->picture());
    // The diagram sits inside a sunken frame two pixels wide: darker along the
    // top and left edges than along the bottom and right ones.
    QCOMPARE(form.Image1[38]->size(), QSize(138, 138));
    const QImage framed = form.Image1[38]->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(framed.copy(2, 2, 134, 134),
             form.Image1[38]->picture()->image(1).convertToFormat(QImage::Format_RGB32));
    for (int ring = 0; ring < 2; ++ring) {
        for (int along = 2; along < 136; ++along) {
            QVERIFY(qGray(framed.pixel(along, ring)) < qGray(framed.pixel(along, 137 - ring)));
            QVERIFY(qGray(framed.pixel(ring, along)) < qGray(framed.pixel(137 - ring, along)));
        }
    }
    QCOMPARE(form.Image1[39]->picture()->size(), QSize(50, 51));
    QCOMPARE(form.Image1[40]->picture()->size(), QSize(478, 302));

    const struct
    {
        QString caption;
        QRectF twips;
        QStringList families;
        int weight;
        float points;
        int pixels;
    } labels[] = {
        {" schema Classico", {1440, 120, 2052, 300}, {"Arial", "Liberation Sans"}, 700, 10.2f, 17},
        {"BRUNIVEGO", {3720, 600, 2172, 300}, {"Calibri", "Carlito"}, 700, 10.2f, 17},
        {"Associazione culturale", {3720, 840, 2160, 300}, {"Calibri", "Carlito"}, 400, 7.8f, 13},
    };
    for (int i = 0; i < 3; ++i) {
        const TwipsLabel *label = form.Label1[i];
        QCOMPARE(label->text(), labels[i].caption);
        QCOMPARE(twipsOf(label), labels[i].twips);
        // The designed face, or its stand-in where it is missing: the installed one
        // comes first, so that Qt does not search for fallbacks.
        const QStringList families = label->font().families();
        QCOMPARE(QSet<QString>(families.begin(), families.end()),
                 QSet<QString>(labels[i].families.begin(), labels[i].families.end()));
        QVERIFY(QFontDatabase::families().contains(families.first()));
        QVERIFY(labels[i].families.contains(QFontInfo(label->font()).family()));
        QCOMPARE(label->font().weight(), labels[i].weight);
        QVERIFY(!label->font().italic() && !label->font().underline() && !label->font().strikeOut());
        QCOMPARE(label->FontSize(), labels[i].points);
        QCOMPARE(label->font().pixelSize(), labels[i].pixels);
        QCOMPARE(label->foreColor(), quint32(0x008080));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(128, 128, 0));
        QVERIFY(label->alignment() & Qt::AlignHCenter);
        QVERIFY(!label->autoFillBackground());
        QCOMPARE(label->frameShape(), QFrame::NoFrame);
    }

    QStringList bar;
    for (const QAction *entry : form.menuBar()->actions()) {
        bar << entry->text();
        QVERIFY(entry->isVisible() && entry->isEnabled());
        QVERIFY(entry->shortcut().isEmpty());
    }
    QCOMPARE(bar, (QStringList{"Istruzioni", "Ricomincia", "Soluzione", "Esci da Soluzione"}));
    QCOMPARE(form.menuBar()->actions().at(1)->menu(), form.mnuOpzioni);
    QCOMPARE(form.mnuOpzioni->actions(),
             (QList<QAction *>{form.mnuClassico, form.mnuGreca, form.mnuLatina, form.mnuEuropeo}));
    QStringList entries;
    for (const QAction *entry : form.mnuOpzioni->actions())
        entries << entry->text();
    QCOMPARE(entries, (QStringList{"Schema classico", "Croce greca", "Croce latina", "Schema europeo"}));

    // Back to front; the children list of the client area is its stacking order.
    QList<QObject *> backToFront{form.Label1[0]};
    for (int slot = 0; slot <= 32; ++slot)
        backToFront << form.Image1[slot];
    for (int slot : {33, 34, 36, 37, 35, 38, 39})
        backToFront << form.Image1[slot];
    backToFront << form.Label1[1] << form.Label1[2] << form.Image1[40];
    QList<QObject *> stacked;
    for (QObject *child : form.centralWidget()->children())
        if (child->isWidgetType())
            stacked << child;
    QCOMPARE(stacked, backToFront);
}

void StartupTest::startupFitsTheDisplay_data()
{
    QTest::addColumn<float>("twipsPerPixelX");
    QTest::addColumn<float>("twipsPerPixelY");
    QTest::addColumn<QRectF>("hole0");      // Left, Top, Width, Height
    QTest::addColumn<QPointF>("recorded16"); // Left, Top in Caselle
    QTest::addColumn<QPointF>("pitch");      // DistX, DistY
    QTest::addColumn<QRectF>("label0");
    QTest::addColumn<QList<float>>("points");

    QTest::newRow("12 twips per pixel: nothing changes")
        << 12.f << 12.f << QRectF(1500, 420, 600, 600) << QPointF(2160, 2400) << QPointF(660, 660)
        << QRectF(1440, 120, 2052, 300) << QList<float>{10.2f, 10.2f, 7.8f};
    QTest::newRow("15 twips per pixel")
        << 15.f << 15.f << QRectF(1875, 525, 750, 750) << QPointF(2700, 3000) << QPointF(825, 825)
        << QRectF(1800, 150, 2565, 375) << QList<float>{12, 12, 9};
    QTest::newRow("10 twips per pixel: fonts round down")
        << 10.f << 10.f << QRectF(1250, 350, 500, 500) << QPointF(1800, 2000) << QPointF(550, 550)
        << QRectF(1200, 100, 1710, 250) << QList<float>{8, 8, 6};
    QTest::newRow("12 across, 15 down")
        << 12.f << 15.f << QRectF(1500, 525, 600, 750) << QPointF(2160, 3000) << QPointF(660, 825)
        << QRectF(1440, 150, 2052, 375) << QList<float>{12, 12, 9};
    QTest::newRow("15 across, 12 down: fonts follow the vertical scale")
        << 15.f << 12.f << QRectF(1875, 420, 750, 600) << QPointF(2700, 2400) << QPointF(825, 660)
        << QRectF(1800, 120, 2565, 300) << QList<float>{10, 10, 7};
}

void StartupTest::startupFitsTheDisplay()
{
    QFETCH(float, twipsPerPixelX);
    QFETCH(float, twipsPerPixelY);
    QFETCH(QRectF, hole0);
    QFETCH(QPointF, recorded16);
    QFETCH(QPointF, pitch);
    QFETCH(QRectF, label0);
    QFETCH(QList<float>, points);

    Form1 form(fixture::metrics(twipsPerPixelX, twipsPerPixelY));
    const QSize laidOut = form.size();
    QVERIFY(fixture::showAndWait(form));
    const Module1 &m = form.module();

    QCOMPARE(m.TwipPixelX, twipsPerPixelX);
    QCOMPARE(m.TwipPixelY, twipsPerPixelY);
    QCOMPARE(m.ScalaX, twipsPerPixelX / 12);
    QCOMPARE(m.ScalaY, twipsPerPixelY / 12);
    QCOMPARE(twipsOf(form.Image1[0]), hole0);
    QCOMPARE(m.Caselle[16].Left, float(recorded16.x()));
    QCOMPARE(m.Caselle[16].Top, float(recorded16.y()));
    QCOMPARE(m.DistX, pitch.x());
    QCOMPARE(m.DistY, float(pitch.y()));
    QCOMPARE(twipsOf(form.Label1[0]), label0);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(form.Label1[i]->FontSize(), points[i]);

    // Every slot and label is where the design puts it, scaled in each direction by its own
    // factor, and so keeps its designed pixel size and position.
    const float scaleX = twipsPerPixelX / 12, scaleY = twipsPerPixelY / 12;
    for (const SlotDesign &design : offGrid) {
        if (design.slot == 37)
            continue; // carries the floating peg's own picture now
        const QRectF &d = design.twips;
        // Single-precision products, as the start-up forms them.
        QCOMPARE(twipsOf(form.Image1[design.slot]),
                 QRectF(float(d.x()) * scaleX, float(d.y()) * scaleY, float(d.width()) * scaleX,
                        float(d.height()) * scaleY));
    }
    for (int hole = 0; hole < holeCount; ++hole) {
        const GridCell cell = holeCells[hole];
        QCOMPARE(form.Image1[hole]->geometry(),
                 QRect(15 + 55 * cell.column, 35 + 55 * cell.row, 50, 50));
        QCOMPARE(m.Caselle[hole].Left, form.Image1[hole]->Left());
        QCOMPARE(m.Caselle[hole].Top, form.Image1[hole]->Top());
    }
    QCOMPARE(form.Image1[39]->geometry(), QRect(370, 0, 50, 51));
    QCOMPARE(form.Label1[2]->geometry(), QRect(310, 70, 180, 25));
    QCOMPARE(form.ClientWidth(), 6096 * scaleX);
    QCOMPARE(form.ClientHeight(), 5676 * scaleY);
    QCOMPARE(form.centralWidget()->size(), QSize(508, 473));
    QCOMPARE(form.minimumSize(), form.maximumSize()); // nothing reacts to resizing

    if (twipsPerPixelX == 12 && twipsPerPixelY == 12)
        QCOMPARE(form.size(), laidOut);
    // The window opens centred on the 1280 x 1024-pixel screen of the metrics, and the
    // start-up centres it again once it has grown; the offscreen platform's frame counts.
    QVERIFY(form.frameGeometry().size() != form.size());
    const QPoint centre = form.frameGeometry().center();
    QVERIFY2(qAbs(centre.x() - 639) <= 1 && qAbs(centre.y() - 511) <= 1,
             qPrintable(QStringLiteral("centre %1,%2").arg(centre.x()).arg(centre.y())));
}

void StartupTest::classicBoardAfterStartup()
{
    Form1 form(fixture::metrics(15, 15));
    QVERIFY(fixture::showAndWait(form));
    const Module1 &m = form.module();
    QCOMPARE(fixture::boardPicture(form), boards::classic);
    QCOMPARE(fixture::shownPicture(form), boards::classic);
    QCOMPARE(m.Avviato, short(1));
    QCOMPARE(m.Schema, short(2));
    QCOMPARE(form.Label1[0]->text(), QStringLiteral("schema Classico"));
    QVERIFY(form.mnuSoluzione->isVisible());
    QVERIFY(!form.MnuEscliDaSol->isVisible());

    // Free play, no drag, no diagram, no instructions.
    QCOMPARE(m.Sorgente, short(-1));
    QCOMPARE(m.ModoSoluzione, short(0));
    QCOMPARE(m.PassoSoluzione, short(-1));
    for (int slot : {37, 38, 40})
        QVERIFY(form.Image1[slot]->isHidden());

    // The extra holes of the European board were never filled; the floating slot never is.
    for (int slot = 33; slot <= 37; ++slot)
        QCOMPARE(m.Caselle[slot].Pedina, short(0));
    QCOMPARE(m.Caselle[37].Left, form.Image1[37]->Left());
    QCOMPARE(m.Caselle[37].Top, form.Image1[37]->Top());
}

// Showing the window again does not start the game again.
void StartupTest::startupRunsOnce()
{
    Form1 form(fixture::metrics(15, 15));
    QVERIFY(fixture::showAndWait(form));
    fixture::dragHole(form, 28, 16);
    const QStringList played = fixture::boardPicture(form);
    QCOMPARE(fixture::pegCount(form), 31);
    const QRect geometry = form.geometry();

    form.hide();
    QVERIFY(fixture::showAndWait(form));
    form.activateWindow();
    QCoreApplication::processEvents();
    QCOMPARE(fixture::boardPicture(form), played);
    QCOMPARE(form.geometry(), geometry);
    QCOMPARE(form.Image1[0]->Left(), 1875.f);
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
