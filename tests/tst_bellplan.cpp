// What a beep does where the game runs: the X bell, the desktop's own bell on
// Wayland, the sound theme's bell, or silence.
#include "sound/BellPlan.h"

#include <QtTest>

Q_DECLARE_METATYPE(BellPlatform)
Q_DECLARE_METATYPE(BellPlan::X)

class BellPlanTest : public QObject
{
    Q_OBJECT

private slots:
    void plan_data();
    void plan();
};

void BellPlanTest::plan_data()
{
    QTest::addColumn<BellPlatform>("platform");
    QTest::addColumn<bool>("audibleBell"); // XKB's control: off where a desktop plays the bell
    QTest::addColumn<bool>("compositorBell"); // the compositor offers xdg-system-bell-v1
    QTest::addColumn<BellPlan::X>("x");
    QTest::addColumn<bool>("systemBell");
    QTest::addColumn<bool>("soundTheme");
    QTest::addColumn<bool>("hardwareBellWithoutServer");

    using X = BellPlan::X;
    const auto X11 = BellPlatform::X11;
    const auto Wayland = BellPlatform::Wayland;
    // A compositor's bell means nothing on X: Xwayland's bell goes to the desktop as an X bell.
    for (const bool compositorBell : {false, true}) {
        const QByteArray also = compositorBell ? ", a compositor bell" : "";
        QTest::newRow("X, a desktop plays the bell" + also)
            << X11 << false << compositorBell << X::Ring << false << false << false;
        QTest::newRow("X, nobody plays the bell" + also)
            << X11 << true << compositorBell << X::NotifyOnly << false << true << true;
    }
    // Off X the X bell's settings mean nothing.
    for (const bool audible : {true, false}) {
        const QByteArray settings = audible ? ", audible" : ", not audible";
        QTest::newRow("Wayland, the compositor rings its own bell" + settings)
            << Wayland << audible << true << X::None << true << false << false;
        QTest::newRow("Wayland, the compositor has no bell" + settings)
            << Wayland << audible << false << X::None << false << true << false;
        for (const bool compositorBell : {false, true}) {
            QTest::newRow("offscreen" + settings + (compositorBell ? ", a compositor bell" : ""))
                << BellPlatform::Silent << audible << compositorBell << X::None << false << false
                << false;
        }
    }
}

void BellPlanTest::plan()
{
    QFETCH(BellPlatform, platform);
    QFETCH(bool, audibleBell);
    QFETCH(bool, compositorBell);
    QFETCH(BellPlan::X, x);
    QFETCH(bool, systemBell);
    QFETCH(bool, soundTheme);
    QFETCH(bool, hardwareBellWithoutServer);

    BellSettings settings;
    settings.audibleBell = audibleBell;
    settings.systemBell = compositorBell;
    const BellPlan plan = planBell(platform, settings);
    QCOMPARE(plan.x, x);
    QCOMPARE(plan.systemBell, systemBell);
    QCOMPARE(plan.soundTheme, soundTheme);
    QCOMPARE(plan.hardwareBellWithoutServer, hardwareBellWithoutServer);
}

QTEST_APPLESS_MAIN(BellPlanTest)
#include "tst_bellplan.moc"
