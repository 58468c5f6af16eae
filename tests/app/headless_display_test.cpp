// A headless run of the zov program opens no display, even where one is
// named: the toolkit's message manager that the audio devices make must not
// lead to the desktop. A display that is some other program's goes away
// with it, and the headless program would quit with it.
#include "support/file_tree.h"
#include "support/log_files.h"
#include "support/program_run.h"
#include "support/quitting_patcher.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A listener where the X library looks first for display :number (the
// abstract socket), on the first number free of any server.
struct fake_display {
    int fd = -1;
    int number = -1;
    fake_display()
    {
        for (int n = 900; n < 1000 && fd < 0; ++n) {
            int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
            std::memcpy(a.sun_path + 1, name.data(), name.size());
            const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            if (bind(s, reinterpret_cast<sockaddr *>(&a), length) == 0 && listen(s, 8) == 0) {
                fd = s;
                number = n;
            } else {
                close(s);
            }
        }
    }
    ~fake_display()
    {
        if (fd >= 0)
            close(fd);
    }
    bool connected() const
    {
        const int c = accept(fd, nullptr, nullptr);
        if (c < 0)
            return false;
        close(c);
        return true;
    }
};

TEST(HeadlessDisplay, a_headless_run_connects_to_no_display)
{
    fake_display display;
    ASSERT_GE(display.fd, 0);
    zov_test::temp_home home;
    const pid_t pid = zov_test::start_program_with_env({"--quit-after", "200"}, home.path(), home / "stdout.txt",
                                                       {"DISPLAY=:" + std::to_string(display.number)});
    ASSERT_GT(pid, 0);
    // The fake server never answers: a program that connects waits for it.
    EXPECT_EQ(zov_test::finish_program(pid, 20000ms), 0);
    EXPECT_FALSE(display.connected());
}

// A new patcher asks the display service for the main display's size:
// headless the service finds none, without asking for the desktop (which
// would connect) and without logging a fault, in the top patcher and in a
// subpatcher alike.
TEST(HeadlessDisplay, a_headless_load_finds_no_display_and_logs_no_fault)
{
    fake_display display;
    ASSERT_GE(display.fd, 0);
    zov_test::temp_home home;
    zov_test::temp_folder logs;
    zov_test::write_file(home / "loads.zovpat", zov_test::quitting_patcher("loaded", "loads", true));
    zov_test::write_file(home / "inner.zovpat", R"({"patcher": {"fileversion": 1, "rect": [0, 0, 200, 200], "boxes": [
        {"box": {"id": "obj-1", "zovclass": "newobj", "text": "p sub", "patching_rect": [10, 10, 60, 20]}},
        {"box": {"id": "obj-2", "zovclass": "newobj", "text": "loadbang", "patching_rect": [10, 40, 60, 20]}},
        {"box": {"id": "obj-3", "zovclass": "newobj", "text": "print inner", "patching_rect": [10, 70, 60, 20]}}],
        "lines": [{"patchline": {"source": ["obj-2", 0], "destination": ["obj-3", 0]}}]}})");
    const std::vector<std::string> env = {"DISPLAY=:" + std::to_string(display.number), "HOME=" + home.path(),
                                          "XDG_DATA_HOME=" + home / ".local/share",
                                          "ZOV_LOG_FOLDER=" + logs.path() + "/"};
    const pid_t pid = zov_test::start_program_with_env({"--quit-after", "0", "loads.zovpat", "inner.zovpat"},
                                                       home.path(), home / "stdout.txt", env);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(zov_test::finish_program(pid, 60000ms), 0);
    EXPECT_EQ(zov_test::read_file(home / "stdout.txt"), "loads: loaded\ninner: bang\nloads: bang\n");
    EXPECT_FALSE(display.connected());
    std::vector<std::string> errors;
    for (const std::string &name : zov_test::folder_entries(logs.path()))
        for (const zov_test::log_line &line : zov_test::read_log(logs / name))
            if (line.level == "error")
                errors.push_back(line.text);
    EXPECT_EQ(errors, std::vector<std::string>{});
}

}
