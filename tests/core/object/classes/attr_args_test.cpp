/*
 * Checks how attributes are parsed from box text, applied from dictionaries, frozen, hidden,
 * listed and classified, by running the attribute calls on small probe objects. A probe's setters,
 * its "mode" method and its notify method append lines to the global g_log, so a test can compare
 * what was written and in what order. Error text is caught separately by a console_capture that
 * must be alive during the call under test. The fixture starts the kernel and empties the log
 * before each test. Most probe classes are built once in function-local statics and shared by the
 * tests that follow, so a test that marks a class attribute must undo the mark, while marks on an
 * object vanish with it.
 */
#include "core/object/classes/attr_args.h"

#include "core/object/classes/attr.h"
#include "support/console_capture.h"
#include "support/dictionary_helpers.h"
#include "support/json_describe.h"
#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using zov_test::atoms_text_of;
using zov_test::console_capture;

namespace {

// What the probes heard: attribute writes ("set name atoms"), calls of the
// method named like an attribute ("method name atoms") and notifications
// ("notify message attribute-name").
std::vector<std::string> g_log;

// Storage behind the probe class: probe_class registers attributes by the offsets of these
// members, so the setters write straight into them and tests can read the result without a getter.
// The t_object header has to stay first, because the same pointer is passed both as an object and
// as a probe.
struct probe {
    t_object ob;
    t_atom_long size[4];
    t_atom_long sizecount;
    t_symbol *color;
    t_atom_long locked;
    t_atom_long computed;
    t_atom_long mode;
    t_atom_long parameter_enable;
    t_symbol *style;
    t_atom items[4];
    t_atom_long itemcount;
    t_object *array;
    double gain;
    t_atom_long old;
};

// Turns a function pointer of whatever signature into the generic method type by way of void
// (*)(). The argument must already be a function pointer, which is why captureless lambdas are
// passed in with a leading plus.
template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Logs the write before handing it to the standard offset setter, so the entry exists even if
// storing fails. With atoms 3 and 4 for size the text would be "set size i3 i4"; with no atoms it
// is the bare "set color", without a trailing space, and the expected strings depend on that.
t_zov_err logged_offset_set(void *x, t_attr *attr, long ac, t_atom *av)
{
    g_log.push_back("set " + std::string(attr->name->s_name) + (ac > 0 ? " " + atoms_text_of(ac, av) : ""));
    return attr_offset_set(x, attr, ac, av);
}

// Same logging as logged_offset_set, but storing through the array setter, which attributes made
// with attr_offset_array_new need because they also have a count to keep.
t_zov_err logged_array_set(void *x, t_attr *attr, long ac, t_atom *av)
{
    g_log.push_back("set " + std::string(attr->name->s_name) + (ac > 0 ? " " + atoms_text_of(ac, av) : ""));
    return attr_offset_array_set(x, attr, ac, av);
}

// Stores the number of atoms, not their values: "@mode 3 4" logs "method mode i3 i4" and leaves
// mode at 2. The "method" prefix is what tells this route apart from a plain attribute write,
// which would log "set mode".
void *probe_mode(probe *x, long ac, t_atom *av)
{
    g_log.push_back("method mode" + (ac > 0 ? " " + atoms_text_of(ac, av) : std::string()));
    x->mode = ac;
    return nullptr;
}

// Appends the attribute's name when the notification data is a valid object that answers
// "getname", giving for instance "notify attr_modified size". For other data the message name
// stands alone, and the validity check keeps object_method from being called on something that is
// not an object.
void *probe_notify(probe *, t_symbol *, t_symbol *msg, void *, void *data)
{
    std::string text = "notify " + std::string(msg->s_name);
    if (object_valid(data))
        if (auto *name = static_cast<t_symbol *>(object_method(data, gensym("getname"))))
            text += " " + std::string(name->s_name);
    g_log.push_back(text);
    return nullptr;
}

// Adds a single-value attribute with the default getter and the logging setter. The offset must be
// that of a member whose C type matches the type name, since the value is written there directly.
void add_offset(t_class *c, const char *name, const char *type, long flags, size_t offset)
{
    class_addattr(c, attr_offset_new(name, gensym(type), flags, nullptr, as_method(logged_offset_set),
                                     static_cast<long>(offset)));
}

// Returns the one probe class, built and registered on the first call. The kernel must be running
// by then, which the fixture's SetUp sees to.
t_class *probe_class()
{
    static t_class *c = [] {
        t_class *k = class_new("zovtest_attrprobe", nullptr, nullptr, sizeof(probe), nullptr, 0);
        class_addmethod(k, as_method(probe_notify), "notify", ATOM_PRIVATE, 0);
        // The class has both a method and an attribute called "mode", so the tests can see which
        // of the two an "@mode" argument reaches.
        class_addmethod(k, as_method(probe_mode), "mode", ATOM_PRIVATE, 0);
        // Holds up to four longs in size, with the number in use kept in sizecount.
        class_addattr(k, attr_offset_array_new("size", gensym("long"), 4, 0, nullptr, as_method(logged_array_set),
                                               offsetof(probe, sizecount), offsetof(probe, size)));
        add_offset(k, "color", "symbol", 0, offsetof(probe, color));
        add_offset(k, "locked", "long", ATTR_FLAG_NO_USER_SET, offsetof(probe, locked));
        add_offset(k, "computed", "long", ATTR_FLAG_NOT_FROM_DICTIONARY, offsetof(probe, computed));
        add_offset(k, "mode", "long", 0, offsetof(probe, mode));
        add_offset(k, "parameter_enable", "long", 0, offsetof(probe, parameter_enable));
        add_offset(k, "style", "symbol", 0, offsetof(probe, style));
        add_offset(k, "gain", "float64", 0, offsetof(probe, gain));
        class_addattr(k, attr_offset_array_new("items", gensym("atom"), 4, 0, nullptr, as_method(logged_array_set),
                                               offsetof(probe, itemcount), offsetof(probe, items)));
        add_offset(k, "array", "object", 0, offsetof(probe, array));
        // The "atomarray" mark makes this attribute receive an atom array as one object; "items",
        // which lacks it, receives the atoms inside the array instead.
        class_attr_addattr_parse(k, gensym("array"), "atomarray", gensym("long"), 0, "1");
        // Both accessors are the obsolete ones, so the old member can be changed only by direct
        // assignment in a test.
        class_addattr(k, attr_offset_new("old", gensym("long"), 0, as_method(object_attr_obsolete_getter),
                                         as_method(object_attr_obsolete_setter), offsetof(probe, old)));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Probes come from object_alloc and must go back through object_free, so the default delete of
// unique_ptr would be wrong for them.
struct probe_deleter {
    void operator()(probe *x) const { object_free(x); }
};
using probe_ptr = std::unique_ptr<probe, probe_deleter>;

// A probe that hears its own notifications.
probe_ptr new_probe()
{
    // Autostimulation is what lets the probe's own notify method hear about its attributes;
    // without it the "notify" entries the tests expect would be absent from g_log.
    auto *x = static_cast<probe *>(object_alloc(probe_class()));
    object_obex_autostimulate_set(x, 1);
    return probe_ptr(x);
}

// Fixture for the whole suite. It empties g_log because the log is a global that outlives a test,
// and leftovers would break the exact comparisons.
class AttrArgsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        g_log.clear();
    }
};

// Box text made of words: integers and floats stay numbers, "s:text" is a
// string object holding text, everything else a symbol. String objects are
// freed with the list.
struct box_args {
    // The atoms handed to the calls under test. String objects among them belong to this list, so
    // anything that needs one after the list is gone has to hold its own copy.
    std::vector<t_atom> atoms;

    // Tries the readings in a fixed order: whole integer, "s:" string, float, then symbol. For
    // "1.5" strtoll stops at the dot, so the word falls through to strtod and becomes a float,
    // while "b@c" fails every number test and becomes a symbol.
    box_args(std::initializer_list<const char *> words)
    {
        for (const char *w : words) {
            t_atom a;
            std::string s = w;
            char *end = nullptr;
            long long n = std::strtoll(w, &end, 10);
            // A word counts as a number only if parsing consumed it completely. The empty check is
            // needed because strtoll on an empty word also leaves end at the terminator, which
            // would otherwise pass for the integer 0.
            if (!s.empty() && *end == '\0')
                atom_setlong(&a, n);
            else if (s.rfind("s:", 0) == 0)
                atom_setobj(&a, string_new(w + 2));
            else if (double f = std::strtod(w, &end); !s.empty() && *end == '\0')
                atom_setfloat(&a, f);
            else
                atom_setsym(&a, gensym(w));
            atoms.push_back(a);
        }
    }
    ~box_args()
    {
        // String objects are the only objects the constructor creates, so they are the only atoms
        // with something to free; numbers and symbols own nothing here.
        for (t_atom &a : atoms)
            if (atomisstring(&a))
                object_free(a.a_w.w_obj);
    }
    long ac() const { return static_cast<long>(atoms.size()); }
    t_atom *av() { return atoms.data(); }
};

// Drops the entries that begin with "notify" and keeps the rest in order, including the "method
// mode" ones. Tests use it when only the sequence of writes matters and the notifications in
// between would clutter the expectation.
std::vector<std::string> writes_only(const std::vector<std::string> &log)
{
    std::vector<std::string> out;
    for (const std::string &s : log)
        if (s.rfind("notify", 0) != 0)
            out.push_back(s);
    return out;
}

// ---- Box text ----

TEST_F(AttrArgsTest, offset_is_the_index_of_the_first_attribute_argument)
{
    // The arrays behind the initializer lists live as long as rows only because row is an
    // aggregate initialised in braces. Giving row a constructor would leave each words list
    // pointing at a dead array.
    struct row {
        std::initializer_list<const char *> words;
        long expected;
    } rows[] = {
        {{"1", "2", "@size", "3", "4", "@color", "red"}, 2},
        {{"@", "5", "@x", "1"}, 2}, // a lone at-sign is a value
        {{"a", "b", "c"}, 3},       // no attribute: the count
        {{"@a"}, 0},
        {{"1", "s:@size", "2"}, 1}, // a string object starts one too
        {{"s:@", "s:plain", "7"}, 3},
        {{"x", "b@c"}, 2}, // the at-sign must lead
    };
    // The first word of the row serves as the failure message. In the first row the values 1 and 2
    // take indexes 0 and 1, so "@size" gives 2, and the later "@color" has no influence.
    for (auto &r : rows) {
        box_args args(r.words);
        EXPECT_EQ(attr_args_offset(args.ac(), args.av()), r.expected) << *r.words.begin();
    }
}

// A count of 0 or less comes back as it was even though "@a" is there to be found, and a null atom
// pointer gives the count back too, meaning that no attribute was found.
TEST_F(AttrArgsTest, offset_returns_a_non_positive_count_unchanged)
{
    box_args args({"@a"});
    EXPECT_EQ(attr_args_offset(0, args.av()), 0);
    EXPECT_EQ(attr_args_offset(-3, args.av()), -3);
    EXPECT_EQ(attr_args_offset(2, nullptr), 2);
}

TEST_F(AttrArgsTest, process_applies_each_attribute_argument_in_order)
{
    // Each row pairs box text and flags with the exact writes and console messages. Values before
    // the first attribute are skipped, and an invalid name costs only its own argument: after
    // "@nosuch 1" the following "@size 2" is still applied. A string object between values reaches
    // the setter unconverted, hence the "o" in "set size o i2".
    struct row {
        std::initializer_list<const char *> words;
        long flags;
        std::vector<std::string> writes;
        std::vector<std::string> errors;
    } rows[] = {
        {{"1", "2", "@size", "3", "4", "@color", "red"}, 0, {"set size i3 i4", "set color s:red"}, {}},
        {{"@color", "@size", "1"}, 0, {"set color", "set size i1"}, {}}, // empty, then another: applied
        {{"@size", "1", "@color"}, 0, {"set size i1"}, {}},              // empty at the end: ignored
        {{"@size", "1", "@color"}, 1, {"set size i1", "set color"}, {}}, // unless asked for
        {{"@", "5", "@size", "1"}, 0, {"set size i1"}, {}},
        {{"s:@color", "blue"}, 0, {"set color s:blue"}, {}},
        {{"@size", "s:@", "2"}, 0, {"set size o i2"}, {}}, // a lone at-sign string is a value
        {{"@nosuch", "1", "@size", "2"}, 0, {"set size i2"}, {"\"nosuch\" is not a valid attribute argument"}},
        {{"@locked", "1"}, 0, {}, {"\"locked\" is not a valid attribute argument"}},
        {{"@mode", "3", "4"}, 0, {"method mode i3 i4"}, {}}, // a method of that name wins
        {{"7", "8"}, 0, {}, {}},
    };
    for (auto &r : rows) {
        // Every row gets a fresh probe and an empty log, so a value or entry from one row cannot
        // satisfy the next.
        auto x = new_probe();
        g_log.clear();
        // Created inside the loop so that it holds the messages of this row alone; rows without
        // errors must leave it empty.
        console_capture console;
        box_args args(r.words);
        attr_args_process_flags(x.get(), args.ac(), args.av(), r.flags);
        EXPECT_EQ(writes_only(g_log), r.writes) << *r.words.begin() << " flags " << r.flags;
        EXPECT_EQ(console.texts(), r.errors) << *r.words.begin();
    }
}

// Looks at the parts the table leaves out: the console row names the object it came from, and the
// notification follows the write it reports. The unknown "@bad" produces a console row but neither
// a write nor a notification.
TEST_F(AttrArgsTest, process_reports_through_the_object_and_notifies_writes)
{
    auto x = new_probe();
    box_args args({"@size", "9", "@bad"});
    console_capture console;
    // Flag 1 asks for a last attribute without values to be handled as well, which is how "@bad"
    // at the very end gets as far as the error.
    attr_args_process_flags(x.get(), args.ac(), args.av(), 1);
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console.rows()[0].kind, 1);
    EXPECT_EQ(console.rows()[0].object, x.get());
    EXPECT_EQ(g_log, (std::vector<std::string>{"set size i9", "notify attr_modified size"}));
    EXPECT_EQ(x->size[0], 9);
}

// A null atom pointer, a zero count and a null object must each end the call quietly: no write, no
// notification and no console message.
TEST_F(AttrArgsTest, process_does_nothing_without_atoms_or_object)
{
    auto x = new_probe();
    box_args args({"@size", "1"});
    console_capture console;
    attr_args_process(x.get(), args.ac(), nullptr);
    attr_args_process(x.get(), 0, args.av());
    attr_args_process(nullptr, args.ac(), args.av());
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(console.size(), 0u);
}

TEST_F(AttrArgsTest, dictionary_collects_each_attribute_argument_with_a_value)
{
    // Expected text uses the notation of describe_object: a bare number is an integer, "f:" marks
    // a float, "sym:" a symbol and quotes a string object. One value is stored as itself and
    // several as a list, so "@size 3 4" reads size:[3, 4] while "@b 1" reads b:1.
    struct row {
        std::initializer_list<const char *> words;
        const char *expected;
    } rows[] = {
        {{"1", "2", "@size", "3", "4", "@color", "red"}, "{size:[3, 4], color:sym:red}"},
        {{"@a", "@b", "1"}, "{b:1}"}, // no value: no entry
        {{"@a", "1", "@b"}, "{a:1}"},
        {{"@", "5", "@x", "1.5"}, "{x:f:1.5}"},
        {{"@x", "@", "2"}, "{x:[sym:@, 2]}"}, // a lone at-sign is a value
        {{"plain", "words"}, "{}"},
        {{"s:@size", "3", "@n", "s:@m", "4"}, "{n:['@m', 4]}"}, // strings start nothing here
        {{"@a", "1", "@a", "2", "3"}, "{a:[2, 3]}"},            // a repeated name replaces
    };
    // A new dictionary per row keeps entries apart; with a shared one the keys of earlier rows
    // would show up in later descriptions.
    for (auto &r : rows) {
        box_args args(r.words);
        auto d = zov_test::new_dict();
        attr_args_dictionary(d.get(), args.ac(), args.av());
        EXPECT_EQ(zov_test::describe_object(d.get()), r.expected) << *r.words.begin();
    }
}

TEST_F(AttrArgsTest, dictionary_keeps_its_own_copies_of_object_values)
{
    // The record of freed items is a global, so it is emptied first to make the later comparison
    // exact.
    zov_test::g_item_frees.clear();
    zov_test::item *value = zov_test::new_item(7);
    // The atom only points at the item. The test remains its owner and frees it at the end.
    t_atom av[2] = {zov_test::sym_atom("@thing"), zov_test::obj_atom(value)};
    {
        // The inner scope destroys the dictionary before the list of frees is checked, so whatever
        // the dictionary owned has been released by then.
        auto d = zov_test::new_dict();
        attr_args_dictionary(d.get(), 2, av);
        t_object *stored = nullptr;
        ASSERT_EQ(dictionary_getobject(d.get(), gensym("thing"), &stored), 0);
        EXPECT_NE(stored, &value->ob);
    }
    // The clone of item 7 reports itself as 1007. A 7 in this list would mean that the dictionary
    // had freed the caller's object, and the object_free below would then free it a second time.
    EXPECT_EQ(zov_test::g_item_frees, std::vector<int>{1007}) << "only the clone goes with the dictionary";
    object_free(value);
}

// Each call lacks one thing: the dictionary, the atoms or the count. The entry count is read from
// the same dictionary after all of them, so a single stray entry from either of the last two calls
// would show.
TEST_F(AttrArgsTest, dictionary_ignores_null_arguments)
{
    box_args args({"@a", "1"});
    auto d = zov_test::new_dict();
    attr_args_dictionary(nullptr, args.ac(), args.av());
    attr_args_dictionary(d.get(), args.ac(), nullptr);
    attr_args_dictionary(d.get(), 0, args.av());
    EXPECT_EQ(dictionary_getentrycount(d.get()), 0);
}

// ---- Box dictionaries ----

TEST_F(AttrArgsTest, box_dictionary_applies_attributes_in_order_and_parameter_enable_last)
{
    // Keys go in with parameter_enable first, yet it must be written last, after size and color in
    // their dictionary order. That way the other values are in place when the parameter is
    // switched on.
    auto x = new_probe();
    auto d = zov_test::new_dict();
    dictionary_appendlong(d.get(), gensym("parameter_enable"), 1);
    t_atom two[2] = {zov_test::long_atom(3), zov_test::long_atom(4)};
    dictionary_appendatoms(d.get(), gensym("size"), 2, two);
    // An ordinary settable attribute of the probe, but the dictionary pass does not apply this
    // key, so the member must still be null afterwards.
    dictionary_appendsym(d.get(), gensym("style"), gensym("fancy"));
    // Flagged ATTR_FLAG_NOT_FROM_DICTIONARY in the class, so the 5 must not arrive and the member
    // stays 0.
    dictionary_appendlong(d.get(), gensym("computed"), 5);
    dictionary_appendlong(d.get(), gensym("nosuch"), 6);
    dictionary_appendsym(d.get(), gensym("color"), gensym("red"));
    console_capture console;
    attr_dictionary_process(x.get(), d.get());
    EXPECT_EQ(writes_only(g_log),
              (std::vector<std::string>{"set size i3 i4", "set color s:red", "set parameter_enable i1"}));
    EXPECT_EQ(x->computed, 0);
    EXPECT_EQ(x->style, nullptr);
    EXPECT_EQ(console.size(), 0u) << "unknown keys are skipped silently";
}

// A dictionary an attribute's setter adds to while the dictionary is applied.
t_dictionary *g_growing = nullptr;

TEST_F(AttrArgsTest, parameter_enable_added_while_the_dictionary_is_applied_is_applied)
{
    // A second small class is needed because one of its setters changes the dictionary being
    // applied, which no attribute of the probe does.
    struct adder {
        t_object ob;
        t_atom_long adds;
        t_atom_long parameter_enable;
    };
    static t_class *c = [] {
        t_class *k = class_new("zovtest_attradder", nullptr, nullptr, sizeof(adder), nullptr, 0);
        // The lambda can capture nothing, as it has to become a plain function pointer, so it
        // reaches the dictionary through g_growing. It neither logs nor stores the value, so
        // "adds" leaves no trace in the log.
        class_addattr(k, attr_offset_new("adds", gensym("long"), 0, nullptr,
                                         as_method(+[](void *, t_attr *, long, t_atom *) -> t_zov_err {
                                             dictionary_appendlong(g_growing, gensym("parameter_enable"), 1);
                                             return ERR_NONE;
                                         }),
                                         offsetof(adder, adds)));
        add_offset(k, "parameter_enable", "long", 0, offsetof(adder, parameter_enable));
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<adder *>(object_alloc(c));
    auto d = zov_test::new_dict();
    dictionary_appendlong(d.get(), gensym("adds"), 1);
    // Has to be set before processing starts, since the setter appends to it during the call, and
    // is reset right after so that no pointer to the local dictionary remains.
    g_growing = d.get();
    g_log.clear();
    attr_dictionary_process(x, d.get());
    g_growing = nullptr;
    // The dictionary held only "adds" at the start. Seeing this write shows that parameter_enable
    // is looked up after the other entries were applied, not noted beforehand.
    EXPECT_EQ(writes_only(g_log), (std::vector<std::string>{"set parameter_enable i1"}));
    EXPECT_EQ(x->parameter_enable, 1);
    object_free(x);
}

TEST_F(AttrArgsTest, parameter_enable_is_applied_only_from_an_entry_with_a_value)
{
    // Built by hand to get an entry that exists under the key but carries no value.
    t_atom none;
    none.a_type = ATOM_NONE;
    none.a_w.w_long = 0;
    struct row {
        const char *name;
        t_atom value;
        std::vector<std::string> writes;
    };
    // Zero is a value and must be written; an ATOM_NONE entry or a null object is not and must
    // leave the attribute alone. The first two rows therefore expect a write and the last two
    // none.
    const row rows[] = {
        {"long", zov_test::long_atom(1), {"set parameter_enable i1"}},
        {"zero", zov_test::long_atom(0), {"set parameter_enable i0"}},
        {"none", none, {}},
        {"null object", zov_test::obj_atom(nullptr), {}},
    };
    for (const row &r : rows) {
        auto x = new_probe();
        // Start from 7, which no row writes, so an untouched member can be told from one that was
        // set to 0 or 1.
        x->parameter_enable = 7;
        auto d = zov_test::new_dict();
        ASSERT_EQ(dictionary_appendatom(d.get(), gensym("parameter_enable"), &r.value), ERR_NONE) << r.name;
        g_log.clear();
        // Calls the parameter step by itself, without the pass over the other attributes that
        // attr_dictionary_process makes.
        object_attr_parameter_process(x.get(), d.get());
        EXPECT_EQ(writes_only(g_log), r.writes) << r.name;
        if (r.writes.empty()) {
            EXPECT_EQ(x->parameter_enable, 7) << r.name;
        }
    }
}

TEST_F(AttrArgsTest, box_dictionary_values_become_attribute_values)
{
    // Follows four kinds of dictionary value into attributes: an atom array that is spread into
    // atoms, one kept whole, a string object and a float. Strings reach the setters as symbols,
    // which is why the log shows "s:hello" and "s:from text".
    auto x = new_probe();
    auto d = zov_test::new_dict();
    // An atom array with a string object among its atoms.
    t_atom items[2] = {zov_test::obj_atom(string_new("hello")), zov_test::long_atom(2)};
    // The array is made with the owned flag and then handed to the dictionary, so the test frees
    // neither the array nor the string object inside it.
    t_atomarray *list = atomarray_newflags(2, items, ATOMARRAY_FLAG_OWNED);
    dictionary_appendatomarray(d.get(), gensym("items"), &list->ob);
    // An atom array kept whole by an attribute marked "atomarray".
    t_atom one = zov_test::long_atom(1);
    t_atomarray *kept = atomarray_new(1, &one);
    dictionary_appendatomarray(d.get(), gensym("array"), &kept->ob);
    dictionary_appendstring(d.get(), gensym("color"), "from text");
    dictionary_appendfloat(d.get(), gensym("gain"), 0.25);
    attr_dictionary_process(x.get(), d.get());

    EXPECT_EQ(writes_only(g_log), (std::vector<std::string>{"set items s:hello i2", "set array o",
                                                            "set color s:from text", "set gain d0.25"}));
    // The same pointer, not a clone: the attribute refers to the very array that sits in the
    // dictionary.
    EXPECT_EQ(x->array, &kept->ob);
    // Converting strings inside an atom array happens in place and so changes the dictionary's
    // content, while a string stored directly under a key is converted only for the setter.
    EXPECT_EQ(zov_test::describe_object(d.get()), "{items:[sym:hello, 2], array:[1], color:'from text', gain:f:0.25}")
        << "the array's strings are now symbols; the dictionary's own string stays";
}

TEST_F(AttrArgsTest, box_dictionary_with_a_null_symbol_sets_the_empty_symbol)
{
    // The atom is typed as a symbol but its pointer is null. The setter must be given a usable
    // symbol in its place, so that code reading color does not meet a null pointer.
    auto x = new_probe();
    auto d = zov_test::new_dict();
    t_atom nullsym;
    nullsym.a_type = ATOM_SYMBOL;
    nullsym.a_w.w_sym = nullptr;
    dictionary_appendatom(d.get(), gensym("color"), &nullsym);
    attr_dictionary_process(x.get(), d.get());
    EXPECT_EQ(x->color, gensym(""));
}

TEST_F(AttrArgsTest, box_dictionary_leaves_no_attribute_touched)
{
    auto x = new_probe();
    // Marks gain as touched before the dictionary is applied, although the dictionary does not
    // mention it. Cleaning must cover the object's attributes in general, not just the keys that
    // were applied.
    object_attr_touch(x.get(), gensym("gain"));
    auto d = zov_test::new_dict();
    dictionary_appendlong(d.get(), gensym("size"), 2);
    attr_dictionary_process(x.get(), d.get());
    // Three cases: size is written from the dictionary, gain was touched beforehand, and color was
    // involved in neither.
    for (const char *name : {"size", "gain", "color"}) {
        auto *attr = reinterpret_cast<t_attr *>(object_attr_get(x.get(), gensym(name)));
        ASSERT_NE(attr, nullptr);
        EXPECT_EQ(attr->flags & ATTR_FLAG_TOUCHED, 0) << name;
    }
    EXPECT_EQ(x->size[0], 2);
}

TEST_F(AttrArgsTest, cleaning_reaches_the_objects_own_attributes_and_spares_the_class_ones_they_shadow)
{
    // Adding a "gain" to the object itself hides the class's attribute of that name:
    // object_attr_get now finds the object's own, and class_attr_get still finds the shared one.
    // The added "extra" has no counterpart in the class.
    auto x = new_probe();
    t_symbol *gain = gensym("gain"), *extra = gensym("extra");
    ASSERT_EQ(object_addattr_parse(x.get(), "gain", gensym("float64"), 0, "0.5"), ERR_NONE);
    ASSERT_EQ(object_addattr_parse(x.get(), "extra", gensym("long"), 0, "1"), ERR_NONE);
    auto *own = reinterpret_cast<t_attr *>(object_attr_get(x.get(), gain));
    auto *shadowed = reinterpret_cast<t_attr *>(class_attr_get(object_class(x.get()), gain));
    auto *added = reinterpret_cast<t_attr *>(object_attr_get(x.get(), extra));
    ASSERT_NE(own, shadowed);
    // The flag is set directly on all three so that each one has something to lose, whichever way
    // it is reached.
    for (t_attr *a : {own, shadowed, added})
        a->flags |= ATTR_FLAG_TOUCHED;
    object_attr_cleanall(x.get());
    EXPECT_EQ(own->flags & ATTR_FLAG_TOUCHED, 0);
    EXPECT_EQ(added->flags & ATTR_FLAG_TOUCHED, 0);
    EXPECT_NE(shadowed->flags & ATTR_FLAG_TOUCHED, 0) << "the class's attribute is not the object's";
    // The class outlives this test, so the mark is taken off by hand; otherwise a later test that
    // expects gain untouched would find it set.
    shadowed->flags &= ~ATTR_FLAG_TOUCHED;
}

// Cleaning remembers what it reads of a class: what the class gains later
// counts at the next cleaning.
TEST_F(AttrArgsTest, cleaning_follows_attributes_and_methods_a_class_gains_after_it)
{
    struct growing {
        t_object ob;
        t_atom_long first, second;
    };
    // Built for this test alone and not kept in a static, because the test goes on to add an
    // attribute and a method to the class, which would alter a shared one for other tests.
    t_class *c = class_new("zovtest_attrgrowing", nullptr, nullptr, sizeof(growing), nullptr, 0);
    class_addattr(c, attr_offset_new("first", gensym("long"), 0, nullptr, nullptr, offsetof(growing, first)));
    class_register(gensym("nobox"), c);
    auto *x = static_cast<t_object *>(object_alloc(c));
    // Looks the attribute up by name on each call, so it also works for names the class gains
    // later; a name that is not found counts as untouched.
    auto touched = [x](const char *name) {
        auto *a = reinterpret_cast<t_attr *>(object_attr_get(x, gensym(name)));
        return a && (a->flags & ATTR_FLAG_TOUCHED) != 0;
    };
    auto touch = [x](std::initializer_list<const char *> names) {
        for (const char *name : names)
            reinterpret_cast<t_attr *>(object_attr_get(x, gensym(name)))->flags |= ATTR_FLAG_TOUCHED;
    };
    // The first cleaning makes the call read the class while it has a single attribute. The steps
    // after it fail if that reading is reused without noticing the change.
    touch({"first"});
    object_attr_cleanall(x);
    EXPECT_FALSE(touched("first"));

    class_addattr(c, attr_offset_new("second", gensym("long"), 0, nullptr, nullptr, offsetof(growing, second)));
    touch({"first", "second"});
    object_attr_cleanall(x);
    EXPECT_FALSE(touched("first"));
    EXPECT_FALSE(touched("second"));

    // From now on the object names its attributes: "first" only.
    class_addmethod(c, as_method(+[](t_object *, long *argc, t_symbol ***argv) {
                        *argc = 1;
                        *argv = static_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *)));
                        (*argv)[0] = gensym("first");
                    }),
                    "attr_getnames", ATOM_PRIVATE, 0);
    touch({"first", "second"});
    object_attr_cleanall(x);
    EXPECT_FALSE(touched("first"));
    EXPECT_TRUE(touched("second"));
    object_free(x);
}

TEST_F(AttrArgsTest, box_dictionary_check_reports_keys_that_cannot_be_set)
{
    auto x = new_probe();
    auto d = zov_test::new_dict();
    // The same number goes under every key, even for the symbol attribute color, because the check
    // concerns names and not values. The two keys beginning with "#" match no attribute of the
    // probe and still must not be reported.
    for (const char *key : {"#P", "##parameter_prototype##", "size", "computed", "nosuch", "color"})
        dictionary_appendlong(d.get(), gensym(key), 1);
    console_capture console;
    attr_dictionary_check(x.get(), d.get());
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"invalid attribute computed", "invalid attribute nosuch"}));
    EXPECT_TRUE(g_log.empty()) << "checking sets nothing";
}

// ---- Freezing ----

t_atom_long long_value(void *x, t_symbol *name, long frozen, t_zov_err *err)
{
    // Starts with a zero count and a null pointer so that the getter supplies the memory, which is
    // freed here after the value has been read out. The result -999 stands for "no value" and must
    // stay different from the numbers the tests store.
    long ac = 0;
    t_atom *av = nullptr;
    *err = object_attr_getvalueof_frozen(x, name, frozen, &ac, &av);
    t_atom_long v = ac > 0 && av ? atom_getlong(av) : -999;
    if (av)
        sysmem_freeptr(av);
    return v;
}

TEST_F(AttrArgsTest, freezing_keeps_the_value_apart_until_thawed)
{
    t_symbol *gain = gensym("gain");
    auto x = new_probe();
    auto other = new_probe();
    // Both probes begin with the class's attribute. The pointer is taken before freezing so that
    // it can be compared with what each object finds afterwards.
    t_object *shared = object_attr_get(x.get(), gain);
    object_attr_setlong(x.get(), gain, 5);
    g_log.clear();

    ASSERT_EQ(object_attr_freeze(x.get(), gain, 1), 0);
    // Freezing first gives the object its own copy of the attribute, hence "attr_added", and then
    // announces the freeze. The log was cleared after the write of 5, so that write's entries are
    // not among these.
    EXPECT_EQ(g_log, (std::vector<std::string>{"notify attr_added gain", "notify attr_freeze gain"}));
    EXPECT_NE(object_attr_get(x.get(), gain), shared) << "a frozen attribute is the object's own";
    EXPECT_EQ(object_attr_get(other.get(), gain), shared);
    EXPECT_EQ(object_attr_frozen(x.get(), gain), 1);
    EXPECT_EQ(object_attr_frozen(other.get(), gain), 0);

    t_zov_err err = 0;
    // A write to a frozen attribute still reaches the member, but reads go on giving 5. The 7
    // comes to light only when the attribute is frozen again.
    object_attr_setlong(x.get(), gain, 7);
    EXPECT_EQ(long_value(x.get(), gain, 1, &err), 5);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(long_value(x.get(), gain, 0, &err), 5) << "frozen: the frozen value either way";

    ASSERT_EQ(object_attr_freeze(x.get(), gain, 1), 0) << "freezing again takes the current value";
    EXPECT_EQ(long_value(x.get(), gain, 1, &err), 7);

    // The live value is now 9 and the frozen one 7. After thawing, an ordinary read gives 9 and a
    // read of the frozen value fails with -1 and no atoms, even though the 7 is still stored under
    // "freezevalue".
    object_attr_setlong(x.get(), gain, 9);
    ASSERT_EQ(object_attr_freeze(x.get(), gain, 0), 0);
    EXPECT_EQ(object_attr_frozen(x.get(), gain), 0);
    EXPECT_EQ(long_value(x.get(), gain, 1, &err), -999);
    EXPECT_EQ(err, -1);
    EXPECT_EQ(long_value(x.get(), gain, 0, &err), 9);
    EXPECT_EQ(object_attr_attr_getlong(x.get(), gain, gensym("freezevalue")), 7) << "thawing keeps freezevalue";
}

// Thawing something that was not frozen is an error and must not create a "frozen" entry as a side
// effect. The empty log shows that failed calls announce nothing.
TEST_F(AttrArgsTest, freezing_fails_for_missing_attributes_and_unfrozen_thaws)
{
    auto x = new_probe();
    t_zov_err err = 0;
    EXPECT_EQ(object_attr_freeze(x.get(), gensym("nosuch"), 1), -1);
    EXPECT_EQ(object_attr_freeze(x.get(), gensym("color"), 0), -1);
    EXPECT_EQ(object_attr_attr_get(x.get(), gensym("color"), gensym("frozen")), nullptr);
    EXPECT_EQ(object_attr_freeze(nullptr, gensym("color"), 1), -1);
    EXPECT_EQ(long_value(x.get(), gensym("nosuch"), 0, &err), -999);
    EXPECT_EQ(err, -1);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(AttrArgsTest, frozen_value_is_read_by_the_frozen_flag_as_an_integer)
{
    // The flag may be stored as any kind of atom and is reduced to an integer first: 2.7 becomes 2
    // and counts as frozen, 0.9 becomes 0 and does not. The symbol "3" is parsed as a number,
    // while "no" cannot be, so it gives one warning and counts as not frozen.
    struct row {
        t_atom flag;
        bool frozen;
        std::vector<std::string> warnings;
    } rows[] = {
        {zov_test::long_atom(1), true, {}},
        {zov_test::long_atom(0), false, {}},
        {zov_test::float_atom(2.7), true, {}},
        {zov_test::float_atom(0.9), false, {}}, // truncated toward zero
        {zov_test::sym_atom("3"), true, {}},
        {zov_test::sym_atom("no"), false, {"no: bad number"}},
    };
    t_symbol *gain = gensym("gain");
    for (auto &r : rows) {
        auto x = new_probe();
        object_attr_setlong(x.get(), gain, 4);
        // The live value is 4 and the kept one 11, so the number read back tells which was used.
        // Both entries are added by hand instead of through object_attr_freeze, which would not
        // allow the odd flag types.
        t_atom kept = zov_test::long_atom(11);
        ASSERT_EQ(object_attr_addattr_atoms(x.get(), gain, "freezevalue", gensym("atom"), 0, 1, &kept), 0);
        ASSERT_EQ(object_attr_addattr_atoms(x.get(), gain, "frozen", gensym("atom"), 0, 1, &r.flag), 0);
        // Starts after the setup, so that only messages caused by reading the value are compared.
        console_capture console;
        t_zov_err err = 0;
        EXPECT_EQ(long_value(x.get(), gain, 0, &err), r.frozen ? 11 : 4) << atoms_text_of(1, &r.flag);
        EXPECT_EQ(console.texts(), r.warnings);
    }
}

// ---- Disabled and invisible ----

struct state_kind {
    // Describes one on/off state of an attribute by its getter, setter and names, so that the same
    // checks run for disabled and invisible alike.
    const char *what;
    long (*get)(void *, t_symbol *);
    t_zov_err (*set)(void *, t_symbol *, long);
    const char *default_attr; // the attribute of attributes holding the default
    const char *notification;
};

const state_kind k_states[] = {
    {"disabled", object_attr_getdisabled, object_attr_setdisabled, "disabled", "attr_setdisabled"},
    {"invisible", object_attr_getinvisible, object_attr_setinvisible, "invisible", "attr_setinvisible"},
};

TEST_F(AttrArgsTest, states_are_set_per_object_and_announced)
{
    // Any non-zero value is reported as 1, as the 5 shows. Both changes are announced with the
    // same text because the notification entry holds no value, so the log contains that line
    // twice. Reads alone add nothing.
    for (const state_kind &k : k_states) {
        auto x = new_probe();
        auto other = new_probe();
        t_symbol *size = gensym("size");
        g_log.clear();
        EXPECT_EQ(k.get(x.get(), size), 0) << k.what;
        EXPECT_EQ(k.set(x.get(), size, 5), 0) << k.what;
        EXPECT_EQ(k.get(x.get(), size), 1) << k.what;
        EXPECT_EQ(k.get(other.get(), size), 0) << k.what << ": only the object's own";
        EXPECT_EQ(k.set(x.get(), size, 0), 0);
        EXPECT_EQ(k.get(x.get(), size), 0) << k.what;
        std::string heard = std::string("notify ") + k.notification + " size";
        EXPECT_EQ(g_log, (std::vector<std::string>{heard, heard})) << k.what;
        EXPECT_EQ(k.set(x.get(), gensym("nosuch"), 1), -1) << k.what;
        EXPECT_EQ(k.get(x.get(), gensym("nosuch")), 0) << k.what;
        EXPECT_EQ(k.get(nullptr, size), 0) << k.what;
    }
}

TEST_F(AttrArgsTest, states_default_to_the_attribute_of_attributes_until_the_object_decides)
{
    for (const state_kind &k : k_states) {
        auto x = new_probe();
        t_symbol *color = gensym("color");
        // Puts a default of 1 on the object's color attribute without calling the setter, so the
        // first read has only that default to go by.
        ASSERT_EQ(object_attr_addattr_parse(x.get(), color, k.default_attr, gensym("long"), 0, "1"), 0);
        EXPECT_EQ(k.get(x.get(), color), 1) << k.what;
        // Setting 0 must be remembered as a decision and not treated as removal of an entry;
        // otherwise the default of 1 would show through again.
        k.set(x.get(), color, 0);
        EXPECT_EQ(k.get(x.get(), color), 0) << k.what << ": an entry for the name wins";
    }
}

TEST_F(AttrArgsTest, class_disabled_marks_win_for_every_object)
{
    t_class *c = probe_class();
    auto x = new_probe();
    t_symbol *gain = gensym("gain");
    // Records an explicit 0 on the object first, to show that even this loses to the mark on the
    // class and takes effect again once that mark is gone.
    object_attr_setdisabled(x.get(), gain, 0);
    EXPECT_EQ(class_attr_setdisabled(c, gain, 1), 0);
    EXPECT_EQ(class_attr_getdisabled(c, gain), 1);
    EXPECT_EQ(object_attr_getdisabled(x.get(), gain), 1);
    EXPECT_EQ(object_attr_disabled(x.get(), gain), 1);
    EXPECT_EQ(object_attr_getinvisible(x.get(), gain), 0) << "invisibility has no class mark";
    // Needed for later tests as well as for the checks below, because the mark sits on the shared
    // probe class.
    class_attr_setdisabled(c, gain, 0);
    EXPECT_EQ(class_attr_getdisabled(c, gain), 0);
    EXPECT_EQ(object_attr_getdisabled(x.get(), gain), 0);
    EXPECT_EQ(class_attr_getdisabled(c, gensym("nosuch")), 0);
}

// ---- Enumeration items ----

TEST_F(AttrArgsTest, enabled_enumeration_items_are_kept_per_name)
{
    auto x = new_probe();
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(object_attr_getenumenabled(x.get(), gensym("mode"), &ac, &av), -1) << "none set yet";
    // Different lengths and contents for two names, so a mix-up between "mode" and "style" would
    // show in the text read back.
    t_atom first[3] = {zov_test::long_atom(1), zov_test::long_atom(0), zov_test::long_atom(1)};
    t_atom second[2] = {zov_test::long_atom(0), zov_test::long_atom(0)};
    ASSERT_EQ(object_attr_setenumenabled(x.get(), gensym("mode"), 3, first), 0);
    ASSERT_EQ(object_attr_setenumenabled(x.get(), gensym("style"), 2, second), 0);
    ASSERT_EQ(object_attr_getenumenabled(x.get(), gensym("mode"), &ac, &av), 0);
    EXPECT_EQ(atoms_text_of(ac, av), "i1 i0 i1");
    sysmem_freeptr(av);
    // Replaces three atoms with two. The new list must stand alone, so the text is "i0 i0" and no
    // third item from the old list remains.
    ASSERT_EQ(object_attr_setenumenabled(x.get(), gensym("mode"), 2, second), 0);
    // The buffer has just been freed, so count and pointer are reset before the next read; a
    // pointer left in av would look like a buffer supplied by the caller.
    ac = 0;
    av = nullptr;
    ASSERT_EQ(object_attr_getenumenabled(x.get(), gensym("mode"), &ac, &av), 0);
    EXPECT_EQ(atoms_text_of(ac, av), "i0 i0");
    sysmem_freeptr(av);
    EXPECT_EQ(object_attr_getenumenabled(x.get(), gensym("color"), &ac, &av), -1);
}

// ---- Attribute list ----

struct listed {
    t_object ob;
    t_atom_long v[10];
};

t_class *listed_class()
{
    static t_class *c = [] {
        t_class *k = class_new("zovtest_attrlisted", nullptr, nullptr, sizeof(listed), nullptr, 0);
        // One row per attribute, optionally with one attribute of its own. The rows cover the
        // reasons for which a name is left out of the list, beside "plain" and "autosave", which
        // nothing marks.
        struct decl {
            const char *name;
            long flags;
            const char *attrattr;
            const char *type;
            const char *value;
        } decls[] = {
            {"plain", 0, nullptr, nullptr, nullptr},
            {"aliased", 0, "alias", "symbol", "plain"},
            {"secret", ATTR_FLAG_NO_USER_GET, nullptr, nullptr, nullptr},
            {"fixed", ATTR_FLAG_NO_USER_SET, nullptr, nullptr, nullptr},
            {"unseen", 0, "invisible", "long", "1"},
            {"unquoted", 0, "hidefromquickref", "long", "1"},
            {"old", 0, "obsolete", "char", "1"},
            {"boxy", 0, "jboxattr", "long", "1"},
            {"autosave", 0, nullptr, nullptr, nullptr},
        };
        // Gives each row the next slot of v: "plain" gets v[0], "aliased" v[1] and "autosave"
        // v[8]. The array has ten slots, so it must grow if the table ever exceeds ten rows.
        long offset = offsetof(listed, v);
        for (const decl &d : decls) {
            class_addattr(k, attr_offset_new(d.name, gensym("long"), d.flags, nullptr, nullptr, offset));
            offset += sizeof(t_atom_long);
            if (d.attrattr)
                class_attr_addattr_parse(k, gensym(d.name), d.attrattr, gensym(d.type), 0, d.value);
        }
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Collects the listed names in a set, which leaves their order out of the comparison. The pointer
// starts null and is reported through made, so a test can tell "no list" from an empty one; a list
// that was created is freed here.
std::set<std::string> attr_list(void *x, long flags, bool *made)
{
    linklist *list = nullptr;
    object_getattrlist(x, flags, &list);
    *made = list != nullptr;
    std::set<std::string> names;
    for (t_atom_long i = 0; list && i < linklist_getsize(list); ++i)
        names.insert(static_cast<t_symbol *>(linklist_getindex(list, i))->s_name);
    if (list)
        object_free(list);
    return names;
}

TEST_F(AttrArgsTest, attribute_list_keeps_what_users_may_see_and_change)
{
    // Flag 1 drops attributes marked "jboxattr", so "boxy" goes; flag 2 keeps only those the
    // object itself carries, so "mine" stays; 3 combines the two. Without an instance attribute,
    // flag 2 has nothing to list and no list is created.
    struct row {
        bool instance_attribute;
        long flags;
        std::set<std::string> expected;
    } rows[] = {
        {true, 0, {"plain", "boxy", "autosave", "mine"}},
        {true, 1, {"plain", "autosave", "mine"}},
        {true, 2, {"mine"}},
        {true, 3, {"mine"}},
        {false, 2, {}},
    };
    for (auto &r : rows) {
        auto *x = static_cast<listed *>(object_alloc(listed_class()));
        if (r.instance_attribute)
            object_addattr_parse(x, "mine", gensym("long"), 0, "4");
        bool made = false;
        EXPECT_EQ(attr_list(x, r.flags, &made), r.expected) << "flags " << r.flags;
        EXPECT_EQ(made, !r.expected.empty()) << "a list is made only for a name";
        object_free(x);
    }
}

TEST_F(AttrArgsTest, attribute_list_leaves_out_attributes_made_invisible_for_the_object)
{
    auto *x = static_cast<listed *>(object_alloc(listed_class()));
    // With "plain" hidden on this object and "boxy" dropped by flag 1, "autosave" is the only
    // class attribute left of the three that are normally visible.
    object_attr_setinvisible(x, gensym("plain"), 1);
    bool made = false;
    EXPECT_EQ(attr_list(x, 1, &made), (std::set<std::string>{"autosave"}));
    // One symbol is already in the list, and the call adds "autosave", which gives the size of 2.
    // A call that replaced or emptied a given list would end with 1.
    linklist *mine = linklist_new();
    linklist_flags(mine, CONTAINER_FLAG_DATA);
    linklist_append(mine, gensym("first"));
    object_getattrlist(x, 1, &mine);
    EXPECT_EQ(linklist_getsize(mine), 2) << "a given list is appended to";
    object_free(mine);
    object_free(x);
}

// ---- Dollar arguments and obsolete attributes ----

struct patcher_stub {
    t_object ob;
    t_atom args[4];
    t_atom_long nargs;
};

t_class *patcher_stub_class()
{
    static t_class *c = [] {
        t_class *k = class_new("zovtest_attrpatcher", nullptr, nullptr, sizeof(patcher_stub), nullptr, 0);
        // Stands in for the patcher's argument list: up to four atoms in args, with the number in
        // use in nargs.
        class_addattr(k, attr_offset_array_new("arguments", gensym("atom"), 4, 0, nullptr, nullptr,
                                               offsetof(patcher_stub, nargs), offsetof(patcher_stub, args)));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

TEST_F(AttrArgsTest, replaceargs_takes_the_arguments_of_the_objects_patcher)
{
    // Arguments are counted from zero, so "$0" is the symbol x and "$1-n" has the 7 spliced into
    // its text. There is no argument 5: the result is then the integer 0 or, when text is asked
    // for, the symbol "#5".
    struct row {
        const char *word;
        char missing_as_text;
        const char *expected;
    } rows[] = {
        {"$0", 0, "s:x"},
        {"$1-n", 0, "s:7-n"},
        {"$5", 0, "i0"},
        {"$5", 1, "s:#5"},
        {"plain", 0, "s:plain"},
    };
    auto *patcher = static_cast<patcher_stub *>(object_alloc(patcher_stub_class()));
    t_atom args[2] = {zov_test::sym_atom("x"), zov_test::long_atom(7)};
    // Filled in through the attribute, so that nargs is set along with the two atoms.
    object_attr_setvalueof(patcher, gensym("arguments"), 2, args);
    for (auto &r : rows) {
        auto x = new_probe();
        t_atom a = zov_test::sym_atom(r.word);
        // The failed call must also leave the atom as it was. If it had already turned "$5" into
        // 0, the call below could not produce "#5" for the row that expects it.
        EXPECT_EQ(object_replaceargs(x.get(), 1, &a, 0, 0), -1) << "no patcher yet";
        // Storing the patcher under "#P" is how the probe gets one. The probes only refer to it,
        // so it is freed after the loop, when the last of them is gone.
        object_obex_store(x.get(), gensym("#P"), &patcher->ob);
        EXPECT_EQ(object_replaceargs(x.get(), 1, &a, r.missing_as_text, 0), 0);
        EXPECT_EQ(atoms_text_of(1, &a), r.expected) << r.word;
    }
    object_free(patcher);
}

TEST_F(AttrArgsTest, obsolete_attributes_read_nothing_and_ignore_writes)
{
    auto x = new_probe();
    // Assigned directly, because a write through the attribute is ignored; 42 is then a value that
    // a working getter would return and a working setter would replace.
    x->old = 42;
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(object_attr_getvalueof(x.get(), gensym("old"), &ac, &av), 0);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(av, nullptr);
    EXPECT_EQ(object_attr_setlong(x.get(), gensym("old"), 3), 0);
    EXPECT_EQ(x->old, 42);
    // Covers the case where the caller supplies the memory: the getter sets the count to 0 but
    // must not swap or clear the pointer, since the buffer is on this function's stack.
    t_atom mine[2];
    ac = 2;
    av = mine;
    EXPECT_EQ(object_attr_obsolete_getter(x.get(), nullptr, &ac, &av), 0);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(av, mine) << "a caller's own buffer stays the caller's";
}

// ---- Predicates ----

struct flagged {
    t_object ob;
    t_atom_long v[14];
};

t_class *flagged_class()
{
    static t_class *c = [] {
        t_class *k = class_new("zovtest_attrflagged", nullptr, nullptr, sizeof(flagged), nullptr, 0);
        // Each row carries at most one mark, so an answer can be traced to a single cause. "label"
        // has "unique" with the value 0, to show that the value counts and not the mere presence
        // of the mark.
        struct decl {
            const char *name;
            const char *type;
            long flags;
            const char *attrattr; // with its type and value
            const char *attrattr_type;
            const char *value;
        } decls[] = {
            {"plain", "long", 0, nullptr, nullptr, nullptr},
            {"unique", "long", 0, "unique", "long", "1"},
            {"instance", "long", 0, "instanceattr", "long", "1"},
            {"boxy", "long", 0, "jboxattr", "long", "1"},
            {"frozen", "long", 0, "frozen", "char", "1"},
            {"dynamic", "float64", 0, "dynamicattr", "long", "1"},
            {"aliased", "char", 0, "alias", "symbol", "plain"},
            {"secret", "float32", ATTR_FLAG_NO_USER_GET, nullptr, nullptr, nullptr},
            {"label", "symbol", 0, "unique", "long", "0"},
            {"count", "atom_long", 0, nullptr, nullptr, nullptr},
            {"whole", "int32", 0, nullptr, nullptr, nullptr},
        };
        // Every attribute takes a whole t_atom_long slot whatever its type, so the narrower char,
        // float32 and int32 values simply leave part of theirs unused.
        long offset = offsetof(flagged, v);
        for (const decl &d : decls) {
            class_addattr(k, attr_offset_new(d.name, gensym(d.type), d.flags, nullptr, nullptr, offset));
            offset += sizeof(t_atom_long);
            if (d.attrattr)
                class_attr_addattr_parse(k, gensym(d.name), d.attrattr, gensym(d.attrattr_type), 0, d.value);
        }
        // The eleven rows above use v[0] to v[10], so this pair of longs takes v[11] and v[12].
        // Adding a row to the table means raising the 11, or the new attribute and the pair would
        // share storage.
        class_addattr(k, attr_offset_array_new("pair", gensym("long"), 2, 0, nullptr, nullptr, 0,
                                               offsetof(flagged, v) + 11 * sizeof(t_atom_long)));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

TEST_F(AttrArgsTest, predicates_answer_from_the_attributes_of_attributes)
{
    using pred = long (*)(void *, t_symbol *);
    // The predicates share one signature, so a row can hold the function itself, and its name is
    // kept beside it for failure messages. The numeric test answers 1 for integer types, 2 for
    // floating ones and 0 for the rest, for an attribute of two values and for an unknown name.
    struct row {
        const char *name;
        pred fn;
        const char *fn_name;
        long expected;
    } rows[] = {
        {"unique", object_attr_unique, "unique", 1},
        {"label", object_attr_unique, "unique", 0},
        {"plain", object_attr_unique, "unique", 0},
        {"instance", object_attr_instanceattr, "instanceattr", 1},
        {"plain", object_attr_instanceattr, "instanceattr", 0},
        {"boxy", object_attr_jboxattr, "jboxattr", 1},
        {"plain", object_attr_jboxattr, "jboxattr", 0},
        {"frozen", object_attr_frozen, "frozen", 1},
        {"plain", object_attr_frozen, "frozen", 0},
        {"plain", object_attr_inspectable, "inspectable", 1},
        {"aliased", object_attr_inspectable, "inspectable", 0},
        {"secret", object_attr_inspectable, "inspectable", 0},
        {"dynamic", object_attr_inspectable, "inspectable", 0},
        {"nosuch", object_attr_inspectable, "inspectable", 0},
        {"nosuch", object_attr_unique, "unique", 0},
        {"plain", object_attr_numeric, "numeric", 1},
        {"count", object_attr_numeric, "numeric", 1},
        {"aliased", object_attr_numeric, "numeric", 1}, // char
        {"dynamic", object_attr_numeric, "numeric", 2},
        {"secret", object_attr_numeric, "numeric", 2}, // float32
        {"whole", object_attr_numeric, "numeric", 0},  // int32 is not counted
        {"label", object_attr_numeric, "numeric", 0},
        {"pair", object_attr_numeric, "numeric", 0}, // two values
        {"nosuch", object_attr_numeric, "numeric", 0},
    };
    auto *x = object_alloc(flagged_class());
    for (auto &r : rows)
        EXPECT_EQ(r.fn(x, gensym(r.name)), r.expected) << r.fn_name << " " << r.name;
    // "plain" was inspectable in the table above. Hiding it on this one object is enough to change
    // the answer, without a mark on the class.
    object_attr_setinvisible(x, gensym("plain"), 1);
    EXPECT_EQ(object_attr_inspectable(x, gensym("plain")), 0) << "invisible for the object";
    object_free(x);
}

struct param_probe {
    t_object ob;
    t_atom_long parameter_enable;
    t_atom_long parameter_mappable;
    double gain;
    t_symbol *color;
};

t_class *param_probe_class()
{
    static t_class *c = [] {
        t_class *k = class_new("zovtest_attrparam", nullptr, nullptr, sizeof(param_probe), nullptr, 0);
        // The two parameter attributes and gain share the category "Parameter", while color has
        // its own. The predicates below are expected to give different answers along that line.
        class_addattr(k, attr_offset_new("parameter_enable", gensym("long"), 0, nullptr, nullptr,
                                         offsetof(param_probe, parameter_enable)));
        class_addattr(k, attr_offset_new("parameter_mappable", gensym("long"), 0, nullptr, nullptr,
                                         offsetof(param_probe, parameter_mappable)));
        class_addattr(k, attr_offset_new("gain", gensym("float64"), 0, nullptr, nullptr, offsetof(param_probe, gain)));
        class_addattr(k, attr_offset_new("color", gensym("symbol"), 0, nullptr, nullptr, offsetof(param_probe, color)));
        for (const char *name : {"parameter_enable", "parameter_mappable", "gain"})
            class_attr_addattr_parse(k, gensym(name), "category", gensym("symbol"), 0, "Parameter");
        class_attr_addattr_parse(k, gensym("color"), "category", gensym("symbol"), 0, "Color");
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

TEST_F(AttrArgsTest, parameter_predicates_ask_the_first_object_of_the_list)
{
    // An attribute counts as a parameter by its category, whether or not parameters are enabled.
    // It is purgeable only while parameter_enable is 0, as the two gain rows show, and the
    // parameter_enable and parameter_mappable attributes themselves are not purgeable even then.
    struct row {
        const char *name;
        t_atom_long enabled;
        long isparam;
        long purgeable;
    } rows[] = {
        {"gain", 0, 1, 1},
        {"gain", 1, 1, 0},
        {"color", 0, 0, 0},
        {"parameter_enable", 0, 1, 0},
        {"parameter_mappable", 0, 1, 0},
        {"nosuch", 0, 0, 0},
    };
    auto *first = static_cast<param_probe *>(object_alloc(param_probe_class()));
    // An object without a parameter_enable attribute. Placed second in the list it must not
    // influence the answers, while alone in a list it makes the answer 0.
    auto *second = object_alloc(flagged_class());
    linklist *list = linklist_new();
    // The lists only refer to the objects. That matters at the end, where the lists are freed
    // first and each object is then freed exactly once by the test, although second is in both
    // lists.
    linklist_flags(list, CONTAINER_FLAG_REF);
    linklist_append(list, first);
    linklist_append(list, second);
    for (auto &r : rows) {
        // Written into the member directly, so each row sets the state anew and does not depend on
        // the row before it.
        first->parameter_enable = r.enabled;
        EXPECT_EQ(objectlist_attr_isparam(list, gensym(r.name)), r.isparam) << r.name;
        EXPECT_EQ(objectlist_params_purgeable(list, gensym(r.name)), r.purgeable) << r.name << " " << r.enabled;
    }
    linklist *others = linklist_new();
    linklist_flags(others, CONTAINER_FLAG_REF);
    linklist_append(others, second);
    EXPECT_EQ(objectlist_attr_isparam(others, gensym("plain")), 0) << "no parameter_enable";
    EXPECT_EQ(objectlist_attr_isparam(nullptr, gensym("gain")), 0);
    object_free(others);
    object_free(list);
    object_free(first);
    object_free(second);
}

} // namespace
