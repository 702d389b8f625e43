// The board pieces, the logo and the icon, and the table that picks a piece per board kind.
#include "assets/Artwork.h"
#include "support/BoardFixture.h"
#include "window/TwipsLabel.h"

#include <QAction>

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

    for (qreal dpr : {1.0, 2.0}) {
        const QByteArray at = " at device pixel ratio " + QByteArray::number(dpr);
        QTest::newRow("European" + at) << short(1) << dpr;
        QTest::newRow("classic" + at) << short(2) << dpr;
        QTest::newRow("Greek cross" + at) << short(3) << dpr;
        QTest::newRow("Latin cross" + at) << short(4) << dpr;
    }
}

void ArtworkTest::piecesOfEachBoardKind()
{
    QFETCH(short, schema);
    QFETCH(qreal, dpr);

    Form1 form(fixture::metrics(15, 15));
    QVERIFY(fixture::showAndWait(form));
    const Module1 &m = form.module();
    QCOMPARE(form.ImageList1.ListCount(), 12);
    QCOMPARE(m.Immagini[schema][1], short(3 * schema - 2));
    QCOMPARE(m.Immagini[schema][2], short(3 * schema - 1));
    QCOMPARE(m.Immagini[schema][3], short(3 * schema));
    for (int unused = 5; unused <= 20; ++unused)
        QCOMPARE(m.Immagini[unused][1] | m.Immagini[unused][2] | m.Immagini[unused][3], 0);

    QAction *const entries[] = {nullptr, form.mnuEuropeo, form.mnuClassico, form.mnuGreca,
                                form.mnuLatina};
    entries[schema]->trigger();
    const QColor labelColour = fromBgr(form.Label1[0]->foreColor());
    const PictureRef empty = form.ImageList1.ListImage(m.ImgVuota());
    const PictureRef peg = form.ImageList1.ListImage(m.ImgPedina());
    const PictureRef floating = form.ImageList1.ListImage(m.ImgGalleggiante());

    // The four empty holes are one picture.
    QCOMPARE(empty, form.ImageList1.ListImage(1));

    QCOMPARE(empty->size(), QSize(50, 50));
    QCOMPARE(peg->size(), QSize(50, 50));
    QCOMPARE(floating->size(), QSize(48, 48));
    for (const PictureRef &picture : {empty, peg, floating}) {
        const QImage image = picture->image(dpr);
        QCOMPARE(image.size(), picture->size() * dpr);
        QCOMPARE(image.devicePixelRatio(), dpr);
    }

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

    // The floating peg is the ball alone: the board shows through around it.
    for (QPointF corner : {QPointF(0, 0), QPointF(47, 0), QPointF(0, 47), QPointF(47, 47)})
        QCOMPARE(pixel(floating, corner).alpha(), 0);
    QCOMPARE(pixel(floating, ball).alpha(), 255);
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
