#include "support/window_manager.h"
#include "support/wait_until.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zov_test {

namespace {

void stop(pid_t &pid)
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

// Reaps a child that ended, forgetting its pid.
bool exited(pid_t &pid)
{
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid)
        pid = -1;
    return pid <= 0;
}

bool accepts_clients(const std::string &name)
{
    Display *d = XOpenDisplay(name.c_str());
    if (d)
        XCloseDisplay(d);
    return d != nullptr;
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

// Two X servers picking a display at the same moment can take each other's
// socket, so that clients of one of them cannot connect: every server the
// tests start (scripts/with-display too) takes this lock until it answers.
class start_lock {
public:
    start_lock() : fd_(open("/tmp/.zov-xvfb-start.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666))
    {
        if (fd_ >= 0)
            flock(fd_, LOCK_EX);
    }
    ~start_lock()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    start_lock(const start_lock &) = delete;
    start_lock &operator=(const start_lock &) = delete;

private:
    int fd_;
};

} // namespace

own_display::own_display()
{
    // A server that fails at start is stopped and started again.
    for (int attempt = 0; attempt < 3 && !ready_; ++attempt) {
        stop(xvfb_);
        ready_ = start();
    }
    if (ready_)
        setenv("DISPLAY", name_.c_str(), 1);
}

bool own_display::start()
{
    start_lock lock;
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    xvfb_ = fork();
    if (xvfb_ == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        // Without -noreset the server starts over each time its last client
        // leaves, and drops a client that connects meanwhile: the probe
        // below is such a last client, the program started next such a one.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
               "-noreset", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
        return false;
    name_ = ":" + number;
    return wait_until([&] { return accepts_clients(name_) || ended(); }, 10000, 20) && !ended();
}

bool own_display::ended()
{
    return exited(xvfb_);
}

own_display::~own_display()
{
    stop(xvfb_);
}

window_manager_display::window_manager_display(const std::string &config)
{
    // A manager that does not appear is stopped and started again, on a
    // fresh server.
    for (int attempt = 0; attempt < 3 && !ready_; ++attempt) {
        stop(openbox_);
        server_.reset();
        start(config);
    }
}

void window_manager_display::start(const std::string &config)
{
    server_ = std::make_unique<own_display>();
    if (!server_->ready())
        return;
    openbox_ = fork();
    if (openbox_ == 0) {
        if (config.empty())
            execlp("openbox", "openbox", "--sm-disable", static_cast<char *>(nullptr));
        else
            execlp("openbox", "openbox", "--sm-disable", "--config-file", config.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    const std::string name = server_->name();
    wait_until([&] { return (ready_ = manager_present(name)) || exited(openbox_) || server_->ended(); }, 20000, 20);
}

bool window_manager_display::caught_up()
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XSync(d, False);
    const bool answered = wait_until([&] {
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char *data = nullptr;
        const bool set = XGetWindowProperty(d, probe, extents, 0, 4, False, XA_CARDINAL, &type, &format, &n, &after,
                                            &data) == Success &&
                         n == 4;
        if (data)
            XFree(data);
        return set;
    });
    XDestroyWindow(d, probe);
    XCloseDisplay(d);
    return answered;
}

window_manager_display::~window_manager_display()
{
    stop(openbox_);
    server_.reset();
}

}
