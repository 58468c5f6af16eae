// Real X input through the toolkit's event loop: the probe program prints
// the engine context each event of its window runs in.
#include "support/log_files.h"
#include "support/window_manager.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::string probe_program()
{
    const char *bin = std::getenv("ZOV_TEST_BINARY_DIR");
    return std::string(bin ? bin : ".") + "/tests/fixtures/programs/toolkit_probe";
}

// The probe as a child whose standard output is read line by line.
class probe_run {
public:
    explicit probe_run(const std::string &home)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            setenv("HOME", home.c_str(), 1);
            const std::string program = probe_program();
            execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        out_ = fds[0];
    }
    ~probe_run()
    {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            close(out_);
    }

    pid_t pid() const { return pid_; }

    // Later waits look only at the lines read after this call.
    void mark() { from_ = lines_.size(); }

    // Reads lines until one since the mark starts with the prefix; false at
    // the end of output or after a generous wait (the probe is then stuck).
    bool wait_for(const std::string &prefix)
    {
        const auto give_up = std::chrono::steady_clock::now() + 60s;
        for (;;) {
            for (size_t at = from_; at < lines_.size(); ++at)
                if (lines_[at].rfind(prefix, 0) == 0)
                    return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
            if (left <= 0ms || !read_some(static_cast<int>(left.count())))
                return false;
        }
    }

    // The lines seen so far.
    const std::vector<std::string> &lines() const { return lines_; }

    // The exit status once the probe has ended (it reads the rest first).
    int finish()
    {
        while (read_some(60000)) {
        }
        int status = 0;
        if (waitpid(pid_, &status, 0) == pid_)
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }

private:
    bool read_some(int ms)
    {
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0)
            return false;
        char buffer[4096];
        ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        partial_.append(buffer, static_cast<size_t>(n));
        for (size_t nl; (nl = partial_.find('\n')) != std::string::npos; partial_.erase(0, nl + 1))
            lines_.push_back(partial_.substr(0, nl));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
    size_t from_ = 0;
};

void xdotool(const std::string &args)
{
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
}

// Typed keys reach the probe only while it has the focus: on a server of
// its own no other test's window takes it.
std::unique_ptr<zov_test::own_display> s_display;

class toolkit_probe_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_display = std::make_unique<zov_test::own_display>(); }
    static void TearDownTestSuite() { s_display.reset(); }
    void SetUp() override { ASSERT_TRUE(s_display->ready()) << "Xvfb did not start"; }
    zov_test::temp_folder home;
};

TEST_F(toolkit_probe_test, each_event_runs_in_a_user_interface_context_with_its_windows_object)
{
    probe_run probe(home.path());
    ASSERT_GT(probe.pid(), 0);
    ASSERT_TRUE(probe.wait_for("ready"));

    struct step {
        std::string input;
        std::vector<std::string> expected; // in any order, other lines between
    };
    // Keys go to the probe's window whatever else the display shows: it
    // takes the focus first (a window that xdotool names itself would get
    // synthetic events instead of typed ones).
    const std::string window = "search --name \"^toolkit probe$\" ";
    const auto focus = [&] { xdotool(window + "windowfocus --sync %1"); };
    const std::vector<step> steps = {
        {"mousemove 200 150 click 1", {"mouseDown class 2 variant 512 object window"}},
        {"key a", {"keyPressed class 2 variant 768 object window"}},
        // The command runs inside the key press that is its shortcut.
        {"key ctrl+k", {"command class 2 variant 256 object none outer 768"}},
        {"key m", {"keyPressed class 2 variant 768 object window"}},
        {"key Down Return", {"menu class 2 variant 256 object none", "menuaction class 2 variant 256 object none"}},
        {window + "windowmove %1 150 150", {"moved class 2 variant 771 object window"}},
    };
    for (const step &s : steps) {
        SCOPED_TRACE(s.input);
        probe.mark();
        if (s.input.rfind("key ", 0) == 0)
            focus();
        xdotool(s.input);
        for (const std::string &line : s.expected)
            ASSERT_TRUE(probe.wait_for(line)) << "no \"" << line << "\"";
    }
    for (const std::string &line : probe.lines()) {
        if (line.rfind("paint ", 0) == 0) {
            EXPECT_EQ(line, "paint class 2 variant 770 object window");
        }
    }

    focus();
    xdotool("key Escape");
    EXPECT_EQ(probe.finish(), 0);
}

TEST_F(toolkit_probe_test, stops_cleanly_on_sigterm)
{
    probe_run probe(home.path());
    ASSERT_GT(probe.pid(), 0);
    ASSERT_TRUE(probe.wait_for("ready"));
    kill(probe.pid(), SIGTERM);
    EXPECT_EQ(probe.finish(), 0);
}

}
