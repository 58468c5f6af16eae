// X servers of a test's own: Xvfb picks a free display (-displayfd), and
// DISPLAY names it from then on; the window-manager form runs openbox on it.
// Each child is stopped by its pid. Start one before the toolkit opens the
// display.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>

namespace zov_test {

// A plain server: no window manager, so windows stay where they are put and
// keys go where the focus was set, whatever other tests do on theirs.
class own_display {
public:
    own_display();
    ~own_display();
    own_display(const own_display &) = delete;
    own_display &operator=(const own_display &) = delete;

    // True once the server accepted a client.
    bool ready() const { return ready_; }
    // ":N".
    const std::string &name() const { return name_; }
    // True when the server process has ended.
    bool ended();

private:
    bool start();

    pid_t xvfb_ = -1;
    std::string name_;
    bool ready_ = false;
};

class window_manager_display {
public:
    // The openbox configuration file (empty: openbox's own).
    explicit window_manager_display(const std::string &config = {});
    ~window_manager_display();
    window_manager_display(const window_manager_display &) = delete;
    window_manager_display &operator=(const window_manager_display &) = delete;

    // True once the window manager announced itself on the root window.
    bool ready() const { return ready_; }
    // Once the manager has handled every request that reached the display
    // before this call (a raise, an activation, a map): it answers a
    // frame-extents request of a window of our own, which it reads after
    // them. False when it did not answer in time.
    static bool caught_up();

private:
    void start(const std::string &config);

    std::unique_ptr<own_display> server_;
    pid_t openbox_ = -1;
    bool ready_ = false;
};

}
