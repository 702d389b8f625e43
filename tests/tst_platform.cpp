// Which Qt platform the game asks for, by the session it starts in; and what
// it says where no display that Qt will try answers.
#include "desktop/DisplayCheck.h"
#include "desktop/Platform.h"

#include <QtTest>

class PlatformTest : public QObject
{
    Q_OBJECT

private slots:
    void preferredPlatform_data();
    void preferredPlatform();
    void noDisplay_data();
    void noDisplay();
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

void PlatformTest::noDisplay_data()
{
    QTest::addColumn<QString>("variables");
    QTest::addColumn<QString>("arguments");
    // The line, without "peg-ondralo: "; empty where Qt is left to judge.
    QTest::addColumn<QByteArray>("expected");

    const QString gnome = QLatin1String(gnomeWayland);
    const QString runtime = QStringLiteral(" XDG_RUNTIME_DIR=/run/user/1000");
    const QByteArray eitherServer = "; set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM";

    // Qt's own choice: X, with Wayland first in a Wayland session.
    QTest::newRow("nothing set") << "" << ""
        << "cannot open a display: tried X (DISPLAY not set)" + eitherServer;
    QTest::newRow("an X session") << "DISPLAY=:0" << ""
        << "cannot open a display: tried X (DISPLAY=:0)" + eitherServer;
    QTest::newRow("KDE on Wayland") << "XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE "
                                       "DISPLAY=:0 WAYLAND_DISPLAY=wayland-0" + runtime << ""
        << "cannot open a display: tried Wayland (WAYLAND_DISPLAY=wayland-0) and X (DISPLAY=:0)"
           + eitherServer;
    QTest::newRow("WAYLAND_DISPLAY alone") << "WAYLAND_DISPLAY=wayland-1" + runtime << ""
        << "cannot open a display: tried Wayland (WAYLAND_DISPLAY=wayland-1) and "
           "X (DISPLAY not set)" + eitherServer;
    QTest::newRow("a Wayland session, no WAYLAND_DISPLAY") << "XDG_SESSION_TYPE=wayland" + runtime
        << "" << "cannot open a display: tried Wayland (WAYLAND_DISPLAY not set, so wayland-0) and "
                 "X (DISPLAY not set)" + eitherServer;
    QTest::newRow("no runtime folder") << "WAYLAND_DISPLAY=wayland-1" << ""
        << "cannot open a display: tried Wayland (WAYLAND_DISPLAY=wayland-1, XDG_RUNTIME_DIR not "
           "set) and X (DISPLAY not set)" + eitherServer;
    QTest::newRow("a Wayland socket by its path") << "WAYLAND_DISPLAY=/tmp/w/wayland-1" << ""
        << "cannot open a display: tried Wayland (WAYLAND_DISPLAY=/tmp/w/wayland-1) and X (DISPLAY "
           "not set)" + eitherServer;
    // The game's own choice on GNOME: X first.
    QTest::newRow("GNOME on Wayland") << gnome + runtime << ""
        << "cannot open a display: tried X (DISPLAY=:0) and Wayland (WAYLAND_DISPLAY=wayland-0)"
           + eitherServer;
    // The user's choice.
    QTest::newRow("the user's xcb") << gnome + " QT_QPA_PLATFORM=xcb" << ""
        << QByteArray("cannot open a display: tried X (DISPLAY=:0), as QT_QPA_PLATFORM=xcb asks; "
                      "set DISPLAY, or another QT_QPA_PLATFORM");
    QTest::newRow("the user's list") << "QT_QPA_PLATFORM=Wayland-EGL:x=1;xcb;wayland DISPLAY=:1"
                                        + runtime << ""
        << QByteArray("cannot open a display: tried Wayland (WAYLAND_DISPLAY not set, so "
                      "wayland-0) and X (DISPLAY=:1), as QT_QPA_PLATFORM=Wayland-EGL:x=1;xcb;"
                      "wayland asks; "
                      "set WAYLAND_DISPLAY or DISPLAY, or another QT_QPA_PLATFORM");
    QTest::newRow("-platform") << "QT_QPA_PLATFORM=offscreen DISPLAY=:0" << "-platform xcb"
        << QByteArray("cannot open a display: tried X (DISPLAY=:0), as -platform xcb asks; set "
                      "DISPLAY, or another -platform");
    QTest::newRow("--platform") << "DISPLAY=:0" << "--platform wayland"
        << QByteArray("cannot open a display: tried Wayland (WAYLAND_DISPLAY not set, so "
                      "wayland-0, XDG_RUNTIME_DIR not set), as -platform wayland asks; set "
                      "WAYLAND_DISPLAY, or another -platform");
    QTest::newRow("-display") << "DISPLAY=:0" << "-display :5"
        << QByteArray("cannot open a display: tried X (-display :5); set -display or "
                      "WAYLAND_DISPLAY, or QT_QPA_PLATFORM");
    QTest::newRow("a handed-over socket, X named") << "QT_QPA_PLATFORM=xcb WAYLAND_SOCKET=5" << ""
        << QByteArray("cannot open a display: tried X (DISPLAY not set), as QT_QPA_PLATFORM=xcb "
                      "asks; set DISPLAY, or another QT_QPA_PLATFORM");

    // Platforms that need no X or Wayland server, or a socket handed over: Qt's to judge.
    QTest::newRow("offscreen") << "QT_QPA_PLATFORM=offscreen" << "" << QByteArray();
    QTest::newRow("X, then offscreen") << "QT_QPA_PLATFORM=xcb;offscreen" << "" << QByteArray();
    QTest::newRow("eglfs by argument") << "DISPLAY=:0" << "-platform eglfs" << QByteArray();
    QTest::newRow("a handed-over socket") << "XDG_SESSION_TYPE=wayland WAYLAND_SOCKET=5" << ""
                                          << QByteArray();
    QTest::newRow("nothing named") << "QT_QPA_PLATFORM=;" << "" << QByteArray();
}

// The line that tells what was tried, and what to set; none where Qt decides.
void PlatformTest::noDisplay()
{
    QFETCH(QString, variables);
    QFETCH(QString, arguments);
    QFETCH(QByteArray, expected);

    const auto plan = displayPlan(environmentOf(variables),
                                  arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    QCOMPARE(plan ? noDisplayMessage(*plan) : QByteArray(),
             expected.isEmpty() ? QByteArray() : "peg-ondralo: " + expected);
}

QTEST_GUILESS_MAIN(PlatformTest)
#include "tst_platform.moc"
