// relaunch PATH PID: waits (at most 60 s) for the process PID to end, then
// runs PATH in its place. The application starts it before it quits.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <signal.h>
#include <thread>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: relaunch PATH PID\n");
        return 2;
    }
    char *end = nullptr;
    const long pid = std::strtol(argv[2], &end, 10);
    if (!end || *end || pid <= 0) {
        std::fprintf(stderr, "relaunch: bad process id %s\n", argv[2]);
        return 2;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) {
        if (std::chrono::steady_clock::now() > deadline)
            return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    execl(argv[1], argv[1], static_cast<char *>(nullptr));
    std::perror("relaunch");
    return 1;
}
