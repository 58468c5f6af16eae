/*
 * Drives a parameter hub through its messages and checks which values reach the boxes that own the
 * parameters. The fixture adds owner and record pairs to one patcher, and gatherandswap puts the
 * records in the hub's list, after which they are addressed by index. beginrestore opens a restore
 * that collects values, and endrestore applies them. Dictionaries, JSON text, a patcher entry and
 * a blob carry values in and out. Each owner keeps the values sent to it in sent and the present
 * one in value, so tests clear sent before the step they measure.
 */
#include "parameters/hub/param_hub.h"
#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"

#include "parameters/parameter_hub.h"
#include "core/object/interfaces/logging_support.h"
#include "support/console_capture.h"
#include "support/log_files.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "support/sched_driver.h"
#include "zov/atom.h"

#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include "core/object/messages/dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

struct restore_test : ::testing::Test {
    struct made {
        param_test_box *owner;
        t_param_object *record;
    };
    // visibility 0 automated, 1 stored only, 2 hidden.
    made add(const char *name, long visibility = 0, long type = 0)
    {
        made m{};
        m.owner = param_owner(p.patcher());
        m.record = param_record(m.owner);
        object_attr_setsym(m.record, sym("parameter_longname"), sym(name));
        object_attr_setlong(m.record, sym("parameter_type"), type);
        object_attr_setlong(m.record, sym("parameter_invisible"), visibility);
        return m;
    }
    // Both the enable flag and the value are set here. Records that never go through this keep
    // their value in a restore and in backtodefault.
    void initial(made &m, double v)
    {
        t_atom a;
        atom_setfloat(&a, v);
        object_attr_setlong(m.record, sym("parameter_initial_enable"), 1);
        object_attr_setvalueof(m.record, sym("parameter_initial"), 1, &a);
    }
    t_param_hub *hub() { return reinterpret_cast<t_param_hub *>(parameter_get_hub_for_patcher(p.patcher(), 1)); }
    void send(const char *message) { object_method(hub(), sym(message)); }
    // A host value for now, applied at once (or kept while a restore collects).
    void automate(long index, double v)
    {
        using fn = t_zov_err (*)(t_object *, long, double, double, double, double);
        t_param_object *r = param_hub_record_at(hub(), index);
        // An index without a record gives 0 as the present value, so the message can still be
        // sent.
        double now = r ? param_object_now(r) : 0;
        // zgetfn returns an untyped method, so the cast has to spell out its true argument list.
        // The plain zeros become doubles only because the pointer's type says so.
        fn_cast<fn>(zgetfn(hub(), sym("setautomationvalue")))(&hub()->ob, index, v, now, 0, 0);
    }
    // Sends the value through the box's own float message instead of the hub, as a change made in
    // the patch would arrive.
    void owner_float(made &m, double v)
    {
        t_atom a;
        atom_setfloat(&a, v);
        typedmess(&m.owner->ob, sym("float"), 1, &a);
    }
    // The method's signature is built from the types of the arguments as passed, with no
    // conversion to what the method expects. Callers must therefore write 0L or 8L for a long and
    // cast text or a null to the exact pointer type; a bare 0 would call the method as if it took
    // an int.
    template <typename... A>
    t_zov_err call(const char *message, A... args)
    {
        using fn = t_zov_err (*)(t_object *, A...);
        return fn_cast<fn>(zgetfn(hub(), sym(message)))(&hub()->ob, args...);
    }
    // Declared before the scheduler and the patcher, so it is destroyed after both, and the host
    // outlives the patcher it was made for. The destructor also runs for tests that never fill in
    // a host, and then frees a zeroed one.
    struct host_holder {
        param_host host{};
        ~host_holder() { param_host_free(host); }
    } device;
    sched_driver sched;
    patcher_fixture p;
};

// The hub's log lines (its complaints go to the log, not the console).
template <typename F>
std::vector<std::string> logged(F &&f)
{
    // Logging is shut down first so that the session starts with its own arguments. Only lines
    // containing "restore" are kept, so an empty result means no complaint about restores, not an
    // empty log.
    logging_shutdown();
    log_session log({"--log", "info"});
    f();
    std::vector<std::string> out;
    for (const log_line &line : log.finish())
        if (line.text.find("restore") != std::string::npos)
            out.push_back(line.text);
    return out;
}

TEST_F(restore_test, a_restore_gives_records_their_initial_values_in_list_order)
{
    made a = add("a"), b = add("b");
    initial(a, 5);
    send("gatherandswap");
    // Cleared after gathering, so that sent holds only what the restore delivers.
    a.owner->sent->clear();
    b.owner->sent->clear();
    console_capture console;
    send("beginrestore");
    // Opening the restore marks nothing; the flag is set once the end has applied the values, and
    // also for b, which had no value to apply.
    EXPECT_FALSE(a.record->restored);
    send("endrestore");
    EXPECT_EQ(*a.owner->sent, std::vector<double>{5});
    EXPECT_TRUE(b.owner->sent->empty()); // no initial value: left alone
    EXPECT_TRUE(a.record->restored && b.record->restored);
    EXPECT_TRUE(hub()->restored_once);
    EXPECT_TRUE(console.texts().empty());
}

// Brackets may nest, a lone end is logged and otherwise harmless to later restores, and an
// abandoned restore drops what it collected.
TEST_F(restore_test, nested_and_unbalanced_brackets)
{
    made a = add("a");
    initial(a, 5);
    send("gatherandswap");
    a.owner->sent->clear();
    // Two begins and two ends: applied twice, the second time after sorting.
    EXPECT_TRUE(logged([&] {
                    send("beginrestore");
                    send("beginrestore");
                    send("endrestore");
                    send("endrestore");
                }).empty());
    EXPECT_EQ(*a.owner->sent, (std::vector<double>{5, 5}));
    // The table of collected values exists only while a restore is open, and the count of repeats
    // must be back at 0, or the next single pair would apply its values twice.
    EXPECT_EQ(hub()->pending, nullptr);
    EXPECT_EQ(hub()->restore_again, 0);

    EXPECT_EQ(logged([&] { send("endrestore"); }),
              std::vector<std::string>{"param_hub_endrestore called without begin: THIS IS BAD"});

    // Abandoned: nothing applied, the next restore starts clean.
    a.owner->sent->clear();
    EXPECT_TRUE(logged([&] {
                    send("beginrestore");
                    // This closes the bracket without applying, so the later begin and end deliver
                    // 5 once and log no imbalance.
                    send("endrestorepreset_invalid");
                    EXPECT_EQ(hub()->pending, nullptr);
                    EXPECT_TRUE(a.owner->sent->empty());
                    send("beginrestore");
                    send("endrestore");
                }).empty());
    EXPECT_EQ(*a.owner->sent, std::vector<double>{5});
}

// Record a has no initial value but carries a waiting one, so 7 is what it gets. For b the host's
// 30 replaces the collected 1 in the table, so the owner sees 30 alone and never the 1.
TEST_F(restore_test, a_pending_value_goes_first_and_host_values_wait_for_the_end)
{
    made a = add("a"), b = add("b");
    initial(b, 1);
    send("gatherandswap");
    a.record->pending_value_kind = 2;
    a.record->pending_value = 7;
    a.owner->sent->clear();
    b.owner->sent->clear();
    send("beginrestore");
    automate(1, 30); // b: waits in pending over its collected initial value
    using fn = t_zov_err (*)(t_object *, long, double, double, double, double);
    fn_cast<fn>(zgetfn(hub(), sym("setclipmodulationvalue")))(&hub()->ob, 1, 0.5, 0, 0, 0);
    EXPECT_TRUE(b.owner->sent->empty());
    EXPECT_EQ(b.record->parameter_clipmodulation_value, 0); // ignored while a restore is open
    send("endrestore");
    EXPECT_EQ(*a.owner->sent, std::vector<double>{7});
    // Applying the value uses it up: the kind goes back to -1, so a later restore does not send 7
    // again.
    EXPECT_EQ(a.record->pending_value_kind, -1);
    EXPECT_EQ(*b.owner->sent, std::vector<double>{30});
}

// Takes the same values through a dictionary, JSON text and the patcher's entry. The values are
// changed between each save and restore, since a restore that did nothing would otherwise pass.
TEST_F(restore_test, a_value_dictionary_saves_and_restores_the_automated_values)
{
    made a = add("a"), b = add("b");
    send("gatherandswap");
    automate(0, 10);
    automate(1, 20);
    t_dictionary *d = dictionary_new();
    ASSERT_EQ(call("saveparamstodictionary", d), ERR_NONE);
    double va = 0, vb = 0;
    dictionary_getfloat(d, sym("a"), &va);
    dictionary_getfloat(d, sym("b"), &vb);
    EXPECT_EQ(va, 10);
    EXPECT_EQ(vb, 20);
    // Both records are automated, so their values stand under their own names and neither of these
    // extra entries is written.
    EXPECT_FALSE(dictionary_hasentry(d, sym("blob")));
    EXPECT_FALSE(dictionary_hasentry(d, sym("fileref")));
    automate(0, 0);
    automate(1, 0);
    ASSERT_EQ(call("restoreparamsfromdictionary", d), ERR_NONE);
    EXPECT_EQ(a.owner->value, 10);
    EXPECT_EQ(b.owner->value, 20);
    object_free(d);

    // The same through JSON text, which the caller frees.
    char *text = nullptr;
    // The method allocates the text and stores it in the pointer it is given, which has to be null
    // on entry.
    ASSERT_EQ(call("saveparamstojson", &text), ERR_NONE);
    ASSERT_NE(text, nullptr);
    // A copy of the pointer is used for the refused call, so text still holds the block that is
    // restored from and freed below.
    char *again = text;
    EXPECT_EQ(call("saveparamstojson", &again), ERR_FAILED); // the pointer must be null
    automate(0, 3);
    ASSERT_EQ(call("restoreparamsfromjson", static_cast<const char *>(text)), ERR_NONE);
    EXPECT_EQ(a.owner->value, 10);
    sysmem_freeptr(text);
    // The first text is valid JSON but an array where a dictionary is needed; the second does not
    // parse. Both are refused.
    EXPECT_EQ(call("restoreparamsfromjson", "[1, 2]"), ERR_FAILED);
    EXPECT_EQ(call("restoreparamsfromjson", "{ broken"), ERR_FAILED);
    EXPECT_EQ(call("saveparamstodictionary", static_cast<t_dictionary *>(nullptr)), ERR_FAILED);

    // The patcher's entry wraps the same dictionary.
    t_dictionary *entry = dictionary_new();
    ASSERT_EQ(call("getvaluedictionary", entry), ERR_NONE);
    automate(0, 1);
    ASSERT_EQ(call("setvaluedictionary", entry), ERR_NONE);
    EXPECT_EQ(a.owner->value, 10);
    object_free(entry);
    // An entry that getvaluedictionary has not filled holds no values to restore, and that counts
    // as a failure.
    t_dictionary *empty = dictionary_new();
    EXPECT_EQ(call("setvaluedictionary", empty), ERR_FAILED);
    object_free(empty);
}

TEST_F(restore_test, stored_values_of_int_records_round_to_the_nearest_single_precision_integer)
{
    struct row {
        const char *blob;
        double stored;
    };
    const row rows[] = {
        {R"({"s": 2.5})", 3},   {R"({"s": -2.5})", -3}, {R"({"s": [1.4]})", 1},
        {R"({"s": 0.49999999})", 1}, // 0.5 in single precision
        {R"({"s": 9})", 9},
    };
    // Visibility 1 makes the record stored only, which is the kind the blob carries. The range of
    // -10 to 10 set below takes in the whole table, so no row is clipped.
    made s = add("s", 1, 1);
    t_atom range[2];
    atom_setfloat(range, -10);
    atom_setfloat(range + 1, 10);
    object_attr_setvalueof(s.record, sym("parameter_range"), 2, range);
    send("gatherandswap");
    for (const row &r : rows) {
        SCOPED_TRACE(r.blob);
        // 100 matches no row, so a blob that was ignored shows up as a wrong value.
        s.owner->value = 100;
        ASSERT_EQ(call("setblob", r.blob, static_cast<long>(std::strlen(r.blob))), ERR_NONE);
        EXPECT_EQ(s.owner->value, r.stored);
    }
    // Bytes that are not a dictionary change nothing.
    s.owner->value = 100;
    call("setblob", "nonsense", 8L);
    EXPECT_EQ(s.owner->value, 100);
}

TEST_F(restore_test, the_blob_holds_the_stored_values_and_an_open_restore_answers_the_bytes_it_was_given)
{
    made s = add("s", 1);
    made a = add("a");
    send("gatherandswap");
    owner_float(s, 4);
    // getblob fills in both the pointer and the size. The bytes are only read here and not freed,
    // unlike the text from saveparamstojson.
    char *bytes = nullptr;
    long size = 0;
    ASSERT_EQ(call("getblob", &bytes, &size), ERR_NONE);
    ASSERT_GT(size, 0);
    t_dictionary *back = dictionary_new();
    ASSERT_EQ(dictionary_deserializeblob(back, size, bytes), ERR_NONE);
    long n = 0;
    t_atom *v = nullptr;
    ASSERT_EQ(dictionary_getatoms(back, sym("s"), &n, &v), ERR_NONE);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(atom_getfloat(v), 4);
    EXPECT_FALSE(dictionary_hasentry(back, sym("a"))); // automated: not stored
    object_free(back);

    // Until the restore ends the owner still holds 4, so a blob built from present values would
    // differ from these bytes. The length passed leaves out the terminating zero.
    const char given[] = R"({"s": 6})";
    send("beginrestore");
    call("setblob", given, static_cast<long>(sizeof given - 1));
    ASSERT_EQ(call("getblob", &bytes, &size), ERR_NONE);
    EXPECT_EQ(std::string(bytes, static_cast<size_t>(size)), std::string(given));
    send("endrestore");
    EXPECT_EQ(s.owner->value, 6);
    (void)a;
}

// The answer is the 9 the host set last and not the initial 5. The value is written as a float and
// the flag as 32 bits, so the variables must have exactly those types.
TEST_F(restore_test, outside_the_host_mode_the_default_is_the_present_value)
{
    made a = add("a");
    initial(a, 5);
    send("gatherandswap");
    automate(0, 9);
    float value = 0;
    int32_t enabled = 0;
    EXPECT_EQ(call("getparamdefault", 0L, &value, &enabled), ERR_NONE);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(enabled, 1);
}

TEST_F(restore_test, back_to_default_leaves_records_without_an_initial_value)
{
    made a = add("a"), b = add("b");
    initial(a, 9);
    send("gatherandswap");
    automate(0, 2);
    automate(1, 3);
    send("backtodefault");
    EXPECT_EQ(a.owner->value, 9);
    EXPECT_EQ(b.owner->value, 3);

    // After a transaction that made boxes: only the records of those boxes,
    // given by box or by object.
    made c = add("c");
    initial(c, 4);
    // Gathering again puts c in the list after a and b, at index 2.
    send("gatherandswap");
    automate(0, 2);
    automate(2, 2);
    t_atom given;
    atom_setobj(&given, &c.owner->ob);
    // The count of 1 is passed in a pointer-sized argument, followed by the atoms. Only c is
    // named, so it returns to 4 while a stays at 2; the second call names a by its box instead of
    // its object.
    object_method(hub(), sym("backtodefault_selected"), reinterpret_cast<void *>(1), &given);
    EXPECT_EQ(a.owner->value, 2);
    EXPECT_EQ(c.owner->value, 4);
    atom_setobj(&given, param_owner_box(&a.owner->ob));
    object_method(hub(), sym("backtodefault_selected"), reinterpret_cast<void *>(1), &given);
    EXPECT_EQ(a.owner->value, 9);
}

TEST_F(restore_test, inside_the_hosts_device_the_device_gives_automated_values_it_kept)
{
    device.host = param_host_new(p.patcher());
    made a = add("a"), s = add("s", 1);
    send("gatherandswap");
    // The device's manual table is keyed by parameter index, so the entry set next belongs to a
    // only if its index is 0.
    ASSERT_EQ(a.record->parameter_index, 0);
    (*device.host.device->manual)[0] = 42;
    owner_float(s, 8);
    a.owner->sent->clear();
    s.owner->sent->clear();
    send("beginrestore");
    send("endrestore");
    ASSERT_FALSE(a.owner->sent->empty());
    EXPECT_EQ(a.owner->value, 42);
    // The device answers for automated values only. A stored one still comes from what the restore
    // collected.
    EXPECT_EQ(*s.owner->sent, std::vector<double>{8}); // its collected value
    EXPECT_NE(std::find(device.host.device->log->begin(), device.host.device->log->end(),
                        "getparamvalue_typemanual 0"),
              device.host.device->log->end());
    // Once restored, a restore there collects nothing.
    send("beginrestore");
    // The table must be there, because the restore is open, but it stays empty.
    EXPECT_EQ(hashtab_getsize(hub()->pending), 0);
    send("endrestore");
}

TEST_F(restore_test, host_values_from_another_thread_meet_restores_safely)
{
    made a = add("a");
    initial(a, 1);
    send("gatherandswap");
    std::atomic<bool> stop{false};
    // The hub and its method are looked up once on the main thread, so the host thread makes no
    // lookups through the patcher.
    t_object *h = &hub()->ob;
    using value_fn = t_zov_err (*)(t_object *, long, double, double, double, double);
    auto set = fn_cast<value_fn>(zgetfn(h, sym("setautomationvalue")));
    std::thread host([&] {
        for (int i = 0; !stop.load(); ++i) {
            set(h, 0, i % 100, 0, 0, 0);
            object_method(h, sym("tick"));
        }
    });
    for (int i = 0; i < 300; ++i) {
        send("beginrestore");
        send("endrestore");
    }
    // The thread is stopped and joined before the checks, so they read a settled state, and before
    // the fixture frees the hub the thread uses.
    stop = true;
    host.join();
    EXPECT_EQ(a.owner->overlapped, 0);
    EXPECT_EQ(hub()->pending, nullptr);
    EXPECT_EQ(hub()->applying, nullptr);
}

}
