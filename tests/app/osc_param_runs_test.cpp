// A patcher run by the zov program with OSC on: a "param" box is set by
// datagrams from oscsend, its changes leave for oscdump, and the OSCQuery
// server started by the patcher's message answers curl. The example that
// only sends has the values its load sets leave for a port.
#include "support/log_files.h"
#include "support/net_helpers.h"
#include "support/path_helpers.h"
#include "support/program_run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::string run(const std::string &command)
{
    return zov_test::command_output(command);
}

int free_tcp_port()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    socklen_t n = sizeof a;
    bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

void replace(std::string &text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// oscdump on a port, its lines kept until it is stopped.
class dump {
public:
    explicit dump(int port)
    {
        // popen's own shell prints its pid and becomes oscdump, a child of ours
        // until pclose: an inner shell would reap an oscdump that failed to
        // bind, and the pid signalled at the end could be another process's.
        pipe_ = popen(("echo $$; exec oscdump -L " + std::to_string(port)).c_str(), "r");
        char line[1024];
        if (pipe_ && fgets(line, sizeof line, pipe_))
            pid_ = std::atoi(line);
        reader_ = std::thread([this] {
            char text[1024];
            while (pipe_ && fgets(text, sizeof text, pipe_)) {
                std::lock_guard<std::mutex> lock(mutex_);
                lines_.emplace_back(text);
            }
        });
    }
    ~dump()
    {
        if (pid_ > 0)
            kill(pid_, SIGTERM);
        reader_.join();
        if (pipe_)
            pclose(pipe_);
    }
    bool heard(const std::string &part)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::string &l : lines_)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }

private:
    FILE *pipe_ = nullptr;
    int pid_ = 0;
    std::thread reader_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST(OscParamRuns, a_param_box_is_set_sent_and_described)
{
    zov_test::temp_home home;
    const int receive = zov_test::free_udp_port();
    const int send = zov_test::free_udp_port();
    const int query = free_tcp_port();
    std::string patcher = zov_test::read_file((zov_test::fixtures_root() / "osc" / "osc_param.zovpat").string());
    replace(patcher, "30461", std::to_string(receive));
    replace(patcher, "30462", std::to_string(send));
    replace(patcher, "30463", std::to_string(query));
    const std::string file = home / "osc_param.zovpat";
    std::ofstream(file) << patcher;

    dump listener(send);
    pid_t pid = zov_test::start_program({"--quit-after", "120000", file}, home.path(), home / "stdout.txt");
    ASSERT_GT(pid, 0);
    const std::string base = "curl -s -m 5 'http://127.0.0.1:" + std::to_string(query);
    const std::string raw = base + "/synth/param/cutoff/raw' | jq -c .VALUE";

    // The server answers once the patcher is loaded.
    ASSERT_TRUE(zov_test::wait_until([&] { return run(raw) == "[0]"; }, 60000))
        << "the program printed:\n" << zov_test::read_file(home / "stdout.txt");
    struct row {
        const char *address;
        const char *value;
        const char *answer;
    };
    const row rows[] = {
        {"/synth/param/cutoff", "25", "[25]"},
        {"/synth/param/cutoff/normalized", "0.5", "[50]"},
        {"/synth/param/cutoff/raw", "1.5", "[1.5]"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.address);
        const std::string message = "oscsend localhost " + std::to_string(receive) + " " + r.address + " f " + r.value;
        EXPECT_TRUE(zov_test::wait_until([&] {
            run(message);
            return run(raw) == r.answer;
        }, 30000));
    }
    EXPECT_TRUE(zov_test::wait_until([&] { return listener.heard("/synth/param/cutoff"); }, 30000));
    EXPECT_EQ(run(base + "/?HOST_INFO' | jq -c '[.NAME, .OSC_TRANSPORT]'"), "[\"Zov\",\"UDP\"]");
    EXPECT_EQ(run(base + "/synth/param/cutoff' | jq -c '[.FULL_PATH, .CONTENTS.longname.VALUE]'"),
              "[\"/synth/param/cutoff\",[\"cutoff\"]]");
    zov_test::finish_program(pid, 1ms);
}

// The float that follows the address's type tag ",f" in a datagram.
std::optional<float> float_at(const std::string &datagram, const std::string &address)
{
    const size_t at = datagram.find(address + std::string(1, '\0'));
    const size_t tag = at == std::string::npos ? at : datagram.find(",f", at + address.size());
    if (tag == std::string::npos || tag + 8 > datagram.size())
        return std::nullopt;
    uint32_t bits = 0;
    std::memcpy(&bits, datagram.data() + tag + 4, 4);
    bits = ntohl(bits);
    float value = 0;
    std::memcpy(&value, &bits, 4);
    return value;
}

TEST(OscParamRuns, the_examples_sending_patcher_sends_the_values_set_at_load)
{
    zov_test::temp_home home;
    zov_test::udp_peer peer;
    ASSERT_TRUE(peer.ok());
    std::string patcher = zov_test::read_file((zov_test::fixtures_root() / "../../examples/osc-send.zovpat").string());
    const std::string port = "\"oscsendudpport\": 9000";
    ASSERT_NE(patcher.find(port), std::string::npos);
    replace(patcher, port, "\"oscsendudpport\": " + std::to_string(peer.port()));
    const std::string file = home / "osc-send.zovpat";
    std::ofstream(file) << patcher;

    pid_t pid = zov_test::start_program({"--quit-after", "120000", file}, home.path(), home / "stdout.txt");
    ASSERT_GT(pid, 0);
    // It receives nothing: only its own load makes the values.
    std::optional<float> cutoff, gain;
    EXPECT_TRUE(zov_test::wait_until([&] {
        if (const auto got = peer.receive(1000)) {
            if (const auto v = float_at(*got, "/synth/param/cutoff"); v && *v != 0)
                cutoff = v;
            if (const auto v = float_at(*got, "/synth/param/gain"); v && *v != 0)
                gain = v;
        }
        return cutoff && gain;
    }, 60000)) << "the program printed:\n" << zov_test::read_file(home / "stdout.txt");
    EXPECT_EQ(cutoff.value_or(0), 25.0f);
    EXPECT_EQ(gain.value_or(0), 0.8f);
    zov_test::finish_program(pid, 1ms);
}

}
