/*
 * Checks the accessors that the server calls to read and write an object's state, looked up by
 * name or called directly. Each call gets a parent node whose user data is the host object and a
 * node whose id names the attribute. Getters answer at once, while setters queue their work, so
 * the tests run the scheduler before they look at the result. The host is a probe that records the
 * messages it gets and the ignore mark in force at that moment. The scheduler and the halyx tables
 * must be up before the first accessor call.
 */
#include "halyx_accessors.h"

#include "core/sched/timing/sched_testing.h"
#include "halyx_tables.h"
#include "support/dispatch_recorder.h"
#include "support/kernel_fixture.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/obex.h"
#include "zov/registration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The object header comes first so that a probe pointer is also an object pointer. "size" is
// reached as an attribute, "value" through getvalueof and setvalueof, which lets the tests tell
// the two routes apart.
struct probe {
    t_object ob;
    void *obex;
    t_atom_long size;
    double value;
};

// Filled by the probe's methods and emptied before each test. The mark has to be noted during the
// call, because it is gone again once the setter has finished.
std::vector<std::string> s_received;
t_object *s_mark_seen = nullptr;

// Goes through void (*)() because compilers that warn about casts between unlike function types
// accept that one as a go-between.
template <typename F> method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

std::string text_of(t_symbol *s, long ac, t_atom *av)
{
    return ac ? std::string(s->s_name) + " " + zov_test::describe_atoms(ac, av) : std::string(s->s_name);
}

void probe_anything(probe *x, t_symbol *s, long ac, t_atom *av)
{
    s_mark_seen = halyx_get_ignore_updates();
    s_received.push_back(text_of(s, ac, av));
    (void)x;
}

// "bang" has its own method, so "anything" would not see it; this sends it to the same record.
void probe_bang(probe *x)
{
    probe_anything(x, gensym("bang"), 0, nullptr);
}

// atom_alloc provides room for one atom and sets the count.
t_zov_err probe_get(probe *x, long *ac, t_atom **av)
{
    if (atom_alloc(ac, av, nullptr) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setfloat(*av, x->value);
    return ERR_NONE;
}

// Leaves no entry in the record, only the value and the mark. An empty list keeps the old value.
t_zov_err probe_set(probe *x, long ac, t_atom *av)
{
    s_mark_seen = halyx_get_ignore_updates();
    if (ac > 0)
        x->value = atom_getfloat(av);
    return ERR_NONE;
}

// Records all the atoms but stores only the first as the size, so extra ones, such as the client's
// uid and name, can be checked in the text.
t_zov_err probe_size_set(probe *x, t_object *, long ac, t_atom *av)
{
    s_mark_seen = halyx_get_ignore_updates();
    s_received.push_back(text_of(gensym("size"), ac, av));
    if (ac > 0)
        x->size = atom_getlong(av);
    return ERR_NONE;
}

t_class *probe_class()
{
    // Registered once; later tests get the same class back.
    static t_class *c = nullptr;
    if (c)
        return c;
    c = class_new("halyx_accessor_probe", nullptr, nullptr, sizeof(probe), nullptr, 0);
    class_obexoffset_set(c, offsetof(probe, obex));
    class_addmethod(c, as_method(probe_get), "getvalueof", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(probe_set), "setvalueof", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(probe_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(probe_bang), "bang", 0);
    // There is no getter, so reads come straight from the field at this offset, while writes go
    // through probe_size_set.
    class_addattr(c, attr_offset_new("size", _sym_long, 0, nullptr, as_method(probe_size_set), offsetof(probe, size)));
    // Being in the "box" name space makes it a box class, although the probe lacks a box's fields.
    class_register(gensym("box"), c);
    return c;
}

class HalyxAccessorsTest : public ::testing::Test {
protected:
    // The tables are created last and freed first, so they live within the scheduler's test mode.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        sched_testing_begin();
        halyx_tables_create();
    }
    static void TearDownTestSuite()
    {
        halyx_tables_free();
        sched_testing_end();
    }

    void SetUp() override
    {
        host = static_cast<probe *>(object_alloc(probe_class()));
        host->size = 4;
        // Only the fields set below matter to the tests; the others are zero or null.
        std::memset(&parent, 0, sizeof parent);
        std::memset(&node, 0, sizeof node);
        parent.userData = host;
        node.id = const_cast<char *>("size");
        s_received.clear();
        s_mark_seen = nullptr;
    }
    void TearDown() override { object_free(host); }

    // One step is enough, since the setters' work is due at once.
    static void run_scheduler()
    {
        sched_testing_advance(sched_testing_gettime() + 1);
    }

    // The lookup returns an untyped pointer, so the caller has to name the type that fits: count,
    // values or set.
    template <typename Fn> Fn fn(const char *name) { return reinterpret_cast<Fn>(HalyxFuncForSymbol(gensym(name))); }

    probe *host = nullptr;
    HLXStateNode parent, node;
};

TEST_F(HalyxAccessorsTest, every_named_accessor_resolves_and_others_do_not)
{
    const char *names[] = {
        "AttrGetArgc", "AttrGetArgv", "AttrSetArgs", "ValueGetArgc", "ValueGetArgv", "ValueSetArgs",
        "DistGetArgc", "DistGetArgv", "DistSetArgs", "DovaTextSetArgs", "ParamGetArgc", "ParamGetArgv",
        "ParamSetArgs", "DovaParamGetArgc", "DovaParamGetArgv", "DovaParamSetArgs", "GridSetCell",
        "GridSetDirections", "GridSetConstraint", "CommentTextArgc", "CommentTextArgv", "CommentTextArgs",
        "ButtonGetArgc", "ButtonGetArgv", "ButtonSetArgs", "DSPGetArgc", "DSPGetArgv", "DSPSetArgs",
        "NOOPGetArgc", "NOOPGetArgv", "NOOPSetArgs", "ZorderGetArgc", "ZorderGetArgv", "WantsFocusGetArgc",
        "WantsFocusGetArgv", "MultiClientAttrSet", "SendRawMessage",
    };
    for (const char *name : names)
        EXPECT_NE(HalyxFuncForSymbol(gensym(name)), nullptr) << name;
    // Names are matched with their case.
    EXPECT_EQ(HalyxFuncForSymbol(gensym("attrgetargc")), nullptr);
    EXPECT_EQ(HalyxFuncForSymbol(gensym("NoSuchAccessor")), nullptr);
}

TEST_F(HalyxAccessorsTest, atoms_convert_both_ways)
{
    t_atom in[5];
    atom_setlong(&in[0], 7);
    atom_setfloat(&in[1], 0.25);
    atom_setsym(&in[2], gensym("word"));
    // A comma has no protocol type of its own and leaves as the symbol ",".
    in[3].a_type = ATOM_COMMA;
    // An object cannot be sent, so it becomes the integer 0 and keeps its place in the list.
    atom_setobj(&in[4], host);
    HLXAtom out[5];
    halyx_atoms_to_protocol(5, in, out);
    EXPECT_EQ(out[0].type, HLX_INT64);
    EXPECT_EQ(out[0].value.i, 7);
    EXPECT_EQ(out[1].type, HLX_DOUBLE);
    EXPECT_DOUBLE_EQ(out[1].value.d, 0.25);
    EXPECT_EQ(out[2].type, HLX_STRING);
    EXPECT_STREQ(out[2].value.s, "word");
    EXPECT_EQ(out[3].type, HLX_SYMBOL);
    EXPECT_STREQ(out[3].value.s, ",");
    EXPECT_EQ(out[4].type, HLX_INT64);
    EXPECT_EQ(out[4].value.i, 0);

    HLXAtom back[5];
    HLXAtom_SetInt(&back[0], 9);
    HLXAtom_SetDouble(&back[1], 1.5);
    HLXAtom_SetString(&back[2], "text");
    HLXAtom_SetSymbol(&back[3], "sym");
    // A blob has no atom type to become, so it arrives as the integer 0. Strings and symbols both
    // become symbols.
    HLXAtom_SetBlob(&back[4], "ab", 2);
    t_atom zov[5];
    halyx_atoms_from_protocol(5, back, zov);
    EXPECT_EQ(atom_getlong(&zov[0]), 9);
    EXPECT_EQ(atom_gettype(&zov[1]), ATOM_FLOAT);
    EXPECT_DOUBLE_EQ(atom_getfloat(&zov[1]), 1.5);
    EXPECT_EQ(atom_getsym(&zov[2]), gensym("text"));
    EXPECT_EQ(atom_getsym(&zov[3]), gensym("sym"));
    EXPECT_EQ(atom_gettype(&zov[4]), ATOM_LONG);
    EXPECT_EQ(atom_getlong(&zov[4]), 0);
}

TEST_F(HalyxAccessorsTest, attribute_setters_apply_on_the_scheduler_with_the_ignore_mark)
{
    EXPECT_EQ(AttrGetArgc(nullptr, &parent, &node, nullptr), 1);
    HLXAtom got;
    AttrGetArgv(nullptr, &parent, &node, 1, &got);
    EXPECT_EQ(got.value.i, 4);

    HLXAtom value;
    HLXAtom_SetInt(&value, 12);
    AttrSetArgs(nullptr, &parent, &node, 1, &value);
    EXPECT_EQ(host->size, 4); // not before the scheduler runs
    run_scheduler();
    EXPECT_EQ(host->size, 12);
    // During the setter the mark names the host; afterwards it is null again, so later changes are
    // not taken for the server's own.
    EXPECT_EQ(s_mark_seen, &host->ob);
    EXPECT_EQ(halyx_get_ignore_updates(), nullptr);

    // An unknown attribute counts 0 values, and setting it does nothing: the record still holds
    // only the 12 from before.
    node.id = const_cast<char *>("nosuchattr");
    EXPECT_EQ(AttrGetArgc(nullptr, &parent, &node, nullptr), 0);
    AttrSetArgs(nullptr, &parent, &node, 1, &value);
    run_scheduler();
    EXPECT_EQ(s_received, (std::vector<std::string>{"size i12"}));
}

TEST_F(HalyxAccessorsTest, value_setter_takes_doubles_only)
{
    auto set = fn<HLXParamSetFunc>("ValueSetArgs");
    HLXAtom a;
    HLXAtom_SetDouble(&a, 0.5);
    set(nullptr, &parent, &node, 1, &a);
    run_scheduler();
    EXPECT_DOUBLE_EQ(host->value, 0.5);
    EXPECT_EQ(s_mark_seen, &host->ob);

    // An integer is not refused but read as 0.0, so the value falls from 0.5 to 0 instead of
    // becoming 3.
    HLXAtom_SetInt(&a, 3);
    set(nullptr, &parent, &node, 1, &a);
    run_scheduler();
    EXPECT_DOUBLE_EQ(host->value, 0);

    // With no atoms nothing is set, and the 2 stays.
    host->value = 2;
    set(nullptr, &parent, &node, 0, nullptr);
    run_scheduler();
    EXPECT_DOUBLE_EQ(host->value, 2);
}

TEST_F(HalyxAccessorsTest, message_setters_send_their_messages)
{
    // The grid messages take integers only: the 2.5 in the middle leaves as 0, and "directions",
    // given the first two atoms, sends 1 and 0.
    HLXAtom cell[3];
    HLXAtom_SetInt(&cell[0], 1);
    HLXAtom_SetDouble(&cell[1], 2.5);
    HLXAtom_SetInt(&cell[2], 3);
    fn<HLXParamSetFunc>("GridSetCell")(nullptr, &parent, &node, 3, cell);
    fn<HLXParamSetFunc>("GridSetDirections")(nullptr, &parent, &node, 2, cell);
    HLXAtom press;
    HLXAtom_SetDouble(&press, 1);
    fn<HLXParamSetFunc>("ButtonSetArgs")(nullptr, &parent, &node, 1, &press);
    // A press of 1 sends a bang, a release of 0 sends nothing.
    HLXAtom_SetDouble(&press, 0);
    fn<HLXParamSetFunc>("ButtonSetArgs")(nullptr, &parent, &node, 1, &press);
    // Comment text has to be a string, so the 5 sends nothing and "hello" leaves as "set".
    HLXAtom_SetInt(&press, 5);
    fn<HLXParamSetFunc>("CommentTextArgs")(nullptr, &parent, &node, 1, &press);
    HLXAtom_SetString(&press, "hello");
    fn<HLXParamSetFunc>("CommentTextArgs")(nullptr, &parent, &node, 1, &press);
    // Six calls are queued by now; four of them send a message, in the order of the calls.
    run_scheduler();
    EXPECT_EQ(s_received, (std::vector<std::string>{"setcell i1 i0 i3", "directions i1 i0", "bang", "set s:hello"}));
}

TEST_F(HalyxAccessorsTest, multi_client_setter_names_the_client)
{
    // A missing name becomes "undefined". Without a uid the name is "undefined" too, even when one
    // was stored.
    struct {
        const char *uid;
        const char *name;
        std::string expected;
    } rows[] = {
        {"u-1", "pad", "size i7 s:u-1 s:pad"},
        {"u-2", nullptr, "size i7 s:u-2 s:undefined"},
        {nullptr, "pad", "size i7 s:undefined s:undefined"},
    };
    // Each row gets a new client number, 41 to 43, so data stored for one row cannot reach the
    // next.
    long long client = 40;
    for (const auto &row : rows) {
        ++client;
        if (row.uid)
            halyx_set_client_data(client, gensym("uid"), gensym(row.uid));
        if (row.name)
            halyx_set_client_data(client, gensym("name"), gensym(row.name));
        HLXAtom args[3];
        HLXAtom_SetInt(&args[0], 7);
        HLXAtom_SetInt(&args[1], client);
        HLXAtom_SetString(&args[2], "ignored");
        fn<HLXParamSetFunc>("MultiClientAttrSet")(nullptr, &parent, &node, 3, args);
        // Two atoms are too few: the record below holds one message, the one from the call with
        // three.
        fn<HLXParamSetFunc>("MultiClientAttrSet")(nullptr, &parent, &node, 2, args);
        s_received.clear();
        run_scheduler();
        EXPECT_EQ(s_received, (std::vector<std::string>{row.expected}));
    }
}

TEST_F(HalyxAccessorsTest, count_getters_and_fixed_answers)
{
    for (const char *name : {"ValueGetArgc", "DistGetArgc", "CommentTextArgc", "ButtonGetArgc", "DSPGetArgc",
                             "NOOPGetArgc", "ZorderGetArgc", "WantsFocusGetArgc"})
        EXPECT_EQ(fn<HLXParamCountFunc>(name)(nullptr, &parent, &node, nullptr), 1) << name;
    // The value getters reach this 0.75 through the probe's getvalueof.
    host->value = 0.75;
    EXPECT_EQ(fn<HLXParamCountFunc>("ParamGetArgc")(nullptr, &parent, &node, nullptr), 1);
    HLXAtom a;
    fn<HLXParamValuesFunc>("ParamGetArgv")(nullptr, &parent, &node, 1, &a);
    EXPECT_DOUBLE_EQ(a.value.d, 0.75);
    // The atom still holds the double from above, so the integer type shows that the accessor
    // wrote it.
    fn<HLXParamValuesFunc>("NOOPGetArgv")(nullptr, &parent, &node, 1, &a);
    EXPECT_EQ(a.type, HLX_INT64);
    EXPECT_EQ(a.value.i, 0);
    // A button reads as 0 even though the host's value is 0.75.
    fn<HLXParamValuesFunc>("ButtonGetArgv")(nullptr, &parent, &node, 1, &a);
    EXPECT_DOUBLE_EQ(a.value.d, 0.0);
}

} // namespace
namespace {

// The probe's class is a box class, but the probe is no box: its fields are
// not a box's, and its patcher is only what "#P" says.
TEST_F(HalyxAccessorsTest, an_object_of_a_box_class_has_no_patcher_without_one)
{
    host->size = 4; // where a box keeps its patcher
    // Treating the probe as a box would take the 4 for a pointer; null shows that the class alone
    // does not decide.
    EXPECT_EQ(halyx_patcher_of(&host->ob), nullptr);
    HLXAtom a;
    fn<HLXParamValuesFunc>("ZorderGetArgv")(nullptr, &parent, &node, 1, &a);
    // Without a patcher there is no order to look up, and the answer is 0.
    EXPECT_EQ(a.value.i, 0);
}

} // namespace
