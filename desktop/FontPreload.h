#pragma once

#include <future>
#include <thread>

// Loads the fonts' data on a thread of its own, from construction on: first
// fontconfig's configuration and caches, which need no display, then Qt's
// font database, once fillDatabase() says the QApplication exists. That is
// most of the text's start-up cost. Made before the QApplication, it runs
// while Qt connects to the display and the window is built, so that with two
// cores the start-up takes about the longer of the two, not their sum. The
// font database is safe to use from any thread; a window that needs it
// sooner simply waits for it.
class FontPreload
{
public:
    FontPreload();
    // Waits for the thread; if fillDatabase() was never called, it stops
    // after fontconfig.
    ~FontPreload();
    FontPreload(const FontPreload &) = delete;
    FontPreload &operator=(const FontPreload &) = delete;

    // Call once, right after the QApplication is made.
    void fillDatabase();
    // Returns once all is loaded. Call before the QApplication goes.
    void wait();

private:
    std::promise<bool> m_applicationMade;
    bool m_told = false;
    std::thread m_loader;
};
