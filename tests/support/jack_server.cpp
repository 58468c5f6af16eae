#include "support/jack_server.h"
#include "support/wait_until.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zov_test {

namespace {

// The program's file in the search path, or "".
std::string find_program(const std::string &name)
{
    const char *path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string file = folders.substr(start, end - start) + "/" + name;
        if (access(file.c_str(), X_OK) == 0)
            return file;
        start = end + 1;
    }
    return "";
}

// Runs a program with the arguments, its output discarded; the child dies
// with the test process. Everything the child needs is made before the
// fork: the test process has threads.
pid_t spawn(const std::vector<std::string> &args)
{
    const std::string file = find_program(args[0]);
    if (file.empty())
        return -1;
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(127);
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    execv(file.c_str(), argv.data());
    _exit(127);
}

// The child's exit status; -1 when it was killed.
int wait_for(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ends the child, the hard way when it does not end within the limit.
void end(pid_t pid, std::chrono::seconds limit)
{
    kill(pid, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

jack_server::jack_server() : name_("zovtest-" + std::to_string(getpid()))
{
    // No desktop session to ask for the (dummy) card.
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    // Synchronous: each cycle waits until every client has run in the
    // graph's order. Asynchronously, a client late on a busy machine (no
    // real-time scheduling here) misses its cycle, and the clients after it
    // hear its last block again or one half written: what a recorder heard
    // is then not what was played.
    pid_ = spawn({"jackd", "-n", name_, "-t", "5000", "--no-realtime", "--sync", "-d", "dummy", "-r", "48000", "-p",
                  "256"});
    if (pid_ < 0)
        return;
    pid_t waiter = spawn({"jack_wait", "-s", name_, "-w", "-t", "10"});
    running_ = waiter > 0 && wait_for(waiter) == 0;
}

jack_server::~jack_server()
{
    if (pid_ > 0)
        end(pid_, std::chrono::seconds(10));
}

jack_test_client::jack_test_client(const std::string &name, int inputs, int outputs)
{
    jack_status_t status{};
    client_ = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (!client_)
        return;
    for (int i = 0; i < inputs && i < kMaxPorts; ++i)
        inputs_.push_back(jack_port_register(client_, ("in_" + std::to_string(i + 1)).c_str(),
                                             JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
    for (int i = 0; i < outputs && i < kMaxPorts; ++i)
        outputs_.push_back(jack_port_register(client_, ("out_" + std::to_string(i + 1)).c_str(),
                                              JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
    jack_set_process_callback(client_, process, this);
    if (jack_activate(client_) != 0) {
        jack_client_close(client_);
        client_ = nullptr;
    }
}

jack_test_client::~jack_test_client()
{
    if (client_) {
        jack_deactivate(client_);
        jack_client_close(client_);
    }
}

std::string jack_test_client::name() const
{
    return client_ ? jack_get_client_name(client_) : "";
}

int jack_test_client::process(jack_nframes_t frames, void *arg)
{
    auto *self = static_cast<jack_test_client *>(arg);
    for (size_t i = 0; i < self->outputs_.size(); ++i) {
        auto *out = static_cast<float *>(jack_port_get_buffer(self->outputs_[i], frames));
        const float v = self->values_[i].load();
        for (jack_nframes_t f = 0; f < frames; ++f)
            out[f] = v;
    }
    for (size_t i = 0; i < self->inputs_.size(); ++i) {
        auto *in = static_cast<const float *>(jack_port_get_buffer(self->inputs_[i], frames));
        self->heard_[i].store(frames ? in[0] : 0.0f);
        if (self->record_input_.load(std::memory_order_acquire) == static_cast<int>(i)) {
            size_t n = self->record_count_.load(std::memory_order_relaxed);
            for (jack_nframes_t f = 0; f < frames && n < self->recorded_.size(); ++f)
                self->recorded_[n++] = in[f];
            self->record_count_.store(n, std::memory_order_release);
        }
    }
    self->blocks_.fetch_add(1);
    return 0;
}

void jack_test_client::record(int input, size_t frames)
{
    record_input_.store(-1, std::memory_order_release);
    // The process callback may still be inside a block of the last
    // recording: the buffer changes only once two blocks have passed. A
    // server that stopped cycling leaves no recording.
    const long start = blocks_.load();
    recording_started_ = !client_ || wait_until([&] { return blocks_.load() >= start + 2; });
    if (!recording_started_)
        return;
    recorded_.assign(frames, 0.0f);
    record_count_.store(0, std::memory_order_relaxed);
    record_input_.store(input, std::memory_order_release);
}

std::vector<float> jack_test_client::recording() const
{
    if (!recording_started_ || recorded_.empty() || record_count_.load(std::memory_order_acquire) < recorded_.size())
        return {};
    return recorded_;
}

bool jack_test_client::connect(const std::string &from, const std::string &to)
{
    return client_ && jack_connect(client_, from.c_str(), to.c_str()) == 0;
}

bool jack_test_client::disconnect(const std::string &from, const std::string &to)
{
    return client_ && jack_disconnect(client_, from.c_str(), to.c_str()) == 0;
}

bool jack_test_client::connected(const std::string &from, const std::string &to) const
{
    jack_port_t *port = client_ ? jack_port_by_name(client_, from.c_str()) : nullptr;
    return port && jack_port_connected_to(port, to.c_str());
}

bool jack_test_client::exists(const std::string &port) const
{
    return client_ && jack_port_by_name(client_, port.c_str()) != nullptr;
}

}
