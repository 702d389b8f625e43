#pragma once

struct ca_context;

// The system beep as the desktop sounds it. On X it rings the X bell, which the
// desktop turns into its alert sound; where the platform has no bell (Wayland) it
// plays the sound theme's "bell" through the sound server. ring() never waits for
// the sound, and without a sound server it stays silent. The offscreen platform
// (the tests) is silent.
class Bell
{
public:
    Bell();
    ~Bell();
    Bell(const Bell &) = delete;
    Bell &operator=(const Bell &) = delete;

    void ring();

private:
    enum class Kind { XBell, SoundTheme, Silent };
    static Kind kindOfPlatform();
    void openSounds();

    const Kind m_kind;
    // Opened at the first ring; null when that failed (no sound server).
    ca_context *m_sounds = nullptr;
    bool m_soundsOpened = false;
};
