// Datagrams of 36 bytes per second over loopback: through a udpsender to a
// udpreceiver, beside plain sockets doing the same. Each iteration sends a
// batch with at most a window of datagrams on the way (so the rate is what
// the path carries, not how fast a queue overflows) and ends when the last
// one arrives; datagrams lost on the way are counted as drops.
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/udp.h"

#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int k_batch = 20000;
constexpr size_t k_size = 36;
constexpr long k_window = 128;
constexpr char k_payload[k_size] = "0123456789abcdef0123456789abcdef012";

using clock_type = std::chrono::steady_clock;

void start()
{
    static bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        udp_init();
        return true;
    }();
    (void)started;
}

int free_port()
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

std::atomic<long> s_received{0};
std::atomic<long> s_last_ns{0};

void note_arrival()
{
    s_received.fetch_add(1, std::memory_order_relaxed);
    s_last_ns.store(clock_type::now().time_since_epoch().count(), std::memory_order_relaxed);
}

void count_datagram(t_object *, t_object *)
{
    note_arrival();
}

void *nobox_new(const char *classname, void *a = nullptr, void *b = nullptr, void *c = nullptr)
{
    return object_new_imp(gensym("nobox"), gensym(classname), a, b, c, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Before datagram number sent goes out: waits until fewer than the window
// are on the way, or until nothing arrived for 50 ms (the rest is lost).
// Answers how many are known lost.
long wait_window(long sent, long lost, long window)
{
    long seen = s_received.load();
    auto idle_since = clock_type::now();
    while (sent - lost - s_received.load() >= window) {
        long now = s_received.load();
        if (now != seen) {
            seen = now;
            idle_since = clock_type::now();
        } else if (clock_type::now() - idle_since > std::chrono::milliseconds(50)) {
            return sent - now;
        }
        std::this_thread::yield();
    }
    return lost;
}

// Batches of datagrams sent one by one, with the rate and drops reported.
template <typename Send>
void run_batches(benchmark::State &state, Send send_one)
{
    long sent = 0;
    long received = 0;
    for (auto _ : state) {
        s_received = 0;
        const auto t0 = clock_type::now();
        long lost = 0;
        for (int i = 0; i < k_batch; ++i) {
            lost = wait_window(i, lost, k_window);
            send_one();
        }
        wait_window(k_batch, 0, 1);
        const auto last = clock_type::time_point(clock_type::duration(s_last_ns.load()));
        state.SetIterationTime(std::chrono::duration<double>(last - t0).count());
        sent += k_batch;
        received += s_received.load();
    }
    state.SetItemsProcessed(received);
    state.counters["dropped"] = static_cast<double>(sent - received);
}

void through_udpsender(benchmark::State &state)
{
    start();
    const int port = free_port();
    // Any object serves as the owner: errors are posted for it.
    auto *owner = static_cast<t_object *>(nobox_new("udpdatagram"));
    void *receiver = nobox_new("udpreceiver", reinterpret_cast<void *>(port), reinterpret_cast<void *>(1));
    object_method(receiver, gensym("addclient"), owner, reinterpret_cast<void *>(&count_datagram));
    void *sender = nobox_new("udpsender", owner, gensym("127.0.0.1"), reinterpret_cast<void *>(port));
    t_symbol *dgram = gensym("udpdatagram");
    t_symbol *nobox = gensym("nobox");
    t_symbol *enqueue = gensym("enqueue_dgram");
    t_symbol *copyto = gensym("copyto");
    run_batches(state, [&] {
        void *d = object_new_imp(nobox, dgram, reinterpret_cast<void *>(k_size), nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr);
        object_method(d, copyto, const_cast<char *>(k_payload), reinterpret_cast<void *>(k_size));
        object_method(sender, enqueue, d);
    });
    object_free(sender);
    object_method(receiver, gensym("removeclient"), owner);
    object_free(owner);
}
BENCHMARK(through_udpsender)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void plain_sockets(benchmark::State &state)
{
    int rx = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(rx, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(rx, reinterpret_cast<sockaddr *>(&a), &len);
    int tx = socket(AF_INET, SOCK_DGRAM, 0);
    std::atomic<bool> running{true};
    std::thread reader([&] {
        char buf[65536];
        while (running) {
            pollfd p{rx, POLLIN, 0};
            if (poll(&p, 1, 50) == 1 && recv(rx, buf, sizeof buf, 0) > 0)
                note_arrival();
        }
    });
    run_batches(state, [&] { sendto(tx, k_payload, k_size, 0, reinterpret_cast<sockaddr *>(&a), sizeof a); });
    running = false;
    reader.join();
    close(tx);
    close(rx);
}
BENCHMARK(plain_sockets)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
