/*
 * Setters only store the wanted address, name, port and instance index under their mutexes; the
 * I/O thread compares these with its own copies on each pass and acts on a difference, so no
 * setter touches a socket. Packets reach that thread through the outbound queue, and signals come
 * back through the inbound one, with wake_ prompting a call to take_input_signals. A name leads to
 * a lookup whose result is reported as HostResolved; connecting waits until an address is stored,
 * as update_addr does.
 */
#include "remote_link.h"

#include "frame_reader.h"
#include "http_client.h"
#include "lookup.h"
#include "namespace_reader.h"
#include "ws_client.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <exception>
#include <iostream>
#include <memory>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds client_timeout{5000};
const char *const patcher_path = "/pexo/patchers";
const char *const sets_path = "/pexo/inst/control/sets/";

} // namespace

RemoteLink::RemoteLink(std::function<void()> wake) : wake_(std::move(wake)) {}

RemoteLink::~RemoteLink()
{
    stop();
}

void RemoteLink::start()
{
    io_thread_ = std::thread([this] { handle_io(); });
}

void RemoteLink::stop()
{
    // Nothing sets this back to true, so a stopped link stays stopped.
    running_ = false;
    // Not joinable when start was never called or an earlier stop has joined, so the destructor
    // may call stop again.
    if (io_thread_.joinable())
        io_thread_.join();
}

bool RemoteLink::set_addr(const std::string &addr)
{
    std::lock_guard<std::mutex> lock(address_mutex_);
    addr_str_ = addr;
    // With a name stored, a nonempty address empties the name and gives true; an empty address
    // leaves the name alone and gives false.
    if (addr.empty() || name_str_.empty())
        return false;
    name_str_.clear();
    return true;
}

bool RemoteLink::set_name(const std::string &name)
{
    std::lock_guard<std::mutex> lock(address_mutex_);
    name_str_ = name;
    if (name.empty() || addr_str_.empty())
        return false;
    // The address has to go for the lookup to happen: handle_io would see a stored address differ
    // from its cleared copy and connect there instead.
    addr_str_.clear();
    return true;
}

void RemoteLink::set_port(std::int64_t port)
{
    if (port < 1)
        port = 5678;
    std::lock_guard<std::mutex> lock(address_mutex_);
    // Number and text change under one lock, since port() reads the first and handle_io compares
    // the second.
    port_num_ = port;
    port_str_ = std::to_string(port);
}

void RemoteLink::set_inst(std::int64_t inst)
{
    if (inst < 0)
        inst = 0;
    // Clamped before the cast to int: 3000000000 becomes 2147483647.
    if (inst > INT32_MAX)
        inst = INT32_MAX;
    std::lock_guard<std::mutex> lock(prefix_mutex_);
    if (inst == inst_)
        return;
    inst_ = static_cast<int>(inst);
    // Index 3 gives "/pexo/inst/3". Both members change under one lock, so handle_io copies a
    // prefix that fits the index it saw.
    prefix_ = "/pexo/inst/" + std::to_string(inst_);
}

bool RemoteLink::update_addr(const std::string &host, std::int64_t port)
{
    std::lock_guard<std::mutex> lock(address_mutex_);
    // Unlike set_addr this keeps the name, so a link addressed by name holds both. The address is
    // stored in either case; the result tells of the port alone.
    addr_str_ = host;
    if (port == port_num_)
        return false;
    port_num_ = port;
    port_str_ = std::to_string(port);
    return true;
}

std::string RemoteLink::addr() const
{
    std::lock_guard<std::mutex> lock(address_mutex_);
    return addr_str_;
}

std::string RemoteLink::name() const
{
    std::lock_guard<std::mutex> lock(address_mutex_);
    return name_str_;
}

std::int64_t RemoteLink::port() const
{
    std::lock_guard<std::mutex> lock(address_mutex_);
    return port_num_;
}

int RemoteLink::inst() const
{
    std::lock_guard<std::mutex> lock(prefix_mutex_);
    return inst_;
}

std::string RemoteLink::instance_prefix() const
{
    std::lock_guard<std::mutex> lock(prefix_mutex_);
    return prefix_;
}

void RemoteLink::enqueue_out(Packet packet)
{
    std::lock_guard<std::mutex> lock(outbound_mutex_);
    // The I/O thread is not signalled; it takes the queue at the start of its next pass.
    outbound_queue_.push_back(std::move(packet));
}

void RemoteLink::enqueue_input_signal(InputSignal signal)
{
    {
        std::lock_guard<std::mutex> lock(inbound_mutex_);
        inbound_queue_.push_back(std::move(signal));
    }
    // Called after the lock has ended, so that whatever wake_ runs can take the queue without
    // waiting for this thread.
    wake_();
}

void RemoteLink::enqueue_input_signals(std::vector<InputSignal> signals)
{
    // An empty batch causes no wake-up, as there would be nothing to take.
    if (signals.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(inbound_mutex_);
        for (auto &s : signals)
            inbound_queue_.push_back(std::move(s));
    }
    wake_();
}

std::vector<InputSignal> RemoteLink::take_input_signals()
{
    std::vector<InputSignal> taken;
    std::lock_guard<std::mutex> lock(inbound_mutex_);
    // The swap empties the queue and keeps the lock short. Signals added later bring their own
    // wake_ and go to a later call.
    taken.swap(inbound_queue_);
    return taken;
}

// One pass every 2 ms: hand-over, addressing, reconnect timer, reset, then
// exactly one of lookup, connect, or traffic; then poll the context once.
void RemoteLink::handle_io()
{
    boost::asio::io_context context;
    // A context stops once it runs out of work and then runs no handler until
    // restarted: without the guard, clients started after an idle pass would
    // sit until the reconnect timer's reset.
    auto work = boost::asio::make_work_guard(context);
    int seen_inst;
    std::string prefix;
    {
        std::lock_guard<std::mutex> lock(prefix_mutex_);
        seen_inst = inst_;
        prefix = prefix_;
    }
    // These start empty, so the first pass sees a difference in any case: a stored address is
    // connected to at once, while the port alone leaves connect_wanted false.
    std::string name_copy, addr_copy, port_copy;
    bool lookup_pending = false;
    Clock::time_point lookup_at;
    bool connect_wanted = false;
    // Runs while a connection is wanted but not open; once it passes, the attempt is given up and
    // a new one begins.
    std::optional<Clock::time_point> deadline;
    std::shared_ptr<ws::Client> socket;
    bool opened = false;
    protocol::FetchDue due;
    std::shared_ptr<http::Client> fetch[3]; // instance, patcher list, set list
    const milliseconds reconnect{reconnect_ms};

    while (running_) {
        std::vector<Packet> outbound;
        try {
            {
                // Taken on each pass, connected or not, so packets from a time without a
                // connection do not pile up and go out on the next one.
                std::lock_guard<std::mutex> lock(outbound_mutex_);
                outbound.swap(outbound_queue_);
            }
            auto now = Clock::now();
            bool reset_needed = socket && socket->failed();
            bool connect_now = false;
            // Clears the due times only; fetches already running are ended by the reset further
            // down.
            auto cancel_fetches = [&] { due = protocol::FetchDue(); };
            {
                std::lock_guard<std::mutex> lock(address_mutex_);
                // The second half covers setting the same name again: the text is unchanged, but
                // set_name has emptied the address, so a new lookup is needed.
                if (name_str_ != name_copy ||
                    (!lookup_pending && !name_str_.empty() && addr_str_.empty())) {
                    name_copy = name_str_;
                    if (!name_copy.empty()) {
                        addr_copy.clear();
                        // Brought up to date together with the cleared address, so the comparison
                        // below finds no difference and leaves the new lookup alone.
                        port_copy = port_str_;
                        lookup_pending = true;
                        lookup_at = now;
                        cancel_fetches();
                        deadline.reset();
                        connect_wanted = false;
                        reset_needed = true;
                    } else {
                        lookup_pending = false;
                    }
                }
                if (addr_str_ != addr_copy || port_str_ != port_copy) {
                    addr_copy = addr_str_;
                    port_copy = port_str_;
                    cancel_fetches();
                    if (!addr_copy.empty() && !port_copy.empty()) {
                        deadline = now + reconnect;
                        lookup_pending = false;
                        connect_wanted = true;
                        reset_needed = true;
                        // A new address is tried in this pass instead of at the deadline.
                        connect_now = true;
                    } else {
                        deadline.reset();
                        connect_wanted = false;
                        reset_needed = true;
                    }
                }
                std::lock_guard<std::mutex> prefix_lock(prefix_mutex_);
                if (inst_ != seen_inst) {
                    seen_inst = inst_;
                    prefix = prefix_;
                    // A new index keeps the socket and asks only for the instance's namespace
                    // again, under the new prefix.
                    due.instance = now;
                }
            }

            if (!opened && connect_wanted) {
                if (!deadline) {
                    // There is no deadline just after an open connection was lost, so the first
                    // retry comes 2000 ms later and not at once. An attempt that never opened
                    // still has the deadline set when it began.
                    deadline = now + reconnect;
                } else if (now >= *deadline) {
                    deadline = Clock::now() + reconnect;
                    connect_now = true;
                    reset_needed = true;
                }
            }

            if (reset_needed) {
                bool any = false;
                if (socket) {
                    socket->close();
                    any = true;
                }
                for (auto &f : fetch)
                    if (f) {
                        f->cancel();
                        any = true;
                    }
                if (any) {
                    // Cancelling makes a pending step complete with an error; polling here runs
                    // the handlers that are ready before the clients are let go.
                    context.poll();
                    socket.reset();
                    for (auto &f : fetch)
                        f.reset();
                }
                // Sent only if the connection had been reported as open, so failed attempts are
                // silent and the two reports alternate.
                if (opened) {
                    enqueue_input_signal(ConnectedStatus{false});
                    opened = false;
                }
            } else if (!opened && socket && socket->state() == ws::State::open) {
                enqueue_input_signal(ConnectedStatus{true});
                opened = true;
                // Stops the retry timer for as long as this connection lasts.
                deadline.reset();
            }

            if (lookup_pending) {
                if (now >= lookup_at) {
                    if (auto found = lookup::get_addr(name_copy)) {
                        // The result is not stored here: it goes out as a signal, and the connect
                        // follows in the pass that finds addr_str_ changed.
                        enqueue_input_signal(HostResolved{found->first, found->second});
                        lookup_pending = false;
                    } else {
                        // A miss is asked again after 100 ms, not on each 2 ms pass.
                        lookup_at = now + milliseconds(100);
                    }
                }
            } else if (connect_now) {
                deadline = now + reconnect;
                // The three fetches do not wait for the WebSocket to open; they fall due 10 ms
                // after the connect begins.
                due.instance = due.patchers = due.sets = now + milliseconds(10);
                socket = std::make_shared<ws::Client>(context, client_timeout);
                socket->run(addr_copy, port_copy);
            } else {
                if (socket) {
                    // Messages are read before the fetch slots below, so a due time set by a
                    // reader is acted on in the same pass.
                    while (auto message = socket->try_pop()) {
                        if (auto *bytes = std::get_if<std::vector<std::uint8_t>>(&*message))
                            enqueue_input_signals(protocol::frame_read_binary(bytes->data(), bytes->size(), prefix,
                                                                              due.patchers, now, std::cerr));
                        else
                            enqueue_input_signals(
                                protocol::frame_read_text(std::get<std::string>(*message), prefix, due, now));
                    }
                    // A client still connecting would fail on a write: its
                    // packets are dropped like those of a pass without one.
                    if (socket->state() == ws::State::open)
                        for (auto &packet : outbound)
                            socket->enqueue(std::move(packet));
                }
                // The index ties together due time, client, path and reader: 0 is the instance, 1
                // the patchers, 2 the sets. A change of order must be made in all four.
                std::optional<Clock::time_point> *slots[3] = {&due.instance, &due.patchers, &due.sets};
                for (int i = 0; i < 3; ++i) {
                    auto &slot_due = *slots[i];
                    if (slot_due && now >= *slot_due) {
                        slot_due.reset();
                        // Replacing a fetch still under way only lets go of it here: its pending
                        // handlers keep it alive to its end, and its body is not read.
                        fetch[i] = std::make_shared<http::Client>(context, client_timeout);
                        fetch[i]->run(addr_copy, port_copy, i == 0 ? prefix : i == 1 ? patcher_path : sets_path);
                    } else if (fetch[i]) {
                        if (fetch[i]->failed()) {
                            // A failed fetch is not repeated by itself; it runs again when its due
                            // time is next set, as a reconnect does.
                            fetch[i].reset();
                        } else if (fetch[i]->state() == http::State::done) {
                            std::string body = fetch[i]->body();
                            fetch[i].reset();
                            if (i == 0) {
                                if (auto signals = protocol::namespace_read_instance(body, prefix, std::cerr))
                                    enqueue_input_signals(std::move(*signals));
                            } else if (i == 1) {
                                if (auto signals = protocol::namespace_read_patchers(body, std::cerr))
                                    enqueue_input_signals(std::move(*signals));
                            } else {
                                enqueue_input_signals(protocol::namespace_read_sets(body, std::cerr));
                            }
                        }
                    }
                }
            }
            // Runs the ready handlers without blocking. They all run on this thread, so the
            // clients and the locals above need no lock.
            context.poll();
            std::this_thread::sleep_for(milliseconds(2));
        } catch (const std::exception &e) {
            // Caught inside the loop, because an exception leaving the thread function would end
            // the process.
            std::cerr << "error in io loop " << e.what() << "\n";
        }
    }
    // The ending sends no ConnectedStatus. Handlers that have not run by now are destroyed with
    // the context, uncalled.
    if (socket)
        socket->close();
    for (auto &f : fetch)
        if (f)
            f->cancel();
    socket.reset();
    for (auto &f : fetch)
        f.reset();
    work.reset();
    context.stop();
}
