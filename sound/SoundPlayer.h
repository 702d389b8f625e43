#pragma once

#include "sound/SoundProtocol.h"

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
// (sound/SoundProtocol.h), which connects to the sound server as soon as it
// starts. Everything here runs on the event thread and never waits: play()
// hands a time-stamped request to the helper and returns.
//
// - A beep that cannot start within 0.3 s of its move is dropped, never played
//   late; the helper plays only the newest of the requests it has not read.
// - A helper that asked the sound server to play and has no answer from it
//   0.4 s after the move, or that has not answered at all 1 s after the move,
//   is stuck on a stalled server: it is killed, and its requests die with it
//   (the server drops a request whose client has gone before it read it).
// - A helper that ends, is killed or cannot start leaves its beeps to the
//   fallback: each beep then still within 0.3 s of its move gets unheard().
//   An ended helper is reaped at once (before Linux 5.3, which has no pidfd,
//   at the next start), and replaced at once if the last start is a second
//   old, else at the next beep: no zombie stays, and the next beep finds a
//   helper ready.
// - The helper is started at most once a second (within that second, a beep
//   falls back), and connects to the sound server at most once a second, so
//   that a server that comes back (restarted, or started after the game) is
//   found at the next beep.
class SoundPlayer
{
public:
    // helper: the program's path. unheard: called (on the event thread) for a
    // beep that finds, within 0.3 s of its move, that there is no sound server
    // to play it, or no helper to ask.
    SoundPlayer(QString helper, std::function<void()> unheard);
    // Kills the helper and waits for its end.
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer &) = delete;
    SoundPlayer &operator=(const SoundPlayer &) = delete;

    // Starts the helper now if none runs, so that the first beep finds it
    // connected; a helper that cannot start is named on standard error, once.
    void prepare();
    // movedAtNs: when the move that beeps was made (sound::nowNs()'s clock).
    void play(int64_t movedAtNs = sound::nowNs());

private:
    bool start();
    bool send(int64_t movedAtNs);
    void stop();
    void replace();
    // The beeps the helper has not answered: each still fresh gets unheard().
    void failWaiting();
    void readAnswers();
    void checkStalled();
    int64_t answerDueNs() const;
    void armWatchdog();

    // A helper process, reaped as soon as it ends.
    struct Child;
    void reap(Child &child);

    const QString m_helper;
    const std::function<void()> m_unheard;
    int m_socket = -1;
    std::unique_ptr<QSocketNotifier> m_answers;
    // The running helper is the last, if m_socket is open; the others were
    // killed and have not been reaped yet.
    std::vector<std::unique_ptr<Child>> m_children;
    // The moves of the requests the helper has not answered yet, oldest first.
    std::deque<int64_t> m_waiting;
    // Whether the helper is asking the sound server to play the oldest of them.
    bool m_playBegun = false;
    QTimer m_watchdog;
    // Starts a helper in place of one that ended, once the event loop is back.
    QTimer m_replace;
    int64_t m_lastStartNs = 0;
    bool m_startFailureTold = false;
};
