// The touch-remote library's packets: building and serialising a message of
// four arguments (h, d, s, b) against liblo doing the same in the same run
// (target at most 1.5x), and frames a second between two library
// connections over loopback.
#include "hlx_connection.h"
#include "hlx_listener.h"
#include "hlx_log.h"
#include "hlx_osc.h"

#include <benchmark/benchmark.h>
#include <lo/lo.h>

#include <atomic>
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

} // namespace
