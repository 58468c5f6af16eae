/*
 * Drives the old-style class calls from start to finish: c_setup opens an installation, setup or
 * c_new describes the class, calls such as addbang and addmess append methods, and c_install
 * closes it, returning the class and filling the caller's message list. None of the add calls
 * takes a handle, so they act on whichever installation is open, and a test that left one open
 * would disturb the next. The tests then check the list entries, the class fields, the namespace
 * and the console rows. The kernel is set up once for the suite and no test unregisters a class,
 * so the class names differ from test to test.
 */
#include "core/object/classes/legacy_class.h"

#include "core/object/classes/class.h"
#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/path.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <algorithm>
#include <string>
#include <vector>

using zov_test::console_capture;

namespace {

// The t_object comes first so that a pointer to the instance is also a pointer to its object
// header. Its size is what the tests pass as the instance size.
struct legacy_ob {
    t_object ob;
    long value;
};

// Serves only as a recognisable address: the tests register it and compare the pointer, but send
// no message that would run it.
void *f_any(void *)
{
    return nullptr;
}

void *f_make()
{
    return nullptr;
}

// Holds -1 until f_free runs, so a free function that was never called can be told apart from one
// that saw 0 or 1.
long s_within_seen = -1;

// Samples within_freeobject at the one moment it should be 1, while object_free is still at work
// on the instance.
void f_free(legacy_ob *)
{
    s_within_seen = within_freeobject();
}

method fn(void *(*f)(void *))
{
    return fn_cast<method>(f);
}

// A comparable copy of one list entry, with all eight type slots included so that leftovers after
// the last code would show up as a mismatch.
struct entry_view {
    std::string sel;
    method fun;
    std::vector<int> types;
    bool operator==(const entry_view &) const = default;
};

// Starts at list + 1 because slot 0 carries the class pointer instead of a message, and stops at
// the entry whose m_sym is null. The list must therefore come from a successful c_install.
std::vector<entry_view> entries_of(messlist *list)
{
    std::vector<entry_view> out;
    for (messlist *e = list + 1; e->m_sym; ++e)
        out.push_back({e->m_sym->s_name, e->m_fun, std::vector<int>(e->m_type, e->m_type + 8)});
    return out;
}

// Pads with zeros to the eight slots of m_type, so t({ATOM_LONG}) equals an entry holding one code
// followed by seven zeros.
std::vector<int> t(std::initializer_list<int> codes)
{
    std::vector<int> v(codes);
    v.resize(8, 0);
    return v;
}

class legacy_classes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }

    // Opens a loader-style installation with its own new-object entry.
    messlist *open(const char *name, short path = 0, const char *filename = nullptr)
    {
        auto *newmess = new messlist{};
        newmess->m_sym = gensym(name);
        // The fixture keeps ownership because c_setup gets a raw pointer and setup later writes
        // the constructor into this entry. It has to stay alive until the test ends.
        newmesses_.emplace_back(newmess);
        c_setup(newmess, gensym(name), path, filename ? gensym(filename) : nullptr);
        return newmess;
    }

    std::vector<std::unique_ptr<messlist>> newmesses_;
};

TEST_F(legacy_classes, set_up_calls_fill_the_method_list_in_order)
{
    open("d2_legacy_order");
    messlist *list = nullptr;
    // The type codes after the receiver argument describe the constructor's arguments, and the 0
    // ends them.
    setup(&list, fn_cast<method>(f_make), fn_cast<method>(f_free), sizeof(legacy_ob), nullptr, ATOM_LONG,
          ATOM_DEFAULT_SYMBOL, 0);
    addbang(fn(f_any));
    addint(fn(f_any));
    // addinx builds the selector from the inlet number and returns its symbol, so 3 gives "in3";
    // addftx does the same with "ft".
    EXPECT_EQ(addinx(fn(f_any), 3), gensym("in3"));
    addfloat(fn(f_any));
    EXPECT_EQ(addftx(fn(f_any), 9), gensym("ft9"));
    // Seven codes are the most that fit: with the closing 0 they fill all eight slots of m_type.
    addmess(fn(f_any), "seven", 1, 1, 1, 1, 1, 1, 2, 0);
    c_addmess(fn(f_any), gensym("bysym"), ATOM_SYMBOL, 0);
    t_class *c = c_install(&list);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(reinterpret_cast<t_class *>(list[0].m_sym), c);
    EXPECT_EQ(c->c_messlist, list);
    // The last entry, "sendbox", is not added by the test; installing the class as a box appends
    // it after the caller's own methods.
    const std::vector<entry_view> expected = {
        {"bang", fn(f_any), t({})},
        {"int", fn(f_any), t({ATOM_LONG})},
        {"in3", fn(f_any), t({ATOM_LONG})},
        {"float", fn(f_any), t({ATOM_FLOAT})},
        {"ft9", fn(f_any), t({ATOM_FLOAT})},
        {"seven", fn(f_any), t({1, 1, 1, 1, 1, 1, 2})},
        {"bysym", fn(f_any), t({ATOM_SYMBOL})},
        {"sendbox", fn_cast<method>(object_sendbox), t({ATOM_VARARGS})},
    };
    EXPECT_EQ(entries_of(list), expected);
    // Counts the eight methods plus the class slot at the front and the null entry at the end: 8 +
    // 1 + 1 = 10.
    EXPECT_EQ(c->c_messcount, 10);

    EXPECT_EQ(c->c_sym, gensym("d2_legacy_order"));
    EXPECT_EQ(c->c_filename, c->c_sym);
    EXPECT_EQ(c->c_freefun, fn_cast<method>(f_free));
    EXPECT_EQ(c->c_size, static_cast<t_ptr_int>(sizeof(legacy_ob)));
    EXPECT_EQ(c->c_flags, static_cast<t_ptr_uint>(CLASS_FLAG_BOX | CLASS_FLAG_NOATTRIBUTES));
    ASSERT_NE(c->c_newmess, nullptr);
    EXPECT_EQ(c->c_newmess->m_fun, fn_cast<method>(f_make));
    EXPECT_EQ(std::vector<int>(c->c_newmess->m_type, c->c_newmess->m_type + 8),
              t({ATOM_LONG, ATOM_DEFAULT_SYMBOL}));
    // setup stores the constructor in the loader's entry as well as in the class.
    EXPECT_EQ(newmesses_.back()->m_fun, fn_cast<method>(f_make));
    EXPECT_EQ(class_findbyname(gensym("box"), gensym("d2_legacy_order")), c);
    EXPECT_EQ(class_extra_lookup(c, gensym("filevolume")), nullptr); // path 0
    EXPECT_EQ(c_install_current(nullptr, nullptr), 0);

    auto *x = static_cast<legacy_ob *>(newobject(list));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_class(x), c);
    // Reset so that the 1 checked below can only come from this object_free.
    s_within_seen = -1;
    EXPECT_EQ(within_freeobject(), 0);
    object_free(x);
    EXPECT_EQ(s_within_seen, 1);
}

TEST_F(legacy_classes, inlet_numbers_outside_one_to_nine_use_one)
{
    struct row {
        short n;
        bool float_inlet;
        const char *expected;
        bool reported;
    };
    // Numbers 1 to 9 are used as given and stay silent. Others fall back to 1 with one error row,
    // so 12 on a float inlet gives "ft1" and -3 does too.
    const row rows[] = {
        {1, false, "in1", false}, {9, false, "in9", false}, {0, false, "in1", true},
        {12, true, "ft1", true},  {-3, true, "ft1", true},  {2, true, "ft2", false},
    };
    int i = 0;
    for (const row &r : rows) {
        std::string name = "d2_legacy_inlets" + std::to_string(i++);
        open(name.c_str());
        console_capture cap;
        t_symbol *s = r.float_inlet ? addftx(fn(f_any), r.n) : addinx(fn(f_any), r.n);
        EXPECT_EQ(s, gensym(r.expected)) << r.n;
        if (r.reported) {
            ASSERT_EQ(cap.rows().size(), 1u) << r.n;
            EXPECT_EQ(cap.rows()[0].kind, POST_KIND_ERROR);
            EXPECT_EQ(cap.rows()[0].text, "inlet method out of range");
        } else {
            EXPECT_EQ(cap.size(), 0u) << r.n;
        }
        messlist *list = nullptr;
        c_new(gensym(name.c_str()), nullptr, sizeof(legacy_ob), 0, 0);
        c_install(&list);
        ASSERT_NE(list, nullptr);
        // The first message sits at index 1, behind the class slot.
        EXPECT_EQ(list[1].m_sym, gensym(r.expected));
        EXPECT_EQ(list[1].m_type[0], r.float_inlet ? ATOM_FLOAT : ATOM_LONG);
    }
}

TEST_F(legacy_classes, eleven_messages_outgrow_the_first_ten_entries)
{
    c_setup(nullptr, nullptr, 0, nullptr);
    c_new(gensym("d2_legacy_grow"), nullptr, sizeof(legacy_ob), 0, 0);
    std::vector<std::string> names;
    for (int i = 0; i < 11; ++i) {
        names.push_back("msg" + std::to_string(i));
        addmess(fn(f_any), names.back().c_str(), ATOM_LONG, 0);
    }
    messlist *list = nullptr;
    t_class *c = c_install(&list);
    ASSERT_NE(c, nullptr);
    std::vector<std::string> got;
    for (const entry_view &e : entries_of(list))
        got.push_back(e.sel);
    EXPECT_EQ(got, names); // a built-in class without a receiver method is no box: no "sendbox"
    // Eleven messages plus the class slot and the null entry make 13, which shows the list grew
    // without losing either end.
    EXPECT_EQ(c->c_messcount, 13);
    EXPECT_EQ(c->c_flags, 0u);
    EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("d2_legacy_grow")), c);
}

TEST_F(legacy_classes, old_user_interface_classes_are_refused)
{
    EXPECT_EQ(c_install_current(nullptr, nullptr), 0);
    open("d2_legacy_ui");
    messlist *list = nullptr;
    console_capture cap;
    // The non-null fifth argument is what marks the class as an old user interface object.
    setup(&list, fn_cast<method>(f_make), nullptr, sizeof(legacy_ob), fn(f_any), 0);
    addbang(fn(f_any));
    // The refusal returns null, leaves the list null and registers nothing, yet it still closes
    // the installation, as the last check shows.
    EXPECT_EQ(c_install(&list), nullptr);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"d2_legacy_ui: old user interface objects not supported"}));
    EXPECT_EQ(cap.rows()[0].kind, POST_KIND_ERROR);
    EXPECT_EQ(class_findbyname(gensym("box"), gensym("d2_legacy_ui")), nullptr);
    EXPECT_EQ(c_install_current(nullptr, nullptr), 0);
}

TEST_F(legacy_classes, setup_needs_an_open_installation_with_a_new_object_entry)
{
    console_capture cap;
    messlist *list = nullptr;
    // Nothing is open for this call, while the next one runs in an installation whose new-object
    // entry is null. Both are reported with the same text.
    setup(&list, fn_cast<method>(f_make), nullptr, sizeof(legacy_ob), nullptr, 0);
    c_setup(nullptr, nullptr, 0, nullptr);
    setup(&list, fn_cast<method>(f_make), nullptr, sizeof(legacy_ob), nullptr, 0);
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"extern class install: no newmess defined",
                                                     "extern class install: no newmess defined"}));
    EXPECT_EQ(cap.rows()[0].kind, POST_KIND_BUG);
    c_install(nullptr);
    EXPECT_EQ(c_install_current(nullptr, nullptr), 0);
    EXPECT_EQ(c_install(nullptr), nullptr); // nothing open
}

TEST_F(legacy_classes, installations_nest)
{
    open("d2_legacy_outer");
    messlist *outer = nullptr;
    messlist *inner = nullptr;
    setup(&outer, fn_cast<method>(f_make), nullptr, sizeof(legacy_ob), nullptr, 0);
    open("d2_legacy_inner", 7, "d2_legacy_inner.zvo");
    t_symbol *file = nullptr;
    short path = 0;
    // Reports the innermost installation: 1 with its file and path while one is open, 0 otherwise.
    // Either output pointer may be null, as other tests use it.
    EXPECT_EQ(c_install_current(&file, &path), 1);
    EXPECT_EQ(file, gensym("d2_legacy_inner.zvo"));
    EXPECT_EQ(path, 7);
    setup(&inner, fn_cast<method>(f_make), nullptr, sizeof(legacy_ob), nullptr, 0);
    t_class *ci = c_install(&inner);
    addint(fn(f_any)); // lands in the outer installation again
    t_class *co = c_install(&outer);
    ASSERT_NE(ci, nullptr);
    ASSERT_NE(co, nullptr);
    EXPECT_EQ(entries_of(outer)[0].sel, "int");
    // The path number itself is stored in the pointer value, so 7 is compared as a pointer and
    // must not be dereferenced.
    EXPECT_EQ(class_extra_lookup(ci, gensym("filevolume")), reinterpret_cast<void *>(7));
    EXPECT_EQ(class_findbyname(gensym("box"), gensym("d2_legacy_inner")), ci);
    EXPECT_EQ(class_findbyname(gensym("box"), gensym("d2_legacy_outer")), co);
}

TEST_F(legacy_classes, a_bundle_named_otherwise_gives_its_class_an_alias)
{
    // The suffix is dropped even in upper case, leaving "d2_legacy_file". That differs from the
    // class name, so a second name is registered.
    open("d2_legacy_named", 4, "d2_legacy_file.ZVO");
    messlist *list = nullptr;
    setup(&list, fn_cast<method>(f_make), nullptr, sizeof(legacy_ob), nullptr, 0);
    t_class *c = c_install(&list);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(class_findbyname(gensym("box"), gensym("d2_legacy_named")), c);
    t_class *alias = class_findbyname(gensym("box"), gensym("d2_legacy_file"));
    ASSERT_NE(alias, nullptr);
    // The alias is a class record of its own, marked by a flag, and not a second entry for the
    // same pointer.
    EXPECT_NE(alias, c);
    EXPECT_EQ(alias->c_flags & CLASS_FLAG_ALIAS, static_cast<t_ptr_uint>(CLASS_FLAG_ALIAS));

    // The same file name without its suffix is no alias.
    open("d2_legacy_same", 4, "d2_legacy_same.zvo");
    messlist *same = nullptr;
    setup(&same, fn_cast<method>(f_make), nullptr, sizeof(legacy_ob), nullptr, 0);
    ASSERT_NE(c_install(&same), nullptr);
    long n = 0;
    t_symbol **names = nullptr;
    class_namespace_getclassnames(gensym("box"), &n, &names);
    long hits = 0;
    // The 14 characters are the full length of "d2_legacy_same", so a name with the suffix still
    // attached would count as well and raise the hits above 1.
    for (long i = 0; i < n; ++i)
        hits += std::strncmp(names[i]->s_name, "d2_legacy_same", 14) == 0;
    // The name array belongs to the caller and is freed here; the symbols it points to are not.
    sysmem_freeptr(names);
    EXPECT_EQ(hits, 1);
}

TEST_F(legacy_classes, an_entry_point_that_registers_its_own_class_gets_the_bundle_name)
{
    open("d2_modern", 6, "d2_modern.zvo");
    t_class *c = class_new("d2_modern", fn_cast<method>(f_make), nullptr, sizeof(legacy_ob), nullptr, 0);
    ASSERT_EQ(class_register(gensym("box"), c), ERR_NONE);
    // Adds another name for the registered class, again taken from the file name without its
    // suffix.
    check_alias("d2_modern_alt.zvo", "d2_modern");
    // No old-style class was described, so the result is null, but closing still gives the
    // registered class its file name and path.
    EXPECT_EQ(c_install(nullptr), nullptr);
    EXPECT_EQ(c->c_filename, gensym("d2_modern"));
    EXPECT_EQ(class_extra_lookup(c, gensym("filevolume")), reinterpret_cast<void *>(6));
    EXPECT_EQ(class_findbyname(gensym("box"), gensym("d2_modern_alt"))->c_flags & CLASS_FLAG_ALIAS,
              static_cast<t_ptr_uint>(CLASS_FLAG_ALIAS));
    EXPECT_EQ(c_install_current(nullptr, nullptr), 0);
}

// Describes the class for obj_new without calling c_setup or c_install itself.
void set_up_counter(void *)
{
    c_new(gensym("d2_legacy_objnew"), nullptr, sizeof(legacy_ob), 0, 0);
    addbang(fn(f_any));
}

void set_up_boxed(void *)
{
    // The final 1 makes this a box class, found under "box"; the 0 in set_up_counter leads to
    // "nobox".
    c_new(gensym("d2_legacy_boxnew"), nullptr, sizeof(legacy_ob), 0, 1);
}

TEST_F(legacy_classes, obj_new_installs_once_and_makes_instances)
{
    struct row {
        const char *name;
        void *(*make)(messlist **, method);
        void (*set_up)(void *);
        const char *name_space;
    };
    const row rows[] = {
        {"d2_legacy_objnew", obj_new, set_up_counter, "nobox"},
        {"d2_legacy_boxnew", box_obj_new, set_up_boxed, "box"},
    };
    for (const row &r : rows) {
        messlist *list = nullptr;
        void *a = r.make(&list, fn_cast<method>(r.set_up));
        ASSERT_NE(a, nullptr) << r.name;
        messlist *first = list;
        // The second call gets the list the first one filled. It must make another instance of the
        // same class and leave the list pointer unchanged.
        void *b = r.make(&list, fn_cast<method>(r.set_up));
        ASSERT_NE(b, nullptr) << r.name;
        EXPECT_EQ(list, first) << r.name;
        t_class *c = object_class(a);
        EXPECT_EQ(object_class(b), c) << r.name;
        EXPECT_EQ(class_findbyname(gensym(r.name_space), gensym(r.name)), c) << r.name;
        object_free(a);
        object_free(b);
    }
    EXPECT_EQ(obj_new(nullptr, nullptr), nullptr);
    EXPECT_EQ(c_newobject(nullptr), nullptr);
    EXPECT_EQ(newobject(nullptr), nullptr); // an empty class has no size
}

TEST_F(legacy_classes, template_fields_and_no_inlet)
{
    c_setup(nullptr, nullptr, 0, nullptr);
    // The 5 ends up as 1 in c_small, so that field acts as a flag and not as a count.
    c_new(gensym("d2_legacy_fields"), fn_cast<method>(f_free), 40, 5, 0);
    // Renames the class while its installation is still open and returns the file name symbol, not
    // the class name.
    EXPECT_EQ(class_setname("d2_legacy_renamed", "d2_legacy_file2"), gensym("d2_legacy_file2"));
    messlist *list = nullptr;
    t_class *c = c_install(&list);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->c_sym, gensym("d2_legacy_renamed"));
    EXPECT_EQ(c->c_filename, gensym("d2_legacy_file2"));
    EXPECT_EQ(c->c_small, 1);
    EXPECT_EQ(c->c_noinlet, 0);
    EXPECT_EQ(c->c_size, 40);
    class_noinlet(&c);
    EXPECT_EQ(c->c_noinlet, 1);
    // Cleared so that the next check depends on class_setnoinlet alone. That call takes the class,
    // while class_noinlet takes the address of a class pointer.
    c->c_noinlet = 0;
    class_setnoinlet(c);
    EXPECT_EQ(c->c_noinlet, 1);
    class_noinlet(nullptr);
    class_setnoinlet(nullptr);
}

TEST_F(legacy_classes, newinstance_without_a_receiver_constructor_is_null)
{
    console_capture cap;
    EXPECT_EQ(newinstance(gensym("d2_no_such_constructor"), 0, nullptr), nullptr);
    // The new-object receiver takes every name: one it cannot make is reported.
    std::vector<std::string> texts = cap.texts();
    // Searches the captured rows instead of comparing them whole, so other output would not fail
    // the test.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "d2_no_such_constructor: No such object"), texts.end());
    EXPECT_EQ(newinstance(nullptr, 0, nullptr), nullptr);
}

TEST_F(legacy_classes, version_and_default_volume)
{
    long original = zovversion();
    zovversion_set(original + 0x4000);
    EXPECT_EQ(zovversion(), original + 0x4000);
    // The version is shared state, so it is put back; the check above does not end the test on
    // failure, so this line is still reached.
    zovversion_set(original);

    // The default volume is the search path's default folder.
    const short before = path_getdefault();
    zov_test::temp_folder folder;
    short path = 0;
    char file[2048] = "";
    // Runs before the default is changed, so stopping here leaves nothing to restore.
    ASSERT_EQ(path_frompathname(folder.path().c_str(), &path, file), 0);
    path_setdefault(path, 0);
    EXPECT_NE(defvolume(), 0);
    EXPECT_EQ(defvolume(), path);
    // Puts the old default back while the temporary folder object still exists, so later tests do
    // not search a folder that has gone.
    path_setdefault(before, 0);
    EXPECT_EQ(defvolume(), path_getdefault());
}

}
