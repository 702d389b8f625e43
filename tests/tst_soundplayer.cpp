// The sound helper as the game drives it: requests handed over without waiting,
// answers read back, a stuck helper killed, a helper that ends started again at
// most once a second. Small scripts stand in for the helper.
#include "sound/SoundPlayer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// A helper script: it notes its process id in DIR/started, then runs body in
// Python, where request() reads one request (false at the end) and answer(a)
// answers it (the socket is the script's standard input) and adds a line to
// DIR/answered. Python answers at once, with no program to start per request.
QString writeHelper(const QTemporaryDir &dir, const QString &body)
{
    const QString path = dir.filePath(QStringLiteral("helper"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    const QString text = QStringLiteral(
        "#!/bin/bash\n"
        "echo $$ >> '%1/started'\n"
        "exec python3 -c '\n"
        "import socket, sys, time\n"
        "s = socket.socket(fileno=0)\n"
        "def request(): return len(s.recv(8)) == 8\n"
        "def answer(a):\n"
        "    s.send(a.encode())\n"
        "    with open(\"%1/answered\", \"a\") as f: f.write(a + \"\\n\")\n"
        "%2\n"
        "'\n").arg(dir.path(), body);
    script.write(text.toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The lines of a file the helper script writes.
QStringList lines(const QTemporaryDir &dir, const char *name)
{
    QFile file(dir.filePath(QString::fromLatin1(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Gone, or dead and not yet reaped.
bool ended(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

class SoundPlayerTest : public QObject
{
    Q_OBJECT

private slots:
    void answersInOrder();
    void stuckHelperIsKilled_data();
    void stuckHelperIsKilled();
    void endedHelperIsStartedAgainAtMostOnceASecond();
};

// Played and Dropped leave the beep to the helper; Failed, read in time, asks
// for the fallback (the hardware bell on X), once per beep. Each beep waits for
// the answer to the one before, so that none comes too late to count.
void SoundPlayerTest::answersInOrder()
{
    QTemporaryDir dir;
    const QString helper = writeHelper(dir, QStringLiteral(
        "for a in \"pfpdf\":\n"
        "    if not request(): sys.exit()\n"
        "    answer(a)\n"
        "while request(): pass"));
    int unheard = 0;
    SoundPlayer player(helper, [&] { ++unheard; });
    const int expected[] = {0, 1, 1, 1, 2};
    for (int beep = 0; beep < 5; ++beep) {
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(lines(dir, "answered").size(), beep + 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(unheard, expected[beep], 10000);
    }
    QCOMPARE(lines(dir, "started").size(), 1);
}

void SoundPlayerTest::stuckHelperIsKilled_data()
{
    QTest::addColumn<QString>("body");
    QTest::newRow("never answers") << QStringLiteral("request(); time.sleep(600)");
    QTest::newRow("asks the sound server, never hears back")
        << QStringLiteral("request(); answer(\"b\"); time.sleep(600)");
}

// A helper stuck on a stalled sound server is killed, however the game goes
// on, and a new one is started for a later beep.
void SoundPlayerTest::stuckHelperIsKilled()
{
    QFETCH(QString, body);
    QTemporaryDir dir;
    SoundPlayer player(writeHelper(dir, body), [] {});
    player.play(); // would never return if it waited for the helper
    QTRY_COMPARE_WITH_TIMEOUT(lines(dir, "started").size(), 1, 10000);
    const QString first = lines(dir, "started").first();
    QTRY_VERIFY_WITH_TIMEOUT(ended(first), 10000);
    QElapsedTimer waited;
    waited.start();
    while (lines(dir, "started").size() < 2 && waited.elapsed() < 10000) {
        player.play();
        QTest::qWait(50);
    }
    QCOMPARE(lines(dir, "started").size(), 2);
}

void SoundPlayerTest::endedHelperIsStartedAgainAtMostOnceASecond()
{
    QTemporaryDir dir;
    int unheard = 0;
    SoundPlayer player(writeHelper(dir, QStringLiteral("sys.exit()")), [&] { ++unheard; });
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    player.play();
    while (lines(dir, "started").size() < 2 && sinceFirst.elapsed() < 10000) {
        QTest::qWait(20);
        player.play();
    }
    QCOMPARE(lines(dir, "started").size(), 2);
    QVERIFY2(sinceFirst.elapsed() >= 1000,
             qPrintable(QStringLiteral("started again after %1 ms").arg(sinceFirst.elapsed())));
    // In between, no helper to ask: every beep fell back.
    QVERIFY(unheard > 0);
}

QTEST_GUILESS_MAIN(SoundPlayerTest)
#include "tst_soundplayer.moc"
