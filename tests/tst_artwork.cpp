// The board pieces, the logo and the icon, and the table that picks a piece per board kind.
#include "assets/Artwork.h"
#include "support/BoardFixture.h"
#include "window/TwipsLabel.h"

#include <QAction>
#include <cmath>

namespace {

QColor fromBgr(quint32 colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// The hue of a pixel of the ball is the hue of its kind's colour (olive, red, green, navy).
bool sameHue(const QColor &pixel, const QColor &colour)
{
    const int difference = qAbs(pixel.hsvHue() - colour.hsvHue()) % 360;
    return qMin(difference, 360 - difference) <= 12 && pixel.hsvSaturation() > 100;
}

// The picture is one round ball and nothing else: take the circle with the
// picture's opaque area and centre of mass; every pixel more than a device
// pixel inside it is opaque, every pixel more than a device pixel outside it
// fully transparent. Anything drawn around the ball (a shadow, a glow, a rim)
// leaves ink outside that circle.
void verifyBallAlone(const QImage &image)
{
    qreal area = 0;
    QPointF moment;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const qreal alpha = image.pixelColor(x, y).alphaF();
            area += alpha;
            moment += alpha * QPointF(x + 0.5, y + 0.5);
        }
    }
    QVERIFY(area > 0);
    const QPointF centre = moment / area;
    const qreal radius = std::sqrt(area / M_PI);
    int stray = 0, gaps = 0;
    QPoint firstStray;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QPointF d = QPointF(x + 0.5, y + 0.5) - centre;
            const qreal distance = std::hypot(d.x(), d.y());
            const int alpha = image.pixelColor(x, y).alpha();
            if (distance > radius + 1 && alpha != 0 && stray++ == 0)
                firstStray = QPoint(x, y);
            if (distance < radius - 1 && alpha != 255)
                ++gaps;
        }
    }
    QVERIFY2(stray == 0, qPrintable(QStringLiteral("%1 pixels drawn outside the ball, first at %2,%3")
                                        .arg(stray).arg(firstStray.x()).arg(firstStray.y())));
    QCOMPARE(gaps, 0);
}

} // namespace

class ArtworkTest : public QObject
{
    Q_OBJECT

private slots:
    void piecesOfEachBoardKind_data();
    void piecesOfEachBoardKind();
    void logoAndIcon_data();
    void logoAndIcon();
};

void ArtworkTest::piecesOfEachBoardKind_data()
{
    QTest::addColumn<short>("schema");
    QTest::addColumn<qreal>("dpr");
    // Where the board kind finds its pictures in ImageList1 (1-based).
    QTest::addColumn<short>("imgVuota");
    QTest::addColumn<short>("imgPedina");
    QTest::addColumn<short>("imgGalleggiante");

    for (qreal dpr : {1.0, 2.0}) {
        const QByteArray at = " at device pixel ratio " + QByteArray::number(dpr);
        QTest::newRow("European" + at) << short(1) << dpr << short(1) << short(2) << short(3);
        QTest::newRow("classic" + at) << short(2) << dpr << short(4) << short(5) << short(6);
        QTest::newRow("Greek cross" + at) << short(3) << dpr << short(7) << short(8) << short(9);
        QTest::newRow("Latin cross" + at) << short(4) << dpr << short(10) << short(11) << short(12);
    }
}

void ArtworkTest::piecesOfEachBoardKind()
{
    QFETCH(short, schema);
    QFETCH(qreal, dpr);
    QFETCH(short, imgVuota);
    QFETCH(short, imgPedina);
    QFETCH(short, imgGalleggiante);

    Form1 form(fixture::metrics(15, 15));
    QVERIFY(fixture::showAndWait(form));
    const Module1 &m = form.module();
    QCOMPARE(form.ImageList1.ListCount(), 12);
    QCOMPARE(m.Immagini[schema][1], imgVuota);
    QCOMPARE(m.Immagini[schema][2], imgPedina);
    QCOMPARE(m.Immagini[schema][3], imgGalleggiante);
    for (int unused = 5; unused <= 20; ++unused)
        QCOMPARE(m.Immagini[unused][1] | m.Immagini[unused][2] | m.Immagini[unused][3], 0);

    QAction *const entries[] = {nullptr, form.mnuEuropeo, form.mnuClassico, form.mnuGreca,
                                form.mnuLatina};
    entries[schema]->trigger();
    const QColor labelColour = fromBgr(form.Label1[0]->foreColor());
    const PictureRef empty = form.ImageList1.ListImage(m.ImgVuota());
    const PictureRef peg = form.ImageList1.ListImage(m.ImgPedina());
    const PictureRef floating = form.ImageList1.ListImage(m.ImgGalleggiante());

    QCOMPARE(empty->size(), QSize(50, 50));
    QCOMPARE(peg->size(), QSize(50, 50));
    QCOMPARE(floating->size(), QSize(48, 48));
    for (const PictureRef &picture : {empty, peg, floating}) {
        const QImage image = picture->image(dpr);
        QCOMPARE(image.size(), picture->size() * dpr);
        QCOMPARE(image.devicePixelRatio(), dpr);
    }
    // Every board kind has the same empty hole.
    QCOMPARE(empty->image(dpr), form.ImageList1.ListImage(1)->image(dpr));

    const auto pixel = [dpr](const PictureRef &picture, QPointF at) {
        return picture->image(dpr).pixelColor((at * dpr).toPoint());
    };
    // Holes are opaque squares; a peg shows its kind's colour, the empty hole none.
    for (QPointF corner : {QPointF(0, 0), QPointF(49, 0), QPointF(0, 49), QPointF(49, 49)}) {
        QCOMPARE(pixel(empty, corner).alpha(), 255);
        QCOMPARE(pixel(peg, corner).alpha(), 255);
    }
    const QPointF ball(25, 25);
    QVERIFY(sameHue(pixel(peg, ball), labelColour));
    QVERIFY(pixel(empty, ball).hsvSaturation() < 30);

    // The floating peg is the ball alone, in the kind's colour: the board
    // shows through all around it.
    verifyBallAlone(floating->image(dpr));
    QVERIFY(sameHue(pixel(floating, ball), labelColour));
    QVERIFY(sameHue(pixel(floating, ball + QPointF(8, 8)), labelColour));
}

void ArtworkTest::logoAndIcon_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::newRow("device pixel ratio 1") << 1.0;
    QTest::newRow("device pixel ratio 2") << 2.0;
}

void ArtworkTest::logoAndIcon()
{
    QFETCH(qreal, dpr);
    const PictureRef logo = Artwork::logo();
    const PictureRef icon = Artwork::iconPicture();
    QCOMPARE(logo->size(), QSize(50, 51));
    QCOMPARE(icon->size(), QSize(48, 48));
    QCOMPARE(logo->image(dpr).size(), QSize(50, 51) * dpr);
    QCOMPARE(icon->image(dpr).size(), QSize(48, 48) * dpr);
    // Something is drawn in the middle of both.
    QCOMPARE(logo->image(dpr).pixelColor((QPointF(25, 25) * dpr).toPoint()).alpha(), 255);
    QCOMPARE(icon->image(dpr).pixelColor((QPointF(24, 24) * dpr).toPoint()).alpha(), 255);

    const QIcon windowIcon = Artwork::windowIcon();
    QVERIFY(windowIcon.availableSizes().contains(QSize(48, 48)));
}

QTEST_MAIN(ArtworkTest)
#include "tst_artwork.moc"
