// The USB side against a fake usbmuxd: a socket at the fixed path, put
// there inside a mount namespace of the test's own.
#include "halyx_usb.h"

#include "halyx_usb_packet.h"
#include "objects/network/connection_classes.h"
#include "halyx_global.h"
#include "support/console_capture.h"
#include "support/patcher_fixture.h"
#include "support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// A stream socket may deliver fewer bytes than asked for, so this reads until n bytes are in. It
// returns false when the other end closes or a read fails, and the buffer may then be partly
// filled.
bool read_all(int fd, void *p, size_t n)
{
    auto *b = static_cast<uint8_t *>(p);
    while (n > 0) {
        ssize_t r = read(fd, b, n);
        if (r <= 0)
            return false;
        b += r;
        n -= (size_t)r;
    }
    return true;
}

// A listening socket at the fixed path, or -1.
int listen_at_usbmuxd()
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, "/var/run/usbmuxd");
    // bind fails if the path exists, so a socket file left by an earlier test is removed first.
    unlink(a.sun_path);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

// Builds a property-list result on a header from halyx_usb_packet. The header is held to 16 bytes,
// the XML is appended, and the length is written last because it covers both.
std::vector<uint8_t> result_packet(int number)
{
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
                      "<key>MessageType</key><string>Result</string><key>Number</key><integer>" +
                      std::to_string(number) + "</integer></dict></plist>";
    std::vector<uint8_t> p = halyx_usb_packet(HALYX_USB_PLIST, HALYX_USB_RESULT, 1, -1);
    p.resize(16);
    p.insert(p.end(), xml.begin(), xml.end());
    // Total size with the lowest byte first: 300 bytes would be written as 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(p.size() >> (8 * i));
    return p;
}

// Answers each request: the binary "Listen" with a failure of the binary
// form, the property-list one with "Number" as configured.
struct fake_usbmuxd {
    int listener = -1;
    int number = 0;
    // Counted on the daemon's thread and read on the test's, hence atomic.
    std::atomic<int> binary_listens{0}, plist_listens{0};
    std::thread thread;

    bool start()
    {
        // The socket is already listening when the thread starts, so a client can connect as soon
        // as start() has returned.
        if ((listener = listen_at_usbmuxd()) < 0)
            return false;
        thread = std::thread([this] {
            // Two connections are served: the binary request and the property-list retry that
            // follows it.
            for (int served = 0; served < 2; ++served) {
                // Also the way out of the thread: the destructor shuts the listener down, which
                // makes a waiting accept fail.
                int fd = accept(listener, nullptr, nullptr);
                if (fd < 0)
                    return;
                uint8_t h[16];
                if (read_all(fd, h, 16)) {
                    halyx_usb_header header;
                    // A header that doesn't read as the property-list form is taken for the binary
                    // one.
                    const bool plist = halyx_usb_read_header(h, HALYX_USB_PLIST, &header);
                    if (plist) {
                        // The length includes the 16 header bytes, so the body is what remains. It
                        // is read only to empty the stream.
                        std::vector<uint8_t> body(header.length - 16);
                        read_all(fd, body.data(), body.size());
                        ++plist_listens;
                    } else {
                        ++binary_listens;
                    }
                    std::vector<uint8_t> reply = plist ? result_packet(number)
                                                       : halyx_usb_packet(HALYX_USB_BINARY, HALYX_USB_RESULT, 1, -1);
                    if (!plist) { // a binary result with a body of one word
                        reply.resize(20, 0);
                        // 16 header bytes and a 4-byte word make 20, which fits in the lowest byte
                        // of the length.
                        reply[0] = 20;
                    }
                    (void)!write(fd, reply.data(), reply.size());
                }
                // Kept open for the listening side; closed when the test ends.
                if (served == 1)
                    last = fd;
                else
                    close(fd);
            }
        });
        return true;
    }
    ~fake_usbmuxd()
    {
        // Shutting down first wakes the thread if it waits in accept; only after the join is
        // "last" read, when nothing can change it any more.
        if (listener >= 0)
            shutdown(listener, SHUT_RDWR), close(listener);
        if (thread.joinable())
            thread.join();
        if (last >= 0)
            close(last);
        unlink("/var/run/usbmuxd");
    }
    // The second connection, held open so that the listening side doesn't see it close while the
    // test runs.
    int last = -1;
};

class HalyxUsbTest : public ::testing::Test {
protected:
    // Making the mounts private keeps the new /run from spreading to the namespace this one was
    // copied from, and threads the tests start later inherit it. If any step is refused, as
    // happens without the needed privileges, s_private stays false and the tests skip themselves.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        connection_classes_init();
        // Our own /run, so that the fixed socket path is the test's.
        s_private = unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    mount("tmpfs", "/run", "tmpfs", 0, nullptr) == 0;
    }
    // Runs after skipped tests and failed setups too, so teardown has to cope with USB that was
    // never set up.
    void TearDown() override { halyx_usb_teardown(); }
    static bool s_private;
};
bool HalyxUsbTest::s_private = false;

TEST_F(HalyxUsbTest, without_usbmuxd_usb_stays_silently_off)
{
    if (!s_private)
        GTEST_SKIP() << "no mount namespace of our own (unshare refused)";
    zov_test::console_capture console;
    // Nothing listens in the empty /run, and that must not count as an error worth a console text.
    halyx_usb_setup();
    EXPECT_EQ(halyx_usb_is_setup(), 0);
    EXPECT_TRUE(console.texts().empty());
}

TEST_F(HalyxUsbTest, a_refused_listen_aborts_after_the_plist_retry)
{
    if (!s_private)
        GTEST_SKIP() << "no mount namespace of our own (unshare refused)";
    zov_test::console_capture console;
    {
        // The block ends the daemon before the results are checked.
        fake_usbmuxd daemon;
        // Set before start(), because the thread reads it without a lock. Any Number but 0 would
        // do for a refusal here; 0 is the accepting answer used in the next test.
        daemon.number = 1;
        ASSERT_TRUE(daemon.start());
        halyx_usb_setup();
        // Both counts are complete when setup returns, so the binary attempt and the retry happen
        // within that one call.
        EXPECT_EQ(daemon.binary_listens, 1);
        EXPECT_EQ(daemon.plist_listens, 1);
    }
    EXPECT_EQ(halyx_usb_is_setup(), 0);
    std::vector<std::string> texts = console.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "could not listen to usbmuxd, aborting"), texts.end());
}

TEST_F(HalyxUsbTest, an_accepted_listen_sets_usb_up)
{
    if (!s_private)
        GTEST_SKIP() << "no mount namespace of our own (unshare refused)";
    // Number keeps its default of 0, so the retry is accepted.
    fake_usbmuxd daemon;
    ASSERT_TRUE(daemon.start());
    halyx_usb_setup();
    EXPECT_EQ(daemon.binary_listens, 1);
    EXPECT_EQ(daemon.plist_listens, 1);
    EXPECT_EQ(halyx_usb_is_setup(), 1);
}

// Like result_packet, but with a header written by hand. Only the two low length bytes are set, so
// the whole packet must stay below 65536 bytes.
std::vector<uint8_t> plist_packet(const std::string &dict)
{
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)" + dict + "</dict></plist>";
    std::vector<uint8_t> p(16, 0);
    p.insert(p.end(), xml.begin(), xml.end());
    p[0] = uint8_t(p.size()), p[1] = uint8_t(p.size() >> 8), p[4] = 1, p[8] = 8;
    return p;
}

// A usbmuxd that lets the listener hear one device attached, then accepts
// its "Connect" and hands the test that stream as the device's.
struct attaching_usbmuxd {
    int listener = -1;
    std::atomic<bool> stop{false};
    std::atomic<int> binary_listens{0}, connects{0};
    std::atomic<int> device_fd{-1};
    // Every accepted connection stays open until the destructor. The daemon's thread alone touches
    // the list until it is joined.
    std::vector<int> kept;
    std::thread thread;

    bool start()
    {
        if ((listener = listen_at_usbmuxd()) < 0)
            return false;
        thread = std::thread([this] { serve(); });
        return true;
    }
    void serve()
    {
        while (!stop) {
            // Waits at most 20 ms at a time, so the stop flag is noticed soon and accept is called
            // only when a connection is waiting.
            pollfd p{listener, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            int fd = accept(listener, nullptr, nullptr);
            if (fd < 0)
                continue;
            kept.push_back(fd);
            uint8_t h[16];
            halyx_usb_header header;
            if (!read_all(fd, h, 16))
                continue;
            // Each setup begins with a binary request, so this count shows how often setup has
            // been started.
            if (!halyx_usb_read_header(h, HALYX_USB_PLIST, &header)) {
                ++binary_listens;
                std::vector<uint8_t> reply = halyx_usb_packet(HALYX_USB_BINARY, HALYX_USB_RESULT, 1, -1);
                reply.resize(20, 0);
                reply[0] = 20;
                (void)!write(fd, reply.data(), reply.size());
                continue;
            }
            std::string body(header.length - 16, 0);
            read_all(fd, body.data(), body.size());
            // Number 0 accepts every property-list request, whether it is a "Listen" or a
            // "Connect".
            std::vector<uint8_t> ok = result_packet(0);
            (void)!write(fd, ok.data(), ok.size());
            if (body.find("<string>Connect</string>") != std::string::npos) {
                // Counted only if the request names the device announced below, DeviceID 5,
                // together with 10505.
                if (body.find("<integer>5</integer>") != std::string::npos &&
                    body.find("<integer>10505</integer>") != std::string::npos) {
                    ++connects;
                    // Stored after the count goes up, so a test that has seen the descriptor also
                    // finds connects at 1.
                    device_fd = fd;
                }
            } else {
                // Sent on the listening connection right after its result, as if the device had
                // been plugged in at that moment.
                std::vector<uint8_t> attached =
                    plist_packet("<key>MessageType</key><string>Attached</string><key>DeviceID</key><integer>5</integer>");
                (void)!write(fd, attached.data(), attached.size());
            }
        }
    }
    ~attaching_usbmuxd()
    {
        // The thread has to be joined before the connections are closed, since until then it may
        // still add to them. device_fd is one of them and needs no close of its own.
        stop = true;
        if (thread.joinable())
            thread.join();
        for (int fd : kept)
            close(fd);
        close(listener);
        unlink("/var/run/usbmuxd");
    }
};

// Queued work runs only when the queue is pumped, so waiting means pumping it on this thread
// between checks. Gives up with false after 10 seconds.
bool run_until(const std::function<bool()> &done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        zov_test::pump_low_priority_queue();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST_F(HalyxUsbTest, an_attached_device_is_bridged_to_the_server_until_a_frame_of_0_bytes)
{
    if (!s_private)
        GTEST_SKIP() << "no mount namespace of our own (unshare refused)";
    // Silences the warning that Avahi's compatibility library prints when a program uses it.
    setenv("AVAHI_COMPAT_NOWARN", "1", 1);
    // The server has to be up before USB is, because the device's stream is bridged to it.
    t_halyx_global *server = halyx_global_create(gensym("1.2.0"), "");
    ASSERT_NE(server, nullptr);
    server->endpoint->sendpings = 0;
    {
        // The block keeps the daemon alive until USB has been torn down; the server is freed last.
        attaching_usbmuxd daemon;
        ASSERT_TRUE(daemon.start());
        halyx_usb_setup();
        ASSERT_EQ(halyx_usb_is_setup(), 1);
        // The announced device makes the USB side send its "Connect", and that connection becomes
        // the device's stream.
        ASSERT_TRUE(run_until([&] { return daemon.device_fd >= 0; }));
        EXPECT_EQ(daemon.connects, 1);
        // The server sees the bridged device as a client of its own port.
        EXPECT_TRUE(run_until([&] { return halyx_tables_get()->connections.size() == 1; }));
        // Four zero bytes announce a frame of length 0, which ends the bridge.
        const uint8_t empty[4] = {0, 0, 0, 0};
        (void)!write(daemon.device_fd, empty, 4);
        // The pump ends, both ends of the bridge close, and USB is set up afresh.
        EXPECT_TRUE(run_until([&] { return daemon.binary_listens >= 2; }));
        EXPECT_EQ(halyx_usb_is_setup(), 1);
        // Done while the daemon still runs; the fixture's TearDown then calls it a second time.
        halyx_usb_teardown();
    }
    halyx_global_free();
}

} // namespace
