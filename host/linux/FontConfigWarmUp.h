#pragma once

#include <thread>

// Reads the desktop's font configuration on a thread of its own while the application connects to
// the display and makes its window: the configuration and the font caches are the largest single
// piece of work before the first frame, and the first text would wait for them otherwise. Nothing
// when the toolkit does not use fontconfig in this process.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    // Waits until the configuration has been read (at once when it has).
    void wait();

private:
    std::thread m_thread;
};
