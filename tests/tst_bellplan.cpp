// What a beep does where the game runs: the X bell, the sound theme's bell, or silence.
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
    QTest::addColumn<int>("bellPercent");  // 0: `xset b off`
    QTest::addColumn<BellPlan::X>("x");
    QTest::addColumn<bool>("soundTheme");
    QTest::addColumn<bool>("hardwareBellWithoutServer");

    using X = BellPlan::X;
    const auto X11 = BellPlatform::X11;
    QTest::newRow("X, a desktop plays the bell") << X11 << false << 50 << X::Ring << false << false;
    QTest::newRow("X, a desktop plays the bell, quietly")
        << X11 << false << 1 << X::Ring << false << false;
    QTest::newRow("X, nobody plays the bell")
        << X11 << true << 50 << X::NotifyOnly << true << true;
    QTest::newRow("X, nobody plays the bell, at full volume")
        << X11 << true << 100 << X::NotifyOnly << true << true;
    QTest::newRow("X, bell off, nobody plays the bell")
        << X11 << true << 0 << X::NotifyOnly << false << false;
    QTest::newRow("X, bell off, a desktop plays the bell")
        << X11 << false << 0 << X::NotifyOnly << false << false;
    // Off X the X bell's settings mean nothing.
    for (const bool audible : {true, false}) {
        for (const int percent : {0, 50}) {
            const QByteArray settings =
                QByteArray(audible ? "audible" : "not audible") + ", " + QByteArray::number(percent);
            QTest::newRow(("Wayland, " + settings).constData())
                << BellPlatform::Wayland << audible << percent << X::None << true << false;
            QTest::newRow(("offscreen, " + settings).constData())
                << BellPlatform::Silent << audible << percent << X::None << false << false;
        }
    }
}

void BellPlanTest::plan()
{
    QFETCH(BellPlatform, platform);
    QFETCH(bool, audibleBell);
    QFETCH(int, bellPercent);
    QFETCH(BellPlan::X, x);
    QFETCH(bool, soundTheme);
    QFETCH(bool, hardwareBellWithoutServer);

    XBellSettings settings;
    settings.audibleBell = audibleBell;
    settings.bellPercent = bellPercent;
    const BellPlan plan = planBell(platform, settings);
    QCOMPARE(plan.x, x);
    QCOMPARE(plan.soundTheme, soundTheme);
    QCOMPARE(plan.hardwareBellWithoutServer, hardwareBellWithoutServer);
}

QTEST_APPLESS_MAIN(BellPlanTest)
#include "tst_bellplan.moc"
