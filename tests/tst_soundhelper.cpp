// The sound helper program itself, driven through its socket as the game drives
// it, with a PulseAudio of its own whose one sink is a null sink standing in for
// the sound server: it answers every request in order, plays only the newest of
// the requests it has not read, and drops one whose move is past the 0.3 s.
#include "sound/SoundProtocol.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int64_t ms = 1'000'000;

// The helper, its standard input one end of a socket pair; the test holds the other.
class Helper
{
public:
    Helper(const QProcessEnvironment &environment)
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
            return;
        m_socket = ends[0];
        m_helperEnd = ends[1];
        m_environment = environment.toStringList();
    }
    ~Helper()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        close(m_socket);
        close(m_helperEnd);
    }

    // Requests sent before start() are all waiting when the helper first reads.
    void request(int64_t movedAtNs)
    {
        const sound::Request r{movedAtNs};
        QCOMPARE(send(m_socket, &r, sizeof r, MSG_NOSIGNAL), ssize_t(sizeof r));
    }

    void start()
    {
        std::vector<QByteArray> env;
        for (const QString &variable : m_environment)
            env.push_back(variable.toLocal8Bit());
        std::vector<char *> envp;
        for (QByteArray &variable : env)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            dup2(m_helperEnd, STDIN_FILENO);
            char *argv[] = {const_cast<char *>(PEG_SOUND_HELPER), nullptr};
            execve(argv[0], argv, envp.data());
            _exit(127);
        }
    }

    // The answers that arrive until count of them have come, or for at most withinMs.
    QByteArray answers(int count, int withinMs = 10000)
    {
        QByteArray got;
        timeval wait{0, 50'000};
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        QElapsedTimer clock;
        clock.start();
        while (got.size() < count && !clock.hasExpired(withinMs)) {
            char byte;
            if (recv(m_socket, &byte, 1, 0) == 1)
                got.append(byte);
        }
        return got;
    }

private:
    int m_socket = -1;
    int m_helperEnd = -1;
    pid_t m_pid = -1;
    QStringList m_environment;
};

} // namespace

class TestSoundHelper : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QProcess m_server;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();

    QString socketPath() const { return m_home.filePath(QStringLiteral("native")); }

    // The sound server's clients, as pactl lists them.
    QByteArray clients()
    {
        QProcess pactl;
        pactl.setProcessEnvironment(m_environment);
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("clients")});
        pactl.waitForFinished();
        return pactl.readAllStandardOutput();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        for (const char *name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
            m_environment.insert(QString::fromLatin1(name), m_home.path());
        m_server.setProcessEnvironment(m_environment);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
                        QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                        QStringLiteral("--disable-shm=yes"), QStringLiteral("--realtime=no"),
                        QStringLiteral("--high-priority=no"), QStringLiteral("--log-target=stderr"),
                        QStringLiteral("--log-level=0"),
                        QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=peg"),
                        QStringLiteral("-L"),
                        QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=")
                            + socketPath()});
        QVERIFY2(m_server.waitForStarted(), "pulseaudio is needed (scripts/test installs it)");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socketPath()) || m_server.state() == QProcess::NotRunning,
                                 60000);
        QVERIFY2(m_server.state() == QProcess::Running, "pulseaudio ended at start-up");
        m_environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socketPath());
        m_environment.insert(QStringLiteral("CANBERRA_DRIVER"), QStringLiteral("pulse"));
    }

    void cleanupTestCase()
    {
        m_server.terminate();
        m_server.waitForFinished();
    }

    // Each request gets its answers, in order: Beginning then Played for one it plays,
    // Dropped for one past its time or overtaken by a newer one still unread.
    // Moves stamped ahead stay fresh however slowly the helper starts on a busy machine.
    void answers_data()
    {
        QTest::addColumn<QList<qint64>>("movesFromNowMs");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("a fresh beep is played") << QList<qint64>{2000} << QByteArray("bp");
        QTest::newRow("a beep past 0.3 s is dropped") << QList<qint64>{-350} << QByteArray("d");
        QTest::newRow("only the newest of those waiting is played")
            << QList<qint64>{2000, 2000, 2000} << QByteArray("ddbp");
        QTest::newRow("a stale one waiting before a fresh one")
            << QList<qint64>{-350, 2000} << QByteArray("dbp");
    }
    void answers()
    {
        QFETCH(QList<qint64>, movesFromNowMs);
        QFETCH(QByteArray, expected);
        Helper helper(m_environment);
        const int64_t now = sound::nowNs();
        for (qint64 move : movesFromNowMs)
            helper.request(now + move * ms);
        helper.start();
        QCOMPARE(helper.answers(expected.size()), expected);
        // Nothing more: the helper answers each request right after reading it.
        QCOMPARE(helper.answers(1, 500), QByteArray());
    }

    // One request after another, each answered before the next is sent: all played.
    void answersInTurn()
    {
        Helper helper(m_environment);
        helper.start();
        for (int beep = 0; beep < 3; ++beep) {
            helper.request(sound::nowNs() + 2000 * ms);
            QCOMPARE(helper.answers(2), QByteArray("bp"));
        }
    }

    // A helper connects to the sound server as soon as it starts, before any
    // request: the first beep then costs no more than the others.
    void connectsAtStart()
    {
        Helper helper(m_environment);
        helper.start();
        QTRY_VERIFY_WITH_TIMEOUT(clients().contains("application.name = \"peg ondralo\""), 10000);
    }

    // With no sound server, a request fails, and so does the next.
    void noServer()
    {
        QProcessEnvironment environment = m_environment;
        environment.insert(QStringLiteral("PULSE_SERVER"),
                           QStringLiteral("unix:") + m_home.filePath(QStringLiteral("none")));
        Helper helper(environment);
        helper.start();
        helper.request(sound::nowNs() + 2000 * ms);
        QCOMPARE(helper.answers(1), QByteArray("f"));
        helper.request(sound::nowNs() + 2000 * ms);
        QCOMPARE(helper.answers(1), QByteArray("f"));
    }
};

QTEST_GUILESS_MAIN(TestSoundHelper)
#include "tst_soundhelper.moc"
