// Start-up: the first initialisation fits the layout to the display once.
#include "support/BoardFixture.h"
#include "window/TwipsLabel.h"

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void classicBoardAfterStartup();
};

void StartupTest::classicBoardAfterStartup()
{
    Form1 form(fixture::metrics(15, 15));
    QVERIFY(fixture::showAndWait(form));
    QCOMPARE(fixture::boardPicture(form), (QStringList{
        "  ooo  ",
        "  ooo  ",
        "ooooooo",
        "ooo.ooo",
        "ooooooo",
        "  ooo  ",
        "  ooo  ",
    }));
    QCOMPARE(form.module().Avviato, short(1));
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
