#include "window/Bell.h"

#include <QApplication>
#include <canberra.h>

Bell::Bell() : m_kind(kindOfPlatform()) {}

Bell::~Bell()
{
    if (m_sounds)
        ca_context_destroy(m_sounds);
}

Bell::Kind Bell::kindOfPlatform()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return Kind::XBell;
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return Kind::Silent;
    return Kind::SoundTheme;
}

void Bell::ring()
{
    switch (m_kind) {
    case Kind::XBell:
        QApplication::beep();
        break;
    case Kind::SoundTheme:
        if (!m_soundsOpened)
            openSounds();
        // Starts the sound and returns; the sound server plays it to the end.
        if (m_sounds)
            ca_context_play(m_sounds, 0, CA_PROP_EVENT_ID, "bell", nullptr);
        break;
    case Kind::Silent:
        break;
    }
}

// Connecting to the sound server costs a few milliseconds: only a game that
// beeps pays it, once. A failed connection is not retried, so a desktop
// without a sound server costs nothing per move and shows nothing.
void Bell::openSounds()
{
    m_soundsOpened = true;
    if (ca_context_create(&m_sounds) != CA_SUCCESS) {
        m_sounds = nullptr;
        return;
    }
    // Names the game to the sound server's mixer; its icon has the desktop file's name.
    const QByteArray appId = QGuiApplication::desktopFileName().toUtf8();
    ca_context_change_props(m_sounds, CA_PROP_APPLICATION_NAME, "peg ondralo",
                            CA_PROP_APPLICATION_ID, appId.constData(),
                            CA_PROP_APPLICATION_ICON_NAME, appId.constData(), nullptr);
    if (ca_context_open(m_sounds) != CA_SUCCESS) {
        ca_context_destroy(m_sounds);
        m_sounds = nullptr;
    }
}
