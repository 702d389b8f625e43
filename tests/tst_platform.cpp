// Which Qt platform the game asks for, by the session it starts in.
#include "desktop/Platform.h"

#include <QtTest>

class PlatformTest : public QObject
{
    Q_OBJECT

private slots:
    void preferredPlatform_data();
    void preferredPlatform();
};

namespace {

// A GNOME Wayland session as GDM starts it, XWayland at hand.
const char gnomeWayland[] = "XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME DISPLAY=:0 "
                            "WAYLAND_DISPLAY=wayland-0";

QProcessEnvironment environmentOf(const QString &variables)
{
    QProcessEnvironment environment;
    const auto assignments = variables.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &assignment : assignments)
        environment.insert(assignment.section(QLatin1Char('='), 0, 0),
                           assignment.section(QLatin1Char('='), 1));
    return environment;
}

} // namespace

void PlatformTest::preferredPlatform_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("changes"); // override the base, "NAME=" empties one
    QTest::addColumn<bool>("fractional"); // a monitor at 125 %, 150 %...
    QTest::addColumn<QByteArray>("expected");

    const QString gnome = QLatin1String(gnomeWayland);
    const QByteArray xFirst = "xcb;wayland";
    QTest::newRow("GNOME on Wayland") << gnome << "" << false << xFirst;
    QTest::newRow("Ubuntu's GNOME") << gnome << "XDG_CURRENT_DESKTOP=ubuntu:GNOME"
        << false << xFirst;
    QTest::newRow("GNOME Classic") << gnome << "XDG_CURRENT_DESKTOP=GNOME-Classic:GNOME"
        << false << xFirst;
    QTest::newRow("lower case") << gnome << "XDG_CURRENT_DESKTOP=gnome" << false << xFirst;
    QTest::newRow("empty QT_QPA_PLATFORM") << gnome << "QT_QPA_PLATFORM=" << false << xFirst;

    QTest::newRow("the user's wayland") << gnome << "QT_QPA_PLATFORM=wayland"
        << false << QByteArray();
    QTest::newRow("the user's xcb") << gnome << "QT_QPA_PLATFORM=xcb" << false << QByteArray();
    QTest::newRow("no XWayland") << gnome << "DISPLAY=" << false << QByteArray();
    QTest::newRow("GNOME on X") << gnome << "XDG_SESSION_TYPE=x11" << false << QByteArray();
    QTest::newRow("no session type") << gnome << "XDG_SESSION_TYPE=" << false << QByteArray();
    QTest::newRow("KDE on Wayland") << gnome << "XDG_CURRENT_DESKTOP=KDE" << false << QByteArray();
    // GNOME's applications, another compositor.
    QTest::newRow("Phosh") << gnome << "XDG_CURRENT_DESKTOP=Phosh:GNOME" << false << QByteArray();
    QTest::newRow("Budgie") << gnome << "XDG_CURRENT_DESKTOP=Budgie:GNOME" << false << QByteArray();
    QTest::newRow("a name like GNOME's") << gnome << "XDG_CURRENT_DESKTOP=GNOME-Flashback"
                                        << false << QByteArray();
    QTest::newRow("no desktop") << gnome << "XDG_CURRENT_DESKTOP=" << false << QByteArray();
    QTest::newRow("nothing set") << "" << "" << false << QByteArray();
    // mutter would draw an X window larger, blurred: natively on Wayland it is crisp.
    QTest::newRow("GNOME at a fractional scale") << gnome << "" << true << QByteArray();
    QTest::newRow("GNOME Classic at a fractional scale")
        << gnome << "XDG_CURRENT_DESKTOP=GNOME-Classic:GNOME" << true << QByteArray();
}

void PlatformTest::preferredPlatform()
{
    QFETCH(QString, base);
    QFETCH(QString, changes);
    QFETCH(bool, fractional);
    QFETCH(QByteArray, expected);

    QProcessEnvironment environment = environmentOf(base);
    const QProcessEnvironment changed = environmentOf(changes);
    for (const QString &name : changed.keys())
        environment.insert(name, changed.value(name));
    bool asked = false;
    QCOMPARE(::preferredPlatform(environment, [&] { return asked = true, fractional; }),
             expected);
    // mutter is asked only where its answer matters.
    QCOMPARE(asked, fractional || !expected.isEmpty());
}

QTEST_GUILESS_MAIN(PlatformTest)
#include "tst_platform.moc"
