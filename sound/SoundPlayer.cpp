#include "sound/SoundPlayer.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

bool fresh(int64_t movedAtNs)
{
    return sound::nowNs() - movedAtNs <= sound::freshNs;
}

// Called directly: glibc 2.36 (Debian 12) declares pidfd_open() without C linkage.
int pidfdOpen(pid_t pid)
{
    return int(syscall(SYS_pidfd_open, pid, 0));
}

} // namespace

// A helper process. Its pidfd turns readable when it ends, and it is reaped
// then; without pidfds (before Linux 5.3) at the next start or at the end.
struct SoundPlayer::Child
{
    explicit Child(pid_t process) : pid(process), pidfd(pidfdOpen(process)) {}
    ~Child()
    {
        exited.reset(); // before its descriptor goes
        if (pidfd >= 0)
            close(pidfd);
    }
    // Whether it has ended and been reaped.
    bool reap()
    {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) != 0) {
            pid = -1;
            if (exited)
                exited->setEnabled(false);
        }
        return pid <= 0;
    }

    pid_t pid;
    const int pidfd;
    std::unique_ptr<QSocketNotifier> exited;
};

SoundPlayer::SoundPlayer(QString helper, std::function<void()> unheard)
    : m_helper(std::move(helper)), m_unheard(std::move(unheard))
{
    m_watchdog.setSingleShot(true);
    QObject::connect(&m_watchdog, &QTimer::timeout, [this] { checkStalled(); });
    m_replace.setSingleShot(true);
    m_replace.setInterval(0);
    QObject::connect(&m_replace, &QTimer::timeout, [this] { prepare(); });
}

SoundPlayer::~SoundPlayer()
{
    m_answers.reset();
    if (m_socket >= 0)
        close(m_socket);
    // A helper killed is gone at once: waiting for it costs nothing.
    for (const auto &child : m_children) {
        if (child->pid > 0) {
            kill(child->pid, SIGKILL);
            waitpid(child->pid, nullptr, 0);
        }
    }
}

void SoundPlayer::prepare()
{
    if (m_socket < 0)
        start();
}

void SoundPlayer::play(int64_t movedAtNs)
{
    if (m_socket >= 0 && send(movedAtNs))
        return;
    // A helper that has gone, or whose queue is full (stuck), is replaced, at
    // most once a second.
    stop();
    if (start() && send(movedAtNs))
        return;
    if (fresh(movedAtNs))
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

bool SoundPlayer::start()
{
    const int64_t now = sound::nowNs();
    if (m_lastStartNs && now - m_lastStartNs < sound::reconnectNs)
        return false;
    m_lastStartNs = now;
    // The records of the helpers reaped since (never dropped in their own signal).
    m_children.erase(std::remove_if(m_children.begin(), m_children.end(),
                                    [](const auto &child) { return child->reap(); }),
                     m_children.end());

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
        if (!m_startFailureTold) {
            m_startFailureTold = true;
            std::fprintf(stderr, "peg-ondralo: cannot start the sound helper %s: %s\n",
                         path.constData(), std::strerror(spawned));
        }
        return false;
    }
    m_socket = ends[0];
    m_answers = std::make_unique<QSocketNotifier>(m_socket, QSocketNotifier::Read);
    QObject::connect(m_answers.get(), &QSocketNotifier::activated, [this] { readAnswers(); });
    auto child = std::make_unique<Child>(pid);
    if (child->pidfd >= 0) {
        child->exited = std::make_unique<QSocketNotifier>(child->pidfd, QSocketNotifier::Read);
        QObject::connect(child->exited.get(), &QSocketNotifier::activated,
                         [this, ended = child.get()] { reap(*ended); });
    }
    m_children.push_back(std::move(child));
    return true;
}

void SoundPlayer::reap(Child &child)
{
    child.reap();
    // The running helper: its last answers, then its end.
    if (m_socket >= 0 && &child == m_children.back().get())
        readAnswers();
}

// Kills the helper: a request the sound server has not read yet is gone with
// the helper's connection, never played late.
void SoundPlayer::stop()
{
    m_watchdog.stop();
    failWaiting();
    // Left to the next start() to replace: stop() may run in the notifier's own signal.
    if (m_answers)
        m_answers->setEnabled(false);
    if (m_socket < 0)
        return;
    close(m_socket);
    m_socket = -1;
    Child &running = *m_children.back();
    if (!running.reap())
        kill(running.pid, SIGKILL);
}

// The helper has ended, or was killed: a new one, at once if the last started
// a second ago or more, else at the next beep.
void SoundPlayer::replace()
{
    stop();
    m_replace.start();
}

void SoundPlayer::failWaiting()
{
    std::deque<int64_t> unanswered;
    unanswered.swap(m_waiting);
    m_playBegun = false;
    for (const int64_t movedAtNs : unanswered) {
        if (fresh(movedAtNs))
            m_unheard();
    }
}

void SoundPlayer::readAnswers()
{
    if (m_socket < 0)
        return;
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
        if (answer == sound::Failed && fresh(movedAtNs))
            m_unheard();
    }
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
        // The helper ended.
        replace();
        return;
    }
    armWatchdog();
}

void SoundPlayer::checkStalled()
{
    readAnswers();
    if (m_waiting.empty())
        return;
    if (sound::nowNs() >= answerDueNs())
        replace();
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
    m_watchdog.start(int(std::clamp<int64_t>(dueNs / 1'000'000 + 1, 0, 60'000)));
}
