#include "sound/SoundPlayer.h"

#include "sound/SoundProtocol.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

SoundPlayer::SoundPlayer(QString helper, std::function<void()> unheard)
    : m_helper(std::move(helper)), m_unheard(std::move(unheard))
{
    m_watchdog.setSingleShot(true);
    QObject::connect(&m_watchdog, &QTimer::timeout, [this] { checkStalled(); });
}

SoundPlayer::~SoundPlayer()
{
    m_answers.reset();
    stop();
}

void SoundPlayer::play()
{
    const int64_t now = sound::nowNs();
    // A helper that has gone (or whose queue is full: stuck) is replaced, at
    // most once a second.
    if (m_socket >= 0 && send(now))
        return;
    stop();
    if (start(now) && send(now))
        return;
    m_unheard();
}

bool SoundPlayer::send(int64_t movedAtNs)
{
    const sound::Request request{movedAtNs};
    if (::send(m_socket, &request, sizeof request, MSG_DONTWAIT | MSG_NOSIGNAL) != sizeof request)
        return false;
    m_waiting.push_back(movedAtNs);
    armWatchdog();
    return true;
}

bool SoundPlayer::start(int64_t nowNs)
{
    reapEnded();
    if (m_lastStartNs && nowNs - m_lastStartNs < sound::reconnectNs)
        return false;
    m_lastStartNs = nowNs;

    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    // The helper's end becomes its standard input; it prints nothing.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const QByteArray path = m_helper.toLocal8Bit();
    char *argv[] = {const_cast<char *>(path.constData()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned != 0) {
        close(ends[0]);
        return false;
    }
    m_pid = pid;
    m_socket = ends[0];
    m_answers = std::make_unique<QSocketNotifier>(m_socket, QSocketNotifier::Read);
    QObject::connect(m_answers.get(), &QSocketNotifier::activated, [this] { readAnswers(); });
    return true;
}

// Kills the helper: a request the sound server has not read yet is gone with
// the helper's connection, never played late.
void SoundPlayer::stop()
{
    m_watchdog.stop();
    m_waiting.clear();
    m_playBegun = false;
    // Left to the next start() to replace: stop() may run in the notifier's own signal.
    if (m_answers)
        m_answers->setEnabled(false);
    if (m_socket >= 0)
        close(m_socket);
    m_socket = -1;
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        m_ended.push_back(m_pid);
    }
    m_pid = -1;
    reapEnded();
}

void SoundPlayer::readAnswers()
{
    char answer;
    ssize_t got;
    while ((got = recv(m_socket, &answer, 1, MSG_DONTWAIT)) == 1) {
        if (answer == sound::Beginning) {
            m_playBegun = true;
            continue;
        }
        if (m_waiting.empty())
            continue;
        const int64_t movedAtNs = m_waiting.front();
        m_waiting.pop_front();
        m_playBegun = false;
        if (answer == sound::Failed && sound::nowNs() - movedAtNs <= sound::freshNs)
            m_unheard();
    }
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
        // The helper ended.
        stop();
        return;
    }
    armWatchdog();
}

void SoundPlayer::checkStalled()
{
    readAnswers();
    if (!m_waiting.empty() && sound::nowNs() >= answerDueNs())
        stop();
    else
        armWatchdog();
}

int64_t SoundPlayer::answerDueNs() const
{
    return m_waiting.front() + (m_playBegun ? sound::playAnswerNs : sound::answerNs);
}

void SoundPlayer::armWatchdog()
{
    if (m_waiting.empty()) {
        m_watchdog.stop();
        return;
    }
    const int64_t dueNs = answerDueNs() - sound::nowNs();
    m_watchdog.start(int(std::max<int64_t>(0, dueNs / 1'000'000 + 1)));
}

void SoundPlayer::reapEnded()
{
    m_ended.erase(std::remove_if(m_ended.begin(), m_ended.end(),
                                 [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                  m_ended.end());
}
