// What the endpoint tests share: the log captured line by line, OSC
// packets built and read back, and a raw peer over loopback whose accepted
// end an endpoint adopts.
#pragma once

#include "hlx_endpoint.h"
#include "hlx_listener.h"
#include "hlx_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hlx_test {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

inline std::mutex &log_mutex()
{
    static std::mutex m;
    return m;
}
inline std::vector<std::string> &log_lines()
{
    static std::vector<std::string> lines;
    return lines;
}
inline void record_log(int, const char *format, va_list args)
{
    char line[4096];
    vsnprintf(line, sizeof line, format, args);
    std::lock_guard<std::mutex> lock(log_mutex());
    log_lines().push_back(line);
}
inline int logged(const std::string &text)
{
    std::lock_guard<std::mutex> lock(log_mutex());
    int n = 0;
    for (const std::string &l : log_lines())
        n += l.find(text) != std::string::npos;
    return n;
}
inline size_t log_count()
{
    std::lock_guard<std::mutex> lock(log_mutex());
    return log_lines().size();
}
inline void clear_log()
{
    std::lock_guard<std::mutex> lock(log_mutex());
    log_lines().clear();
}

inline Bytes serialize(HLXOSCMessage *m)
{
    size_t length = HLXOSCMessage_GetLength(m);
    Bytes b(length);
    HLXOSCMessage_Serialize(m, b.data(), &length);
    HLXOSCMessage_Release(m);
    return b;
}

inline Bytes bundle_of(const std::vector<HLXOSCMessage *> &messages)
{
    HLXOSCBundle *bundle = HLXOSCBundle_Create(1);
    for (HLXOSCMessage *m : messages) {
        HLXOSCBundle_AddMessage(bundle, m);
        HLXOSCMessage_Release(m);
    }
    size_t length = 0;
    HLXOSCBundle_Serialize(bundle, nullptr, &length);
    Bytes b(length);
    HLXOSCBundle_Serialize(bundle, b.data(), &length);
    HLXOSCBundle_Free(bundle);
    return b;
}

// A call by name or index with integer arguments.
inline HLXOSCMessage *named(const char *name, std::vector<int64_t> args = {})
{
    HLXOSCMessage *m = HLXCreateNamedFunctionCallMsg(name, nullptr);
    for (int64_t a : args)
        HLXOSCMessage_AddInt64(m, a);
    return m;
}
inline HLXOSCMessage *indexed(int64_t index, std::vector<int64_t> args = {})
{
    HLXOSCMessage *m = HLXCreateIndexedFunctionCallMsg(index, nullptr);
    for (int64_t a : args)
        HLXOSCMessage_AddInt64(m, a);
    return m;
}

// A wrapped packet's selector and arguments, for checks.
struct Call {
    std::string name; // empty for an index
    int64_t index = -1;
    std::vector<HLXAtom> args;
    std::vector<std::string> text; // each argument's string, empty for others
    std::string tags;
    Bytes bytes;
};
inline bool parse_call(const Bytes &bytes, Call &call)
{
    call.bytes = bytes;
    HLXOSCMessage *m = HLXOSCMessage_Alloc();
    if (!HLXOSCMessage_WrapAroundData(m, call.bytes.data(), call.bytes.size()) || m->tagCount < 1) {
        HLXOSCMessage_Release(m);
        return false;
    }
    std::vector<HLXAtom> atoms(m->tagCount);
    HLXInitAtomsFromOSC(m, atoms.data(), 0);
    call.tags = m->tags;
    if (atoms[0].tag == 's')
        call.name = atoms[0].value.s;
    else
        call.index = atoms[0].value.i;
    call.args.assign(atoms.begin() + 1, atoms.end());
    call.text.clear();
    for (const HLXAtom &a : call.args)
        call.text.push_back(a.tag == 's' || a.tag == 'S' ? a.value.s : "");
    HLXOSCMessage_Release(m);
    return true;
}

inline std::vector<Bytes> bundle_elements(const Bytes &bytes)
{
    std::vector<Bytes> out;
    HLXOSCBundle_Iterate(
        bytes.data(), bytes.size(),
        [](HLXOSCMessage *element, size_t, void *data) {
            static_cast<std::vector<Bytes> *>(data)->emplace_back(element->packet,
                                                                  element->packet + element->packetLength);
        },
        &out);
    return out;
}

// Packets arriving on a connection, read until a wait runs out.
inline bool read_packet(HLXConnection *c, Bytes &out, int waitMs = 2000, bool udp = false)
{
    for (int i = 0; i < waitMs; ++i) {
        int fromStore = 0;
        HLXByteBuffer *b = udp ? HLXConnection_ReadUDP(c, &fromStore) : HLXConnection_Read(c, &fromStore);
        if (b) {
            out.assign(b->bytes, b->bytes + b->length);
            if (!fromStore)
                HLXByteBuffer_Free(b);
            return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// The next call read whose selector matches (by name or index), skipping others.
inline bool read_call(HLXConnection *c, const std::string &name, int64_t index, Call &call, int waitMs = 2000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    Bytes bytes;
    while (std::chrono::steady_clock::now() < end) {
        if (!read_packet(c, bytes, 50))
            continue;
        if (parse_call(bytes, call) && ((!name.empty() && call.name == name) || (name.empty() && call.index == index)))
            return true;
    }
    return false;
}

inline bool wait_for(const std::function<bool()> &done, int waitMs = 3000)
{
    for (int i = 0; i < waitMs; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

// Listens once; connects raw peers whose accepted ends the test adopts.
struct RawLink {
    HLXListeningConnection *listener = nullptr;
    std::mutex mutex;
    std::vector<HLXConnection *> accepted;
    std::vector<HLXConnection *> peers;

    void open()
    {
        listener = HLXListeningConnection_Create();
        ASSERT_EQ(HLXListeningConnection_Accept(
                      listener,
                      [](HLXConnection *c, void *data) {
                          auto *self = static_cast<RawLink *>(data);
                          std::lock_guard<std::mutex> lock(self->mutex);
                          self->accepted.push_back(c);
                      },
                      this),
                  APR_SUCCESS);
    }
    // The peer's end; the accepted end goes to accepted_end.
    HLXConnection *connect(HLXConnection **accepted_end)
    {
        HLXConnection *peer = HLXConnection_CreateAndConnect("127.0.0.1", listener->address->port, 1000000, nullptr);
        peers.push_back(peer);
        for (int i = 0; i < 2000; ++i) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (accepted.size() == peers.size()) {
                    *accepted_end = accepted.back();
                    return peer;
                }
            }
            std::this_thread::sleep_for(1ms);
        }
        ADD_FAILURE() << "not accepted";
        return peer;
    }
    // Peers close first, so no closing wait stays on the listener's port.
    void close_peers()
    {
        for (HLXConnection *c : peers)
            HLXConnection_Release(c);
        peers.clear();
    }
    void close()
    {
        close_peers();
        HLXListeningConnection_Free(listener);
        listener = nullptr;
    }
};

// The endpoint's owner: counts wake-ups and runs the main-thread loop.
struct Owner {
    std::atomic<int> wakes{0};
    std::atomic<int> events[8] = {};
    // The uid each connection still had when its removal was announced.
    std::mutex removingLock;
    std::vector<int64_t> removingUids;
    static void callback(HLXEndpoint *e, int code, void *data, void *owner)
    {
        auto *self = static_cast<Owner *>(owner);
        if (code >= 0 && code < 8)
            ++self->events[code];
        if (code == HLX_EVENT_REMOVING && e && data) {
            std::lock_guard<std::mutex> hold(self->removingLock);
            self->removingUids.push_back(HLXEndpoint_GetConnectionUID(e, static_cast<HLXConnection *>(data)));
        }
        if (code == HLX_EVENT_PROCESS)
            ++self->wakes;
    }
    // Processes while woken, a bounded number of rounds (calls that keep
    // answering not yet wake the owner again and again); false when nothing
    // was asked for.
    bool pump(HLXEndpoint *e, int64_t budget = 10000)
    {
        bool any = false;
        for (int round = 0; round < 100 && wakes.load() > 0; ++round) {
            --wakes;
            HLXEndpoint_Process(e, budget);
            any = true;
        }
        return any;
    }
};

// The library started with the log captured from level 1.
inline void start_library()
{
    HLXInitialize();
    HLXError_SetLogFunc(record_log);
    HLXError_SetLogLevel(1);
    clear_log();
}
inline void stop_library()
{
    HLXError_SetLogLevel(0);
    HLXError_SetLogFunc(nullptr);
    HLXTerminate();
}

// A running endpoint in the server's place (own uid 0, no pings unless
// asked) and raw peers adopted by it.
struct RunningEndpoint : testing::Test {
    RawLink link;
    Owner owner;
    HLXEndpoint *e = nullptr;
    std::vector<HLXConnection *> peers;
    std::vector<HLXConnection *> adopted;

    void SetUp() override
    {
        start_library();
        link.open();
        e = HLXEndpoint_Create(Owner::callback, &owner);
        e->role = HLX_ROLE_SERVER;
        e->ownUid = 0;
        e->state->ownUid = 0;
        e->sendpings = 0;
        HLXEndpoint_Start(e, 14, 8);
    }
    void TearDown() override
    {
        e->rude = 1;
        link.close_peers();
        // The endpoint's readers see the peers go and remove their ends.
        wait_for([&] {
            owner.pump(e);
            return e->connections->count == 0;
        });
        HLXEndpoint_Free(e);
        link.close();
        stop_library();
    }
    HLXConnection *add_peer()
    {
        HLXConnection *end = nullptr;
        HLXConnection *peer = link.connect(&end);
        HLXEndpoint_AddConnection(e, end);
        HLXConnection_Release(end);
        peers.push_back(peer);
        adopted.push_back(end);
        Call version;
        EXPECT_TRUE(read_call(peer, "HLXSharedCompareVersion", -1, version));
        return peer;
    }
    void send(HLXConnection *peer, const Bytes &bytes) { HLXConnection_Write(peer, bytes.data(), bytes.size()); }
};

} // namespace hlx_test
