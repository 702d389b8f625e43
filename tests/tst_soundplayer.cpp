// The sound helper as the game drives it: requests handed over without waiting,
// answers read back, a stuck helper killed, a helper that ends reaped and
// started again at most once a second, the beeps it leaves behind given to the
// fallback. Small scripts stand in for the helper.
#include "sound/SoundPlayer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <csignal>
#include <unistd.h>

namespace {

// A helper script: it notes its process id in DIR/started, and again in
// DIR/ready once Python runs; then it runs body in Python, where request()
// reads one request (false at the end) and answer(a) answers it (the socket
// is the script's standard input) and adds a line to DIR/answered. Python answers at once, with no program to start per request.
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
        "import os, signal, socket, sys, time\n"
        "s = socket.socket(fileno=0)\n"
        "with open(\"%1/ready\", \"a\") as f: f.write(str(os.getpid()) + \"\\n\")\n"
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

// Ended and reaped: a zombie still has its entry. The helpers are this
// process's children, so the number is not taken again before.
bool reaped(const QString &pid)
{
    return !QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

constexpr int64_t ms = 1'000'000;

// What is written on standard error while it lives.
class StandardError
{
public:
    StandardError()
    {
        if (!m_file.open())
            qFatal("cannot open a temporary file for standard error");
        fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StandardError() { restore(); }
    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromLocal8Bit(m_file.readAll());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace

class SoundPlayerTest : public QObject
{
    Q_OBJECT

private slots:
    void answersInOrder();
    void stuckHelperIsKilled_data();
    void stuckHelperIsKilled();
    void endedHelperIsStartedAgainAtMostOnceASecond();
    void endedHelperLeavesFreshBeepsToFallback_data();
    void endedHelperLeavesFreshBeepsToFallback();
    void endedHelperIsReapedAndReplacedAtOnce();
    void helperThatCannotStartIsNamedOnce_data();
    void helperThatCannotStartIsNamedOnce();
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
    QTRY_VERIFY_WITH_TIMEOUT(reaped(first), 10000);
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

void SoundPlayerTest::endedHelperLeavesFreshBeepsToFallback_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<qint64>("moveFromNowMs");
    QTest::addColumn<int>("unheard");
    // Moves stamped ahead stay fresh however slowly the machine runs; those
    // stamped 0.35 s back are past the 0.3 s (and are cut off at 1 s, should
    // the helper not end by itself by then: no fallback either).
    const QString ends = QStringLiteral("request(); sys.exit()");
    const QString crashes = QStringLiteral("request(); os.kill(os.getpid(), signal.SIGSEGV)");
    const QString endsUnread = QStringLiteral("sys.exit()");
    QTest::newRow("ends, fresh beeps") << ends << 10'000LL << 2;
    QTest::newRow("crashes, fresh beeps") << crashes << 10'000LL << 2;
    QTest::newRow("ends before reading, fresh beeps") << endsUnread << 10'000LL << 2;
    QTest::newRow("ends, beeps past 0.3 s") << ends << -350LL << 0;
    QTest::newRow("crashes, beeps past 0.3 s") << crashes << -350LL << 0;
}

// Every beep the helper did not answer before it ended gets the fallback if
// it is still within 0.3 s of its move, and only then: none is sounded late.
void SoundPlayerTest::endedHelperLeavesFreshBeepsToFallback()
{
    QFETCH(QString, body);
    QFETCH(qint64, moveFromNowMs);
    QFETCH(int, unheard);
    QTemporaryDir dir;
    int fellBack = 0;
    SoundPlayer player(writeHelper(dir, body), [&] { ++fellBack; });
    player.prepare();
    QTRY_COMPARE_WITH_TIMEOUT(lines(dir, "ready").size(), 1, 10000);
    player.play(sound::nowNs() + moveFromNowMs * ms);
    player.play(sound::nowNs() + moveFromNowMs * ms);
    QTRY_VERIFY_WITH_TIMEOUT(reaped(lines(dir, "ready").first()), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(fellBack, unheard, 10000);
    QCOMPARE(fellBack, unheard);
}

// A helper that ends is reaped with no beep to notice it, and another is
// started in its place at once: it had run for a second.
void SoundPlayerTest::endedHelperIsReapedAndReplacedAtOnce()
{
    QTemporaryDir dir;
    SoundPlayer player(writeHelper(dir, QStringLiteral("time.sleep(1.1); sys.exit()")), [] {});
    player.prepare();
    QTRY_COMPARE_WITH_TIMEOUT(lines(dir, "started").size(), 1, 10000);
    const QString first = lines(dir, "started").first();
    QTRY_VERIFY_WITH_TIMEOUT(reaped(first), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(lines(dir, "started").size() >= 2, 10000);
}

void SoundPlayerTest::helperThatCannotStartIsNamedOnce_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << false;
    QTest::newRow("not executable") << true;
}

// A helper that cannot start is named once on standard error, however often
// it is tried, and every beep meanwhile falls back.
void SoundPlayerTest::helperThatCannotStartIsNamedOnce()
{
    QFETCH(bool, exists);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("peg-ondralo-sound"));
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    StandardError standardError;
    int unheard = 0;
    int beeps = 0;
    {
        SoundPlayer player(path, [&] { ++unheard; });
        player.prepare();
        // Past the second between two starts: tried again.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1500) {
            player.play();
            ++beeps;
            QTest::qWait(50);
        }
    }
    QCOMPARE(unheard, beeps);
    const QStringList told = standardError.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(path), qPrintable(told.first()));
}

QTEST_GUILESS_MAIN(SoundPlayerTest)
#include "tst_soundplayer.moc"
