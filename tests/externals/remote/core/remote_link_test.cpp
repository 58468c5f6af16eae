#include "fake_device.h"
#include "remote_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <sstream>

using namespace std::chrono_literals;

namespace {

std::string fixture(const char *name)
{
    std::ifstream in(std::string(ZOV_REMOTE_FIXTURES) + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Plays the main thread: each wake-up takes the queued signals.
struct Main {
    std::mutex mutex;
    std::condition_variable woken;
    std::vector<InputSignal> signals;
    RemoteLink link{[this] {
        std::lock_guard<std::mutex> lock(mutex);
        woken.notify_all();
    }};

    template <typename Done>
    bool until(Done done, std::chrono::milliseconds limit = 10s)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            for (auto &s : link.take_input_signals())
                signals.push_back(std::move(s));
            if (done())
                return true;
            if (woken.wait_until(lock, std::min(end, std::chrono::steady_clock::now() + 20ms)) ==
                    std::cv_status::timeout &&
                std::chrono::steady_clock::now() >= end)
                return false;
        }
    }
    template <typename T>
    std::vector<T> all()
    {
        std::vector<T> found;
        for (auto &s : signals)
            if (auto *t = std::get_if<T>(&s))
                found.push_back(*t);
        return found;
    }
    // Starts the link and points it at the device.
    void start_at(fake::Device &device)
    {
        link.start();
        link.set_port(std::stoi(device.port()));
        link.set_addr("127.0.0.1");
    }
    int connects(bool state)
    {
        auto c = all<ConnectedStatus>();
        return int(std::count_if(c.begin(), c.end(), [&](const ConnectedStatus &s) { return s.connected == state; }));
    }
};

std::vector<std::uint8_t> bpm_packet(std::int32_t bpm)
{
    std::vector<std::uint8_t> p;
    for (char c : std::string("/pexo/jack/transport/bpm"))
        p.push_back(std::uint8_t(c));
    do
        p.push_back(0);
    while (p.size() % 4);
    for (char c : {',', 'i', '\0', '\0'})
        p.push_back(std::uint8_t(c));
    for (int shift = 24; shift >= 0; shift -= 8)
        p.push_back(std::uint8_t(std::uint32_t(bpm) >> shift));
    return p;
}

void serve_documents(fake::Device &device)
{
    device.documents["/pexo/inst/0"] = fixture("instance.json");
    device.documents["/pexo/patchers"] = fixture("patchers.json");
    device.documents["/pexo/inst/control/sets/"] = fixture("sets.json");
}

// Connects to the device, then clears the address and sees the link drop.
bool connect_then_clear(Main &main, fake::Device &device)
{
    main.start_at(device);
    // Wait for the three fetches, so that none is cut off before the device reads it.
    if (!main.until([&] { return main.connects(true) == 1 && device.gets().size() == 3; }))
        return false;
    main.link.set_addr("");
    return main.until([&] { return main.connects(false) == 1; });
}

TEST(RemoteLink, addressing_keeps_name_and_address_apart)
{
    RemoteLink link([] {});
    EXPECT_EQ(link.port(), 5678);
    EXPECT_EQ(link.instance_prefix(), "/pexo/inst/0");
    EXPECT_FALSE(link.set_name("box.local"));
    EXPECT_TRUE(link.set_addr("10.0.0.2"));
    EXPECT_EQ(link.name(), "");
    EXPECT_TRUE(link.set_name("box.local"));
    EXPECT_EQ(link.addr(), "");
    link.set_port(0);
    EXPECT_EQ(link.port(), 5678);
    link.set_port(80);
    EXPECT_EQ(link.port(), 80);
    link.set_inst(-3);
    EXPECT_EQ(link.instance_prefix(), "/pexo/inst/0");
    link.set_inst(12);
    EXPECT_EQ(link.inst(), 12);
    EXPECT_EQ(link.instance_prefix(), "/pexo/inst/12");
    EXPECT_FALSE(link.update_addr("10.0.0.3", 80));
    EXPECT_TRUE(link.update_addr("10.0.0.3", 81));
    EXPECT_EQ(link.addr(), "10.0.0.3");
    EXPECT_EQ(link.name(), "box.local");
}

TEST(RemoteLink, connects_fetches_the_namespace_and_reads_frames)
{
    fake::Device device;
    serve_documents(device);
    device.frames.push_back(bpm_packet(90));
    // GCC 12 takes the byte frame moved into the grown vector for one that
    // may be uninitialised; the variant holds it whole.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    device.frames.push_back(std::string(R"({"COMMAND": "PATH_REMOVED", "DATA": "/pexo/inst/0"})"));
#pragma GCC diagnostic pop
    Main main;
    main.link.start();
    main.link.enqueue_out({1, 2, 3, 4}); // no client yet: dropped
    main.link.set_port(std::stoi(device.port()));
    main.link.set_addr("127.0.0.1");

    ASSERT_TRUE(main.until([&] {
        return main.connects(true) == 1 && !main.all<ParamTable>().empty() && !main.all<PatcherNameList>().empty() &&
               !main.all<SetNameList>().empty() && !main.all<TransportBPM>().empty();
    })) << main.connects(true) << " " << main.all<ParamTable>().size() << " " << main.all<PatcherNameList>().size()
         << " " << main.all<SetNameList>().size() << " " << main.all<TransportBPM>().size();
    auto params = main.all<ParamTable>().at(0);
    EXPECT_EQ(params.size(), 3u);
    EXPECT_EQ(std::get<ParamEnum>(params.at("wave")).value, "saw");
    // The removal notice and the document both arrive, in either order.
    auto named = [&](const char *name) {
        auto infos = main.all<InstanceInfo>();
        return std::find_if(infos.begin(), infos.end(), [&](const InstanceInfo &i) { return i.name == name; }) !=
               infos.end();
    };
    ASSERT_TRUE(main.until([&] { return named("<none>") && named("synth"); }));
    for (const auto &info : main.all<InstanceInfo>()) {
        if (info.name == "synth") {
            EXPECT_EQ(info.inports, (std::vector<std::string>{"cc", "/notes"}));
        }
    }
    EXPECT_EQ(main.all<PatcherNameList>().at(0).names, (std::vector<std::string>{"drums", "synth"}));
    EXPECT_EQ(main.all<SetCurrentName>().at(0).name, "live");
    EXPECT_EQ(main.all<TransportBPM>().at(0).bpm, 90.0);

    main.link.enqueue_out(bpm_packet(120));
    ASSERT_TRUE(main.until([&] { return !device.received().empty(); }));
    EXPECT_EQ(device.received(), (std::vector<std::vector<std::uint8_t>>{bpm_packet(120)}));

    // A new index fetches that instance at once.
    main.link.set_inst(2);
    ASSERT_TRUE(main.until([&] {
        auto g = device.gets();
        return std::count(g.begin(), g.end(), "/pexo/inst/2") == 1;
    }));

    device.stop();
    ASSERT_TRUE(main.until([&] { return main.connects(false) == 1; }));
}

TEST(RemoteLink, a_patch_that_keeps_sending_still_connects)
{
    fake::Device device;
    Main main;
    main.start_at(device);
    std::atomic<bool> sending{true};
    std::thread sender([&] {
        while (sending) {
            main.link.enqueue_out(bpm_packet(1));
            std::this_thread::sleep_for(1ms);
        }
    });
    // Well inside the reconnect interval: packets must not fail the first attempt.
    bool connected = main.until([&] { return main.connects(true) >= 1; }, 1500ms);
    sending = false;
    sender.join();
    EXPECT_TRUE(connected);
    EXPECT_EQ(main.connects(false), 0);
}

TEST(RemoteLink, a_handshake_that_never_completes_is_retried_every_two_seconds)
{
    fake::Device device(false);
    Main main;
    main.start_at(device);
    // Each attempt opens the socket and the three fetches made due with it;
    // the next comes only after its wait, however late a loaded machine
    // brings either.
    ASSERT_TRUE(main.until([&] { return device.accepted() == 4; }));
    std::this_thread::sleep_for(1000ms);
    EXPECT_EQ(device.accepted(), 4) << "not before its time";
    EXPECT_TRUE(main.until([&] { return device.accepted() == 8; }, 30s));
    EXPECT_EQ(main.connects(true), 0);
}

TEST(RemoteLink, clearing_the_address_disconnects_without_reconnecting)
{
    fake::Device device;
    Main main;
    ASSERT_TRUE(connect_then_clear(main, device));
    std::this_thread::sleep_for(2300ms);
    EXPECT_EQ(device.accepted() - int(device.gets().size()), 1);
}

TEST(RemoteLink, a_new_address_after_an_idle_spell_connects_at_once)
{
    fake::Device device;
    Main main;
    ASSERT_TRUE(connect_then_clear(main, device));
    // With nothing left to do the I/O context must not stop: a stopped one
    // would hold the new connection until the reconnect timer restarts it.
    auto asked = std::chrono::steady_clock::now();
    main.link.set_addr("127.0.0.1");
    ASSERT_TRUE(main.until([&] { return main.connects(true) == 2; }));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(RemoteLink::reconnect_ms));
}

} // namespace
