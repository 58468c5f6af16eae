// The server seen from a device: the protocol library's client role,
// connected over loopback, names itself, asks for classes and attributes,
// and goes; the server tells its listeners and keeps its tables in step.
#include "halyx_global.h"

#include "halyx_logging.h"
#include "halyx_patchers.h"
#include "halyx_resources.h"
#include "hlx_client.h"
#include "hlx_connection.h"
#include "hlx_log.h"
#include "patcher/record/jpatcher.h"
#include "support/log_files.h"
#include "support/search_path.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/path.h"
#include "zov/registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Filled by heard and read through heard_count, one line for each message the server sends its
// listeners. It is shared by all tests in the file, so SetUp empties it before the device
// connects.
std::vector<std::string> s_heard;

// Bound as the listener's notify method. Most messages are kept as their bare name; for data added
// or changed, data points to an atom array whose second atom is the client's name, giving
// "halyx_client_data_added pad". A removal is kept without a name, so tests count the bare word.
void heard(t_object *, t_symbol *, t_symbol *msg, void *, void *data)
{
    std::string line = msg->s_name;
    // gensym gives one pointer for each distinct text, so comparing pointers compares names.
    if (msg == gensym("halyx_client_data_added") || msg == gensym("halyx_client_data_changed")) {
        auto *av = static_cast<t_atom *>(data);
        line += std::string(" ") + atom_getsym(av + 1)->s_name;
    }
    s_heard.push_back(line);
}

t_object *new_listener()
{
    // The static initialiser runs once, so the class is registered a single time however many
    // tests make a listener.
    static t_class *c = [] {
        t_class *k = class_new("halyx_device_listener", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(heard)), "notify", ATOM_VARARGS, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

// The device's side: its endpoint's queued calls are served by the test.
struct device {
    // Raised for each HLX_EVENT_PROCESS and lowered by run_until as it serves them. It is atomic
    // so that event may run on another thread than the test.
    std::atomic<int> wakes{0};
    // Counts state dumps the client has applied. SetUp waits for the first one, since before it
    // the client does not yet mirror the server.
    std::atomic<int> dumps{0};
    // The owner is the device passed when the endpoint was created. The event is only counted
    // here; the work itself is done in run_until, which keeps the device's handlers on the test's
    // thread.
    static void event(HLXEndpoint *, int code, void *, void *owner)
    {
        auto *d = static_cast<device *>(owner);
        if (code == HLX_EVENT_PROCESS)
            ++d->wakes;
        if (code == HLX_EVENT_DUMP_APPLIED)
            ++d->dumps;
    }
    // The device keeps no object of its own for a node, so arrivals and removals of nodes need no
    // work.
    static void added(HLXEndpoint *, HLXStateNode *, int64_t, int, const char *, const char *, void *,
                      HLXClientNodeSetup *)
    {
    }
    static void removed(HLXEndpoint *, HLXStateNode *, void *, void *, int) {}
};

// Gives each test a fresh server, a listener attached to it and one connected client. A test body
// starts only after both ends have seen the connection.
class HalyxDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Silences the notice that Avahi's Bonjour compatibility layer prints. It has to be in the
        // environment before the first server is created.
        setenv("AVAHI_COMPAT_NOWARN", "1", 1);
        zov_test::kernel_init();
    }
    void SetUp() override
    {
        server = halyx_global_create(gensym("1.2.0"), "");
        ASSERT_NE(server, nullptr);
        server->endpoint->sendpings = 0;
        listener = new_listener();
        // The listener is attached before the client exists, otherwise the halyx_add_connection
        // message that SetUp waits for could be missed.
        object_attach_byptr(listener, server);
        s_heard.clear();
        client = HLXEndpoint_CreateClientEndpoint(&device::added, &device::removed, &device::event, &dev);
        client->sendpings = 0;
        t_atom port;
        // The port is asked of the server instead of being assumed, and comes back in the atom
        // passed as the argument.
        object_method(server, gensym("halyx_get_server_port"), &port);
        HLXConnection *c = HLXConnection_CreateAndConnect("127.0.0.1", (int)atom_getlong(&port), 1000000, nullptr);
        ASSERT_NE(c, nullptr);
        // The connection is already open, so the client's new-connection callback is called by
        // hand to give it to the endpoint.
        HLXClient_NewConnectionCallback(nullptr, c, client, APR_SUCCESS);
        // The two conditions belong to different ends and may come true in either order: the
        // client has applied the server's state, and the server has told its listener of the
        // connection.
        ASSERT_TRUE(run_until([&] { return dev.dumps > 0 && heard_count("halyx_add_connection") == 1; }));
    }
    void TearDown() override
    {
        // Null when the test has already disconnected by itself, or when SetUp stopped before
        // making the client.
        if (client)
            disconnect();
        // The listener is detached while the server still exists, and only then are the two freed.
        object_detach_byptr(listener, server);
        object_free(listener);
        halyx_global_free();
    }
    void disconnect()
    {
        client->rude = 1;
        HLXEndpoint_DisconnectClient(client);
        HLXEndpoint_FreeClient(client);
        // Cleared before the wait below, because run_until serves any client that is not null and
        // this one has just been freed.
        client = nullptr;
        // The removal is heard only once the server's queue has been pumped, so this wait lets the
        // caller check the tables in their state after the disconnection.
        run_until([&] { return heard_count("halyx_remove_connection") == 1; });
    }
    // Serves both sides' main threads until done, at most ten seconds.
    bool run_until(const std::function<bool()> &done)
    {
        // A steady clock keeps the limit at ten seconds even when the system time is changed.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            // The condition is tested before the deadline, so one that already holds returns true
            // without any pumping.
            if (std::chrono::steady_clock::now() >= until)
                return false;
            zov_test::pump_low_priority_queue();
            // Bounded: a call that answers "not yet" wakes the device again.
            for (int round = 0; client && round < 100 && dev.wakes > 0; ++round) {
                // Lowered before the call so that a wake raised during it is not lost. With one
                // wake pending the count goes 1 to 0; if processing raises it to 1 again, another
                // round follows. After 100 rounds the server's queue gets its turn.
                --dev.wakes;
                HLXEndpoint_Process(client, 10000);
            }
            // Gives the network threads time to work between passes.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    long heard_count(const std::string &line)
    {
        // Whole lines are compared, so "halyx_client_data_added" does not count
        // "halyx_client_data_added pad".
        return std::count(s_heard.begin(), s_heard.end(), line);
    }
    // Success here says that the call was taken for sending. Its effect on the server shows later,
    // so tests follow up with run_until. A failed assertion leaves only this helper, not the test.
    void call(const char *name, std::vector<HLXAtom> args)
    {
        HLXConnection *c = HLXEndpoint_GetClient(client)->connection;
        ASSERT_EQ(HLXEndpoint_CallRemoteFunction(client, c, name, (int32_t)args.size(), args.data()), APR_SUCCESS);
    }
    // The pointer must stay valid for the call it is built for. It does so for literals, for a
    // loop's string, and for a temporary made in the same full expression.
    static HLXAtom text(const char *s)
    {
        HLXAtom a;
        HLXAtom_SetString(&a, s);
        return a;
    }
    static HLXAtom number(int64_t i)
    {
        HLXAtom a;
        HLXAtom_SetInt(&a, i);
        return a;
    }
    // The server answers with one flat array of uid, name, uid, name; with uid 5 the atoms 5 and
    // pad become the single pair {5, "pad"}.
    std::vector<std::pair<long, std::string>> clients()
    {
        t_atom rv;
        atom_setlong(&rv, 0);
        object_method(server, gensym("getclients"), &rv);
        std::vector<std::pair<long, std::string>> out;
        auto *pairs = reinterpret_cast<t_atomarray *>(atom_getobj(&rv));
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(pairs, &ac, &av);
        // The bound i + 1 < ac keeps a trailing uid without a name from being read past the end.
        for (long i = 0; i + 1 < ac; i += 2)
            out.emplace_back((long)atom_getlong(av + i), atom_getsym(av + i + 1)->s_name);
        // The array is the caller's to free, which is possible here because the names have been
        // copied into strings.
        object_free(pairs);
        return out;
    }

    t_halyx_global *server = nullptr;
    t_object *listener = nullptr;
    // Its address is the client's owner pointer, so it has to outlive the client; TearDown frees
    // the client before the fixture's members are destroyed.
    device dev;
    HLXEndpoint *client = nullptr;
};

// Follows one client through its whole life: the first name is an addition, the second a change,
// other data is announced under its own key, and leaving empties both the data and the connection
// list.
TEST_F(HalyxDeviceTest, a_device_names_itself_and_loses_its_data_when_it_goes)
{
    int64_t uid = client->ownUid;
    ASSERT_GT(uid, 0);
    call("SetClientParam", {number(uid), text("name"), text("pad")});
    // The same value again is still announced, as a change. The test therefore expects exactly one
    // added and one changed line.
    call("SetClientParam", {number(uid), text("name"), text("pad")});
    call("SetClientParam", {number(uid), text("halyx_orientation"), text("3")});
    // Waits for the last of the three calls. Calls are served in the order sent, so both name
    // calls are done by then.
    ASSERT_TRUE(run_until([&] { return heard_count("halyx_orientation") == 1; }));
    EXPECT_EQ(heard_count("halyx_client_data_added pad"), 1);
    EXPECT_EQ(heard_count("halyx_client_data_changed pad"), 1);
    EXPECT_EQ(halyx_get_client_data(uid, gensym("halyx_orientation")), gensym("3"));
    EXPECT_EQ(clients(), (std::vector<std::pair<long, std::string>>{{(long)uid, "pad"}}));
    EXPECT_EQ(halyx_tables_get()->connections, std::vector<int64_t>{uid});

    // Done here rather than in TearDown, so that what the server forgets can be checked while it
    // is still running.
    disconnect();

    // One message covers the whole client, although both a name and an orientation were stored for
    // it.
    EXPECT_EQ(heard_count("halyx_client_data_removed"), 1);
    EXPECT_EQ(halyx_get_client_data(uid, gensym("name")), nullptr);
    EXPECT_TRUE(clients().empty());
    EXPECT_TRUE(halyx_tables_get()->connections.empty());
}

// Sends four calls that must be ignored, then a valid one as a marker. Once the marker has taken
// effect the earlier four have been served, so finding no trace of them is a real result and not
// just an early look.
TEST_F(HalyxDeviceTest, malformed_client_calls_change_nothing)
{
    int64_t uid = client->ownUid;
    // Two arguments where three are needed.
    call("SetClientParam", {number(uid), text("name")});
    // The uid must be an integer; here it is a string.
    call("SetClientParam", {text("x"), text("name"), text("pad")});
    call("SetSupportedObjects", {text("{ not json")});
    // This parses as JSON, but the class holds the number 5 instead of a list of attribute names,
    // so the class is not added.
    call("SetSupportedObjects", {text("{\"halyx_device_class\": 5}")});
    // The key uid suits a marker: it is stored and can be polled.
    call("SetClientParam", {number(uid), text("uid"), text("done")});
    ASSERT_TRUE(run_until([&] { return halyx_get_client_data(uid, gensym("uid")) != nullptr; }));
    EXPECT_EQ(halyx_get_client_data(uid, gensym("name")), nullptr);
    EXPECT_EQ(heard_count("halyx_client_data_added pad"), 0);
    EXPECT_FALSE(halyx_tables_get()->supported.count(gensym("halyx_device_class")));
}

// One call names two classes. Entries that are not strings are dropped and the rest keep their
// order, so ["value", "size", 3] leaves value and size.
TEST_F(HalyxDeviceTest, a_device_asks_for_a_class_and_its_attributes)
{
    call("SetSupportedObjects", {text(R"({"halyx_device_class": ["value", "size", 3], "slider": ["distance"]})")});
    halyx_tables *t = halyx_tables_get();
    ASSERT_TRUE(run_until([&] { return t->supported.count(gensym("halyx_device_class")) > 0; }));
    EXPECT_EQ(t->watched[gensym("halyx_device_class")], (std::vector<t_symbol *>{gensym("value"), gensym("size")}));
    EXPECT_EQ(t->watched[gensym("slider")], std::vector<t_symbol *>{gensym("distance")});
}

// What the device was answered, in order of arrival.
struct answer {
    // The client function the server called, as named by the handler that took the call.
    std::string function;
    std::string text; // the JSON answer, or the patcher uid
    // Stays empty unless the second argument is a blob.
    std::string blob;
};
// Needs no lock, unlike s_log: the handlers that fill it run when run_until processes the client,
// on the test's own thread.
std::vector<answer> s_answers;

// Turns a call from the server into an answer. An integer first argument is written in decimal, so
// uid 12 becomes "12"; a call without arguments leaves both texts empty but is still recorded.
int got_answer(const char *function, int32_t count, HLXAtom *atoms)
{
    answer a{function, "", ""};
    if (count > 0)
        a.text = HLXAtom_GetType(&atoms[0]) == HLX_INT64 ? std::to_string(HLXAtom_GetInt(&atoms[0]))
                                                         : HLXAtom_GetString(&atoms[0]);
    // The length is given explicitly because pixel data contains zero bytes, at which a plain C
    // string would end.
    if (count > 1 && HLXAtom_GetType(&atoms[1]) == HLX_BLOB)
        a.blob.assign(static_cast<const char *>(atoms[1].value.b), atoms[1].length);
    s_answers.push_back(a);
    return 1;
}

// got_answer is not told which function was called, so each function has a small handler of its
// own that supplies the name.
int handle_info(HLXEndpoint *, HLXOSCMessage *, HLXConnection *, int32_t count, HLXAtom *atoms, void *)
{
    return got_answer("HandleResourceInfo", count, atoms);
}

int handle_data(HLXEndpoint *, HLXOSCMessage *, HLXConnection *, int32_t count, HLXAtom *atoms, void *)
{
    return got_answer("HandleResourceData", count, atoms);
}

int handle_thumbnail(HLXEndpoint *, HLXOSCMessage *, HLXConnection *, int32_t count, HLXAtom *atoms, void *)
{
    return got_answer("HandleThumbnailImage", count, atoms);
}

// Guards s_log, since log lines may be written from other threads than the test's.
std::mutex s_log_lock;
std::vector<std::string> s_log;

// Takes the place of the library's log function for a test. Lines longer than 4095 characters are
// cut, far above the refusal lines that are compared.
void keep_log(int, const char *format, va_list args)
{
    char line[4096];
    vsnprintf(line, sizeof line, format, args);
    std::lock_guard<std::mutex> hold(s_log_lock);
    s_log.push_back(line);
}

// The natural size of 40 by 20 and the opaque red fill are the values that the size and pixel
// checks below are worked out from.
const char *const kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">)"
                         R"(<rect width="40" height="20" fill="#ff0000"/></svg>)";

// Pictures in a searched folder, and a secret beside that folder that no
// request may reach.
class HalyxDeviceResourceTest : public HalyxDeviceTest {
protected:
    void SetUp() override
    {
        // The base comes first, because the functions below are added to the client it creates.
        HalyxDeviceTest::SetUp();
        // The first two files lie in the searched folder pics, the last two one level above it.
        for (auto [name, text] : {std::pair{"pics/pic.svg", kSvg}, {"pics/pic.png", "not really a png"},
                                  {"secret.svg", kSvg}, {"secret.png", "secret"}}) {
            std::filesystem::create_directories(std::filesystem::path(root / name).parent_path());
            // The unnamed stream closes at the end of the statement, so the content is on disk
            // before anything looks for it.
            std::ofstream(root / name) << text;
        }
        zov_test::search_path_set({root / "pics"});
        HLXEndpoint_AddFunction(client, "HandleResourceInfo", HLX_KIND_MAIN, &handle_info, nullptr);
        HLXEndpoint_AddFunction(client, "HandleResourceData", HLX_KIND_MAIN, &handle_data, nullptr);
        HLXEndpoint_AddFunction(client, "HandleThumbnailImage", HLX_KIND_MAIN, &handle_thumbnail, nullptr);
        s_answers.clear();
        s_log.clear();
    }
    void TearDown() override
    {
        HalyxDeviceTest::TearDown();
        zov_test::search_path_set({});
    }
    // Sends the requests, then one that is answered; the answers of the
    // requests come before that one's.
    std::vector<answer> ask(const char *function, const std::vector<std::string> &requests)
    {
        for (const std::string &r : requests)
            call(function, {text(r.c_str())});
        // This marker request is always answered. When its answer has arrived, a request sent
        // earlier that has no answer will not get one, so silence can be tested without waiting
        // for a timeout.
        call("GetResourceInfo", {text(R"({"kHLXResourceKey_Name": "pic.png"})")});
        // Recognises the marker's answer by its function, its name, type 1 and the absence of a
        // width, which an SVG's answer would have. EXPECT is used since ASSERT cannot return from
        // a function with a result.
        EXPECT_TRUE(run_until([&] {
            return !s_answers.empty() && s_answers.back().text.find("pic.png") != std::string::npos &&
                   s_answers.back().function == "HandleResourceInfo" &&
                   s_answers.back().text.find("\"kHLXResourceKey_Type\":1") != std::string::npos &&
                   s_answers.back().text.find("kHLXResourceKey_Width") == std::string::npos;
        }));
        std::vector<answer> out = s_answers;
        // Removes the marker's answer, leaving only those of the caller's requests.
        if (!out.empty())
            out.pop_back();
        s_answers.clear();
        return out;
    }
    // Builds the JSON by hand. Backslashes are doubled as JSON requires; quotes are not escaped,
    // so a name must not contain any. The text in more goes in unchanged and has to start with a
    // comma.
    static std::string request(const std::string &name, const std::string &more = "")
    {
        std::string quoted;
        for (char c : name)
            quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return R"({"kHLXResourceKey_Name": ")" + quoted + "\"" + more + "}";
    }
    zov_test::temp_folder root;
};

TEST_F(HalyxDeviceResourceTest, info_gives_the_kind_and_an_svgs_natural_size)
{
    std::vector<answer> got = ask("GetResourceInfo", {request("pic.svg", R"(, "kHLXResourceKey_Context": 0)"),
                                                      request("pic.svg", R"(, "kHLXResourceKey_Context": 999999)")});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[1].text.find(R"("kHLXResourceKey_Type":0,"kHLXResourceKey_Width":40)"), std::string::npos)
        << "a context that is no node leaves the plain search";
    EXPECT_EQ(got[0].function, "HandleResourceInfo");
    // The answer repeats the request first, with its spaces removed, and then adds type, width and
    // height.
    EXPECT_EQ(got[0].text, R"({"kHLXResourceKey_Request":{"kHLXResourceKey_Name":"pic.svg","kHLXResourceKey_Context":0},)"
                           R"("kHLXResourceKey_Type":0,"kHLXResourceKey_Width":40,"kHLXResourceKey_Height":20})");
}

// Covers the ways of asking: natural size with a scale, an explicit size, a PNG rendering, and a
// file that is already a PNG and is sent as it is.
TEST_F(HalyxDeviceResourceTest, data_of_an_svg_is_rendered_at_the_size_asked)
{
    std::vector<answer> got =
        ask("GetResourceData", {request("pic.svg", R"(, "kHLXResourceKey_Width": 0, "kHLXResourceKey_Height": 0,)"
                                                   R"( "kHLXResourceKey_Scale": 2.0)"),
                                request("pic.svg", R"(, "kHLXResourceKey_Width": 64, "kHLXResourceKey_Height": 32)"),
                                request("pic.svg", R"(, "kHLXResourceKey_DoRenderPNG": 1)"), request("pic.png")});
    ASSERT_EQ(got.size(), 4u);
    EXPECT_NE(got[0].text.find(R"("kHLXResourceKey_Width":80,"kHLXResourceKey_Height":40,"kHLXResourceKey_Scale":2.0)"),
              std::string::npos)
        << got[0].text;
    // Width and height 0 mean the natural size: 40 by 20 at scale 2 is 80 by 40, and four bytes a
    // pixel give 12800 bytes without row padding.
    EXPECT_EQ(got[0].blob.size(), 80u * 40 * 4);
    // Opaque red in the drawing interface's ARGB layout, in the middle.
    const size_t middle = (20 * 80 + 40) * 4;
    // Row 20, column 40 lies at byte (20 * 80 + 40) * 4 = 6560; the check covers the reads up to
    // three bytes further.
    ASSERT_GT(got[0].blob.size(), middle + 3);
    // On a little-endian machine an ARGB pixel lies in memory as blue, green, red, alpha, so alpha
    // is byte 3 and red byte 2. The cast matters where char is signed and 255 would read as -1.
    EXPECT_EQ((unsigned char)got[0].blob[middle + 3], 255) << "alpha";
    EXPECT_EQ((unsigned char)got[0].blob[middle + 2], 255) << "red";
    EXPECT_NE(got[1].text.find(R"("kHLXResourceKey_Width":64,"kHLXResourceKey_Height":32,"kHLXResourceKey_Scale":1.0)"),
              std::string::npos)
        << got[1].text;
    EXPECT_EQ(got[1].blob.size(), 64u * 32 * 4);
    EXPECT_EQ(got[2].blob.substr(0, 4), "\x89PNG");
    EXPECT_NE(got[2].text.find(R"("kHLXResourceKey_Width":40,"kHLXResourceKey_Height":20)"), std::string::npos);
    // The bytes come back untouched, although they are no real image.
    EXPECT_EQ(got[3].blob, "not really a png");
    EXPECT_NE(got[3].text.find(R"("kHLXResourceKey_Type":1)"), std::string::npos);
}

TEST_F(HalyxDeviceResourceTest, a_context_adds_its_patchers_folder_to_the_search)
{
    // This folder is not on the search path, so beside.png can be found only through the patcher's
    // own folder.
    std::filesystem::create_directories(root / "own");
    std::ofstream(root / "own/beside.png") << "beside";
    zov_test::patcher_fixture p;
    short folder = 0;
    char ignored[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname((root / "own").c_str(), &folder, ignored), 0);
    // Sets the patcher's folder directly in its record, which is where the search with a context
    // takes it from.
    p.record()->p_path = folder;
    // Counting the patcher gives it the uid that the request then uses as its context.
    halyx_patcher_increment(halyx_tables_get(), p.patcher());
    const int64_t uid = HLXIDForObject(p.patcher());
    ASSERT_GT(uid, 0);
    std::vector<answer> got =
        ask("GetResourceData", {request("beside.png"),
                                request("beside.png", R"(, "kHLXResourceKey_Context": )" + std::to_string(uid))});
    // Two requests but one answer: the one without a context finds nothing and stays silent.
    ASSERT_EQ(got.size(), 1u) << "found only from the patcher's folder";
    EXPECT_EQ(got[0].blob, "beside");
    t_object *none = nullptr;
    // True only if the lookup succeeds and yields an object, so both a failed lookup and a null
    // entry count as cleared.
    EXPECT_NE(object_obex_lookup(server, gensym("#P"), &none) == ERR_NONE && none, true) << "cleared again";
    halyx_patcher_decrement(halyx_tables_get(), p.patcher());
}

TEST_F(HalyxDeviceResourceTest, requests_that_cannot_be_served_get_no_answer)
{
    // Far longer than a file name may be.
    const std::string long_name(2048, 'a');
    // In turn: no such file, a name too long, no JSON, an object without the name key, and an
    // array in place of an object.
    for (const char *function : {"GetResourceInfo", "GetResourceData"}) {
        EXPECT_TRUE(ask(function, {request("missing.png"), request(long_name), "{ not json", R"({"other": 1})",
                                   R"(["pic.png"])"})
                        .empty())
            << function;
    }
    // These calls go out without ask, as their arguments are not one string each; any answer to
    // them would turn up in the ask that ends the test.
    call("GetResourceInfo", {number(3)});
    call("GetResourceData", {text(request("pic.png").c_str()), text("x")});
    // At four bytes a pixel this size would need 40,000,000,000 bytes, more than 32 bits can
    // count.
    call("GetResourceData", {text(request("pic.svg", R"(, "kHLXResourceKey_Width": 100000,)"
                                                     R"( "kHLXResourceKey_Height": 100000)")
                                           .c_str())});
    call("GetResourceData", {text(request("pic.svg", R"(, "kHLXResourceKey_Scale": -1.0)").c_str())});
    call("CreateThumbnail", {number(999999)});
    call("CreateThumbnail", {number(1)}); // the root's first child is no patcher
    call("CreateThumbnail", {text("1")});
    // With no requests of its own, ask sends just the marker and returns whatever the calls above
    // produced.
    EXPECT_TRUE(ask("CreateThumbnail", {}).empty());
}

// Checks both sides of a refusal: the device gets no answer, and the log names the refused
// resource.
TEST_F(HalyxDeviceResourceTest, names_reaching_outside_their_folder_are_refused)
{
    HLXError_SetLogFunc(&keep_log);
    // Raises the log level so that the refusal lines reach keep_log.
    halyx_log_set_level(2);
    // Covers steps to the parent folder, an absolute path, both kinds of slash and a colon. The
    // last one has no separator at all and is refused for its adjacent dots.
    const std::string hostile[] = {"../secret.png", "..", "pics/../../secret.png", root / "secret.png",
                                   "..\\secret.png", "a/b.png", ":secret.png", "pic.png/..", "....png"};
    for (const char *function : {"GetResourceInfo", "GetResourceData"}) {
        std::vector<std::string> requests;
        for (const std::string &name : hostile)
            requests.push_back(request(name));
        EXPECT_TRUE(ask(function, requests).empty()) << function;
    }
    halyx_log_set_level(0);
    // The normal log function is put back before the lines are counted, so later tests log as
    // usual.
    HLXError_SetLogFunc(&halyx_log_line);
    std::lock_guard<std::mutex> hold(s_log_lock);
    // Two lines for each name, one from GetResourceInfo and one from GetResourceData.
    for (const std::string &name : hostile)
        EXPECT_EQ(std::count(s_log.begin(), s_log.end(), "Refused resource name " + name), 2) << name;
}

// Tests the rule alone, without a server. Single dots and spaces are fine, but two dots in a row
// are refused anywhere: a.b.c passes and x..y does not.
TEST(HalyxResourceNames, only_plain_names_are_allowed)
{
    const struct {
        const char *name;
        bool allowed;
    } cases[] = {{"pic.png", true}, {"my pic.svg", true}, {"a.b.c", true}, {"", false}, {"..", false},
                 {"../x", false}, {"x/y", false}, {"/etc/passwd", false}, {"x\\y", false}, {"HD:x", false},
                 {"x..y", false}};
    for (auto c : cases)
        EXPECT_EQ(halyx_resource_name_is_allowed(c.name), c.allowed) << c.name;
    // A null name is refused like an empty one.
    EXPECT_FALSE(halyx_resource_name_is_allowed(nullptr));
}

} // namespace
