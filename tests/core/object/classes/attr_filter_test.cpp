/*
 * Exercises value filters that act between an attribute's get and set messages and the value it
 * stores: a clip filter, which scales numbers and then clamps them, and a procedure filter, which
 * hands the atoms to a callback. The earlier tests call the filter functions directly on parsed
 * atoms; the later ones install filters on attributes and compare what was written, what is stored
 * and what is read back. Values go in and come out as text, and the output carries a prefix: i for
 * integers, d for floats, s for symbols. The procedure tests share g_call, which the fixture
 * clears before each test.
 */
#include "core/object/classes/attr_filter.h"

#include "core/object/classes/attr.h"
#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using zov_test::atoms_text_of;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Owns one object and frees it at the end of the scope, so a failed ASSERT that leaves the test
// early still releases it. Copying is deleted because two holders of one pointer would free it
// twice. A null pointer is accepted and skipped.
struct object_holder {
    explicit object_holder(t_object *o) : x(o) {}
    ~object_holder()
    {
        if (x)
            object_free(x);
    }
    object_holder(const object_holder &) = delete;
    object_holder &operator=(const object_holder &) = delete;
    t_object *get() const { return x; }
    t_object *x;
};

// Views an attribute object as its struct to reach fields such as type, get and filterset. Nothing
// is checked, so x must really be an attribute.
t_attr *head(t_object *x)
{
    return reinterpret_cast<t_attr *>(x);
}

// Starting from a zero count and a null pointer leaves the array to atom_setparse; it is copied
// into a vector and released here, so callers have nothing to free.
std::vector<t_atom> parse(const char *text)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    std::vector<t_atom> out(av, av + ac);
    sysmem_freeptr(av);
    return out;
}

// A failed read gives "(none)", which keeps it distinct from a value that reads as empty text.
std::string attr_value(void *x, const char *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(x, sym(name), &ac, &av) != ERR_NONE)
        return "(none)";
    std::string text = atoms_text_of(ac, av);
    sysmem_freeptr(av);
    return text;
}

// The result of the write is dropped, so a refused write shows up later, as a wrong value in the
// caller's comparison.
void set_attr(void *x, const char *name, const char *text)
{
    std::vector<t_atom> atoms = parse(text);
    object_attr_setvalueof(x, sym(name), static_cast<long>(atoms.size()), atoms.data());
}

// Through the attribute's "get" and "set" methods, filters included.
std::string filtered_value(t_object *attr, void *owner)
{
    long ac = 0;
    t_atom *av = nullptr;
    object_method(attr, _sym_get, owner, &ac, &av);
    std::string text = atoms_text_of(ac, av);
    sysmem_freeptr(av);
    return text;
}

// What the attribute holds, read past its get filter.
std::string stored_value(t_object *attr, void *owner)
{
    long ac = 0;
    t_atom *av = nullptr;
    // Calls the function held in the attribute's get field itself instead of sending the get
    // message as filtered_value does; the message is where filterget is applied.
    fn_cast<t_zov_err (*)(void *, t_attr *, long *, t_atom **)>(head(attr)->get)(owner, head(attr), &ac, &av);
    std::string text = atoms_text_of(ac, av);
    sysmem_freeptr(av);
    return text;
}

void write(t_object *attr, void *owner, const char *text)
{
    std::vector<t_atom> atoms = parse(text);
    // The count is widened to pointer size and passed as a pointer, like the arguments around it.
    object_method(attr, _sym_set, owner, reinterpret_cast<void *>(static_cast<intptr_t>(atoms.size())),
                  atoms.data());
}

// The filter changes the atoms in place, so the result is read from the same vector and has as
// many atoms as the input. Owner and attribute are null, which the clip filter accepts.
std::string run_filter(t_object *filter, const char *text)
{
    std::vector<t_atom> atoms = parse(text);
    attr_filter_clip_filter(filter, _sym_filter, static_cast<long>(atoms.size()), atoms.data(), nullptr, nullptr);
    return atoms_text_of(static_cast<long>(atoms.size()), atoms.data());
}

// What a procedure filter was called with.
struct proc_call {
    void *owner = nullptr;
    t_attr *attr = nullptr;
    std::string atoms;
    int calls = 0;
};
proc_call g_call;

t_zov_err negating_proc(void *owner, t_attr *attr, long ac, t_atom *av)
{
    g_call.owner = owner;
    g_call.attr = attr;
    // Taken before the loop changes the atoms, so it records the input: for "1 2" this holds "i1
    // i2" while the caller's array ends up as "i-1 i-2".
    g_call.atoms = atoms_text_of(ac, av);
    ++g_call.calls;
    for (long i = 0; i < ac; ++i)
        if (av[i].a_type == ATOM_LONG)
            av[i].a_w.w_long = -av[i].a_w.w_long;
    // The direct call in procedure_filter_calls_its_procedure expects this number back, which
    // shows that the filter returns the procedure's own result.
    return 5;
}

class attribute_filters : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void SetUp() override { g_call = proc_call{}; }
};

TEST_F(attribute_filters, clip_filter_fields_are_attributes_with_defaults)
{
    object_holder f(attr_filter_clip_new());
    ASSERT_NE(f.get(), nullptr);
    t_class *c = object_class(f.get());
    struct row {
        const char *name;
        t_symbol *type;
        std::string value;
    };
    // Taken together, an untouched filter works on float64, does not scale, and clamps to the
    // range 0 to 1.
    const row rows[] = {
        {"type", _sym_symbol, "s:float64"}, {"scale", _sym_float64, "d1"}, {"min", _sym_float64, "d0"},
        {"zez", _sym_float64, "d1"},        {"usescale", _sym_char, "i0"}, {"usemin", _sym_char, "i1"},
        {"usemax", _sym_char, "i1"},
    };
    for (const row &r : rows) {
        t_object *a = class_attr_get(c, sym(r.name));
        // An ASSERT, since the next lines dereference the attribute.
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_EQ(object_classname(a), sym("attr_offset")) << r.name;
        EXPECT_EQ(head(a)->type, r.type) << r.name;
        EXPECT_EQ(attr_value(f.get(), r.name), r.value) << r.name;
    }
}

TEST_F(attribute_filters, clip_filter_scales_then_clamps_by_type)
{
    struct row {
        const char *what;
        const char *type;
        const char *settings; // usescale scale usemin min usemax zez
        const char *in;
        std::string out;
    };
    // Scaling comes before clamping: with scale 10, 0.2 becomes 2 and is then cut to 1. Integer
    // types yield integer atoms and drop the fraction toward zero, so -2.7 gives -2 and 3 * 2.5 =
    // 7.5 gives 7. A product too large for the integer type stops at its maximum. Types symbol and
    // atom leave the whole list alone, numbers included, even with scaling switched on.
    const row rows[] = {
        {"float64 defaults", "float64", "0 1 1 0 1 1", "1.7 -0.5 0.25", "d1 d0 d0.25"},
        {"long defaults", "long", "0 1 1 0 1 1", "2.9 -3 1", "i1 i0 i1"},
        {"float64 scaled", "float64", "1 10 1 0 1 1", "0.05 0.2", "d0.5 d1"},
        {"int32 range", "int32", "0 1 1 -5 1 5", "7.9 -7 2.7 -2.7", "i5 i-5 i2 i-2"},
        {"char ceiling", "char", "0 1 1 0 1 255", "300 12.9", "i255 i12"},
        {"atom_long unbounded", "atom_long", "0 1 0 0 0 0", "-2.5 100", "i-2 i100"},
        {"float32 defaults", "float32", "0 1 1 0 1 1", "3 0.5", "d1 d0.5"},
        {"floor only", "float64", "0 1 1 0 0 0", "7 -1", "d7 d0"},
        {"ceiling only", "long", "0 1 0 0 1 3", "-9 9", "i-9 i3"},
        {"scaled integers", "long", "1 2.5 0 0 0 0", "3 -3", "i7 i-7"},
        {"saturating", "long", "1 1e30 0 0 0 0", "1", "i9223372036854775807"},
        {"symbol passes", "symbol", "1 10 1 0 1 1", "x 5", "s:x i5"},
        {"atom passes", "atom", "1 10 1 0 1 1", "2.5 y", "d2.5 s:y"},
    };
    // Must keep the order of the settings strings, since settings[i] is written to fields[i]. Each
    // string needs six values, because the loop below reads six without checking.
    const char *fields[] = {"usescale", "scale", "usemin", "min", "usemax", "zez"};
    for (const row &r : rows) {
        // A new filter for each row, so no setting carries over from the row before.
        object_holder f(attr_filter_clip_new());
        set_attr(f.get(), "type", r.type);
        std::vector<t_atom> settings = parse(r.settings);
        for (size_t i = 0; i < 6; ++i)
            object_attr_setvalueof(f.get(), sym(fields[i]), 1, &settings[i]);
        EXPECT_EQ(run_filter(f.get(), r.in), r.out) << r.what;
    }
    EXPECT_EQ(attr_filter_clip_filter(nullptr, _sym_filter, 0, nullptr, nullptr, nullptr), ERR_BAD_POINTER);
}

TEST_F(attribute_filters, clip_filter_clones_its_settings)
{
    object_holder f(attr_filter_clip_new());
    set_attr(f.get(), "type", "long");
    set_attr(f.get(), "zez", "4");
    object_holder g(object_clone(f.get()));
    ASSERT_NE(g.get(), nullptr);
    EXPECT_NE(g.get(), f.get());
    // 9.5 is cut to 4 by the copied zez and comes out as an integer because the type was copied
    // too.
    EXPECT_EQ(run_filter(g.get(), "9.5"), "i4");
    set_attr(g.get(), "zez", "2");
    // Lowering zez on the clone leaves the source at 4, so the two do not share their settings.
    EXPECT_EQ(run_filter(f.get(), "9.5"), "i4");
}

TEST_F(attribute_filters, procedure_filter_calls_its_procedure)
{
    object_holder f(attr_filter_proc_new(fn_cast<method>(negating_proc)));
    object_holder attr(attribute_new("v", _sym_long, 0, nullptr, nullptr));
    // Just an address to recognise: the owner is handed through to the procedure and compared
    // there, so it need not be an object.
    int owner = 0;
    std::vector<t_atom> atoms = parse("1 2");
    EXPECT_EQ(attr_filter_proc_filter(f.get(), _sym_filter, 2, atoms.data(), &owner, head(attr.get())), 5);
    EXPECT_EQ(atoms_text_of(2, atoms.data()), "i-1 i-2");
    EXPECT_EQ(g_call.owner, &owner);
    EXPECT_EQ(g_call.attr, head(attr.get()));
    EXPECT_EQ(g_call.atoms, "i1 i2");

    object_holder empty(attr_filter_proc_new(nullptr));
    struct row {
        const char *what;
        t_object *filter;
        void *owner;
        t_attr *attr;
    };
    // Each row spoils one thing and keeps the rest valid, so a refusal can be put down to that
    // one.
    const row refused[] = {
        {"no filter", nullptr, &owner, head(attr.get())},
        {"no procedure", empty.get(), &owner, head(attr.get())},
        {"no owner", f.get(), nullptr, head(attr.get())},
        {"no attribute", f.get(), &owner, nullptr},
    };
    for (const row &r : refused) {
        // The successful call above left a count of 1; without this reset the check for no calls
        // would fail.
        g_call = proc_call{};
        EXPECT_EQ(attr_filter_proc_filter(r.filter, _sym_filter, 2, atoms.data(), r.owner, r.attr), ERR_BAD_POINTER)
            << r.what;
        EXPECT_EQ(g_call.calls, 0) << r.what;
    }

    EXPECT_EQ(reinterpret_cast<method>(object_method(f.get(), sym("getproc"))), fn_cast<method>(negating_proc));
    object_method(empty.get(), sym("setproc"), fn_cast<method>(negating_proc));
    // The procedure was set after the filter was made with none; the clone must carry the one set
    // later.
    object_holder clone(object_clone(empty.get()));
    EXPECT_EQ(reinterpret_cast<method>(object_method(clone.get(), sym("getproc"))), fn_cast<method>(negating_proc));
    EXPECT_EQ(attr_filter_proc_setproc(nullptr, nullptr), ERR_BAD_POINTER);
    EXPECT_EQ(attr_filter_proc_getproc(nullptr), nullptr);
}

using installer = t_zov_err (*)(t_object *, long, long, double, double, double);

// This adapter and the two after it drop the scale argument, so that the plain clip installers fit
// the same function type as the scaling ones and one table can hold both.
t_zov_err set_clip(t_object *a, long lo, long hi, double, double min, double max)
{
    return attr_addfilterset_clip(a, lo, hi, min, max);
}

t_zov_err get_clip(t_object *a, long lo, long hi, double, double min, double max)
{
    return attr_addfilterget_clip(a, lo, hi, min, max);
}

// Goes through attr_addfilter_clip, which takes no direction; the "set filter only" row expects it
// to install a set filter and no get filter.
t_zov_err set_only_clip(t_object *a, long lo, long hi, double, double min, double max)
{
    return attr_addfilter_clip(a, lo, hi, min, max);
}

TEST_F(attribute_filters, installed_clip_filters_act_on_each_type)
{
    struct row {
        const char *what;
        const char *type;
        installer install;
        long usemin, usemax;
        double scale, min, max;
        const char *written;
        std::string stored;
        std::string read;
        bool get_filter;
        bool set_filter;
    };
    // In the round trips a write multiplies and clamps, and a read divides: 0.5 * 100 is stored as
    // 50 and read as 0.5. With an upper bound of 1 the 50 is stored as 1 and reads as 0.01. For
    // the long row, 20 * 10 = 200 is stored as 100 and reads as 10. The flag 256 has a zero low
    // byte, so it must be reduced to true before it is kept in the char field usemin, or the floor
    // would be lost.
    const row rows[] = {
        {"float64 clipped on write", "float64", set_clip, 1, 1, 1, 0, 1, "1.7 0.5", "d1 d0.5", "d1 d0.5", false, true},
        {"long clipped on write", "long", set_clip, 1, 1, 1, -5, 5, "9 -9 2", "i5 i-5 i2", "i5 i-5 i2", false, true},
        {"int32 without a floor", "int32", set_clip, 0, 1, 1, 0, 10, "-20", "i-20", "i-20", false, true},
        {"float32 clipped on read", "float32", get_clip, 1, 1, 1, 0, 1, "3", "d3", "d1", true, false},
        {"char scaled", "char", attr_addfilterset_clip_scale, 0, 0, 2, 0, 0, "100", "i200", "i200", false, true},
        {"float64 scaled on read", "float64", attr_addfilterget_clip_scale, 0, 0, 10, 0, 0, "2", "d2", "d20", true,
         false},
        {"float64 round trip", "float64", attr_addfilter_clip_scale, 1, 1, 100, 0, 100, "0.5", "d50", "d0.5", true,
         true},
        {"float64 round trip clipped", "float64", attr_addfilter_clip_scale, 1, 1, 100, 0, 1, "0.5", "d1", "d0.01",
         true, true},
        {"long round trip", "long", attr_addfilter_clip_scale, 1, 1, 10, 0, 100, "3 20", "i30 i100", "i3 i10", true,
         true},
        {"set filter only", "float64", set_only_clip, 1, 1, 1, 0, 2, "5", "d2", "d2", false, true},
        {"any non-zero flag", "float64", set_clip, 256, 0, 1, 0, 0, "-1", "d0", "d0", false, true},
        {"symbol untouched", "symbol", set_clip, 1, 1, 1, 0, 1, "foo", "s:foo", "s:foo", false, true},
    };
    int owner = 0;
    for (const row &r : rows) {
        object_holder a(attribute_new("v", sym(r.type), 0, nullptr, nullptr));
        ASSERT_EQ(r.install(a.get(), r.usemin, r.usemax, r.scale, r.min, r.max), ERR_NONE) << r.what;
        EXPECT_EQ(head(a.get())->filterget != nullptr, r.get_filter) << r.what;
        EXPECT_EQ(head(a.get())->filterset != nullptr, r.set_filter) << r.what;
        // Each row installs at least one filter, so this is not null once the two checks above
        // hold. With both installed, the set filter is the one examined.
        t_object *filter = r.set_filter ? head(a.get())->filterset : head(a.get())->filterget;
        EXPECT_EQ(object_classname(filter), sym("attr_filter_clip")) << r.what;
        // No row names a type for the filter; the installer has to take it over from the
        // attribute.
        EXPECT_EQ(attr_value(filter, "type"), std::string("s:") + r.type) << r.what;
        write(a.get(), &owner, r.written);
        // Checked apart from the filtered read because a get filter must not alter storage: the
        // float32 row keeps 3 and reads as 1.
        EXPECT_EQ(stored_value(a.get(), &owner), r.stored) << r.what;
        EXPECT_EQ(filtered_value(a.get(), &owner), r.read) << r.what;
    }
}

TEST_F(attribute_filters, round_trip_filter_undoes_the_scale)
{
    object_holder a(attribute_new("v", _sym_float64, 0, nullptr, nullptr));
    ASSERT_EQ(attr_addfilter_clip_scale(a.get(), 1, 1, 4, -1, 1), ERR_NONE);
    struct row {
        const char *name;
        std::string set_filter, get_filter;
    };
    // The set filter gets the scale 4 and the bounds; the get filter gets the reciprocal, 1 / 4 =
    // 0.25, and no clamping, so its bounds and their flags are zero.
    const row rows[] = {
        {"scale", "d4", "d0.25"}, {"min", "d-1", "d0"},      {"zez", "d1", "d0"},
        {"usemin", "i1", "i0"},   {"usemax", "i1", "i0"},    {"usescale", "i1", "i1"},
    };
    for (const row &r : rows) {
        EXPECT_EQ(attr_value(head(a.get())->filterset, r.name), r.set_filter) << r.name;
        EXPECT_EQ(attr_value(head(a.get())->filterget, r.name), r.get_filter) << r.name;
    }
    // A scale of zero cannot be undone: reads give what is stored.
    object_holder z(attribute_new("v", _sym_float64, 0, nullptr, nullptr));
    ASSERT_EQ(attr_addfilter_clip_scale(z.get(), 0, 0, 0, 0, 0), ERR_NONE);
    int owner = 0;
    // The write stores 3 * 0 = 0. A reciprocal of zero on the read side would be infinite, and 0
    // times infinity is not a number, so the plain 0 below rules that out.
    write(z.get(), &owner, "3");
    EXPECT_EQ(stored_value(z.get(), &owner), "d0");
    EXPECT_EQ(filtered_value(z.get(), &owner), "d0");
}

TEST_F(attribute_filters, installed_procedure_filters_see_owner_and_attribute)
{
    object_holder a(attribute_new("v", _sym_long, 0, nullptr, nullptr));
    ASSERT_EQ(attr_addfilterset_proc(a.get(), fn_cast<method>(negating_proc)), ERR_NONE);
    int owner = 0;
    write(a.get(), &owner, "3 4");
    EXPECT_EQ(g_call.owner, &owner);
    EXPECT_EQ(g_call.attr, head(a.get()));
    EXPECT_EQ(stored_value(a.get(), &owner), "i-3 i-4");
    ASSERT_EQ(attr_addfilterget_proc(a.get(), fn_cast<method>(negating_proc)), ERR_NONE);
    // The stored -3 -4 is negated a second time on its way out, which brings back the numbers
    // written.
    EXPECT_EQ(filtered_value(a.get(), &owner), "i3 i4");
    EXPECT_EQ(object_classname(head(a.get())->filterget), sym("attr_filter_proc"));
    // Without an owner the procedure is not called and the copy is written
    // as it came.
    g_call = proc_call{};
    write(a.get(), nullptr, "5");
    EXPECT_EQ(g_call.calls, 0);
    EXPECT_EQ(stored_value(a.get(), nullptr), "i5");
}

// An object whose "gain" is a class attribute at a field of its own.
struct gain_object {
    // The header comes first, so the object pointer and the gain_object pointer are the same
    // address; the cast in the test below relies on that.
    t_object ob;
    double gain;
    t_atom_long steps;
};

// Builds the class on the first call and hands out the same one afterwards. The filters are
// installed on both attributes before these join the class, and registration comes last.
t_class *gain_class()
{
    static t_class *c = nullptr;
    if (!c) {
        c = class_new("l1_gain", nullptr, nullptr, sizeof(gain_object), nullptr, 0);
        t_object *gain = attr_offset_new("gain", _sym_float64, 0, nullptr, nullptr, offsetof(gain_object, gain));
        attr_addfilter_clip(gain, 1, 1, 0, 2);
        class_addattr(c, gain);
        t_object *steps = attr_offset_new("steps", _sym_long, 0, nullptr, nullptr, offsetof(gain_object, steps));
        attr_addfilter_clip_scale(steps, 1, 1, 10, 0, 50);
        class_addattr(c, steps);
        class_register(sym("nobox"), c);
    }
    return c;
}

TEST_F(attribute_filters, object_attributes_write_through_their_filters)
{
    object_holder x(static_cast<t_object *>(object_alloc(gain_class())));
    auto *g = reinterpret_cast<gain_object *>(x.get());
    struct row {
        const char *name;
        const char *written;
        double gain;
        t_atom_long steps;
        std::string read;
    };
    // gain is clamped to 0 to 2 on write and read as stored. steps is stored ten times larger,
    // clamped to 0 to 50, and divided on read: 9 becomes 90, is stored as 50 and reads as 5.
    const row rows[] = {
        {"gain", "1.5", 1.5, 0, "d1.5"}, {"gain", "7", 2, 0, "d2"},   {"gain", "-1", 0, 0, "d0"},
        {"steps", "2", 0, 20, "i2"},     {"steps", "9", 0, 50, "i5"}, {"steps", "-4", 0, 0, "i0"},
    };
    for (const row &r : rows) {
        // Both fields are cleared, so each row also shows that a write leaves the other field at
        // 0.
        g->gain = 0;
        g->steps = 0;
        set_attr(x.get(), r.name, r.written);
        EXPECT_EQ(g->gain, r.gain) << r.name << " " << r.written;
        EXPECT_EQ(g->steps, r.steps) << r.name << " " << r.written;
        EXPECT_EQ(attr_value(x.get(), r.name), r.read) << r.name << " " << r.written;
    }
}

TEST_F(attribute_filters, installers_refuse_what_is_no_attribute)
{
    object_holder filter(attr_filter_clip_new());
    // One target is null and the other is a live object of the wrong class; both must give the
    // same error.
    t_object *targets[] = {nullptr, filter.get()};
    for (t_object *t : targets) {
        EXPECT_EQ(attr_addfilterset_clip(t, 1, 1, 0, 1), ERR_FAILED);
        EXPECT_EQ(attr_addfilterget_clip(t, 1, 1, 0, 1), ERR_FAILED);
        EXPECT_EQ(attr_addfilterset_clip_scale(t, 1, 1, 2, 0, 1), ERR_FAILED);
        EXPECT_EQ(attr_addfilterget_clip_scale(t, 1, 1, 2, 0, 1), ERR_FAILED);
        EXPECT_EQ(attr_addfilter_clip(t, 1, 1, 0, 1), ERR_FAILED);
        EXPECT_EQ(attr_addfilter_clip_scale(t, 1, 1, 2, 0, 1), ERR_FAILED);
        EXPECT_EQ(attr_addfilterset_proc(t, fn_cast<method>(negating_proc)), ERR_FAILED);
        EXPECT_EQ(attr_addfilterget_proc(t, fn_cast<method>(negating_proc)), ERR_FAILED);
    }
    // The filter still has its default type, so the refused installs left it unchanged.
    EXPECT_EQ(attr_value(filter.get(), "type"), "s:float64");
}

}
