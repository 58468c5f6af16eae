// The USB side against a fake usbmuxd: a socket at the fixed path, put
// there inside a mount namespace of the test's own.
#include "halyx_usb.h"

#include "halyx_usb_packet.h"
#include "objects/network/connection_classes.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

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

std::vector<uint8_t> result_packet(int number)
{
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
                      "<key>MessageType</key><string>Result</string><key>Number</key><integer>" +
                      std::to_string(number) + "</integer></dict></plist>";
    std::vector<uint8_t> p = halyx_usb_packet(HALYX_USB_PLIST, HALYX_USB_RESULT, 1, -1);
    p.resize(16);
    p.insert(p.end(), xml.begin(), xml.end());
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(p.size() >> (8 * i));
    return p;
}

// Answers each request: the binary "Listen" with a failure of the binary
// form, the property-list one with "Number" as configured.
struct fake_usbmuxd {
    int listener = -1;
    int number = 0;
    std::atomic<int> binary_listens{0}, plist_listens{0};
    std::thread thread;

    bool start()
    {
        listener = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strcpy(a.sun_path, "/var/run/usbmuxd");
        unlink(a.sun_path);
        if (bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(listener, 4) != 0)
            return false;
        thread = std::thread([this] {
            for (int served = 0; served < 2; ++served) {
                int fd = accept(listener, nullptr, nullptr);
                if (fd < 0)
                    return;
                uint8_t h[16];
                if (read_all(fd, h, 16)) {
                    halyx_usb_header header;
                    const bool plist = halyx_usb_read_header(h, HALYX_USB_PLIST, &header);
                    if (plist) {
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
        if (listener >= 0)
            shutdown(listener, SHUT_RDWR), close(listener);
        if (thread.joinable())
            thread.join();
        if (last >= 0)
            close(last);
        unlink("/var/run/usbmuxd");
    }
    int last = -1;
};

class HalyxUsbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        connection_classes_init();
        // Our own /run, so that the fixed socket path is the test's.
        s_private = unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    mount("tmpfs", "/run", "tmpfs", 0, nullptr) == 0;
    }
    void TearDown() override { halyx_usb_teardown(); }
    static bool s_private;
};
bool HalyxUsbTest::s_private = false;

TEST_F(HalyxUsbTest, without_usbmuxd_usb_stays_silently_off)
{
    if (!s_private)
        GTEST_SKIP() << "no mount namespace of our own (unshare refused)";
    zov_test::console_capture console;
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
        fake_usbmuxd daemon;
        daemon.number = 1;
        ASSERT_TRUE(daemon.start());
        halyx_usb_setup();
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
    fake_usbmuxd daemon;
    ASSERT_TRUE(daemon.start());
    halyx_usb_setup();
    EXPECT_EQ(daemon.binary_listens, 1);
    EXPECT_EQ(daemon.plist_listens, 1);
    EXPECT_EQ(halyx_usb_is_setup(), 1);
}

} // namespace
