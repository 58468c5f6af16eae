// A JACK server of the test process alone (the dummy driver at 48000 Hz and
// 256 frames, synchronous, named zovtest-PID, made the process's default
// server), and a client of it that feeds or records ports. Servers of one
// machine share one registry, and those of other checkouts' tests lose each
// other's clients: a test that starts one is registered in ZOV_JACK_TESTS
// (tests/CMakeLists.txt), which runs it with a registry of its own
// (scripts/with-own-ipc).
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <string>
#include <vector>

#include <sys/types.h>

namespace zov_test {

class jack_server {
public:
    // Starts the server and waits until it takes clients.
    jack_server();
    // Ends it by its pid.
    ~jack_server();
    jack_server(const jack_server &) = delete;
    jack_server &operator=(const jack_server &) = delete;

    bool running() const { return running_; }
    const std::string &name() const { return name_; }

private:
    std::string name_;
    pid_t pid_ = -1;
    bool running_ = false;
};

// A client with input ports in_1.. and output ports out_1..: each output
// plays its value, each input keeps the first sample of its latest block.
class jack_test_client {
public:
    static constexpr int kMaxPorts = 8;

    jack_test_client(const std::string &name, int inputs, int outputs);
    ~jack_test_client();
    jack_test_client(const jack_test_client &) = delete;
    jack_test_client &operator=(const jack_test_client &) = delete;

    bool opened() const { return client_ != nullptr; }
    // Its name on the server.
    std::string name() const;
    // Ports are counted from 0.
    void feed(int output, float value) { values_[output].store(value); }
    float heard(int input) const { return heard_[input].load(); }
    // Blocks processed since the client started.
    long blocks() const { return blocks_.load(); }
    // Records the next frames of an input (main thread; one recording at a
    // time); the samples once all were heard, else none.
    void record(int input, size_t frames);
    std::vector<float> recording() const;

    // Full port names ("client:port").
    bool connect(const std::string &from, const std::string &to);
    bool disconnect(const std::string &from, const std::string &to);
    bool connected(const std::string &from, const std::string &to) const;
    bool exists(const std::string &port) const;

private:
    static int process(jack_nframes_t frames, void *self);

    jack_client_t *client_ = nullptr;
    std::vector<jack_port_t *> inputs_, outputs_;
    std::atomic<float> values_[kMaxPorts] = {};
    std::atomic<float> heard_[kMaxPorts] = {};
    std::atomic<long> blocks_{0};
    std::vector<float> recorded_;
    bool recording_started_ = false; // the main thread's
    std::atomic<int> record_input_{-1};
    std::atomic<size_t> record_count_{0};
};

}
