// The touch-remote library's packets: building and serialising a message of
// four arguments (h, d, s, b) against liblo doing the same in the same run
// (target at most 1.5x), frames a second between two library connections
// over loopback, the bytes a server writes for a burst of parameter changes
// against the same changes in plain 10 ms bundles (target at most 1.2x),
// a call's round trip through a server, and how soon a server serves new
// devices after a crowd dropped at once.
#include "hlx_connection.h"
#include "hlx_endpoint.h"
#include "hlx_listener.h"
#include "hlx_log.h"
#include "hlx_osc.h"
#include "hlx_server.h"
#include "hlx_state.h"

#include <benchmark/benchmark.h>
#include <lo/lo.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <thread>
#include <vector>

namespace {

const uint8_t blob_bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void halyx_message(benchmark::State &state)
{
    uint8_t buffer[256];
    for (auto _ : state) {
        HLXOSCMessage *m = HLXOSCMessage_CreateMutable(nullptr);
        HLXOSCMessage_AddInt64(m, 123456789);
        HLXOSCMessage_AddDouble(m, 0.25);
        HLXOSCMessage_AddString(m, "parameter");
        HLXOSCMessage_AddBlob(m, blob_bytes, sizeof blob_bytes);
        size_t n = sizeof buffer;
        HLXOSCMessage_Serialize(m, buffer, &n);
        benchmark::DoNotOptimize(buffer);
        HLXOSCMessage_Release(m);
    }
}
BENCHMARK(halyx_message);

void liblo_message(benchmark::State &state)
{
    uint8_t buffer[256];
    for (auto _ : state) {
        lo_message m = lo_message_new();
        lo_blob b = lo_blob_new(sizeof blob_bytes, blob_bytes);
        lo_message_add_int64(m, 123456789);
        lo_message_add_double(m, 0.25);
        lo_message_add_string(m, "parameter");
        lo_message_add_blob(m, b);
        size_t n = sizeof buffer;
        lo_message_serialise(m, "/", buffer, &n);
        benchmark::DoNotOptimize(buffer);
        lo_blob_free(b);
        lo_message_free(m);
    }
}
BENCHMARK(liblo_message);

// Frames of one 4-argument message written on one connection and read on
// the other end, as fast as the reader takes them.
void loopback_frames(benchmark::State &state)
{
    HLXInitialize();
    std::atomic<HLXConnection *> accepted{nullptr};
    HLXListeningConnection *l = HLXListeningConnection_Create();
    HLXListeningConnection_Accept(
        l, [](HLXConnection *c, void *data) { static_cast<std::atomic<HLXConnection *> *>(data)->store(c); },
        &accepted);
    HLXConnection *client = HLXConnection_CreateAndConnect("127.0.0.1", l->address->port, 1000000, nullptr);
    while (!accepted.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    HLXConnection *server = accepted.load();
    HLXOSCMessage *m = HLXOSCMessage_CreateMutable(nullptr);
    HLXOSCMessage_AddInt64(m, 1);
    HLXOSCMessage_AddDouble(m, 0.5);
    HLXOSCMessage_AddString(m, "value");
    HLXOSCMessage_AddBlob(m, blob_bytes, sizeof blob_bytes);
    std::vector<uint8_t> packet(HLXOSCMessage_GetLength(m));
    size_t n = packet.size();
    HLXOSCMessage_Serialize(m, packet.data(), &n);
    HLXOSCMessage_Release(m);
    for (auto _ : state) {
        HLXConnection_Write(client, packet.data(), packet.size());
        HLXByteBuffer *frame = nullptr;
        while (!(frame = HLXConnection_Read(server, nullptr)))
            ;
        HLXByteBuffer_Free(frame);
    }
    state.SetItemsProcessed(state.iterations());
    HLXListeningConnection_Free(l);
    HLXConnection_Release(client);
    HLXConnection_Release(server);
    HLXTerminate();
}
BENCHMARK(loopback_frames)->UseRealTime();

// A server endpoint with one object and one parameter, and a bare peer
// connected to it; the bench thread is the server's main thread.
struct ServerRig {
    std::atomic<int> wakes{0};
    HLXEndpoint *server = nullptr;
    HLXConnection *peer = nullptr;
    int64_t param = -1;
    static inline std::atomic<int64_t> value{0};

    ServerRig()
    {
        HLXInitialize();
        server = HLXEndpoint_CreateServer(
            "Bench", "_mobilezov",
            [](HLXEndpoint *, int code, void *, void *owner) {
                if (code == HLX_EVENT_PROCESS)
                    ++static_cast<ServerRig *>(owner)->wakes;
            },
            this);
        server->sendpings = 0;
        server->rude = 1;
        HLXEndpoint_StartServer(server);
        int64_t obj = -1;
        HLXState_CreateObject(server->state, 0, "obj", "o", nullptr, &obj);
        HLXState_CreateParameter(
            server->state, obj, "param", "p", [](HLXState *, HLXStateNode *, HLXStateNode *, void *) { return 1; },
            [](HLXState *, HLXStateNode *, HLXStateNode *, int32_t, HLXAtom *atoms) {
                HLXAtom_SetInt(&atoms[0], value);
            },
            nullptr, 0, nullptr, &param);
        peer = HLXConnection_CreateAndConnect("127.0.0.1", HLXEndpoint_GetServerPort(server), 1000000, nullptr);
        while (server->connections->count == 0)
            pump();
        drain(std::chrono::milliseconds(100)); // the handshake
    }
    ~ServerRig()
    {
        HLXConnection_Release(peer);
        while (server->connections->count != 0)
            pump();
        HLXEndpoint_FreeServer(server);
        HLXTerminate();
    }
    void pump()
    {
        while (wakes.load() > 0) {
            --wakes;
            HLXEndpoint_Process(server, 10000);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    // One frame from the server, or none yet.
    bool read(std::vector<uint8_t> &out)
    {
        int fromStore = 0;
        HLXByteBuffer *b = HLXConnection_Read(peer, &fromStore);
        if (!b)
            return false;
        out.assign(b->bytes, b->bytes + b->length);
        if (!fromStore)
            HLXByteBuffer_Free(b);
        return true;
    }
    void drain(std::chrono::milliseconds time)
    {
        std::vector<uint8_t> frame;
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            pump();
            while (read(frame)) {
            }
        }
    }
};

struct ModifiedCount {
    size_t messages = 0;
    size_t bytes = 0;
};

void wire_bytes(benchmark::State &state)
{
    ServerRig rig;
    constexpr size_t changes = 1000;
    size_t wire = 0, bundles = 0;
    ModifiedCount modified;
    for (auto _ : state) {
        // One change every 100 us: about ten bundles' worth.
        for (size_t i = 0; i < changes; ++i) {
            ServerRig::value = (int64_t)i + 1;
            HLXState_Notify(rig.server->state, rig.param);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        std::vector<uint8_t> frame;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (modified.messages < changes && std::chrono::steady_clock::now() < end) {
            rig.pump();
            while (rig.read(frame)) {
                wire += 4 + frame.size(); // the length prefix and the packet
                if (frame.size() < 8 || std::memcmp(frame.data(), "#bundle", 8) != 0)
                    continue;
                ++bundles;
                HLXOSCBundle_Iterate(
                    frame.data(), frame.size(),
                    [](HLXOSCMessage *element, size_t, void *data) {
                        auto *count = static_cast<ModifiedCount *>(data);
                        if (element->tagCount < 1)
                            return;
                        std::vector<HLXAtom> atoms(element->tagCount);
                        HLXInitAtomsFromOSC(element, atoms.data(), 0);
                        if (atoms[0].tag != 'h' || atoms[0].value.i != HLX_SHARED_NODE_MODIFIED)
                            return;
                        ++count->messages;
                        count->bytes += HLXOSCMessage_GetLength(element);
                    },
                    &modified);
            }
        }
    }
    // The same messages in as many plain bundles: "#bundle", the time tag,
    // and a size before each element.
    const size_t reference = bundles * 16 + modified.messages * 4 + modified.bytes;
    state.counters["modified"] = (double)modified.messages;
    state.counters["bundles"] = (double)bundles;
    state.counters["wire_bytes"] = (double)wire;
    state.counters["reference_bytes"] = (double)reference;
    state.counters["ratio"] = reference ? (double)wire / (double)reference : 0;
}
BENCHMARK(wire_bytes)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A resynchronisation at another sequence: the server answers with its own.
void round_trip(benchmark::State &state)
{
    ServerRig rig;
    HLXAtom sequence;
    HLXAtom_SetInt(&sequence, (int64_t)rig.server->state->sequence + 5);
    std::vector<uint8_t> packet, frame;
    {
        HLXOSCMessage *m = HLXCreateNamedFunctionCallMsg("HLXSharedResynchronize", nullptr);
        HLXAddArgsToMsg(m, 1, &sequence, 0);
        packet.resize(HLXOSCMessage_GetLength(m));
        size_t n = packet.size();
        HLXOSCMessage_Serialize(m, packet.data(), &n);
        HLXOSCMessage_Release(m);
    }
    for (auto _ : state) {
        HLXConnection_Write(rig.peer, packet.data(), packet.size());
        while (!rig.read(frame)) {
            while (rig.wakes.load() > 0) {
                --rig.wakes;
                HLXEndpoint_Process(rig.server, 10000);
            }
        }
    }
}
BENCHMARK(round_trip)->UseRealTime()->Unit(benchmark::kMicrosecond);

int set_size(HLXEndpoint *e)
{
    apr_thread_rwlock_rdlock(e->connections->lock);
    const int n = e->connections->count;
    apr_thread_rwlock_unlock(e->connections->lock);
    return n;
}

// A crowd of devices connected to a server drops at once, and a new wave
// of five connects: the time from the drop until the fifth new device has
// its first frame from the server (the version it sends on adopting one).
// Removing the dropped devices must not hold the server (target: under a
// second for 150). With a second argument of 0 the main thread runs the
// queued calls back to back; with N it runs one call a turn and turns every
// N microseconds, as the program's main loop does, which has its own work
// between the deferred removals.
void dropped_crowd(benchmark::State &state)
{
    const int crowd = static_cast<int>(state.range(0));
    const auto turn = std::chrono::microseconds(state.range(1));
    HLXInitialize();
    // Past the hundred ports from 2337 the devices' datagram sockets stay
    // unbound, which the log would report for each.
    HLXError_SetLogFunc([](int, const char *, va_list) {});
    HLXEndpoint *server = HLXEndpoint_CreateServer("Bench", "_mobilezov", nullptr, nullptr);
    server->sendpings = 0;
    server->rude = 1;
    HLXEndpoint_StartServer(server);
    const int port = HLXEndpoint_GetServerPort(server);
    auto connect = [&] { return HLXConnection_CreateAndConnect("127.0.0.1", (apr_port_t)port, 1000000, nullptr); };
    auto settle = [&](int count) {
        while (set_size(server) != count)
            HLXEndpoint_Process(server, 10000);
    };
    for (auto _ : state) {
        std::vector<HLXConnection *> peers;
        for (int i = 0; i < crowd; ++i)
            peers.push_back(connect());
        settle(crowd);
        const auto begin = std::chrono::steady_clock::now();
        for (HLXConnection *c : peers)
            HLXConnection_Release(c);
        std::vector<HLXConnection *> wave;
        for (int i = 0; i < 5; ++i)
            wave.push_back(connect());
        std::vector<bool> served(wave.size(), false);
        size_t count = 0;
        while (count < wave.size()) {
            HLXEndpoint_Process(server, turn.count() ? 1 : 10000);
            std::this_thread::sleep_for(turn);
            for (size_t i = 0; i < wave.size(); ++i) {
                int fromStore = 0;
                if (served[i])
                    continue;
                if (HLXByteBuffer *frame = HLXConnection_Read(wave[i], &fromStore)) {
                    HLXByteBuffer_Free(frame);
                    served[i] = true;
                    ++count;
                }
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        for (HLXConnection *c : wave)
            HLXConnection_Release(c);
        settle(0);
    }
    HLXEndpoint_FreeServer(server);
    HLXError_SetLogFunc(nullptr);
    HLXTerminate();
}
BENCHMARK(dropped_crowd)->Args({150, 0})->Args({150, 2000})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
