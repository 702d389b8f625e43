#pragma once

#include <QString>
#include <QTimer>

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

// The sound theme's bell, played by the helper program peg-ondralo-sound
// (sound/SoundProtocol.h), which is started at the first play(). Everything
// here runs on the event thread and never waits: play() hands a time-stamped
// request to the helper and returns.
//
// - A beep that cannot start within 0.3 s of its move is dropped, never played
//   late; the helper plays only the newest of the requests it has not read.
// - A helper that asked the sound server to play and has no answer from it
//   0.4 s after the move, or that has not answered at all 1 s after the move,
//   is stuck on a stalled server: it is killed, and its requests die with it
//   (the server drops a request whose client has gone before it read it).
// - The helper is started at most once a second and connects to the sound
//   server at most once a second, so that a server that comes back (restarted,
//   or started after the game) is found at the next beep.
class SoundPlayer
{
public:
    // helper: the program's path. unheard: called (on the event thread) when a
    // beep finds, within 0.3 s of its move, that there is no sound server to
    // play it, or no helper to ask.
    SoundPlayer(QString helper, std::function<void()> unheard);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer &) = delete;
    SoundPlayer &operator=(const SoundPlayer &) = delete;

    void play();

private:
    bool start(int64_t nowNs);
    bool send(int64_t movedAtNs);
    void stop();
    void readAnswers();
    void checkStalled();
    int64_t answerDueNs() const;
    void armWatchdog();
    void reapEnded();

    const QString m_helper;
    const std::function<void()> m_unheard;
    pid_t m_pid = -1;
    int m_socket = -1;
    std::unique_ptr<QSocketNotifier> m_answers;
    // The moves of the requests the helper has not answered yet, oldest first.
    std::deque<int64_t> m_waiting;
    // Whether the helper is asking the sound server to play the oldest of them.
    bool m_playBegun = false;
    QTimer m_watchdog;
    int64_t m_lastStartNs = 0;
    // Helpers stopped but not yet reaped.
    std::vector<pid_t> m_ended;
};
