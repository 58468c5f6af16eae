/*
 * Exercises named bindings between a binder object and the objects that refer to it by name and
 * class. The tests make small objects whose notify method appends what it hears to g_heard, then
 * bind, reference, unbind and dereference and compare the messages. A reference made before
 * anything is bound still subscribes, so a null result has to be balanced by a dereference too.
 * The fixture empties g_heard and the g_on_notify hook before each test, while the classes stay
 * registered and are shared between tests.
 */
#include "core/object/instances/globalsymbol.h"

#include "core/object/instances/obex.h"
#include "core/object/instances/registration.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using zov_test::console_capture;

// The stop at void (*)() is the usual way to cast between unlike function types without a compiler
// warning. It gives up type checking, so the argument types passed to class_addmethod must suit
// the function.
template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// The t_object has to stay first: object_alloc returns the start of the instance, and the object
// functions read their header there.
struct party {
    t_object ob;
    char label[32];
};

// The text is a copy and stays valid after the sender is freed. The sender is a bare pointer, so
// once its record may be gone it is fit for comparison but not for use.
struct heard {
    std::string text; // "label: msg"
    void *sender;
    void *data;
};
std::vector<heard> g_heard;
// Optional hook that lets a test act from inside a notification; when empty it is skipped.
std::function<void(party *, t_symbol *)> g_on_notify;

// The message is logged before the hook runs, so anything the hook sets off is listed after the
// message that caused it.
void party_notify(party *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    g_heard.push_back({std::string(x->label) + ": " + msg->s_name, sender, data});
    if (g_on_notify)
        g_on_notify(x, msg);
}

// Looks the class up before making it, so parties made with one class name share one class, even
// across tests. Bindings depend on the class name, and a second registration under the same name
// is avoided.
t_class *party_class(const char *name)
{
    if (t_class *c = class_findbyname(gensym("nobox"), gensym(name)))
        return c;
    t_class *c = class_new(name, nullptr, nullptr, sizeof(party), nullptr, 0);
    class_addmethod(c, as_method(party_notify), "notify", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    return c;
}

// The caller owns the result and gives it back with object_free. A label longer than 31 characters
// is cut to fit, with its terminating null.
party *make(const char *classname, const char *label)
{
    auto *x = static_cast<party *>(object_alloc(party_class(classname)));
    std::snprintf(x->label, sizeof x->label, "%s", label);
    return x;
}

t_object *ob(party *x)
{
    return &x->ob;
}

std::vector<std::string> texts()
{
    std::vector<std::string> out;
    for (const heard &h : g_heard)
        out.push_back(h.text);
    return out;
}

// A name no other test uses.
std::string fresh(const char *base)
{
    // One counter serves all bases, so the number alone makes a name unique within the process:
    // fresh("early") followed by fresh("k") could give "i1gs_early_1" and "i1gs_k_2".
    static int serial = 0;
    return std::string("i1gs_") + base + "_" + std::to_string(++serial);
}

class globalsymbol : public testing::Test {
protected:
    // The kernel comes up first, since the two class set-ups after it build on the object system.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        reg_object_init();
        globalsymbol_initclass();
    }
    void SetUp() override
    {
        g_heard.clear();
        g_on_notify = nullptr;
    }
    // A hook may capture locals of the test body by reference. They are gone by now, so the hook
    // must not outlive the test.
    void TearDown() override { g_on_notify = nullptr; }
};

TEST_F(globalsymbol, a_referrer_before_the_binder_hears_the_binding)
{
    const std::string name = fresh("early");
    party *reader = make("i1gs_reader", "reader");
    party *buffer = make("i1gs_buffer", "buffer");
    // Null means that nothing is bound yet, but the reader is now subscribed, as the binding
    // message below shows.
    EXPECT_EQ(globalsymbol_reference(ob(reader), name.c_str(), "i1gs_buffer"), nullptr);
    EXPECT_TRUE(g_heard.empty());

    EXPECT_EQ(globalsymbol_bind(ob(buffer), name.c_str()), ERR_NONE);
    ASSERT_EQ(texts(), (std::vector<std::string>{"reader: globalsymbol_binding"}));
    EXPECT_EQ(g_heard[0].data, buffer);
    // The sender is the binding record.
    auto *binding = static_cast<t_object *>(g_heard[0].sender);
    EXPECT_STREQ(object_classname(binding)->s_name, "globalsymbol");
    EXPECT_EQ(globalsymbol_getname(binding), gensym(name.c_str()));

    // Whatever the bound object sends reaches the referrers from the record.
    g_heard.clear();
    globalsymbol_notify(ob(buffer), name.c_str(), gensym("buffer_modified"), reader);
    ASSERT_EQ(texts(), (std::vector<std::string>{"reader: buffer_modified"}));
    EXPECT_EQ(g_heard[0].sender, binding);
    EXPECT_EQ(g_heard[0].data, reader);

    // A second reference finds the bound object at once.
    party *late = make("i1gs_reader", "late");
    EXPECT_EQ(globalsymbol_reference(ob(late), name.c_str(), "i1gs_buffer"), buffer);

    g_heard.clear();
    globalsymbol_unbind(ob(buffer), name.c_str());
    std::vector<std::string> unbinding = texts();
    // Sorted because the test does not fix the order in which the two referrers are told.
    std::sort(unbinding.begin(), unbinding.end());
    EXPECT_EQ(unbinding,
              (std::vector<std::string>{"late: globalsymbol_unbinding", "reader: globalsymbol_unbinding"}));
    EXPECT_EQ(globalsymbol_reference(ob(late), name.c_str(), "i1gs_buffer"), nullptr);

    // One dereference for each reference: late made two, the second of them after the unbinding
    // with a null result, and reader made one.
    globalsymbol_dereference(ob(late), name.c_str(), "i1gs_buffer");
    globalsymbol_dereference(ob(late), name.c_str(), "i1gs_buffer");
    globalsymbol_dereference(ob(reader), name.c_str(), "i1gs_buffer");
    object_free(buffer);
    object_free(late);
    object_free(reader);
}

TEST_F(globalsymbol, a_second_binder_of_the_class_replaces_the_first)
{
    const std::string name = fresh("replaced");
    party *reader = make("i1gs_reader", "reader");
    party *first = make("i1gs_buffer", "first");
    party *second = make("i1gs_buffer", "second");
    globalsymbol_bind(ob(first), name.c_str());
    EXPECT_EQ(globalsymbol_reference(ob(reader), name.c_str(), "i1gs_buffer"), first);
    EXPECT_EQ(globalsymbol_bind(ob(second), name.c_str()), ERR_NONE);
    // Replacing is heard as a single new binding; no unbinding of the first object comes before
    // it.
    ASSERT_EQ(texts(), (std::vector<std::string>{"reader: globalsymbol_binding"}));
    EXPECT_EQ(g_heard[0].data, second);
    party *other = make("i1gs_reader", "other");
    EXPECT_EQ(globalsymbol_reference(ob(other), name.c_str(), "i1gs_buffer"), second);

    // Any object of the class may unbind.
    globalsymbol_unbind(ob(first), name.c_str());
    // Null shows that the second object's binding is gone, although it was the first that asked.
    // The call also adds another reference for other, hence its two dereferences below.
    EXPECT_EQ(globalsymbol_reference(ob(other), name.c_str(), "i1gs_buffer"), nullptr);

    globalsymbol_dereference(ob(other), name.c_str(), "i1gs_buffer");
    globalsymbol_dereference(ob(other), name.c_str(), "i1gs_buffer");
    globalsymbol_dereference(ob(reader), name.c_str(), "i1gs_buffer");
    for (party *x : {reader, first, second, other})
        object_free(x);
}

TEST_F(globalsymbol, bindings_are_per_name_and_class)
{
    const std::string name = fresh("shared");
    party *buffer = make("i1gs_buffer", "buffer");
    party *table = make("i1gs_table", "table");
    party *reader = make("i1gs_reader", "reader");
    EXPECT_EQ(globalsymbol_bind(ob(buffer), name.c_str()), ERR_NONE);
    EXPECT_EQ(globalsymbol_bind(ob(table), name.c_str()), ERR_NONE);
    EXPECT_EQ(globalsymbol_reference(ob(reader), name.c_str(), "i1gs_buffer"), buffer);
    EXPECT_EQ(globalsymbol_reference(ob(reader), name.c_str(), "i1gs_table"), table);

    // The table's unbinding is not heard by the buffer's referrer twice.
    globalsymbol_unbind(ob(table), name.c_str());
    EXPECT_EQ(texts(), (std::vector<std::string>{"reader: globalsymbol_unbinding"}));
    EXPECT_EQ(globalsymbol_reference(ob(reader), name.c_str(), "i1gs_buffer"), buffer);

    // The buffer was referenced twice, before and after the table's unbinding, and the table once.
    globalsymbol_dereference(ob(reader), name.c_str(), "i1gs_buffer");
    globalsymbol_dereference(ob(reader), name.c_str(), "i1gs_buffer");
    globalsymbol_dereference(ob(reader), name.c_str(), "i1gs_table");
    globalsymbol_unbind(ob(buffer), name.c_str());
    for (party *x : {buffer, table, reader})
        object_free(x);
}

TEST_F(globalsymbol, pairs_that_format_to_one_key_clash)
{
    // "k_mid" + "_" + "i1gs_tail" and "k" + "_" + "mid_i1gs_tail" are one key.
    console_capture console;
    // With k as "i1gs_k_7", the first pair gives "i1gs_k_7" + "_" + "mid_i1gs_tail" and the second
    // "i1gs_k_7_mid" + "_" + "i1gs_tail"; both read "i1gs_k_7_mid_i1gs_tail".
    const std::string k = fresh("k");
    const std::string k_mid = k + "_mid";
    party *first = make("mid_i1gs_tail", "first");
    party *second = make("i1gs_tail", "second");
    party *reader = make("i1gs_reader", "reader");
    EXPECT_EQ(globalsymbol_bind(ob(first), k.c_str()), ERR_NONE);
    // The bind is refused, unlike the replacement by a second object of the same class, because
    // the key is held by an object of another class.
    EXPECT_EQ(globalsymbol_bind(ob(second), k_mid.c_str()), ERR_FAILED);
    const std::vector<zov_test::console_row> rows = console.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kind, 1);
    EXPECT_EQ(rows[0].object, second);
    EXPECT_EQ(rows[0].text, k_mid + ": already bound to a mid_i1gs_tail");

    // Neither the other pair's referrers nor its messages reach the binding.
    EXPECT_EQ(globalsymbol_reference(ob(reader), k_mid.c_str(), "i1gs_tail"), nullptr);
    EXPECT_EQ(globalsymbol_reference(ob(reader), k.c_str(), "mid_i1gs_tail"), first);
    g_heard.clear();
    globalsymbol_notify(ob(second), k_mid.c_str(), gensym("ping"), nullptr);
    EXPECT_TRUE(g_heard.empty());

    globalsymbol_dereference(ob(reader), k.c_str(), "mid_i1gs_tail");
    globalsymbol_unbind(ob(first), k.c_str());
    for (party *x : {first, second, reader})
        object_free(x);
}

TEST_F(globalsymbol, refused_names_make_nothing)
{
    party *buffer = make("i1gs_buffer", "buffer");
    party *reader = make("i1gs_reader", "reader");
    // Long enough that the name alone overruns the key buffer, before the class name is added.
    const std::string too_long(1100, 'n');
    struct row {
        const char *what;
        const char *name;
    };
    const row rows[] = {{"empty", ""}, {"null", nullptr}, {"key beyond its buffer", too_long.c_str()}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(globalsymbol_bind(ob(buffer), r.name), ERR_FAILED);
        EXPECT_EQ(globalsymbol_reference(ob(reader), r.name, "i1gs_buffer"), nullptr);
        globalsymbol_notify(ob(buffer), r.name, gensym("ping"), nullptr);
        globalsymbol_unbind(ob(buffer), r.name);
        globalsymbol_dereference(ob(reader), r.name, "i1gs_buffer");
    }
    EXPECT_TRUE(g_heard.empty());
    // The reader never got attached to anything.
    t_obex_record *rec = object_obex_record(reader);
    EXPECT_TRUE(!rec || rec->servercount == 0);
    object_free(buffer);
    object_free(reader);
}

TEST_F(globalsymbol, a_record_goes_with_its_last_holder)
{
    // Unbinding with no referrers frees the record.
    const std::string name = fresh("unbound");
    party *buffer = make("i1gs_buffer", "buffer");
    party *watcher = make("i1gs_reader", "watcher");
    party *reader = make("i1gs_reader", "reader");
    // Someone has to be listening when the bind happens, as the binding message is how the test
    // gets hold of the record.
    globalsymbol_reference(ob(reader), name.c_str(), "i1gs_buffer");
    globalsymbol_bind(ob(buffer), name.c_str());
    ASSERT_EQ(g_heard.size(), 1u);
    auto *record = static_cast<t_object *>(g_heard[0].sender);
    // Leaves the binding as the record's last holder, so that the unbinding below frees it.
    globalsymbol_dereference(ob(reader), name.c_str(), "i1gs_buffer");
    // The watcher attaches to the record directly instead of through a reference. It hears the
    // record go but does not count as a holder that would keep it alive.
    ASSERT_EQ(object_attach_byptr(watcher, record), ERR_NONE);
    g_heard.clear();
    globalsymbol_unbind(ob(buffer), name.c_str());
    EXPECT_EQ(texts(), (std::vector<std::string>{"watcher: globalsymbol_unbinding", "watcher: willfree",
                                                 "watcher: free"}));
    // A later reference makes a new record, and a new bind reaches it.
    g_heard.clear();
    EXPECT_EQ(globalsymbol_reference(ob(reader), name.c_str(), "i1gs_buffer"), nullptr);
    globalsymbol_bind(ob(buffer), name.c_str());
    EXPECT_EQ(texts(), (std::vector<std::string>{"reader: globalsymbol_binding"}));

    // The last dereference with nothing bound frees the record, and the
    // departing referrer hears it go; the others left quietly.
    globalsymbol_unbind(ob(buffer), name.c_str());
    const std::string other_name = fresh("unreferenced");
    party *stays = make("i1gs_reader", "stays");
    globalsymbol_reference(ob(stays), other_name.c_str(), "i1gs_buffer");
    globalsymbol_reference(ob(watcher), other_name.c_str(), "i1gs_buffer");
    g_heard.clear();
    // The watcher's reference still holds the record, so this one leaves without a message.
    globalsymbol_dereference(ob(stays), other_name.c_str(), "i1gs_buffer");
    EXPECT_TRUE(g_heard.empty());
    globalsymbol_dereference(ob(watcher), other_name.c_str(), "i1gs_buffer");
    EXPECT_EQ(texts(), (std::vector<std::string>{"watcher: willfree", "watcher: free"}));

    globalsymbol_dereference(ob(reader), name.c_str(), "i1gs_buffer");
    for (party *x : {buffer, watcher, reader, stays})
        object_free(x);
}

TEST_F(globalsymbol, a_referrer_may_dereference_as_the_record_goes)
{
    const std::string name = fresh("reentrant");
    party *reader = make("i1gs_reader", "reader");
    globalsymbol_reference(ob(reader), name.c_str(), "i1gs_buffer");
    int calls = 0;
    // The count goes up just for "free", since the name is tested first. If the nested dereference
    // freed the record again, "free" would come back and calls would pass 1; the limit of 5 ends
    // such a loop so that the test fails instead of recursing without end.
    g_on_notify = [&](party *x, t_symbol *msg) {
        if (std::string(msg->s_name) == "free" && ++calls < 5)
            globalsymbol_dereference(ob(x), name.c_str(), "i1gs_buffer");
    };
    globalsymbol_dereference(ob(reader), name.c_str(), "i1gs_buffer");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(texts(), (std::vector<std::string>{"reader: willfree", "reader: free"}));
    object_free(reader);
}

}
