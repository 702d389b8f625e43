// With several monitors the window opens on the one the player is using,
// the one with the pointer, centred there with its frame, whatever the
// primary monitor's place and size.
#include "support/BoardFixture.h"

#include <QCursor>
#include <QScreen>
#include <QTemporaryDir>

namespace {

// Three monitors of different sizes, none of them centred on another. The
// offscreen platform makes the first by name the primary: one on the right of
// a smaller one at the desktop's origin, and a third beyond it, lower down.
const char monitors[] = R"({"screens": [
    {"name": "a-primary", "x": 1280, "y": 0, "width": 2560, "height": 1440},
    {"name": "b-left", "x": 0, "y": 0, "width": 1280, "height": 1024},
    {"name": "c-right", "x": 3840, "y": 300, "width": 1024, "height": 768}
]})";

QScreen *screenNamed(const QString &name)
{
    const auto screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

} // namespace

class MonitorsTest : public QObject
{
    Q_OBJECT

private slots:
    void opensOnThePlayersMonitor_data();
    void opensOnThePlayersMonitor();
};

void MonitorsTest::opensOnThePlayersMonitor_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QString>("monitor");

    QTest::newRow("on the monitor at the origin") << QPoint(100, 900) << "b-left";
    QTest::newRow("on the primary") << QPoint(3000, 1200) << "a-primary";
    QTest::newRow("on a monitor set lower") << QPoint(4000, 1000) << "c-right";
    QTest::newRow("between monitors: the primary") << QPoint(500, 1300) << "a-primary";
}

// The window is made and shown as the game starts: the start-up grows it by
// a quarter (15 twips per pixel) and centres it again.
void MonitorsTest::opensOnThePlayersMonitor()
{
    QFETCH(QPoint, pointer);
    QFETCH(QString, monitor);
    QCOMPARE(QGuiApplication::screens().size(), 3);
    const QScreen *expected = screenNamed(monitor);
    QVERIFY(expected);

    QCursor::setPos(pointer);
    Form1 form;
    QVERIFY(fixture::showAndWait(form));

    QCOMPARE(form.ClientWidth(), 6096 * 1.25f);
    const QRect frame = form.frameGeometry();
    const QRect screen = expected->geometry();
    QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                    .arg(frame.x()).arg(frame.y())
                                                    .arg(frame.width()).arg(frame.height())));
    const QPoint offCentre = frame.center() - screen.center();
    QVERIFY2(qAbs(offCentre.x()) <= 1 && qAbs(offCentre.y()) <= 1,
             qPrintable(QStringLiteral("frame centre %1,%2 off the monitor's")
                            .arg(offCentre.x()).arg(offCentre.y())));
    QCOMPARE(form.screen(), expected);
}

int main(int argc, char *argv[])
{
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("monitors.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(monitors) < 0)
        return 2;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    MonitorsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_monitors.moc"
