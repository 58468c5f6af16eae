#include "support/window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace zov_test {

namespace {

void stop(pid_t pid)
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

// The manager's check window on the root, as EWMH asks.
bool manager_present(const std::string &name)
{
    Display *d = XOpenDisplay(name.c_str());
    if (!d)
        return false;
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    bool found = false;
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char *data = nullptr;
        found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &n, &after,
                                   &data) == Success &&
                n == 1;
        if (data)
            XFree(data);
    }
    XCloseDisplay(d);
    return found;
}

} // namespace

window_manager_display::window_manager_display(const std::string &config)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    xvfb_ = fork();
    if (xvfb_ == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
               static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
        return;
    const std::string name = ":" + number;
    setenv("DISPLAY", name.c_str(), 1);
    openbox_ = fork();
    if (openbox_ == 0) {
        execlp("openbox", "openbox", "--sm-disable", "--config-file", config.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(ready_ = manager_present(name)) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

window_manager_display::~window_manager_display()
{
    stop(openbox_);
    stop(xvfb_);
}

}
