#include "core/object/classes/attr.h"

#include "core/object/classes/class.h"
#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/binbuf.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using zov_test::atoms_text_of;
using zov_test::console_capture;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Frees an attribute (or any object) when it goes.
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

std::vector<t_atom> parse(const char *text)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    std::vector<t_atom> out(av, av + ac);
    sysmem_freeptr(av);
    return out;
}

// The value through the attribute's "get" method, allocated by the getter.
std::string value_of(t_object *attr, void *owner = nullptr)
{
    long ac = 0;
    t_atom *av = nullptr;
    object_method(attr, _sym_get, owner, &ac, &av);
    std::string text = atoms_text_of(ac, av);
    sysmem_freeptr(av);
    return text;
}

void set_value(t_object *attr, std::vector<t_atom> atoms, void *owner = nullptr)
{
    object_method(attr, _sym_set, owner, reinterpret_cast<void *>(static_cast<intptr_t>(atoms.size())),
                  atoms.data());
}

t_zov_err call_get(t_object *attr, void *owner, long *ac, t_atom **av)
{
    return fn_cast<t_zov_err (*)(void *, t_attr *, long *, t_atom **)>(reinterpret_cast<t_attr *>(attr)->get)(
        owner, reinterpret_cast<t_attr *>(attr), ac, av);
}

t_zov_err call_set(t_object *attr, void *owner, long ac, t_atom *av)
{
    return fn_cast<t_zov_err (*)(void *, t_attr *, long, t_atom *)>(reinterpret_cast<t_attr *>(attr)->set)(
        owner, reinterpret_cast<t_attr *>(attr), ac, av);
}

long long answer(t_object *attr, const char *selector, void *p1 = nullptr)
{
    return reinterpret_cast<long long>(object_method(attr, sym(selector), p1));
}

t_attr *head(t_object *x)
{
    return reinterpret_cast<t_attr *>(x);
}

// Records what a setter or filter procedure was handed.
struct call_record {
    void *owner = nullptr;
    t_attr *attr = nullptr;
    long ac = -100;
    std::string atoms;
    int calls = 0;
};
call_record g_record;

t_zov_err recording_setter(void *owner, t_attr *attr, long ac, t_atom *av)
{
    g_record.owner = owner;
    g_record.attr = attr;
    g_record.ac = ac;
    g_record.atoms = atoms_text_of(ac > 8 ? 8 : ac, av);
    ++g_record.calls;
    return 7;
}

// A filter that doubles every integer.
t_zov_err doubling_proc(void *, t_attr *, long ac, t_atom *av)
{
    for (long i = 0; i < ac; ++i)
        if (av[i].a_type == ATOM_LONG)
            av[i].a_w.w_long *= 2;
    return ERR_NONE;
}

class attribute_objects : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void SetUp() override { g_record = call_record{}; }
};

TEST_F(attribute_objects, classes_are_registered_in_nobox_with_private_methods)
{
    const std::vector<std::string> common = {"getname", "gettype", "getmethod", "getmethodtype", "canget",
                                             "canset", "usercanget", "usercanset", "filterget", "filterset",
                                             "get_filterset", "get", "set", "gettext", "setname", "settype",
                                             "setmethod", "setflags", "getflags", "getformat", "register",
                                             "class_attribute"};
    struct row {
        const char *name;
        t_class *expected;
        bool attribute;
        std::vector<std::string> own;
    };
    const row rows[] = {
        {"attribute", _attribute_class, true, {"object_clone", "get_default", "set_default", "getsize", "size"}},
        {"attribute_threadspecific", _attribute_threadspecific_class, true,
         {"object_clone", "get_default", "set_default", "getsize", "size"}},
        {"attr_offset", _attr_offset_class, true,
         {"object_clone", "get_default", "set_default", "getsize", "offset", "getoffset"}},
        {"attr_offset_array", _attr_offset_array_class, true,
         {"object_clone", "get_default", "set_default", "offset", "getoffset", "offsetcount", "getoffsetcount",
          "size", "getsize"}},
        {"attr_filter_clip", nullptr, false, {"filter", "object_clone"}},
        {"attr_filter_proc", nullptr, false, {"filter", "setproc", "getproc", "object_clone"}},
    };
    for (const row &r : rows) {
        t_class *c = class_findbyname(sym("nobox"), sym(r.name));
        ASSERT_NE(c, nullptr) << r.name;
        if (r.expected) {
            EXPECT_EQ(c, r.expected) << r.name;
        }
        std::vector<std::string> names = r.own;
        if (r.attribute)
            names.insert(names.begin(), common.begin(), common.end());
        for (const std::string &m : names) {
            messlist *e = class_methodtable_lookup(c, sym(m.c_str()));
            ASSERT_NE(e, nullptr) << r.name << " " << m;
            EXPECT_EQ(e->m_type[0], ATOM_PRIVATE) << r.name << " " << m;
        }
    }
}

TEST_F(attribute_objects, plain_attribute_holds_what_was_written)
{
    object_holder a(attribute_new("size", _sym_long, 0, nullptr, nullptr));
    ASSERT_NE(a.get(), nullptr);
    EXPECT_EQ(value_of(a.get()), "i0");
    EXPECT_EQ(answer(a.get(), "getsize"), 1);
    set_value(a.get(), parse("1 2 3"));
    EXPECT_EQ(value_of(a.get()), "i1 i2 i3");
    EXPECT_EQ(answer(a.get(), "getsize"), 3);
    set_value(a.get(), {});
    EXPECT_EQ(answer(a.get(), "getsize"), 0);
    t_atom room[5];
    t_atom *av = nullptr;
    long ac = 0;
    EXPECT_EQ(call_get(a.get(), nullptr, &ac, &av), ERR_NONE);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(av, nullptr);
    // A caller's buffer receives at most what it has room for.
    set_value(a.get(), parse("4 5 6"));
    ac = 2;
    av = room;
    EXPECT_EQ(call_get(a.get(), nullptr, &ac, &av), ERR_NONE);
    EXPECT_EQ(av, room);
    EXPECT_EQ(atoms_text_of(ac, av), "i4 i5");
    ac = 5;
    EXPECT_EQ(call_get(a.get(), nullptr, &ac, &av), ERR_NONE);
    EXPECT_EQ(atoms_text_of(ac, av), "i4 i5 i6");
}

TEST_F(attribute_objects, plain_attribute_converts_by_type)
{
    t_object *some = reinterpret_cast<t_object *>(&g_record);
    t_atom obj;
    atom_setobj(&obj, some);
    struct row {
        const char *type;
        std::vector<t_atom> in;
        std::string out;
    };
    const row rows[] = {
        {"char", parse("300 -1 2.9"), "i44 i255 i2"},
        {"long", parse("2.9 -7 12"), "i2 i-7 i12"},
        {"atom_long", parse("9000000000"), "i9000000000"},
        {"int32", parse("4294967297 -5"), "i1 i-5"},
        {"float32", parse("0.5 2"), "d0.5 d2"},
        {"float64", parse("0.1 3"), "d0.1 d3"},
        {"symbol", parse("foo 3"), "s:foo s:"},
        {"atom", parse("foo 2.5 7"), "s:foo d2.5 i7"},
        {"object", {obj}, "o"},
        {"pointer", {obj}, "o"},
        {"filepath", parse("70000 -3"), "i4464 i-3"},
    };
    for (const row &r : rows) {
        object_holder a(attribute_new("v", sym(r.type), 0, nullptr, nullptr));
        set_value(a.get(), r.in);
        EXPECT_EQ(value_of(a.get()), r.out) << r.type;
    }
    object_holder o(attribute_new("v", _sym_object, 0, nullptr, nullptr));
    set_value(o.get(), {obj});
    long ac = 0;
    t_atom *av = nullptr;
    call_get(o.get(), nullptr, &ac, &av);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(av[0].a_w.w_obj, some);
    sysmem_freeptr(av);
}

TEST_F(attribute_objects, new_symbol_attribute_reads_the_empty_symbol)
{
    object_holder a(attribute_new("name", _sym_symbol, 0, nullptr, nullptr));
    long ac = 0;
    t_atom *av = nullptr;
    call_get(a.get(), nullptr, &ac, &av);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(av[0].a_type, ATOM_SYMBOL);
    EXPECT_EQ(av[0].a_w.w_sym, ps_);
    sysmem_freeptr(av);
}

// Every width computed for an unknown type posts once: at construction,
// on each read and write, and when the type is changed away from it.
TEST_F(attribute_objects, unknown_type_posts_each_time_and_reads_zeros)
{
    const std::vector<std::string> one_warning{"attribute: unknown type 'bogus'"};
    console_capture cap;
    object_holder a(attribute_new("v", sym("bogus"), 0, nullptr, nullptr));
    EXPECT_EQ(cap.texts(), one_warning);
    const auto posts_once = [&](const char *step) {
        EXPECT_EQ(cap.texts(), one_warning) << step;
        cap.clear();
    };
    cap.clear();
    EXPECT_EQ(value_of(a.get()), "i0");
    posts_once("read");
    set_value(a.get(), parse("5 6"));
    posts_once("write");
    EXPECT_EQ(value_of(a.get()), "i0 i0");
    posts_once("read after write");
    EXPECT_EQ(answer(a.get(), "settype", _sym_long), ERR_NONE);
    posts_once("settype");
    EXPECT_EQ(value_of(a.get()), "i0 i0");
    EXPECT_TRUE(cap.texts().empty());
}

TEST_F(attribute_objects, size_keeps_old_values_and_clears_new_ones)
{
    object_holder a(attribute_new("v", _sym_float64, 0, nullptr, nullptr));
    set_value(a.get(), parse("1.5 2.5 3.5"));
    struct row {
        long size;
        std::string value;
    };
    const row rows[] = {{5, "d1.5 d2.5 d3.5 d0 d0"}, {5, "d1.5 d2.5 d3.5 d0 d0"}, {2, "d1.5 d2.5"}, {0, ""},
                        {-3, ""}, {1, "d0"}};
    for (const row &r : rows) {
        EXPECT_EQ(answer(a.get(), "size", reinterpret_cast<void *>(static_cast<intptr_t>(r.size))), ERR_NONE);
        EXPECT_EQ(value_of(a.get()), r.value) << r.size;
        EXPECT_EQ(answer(a.get(), "getsize"), r.size < 0 ? 0 : r.size);
    }
}

TEST_F(attribute_objects, type_change_converts_held_values_to_the_new_storage)
{
    struct row {
        const char *from;
        const char *values;
        const char *to;
        std::string read;
        const char *rewrite;
        std::string reread;
    };
    const row rows[] = {
        {"long", "1 2 3", "float64", "d1 d2 d3", "4.5 5.5 6.5", "d4.5 d5.5 d6.5"},
        {"char", "1 2 3", "atom", "i1 i2 i3", "a b c", "s:a s:b s:c"},
        {"atom", "7 8 2.5", "char", "i7 i8 i2", "9 8 7", "i9 i8 i7"},
        {"float64", "1.5 -2.5", "int32", "i1 i-2", "3 4", "i3 i4"},
        {"symbol", "a b", "symbol", "s:a s:b", "c d", "s:c s:d"},
    };
    for (const row &r : rows) {
        object_holder a(attribute_new("v", sym(r.from), 0, nullptr, nullptr));
        set_value(a.get(), parse(r.values));
        EXPECT_EQ(answer(a.get(), "settype", sym(r.to)), ERR_NONE);
        EXPECT_EQ(head(a.get())->type, sym(r.to));
        EXPECT_EQ(value_of(a.get()), r.read) << r.from << " -> " << r.to;
        // The same count written again fits the storage of the new type.
        set_value(a.get(), parse(r.rewrite));
        EXPECT_EQ(value_of(a.get()), r.reread) << r.from << " -> " << r.to;
    }
}

TEST_F(attribute_objects, names_and_types_default_when_missing)
{
    struct row {
        t_symbol *given;
        t_symbol *type;
    };
    const row rows[] = {{nullptr, _sym_atom}, {ps_, _sym_atom}, {_sym_float32, _sym_float32}};
    for (const row &r : rows) {
        object_holder a(attribute_new("v", r.given, 0, nullptr, nullptr));
        EXPECT_EQ(head(a.get())->type, r.type);
        object_holder b(attribute_new("v", _sym_long, 0, nullptr, nullptr));
        object_method(b.get(), sym("settype"), r.given);
        EXPECT_EQ(object_method(b.get(), _sym_gettype), r.type);
    }
    object_holder a(attribute_new(nullptr, _sym_long, 0, nullptr, nullptr));
    EXPECT_EQ(object_method(a.get(), _sym_getname), ps_);
    object_method(a.get(), sym("setname"), sym("width"));
    EXPECT_EQ(object_method(a.get(), _sym_getname), sym("width"));
    object_method(a.get(), sym("setname"), nullptr);
    EXPECT_EQ(object_method(a.get(), _sym_getname), ps_);
    EXPECT_EQ(attr_getname(nullptr), ps_);
    EXPECT_EQ(attr_gettype(nullptr), ps_);
}

TEST_F(attribute_objects, flags_answer_the_permission_queries)
{
    struct row {
        long flags;
        long canget, canset, usercanget, usercanset;
    };
    const row rows[] = {
        {0, 1, 1, 1, 1},
        {ATTR_FLAG_NO_GET, 0, 1, 1, 1},
        {ATTR_FLAG_NO_SET, 1, 0, 1, 1},
        {ATTR_FLAG_NO_USER_GET, 1, 1, 0, 1},
        {ATTR_FLAG_NO_USER_SET, 1, 1, 1, 0},
        {ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET, 1, 0, 1, 0},
    };
    for (const row &r : rows) {
        object_holder a(attribute_new("v", _sym_long, r.flags, nullptr, nullptr));
        EXPECT_EQ(answer(a.get(), "canget"), r.canget) << r.flags;
        EXPECT_EQ(answer(a.get(), "canset"), r.canset) << r.flags;
        EXPECT_EQ(answer(a.get(), "usercanget"), r.usercanget) << r.flags;
        EXPECT_EQ(answer(a.get(), "usercanset"), r.usercanset) << r.flags;
        EXPECT_EQ(answer(a.get(), "getflags"), r.flags);
    }
    object_holder a(attribute_new("v", _sym_long, 0, nullptr, nullptr));
    answer(a.get(), "setflags", reinterpret_cast<void *>(ATTR_FLAG_TOUCHED));
    EXPECT_EQ(answer(a.get(), "getflags"), ATTR_FLAG_TOUCHED);
    EXPECT_EQ(answer(a.get(), "class_attribute"), 1);
    EXPECT_EQ(attr_canget(nullptr) + attr_canset(nullptr) + attr_usercanget(nullptr) + attr_usercanset(nullptr), 0);
}

TEST_F(attribute_objects, method_type_codes_follow_the_flags_in_order)
{
    struct row {
        long flags;
        long get, set;
    };
    const row rows[] = {
        {0, ATOM_VARARGS, ATOM_VARARGS},
        {ATTR_FLAG_GETTER_CODE_65, 65, ATOM_VARARGS},
        {ATTR_FLAG_GETTER_CODE_66 | ATTR_FLAG_GETTER_CODE_67, 66, ATOM_VARARGS},
        {ATTR_FLAG_GETTER_CODE_67 | ATTR_FLAG_GETTER_CODE_65, 67, ATOM_VARARGS},
        {ATTR_FLAG_GETTER_CODE_68 | ATTR_FLAG_GETTER_CODE_66, 68, ATOM_VARARGS},
        {ATTR_FLAG_SETTER_CODE_65, ATOM_VARARGS, 65},
        {ATTR_FLAG_SETTER_CODE_67 | ATTR_FLAG_SETTER_CODE_65, ATOM_VARARGS, 67},
        {ATTR_FLAG_SETTER_CODE_66 | ATTR_FLAG_SETTER_CODE_67, ATOM_VARARGS, 66},
        {ATTR_FLAG_SETTER_CODE_68 | ATTR_FLAG_GETTER_CODE_65, 65, 68},
    };
    for (const row &r : rows) {
        object_holder a(attribute_new("v", _sym_long, r.flags, nullptr, nullptr));
        EXPECT_EQ(answer(a.get(), "getmethodtype", _sym_get), r.get) << r.flags;
        EXPECT_EQ(answer(a.get(), "getmethodtype", _sym_set), r.set) << r.flags;
        EXPECT_EQ(answer(a.get(), "getmethodtype", sym("other")), ATOM_VARARGS);
    }
    EXPECT_EQ(attr_getmethodtype(nullptr, _sym_get), ATOM_VARARGS);
}

TEST_F(attribute_objects, accessors_are_installed_and_handed_out)
{
    object_holder a(attribute_new("v", _sym_long, 0, nullptr, fn_cast<method>(recording_setter)));
    auto getmethod = [&](const char *which) {
        return reinterpret_cast<method>(object_method(a.get(), _sym_getmethod, sym(which)));
    };
    EXPECT_EQ(getmethod("get"), fn_cast<method>(attribute_method_get));
    EXPECT_EQ(getmethod("set"), fn_cast<method>(recording_setter));
    EXPECT_EQ(getmethod("get_ext"), nullptr);
    EXPECT_EQ(getmethod("other"), nullptr);

    object_method(a.get(), sym("setmethod"), _sym_set, nullptr);
    EXPECT_EQ(getmethod("set"), fn_cast<method>(attribute_method_set));
    object_method(a.get(), sym("setmethod"), ps_get_ext, fn_cast<method>(recording_setter));
    object_method(a.get(), sym("setmethod"), ps_set_ext, fn_cast<method>(doubling_proc));
    object_method(a.get(), sym("setmethod"), sym("other"), fn_cast<method>(doubling_proc));
    EXPECT_EQ(getmethod("get_ext"), fn_cast<method>(recording_setter));
    EXPECT_EQ(getmethod("set_ext"), fn_cast<method>(doubling_proc));

    // A filter puts the wrapper in front of the accessor.
    object_method(a.get(), _sym_filterset, attr_filter_proc_new(fn_cast<method>(doubling_proc)));
    object_method(a.get(), _sym_filterget, attr_filter_proc_new(fn_cast<method>(doubling_proc)));
    EXPECT_EQ(getmethod("get"), fn_cast<method>(attr_filterget_wrap));
    EXPECT_EQ(getmethod("set"), fn_cast<method>(attr_filterset_wrap));

    struct row {
        const char *cls;
        method get, set;
    };
    const row defaults[] = {
        {"attribute", fn_cast<method>(attribute_method_get), fn_cast<method>(attribute_method_set)},
        {"attribute_threadspecific", fn_cast<method>(attribute_threadspecific_method_get),
         fn_cast<method>(attribute_threadspecific_method_set)},
        {"attr_offset", fn_cast<method>(attr_offset_get), fn_cast<method>(attr_offset_set)},
        {"attr_offset_array", fn_cast<method>(attr_offset_array_get), fn_cast<method>(attr_offset_array_set)},
    };
    t_object *made[] = {attribute_new("v", _sym_long, 0, nullptr, nullptr),
                        attribute_threadspecific_new("v", _sym_long, 0, nullptr, nullptr),
                        attr_offset_new("v", _sym_long, 0, nullptr, nullptr, 0),
                        attr_offset_array_new("v", _sym_long, 2, 0, nullptr, nullptr, 0, 0)};
    for (size_t i = 0; i < 4; ++i) {
        object_holder x(made[i]);
        EXPECT_EQ(reinterpret_cast<method>(object_method(x.get(), sym("get_default"))), defaults[i].get)
            << defaults[i].cls;
        EXPECT_EQ(reinterpret_cast<method>(object_method(x.get(), sym("set_default"))), defaults[i].set)
            << defaults[i].cls;
        EXPECT_EQ(head(x.get())->get, defaults[i].get) << defaults[i].cls;
        EXPECT_EQ(head(x.get())->set, defaults[i].set) << defaults[i].cls;
    }
}

TEST_F(attribute_objects, filters_are_checked_replaced_and_removed)
{
    object_holder a(attribute_new("v", _sym_long, 0, nullptr, nullptr));
    object_holder not_a_filter(attribute_new("w", _sym_long, 0, nullptr, nullptr));
    EXPECT_EQ(answer(a.get(), "filterset", not_a_filter.get()), ERR_FAILED);
    EXPECT_EQ(answer(a.get(), "filterget", not_a_filter.get()), ERR_FAILED);
    EXPECT_EQ(head(a.get())->filterset, nullptr);
    EXPECT_EQ(attr_filterset(nullptr, nullptr), ERR_BAD_POINTER);
    EXPECT_EQ(attr_filterget(nullptr, nullptr), ERR_BAD_POINTER);

    // Each replaced filter is freed by the attribute (the sanitizer sees a
    // leak otherwise); the same filter again is kept.
    t_object *first = attr_filter_clip_new();
    EXPECT_EQ(answer(a.get(), "filterset", first), ERR_NONE);
    EXPECT_EQ(answer(a.get(), "filterset", first), ERR_NONE);
    EXPECT_EQ(object_method(a.get(), sym("get_filterset")), first);
    t_object *second = attr_filter_clip_new();
    EXPECT_EQ(answer(a.get(), "filterset", second), ERR_NONE);
    EXPECT_EQ(object_method(a.get(), sym("get_filterset")), second);
    EXPECT_EQ(answer(a.get(), "filterset", nullptr), ERR_NONE);
    EXPECT_EQ(object_method(a.get(), sym("get_filterset")), nullptr);
    EXPECT_EQ(answer(a.get(), "filterget", attr_filter_clip_new()), ERR_NONE);
    EXPECT_EQ(answer(a.get(), "filterget", nullptr), ERR_NONE);
    EXPECT_EQ(head(a.get())->filterget, nullptr);
}

TEST_F(attribute_objects, filtered_writes_pass_a_bounded_copy)
{
    struct row {
        long ac;
        long passed;
    };
    const row rows[] = {{3, 3}, {256, 256}, {300, 256}, {0, 0}, {-1, 0}};
    std::vector<t_atom> atoms(300);
    for (size_t i = 0; i < atoms.size(); ++i)
        atom_setlong(&atoms[i], static_cast<t_atom_long>(i + 1));
    int owner = 0;
    for (const row &r : rows) {
        object_holder a(attribute_new("v", _sym_long, 0, nullptr, fn_cast<method>(recording_setter)));
        object_method(a.get(), _sym_filterset, attr_filter_proc_new(fn_cast<method>(doubling_proc)));
        g_record = call_record{};
        // The "set" method answers 0 whatever the setter says; the wrapper
        // passes the setter's result on.
        EXPECT_EQ(attr_setter(head(a.get()), &owner, r.ac, atoms.data()), ERR_NONE);
        EXPECT_EQ(g_record.ac, r.passed) << r.ac;
        EXPECT_EQ(g_record.attr, head(a.get()));
        EXPECT_EQ(g_record.owner, &owner);
        EXPECT_EQ(attr_filterset_wrap(&owner, head(a.get()), r.ac, atoms.data()), 7);
        EXPECT_EQ(g_record.ac, r.passed) << r.ac;
    }
    object_holder a(attribute_new("v", _sym_long, 0, nullptr, fn_cast<method>(recording_setter)));
    object_method(a.get(), _sym_filterset, attr_filter_proc_new(fn_cast<method>(doubling_proc)));
    attr_setter(head(a.get()), &owner, 3, atoms.data());
    EXPECT_EQ(g_record.atoms, "i2 i4 i6");
    EXPECT_EQ(atoms_text_of(3, atoms.data()), "i1 i2 i3");
}

TEST_F(attribute_objects, unfiltered_writes_reach_the_setter_unchanged)
{
    object_holder a(attribute_new("v", _sym_long, 0, nullptr, fn_cast<method>(recording_setter)));
    std::vector<t_atom> atoms(300);
    int owner = 0;
    attr_setter(head(a.get()), &owner, 300, atoms.data());
    EXPECT_EQ(g_record.ac, 300);
    EXPECT_EQ(attr_filterset_wrap(&owner, head(a.get()), 2, atoms.data()), 7);
    EXPECT_EQ(g_record.ac, 2);
    EXPECT_EQ(attr_filterset_wrap_method(&owner, head(a.get()), 2, atoms.data(), fn_cast<method>(recording_setter)),
              ERR_BAD_POINTER);
    object_method(a.get(), _sym_filterset, attr_filter_proc_new(fn_cast<method>(doubling_proc)));
    g_record = call_record{};
    t_atom one;
    atom_setlong(&one, 21);
    EXPECT_EQ(attr_filterset_wrap_method(&owner, head(a.get()), 1, &one, fn_cast<method>(recording_setter)), 7);
    EXPECT_EQ(g_record.atoms, "i42");
    EXPECT_EQ(attr_filterset_wrap_method(&owner, nullptr, 1, &one, fn_cast<method>(recording_setter)),
              ERR_BAD_POINTER);
}

TEST_F(attribute_objects, filtered_reads_change_the_result_in_place)
{
    object_holder a(attribute_new("v", _sym_long, 0, nullptr, nullptr));
    set_value(a.get(), parse("1 2 3"));
    object_method(a.get(), _sym_filterget, attr_filter_proc_new(fn_cast<method>(doubling_proc)));
    int owner = 0;
    EXPECT_EQ(value_of(a.get(), &owner), "i2 i4 i6");
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(attr_filterget_wrap(&owner, head(a.get()), &ac, &av), ERR_NONE);
    EXPECT_EQ(atoms_text_of(ac, av), "i2 i4 i6");
    sysmem_freeptr(av);
    EXPECT_EQ(attr_filterget_wrap(&owner, nullptr, &ac, &av), ERR_BAD_POINTER);
}

// An owner with one field of every storage kind.
struct owner_record {
    t_object ob;
    unsigned char c;
    char pad[3];
    int32_t i32;
    int64_t l;
    int64_t al;
    float f32;
    double f64;
    t_symbol *s;
    void *p;
    t_object *o;
    t_atom a;
    int16_t path;
    int64_t count;
    int32_t ints[4];
    t_atom atoms[3];
    double doubles[3];
};

TEST_F(attribute_objects, offset_attribute_reads_and_writes_its_owner)
{
    owner_record rec{};
    t_object *some = reinterpret_cast<t_object *>(&g_record);
    t_atom obj;
    atom_setobj(&obj, some);
    struct row {
        const char *type;
        size_t offset;
        std::vector<t_atom> in;
        std::string out;
    };
    const row rows[] = {
        {"char", offsetof(owner_record, c), parse("300"), "i44"},
        {"int32", offsetof(owner_record, i32), parse("-4294967297"), "i-1"},
        {"long", offsetof(owner_record, l), parse("-9000000000"), "i-9000000000"},
        {"atom_long", offsetof(owner_record, al), parse("2.9"), "i2"},
        {"float32", offsetof(owner_record, f32), parse("0.25"), "d0.25"},
        {"float64", offsetof(owner_record, f64), parse("7 8"), "d7"},
        {"symbol", offsetof(owner_record, s), parse("hello"), "s:hello"},
        {"pointer", offsetof(owner_record, p), {obj}, "o"},
        {"object", offsetof(owner_record, o), {obj}, "o"},
        {"atom", offsetof(owner_record, a), parse("word"), "s:word"},
        {"filepath", offsetof(owner_record, path), parse("-2"), "i-2"},
        {"bogus", offsetof(owner_record, l), parse("5"), "i0"},
    };
    for (const row &r : rows) {
        object_holder a(attr_offset_new("v", sym(r.type), 0, nullptr, nullptr, static_cast<long>(r.offset)));
        EXPECT_EQ(call_set(a.get(), &rec, static_cast<long>(r.in.size()), const_cast<t_atom *>(r.in.data())),
                  ERR_NONE);
        EXPECT_EQ(value_of(a.get(), &rec), r.out) << r.type;
    }
    EXPECT_EQ(rec.c, 44);
    EXPECT_EQ(rec.l, -9000000000LL);
    EXPECT_EQ(rec.o, some);
    EXPECT_EQ(rec.path, -2);

    object_holder a(attr_offset_new("v", _sym_long, 0, nullptr, nullptr, offsetof(owner_record, l)));
    t_atom one;
    atom_setlong(&one, 1);
    EXPECT_EQ(call_set(a.get(), &rec, 0, &one), ERR_BAD_POINTER);
    EXPECT_EQ(call_set(a.get(), &rec, 1, nullptr), ERR_BAD_POINTER);
    EXPECT_EQ(call_set(a.get(), nullptr, 1, &one), ERR_BAD_POINTER);
    EXPECT_EQ(attr_offset_set(&rec, nullptr, 1, &one), ERR_BAD_POINTER);
    EXPECT_EQ(answer(a.get(), "getsize"), 1);
    // A caller's room for several still receives one value.
    t_atom room[3];
    t_atom *av = room;
    long ac = 3;
    EXPECT_EQ(call_get(a.get(), &rec, &ac, &av), ERR_NONE);
    EXPECT_EQ(ac, 1);
    EXPECT_EQ(answer(a.get(), "getoffset"), static_cast<long long>(offsetof(owner_record, l)));
    EXPECT_EQ(answer(a.get(), "offset", reinterpret_cast<void *>(offsetof(owner_record, al))), ERR_NONE);
    EXPECT_EQ(value_of(a.get(), &rec), "i2");
}

TEST_F(attribute_objects, offset_array_writes_its_count_or_zeroes_the_rest)
{
    struct row {
        const char *what;
        const char *type;
        size_t offset;
        long size;
        bool counted;
        const char *first;
        const char *second;
        std::string read;
    };
    const row rows[] = {
        {"int32 without count", "int32", offsetof(owner_record, ints), 4, false, "1 2 3 4", "7 8", "i7 i8 i0 i0"},
        {"int32 with count", "int32", offsetof(owner_record, ints), 4, true, "1 2 3 4", "7 8", "i7 i8"},
        {"atom keeps the tail", "atom", offsetof(owner_record, atoms), 3, false, "a b c", "x", "s:x s:b s:c"},
        {"float64 without count", "float64", offsetof(owner_record, doubles), 3, false, "1.5 2.5 3.5", "9",
         "d9 d0 d0"},
        {"more than the size", "int32", offsetof(owner_record, ints), 4, true, "", "1 2 3 4 5 6", "i1 i2 i3 i4"},
        {"nothing written", "int32", offsetof(owner_record, ints), 4, false, "1 2 3 4", "", "i0 i0 i0 i0"},
        {"filepath is not stored", "filepath", offsetof(owner_record, ints), 2, false, "", "5 6", "i0 i0"},
    };
    for (const row &r : rows) {
        owner_record rec{};
        long countoffset = r.counted ? static_cast<long>(offsetof(owner_record, count)) : 0;
        object_holder a(attr_offset_array_new("v", sym(r.type), r.size, 0, nullptr, nullptr, countoffset,
                                              static_cast<long>(r.offset)));
        std::vector<t_atom> first = parse(r.first), second = parse(r.second);
        call_set(a.get(), &rec, static_cast<long>(first.size()), first.data());
        EXPECT_EQ(call_set(a.get(), &rec, static_cast<long>(second.size()), second.data()), ERR_NONE);
        EXPECT_EQ(value_of(a.get(), &rec), r.read) << r.what;
        if (r.counted) {
            EXPECT_EQ(rec.count, static_cast<int64_t>(std::min<size_t>(second.size(), r.size))) << r.what;
        }
    }
}

TEST_F(attribute_objects, offset_array_reads_stay_within_the_array)
{
    owner_record rec{};
    object_holder a(attr_offset_array_new("v", _sym_int32, 4, 0, nullptr, nullptr, offsetof(owner_record, count),
                                          offsetof(owner_record, ints)));
    rec.ints[0] = 5;
    struct row {
        int64_t count;
        std::string read;
    };
    const row rows[] = {{1, "i5"}, {100, "i5 i0 i0 i0"}, {-3, ""}};
    for (const row &r : rows) {
        rec.count = r.count;
        EXPECT_EQ(value_of(a.get(), &rec), r.read) << r.count;
    }
    struct setting {
        const char *set;
        const char *get;
        long value;
    };
    const setting settings[] = {{"size", "getsize", 2}, {"offsetcount", "getoffsetcount", 0},
                                {"offset", "getoffset", 8}};
    for (const setting &s : settings) {
        EXPECT_EQ(answer(a.get(), s.set, reinterpret_cast<void *>(static_cast<intptr_t>(s.value))), ERR_NONE);
        EXPECT_EQ(answer(a.get(), s.get), s.value) << s.get;
    }
    EXPECT_EQ(attr_offset_array_get(&rec, nullptr, nullptr, nullptr), ERR_BAD_POINTER);
}

TEST_F(attribute_objects, thread_specific_values_belong_to_each_thread)
{
    object_holder a(attribute_threadspecific_new("v", _sym_atom, 0, nullptr, nullptr));
    EXPECT_EQ(value_of(a.get()), "none");
    EXPECT_EQ(answer(a.get(), "getsize"), 1);
    set_value(a.get(), parse("main extra"));
    std::string other_before, other_after, main_after;
    std::thread t([&] {
        other_before = value_of(a.get());
        set_value(a.get(), parse("other"));
        other_after = value_of(a.get());
    });
    t.join();
    EXPECT_EQ(other_before, "none");
    EXPECT_EQ(other_after, "s:other");
    EXPECT_EQ(value_of(a.get()), "s:main");
    set_value(a.get(), {});
    EXPECT_EQ(value_of(a.get()), "none");

    // A clone gets a key of its own and this thread's value.
    set_value(a.get(), parse("7"));
    object_holder b(object_clone(a.get()));
    EXPECT_EQ(value_of(b.get()), "i7");
    set_value(b.get(), parse("8"));
    EXPECT_EQ(value_of(a.get()), "i7");
    EXPECT_EQ(value_of(b.get()), "i8");
}

TEST_F(attribute_objects, clones_share_nothing_with_the_original)
{
    object_holder a(attribute_new("v", _sym_long, ATTR_FLAG_NO_USER_SET, nullptr, nullptr));
    set_value(a.get(), parse("1 2 3"));
    object_method(a.get(), _sym_filterset, attr_filter_proc_new(fn_cast<method>(doubling_proc)));
    object_method(a.get(), sym("setmethod"), ps_get_ext, fn_cast<method>(recording_setter));
    ASSERT_EQ(object_addattr(a.get(), attribute_new_sym("label", _sym_symbol, 0, sym("Width"))), ERR_NONE);

    object_holder b(object_clone(a.get()));
    ASSERT_NE(b.get(), nullptr);
    EXPECT_EQ(value_of(b.get()), "i1 i2 i3");
    EXPECT_EQ(head(b.get())->name, sym("v"));
    EXPECT_EQ(head(b.get())->flags, ATTR_FLAG_NO_USER_SET);
    ASSERT_NE(head(b.get())->filterset, nullptr);
    EXPECT_NE(head(b.get())->filterset, head(a.get())->filterset);
    EXPECT_EQ(reinterpret_cast<method>(object_method(b.get(), _sym_getmethod, ps_get_ext)),
              fn_cast<method>(recording_setter));
    t_object *label_a = object_attr_get(a.get(), sym("label"));
    t_object *label_b = object_attr_get(b.get(), sym("label"));
    ASSERT_NE(label_b, nullptr);
    EXPECT_NE(label_b, label_a);
    EXPECT_EQ(value_of(label_b), "s:Width");

    int owner = 0;
    object_method(b.get(), _sym_set, &owner, reinterpret_cast<void *>(1), parse("5").data());
    EXPECT_EQ(value_of(b.get()), "i10");
    EXPECT_EQ(value_of(a.get()), "i1 i2 i3");

    owner_record rec{};
    rec.l = 42;
    object_holder off(attr_offset_new("v", _sym_long, 0, nullptr, nullptr, offsetof(owner_record, l)));
    object_method(off.get(), _sym_filterget, attr_filter_proc_new(fn_cast<method>(doubling_proc)));
    object_holder off_clone(object_clone(off.get()));
    EXPECT_EQ(value_of(off_clone.get(), &rec), "i84");
    EXPECT_NE(head(off_clone.get())->filterget, head(off.get())->filterget);
}

TEST_F(attribute_objects, text_of_a_value)
{
    struct row {
        const char *what;
        const char *type;
        const char *value;
        long maxatoms;
        long maxchars;
        std::string text;
    };
    const row rows[] = {
        {"long, all", "long", "1 2 3 4 5", 0, 0, "1 2 3 4 5"},
        {"long, two atoms", "long", "1 2 3 4 5", 2, 0, "1 2 ..."},
        {"long, maximum above count", "long", "1 2", 5, 0, "1 2"},
        {"symbol ignores the atom maximum", "symbol", "ab cd ef", 1, 0, "ab cd ef"},
        {"atom ignores the atom maximum", "atom", "ab 3", 1, 0, "ab 3"},
        {"characters cut", "symbol", "abcdef", 0, 3, "abc ..."},
        {"characters cut whole", "symbol", "\xc3\xa9t\xc3\xa9s", 0, 2, "\xc3\xa9t ..."},
        {"float", "float64", "0.5", 0, 0, "0.5"},
    };
    int owner = 0;
    for (const row &r : rows) {
        object_holder a(attribute_new("v", sym(r.type), 0, nullptr, nullptr));
        set_value(a.get(), parse(r.value));
        long size = 0;
        char *text = nullptr;
        EXPECT_EQ(attr_gettext(head(a.get()), &owner, &size, &text, r.maxatoms, r.maxchars, 0), ERR_NONE);
        ASSERT_NE(text, nullptr) << r.what;
        EXPECT_EQ(std::string(text), r.text) << r.what;
        EXPECT_EQ(size, static_cast<long>(r.text.size()) + 1) << r.what;
        sysmem_freeptr(text);
    }
}

TEST_F(attribute_objects, text_into_the_callers_buffer_and_its_refusals)
{
    int owner = 0;
    object_holder a(attribute_new("v", _sym_long, 0, nullptr, nullptr));
    set_value(a.get(), parse("100 200 300"));
    char buf[8];
    char *text = buf;
    long size = sizeof buf;
    EXPECT_EQ(attr_gettext(head(a.get()), &owner, &size, &text, 0, 0, 0), ERR_NONE);
    EXPECT_EQ(std::string(buf), "100 200");
    EXPECT_EQ(size, 8);
    EXPECT_EQ(attr_gettext(head(a.get()), &owner, &size, &text, 1, 0, 0), ERR_NONE);
    EXPECT_EQ(std::string(buf), "100 ...");

    std::strcpy(buf, "kept");
    object_holder obj(attribute_new("o", _sym_object, 0, nullptr, nullptr));
    object_holder empty(attribute_new("e", _sym_long, 0, nullptr, nullptr));
    set_value(empty.get(), {});
    EXPECT_EQ(attr_gettext(head(obj.get()), &owner, &size, &text, 0, 0, 0), ERR_NONE);
    EXPECT_EQ(attr_gettext(head(empty.get()), &owner, &size, &text, 0, 0, 0), ERR_NONE);
    EXPECT_STREQ(buf, "kept");
    EXPECT_EQ(attr_gettext(nullptr, &owner, &size, &text, 0, 0, 0), ERR_FAILED);
    EXPECT_EQ(attr_gettext(head(a.get()), nullptr, &size, &text, 0, 0, 0), ERR_FAILED);
    EXPECT_EQ(attr_gettext(head(a.get()), &owner, nullptr, &text, 0, 0, 0), ERR_FAILED);
    EXPECT_EQ(attr_gettext(head(a.get()), &owner, &size, nullptr, 0, 0, 0), ERR_FAILED);
}

// An owner class whose "describe" method supplies the text of values.
struct text_owner {
    t_object ob;
    const char *answer;
};

void *text_owner_describe(text_owner *x, t_attr *, char **text)
{
    if (x->answer) {
        *text = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(std::strlen(x->answer) + 1)));
        std::strcpy(*text, x->answer);
    }
    return nullptr;
}

TEST_F(attribute_objects, text_from_the_owners_string_method)
{
    static t_class *c = nullptr;
    if (!c) {
        c = class_new("l1_text_owner", nullptr, nullptr, sizeof(text_owner), nullptr, 0);
        class_addmethod(c, fn_cast<method>(text_owner_describe), "describe", ATOM_PRIVATE, 0);
        class_register(sym("nobox"), c);
    }
    object_holder owner(static_cast<t_object *>(object_alloc(c)));
    auto *o = reinterpret_cast<text_owner *>(owner.get());
    object_holder a(attribute_new("v", _sym_long, 0, nullptr, nullptr));
    set_value(a.get(), parse("1 2 3"));
    ASSERT_EQ(object_addattr(a.get(), attribute_new_sym("string", _sym_symbol, 0, sym("describe"))), ERR_NONE);
    struct row {
        const char *answer;
        long maxatoms;
        std::string text;
    };
    const row rows[] = {{"three values", 0, "three values"}, {"three values", 2, "three values ..."},
                        {"", 0, "untouched"}, {nullptr, 0, "untouched"}};
    for (const row &r : rows) {
        o->answer = r.answer;
        char buf[32] = "untouched";
        char *text = buf;
        long size = sizeof buf;
        EXPECT_EQ(attr_gettext(head(a.get()), owner.get(), &size, &text, r.maxatoms, 0, 0), ERR_NONE);
        EXPECT_EQ(std::string(buf), r.text) << (r.answer ? r.answer : "null");
    }
}

TEST_F(attribute_objects, format_placeholders_follow_the_value_count)
{
    struct row {
        const char *values;
        long room;
        std::string format;
    };
    const row rows[] = {
        {"1 2", 0, "$1 $2"},
        {"", 0, "$1"},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", 0, "$1 $2 $3 $4 $5 $6 $7 $8 $9"},
        {"1 2 3 4 5 6", 0, "$1 $2 $3 $4 $5 $6"},
        {"1 2 3 4 5 6", 3, "$1 $2 $3"},
    };
    for (const row &r : rows) {
        object_holder a(attribute_new("v", _sym_long, 0, nullptr, nullptr));
        set_value(a.get(), parse(r.values));
        t_atom room[3];
        long ac = r.room;
        t_atom *av = r.room ? room : nullptr;
        EXPECT_EQ(attr_getformat(head(a.get()), nullptr, &ac, &av), ERR_NONE);
        EXPECT_EQ(atoms_text_of(ac, av), r.format) << r.values;
        if (!r.room)
            sysmem_freeptr(av);
    }
    // An array attribute reports its maximum; its current count decides.
    owner_record rec{};
    rec.count = 2;
    object_holder arr(attr_offset_array_new("v", _sym_atom, 3, 0, nullptr, nullptr, offsetof(owner_record, count),
                                            offsetof(owner_record, atoms)));
    long ac = 0;
    t_atom *av = nullptr;
    attr_getformat(head(arr.get()), &rec, &ac, &av);
    EXPECT_EQ(atoms_text_of(ac, av), "$1 $2 $3");
    sysmem_freeptr(av);
    EXPECT_EQ(attr_getformat(nullptr, &rec, &ac, &av), ERR_BAD_POINTER);
}

TEST_F(attribute_objects, constructors_with_initial_values)
{
    t_object *some = reinterpret_cast<t_object *>(&g_record);
    t_atom pair[2];
    atom_setlong(&pair[0], 4);
    atom_setlong(&pair[1], 5);
    object_holder source(reinterpret_cast<t_object *>(atomarray_new(2, pair)));
    object_holder holder(attribute_new("unused", _sym_long, 0, nullptr, nullptr));
    ASSERT_EQ(object_addattr(holder.get(), attribute_new_parse("width", _sym_long, 0, "11 12")), ERR_NONE);
    t_binbuf *b = binbuf_new();
    t_atom bb[2];
    atom_setlong(&bb[0], 8);
    atom_setsym(&bb[1], sym("nine"));
    binbuf_insert(b, nullptr, 2, bb);
    t_atom two[2];
    atom_setlong(&two[0], 3);
    atom_setfloat(&two[1], 1.5);
    struct row {
        const char *what;
        t_object *x;
        std::string value;
    };
    const row rows[] = {
        {"atoms", attribute_new_atoms("v", _sym_atom, 0, 2, two), "i3 d1.5"},
        {"no atoms for a symbol", attribute_new_atoms("v", _sym_symbol, 0, 0, nullptr), "s:"},
        {"no atoms for a long", attribute_new_atoms("v", _sym_long, 0, 0, nullptr), ""},
        {"sym", attribute_new_sym("v", _sym_symbol, 0, sym("red")), "s:red"},
        {"long", attribute_new_long("v", _sym_long, 0, -4), "i-4"},
        {"float", attribute_new_float("v", _sym_float64, 0, 2.25), "d2.25"},
        {"obj", attribute_new_obj("v", _sym_object, 0, some), "o"},
        {"parse", attribute_new_parse("v", _sym_atom, 0, "a 1 2.5"), "s:a i1 d2.5"},
        {"empty parse for a symbol", attribute_new_parse("v", _sym_symbol, 0, ""), "s:"},
        {"binbuf", attribute_new_binbuf("v", _sym_atom, 0, b), "i8 s:nine ;"},
        {"attrval", attribute_new_attrval("v", _sym_long, 0, sym("width"), holder.get()), "i11 i12"},
        {"objval", attribute_new_objval("v", _sym_long, 0, source.get()), "i4 i5"},
        {"format", attribute_new_format("v", _sym_atom, 0, "xsd", 6LL, sym("x"), 0.5), "i6 s:x d0.5"},
    };
    for (const row &r : rows) {
        object_holder x(r.x);
        ASSERT_NE(x.get(), nullptr) << r.what;
        EXPECT_EQ(value_of(x.get()), r.value) << r.what;
    }
    object_free(b);
}

TEST_F(attribute_objects, an_attribute_registers_under_a_name)
{
    object_holder a(attribute_new("v", _sym_long, 0, nullptr, nullptr));
    EXPECT_EQ(object_method(a.get(), _sym_register, sym("l1_attributes"), sym("l1_registered")), a.get());
    EXPECT_EQ(object_findregistered(sym("l1_attributes"), sym("l1_registered")), a.get());
    object_unregister(a.get());
}

// Method functions reached through a "typedfun" method object.
std::vector<std::string> g_typed_calls;

void *typed_varargs(void *owner, t_symbol *s, long ac, t_atom *av)
{
    g_typed_calls.push_back(std::string(s->s_name) + " " + atoms_text_of(ac, av) +
                            (owner ? "" : " without owner"));
    return nullptr;
}

void *typed_long(void *, t_atom_long v)
{
    g_typed_calls.push_back("long " + std::to_string(v));
    return nullptr;
}

TEST_F(attribute_objects, typedfun_setter_calls_the_method_object)
{
    object_holder owner(attribute_new("owner", _sym_long, 0, nullptr, nullptr));
    struct row {
        const char *what;
        t_method_object *mo;
        std::vector<std::string> calls;
    };
    const row rows[] = {
        {"variable arguments", method_object_new(fn_cast<method>(typed_varargs), "resize", ATOM_VARARGS, 0),
         {"resize i3"}},
        {"code 66", method_object_new(fn_cast<method>(typed_varargs), "grow", 66, 0), {"grow i3"}},
        {"typed", method_object_new(fn_cast<method>(typed_long), "setlong", ATOM_LONG, 0), {"long 3"}},
        {"private", method_object_new(fn_cast<method>(typed_long), "hidden", ATOM_PRIVATE, 0), {}},
        {"with a result", method_object_new(fn_cast<method>(typed_long), "result", ATOM_VARARGS_RESULT, 0), {}},
    };
    std::vector<t_atom> value = parse("3");
    for (const row &r : rows) {
        object_holder a(attribute_new("v", _sym_long, 0, nullptr, fn_cast<method>(attr_typedfun_set)));
        t_atom mo;
        atom_setobj(&mo, r.mo);
        ASSERT_EQ(object_addattr(a.get(), attribute_new_atoms("typedfun", _sym_object, 0, 1, &mo)), ERR_NONE);
        g_typed_calls.clear();
        EXPECT_EQ(attr_typedfun_set(owner.get(), head(a.get()), 1, value.data()), ERR_NONE);
        EXPECT_EQ(g_typed_calls, r.calls) << r.what;
        object_free(r.mo);
    }
    console_capture cap;
    object_holder a(attribute_new("v", _sym_long, 0, nullptr, fn_cast<method>(attr_typedfun_set)));
    EXPECT_EQ(attr_typedfun_set(owner.get(), head(a.get()), 1, value.data()), ERR_NONE);
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"attr_typedfun_set: no method object"}));
    EXPECT_EQ(attr_typedfun_set(owner.get(), nullptr, 1, value.data()), ERR_BAD_POINTER);
}

TEST_F(attribute_objects, default_accessors_refuse_other_objects)
{
    owner_record rec{};
    object_holder off(attr_offset_new("v", _sym_long, 0, nullptr, nullptr, offsetof(owner_record, l)));
    object_holder plain(attribute_new("v", _sym_long, 0, nullptr, nullptr));
    long ac = 0;
    t_atom *av = nullptr;
    t_atom one;
    atom_setlong(&one, 1);
    struct row {
        const char *what;
        t_zov_err result;
    };
    const row rows[] = {
        {"plain getter on an offset attribute", attribute_method_get(&rec, head(off.get()), &ac, &av)},
        {"plain setter on an offset attribute", attribute_method_set(&rec, head(off.get()), 1, &one)},
        {"offset getter on a plain attribute", attr_offset_get(&rec, head(plain.get()), &ac, &av)},
        {"array setter on a plain attribute", attr_offset_array_set(&rec, head(plain.get()), 1, &one)},
        {"thread getter on a plain attribute", attribute_threadspecific_method_get(&rec, head(plain.get()), &ac, &av)},
        {"thread setter on null", attribute_threadspecific_method_set(&rec, nullptr, 1, &one)},
        {"plain getter on null", attribute_method_get(&rec, nullptr, &ac, &av)},
    };
    for (const row &r : rows)
        EXPECT_EQ(r.result, ERR_BAD_POINTER) << r.what;
    EXPECT_EQ(av, nullptr);
    EXPECT_EQ(rec.l, 0);
}

}
