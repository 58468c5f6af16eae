// The category registry and the services the owners share.
#include "browsers/categories/categoryowner.h"

#include "app/prefs/simple_prefs.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using texts = std::vector<std::string>;

// Equal texts give the same symbol pointer, which the comparisons below rely on.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// The names keep the order of the list, so a comparison also checks the order in which they were
// added.
texts symbols_of(linklist *l)
{
    texts out;
    for (t_atom_long i = 0; i < linklist_getsize(l); ++i)
        out.emplace_back(static_cast<t_symbol *>(linklist_getindex(l, i))->s_name);
    return out;
}

class categoryowner_test : public ::testing::Test {
protected:
    // The temporary home comes first, before the preferences start. The stores behind these
    // services are shared by the whole suite, so what one test adds is still there in the next.
    static void SetUpTestSuite()
    {
        home = new zov_test::temp_home;
        zov_test::kernel_init_editor();
        simpleprefs_init();
        browsercategories_initclass();
    }
    static void TearDownTestSuite() { delete home; }
    static inline zov_test::temp_home *home = nullptr;
};

TEST_F(categoryowner_test, definemodule_stores_a_package_and_its_prefix)
{
    // The vector is taken by value, which gives the call its own writable copy of the atoms.
    const auto define = [](std::vector<t_atom> args) {
        categoryowner_definemodule(static_cast<long>(args.size()), args.data());
    };
    t_atom a[3];
    atom_setsym(a, S("mods"));
    atom_setsym(a + 1, S("md."));
    atom_setlong(a + 2, 7);
    define({a[0], a[1], a[2]});
    bool found = false;
    // A third atom of 7 lets the given prefix through.
    EXPECT_EQ(categoryowner_moduleprefix(S("mods"), &found), S("md."));
    EXPECT_TRUE(found);
    atom_setsym(a + 1, S("xx"));
    define({a[0], a[1]});
    // Defining the same package again replaces its entry. Without the third atom the package is
    // known but has no prefix, although "xx" was passed; found is what separates this from an
    // unknown package.
    EXPECT_EQ(categoryowner_moduleprefix(S("mods"), &found), nullptr);
    EXPECT_TRUE(found);
    atom_setsym(a, S("lonely"));
    define({a[0]});
    categoryowner_moduleprefix(S("lonely"), &found);
    // found was true before this call, so the lookup has to write false itself. A name without a
    // second atom stores nothing.
    EXPECT_FALSE(found);
    atom_setsym(a, S(""));
    atom_setsym(a + 1, S("p"));
    define({a[0], a[1]});
    categoryowner_moduleprefix(S(""), &found);
    EXPECT_FALSE(found);
    // A number in the place of the name is ignored, just as the empty name above.
    atom_setlong(a, 3);
    define({a[0], a[1]});
    EXPECT_EQ(categoryowner_moduleprefix(S("unknown"), &found), nullptr);
    EXPECT_FALSE(found);
}

TEST_F(categoryowner_test, recent_drags_keep_the_newest_fifteen_per_key)
{
    // Sixteen different files go in, one more than the store keeps, so "f1", the oldest, is
    // dropped and "f16" stays.
    for (int i = 1; i <= 16; ++i)
        categoryowner_addrecentdrag(S("browser_audio"), S("box"), S(("f" + std::to_string(i)).c_str()), S("drag"));
    t_dictionary *slice = categoryowner_getrecentdrags(S("browser_audio"), S("box"));
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(dictionary_getentrycount(slice), 15);
    EXPECT_FALSE(dictionary_hasentry(slice, S("f1")));
    EXPECT_TRUE(dictionary_hasentry(slice, S("f16")));
    // Another name space is a separate key. It is answered with null while it has no drags.
    EXPECT_EQ(categoryowner_getrecentdrags(S("browser_audio"), S("rnbo")), nullptr);
    // The preferences hold the store itself.
    t_object *stored = nullptr;
    ASSERT_EQ(dictionary_getdictionary(simpleprefs_dictionary(), S("recentdrags"), &stored), ERR_NONE);
    t_object *same = nullptr;
    dictionary_getdictionary(reinterpret_cast<t_dictionary *>(stored), S("browser_audio_box"), &same);
    // Both lookups lead to the same pointer, so a later drag reaches the preferences without being
    // copied there.
    EXPECT_EQ(reinterpret_cast<t_dictionary *>(same), slice);
}

// A category wins over a number, as in the case with both. Without one, 0 is All and 1 is Recent,
// and a filter with neither gives null.
TEST_F(categoryowner_test, tab_labels_come_from_the_filter)
{
    const struct {
        const char *category;
        long label; // -1: none
        const char *expected;
    } cases[] = {{"Drums", -1, "Drums"}, {"Drums", 1, "Drums"}, {nullptr, 1, "Recent"},
                 {nullptr, 0, "All"},   {nullptr, -1, nullptr}};
    for (const auto &c : cases) {
        t_dictionary *f = dictionary_new();
        if (c.category)
            dictionary_appendsym(f, S("category"), S(c.category));
        if (c.label >= 0)
            dictionary_appendlong(f, S("label"), c.label);
        // The label starts as some other symbol, so the null expected in the last case proves that
        // the call wrote it.
        t_symbol *label = S("unset");
        categoryowner_getouclabel(f, &label);
        EXPECT_EQ(label, c.expected ? gensym_tr(c.expected) : nullptr);
        object_free(f);
    }
}

// The registry needs nothing from an owner here but an object that can be freed, so a plain
// dictionary is enough.
t_object *make_owner(t_symbol *, t_symbol *)
{
    return reinterpret_cast<t_object *>(dictionary_new());
}

TEST_F(categoryowner_test, owners_are_made_by_command_under_one_key_per_name_space)
{
    EXPECT_EQ(categoryowner_hash(S("browser_audio"), S("box")), S("browser_audio_box"));
    EXPECT_NE(categoryowner_hash(S("browser_audio"), S("box")), categoryowner_hash(S("browser_audio"), S("rnbo")));
    // Creating fails with null until a creator is registered under the command's name.
    EXPECT_EQ(categoryowner_create(S("browser_test"), S("box")), nullptr);
    categoryowner_addcreator(S("browser_test"), make_owner);
    t_object *owner = categoryowner_create(S("browser_test"), S("box"));
    EXPECT_NE(owner, nullptr);
    object_free(owner);
}

TEST_F(categoryowner_test, member_test_gathers_collections_then_the_package_once)
{
    _membertest r{linklist_new(), S("kick.wav"), linklist_new(), S("alpha"), hashtab_new(0)};
    // The lists and the table hold symbols, which they do not own. The data flag keeps them from
    // being freed along with their containers.
    linklist_flags(r.keys, CONTAINER_FLAG_DATA);
    linklist_flags(r.labels, CONTAINER_FLAG_DATA);
    hashtab_flags(r.seen, CONTAINER_FLAG_DATA);
    // No collection: the row's package is still a key.
    categoryowner_membertest(&r);
    // The second run finds "alpha" in the table of names already seen and adds nothing.
    categoryowner_membertest(&r);
    EXPECT_EQ(symbols_of(r.keys), texts{"alpha"});
    EXPECT_EQ(symbols_of(r.labels), texts{"alpha"});

    // A collection holding the file gives its name.
    hashtab *table = hashtab_new(0);
    // A collection is tested by file name: the file belongs to it when its dictionary has an entry
    // under that name.
    t_dictionary *test = dictionary_new();
    dictionary_appendlong(test, S("kick.wav"), 1);
    hashtab_store(table, S("Drums"), test);
    hashtab_entry *entry = nullptr;
    hashtab_lookupentry(table, S("Drums"), &entry);
    ASSERT_NE(entry, nullptr);
    // The callback is called on the entry directly, without walking the table, and then once more
    // to show that a collection is also added only once.
    EXPECT_EQ(categoryowner_membertest_cb(entry, &r), 0);
    categoryowner_membertest_cb(entry, &r);
    // "alpha" stands first only because the package was gathered by the earlier calls.
    EXPECT_EQ(symbols_of(r.keys), (texts{"alpha", "Drums"}));
    // The table was made without the data flag, so freeing it also frees the dictionary stored in
    // it.
    object_free(table);
    for (t_object *o : {reinterpret_cast<t_object *>(r.keys), reinterpret_cast<t_object *>(r.labels),
                        reinterpret_cast<t_object *>(r.seen)})
        object_free(o);
}

} // namespace
