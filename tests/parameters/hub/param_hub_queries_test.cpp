// In the host mode (target flag 8), as when the engine runs inside the
// host program.
#include "parameters/hub/param_hub.h"
#include "parameters/record/param_object.h"

#include "parameters/parameter_hub.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include "core/object/messages/dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Googletest runs an environment's SetUp once before the first test, so the kernel is up by the
// time a fixture builds its patcher. 0x0e is 8 + 4 + 2, so the host flag is set together with two
// others.
struct host_mode : ::testing::Environment {
    void SetUp() override { kernel_init(0x0e); }
};
// The call runs during static initialisation, which puts the registration ahead of the test run;
// the variable exists to give that call a place. Googletest takes ownership of the environment, so
// it must not be deleted here.
const auto *s_env = ::testing::AddGlobalTestEnvironment(new host_mode);

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Members are destroyed in reverse order of declaration: the patcher goes first, then the holder
// frees the host. Keep `p` below `device` so that the host outlives the patcher it was made for.
struct queries_test : ::testing::Test {
    struct made {
        t_jbox *box;
        param_test_box *owner;
        t_param_object *record;
    };
    // Builds an owner with its box in the fixture's patcher and sets the record's attributes
    // through their setters. Nothing is gathered here, so a test that reads by host index sends
    // "gatherandswap" after its last add.
    made add(const char *name, long type = 0, long visibility = 0)
    {
        made m{};
        m.owner = param_owner(p.patcher(), &m.box);
        m.record = param_record(m.owner);
        object_attr_setsym(m.record, sym("parameter_longname"), sym(name));
        object_attr_setlong(m.record, sym("parameter_type"), type);
        object_attr_setlong(m.record, sym("parameter_invisible"), visibility);
        return m;
    }
    t_param_hub *hub() { return reinterpret_cast<t_param_hub *>(parameter_get_hub_for_patcher(p.patcher(), 1)); }
    void send(const char *message) { object_method(hub(), sym(message)); }
    // Looks the method up by name and calls it with the exact argument types deduced at the call
    // site, so floats, doubles and out pointers go through unchanged. The literals therefore
    // matter: an index has to be written 0L, because a plain 0 would deduce int and build a
    // different function type. In the same way 64.0 passes a double.
    template <typename... A>
    t_zov_err call(const char *message, A... args)
    {
        using fn = t_zov_err (*)(t_object *, A...);
        return fn_cast<fn>(zgetfn(hub(), sym(message)))(&hub()->ob, args...);
    }
    // Looks for one whole line anywhere in the device log, so a match says nothing about order or
    // repetition. It follows the device pointer, so the test must have assigned a host from
    // param_host_new first.
    bool logged(const char *line)
    {
        const std::vector<std::string> &log = *device.host.device->log;
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // Frees the host on every exit from a test, including the early return of a failed ASSERT. In
    // tests that assign no host, param_host_free receives the value-initialised one.
    struct host_holder {
        param_host host{};
        ~host_holder() { param_host_free(host); }
    } device;
    patcher_fixture p;
};

TEST_F(queries_test, the_host_mode_hub_makes_no_value_changed_notice)
{
    add("a");
    EXPECT_EQ(hub()->value_changed_qelem, nullptr);
}

TEST_F(queries_test, a_missing_record_answers_minus_one_after_the_neutral_value)
{
    // After the gather, "a" sits at index 0 and "b" at index 1; the checks below rely on this
    // order.
    made a = add("a"), b = add("b");
    // Before any gather there is no current data.
    int32_t type = 7;
    EXPECT_EQ(call("getparamtype", 0L, &type), ERR_FAILED);
    EXPECT_EQ(type, -1);
    send("gatherandswap");
    object_free(b.box);
    // Pruning leaves a null slot at index 1 instead of moving later entries down.
    param_hub_prunename(hub(), sym("b")); // its slot empties
    ASSERT_EQ(hub()->current->index_table[1], nullptr);
    // The three ways to find no record: below the table, the emptied slot, and just past the two
    // entries.
    for (long index : {-1L, 1L, 2L}) {
        SCOPED_TRACE(index);
        const char *name = "x";
        // The results start at 7, or "x" for the name, so each check shows that the failing call
        // really wrote its neutral value. That value differs by query: null for the name, -1 for
        // type and button mode, 0 for modulation mode, value and range.
        int32_t mode = 7, button = 7;
        float value = 7, lo = 7, hi = 7;
        EXPECT_EQ(call("getparamname", index, &name), ERR_FAILED);
        EXPECT_EQ(name, nullptr);
        EXPECT_EQ(call("getparamtype", index, &type), ERR_FAILED);
        EXPECT_EQ(type, -1);
        EXPECT_EQ(call("getparammodmode", index, &mode), ERR_FAILED);
        EXPECT_EQ(mode, 0);
        EXPECT_EQ(call("getparambuttonmode", index, &button), ERR_FAILED);
        EXPECT_EQ(button, -1);
        EXPECT_EQ(call("getparamvalue", index, &value), ERR_FAILED);
        EXPECT_EQ(value, 0);
        EXPECT_EQ(call("getparamvaluerange", index, &lo, &hi), ERR_FAILED);
        EXPECT_EQ(lo + hi, 0);
    }
    // The surviving record still answers at its old index after its neighbour was pruned.
    EXPECT_EQ(call("getparamtype", 0L, &type), ERR_NONE);
    (void)a;
}

TEST_F(queries_test, a_record_answers_by_its_host_index)
{
    made a = add("gain", 0);
    object_attr_setsym(a.record, sym("parameter_shortname"), sym("Gn"));
    t_atom range[2];
    atom_setfloat(range, -10);
    atom_setfloat(range + 1, 10);
    object_attr_setvalueof(a.record, sym("parameter_range"), 2, range);
    object_attr_setlong(a.record, sym("parameter_initial_enable"), 1);
    t_atom v;
    atom_setfloat(&v, 2.5);
    object_attr_setvalueof(a.record, sym("parameter_initial"), 1, &v);
    send("gatherandswap");
    const char *name = nullptr, *shortname = nullptr;
    float lo = 0, hi = 0, initial = 0;
    int32_t enabled = 0;
    t_symbol *boxclass = nullptr;
    EXPECT_EQ(call("getparamname", 0L, &name), ERR_NONE);
    EXPECT_STREQ(name, "gain");
    EXPECT_EQ(call("getparamshortname", 0L, &shortname), ERR_NONE);
    EXPECT_STREQ(shortname, "Gn");
    EXPECT_EQ(call("getparamvaluerange", 0L, &lo, &hi), ERR_NONE);
    EXPECT_EQ(lo, -10);
    EXPECT_EQ(hi, 10);
    // In the host mode an enabled initial value is the default.
    EXPECT_EQ(call("getparamdefault", 0L, &initial, &enabled), ERR_NONE);
    // 2.5 is exact in binary, so the trip from atom to float can be compared for equality.
    EXPECT_EQ(initial, 2.5f);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(call("getparamboxclass", 0L, &boxclass), ERR_NONE);
    EXPECT_NE(boxclass, nullptr);
    t_atom_long count = 0;
    EXPECT_EQ(call("getparamcount", &count), ERR_NONE);
    EXPECT_EQ(count, 1);
}

// The answer depends on type and mode together: type 0 keeps 2 and 4, type 1 keeps 4 but turns 3
// into 0, and type 2 turns 4 into 0. An unsupported pair still returns ERR_NONE, so its 0 is an
// answer and not a failure.
TEST_F(queries_test, modulation_modes_by_type)
{
    struct row {
        long type;
        long mode;
        int32_t answer;
    };
    const row rows[] = {{0, 2, 2}, {0, 4, 4}, {1, 4, 4}, {1, 3, 0}, {2, 4, 0}};
    for (const row &r : rows) {
        SCOPED_TRACE(std::to_string(r.type) + " " + std::to_string(r.mode));
        // Each row gets its own patcher and hub, which leaves its record alone at index 0 with no
        // state from the row before.
        patcher_fixture fresh;
        t_param_object *x = param_record(param_owner(fresh.patcher()));
        object_attr_setlong(x, sym("parameter_type"), r.type);
        // Written straight to the field, so the attribute setter has no part in the result.
        x->parameter_modmode = static_cast<int32_t>(r.mode);
        auto *h = reinterpret_cast<t_param_hub *>(parameter_get_hub_for_patcher(fresh.patcher(), 1));
        object_method(h, sym("gatherandswap"));
        int32_t mode = -1;
        using fn = t_zov_err (*)(t_object *, long, int32_t *);
        // The fixture's call() would ask the hub of `p`, so the lookup is repeated here for this
        // row's hub. The declared function type turns the plain 0 into a long.
        EXPECT_EQ(fn_cast<fn>(zgetfn(h, sym("getparammodmode")))(&h->ob, 0, &mode), ERR_NONE);
        EXPECT_EQ(mode, r.answer);
    }
}

TEST_F(queries_test, button_modes)
{
    made a = add("a");
    send("gatherandswap");
    struct row {
        const char *mode;
        int32_t answer;
    };
    const row rows[] = {{"Toggle", 0}, {"Cycle", 1}, {"Momentary", 2}, {"Other", -1}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.mode);
        // The field changes after the gather and no second gather follows, so the query has to
        // read the mode from the live record. "Other" gives -1 with ERR_NONE, whereas an index
        // without a record gives -1 with ERR_FAILED.
        a.record->parameter_button_mode = sym(r.mode);
        int32_t answer = 7;
        EXPECT_EQ(call("getparambuttonmode", 0L, &answer), ERR_NONE);
        EXPECT_EQ(answer, r.answer);
    }
}

TEST_F(queries_test, enum_items_come_as_texts_in_list_order)
{
    made e = add("e", 0);
    made f = add("f", 0);
    t_atom items[3];
    atom_setsym(items, sym("a"));
    atom_setsym(items + 1, sym("b"));
    atom_setsym(items + 2, sym("c"));
    object_attr_setvalueof(e.record, sym("parameter_enum"), 3, items);
    // The record starts as type 0 and becomes type 2 before the gather, while "f" stays at type 0
    // to show the refusal.
    object_attr_setlong(e.record, sym("parameter_type"), 2);
    send("gatherandswap");
    char **names = nullptr;
    int32_t count = 0;
    ASSERT_EQ(call("getparamenumnames", e.record->parameter_index, &names, &count), ERR_NONE);
    // Stops the test before names[0] to names[2] are read if the list is shorter.
    ASSERT_EQ(count, 3);
    EXPECT_EQ((std::vector<std::string>{names[0], names[1], names[2]}), (std::vector<std::string>{"a", "b", "c"}));
    // The same variables are passed again still holding the three names, so null and 0 prove that
    // a failure clears them.
    EXPECT_EQ(call("getparamenumnames", f.record->parameter_index, &names, &count), ERR_FAILED);
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(queries_test, by_name)
{
    made a = add("gain");
    object_attr_setsym(a.record, sym("parameter_units"), sym("dB"));
    send("gatherandswap");
    long count = 0;
    t_atom *atoms = nullptr;
    EXPECT_EQ(call("getparaminfobyname", sym("gain"), &count, &atoms), ERR_NONE);
    // Six atoms are three key and value pairs: min 0, zez 127 and units dB.
    ASSERT_EQ(count, 6);
    EXPECT_EQ(atom_getsym(atoms), sym("min"));
    EXPECT_EQ(atom_getfloat(atoms + 1), 0);
    EXPECT_EQ(atom_getsym(atoms + 2), sym("zez"));
    EXPECT_EQ(atom_getfloat(atoms + 3), 127);
    EXPECT_EQ(atom_getsym(atoms + 4), sym("units"));
    EXPECT_EQ(atom_getsym(atoms + 5), sym("dB"));
    // The caller owns the returned atoms and releases them with sysmem_freeptr.
    sysmem_freeptr(atoms);
    count = 0;
    atoms = nullptr;
    // An unknown name is no error here, just a count of 0; getparamvaluebyname below returns
    // ERR_FAILED for the same name.
    EXPECT_EQ(call("getparaminfobyname", sym("none"), &count, &atoms), ERR_NONE);
    EXPECT_EQ(count, 0);

    EXPECT_EQ(call("setparamvaluebyname", sym("gain"), 64.0), ERR_NONE);
    double real = 0;
    EXPECT_EQ(call("getparamvaluebyname", sym("gain"), &real), ERR_NONE);
    EXPECT_EQ(real, 64);
    EXPECT_EQ(call("getparamvaluebyname", sym("none"), &real), ERR_FAILED);
    EXPECT_EQ(real, 0);

    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(hub(), sym("api_getparamcount"), reinterpret_cast<void *>(1))), 1);
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(hub(), sym("api_getparamcount"), reinterpret_cast<void *>(16))), 0);
    auto *names = static_cast<t_atomarray *>(object_method(hub(), sym("api_getparamnames"), reinterpret_cast<void *>(2)));
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(atomarray_getsize(names), 1);
    // The returned array also belongs to the caller, but it is an object and so goes through
    // object_free.
    object_free(names);
    EXPECT_TRUE(object_method(hub(), sym("api_verify_paramname"), sym("gain")));
    EXPECT_FALSE(object_method(hub(), sym("api_verify_paramname"), sym("none")));
    EXPECT_EQ(object_method(hub(), sym("api_box_fromparamname"), sym("gain")), &a.box->b_ob);
    t_parameter_info info{};
    EXPECT_EQ(call("api_getinfo", sym("gain"), &info), ERR_NONE);
    EXPECT_EQ(info.owner, &a.owner->ob);
    EXPECT_EQ(info.longname, sym("gain"));
    EXPECT_EQ(info.maximum, 127);
    EXPECT_EQ(info.numeric, 1);
    EXPECT_EQ(call("api_getinfo", sym("none"), &info), ERR_FAILED);
}

TEST_F(queries_test, texts_of_values_by_host_index)
{
    made a = add("a");
    object_attr_setlong(a.record, sym("parameter_unitstyle"), 3);
    // Raises the maximum above the values used below; 1250 and 440 would both exceed the 127 that
    // a record otherwise reports.
    object_attr_setfloat(a.record, sym("parameter_mmax"), 20000.0);
    send("gatherandswap");
    const char *text = "x", *title = "x";
    // The same 1250 has two texts: the display string scales it and adds a unit, while the edit
    // string stays a bare number. The reverse query parses such a number back into a float.
    EXPECT_EQ(call("getparamvaluestring", 0L, &text, 1250.0), ERR_NONE);
    EXPECT_STREQ(text, "1.25 kHz");
    EXPECT_EQ(call("getparamvalueeditstring", 0L, &text, 1250.0), ERR_NONE);
    EXPECT_STREQ(text, "1250");
    float value = 7;
    EXPECT_EQ(call("geteditstringparamvalue", 0L, &value, "440"), ERR_NONE);
    EXPECT_EQ(value, 440);
    EXPECT_EQ(call("getparamannotation", 0L, &title, &text), ERR_NONE);
    EXPECT_STREQ(title, "a");

    // No record at the index: the neutral answers.
    EXPECT_EQ(call("getparamvaluestring", 5L, &text, 1.0), ERR_FAILED);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(call("geteditstringparamvalue", 5L, &value, "1"), ERR_FAILED);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(call("getparamannotation", 5L, &title, &text), ERR_FAILED);
    EXPECT_STREQ(title, "");
}

TEST_F(queries_test, the_device_hears_of_focus_and_keeps_its_state)
{
    device.host = param_host_new(p.patcher());
    // Visibility 2 leaves "h" without a host index, while "a" takes index 0.
    made a = add("a"), h = add("h", 0, 2);
    send("gatherandswap");
    // Focus moves in steps: "a" is reported by its index and its flag becomes 1. Asking for "h"
    // next clears that flag and makes "h" the hub's focused record, but the device hears a device
    // selection instead. Unselecting then empties the hub's pointer.
    object_method(hub(), sym("wantsfocus"), a.record);
    EXPECT_TRUE(logged("focus 0 0 0"));
    EXPECT_EQ(a.record->parameter_focus, 1);
    object_method(hub(), sym("wantsfocus"), h.record); // hidden: no host index
    EXPECT_TRUE(logged("deviceselected 0 0 0"));
    EXPECT_EQ(a.record->parameter_focus, 0);
    EXPECT_EQ(hub()->focused, h.record);
    object_method(hub(), sym("unselectdevice"));
    EXPECT_EQ(hub()->focused, nullptr);
    object_method(hub(), sym("setparamactive"), a.record, reinterpret_cast<void *>(1));
    EXPECT_TRUE(logged("setparamactive 0 1 0"));

    // The first argument is a bit mask and the second says whether to set or clear it: 0 with 6
    // set gives 6, and clearing 2 leaves 4.
    object_method(hub(), sym("devicestate"), reinterpret_cast<void *>(6), reinterpret_cast<void *>(1));
    EXPECT_EQ(hub()->device_state, 6u);
    object_method(hub(), sym("devicestate"), reinterpret_cast<void *>(2), reinterpret_cast<void *>(0));
    EXPECT_EQ(hub()->device_state, 4u);
    (*device.host.device->answers)["getdevicestate"] = 9;
    // The reply is the 9 planted in the device, not the 4 held in the hub's own field.
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(hub(), sym("getdevicestate"))), 9);
}

// The first call leaves the state at 0. Once a record has been added, the same call stores 1, with
// no gather in between.
TEST_F(queries_test, a_device_state_needs_a_record_list)
{
    object_method(hub(), sym("devicestate"), reinterpret_cast<void *>(1), reinterpret_cast<void *>(1));
    EXPECT_EQ(hub()->device_state, 0u);
    add("a");
    object_method(hub(), sym("devicestate"), reinterpret_cast<void *>(1), reinterpret_cast<void *>(1));
    EXPECT_EQ(hub()->device_state, 1u);
}

TEST_F(queries_test, file_references_by_long_name)
{
    device.host = param_host_new(p.patcher());
    // Type 4 is what makes this record count as a file reference.
    made f = add("file", 4);
    send("gatherandswap");
    t_atom_long count = 0;
    EXPECT_EQ(call("getfilerefcount", &count), ERR_NONE);
    EXPECT_EQ(count, 1);
    const char *name = nullptr;
    EXPECT_EQ(call("getfilerefname", 0L, &name), ERR_NONE);
    EXPECT_STREQ(name, "file");
    EXPECT_EQ(call("getfilerefname", 1L, &name), ERR_FAILED);
    EXPECT_STREQ(name, "");
    // The arguments are the long name, the display name, the display path and the full path; the
    // three fields checked next show where each one lands.
    EXPECT_EQ(call("openfileref", "file", "take.wav", "/audio", "/audio/take.wav"), ERR_NONE);
    EXPECT_EQ(f.record->parameter_fileref_path, sym("/audio/take.wav"));
    EXPECT_EQ(f.record->parameter_fileref_displayname, sym("take.wav"));
    EXPECT_EQ(f.record->parameter_fileref_displaypath, sym("/audio"));
    EXPECT_EQ(call("openfileref", "none", "", "", ""), ERR_FAILED);
    // While a restore collects, the path waits with the other values.
    send("beginrestore");
    call("openfileref", "file", "b.wav", "/b", "/b/b.wav");
    void *kept = nullptr;
    // The waiting value is filed under the long name as an atom array whose first atom is the
    // path. The test does not free it, since it still belongs to the hub's table.
    ASSERT_EQ(hashtab_lookup(hub()->pending, sym("file"), &kept), ERR_NONE);
    t_atom *av = nullptr;
    long ac = 0;
    atomarray_getatoms(static_cast<t_atomarray *>(kept), &ac, &av);
    EXPECT_EQ(atom_getsym(av), sym("/b/b.wav"));
    send("endrestore");
    EXPECT_EQ(call("clearfileref", "file"), ERR_NONE);
    EXPECT_EQ(f.record->parameter_fileref_path, sym(""));
    // The record's own path change reaches the device.
    object_attr_setsym(f.record, sym("parameter_fileref_path"), sym("/c.wav"));
    const std::vector<std::string> &log = *device.host.device->log;
    // Matches just the start of a log line, so the arguments after the message name are left open.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string &l) { return l.rfind("fileref_changed", 0) == 0; }));
}

TEST_F(queries_test, remote_objects_follow_their_last_index)
{
    t_jbox *second_box = nullptr;
    // The last indexes 5 and 2 run against the order of creation, so "second" must come out at
    // index 0. The modulator is counted apart from these two.
    param_remote *first = param_remote_new(p.patcher(), false, 5);
    param_remote *second = param_remote_new(p.patcher(), false, 2, &second_box);
    param_remote *modulator = param_remote_new(p.patcher(), true, 0);
    send("gatherandswap");
    t_atom_long count = 0;
    call("getremotecount", &count);
    EXPECT_EQ(count, 2);
    call("getmodulatecount", &count);
    EXPECT_EQ(count, 1);
    // Starts at -2 so that it can be confused with neither a found index 0 nor the -1 of a failed
    // lookup.
    t_atom_long index = -2;
    EXPECT_EQ(call("getremoteindex", jbox_get_boxpath(second_box), &index), ERR_NONE);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(call("getremoteindex", sym("obj-99"), &index), ERR_FAILED);
    EXPECT_EQ(index, -1);
    send("resendremotes");
    EXPECT_EQ(first->log->back(), "relink");

    t_dictionary *d = dictionary_new();
    first->normalized = 1;
    ASSERT_EQ(call("saveremotestodictionary", d), ERR_NONE);
    EXPECT_EQ(dictionary_getentrycount(d), 2);
    // Restored with the indexes swapped: every remote hears -1, then its
    // saved index, then its new place.
    first->lastindex = 2;
    second->lastindex = 5;
    first->normalized = 0;
    first->log->clear();
    ASSERT_EQ(call("restoreremotesfromdictionary", d), ERR_NONE);
    EXPECT_EQ(*first->log, (std::vector<std::string>{"index -1", "index 5", "index 0"}));
    EXPECT_EQ(first->normalized, 1);
    object_free(d);
    (void)modulator;
}

// A clash does not block the setter: the index is stored either way, and the console line is the
// sole difference.
TEST_F(queries_test, a_duplicate_automapping_index_is_stored_with_a_warning)
{
    made a = add("gain");
    made b = add("pan");
    const struct {
        t_param_object *record;
        long index;
        bool warned;
    } rows[] = {
        {a.record, 3, false},
        {b.record, 4, false},
        {b.record, 3, true},
        {a.record, 3, true},
        {a.record, 0, false},
        {b.record, 3, false},
    };
    // The rows build on each other, so their order matters. "pan" warns when it takes the 3 held
    // by "gain", and "gain" warns when it sets 3 again while "pan" shares it. After "gain" moves
    // to 0, "pan" can set 3 quietly.
    for (const auto &r : rows) {
        // A new capture for each row keeps an earlier warning out of the later comparisons.
        console_capture console;
        object_attr_setlong(r.record, sym("parameter_mapping_index"), r.index);
        EXPECT_EQ(object_attr_getlong(r.record, sym("parameter_mapping_index")), r.index);
        // A warned row must print exactly this one line; a second message would fail the
        // comparison.
        EXPECT_EQ(console.texts() == std::vector<std::string>{"Automapping index exists."}, r.warned)
            << r.index << ": " << console.size();
    }
}

}
