// An X server of a test's own with a window manager on it: Xvfb picks a
// free display (-displayfd) and openbox manages it; both are stopped by
// their pids. Start it before the toolkit opens the display.
#pragma once

#include <string>
#include <sys/types.h>

namespace zov_test {

class window_manager_display {
public:
    // The openbox configuration file (empty: openbox's own); DISPLAY names
    // the new server.
    explicit window_manager_display(const std::string &config = {});
    ~window_manager_display();
    window_manager_display(const window_manager_display &) = delete;
    window_manager_display &operator=(const window_manager_display &) = delete;

    // True once the window manager announced itself on the root window.
    bool ready() const { return ready_; }

private:
    void start(const std::string &config);

    pid_t xvfb_ = -1;
    pid_t openbox_ = -1;
    bool ready_ = false;
};

}
