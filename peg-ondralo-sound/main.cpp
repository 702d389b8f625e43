// peg-ondralo-sound: plays the sound theme's bell for the game, which starts
// it once its window is painted, where the beep will need it, and talks to it
// on standard input (sound/SoundProtocol.h). It connects to the sound server
// at once, so that the first beep costs no more than the others.
//
// The sound library waits for the sound server's answer when it connects and
// each time it plays; a stalled server holds it for 30 s. In a process of its
// own that wait costs the game nothing: the game kills a helper that does not
// answer in time, and the kernel closes the helper's connection. A server that
// wakes up then reads the request for the bell's stream, finds its client gone
// and drops the stream before any sound reached it: nothing sounds late. That
// holds for streams, which is how the bell is played as long as no
// canberra.cache-control is asked for.

#include "sound/SoundProtocol.h"

#include <canberra.h>

#include <csignal>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void answer(sound::Answer a)
{
    const char byte = a;
    send(STDIN_FILENO, &byte, 1, MSG_NOSIGNAL);
}

bool stale(int64_t movedAtNs)
{
    return sound::nowNs() - movedAtNs > sound::freshNs;
}

class Player
{
public:
    ~Player() { disconnect(); }

    // At most once a second: a server that is not there now may be at the next beep.
    bool connect()
    {
        const int64_t now = sound::nowNs();
        if (m_lastAttemptNs && now - m_lastAttemptNs < sound::reconnectNs)
            return false;
        m_lastAttemptNs = now;
        if (ca_context_create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
            return false;
        }
        // Names the game to the sound server's mixer; its icon has the desktop file's name.
        ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, "peg ondralo",
                                CA_PROP_APPLICATION_ID, "org.pegondralo.PegOndralo",
                                CA_PROP_APPLICATION_ICON_NAME, "org.pegondralo.PegOndralo",
                                nullptr);
        if (ca_context_open(m_context) != CA_SUCCESS) {
            disconnect();
            return false;
        }
        return true;
    }

    sound::Answer play(int64_t movedAtNs)
    {
        // Two tries: a connection whose server has gone (restarted) fails at
        // once, and a fresh one reaches the new server.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (stale(movedAtNs))
                return sound::Dropped;
            if (!m_context && !connect())
                return sound::Failed;
            if (stale(movedAtNs))
                return sound::Dropped;
            answer(sound::Beginning);
            if (ca_context_play(m_context, 0, CA_PROP_EVENT_ID, "bell", nullptr) == CA_SUCCESS)
                return sound::Played;
            disconnect();
        }
        return sound::Failed;
    }

private:
    void disconnect()
    {
        if (m_context)
            ca_context_destroy(m_context);
        m_context = nullptr;
    }

    ca_context *m_context = nullptr;
    int64_t m_lastAttemptNs = 0;
};

} // namespace

int main()
{
    // Ends with the game, however the game ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Descriptors the game left open are none of the helper's business.
    close_range(3, ~0U, 0);

    Player player;
    player.connect();
    sound::Request request{};
    while (recv(STDIN_FILENO, &request, sizeof request, 0) == sizeof request) {
        // Only the newest request counts: beeps never pile up.
        sound::Request newer{};
        while (recv(STDIN_FILENO, &newer, sizeof newer, MSG_DONTWAIT) == sizeof newer) {
            answer(sound::Dropped);
            request = newer;
        }
        answer(player.play(request.movedAtNs));
        // A server that answered late has just started that beep: the ones asked for
        // meanwhile would follow it at once.
        if (stale(request.movedAtNs)) {
            while (recv(STDIN_FILENO, &newer, sizeof newer, MSG_DONTWAIT) == sizeof newer)
                answer(sound::Dropped);
        }
    }
    // The game has gone.
    return 0;
}
