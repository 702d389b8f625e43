#pragma once

#include <cstdint>
#include <ctime>

// What the game and its sound helper (peg-ondralo-sound) say to each other
// over a SOCK_SEQPACKET socket, the helper's standard input: one Request per
// message from the game; back for each, in order, one Answer byte, which
// Beginning may precede.
namespace sound {

struct Request
{
    // When the move that beeps was made, on the CLOCK_MONOTONIC clock (the
    // same in both processes), in nanoseconds.
    int64_t movedAtNs;
};

enum Answer : char {
    Beginning = 'b', // not an answer yet: the sound server is being asked to play
    Played = 'p',  // the sound server has started the bell
    Dropped = 'd', // too late to start it, or a newer request came before it began
    Failed = 'f',  // no sound server (or no bell sound) to play it
};

// The sound server is asked to play a beep only within this long of its move.
constexpr int64_t freshNs = 300'000'000;
// A play asked for in time must be answered within this long of its move: later, the sound
// server is taken for stalled, and the request is cut off with the helper. So no beep is
// heard later than this after its move.
constexpr int64_t playAnswerNs = 400'000'000;
// Any request must be answered within this long of its move, connecting included.
constexpr int64_t answerNs = 1'000'000'000;
// At most one attempt to connect to the sound server in this long.
constexpr int64_t reconnectNs = 1'000'000'000;

inline int64_t nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace sound
