// The host clients' common road against the host stand-in: the device
// check, readiness, the identity, requests, replies converted and handed
// to the main thread, and the device's notifications.
#include "externals/host/dova_client.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "support/dova_standin.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "ui/newobj/jnewobj.h"

#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct test_client {
    t_object ob;
    dova_client *client;
    std::vector<std::string> *replies; // "selector atoms"
};

const dova_check_rules kRules{};

// Rebuilds each message as the selector followed by its atoms, for example "path_curr_id 7". Atoms
// that are not symbols are read as integers, so a float would lose its fraction here.
void client_reply(test_client *x, t_symbol *, long ac, t_atom *av)
{
    dova_client_take_reply(ac, av, [x](t_symbol *selector, long n, t_atom *atoms, const char *) {
        std::string r = selector->s_name;
        for (long i = 0; i < n; ++i)
            r += std::string(" ") + (atom_gettype(atoms + i) == ATOM_SYMBOL ? atom_getsym(atoms + i)->s_name
                                                                              : std::to_string(atom_getlong(atoms + i)));
        x->replies->push_back(r);
    });
}

t_atom_long client_sendmessage(test_client *x, const char *selector, const char *text)
{
    return dova_client_defer_reply(&x->ob, reinterpret_cast<method>(reinterpret_cast<void (*)()>(client_reply)),
                                   selector, text);
}

void client_request(test_client *x, t_symbol *s, long ac, t_atom *av)
{
    // Only a symbol in first place is used as the text; a number or no argument sends an empty
    // one.
    const char *text = ac > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av)->s_name : "";
    // "ask" is a short name for path_set_path, while other messages use their own name as the
    // selector. Sending "ask" with "this_device" thus requests "path_set_path this_device".
    dova_client_request(*x->client, kRules, s == gensym("ask") ? "path_set_path" : s->s_name, text);
}

t_zov_err client_notify(test_client *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    // The pointer to the device must be dropped before the device is gone. A "free" from another
    // sender is just recorded.
    if (msg == gensym("free") && sender == x->client->device)
        dova_client_forget(*x->client);
    else
        x->replies->push_back(std::string("notify ") + msg->s_name);
    return ERR_NONE;
}

void *client_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<test_client *>(object_alloc(class_findbyname(gensym("box"), gensym("dovatestclient"))));
    // object_alloc runs no C++ constructors, so the client and the vector are made with new and
    // held by pointer; client_free deletes them.
    x->client = new dova_client;
    x->client->owner = &x->ob;
    x->replies = new std::vector<std::string>;
    return x;
}

void client_free(test_client *x)
{
    // The flag is set first so that the client is already marked as going away while it lets go of
    // the device. Forgetting still reads the client, so the deletes come last.
    x->client->freeing = true;
    dova_client_forget(*x->client);
    delete x->client;
    delete x->replies;
}

template <class F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

struct DovaClientTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        jnewobj_initclass();
        // The class outlives the suite, so a second setup in the same process must not register it
        // again.
        if (class_findbyname(gensym("box"), gensym("dovatestclient")))
            return;
        t_class *c = class_new("dovatestclient", as_method(client_new), as_method(client_free), sizeof(test_client),
                               nullptr, ATOM_VARARGS, 0);
        // Three messages share one handler, which tells them apart by the symbol it receives.
        for (const char *name : {"ask", "obj_get", "obj_set_id"})
            class_addmethod(c, as_method(client_request), name, ATOM_VARARGS, 0);
        // Registered as private because its arguments are plain C strings, not atoms.
        class_addmethod(c, as_method(client_sendmessage), "api_sendmessage", ATOM_PRIVATE, 0);
        class_addmethod(c, as_method(client_notify), "notify", ATOM_PRIVATE, 0);
        class_register(gensym("box"), c);
    }

    t_object *client_box()
    {
        return newobject_sprintf(p.patcher(), "@zovclass newobj @text \"dovatestclient\" @patching_rect 0 0 80 20");
    }
    static test_client *client_of(t_object *box) { return reinterpret_cast<test_client *>(jbox_get_object(box)); }
    static void send(t_object *box, const char *selector, const char *text = nullptr)
    {
        t_atom a;
        atom_setsym(&a, gensym(text ? text : ""));
        // A null text sends the message with no atoms; the atom prepared above is then ignored.
        typedmess(jbox_get_object(box), gensym(selector), text ? 1 : 0, &a);
    }

    zov_test::patcher_fixture p;
};

TEST_F(DovaClientTest, outside_the_host_nothing_is_sent)
{
    t_object *b = client_box();
    ASSERT_NE(b, nullptr);
    send(b, "ask", "this_device");
    EXPECT_EQ(client_of(b)->client->device, nullptr);
    EXPECT_TRUE(client_of(b)->replies->empty());
}

TEST_F(DovaClientTest, requests_wait_for_readiness_then_carry_the_box_path)
{
    t_object *b = client_box();
    zov_test::dova_standin *host = zov_test::dova_standin_new(p.patcher());
    host->script["path_set_path this_device"] = {{"", "7"}};
    // Commas and semicolons are separators in engine text. They have to be escaped on the way in
    // for the whole value to arrive as one piece.
    host->script["obj_get name"] = {{"obj_prop_val", "a,b;c &quot;d&quot;"}};

    // A request made before the device is ready is dropped, not queued: after the next one the
    // host has seen a single call.
    send(b, "ask", "this_device");
    EXPECT_TRUE(host->calls.empty());
    EXPECT_EQ(client_of(b)->client->boxpath, nullptr);

    zov_test::dova_standin_set_ready(host, 1);
    send(b, "ask", "this_device");
    t_symbol *path = jbox_get_boxpath(reinterpret_cast<t_jbox *>(b));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(client_of(b)->client->boxpath, path);
    ASSERT_EQ(host->calls.size(), 1u);
    EXPECT_EQ(host->calls[0], std::string("api_handlemessage ") + path->s_name + " path_set_path this_device");
    // Answered inside the request, on this (the main) thread.
    ASSERT_EQ(client_of(b)->replies->size(), 1u);
    EXPECT_EQ((*client_of(b)->replies)[0], "path_curr_id 7");

    send(b, "obj_get", "name");
    ASSERT_EQ(client_of(b)->replies->size(), 2u);
    EXPECT_EQ((*client_of(b)->replies)[1], "obj_prop_val a,b;c \"d\"");
    // One result per scripted answer, both accepted.
    EXPECT_EQ(host->answers, (std::vector<long>{0, 0}));

    // A null selector is refused; a reply without text parses to nothing.
    EXPECT_EQ(client_sendmessage(client_of(b), nullptr, "x"), -1);
    EXPECT_EQ(client_sendmessage(client_of(b), "obj_id", nullptr), 0);
    EXPECT_EQ(client_of(b)->replies->back(), "obj_id");

    // The box goes first, since client_free still lets go of the device.
    object_free(b);
    zov_test::dova_standin_free(host);
}

TEST_F(DovaClientTest, notifications_reach_the_attached_client_and_free_forgets_the_device)
{
    t_object *b = client_box();
    zov_test::dova_standin *host = zov_test::dova_standin_new(p.patcher());
    zov_test::dova_standin_set_ready(host, 1);
    // The request is what attaches the client to the device, so it has to come before the
    // notifications.
    send(b, "obj_set_id", "0");
    ASSERT_EQ(client_of(b)->client->device, host->device);
    zov_test::dova_standin_notify(host, "deviceready");
    ASSERT_FALSE(client_of(b)->replies->empty());
    EXPECT_EQ(client_of(b)->replies->back(), "notify deviceready");
    // After this the client holds no device, and the second forget, when the box is freed, finds
    // nothing to let go of.
    zov_test::dova_standin_notify(host, "free");
    EXPECT_EQ(client_of(b)->client->device, nullptr);
    object_free(b);
    zov_test::dova_standin_free(host);
}

} // namespace
