#pragma once
// The connection half of a link box: the addressing state, the two queues
// between the engine's threads and the box's I/O thread, and that thread,
// which finds the device, keeps its WebSocket open and fetches its
// namespace. Kernel-free: the box hands in `wake` (its qelem_set), the one
// thing the I/O thread calls outside this class.

#include "input_signal.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class RemoteLink {
public:
    using Packet = std::vector<std::uint8_t>;

    explicit RemoteLink(std::function<void()> wake);
    /// Stops and joins the I/O thread.
    ~RemoteLink();
    RemoteLink(const RemoteLink &) = delete;
    RemoteLink &operator=(const RemoteLink &) = delete;

    /// Starts the I/O thread; called once.
    void start();
    /// Ends the I/O thread at its next pass and joins it.
    void stop();

    /// Stores the address; true when it emptied a set name (the caller notifies).
    bool set_addr(const std::string &addr);
    /// Stores the advertised name; true when it emptied a set address.
    bool set_name(const std::string &name);
    /// Below 1 becomes 5678.
    void set_port(std::int64_t port);
    /// Negative becomes 0; rebuilds the prefix when the index changes.
    void set_inst(std::int64_t inst);
    /// Applies a resolved address; true when the port changed.
    bool update_addr(const std::string &host, std::int64_t port);

    std::string addr() const;
    std::string name() const;
    std::int64_t port() const;
    int inst() const;
    /// "/pexo/inst/" and the index.
    std::string instance_prefix() const;

    /// Any engine thread: one packet for the device.
    void enqueue_out(Packet packet);
    /// I/O thread: signals for the main thread, then one wake-up.
    void enqueue_input_signal(InputSignal signal);
    void enqueue_input_signals(std::vector<InputSignal> signals);
    /// Main thread: everything queued so far, oldest first.
    std::vector<InputSignal> take_input_signals();

    static constexpr std::int64_t reconnect_ms = 2000;

private:
    void handle_io();

    std::atomic<bool> running_{true};
    std::function<void()> wake_;

    mutable std::mutex prefix_mutex_; // after address_mutex_ when both are held
    std::string prefix_ = "/pexo/inst/0";
    int inst_ = 0;

    mutable std::mutex address_mutex_;
    std::string addr_str_;
    std::int64_t port_num_ = 5678;
    std::string port_str_ = "5678";
    std::string name_str_;

    std::mutex inbound_mutex_;
    std::vector<InputSignal> inbound_queue_;
    std::mutex outbound_mutex_;
    std::vector<Packet> outbound_queue_;

    std::thread io_thread_;
};
