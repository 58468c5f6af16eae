// A DNS-SD daemon of the test program's own: network and mount namespaces,
// a veth pair (10.77.0.1 and 10.77.0.2) and loopback, a system bus and an
// avahi daemon under a private /run, and a private /etc/hosts naming the
// daemon's host, so that a test never touches the machine's interfaces or
// daemons. Added as a GoogleTest environment, set up before any thread
// exists (namespaces are per thread); `why_not` says why a test must skip.
#pragma once

#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zov_test {

// A program in the foreground, its output to $ZOV_DAEMON_LOG or nowhere,
// ended with the test even when the test dies.
inline pid_t spawn_quiet(std::vector<std::string> args)
{
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const char *log = getenv("ZOV_DAEMON_LOG");
        const int out = open(log ? log : "/dev/null", O_RDWR | O_CREAT | O_APPEND, 0644);
        dup2(out, 0);
        dup2(out, 1);
        dup2(out, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

inline void stop_process(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

class DnssdNamespace : public testing::Environment {
public:
    static inline std::string why_not;
    static inline std::string host; // the daemon's host name, "x.local"

    void SetUp() override { why_not = enter(); }
    void TearDown() override
    {
        stop_process(avahi);
        stop_process(bus);
    }

private:
    pid_t bus = -1, avahi = -1;

    static bool exists(const char *path)
    {
        struct stat st;
        return stat(path, &st) == 0;
    }
    static bool wait_exists(const char *path)
    {
        for (int i = 0; i < 5000; ++i) {
            if (exists(path))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return exists(path);
    }

    // The daemon's state over the bus is "running" (2).
    static bool server_running()
    {
        FILE *reply = popen("dbus-send --system --print-reply=literal --dest=org.freedesktop.Avahi / "
                            "org.freedesktop.Avahi.Server.GetState 2>/dev/null",
                            "r");
        if (!reply)
            return false;
        std::string text;
        char buffer[128];
        while (std::fgets(buffer, sizeof buffer, reply))
            text += buffer;
        pclose(reply);
        return text.find("int32 2") != std::string::npos;
    }

    std::string enter()
    {
        if (geteuid() != 0)
            return "needs root for its own namespaces";
        if (!exists("/usr/sbin/avahi-daemon") || !exists("/usr/bin/dbus-daemon"))
            return "avahi-daemon or dbus-daemon is not installed";
        if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0)
            return "no namespaces here";
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return "the mounts cannot be made private";
        for (const char *dir : {"/run/dbus", "/run/avahi-daemon"}) {
            mkdir(dir, 0755);
            if (mount("tmpfs", dir, "tmpfs", 0, "mode=0755") != 0)
                return std::string("cannot mount a private ") + dir;
        }
        if (std::system("ip link set lo up && ip link add zvns0 type veth peer name zvns1 && "
                        "ip addr add 10.77.0.1/24 dev zvns0 && ip addr add 10.77.0.2/24 dev zvns1 && "
                        "ip link set zvns0 up && ip link set zvns1 up") != 0)
            return "the veth pair cannot be made";
        char name[256] = {};
        gethostname(name, sizeof name - 1);
        host = std::string(name) + ".local";
        const std::string hosts = "/tmp/zov-dnssd-hosts-" + std::to_string(getpid());
        // The plain name for a server's self-test, the ".local" one for the
        // host a resolution names.
        std::ofstream(hosts) << "127.0.0.1 localhost " << name << " " << host << " " << host << ".\n";
        const bool hosts_mounted = mount(hosts.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) == 0;
        unlink(hosts.c_str());
        if (!hosts_mounted)
            return "cannot name the host";
        bus = spawn_quiet({"dbus-daemon", "--system", "--nofork", "--nopidfile"});
        if (!wait_exists("/run/dbus/system_bus_socket"))
            return "the system bus did not start";
        avahi = spawn_quiet({"avahi-daemon", "--no-chroot", "--no-rlimits", "--no-drop-root", "--no-proc-title"});
        if (!wait_exists("/run/avahi-daemon/socket"))
            return "the avahi daemon did not start";
        // The socket comes before the daemon has claimed its host name, and
        // until then it refuses registrations: on a loaded machine, the
        // first test's.
        if (!wait_until(server_running, 60000, 20))
            return "the avahi daemon did not come up";
        return {};
    }
};

} // namespace zov_test
