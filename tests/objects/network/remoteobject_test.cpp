// Remote objects against this program's own server: the test thread is the
// main thread, so each call's reply is read on a thread of its own while
// the test thread serves the request.
#include "objects/network/remoteobject.h"

#include "core/object/interfaces/logging_support.h"
#include "core/sched/timing/qelem.h"
#include "core/sched/timing/sched_testing.h"
#include "objects/network/remote_frame.h"
#include "objects/network/zovserver.h"

#include "objects/network/network_class.h"
#include "objects/network/connection_classes.h"
#include "support/atom_builders.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/net_helpers.h"
#include "support/sched_driver.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/object.h"
#include "zov/remote.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zov_test;

// Counts of living objects, raised in each constructor and lowered in each free method. Tests
// compare them before and after a call to see whether an object was left over or freed too early.
std::atomic<int> s_things{0};
std::atomic<int> s_blobs{0};

// A served object: "value" attribute; "add" answers value plus its
// arguments; "makeblob" and "makeplain" answer new objects; "contentsize"
// answers the size of the request's content.
struct thing {
    t_object ob;
    t_atom_long value;
};

struct blob {
    t_object ob;
    char text[32];
};

// Filled in by SetUpTestSuite before any object is made; the constructors below allocate from
// them.
t_class *s_thing_class;
t_class *s_blob_class;

// Sets no fields: the tests count on value starting at 0, as a new thing asked to add 4 must
// answer 4.
void *thing_new(t_symbol *, long, t_atom *)
{
    ++s_things;
    return object_alloc(s_thing_class);
}

void thing_free(thing *)
{
    --s_things;
}

t_zov_err thing_add(thing *x, t_symbol *, long argc, t_atom *argv, t_atom *rv)
{
    // With value 10 and arguments 2 and 3 the answer is 15; without arguments it is value itself.
    t_atom_long sum = x->value;
    for (long i = 0; i < argc; ++i)
        sum += atom_getlong(argv + i);
    atom_setlong(rv, sum);
    return 0;
}

// The new blob is handed over through rv and not kept here. Whoever takes the result has to free
// it, which the tests check through s_blobs.
t_zov_err thing_makeblob(thing *, t_symbol *, long argc, t_atom *argv, t_atom *rv)
{
    auto *b = static_cast<blob *>(object_new(gensym("nobox"), gensym("remotetestblob")));
    // At most 31 characters are copied, which leaves the last byte as the terminating zero.
    std::strncpy(b->text, argc ? atom_getsym(argv)->s_name : "", sizeof b->text - 1);
    atom_setobj(rv, b);
    return 0;
}

// A thing has no serializeblob method, so it cannot travel as bytes and the caller gets the
// integer 0 in its place.
t_zov_err thing_makeplain(thing *, t_symbol *, long, t_atom *, t_atom *rv)
{
    atom_setobj(rv, thing_new(nullptr, 0, nullptr));
    return 0;
}

t_zov_err thing_contentsize(thing *, t_symbol *, long, t_atom *, t_atom *rv)
{
    // Answers -1 when there is no content pointer, which keeps a request without content apart
    // from one whose content is empty.
    long length = -1;
    char *content = nullptr;
    zovserver_getcontent(&length, &content);
    atom_setlong(rv, content ? length : -1);
    return 0;
}

void *blob_new()
{
    ++s_blobs;
    return object_alloc(s_blob_class);
}

void blob_free(blob *)
{
    --s_blobs;
}

// The handle is exactly as long as the text, without a terminating zero: "hello" travels as 5
// bytes. The receiver is told the length separately.
void blob_serialize(blob *x, t_handle *h)
{
    *h = sysmem_newhandle(static_cast<t_ptr_size>(std::strlen(x->text)));
    std::memcpy(**h, x->text, std::strlen(x->text));
}

// Takes at most 31 bytes, so that the 32-byte text keeps its terminating zero; longer input
// answers -2 and leaves the object unchanged. A text starting with "refuse" answers -7, a value
// the tests can recognise when it comes back as the result of the call.
long blob_deserialize(blob *x, long length, const char *bytes)
{
    if (length >= static_cast<long>(sizeof x->text))
        return -2;
    std::memcpy(x->text, bytes, static_cast<size_t>(length));
    return std::strncmp(x->text, "refuse", 6) == 0 ? -7 : 0;
}

// Starts one server in this process for the whole suite and gives each test its own sched_driver.
// Ids and object counts therefore carry over from test to test, and tests compare with values they
// take themselves.
class RemoteObjectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        s_thing_class = class_new("remotetestthing", fn_cast<method>(thing_new), fn_cast<method>(thing_free),
                                  sizeof(thing), nullptr, ATOM_VARARGS, 0);
        class_addmethod(s_thing_class, fn_cast<method>(thing_add), "add", ATOM_VARARGS_RESULT, 0);
        class_addmethod(s_thing_class, fn_cast<method>(thing_makeblob), "makeblob", ATOM_VARARGS_RESULT, 0);
        class_addmethod(s_thing_class, fn_cast<method>(thing_makeplain), "makeplain", ATOM_VARARGS_RESULT, 0);
        class_addmethod(s_thing_class, fn_cast<method>(thing_contentsize), "contentsize", ATOM_VARARGS_RESULT, 0);
        class_addattr(s_thing_class,
                      attr_offset_new("value", gensym("long"), 0, nullptr, nullptr, offsetof(thing, value)));
        // Registered in the nobox namespace, where the requests of new_thing look the class up.
        class_register(gensym("nobox"), s_thing_class);
        s_blob_class = network_class("remotetestblob", fn_cast<method>(blob_new), fn_cast<method>(blob_free),
                                     sizeof(blob), {
            message("serializeblob", blob_serialize),
            message("deserializeblob", blob_deserialize),
        });
        // The listening waits for the low-priority queue.
        {
            // The driver runs the queue once to start the listening. The block ends it before any
            // test creates its own driver_.
            sched_driver driver;
            zovremote_init("zov --sms", 0);
            driver.advance(1);
        }
        // The socket file appears once the server is bound, so no test tries to connect before
        // that.
        ASSERT_TRUE(wait_until([] {
            struct stat st{};
            return stat(tcpconnection_socketpath(socket()).c_str(), &st) == 0;
        }));
    }

    // What the served requests left queued (their contexts' freeing).
    void TearDown() override
    {
        // Waiting alone would not run the queue on this thread, so each round pumps it. No context
        // may be left, or its freeing would run during the next test.
        EXPECT_TRUE(wait_until([] {
            sched_testing_pump();
            return zovserver_livecontexts() == 0;
        }));
    }

    // The server is this very process, so its name comes from the test's own process id. The text
    // belongs to a symbol and stays valid after the return.
    static const char *socket() { return zovserver_getremoteurl(getpid())->s_name; }

    // Answers null when the request fails, so tests assert the result before using it.
    static t_object *new_thing()
    {
        return remote_object_new_typed(socket(), gensym("nobox"), gensym("remotetestthing"), 0, nullptr);
    }

    sched_driver driver_;
};

TEST_F(RemoteObjectTest, the_socket_is_named_after_the_process)
{
    EXPECT_EQ(std::string(zovserver_getremoteurl(4242)->s_name), "zov_9.0.9_4242");
}

TEST_F(RemoteObjectTest, ids_count_up_and_failed_requests_take_none)
{
    // A name is served when its symbol's s_thing points to an object; this binding is what
    // remote_object_get finds below.
    gensym("remotetest_named")->s_thing = object_new_typed(gensym("nobox"), gensym("remotetestthing"), 0, nullptr);
    t_object *a = new_thing();
    ASSERT_NE(a, nullptr);
    // Earlier tests used the same server, so ids are compared with this first one and not with a
    // fixed number.
    const int64_t first = remoteobject_getid(a);
    // Three refusals in a row: an unknown class, a name bound to nothing and an empty namespace.
    // The next successful request must still get first + 1.
    EXPECT_EQ(remote_object_new_typed(socket(), gensym("nobox"), gensym("remotetest_noclass"), 0, nullptr), nullptr);
    EXPECT_EQ(remote_object_get(socket(), gensym("remotetest_unbound")), nullptr);
    EXPECT_EQ(remote_object_new_typed(socket(), gensym(""), gensym("remotetestthing"), 0, nullptr), nullptr);
    t_object *b = remote_object_get(socket(), gensym("remotetest_named"));
    t_object *c = new_thing();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(remoteobject_getid(b), first + 1);
    EXPECT_EQ(remoteobject_getid(c), first + 2);
    for (t_object *o : {a, b, c})
        object_free(o);
    object_free(gensym("remotetest_named")->s_thing);
    // Symbols outlive the test, so the binding is cleared and no later lookup can find the freed
    // object.
    gensym("remotetest_named")->s_thing = nullptr;
}

TEST_F(RemoteObjectTest, freeing_frees_only_what_the_server_created)
{
    t_object *named = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("remotetestthing"), 0, nullptr));
    gensym("remotetest_kept")->s_thing = named;
    // Taken after the named object is made, so only objects created through the server change the
    // count.
    const int before = s_things.load();
    t_object *made = new_thing();
    t_object *got = remote_object_get(socket(), gensym("remotetest_kept"));
    ASSERT_NE(made, nullptr);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(s_things.load(), before + 1);
    object_free(got);
    EXPECT_EQ(gensym("remotetest_kept")->s_thing, named);
    object_free(made);
    EXPECT_EQ(s_things.load(), before);

    // Detached, freeing sends nothing: the served object stays.
    t_object *detached = new_thing();
    ASSERT_NE(detached, nullptr);
    object_method(detached, gensym("detach"));
    // Id 0 means no served object is attached, and method calls then fail with -1.
    EXPECT_EQ(remoteobject_getid(detached), 0);
    EXPECT_EQ(remote_object_method_typed(detached, gensym("add"), 0, nullptr, nullptr), -1);
    object_free(detached);
    // The detached thing stays alive after this test, one reason why other tests take their own
    // starting counts instead of expecting 0.
    EXPECT_EQ(s_things.load(), before + 1);
    object_free(named);
    gensym("remotetest_kept")->s_thing = nullptr;
}

TEST_F(RemoteObjectTest, methods_and_attributes_reach_the_served_object)
{
    t_object *x = new_thing();
    ASSERT_NE(x, nullptr);
    t_atom value = L(10);
    EXPECT_EQ(remote_object_attr_setvalueof(x, gensym("value"), 1, &value), 0);

    // Starting at -1 shows whether the call really stored a count.
    long count = -1;
    t_atom *values = nullptr;
    ASSERT_EQ(remote_object_attr_getvalueof(x, gensym("value"), &count, &values), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(atom_getlong(values), 10);
    sysmem_freeptr(values);
    // Without a place for the count the call fails.
    EXPECT_EQ(remote_object_attr_getvalueof(x, gensym("value"), nullptr, &values), -1);

    t_atom args[] = {L(2), L(3)};
    // Starts as a symbol, so the type check below proves that the answer was stored.
    t_atom rv = S("untouched");
    EXPECT_EQ(remote_object_method_typed(x, gensym("add"), 2, args, &rv), 0);
    EXPECT_EQ(atom_gettype(&rv), ATOM_LONG);
    EXPECT_EQ(atom_getlong(&rv), 15);

    // The five bytes travel beside the arguments. The next call sends none, and the served method
    // then answers -1.
    EXPECT_EQ(remote_object_method_typed_flags(x, gensym("contentsize"), 0, nullptr, &rv, 0, 5, "abcde"), 0);
    EXPECT_EQ(atom_getlong(&rv), 5);
    EXPECT_EQ(remote_object_method_typed(x, gensym("contentsize"), 0, nullptr, &rv), 0);
    EXPECT_EQ(atom_getlong(&rv), -1);
    object_free(x);
}

TEST_F(RemoteObjectTest, object_results_travel_as_their_bytes)
{
    t_object *x = new_thing();
    ASSERT_NE(x, nullptr);
    // Both counts are taken after x is made, so x is included in them.
    const int blobs = s_blobs.load();
    const int things = s_things.load();
    struct row {
        const char *method;
        const char *text;
        long err;
        bool object;
    };
    const row rows[] = {
        {"makeblob", "hello", 0, true},
        {"makeblob", "refuse", -7, false}, // deserializeblob's answer is the result
        {"makeplain", "", 0, false},       // no serializeblob: the integer 0
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.method) + " " + r.text);
        t_atom arg = S(r.text);
        t_atom rv;
        // For "refuse" the served method itself succeeds; the -7 comes from rebuilding the blob
        // out of its bytes.
        EXPECT_EQ(remote_object_method_typed(x, gensym(r.method), 1, &arg, &rv), r.err);
        if (r.object) {
            ASSERT_EQ(atom_gettype(&rv), ATOM_OBJECT);
            auto *b = static_cast<blob *>(atom_getobj(&rv));
            EXPECT_EQ(object_classname(b), gensym("remotetestblob"));
            EXPECT_STREQ(b->text, r.text);
            // The blob in rv is a copy that belongs to the caller. It is freed before the counts
            // are compared, which would otherwise be one too high.
            object_free(b);
        } else if (r.err == 0) {
            EXPECT_EQ(atom_gettype(&rv), ATOM_LONG);
            EXPECT_EQ(atom_getlong(&rv), 0);
        } else {
            EXPECT_EQ(atom_gettype(&rv), ATOM_NONE);
        }
        // The server's object is freed, so is any refused copy.
        EXPECT_EQ(s_blobs.load(), blobs);
        EXPECT_EQ(s_things.load(), things);
    }
    object_free(x);
}

TEST_F(RemoteObjectTest, content_is_only_seen_inside_a_served_request)
{
    // Both start with values the call must replace: outside a request it fails and also clears
    // them. The pointer value 1 is never followed.
    long length = 9;
    char *content = reinterpret_cast<char *>(1);
    EXPECT_EQ(zovserver_getcontent(&length, &content), -1);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(content, nullptr);
    EXPECT_EQ(zovserver_getcontent(nullptr, &content), -1);
}

TEST_F(RemoteObjectTest, calls_to_a_missing_server_fail)
{
    EXPECT_EQ(remote_object_get("zov_9.0.9_0", gensym("zov")), nullptr);
    // Made directly instead of through a request, so it knows the server's socket but has no
    // served object, and each call on it fails.
    t_object *unbound = static_cast<t_object *>(object_new(gensym("nobox"), gensym("remoteobject"), socket()));
    ASSERT_NE(unbound, nullptr);
    t_atom rv;
    long count = 3;
    t_atom *values = nullptr;
    EXPECT_EQ(remote_object_method_typed(unbound, gensym("add"), 0, nullptr, &rv), -1);
    EXPECT_EQ(atom_gettype(&rv), ATOM_NONE);
    EXPECT_EQ(remote_object_attr_setvalueof(unbound, gensym("value"), 0, nullptr), -1);
    EXPECT_EQ(remote_object_attr_getvalueof(unbound, gensym("value"), &count, &values), -1);
    // The failed call has replaced the 3 with 0, so a caller looping over the values would do
    // nothing.
    EXPECT_EQ(count, 0);
    object_free(unbound);
}

// A request with flag bit 0 waits while the main thread waits for a reply
// of its own; requests without it are served meanwhile.
TEST_F(RemoteObjectTest, flagged_requests_wait_for_the_main_threads_own_call)
{
    t_object *x = new_thing();
    ASSERT_NE(x, nullptr);
    // A value of -1 means no answer yet. The answer itself is 0, as x has value 0 and the call
    // passes no arguments.
    std::atomic<long> flagged{-1};
    // The flagged call blocks until it is served, so it needs a thread of its own while the test
    // thread goes on.
    std::thread caller([&] {
        t_atom rv;
        remote_object_method_typed_flags(x, gensym("add"), 0, nullptr, &rv, 1, 0, nullptr);
        flagged.store(atom_getlong(&rv));
    });
    // Pending once the server's queue element is set.
    ASSERT_TRUE(wait_until([] {
        // Other threads may add to the queue, so it is counted under its lock.
        qelem_lock();
        const long queued = qelem_countqueue(8);
        qelem_unlock();
        return queued > 0;
    }));
    t_atom args[] = {L(4)};
    t_atom rv;
    // Both requests are now open. This one carries no flag and is served while the main thread
    // waits for it, so it answers 4 and the flagged one must still be pending.
    EXPECT_EQ(remote_object_method_typed(x, gensym("add"), 1, args, &rv), 0);
    EXPECT_EQ(atom_getlong(&rv), 4);
    EXPECT_EQ(flagged.load(), -1);
    // The main thread's queue serves it.
    ASSERT_TRUE(wait_until([&] {
        sched_testing_pump();
        return flagged.load() == 0;
    }));
    // The thread uses x, so it must have ended before x is freed.
    caller.join();
    object_free(x);
}

// A request the server does not know: it hangs up instead of leaving the
// caller waiting.
TEST_F(RemoteObjectTest, an_unknown_request_is_hung_up)
{
    // A bare connection is used so that the test can write a frame with a selector of its own
    // choosing.
    void *c = object_new(gensym("nobox"), gensym("tcpconnection"));
    ASSERT_EQ(call_long(c, "connect", zovserver_getremoteurl(getpid())), 0);
    const std::string request = "remote message object_bogus 1\r\n";
    ASSERT_EQ(call_long(c, "write", request.data(), reinterpret_cast<void *>(request.size())),
              static_cast<long>(request.size()));
    t_symbol *selector = nullptr;
    // The read ends with -1 because the server closed the connection; if it stayed open without a
    // reply, this call would go on waiting. Parts that are not wanted are passed as null.
    EXPECT_EQ(zovremote_readmessage(c, &selector, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(selector, nullptr);
    object_free(c);
}

// With the trace on, connecting and freeing write a line each, as sending,
// reading and serving do.
TEST_F(RemoteObjectTest, the_trace_names_connecting_and_freeing)
{
    // Logging is shut down first, so that the session below can start it with its own options.
    logging_shutdown();
    std::vector<log_line> logged;
    {
        log_session log({"--log", "info"});
        zovremote_setdebugipc(1);
        t_object *made = new_thing();
        ASSERT_NE(made, nullptr);
        // The id is read while the object still exists, as the expected line about its freeing
        // needs it.
        const int64_t id = remoteobject_getid(made);
        object_free(made);
        // The trace is a setting of the whole process, so it is turned off again for later tests.
        zovremote_setdebugipc(0);
        logged = log.finish();
        const std::vector<std::string> wanted = {
            std::string("connected to ") + socket() + " on main thread",
            "freeing remote object " + std::to_string(id) + " on main thread",
        };
        for (const std::string &text : wanted) {
            size_t found = 0;
            for (const log_line &line : logged)
                found += line.level == "info" && line.text.find(text) != std::string::npos;
            EXPECT_GE(found, 1u) << text;
        }
    }
}

}
