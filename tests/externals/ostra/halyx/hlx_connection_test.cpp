// Connections against a raw socket peer written here: frames in pieces,
// several in one read, early closes and resets, a peer that reads nothing
// (the flush thread takes over), UDP both ways, and port binding.
#include "hlx_connection.h"
#include "hlx_log.h"
#include "hlx_osc.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Guards the captured log: record appends under it and log_text copies under it, so a line logged
// on another thread can't be read half appended.
std::mutex log_mutex;
std::string logged;
void record(int, const char *format, va_list args)
{
    // A line longer than 69999 characters is cut off here, still terminated, so a check on a
    // longer text would see only its beginning.
    char line[70000];
    vsnprintf(line, sizeof line, format, args);
    std::lock_guard<std::mutex> lock(log_mutex);
    logged += line;
}

std::string log_text()
{
    std::lock_guard<std::mutex> lock(log_mutex);
    return logged;
}

// Builds what travels over TCP for one packet: a four-byte length, highest byte first, then the
// packet. The length counts the packet alone, so 262144 bytes go out as 00 04 00 00 followed by
// the data.
std::vector<uint8_t> frame(const std::string &packet)
{
    const uint32_t n = static_cast<uint32_t>(packet.size());
    std::vector<uint8_t> out(4 + packet.size());
    // The shift runs 24, 16, 8, 0, which fixes the byte order whatever the machine's own is: a
    // length of 300 gives 0, 0, 1, 44.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(n >> (24 - 8 * i));
    std::memcpy(out.data() + 4, packet.data(), packet.size());
    return out;
}

// Serializes an OSC message holding one 64-bit integer. Tests pass different values to get packets
// they can tell apart by content.
std::string message(int64_t value)
{
    HLXOSCMessage *m = HLXOSCMessage_CreateMutable(nullptr);
    HLXOSCMessage_AddInt64(m, value);
    std::string bytes(HLXOSCMessage_GetLength(m), '\0');
    // Serialize takes the size by pointer, so it needs a variable of its own; the string keeps the
    // length it was created with.
    size_t n = bytes.size();
    HLXOSCMessage_Serialize(m, bytes.data(), &n);
    HLXOSCMessage_Release(m);
    return bytes;
}

// One connection under test, c, joined to a plain socket, peer, that the tests drive by hand. A
// test that closes peer itself must set it to -1, or TearDown would close that descriptor number a
// second time, perhaps after something else got it.
struct hlx_connection : testing::Test {
    int listener = -1;
    int peer = -1;
    HLXConnection *c = nullptr;

    void SetUp() override
    {
        HLXInitialize();
        HLXError_SetLogFunc(record);
        HLXError_SetLogLevel(1);
        logged.clear();
        listener = socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, so the system picks a free one; getsockname below writes it back
        // into the same structure, where the connect call reads it.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        ASSERT_EQ(listen(listener, 4), 0);
        socklen_t len = sizeof a;
        getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
        apr_status_t status = 0;
        // The system completes the connection into the listen backlog, so connecting before accept
        // on the same thread doesn't deadlock.
        c = HLXConnection_CreateAndConnect("127.0.0.1", ntohs(a.sin_port), 1000000, &status);
        ASSERT_NE(c, nullptr) << status;
        peer = accept(listener, nullptr, nullptr);
        ASSERT_GE(peer, 0);
    }
    void TearDown() override
    {
        // googletest runs TearDown even when an assertion in SetUp failed, so c may still be null
        // here and peer still -1.
        if (c)
            HLXConnection_Release(c);
        if (peer >= 0)
            close(peer);
        close(listener);
        HLXError_SetLogLevel(0);
        // Detached only after the connection is released, so whatever the release logs still goes
        // to record.
        HLXError_SetLogFunc(nullptr);
        HLXTerminate();
    }

    // Reads until a frame arrives, at most ten seconds (a loaded machine).
    std::string read_frame(int *fromStore = nullptr)
    {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < until) {
            int store = 0;
            if (HLXByteBuffer *b = HLXConnection_Read(c, &store)) {
                // Copied before the buffer is handed back, because its bytes may be reused or
                // freed after that.
                std::string out(reinterpret_cast<char *>(b->bytes), b->length);
                if (fromStore)
                    *fromStore = store;
                // The flag set by Read decides who owns the buffer: one lent by the store goes
                // back to the store, any other is freed. Mixing the two up would free memory that
                // belongs to the store.
                if (store)
                    HLXPreallocatedStore_ReturnBuffer(c->store);
                else
                    HLXByteBuffer_Free(b);
                return out;
            }
            // Relies on the order of the status values, with broken and closed at the top. It is
            // checked after the read, so a frame that was delivered is returned before the status
            // is looked at.
            if (HLXConnection_GetStatus(c) >= HLX_CONNECTION_BROKEN)
                break;
            std::this_thread::sleep_for(1ms);
        }
        // Empty means no frame came. It can't be confused with a real one, since a frame of length
        // zero breaks the connection.
        return "";
    }

    // The assertion leaves only this helper, not the calling test, which runs on after a short
    // send with the failure recorded.
    void send_raw(const void *bytes, size_t n) { ASSERT_EQ(send(peer, bytes, n, 0), static_cast<ssize_t>(n)); }

    // What the raw peer receives within the time, all of it.
    std::vector<uint8_t> receive_raw(size_t want, std::chrono::milliseconds within = 20000ms)
    {
        std::vector<uint8_t> out;
        const auto until = std::chrono::steady_clock::now() + within;
        uint8_t buffer[65536];
        while (out.size() < want && std::chrono::steady_clock::now() < until) {
            // Neither an error nor the end of the stream stops the loop, so both use up the
            // remaining time. The last read may also bring more than want, which lets callers
            // notice surplus bytes by comparing sizes.
            const ssize_t n = recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                out.insert(out.end(), buffer, buffer + n);
            else
                std::this_thread::sleep_for(1ms);
        }
        return out;
    }

    // Reads while it waits, since it is reading that discovers a closed peer, a reset or a bad
    // length. What Read returns is dropped, so this suits only tests that expect no frame. The
    // status must match exactly: closed doesn't satisfy a wait for broken.
    bool wait_for_status(int status)
    {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (HLXConnection_GetStatus(c) != status && std::chrono::steady_clock::now() < until) {
            HLXConnection_Read(c, nullptr);
            std::this_thread::sleep_for(1ms);
        }
        return HLXConnection_GetStatus(c) == status;
    }
};

TEST_F(hlx_connection, frames_assemble_from_pieces_and_part_at_their_ends)
{
    const std::string a = message(1), b = message(2);
    const std::vector<uint8_t> fa = frame(a);
    // Only half of the four-byte length, so the reader can't yet know how long the frame is and
    // has to keep the two bytes between calls.
    send_raw(fa.data(), 2);
    EXPECT_EQ(HLXConnection_Read(c, nullptr), nullptr);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(HLXConnection_Read(c, nullptr), nullptr);
    send_raw(fa.data() + 2, 2);
    send_raw(fa.data() + 4, fa.size() - 4);
    EXPECT_EQ(read_frame(), a);

    std::vector<uint8_t> both = frame(a);
    const std::vector<uint8_t> fb = frame(b);
    both.insert(both.end(), fb.begin(), fb.end());
    // Both frames go out in one send, so the read that returns the first must leave the second
    // one's bytes for the next call.
    send_raw(both.data(), both.size());
    EXPECT_EQ(read_frame(), a);
    EXPECT_EQ(read_frame(), b);
    EXPECT_EQ(HLXConnection_GetStatus(c), HLX_CONNECTION_RUNNING);
}

TEST_F(hlx_connection, frames_come_from_the_store_when_it_can_lend)
{
    // Buffers of 64 bytes: the small message fits and is lent from the store, while the 100-byte
    // packet has to come from elsewhere.
    HLXPreallocatedStore *store = HLXPreallocatedStore_Create(64, 2);
    HLXConnection_SetPreallocatedStore(c, store);
    const std::string small = message(3), big(100, 'x');
    std::vector<uint8_t> f = frame(small);
    // Half a frame, then the store changes under it: the bytes move along.
    send_raw(f.data(), 8);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(HLXConnection_Read(c, nullptr), nullptr);
    // The eight bytes already sent are the length and the first four of the packet. Setting the
    // store again at this point must not lose them, or the rest would be read as the start of a
    // new frame.
    HLXConnection_SetPreallocatedStore(c, store);
    send_raw(f.data() + 8, f.size() - 8);
    int fromStore = 0;
    EXPECT_EQ(read_frame(&fromStore), small);
    EXPECT_EQ(fromStore, 1);
    f = frame(big);
    send_raw(f.data(), f.size());
    EXPECT_EQ(read_frame(&fromStore), big);
    EXPECT_EQ(fromStore, 0) << "larger than the store's buffers";
    // Detached before it is freed, because the connection lives on until TearDown and would
    // otherwise keep pointing at freed memory.
    HLXConnection_SetPreallocatedStore(c, nullptr);
    HLXPreallocatedStore_Free(store);
}

TEST_F(hlx_connection, a_closing_peer_breaks_the_connection_with_eof_and_keeps_the_first_error)
{
    close(peer);
    peer = -1;
    ASSERT_TRUE(wait_for_status(HLX_CONNECTION_BROKEN));
    EXPECT_NE(log_text().find("HLXConnection_Read: Socket reached EOF 70014\n"), std::string::npos) << log_text();
    EXPECT_EQ(c->errorCode, APR_EOF);
    EXPECT_STREQ(c->errorText, "Socket reached EOF");
    // On a broken connection Write returns the connection's status rather than an APR error code,
    // and Read returns null.
    EXPECT_EQ(HLXConnection_Write(c, "x", 1), HLX_CONNECTION_BROKEN);
    EXPECT_EQ(HLXConnection_Read(c, nullptr), nullptr);
    // Closing the sockets makes it closed, the first error still readable.
    HLXConnection_CloseSockets(c);
    EXPECT_EQ(HLXConnection_GetStatus(c), HLX_CONNECTION_CLOSED);
    EXPECT_EQ(c->errorCode, APR_EOF);
}

TEST_F(hlx_connection, a_reset_says_so_and_a_quiet_connection_logs_nothing)
{
    // Lingering switched on with a time of zero makes close send a reset instead of the usual
    // orderly end of stream.
    linger l{1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    c->quiet = 1;
    close(peer);
    peer = -1;
    ASSERT_TRUE(wait_for_status(HLX_CONNECTION_BROKEN));
    EXPECT_STREQ(c->errorText, "Socket connection reset, aborting");
    EXPECT_EQ(log_text().find("HLXConnection_Read"), std::string::npos) << log_text();
}

// Writing on to a peer that has gone breaks the connection (its system
// answers the first bytes with a reset); it must not raise the signal that
// ends the process (nothing here ignores it).
TEST_F(hlx_connection, writing_to_a_peer_that_has_gone_breaks_the_connection_and_the_process_lives_on)
{
    close(peer);
    peer = -1;
    const std::string packet = message(7);
    const auto until = std::chrono::steady_clock::now() + 10s;
    // Nothing reads in this loop, so it is the write path that has to notice the loss. A single
    // write may still succeed, as the system accepts the bytes before the reset comes back.
    while (c->status < HLX_CONNECTION_BROKEN && std::chrono::steady_clock::now() < until) {
        HLXConnection_Write(c, packet.data(), packet.size());
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_GE(HLXConnection_GetStatus(c), HLX_CONNECTION_BROKEN);
}

TEST_F(hlx_connection, frame_lengths_of_zero_or_beyond_the_limit_break_the_connection)
{
    // Zero, and one byte past 64 MiB: 67108865, sent as 04 00 00 01.
    for (const uint32_t length : {0u, 64u * 1024 * 1024 + 1}) {
        // Each length breaks its connection, so each needs a fresh one. The fixture has already
        // set one up, which is why tearing down comes first; the framework's own TearDown handles
        // the last.
        TearDown();
        SetUp();
        const uint8_t header[4] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                                   uint8_t(length)};
        // No packet bytes follow, so the length has to be refused on the header alone.
        send_raw(header, 4);
        ASSERT_TRUE(wait_for_status(HLX_CONNECTION_BROKEN)) << length;
        EXPECT_STREQ(c->errorText, "Frame length out of range");
    }
}

TEST_F(hlx_connection, after_closing_reads_find_the_socket_closed_politely)
{
    HLXConnection_Close(c);
    EXPECT_EQ(HLXConnection_GetStatus(c), HLX_CONNECTION_CLOSED);
    EXPECT_EQ(HLXConnection_Read(c, nullptr), nullptr);
    HLXConnection_Close(c); // already closed: nothing
    EXPECT_EQ(HLXConnection_Write(c, "x", 1), HLX_CONNECTION_CLOSED);
}

TEST_F(hlx_connection, back_pressure_queues_frames_in_order_and_pause_holds_them)
{
    // The peer reads nothing until the socket is full and frames queue up.
    const std::string big(256 * 1024, 'q');
    std::vector<uint8_t> expected;
    int frames = 0;
    // Stops at the first frame that leaves bytes queued; the cap of 200 frames, about 50 MiB,
    // keeps the loop finite if the socket were to take everything.
    while (!c->hasQueuedBytes && frames < 200) {
        std::string packet = big;
        // The first letter runs from a to z and starts over at the 27th frame, so neighbouring
        // frames that swapped places would show in the comparison.
        packet[0] = static_cast<char>('a' + frames % 26);
        ASSERT_EQ(HLXConnection_Write(c, packet.data(), packet.size()), APR_SUCCESS);
        const std::vector<uint8_t> f = frame(packet);
        expected.insert(expected.end(), f.begin(), f.end());
        ++frames;
    }
    ASSERT_TRUE(c->hasQueuedBytes);
    HLXConnection_Pause(c);
    // Queued behind the rest even though the socket might take it.
    const size_t before = c->queue->used;
    const std::string small = message(7);
    ASSERT_EQ(HLXConnection_Write(c, small.data(), small.size()), APR_SUCCESS);
    // The queue holds whole frames, so it grows by the four length bytes as well as the packet.
    EXPECT_EQ(c->queue->used, before + 4 + small.size());
    const std::vector<uint8_t> f = frame(small);
    expected.insert(expected.end(), f.begin(), f.end());

    // Paused: the peer drains the socket but nothing more arrives.
    std::vector<uint8_t> got = receive_raw(expected.size(), 300ms);
    EXPECT_LT(got.size(), expected.size());
    EXPECT_EQ(HLXConnection_GetStatus(c), HLX_CONNECTION_PAUSED);
    HLXConnection_Start(c);
    const std::vector<uint8_t> rest = receive_raw(expected.size() - got.size());
    got.insert(got.end(), rest.begin(), rest.end());
    ASSERT_EQ(got.size(), expected.size());
    // Compared as a plain truth value, so a mismatch doesn't make the framework print megabytes of
    // bytes.
    EXPECT_TRUE(got == expected);
    // The peer can have the last byte before the flag is cleared on the sending side, so the flag
    // gets time to settle.
    for (const auto until = std::chrono::steady_clock::now() + 10s;
         c->hasQueuedBytes && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(c->hasQueuedBytes);
}

TEST_F(hlx_connection, validation_logs_an_invalid_packet_and_still_sends_it)
{
    c->validate = 1;
    // The length is given because the text contains zero bytes. An OSC type tag string starts with
    // a comma; this one starts with h, which makes the packet invalid. The log shows each zero
    // byte as an underscore.
    const std::string bad("/\0\0\0h\0\0\0", 8);
    ASSERT_EQ(HLXConnection_Write(c, bad.data(), bad.size()), APR_SUCCESS);
    EXPECT_EQ(log_text(), "Trying to send out invalid OSC\nInvalid bytes length 8:\n/___h___\n");
    const std::vector<uint8_t> f = frame(bad);
    EXPECT_EQ(receive_raw(f.size()), f);
    logged.clear();
    const std::string good = message(1);
    ASSERT_EQ(HLXConnection_Write(c, good.data(), good.size()), APR_SUCCESS);
    EXPECT_EQ(log_text(), "");
}

TEST_F(hlx_connection, udp_goes_nowhere_until_the_peer_registers)
{
    const int raw = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(raw, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    getsockname(raw, reinterpret_cast<sockaddr *>(&a), &len);

    const std::string packet = message(5);
    // Without a registered peer the write reports success and logs nothing, although nothing is
    // sent.
    EXPECT_EQ(HLXConnection_WriteUDP(c, packet.data(), packet.size()), APR_SUCCESS);
    EXPECT_EQ(log_text(), "");
    char buffer[50000];
    std::this_thread::sleep_for(20ms);
    EXPECT_LT(recv(raw, buffer, sizeof buffer, MSG_DONTWAIT), 0);

    ASSERT_EQ(HLXConnection_RegisterUDP(c, "127.0.0.1", ntohs(a.sin_port)), APR_SUCCESS);
    EXPECT_EQ(HLXConnection_WriteUDP(c, packet.data(), packet.size()), APR_SUCCESS);
    ssize_t n = -1;
    for (const auto until = std::chrono::steady_clock::now() + 10s; n < 0 && std::chrono::steady_clock::now() < until;) {
        n = recv(raw, buffer, sizeof buffer, MSG_DONTWAIT);
        std::this_thread::sleep_for(1ms);
    }
    // A receive that timed out leaves n at -1; taking it as zero makes the comparison fail cleanly
    // instead of building a string of enormous size.
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(n > 0 ? n : 0)), packet);

    // Datagrams to the connection's own port: empty and oversized ones dropped.
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(c->localUdpPort);
    // One byte more than the 40000 that a datagram read accepts.
    const std::string oversized(40001, 'o');
    const auto datagram = [&](const std::string &d) {
        sendto(raw, d.data(), d.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    };
    datagram("");
    datagram(oversized);
    // The good packet goes last, so an oversized one handed on by mistake would be what got
    // receives first.
    datagram(packet);
    std::string got;
    for (const auto until = std::chrono::steady_clock::now() + 10s;
         got.empty() && std::chrono::steady_clock::now() < until;) {
        // Starts at 1 so that the check for 0 proves ReadUDP wrote it.
        int fromStore = 1;
        if (HLXByteBuffer *b = HLXConnection_ReadUDP(c, &fromStore)) {
            got.assign(reinterpret_cast<char *>(b->bytes), b->length);
            EXPECT_EQ(fromStore, 0);
            HLXByteBuffer_Free(b);
        }
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(got, packet);
    EXPECT_NE(log_text().find("HLXConnection_ReadUDP: Buffer Overflow, UDP read more than 40000 bytes\n"),
              std::string::npos);
    close(raw);
}

TEST_F(hlx_connection, the_debug_state_lists_status_peer_and_queue)
{
    HLXError_SetLogLevel(2);
    HLXConnection_PrintDebugState(c);
    const std::string expected = "HLXConnection 0x";
    const std::string text = log_text();
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // address after it and the port differ from run to run, hence the checks on fragments.
    EXPECT_EQ(text.rfind(expected, 0), 0u) << text;
    EXPECT_NE(text.find(":\n---status: 0\n---hostname: 127.0.0.1\n---port: "), std::string::npos) << text;
    EXPECT_NE(text.find("\n---hasQueuedBytes: 0\n---totalQueuedBytes: 0\n"), std::string::npos) << text;
}

// Binds a datagram socket to the port on every interface: -1 when another
// program holds it.
int bind_udp(int port)
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
        return s;
    close(s);
    return -1;
}

TEST(hlx_connection_binding, takes_the_first_free_port_from_2337)
{
    HLXInitialize();
    // 2337 and 2338 taken, here or by another program on this machine.
    std::vector<int> taken;
    // A port that can't be bound here is held by another program, which serves just as well; only
    // sockets opened here are kept for closing.
    for (int port : {2337, 2338})
        if (const int s = bind_udp(port); s >= 0)
            taken.push_back(s);
    int expected = 2339; // on a quiet machine
    // Probes upwards for the port the library should choose: with 2339 busy too, it would expect
    // 2340.
    for (; expected < 2337 + 100; ++expected)
        if (const int s = bind_udp(expected); s >= 0) {
            // The probe must let go of the port, or the library would find it taken and move on to
            // the next.
            close(s);
            break;
        }
    apr_pool_t *pool = nullptr;
    apr_pool_create(&pool, nullptr);
    apr_socket_t *udp = nullptr;
    apr_sockaddr_t *address = nullptr;
    ASSERT_EQ(apr_sockaddr_info_get(&address, nullptr, APR_INET, 0, 0, pool), APR_SUCCESS);
    ASSERT_EQ(apr_socket_create(&udp, APR_INET, SOCK_DGRAM, APR_PROTO_UDP, pool), APR_SUCCESS);
    EXPECT_EQ(HLXConnection_BindSocket(udp, address), APR_SUCCESS);
    // BindSocket reports the port it chose by writing it into the address, which went in with port
    // 0.
    EXPECT_EQ(address->port, expected);
    // The socket was created in this pool, so destroying the pool closes it as well.
    apr_pool_destroy(pool);
    for (int s : taken)
        close(s);
    HLXTerminate();
}

} // namespace
