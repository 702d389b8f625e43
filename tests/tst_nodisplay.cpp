// The real program where no display that Qt would try answers: one line on
// standard error that says what it tried and what to set, and exit code 1,
// in good time; no abort, so no core and no crash report, and no advice to
// reinstall.
#include <QtTest>

class NoDisplayTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void saysWhatIsMissing_data();
    void saysWhatIsMissing();

private:
    QTemporaryDir m_runtime; // XDG_RUNTIME_DIR, with no Wayland socket in it
    QString m_number;        // of an X display that no server holds
};

namespace {

// The game is given this long to end; it needs a few milliseconds.
constexpr int deadlineMs = 2000;

// Whether an X server holds display number, by its socket (a file or an
// abstract one) or its lock file.
bool displayTaken(int number)
{
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
    if (QFile::exists(socket) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
        return true;
    QFile sockets(QStringLiteral("/proc/net/unix"));
    return sockets.open(QIODevice::ReadOnly)
        && sockets.readAll().contains(('@' + socket).toLatin1() + '\n');
}

} // namespace

void NoDisplayTest::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    QVERIFY(QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner
                                                        | QFile::ExeOwner));
    for (int number = 77; m_number.isEmpty() && number < 200; ++number) {
        if (!displayTaken(number))
            m_number = QString::number(number);
    }
    QVERIFY2(!m_number.isEmpty(), "every display from :77 to :199 is taken");
}

void NoDisplayTest::saysWhatIsMissing_data()
{
    // <n> stands for a display number that no server holds.
    QTest::addColumn<QString>("variables");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("tried");

    QTest::newRow("no display variables") << "" << QStringList() << "X (DISPLAY not set)";
    QTest::newRow("a display that does not exist") << "DISPLAY=:<n>" << QStringList()
                                                   << "X (DISPLAY=:<n>)";
    // Where the game asks Qt for X first, then Wayland.
    QTest::newRow("GNOME on Wayland, both failing")
        << "XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME DISPLAY=:<n> "
           "WAYLAND_DISPLAY=wayland-<n>"
        << QStringList() << "X (DISPLAY=:<n>) and Wayland (WAYLAND_DISPLAY=wayland-<n>)";
    QTest::newRow("a Wayland session without its compositor")
        << "XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE WAYLAND_DISPLAY=wayland-<n>"
        << QStringList() << "Wayland (WAYLAND_DISPLAY=wayland-<n>) and X (DISPLAY not set)";
    QTest::newRow("the user's platform") << "QT_QPA_PLATFORM=xcb DISPLAY=:<n>" << QStringList()
                                         << "X (DISPLAY=:<n>), as QT_QPA_PLATFORM=xcb asks";
    QTest::newRow("-platform") << "DISPLAY=:<n>" << QStringList{"-platform", "wayland"}
                               << "Wayland (WAYLAND_DISPLAY not set, so wayland-0), as "
                                  "-platform wayland asks";
}

void NoDisplayTest::saysWhatIsMissing()
{
    QFETCH(QString, variables);
    QFETCH(QStringList, arguments);
    QFETCH(QString, tried);

    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), m_runtime.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    const auto assignments = variables.replace(QLatin1String("<n>"), m_number)
                                 .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &assignment : assignments)
        environment.insert(assignment.section(QLatin1Char('='), 0, 0),
                           assignment.section(QLatin1Char('='), 1));
    QProcess game;
    game.setProcessEnvironment(environment);
    game.start(QStringLiteral(PEG_GAME), arguments);
    QVERIFY2(game.waitForFinished(deadlineMs), "the game still runs");

    QCOMPARE(game.exitStatus(), QProcess::NormalExit); // no signal: no abort, no core
    QCOMPARE(game.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(game.readAllStandardError());
    QCOMPARE(error.count(QLatin1Char('\n')), 1);
    QVERIFY2(error.endsWith(QLatin1Char('\n')), qPrintable(error));
    QVERIFY2(error.startsWith(QLatin1String("peg-ondralo: cannot open a display: tried ")
                              + tried.replace(QLatin1String("<n>"), m_number) + QLatin1Char(';')),
             qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("; set ")), qPrintable(error));
    QVERIFY2(!error.contains(QLatin1String("Reinstalling")), qPrintable(error));
    QCOMPARE(game.readAllStandardOutput(), QByteArray());
}

QTEST_GUILESS_MAIN(NoDisplayTest)
#include "tst_nodisplay.moc"
