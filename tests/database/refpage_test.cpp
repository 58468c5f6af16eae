// Reference-page names, the pages objects name themselves, the export
// compiler's classes, the documentation tests of methods and the
// class-information provider.
#include "database/refpage.h"

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/nametab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Test names are turned into symbols here so that they can be compared by pointer, as the
// expectations below do.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// The header has to stay the first member, because the tests handle a pointer to this struct as a
// plain t_object. The obex slot is the one whose offset make_class registers, and
// object_obex_store needs it to attach a box.
struct named {
    t_object ob;
    void *obex;
};

// The class callbacks below read these two names, so a test sets the name first and asks the
// object afterwards. Nothing resets them between tests, and a value set by one test is still there
// in the next.
const char *g_refpagename = "";
const char *g_helpname = "";
// Counted up by zov_killjargon. The shutdown test expects exactly 1, so another test that triggers
// the callback would upset it.
long g_killjargon = 0;

// No buffer size is passed to the callback, so a test name must fit the buffer the caller hands
// in.
void named_refpagename(t_object *, char *buf)
{
    std::strcpy(buf, g_refpagename);
}

void named_helpname(t_object *, char *buf)
{
    std::strcpy(buf, g_helpname);
}

// The extension check is folded into the answer: ".zovref.xml" gives "from-box", while another
// extension gives "from-box-wrong-extension" and fails the string comparison in the test.
void box_instancehelpname(t_object *, t_object *, const char *ext, char *buf)
{
    std::snprintf(buf, 64, "from-box%s", std::strcmp(ext, ".zovref.xml") == 0 ? "" : "-wrong-extension");
}

void zov_killjargon(t_object *)
{
    ++g_killjargon;
}

// Both kinds of class get instancehelpname, killjargon and the seven dummy methods; refpagename
// and helpname are added just when with_methods is set. An object of the plain class can therefore
// stand in as a box or as the application, and also as an object that cannot name its own page.
t_class *make_class(const char *name, bool with_methods)
{
    // The constructor answers null, so these classes cannot be used through their constructor;
    // make() allocates the objects directly.
    t_class *c = class_new(name, fn_cast<method>(+[]() -> void * { return nullptr; }), nullptr, sizeof(named),
                           nullptr, 0);
    class_obexoffset_set(c, offsetof(named, obex));
    if (with_methods) {
        class_addmethod(c, fn_cast<method>(named_refpagename), "refpagename", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(named_helpname), "helpname", ATOM_PRIVATE, 0);
    }
    class_addmethod(c, fn_cast<method>(box_instancehelpname), "instancehelpname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(zov_killjargon), "killjargon", 0);
    // These methods do nothing when called. They exist so that class_getmethod_object finds a
    // method object for SetUpTestSuite to hang the documentation attributes on.
    for (const char *m : {"plain", "hidden", "gone", "wrapper", "snap", "notfor", "group"})
        class_addmethod(c, fn_cast<method>(+[](t_object *) {}), m, 0);
    class_register(S("nobox"), c);
    return c;
}

// The caller owns the object and releases it with object_free.
t_object *make(t_class *c)
{
    auto *x = static_cast<t_object *>(object_alloc(c));
    object_obex_store(x, S("#Z"), nullptr);
    return x;
}

class RefpageTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the two classes, the method attributes and the provider
    // are shared by its tests. A test that tears one of them down has to put it back.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        object_refpage_init();
        s_with = make_class("rp_with_methods", true);
        s_without = make_class("rp_without_methods", false);
        t_object *m = nullptr;
        struct {
            const char *method, *attr, *value;
        } const attrs[] = {{"hidden", "undocumented", "1"}, {"gone", "obsolete", "1"},
                           {"wrapper", "wvwrappermethod", "1"}, {"snap", "snapshot", "1"},
                           {"notfor", "undocumentedfor", "other_help rp_help"}, {"group", "groupreference", "1"}};
        for (const auto &a : attrs) {
            m = class_getmethod_object(s_with, S(a.method));
            ASSERT_NE(m, nullptr);
            // The list in undocumentedfor is parsed as atoms, giving the two names other_help and
            // rp_help; the remaining attributes are plain numbers and are parsed as long.
            object_addattr_parse(m, a.attr, std::strcmp(a.attr, "undocumentedfor") ? _sym_long : _sym_atom, 0,
                                 a.value);
        }
    }
    static t_class *s_with, *s_without;
};

t_class *RefpageTest::s_with;
t_class *RefpageTest::s_without;

TEST_F(RefpageTest, names_map_to_their_reference_pages)
{
    // The third argument is the help name. An ordinary object such as rp_ordinary answers it as it
    // stands, while vdr.qt.movie keeps its own name in spite of its entry. For a "wv." object the
    // prefix is put before the help name, so "rpfoo~" becomes "wv.rpfoo~", but a help name that
    // already carries it, as for wv.rpself~, is not prefixed twice. "wvs." does not count as that
    // prefix.
    nametab_add(S("rp_ordinary"), S("rp_ordinary.zvo"), S("rp_shared_help"), nullptr);
    nametab_add(S("vdr.qt.movie"), S("vdr.qt.movie.zvo"), S("something_else"), nullptr);
    nametab_add(S("wv.rpfoo~"), S("wv.rpfoo~.zvo"), S("rpfoo~"), nullptr);
    nametab_add(S("wv.rpwrap"), S("wv.wrapper~"), S("rpfoo~"), nullptr);
    nametab_add(S("wv.rpself~"), S("wv.wrapper~"), S("wv.rpself~"), nullptr);
    nametab_add(S("wvs.rpthing"), S("wvs.rpthing.zvo"), S("rpthing_help"), nullptr);
    struct {
        const char *in, *out;
    } const cases[] = {
        {"jpatcher", "patcher"},        {"vdr.qt.movie", "vdr.qt.movie"}, {"rp_ordinary", "rp_shared_help"},
        {"rp_unknown", "rp_unknown"},   {"wv.rpfoo~", "wv.rpfoo~"},       {"wv.rpself~", "wv.rpself~"},
        {"wvs.rpthing", "rpthing_help"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(object_refpage_objname2objname(S(c.in)), S(c.out)) << c.in;
    // The wrapped name is built from the help name, not the object name.
    nametab_add(S("wv.rpbar~"), S("wv.rpbar~.zvo"), S("rpfoo~"), nullptr);
    EXPECT_EQ(object_refpage_objname2objname(S("wv.rpbar~")), S("wv.rpfoo~"));
}

TEST_F(RefpageTest, objects_name_their_own_pages_or_their_box_does)
{
    t_object *x = make(s_with);
    t_object *box = make(s_without);
    // The box is looked up under the "#B" key; without this entry x would have nothing to fall
    // back on.
    object_obex_store(x, S("#B"), box);
    // Seeded so that a call which leaves the buffer alone can be told from one that writes to it.
    char page[64] = "kept";
    g_refpagename = "own_page";
    EXPECT_EQ(object_getrefpagefilename(x, page, sizeof page), 0);
    EXPECT_STREQ(page, "own_page");
    // The name table now offers rp_help for this class, yet the lookup with an object answers
    // own_page: what the object says comes before the table.
    nametab_add(S("rp_with_methods"), S("rp_with_methods.zvo"), S("rp_help"), nullptr);
    EXPECT_EQ(object_refpage_objname2objname_impl(S("rp_with_methods"), x), S("own_page"));
    // With own_page withdrawn, the same two calls answer the name given by the box, still ahead of
    // the table's rp_help.
    g_refpagename = "";
    EXPECT_EQ(object_getrefpagefilename(x, page, sizeof page), 0);
    EXPECT_STREQ(page, "from-box");
    EXPECT_EQ(object_refpage_objname2objname_impl(S("rp_with_methods"), x), S("from-box"));
    // A box that is the object itself, or none, leaves the buffer.
    t_object *alone = make(s_without);
    std::strcpy(page, "kept");
    EXPECT_EQ(object_getrefpagefilename(alone, page, sizeof page), -1);
    EXPECT_STREQ(page, "kept");
    std::strcpy(page, "kept");
    // x still has its box here, but the help file name is not taken from it and the seed stays.
    object_gethelpfilename(x, page, sizeof page);
    EXPECT_STREQ(page, "kept");
    EXPECT_EQ(object_gethelpfiletab(x), S(""));
    object_free(alone);
    object_free(x);
    object_free(box);
}

// The space is checked before the prefix: "pexo_foo~" counts with no space given and is refused in
// "box". A match drops the five characters of "pexo_", so "pexo_gate" gives "gate", and the bare
// prefix still counts as a match.
TEST_F(RefpageTest, export_compiler_classes_are_told_by_prefix_and_space)
{
    struct {
        const char *space, *name;
        long pexo;
        const char *shortname;
    } const cases[] = {{nullptr, "pexo_foo~", 1, "foo~"}, {"pexo", "pexo_gate", 1, "gate"},
                       {"box", "pexo_foo~", 0, ""},       {nullptr, "gate", 0, ""},
                       {nullptr, "pexo_", 1, ""}};
    for (const auto &c : cases) {
        t_symbol *shortname = S("");
        EXPECT_EQ(object_classname_ispexo(c.space ? S(c.space) : nullptr, S(c.name), &shortname), c.pexo) << c.name;
        EXPECT_EQ(shortname, S(c.shortname)) << c.name;
    }
    EXPECT_EQ(object_classname_ispexo(nullptr, nullptr, nullptr), 0);
}

TEST_F(RefpageTest, methods_left_out_of_documentation)
{
    t_object *x = make(s_with);
    // The method objects come from s_with even when another object is asked about, since the
    // attributes sit on the method and the object supplies just its help name.
    auto m = [](const char *name) { return class_getmethod_object(s_with, S(name)); };
    g_helpname = "rp_help";
    // The flags let some methods back in: 0x200 lifts the exclusion of wrapper and 0x400 that of
    // snap, while hidden and gone stay out even with both set (0x600). notfor is left out because
    // rp_help stands in its list.
    struct {
        const char *method;
        long flags, undocumented;
    } const cases[] = {
        {"plain", 0, 0},  {"hidden", 0x600, 1}, {"gone", 0x600, 1}, {"wrapper", 0, 1}, {"wrapper", 0x200, 0},
        {"snap", 0, 1},   {"snap", 0x400, 0},   {"notfor", 0, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(object_refpage_method_is_undocumented(x, m(c.method), c.flags), c.undocumented)
            << c.method << " " << c.flags;
    // another_help is not in the list of notfor, so the method is documented for this object. An
    // object without a helpname method matches no list entry either.
    g_helpname = "another_help";
    EXPECT_EQ(object_refpage_method_is_undocumented(x, m("notfor"), 0), 0);
    t_object *plain = make(s_without);
    EXPECT_EQ(object_refpage_method_is_undocumented(plain, m("notfor"), 0), 0);
    EXPECT_EQ(object_refpage_method_is_groupreference(nullptr, m("group")), 1);
    EXPECT_EQ(object_refpage_method_is_groupreference(nullptr, m("plain")), 0);
    object_free(plain);
    object_free(x);
}

TEST_F(RefpageTest, provider_answers_none_and_invalidates_on_update_without_data)
{
    EXPECT_EQ(object_refpage_get_class_info_fromclassname(S("metro")), nullptr);
    EXPECT_EQ(object_refpage_get_class_info_fromclassname_ex(S("box"), S("metro")), nullptr);
    EXPECT_EQ(object_refpage_get_class_info(), 0);
    EXPECT_EQ(object_refpage_get_fallback_dictionary_item(nullptr), nullptr);
    t_classinfo_provider *p = classinfo_provider_instance();
    ASSERT_NE(p, nullptr);
    // Outside the editing targets with the database, no listener is attached.
    EXPECT_EQ(p->listener, nullptr);
    // One entry makes the cache size 1, so that a later 0 can come from nothing but the
    // invalidation.
    hashtab_storelong(p->cache, S("cached"), 1);
    int data = 0;
    // An update that carries data keeps the cache, and so does another message without data; it
    // takes both the name "update" and a null data pointer to empty it.
    object_method(p, S("notify"), S("db"), S("update"), nullptr, &data);
    EXPECT_EQ(hashtab_getsize(p->cache), 1);
    object_method(p, S("notify"), S("db"), S("something"), nullptr, nullptr);
    EXPECT_EQ(hashtab_getsize(p->cache), 1);
    object_method(p, S("notify"), S("db"), S("update"), nullptr, nullptr);
    EXPECT_EQ(hashtab_getsize(p->cache), 0);
}

TEST_F(RefpageTest, shutdown_frees_the_provider_then_the_jargon)
{
    t_object *app = make(s_without);
    void *was = S("zov")->s_thing;
    // killjargon goes to whatever is bound to the "zov" symbol, so an object that has the method
    // is put there for the shutdown.
    S("zov")->s_thing = app;
    object_refpage_free();
    // The old binding returns before app is freed, or the symbol would be left pointing at a dead
    // object.
    S("zov")->s_thing = static_cast<t_object *>(was);
    EXPECT_EQ(classinfo_provider_instance(), nullptr);
    EXPECT_EQ(g_killjargon, 1);
    // SetUpTestSuite does not run again for the next test, so the provider has to be brought back
    // here.
    object_refpage_init();
    EXPECT_NE(classinfo_provider_instance(), nullptr);
    object_free(app);
}

}
