// The patcher a command line works for and the tables it hears: the "<p>"
// button, the patcher's own table adopted and followed, the global table's
// entries coming and going as buttons, a controllee that goes away, and
// "selectall" reaching the patcher's first view.
#include "tests/ui/console/repler_fixture.h"

#include "zov/atom.h"
#include "zov/class.h"
#include "zov/hashtab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A target that asks for an icon button labelled "Target <key>".
struct target {
    // Has to be the first member, since the object is handled through a t_object pointer.
    t_object ob;
};

// Filled in once for the suite. Only the first class answers "getshortcutinfo"; the plain one lets
// a test store a target that has no button description.
t_class *s_target_class = nullptr;
t_class *s_plain_class = nullptr;

// Answers through the pointers and leaves the last one untouched. The key "replown" gives the
// label "Target replown", so a test can tell that the button's data came from here.
void target_getshortcutinfo(target *, t_symbol *key, t_symbol **name, t_symbol **icon, t_symbol **label, long *)
{
    *name = key;
    *icon = gensym("plus.svg");
    *label = gensym((std::string("Target ") + key->s_name).c_str());
}

// Global because the view method below has no object of the test's to write to; a test clears it
// before use.
std::vector<std::string> g_regions;

// Joins the arguments with blanks, so the atoms 0 and -1 are recorded as "0 -1".
void view_region(t_object *, t_symbol *, long ac, t_atom *av)
{
    std::string words;
    for (long i = 0; i < ac; ++i)
        words += (i ? " " : "") + std::to_string(atom_getlong(av + i));
    g_regions.push_back(words);
}

// Adds target objects to the box fixture. The test owns them and TearDown frees them, so a key
// stored in the global table, which outlives the test, must be taken out before the test ends.
class repler_targets_test : public zov_test::repler_fixture {
protected:
    static void SetUpTestSuite()
    {
        repler_fixture::SetUpTestSuite();
        s_target_class = class_new("repltesttarget", nullptr, nullptr, sizeof(target), nullptr, 0);
        // Private, as the method takes raw pointers and not atoms.
        class_addmethod(s_target_class, fn_cast<method>(target_getshortcutinfo), "getshortcutinfo", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), s_target_class);
        s_plain_class = class_new("repltestplain", nullptr, nullptr, sizeof(target), nullptr, 0);
        class_register(gensym("nobox"), s_plain_class);
    }
    void TearDown() override
    {
        for (t_object *o : made)
            object_free(o);
    }
    // The default argument is evaluated at each call, so it is the registered class and not the
    // null it starts with. The object goes on the list that TearDown frees.
    t_object *make_target(t_class *c = s_target_class)
    {
        made.push_back(static_cast<t_object *>(object_alloc(c)));
        return made.back();
    }
    // Asks the box itself, so the answer covers all the tables it looks in; null means that no
    // target has the name.
    t_object *target_of(const char *name) const
    {
        return static_cast<t_object *>(object_method(box, gensym("target"), gensym(name)));
    }
    static t_hashtab *table_of(t_object *patcher)
    {
        // Stays null if the look-up finds no table, which a test can check for.
        t_object *found = nullptr;
        object_obex_lookup(patcher, gensym("##patcher_repltab##"), &found);
        return reinterpret_cast<t_hashtab *>(found);
    }
    // The table hangs on a symbol, so it is reached by name and is shared by the command lines of
    // the program.
    static t_hashtab *global() { return static_cast<t_hashtab *>(gensym("##repler_globaltargets##")->s_thing); }
    void control(t_object *patcher) const { object_attr_setobj(box, gensym("controllee"), patcher); }

    std::vector<t_object *> made;
};

TEST_F(repler_targets_test, a_controllee_brings_its_patcher_button_and_its_own_targets)
{
    zov_test::patcher_fixture a, b;
    control(a.patcher());
    ASSERT_TRUE(has("<p>"));
    EXPECT_EQ(button("<p>").label, "Patcher");
    EXPECT_FALSE(button("<p>").fixed);
    EXPECT_FALSE(button("<p>").saved);
    EXPECT_EQ(target_of("<p>"), a.patcher());
    EXPECT_EQ(names().back(), "+");
    // The box puts this table on the patcher when it becomes the controllee, so that later entries
    // can be heard.
    t_hashtab *ta = table_of(a.patcher());
    ASSERT_NE(ta, nullptr) << "a patcher without a table gets an empty one";

    // Entries of the patcher's table come and go as targets and buttons.
    t_object *t = make_target();
    hashtab_store(ta, gensym("replown"), t);
    ASSERT_TRUE(has("replown"));
    EXPECT_EQ(button("replown").icon, "plus.svg");
    EXPECT_EQ(button("replown").label, "Target replown");
    EXPECT_EQ(target_of("replown"), t);
    // Taking the key out is enough: the button and the target go without a message to the box.
    hashtab_chuckkey(ta, gensym("replown"));
    EXPECT_FALSE(has("replown"));
    EXPECT_EQ(target_of("replown"), nullptr);

    // A patcher's targets present before it becomes the controllee are adopted.
    hashtab_store(ta, gensym("replkept"), t);
    // The entry stays in the first patcher's table while the box drops the button and the target,
    // which is what lets them come back below.
    control(b.patcher());
    EXPECT_FALSE(has("replkept")) << "the old controllee's names go";
    EXPECT_EQ(target_of("replkept"), nullptr);
    EXPECT_EQ(target_of("<p>"), b.patcher());
    const std::vector<std::string> now = names();
    // The button is replaced, not added a second time for the new patcher.
    EXPECT_EQ(std::count(now.begin(), now.end(), "<p>"), 1);
    // Stored while the box follows the other patcher, so no button appears now. When the first
    // patcher becomes the controllee again, its whole table is read and this entry turns up with
    // the older one.
    hashtab_store(ta, gensym("replafter"), t);
    EXPECT_FALSE(has("replafter")) << "the old controllee's table is not heard";
    control(a.patcher());
    EXPECT_TRUE(has("replkept"));
    EXPECT_TRUE(has("replafter"));
    EXPECT_EQ(target_of("replkept"), t);

    // Compares the order too, so taking the buttons out and adding them again in other places
    // would fail.
    const std::vector<std::string> before = names();
    control(a.patcher());
    EXPECT_EQ(names(), before) << "the same controllee again changes nothing";
    control(nullptr);
    EXPECT_FALSE(has("<p>"));
    EXPECT_FALSE(has("replkept"));
    EXPECT_EQ(target_of("<p>"), nullptr);
    // The box has let go of this table, but the table still holds both keys, so the test takes
    // them out before TearDown frees the object.
    hashtab_chuckkey(ta, gensym("replkept"));
    hashtab_chuckkey(ta, gensym("replafter"));
}

TEST_F(repler_targets_test, global_entries_with_a_button_description_come_and_go_as_buttons)
{
    const struct {
        const char *name;
        bool with_info;
    } cases[] = {{"replglobal", true}, {"replsilent", false}};
    for (const auto &c : cases) {
        t_object *t = make_target(c.with_info ? s_target_class : s_plain_class);
        hashtab_store(global(), gensym(c.name), t);
        // Without a description there is no button, yet the entry can still be reached as a target
        // by its name.
        EXPECT_EQ(has(c.name), c.with_info) << c.name;
        EXPECT_EQ(target_of(c.name), t) << c.name;
        EXPECT_EQ(names().back(), "+");
        // Comes before the next round and before TearDown, while the target is still alive.
        hashtab_chuckkey(global(), gensym(c.name));
        EXPECT_FALSE(has(c.name)) << c.name;
    }
}

TEST_F(repler_targets_test, a_controllee_that_goes_takes_its_names_with_it)
{
    // Made with new so that it can be destroyed in the middle of the test while the box, in
    // another patcher, lives on.
    auto *gone = new zov_test::patcher_fixture;
    control(gone->patcher());
    hashtab_store(table_of(gone->patcher()), gensym("replgoing"), make_target());
    ASSERT_TRUE(has("replgoing"));
    delete gone;
    EXPECT_FALSE(has("<p>"));
    EXPECT_FALSE(has("replgoing"));
    EXPECT_EQ(target_of("<p>"), nullptr);
    // The attribute must read null and not keep a pointer to the patcher that is gone.
    EXPECT_EQ(object_attr_getobj(box, gensym("controllee")), nullptr);
    // A second "init" after the loss has to work and still leave "+" at the end.
    object_method(box, gensym("init"), nullptr, 0L, nullptr);
    EXPECT_EQ(names().back(), "+");
}

TEST_F(repler_targets_test, select_all_asks_the_first_view_for_the_whole_text)
{
    object_method(box, gensym("selectall")); // no view: nothing happens
    // The view belongs to the patcher that holds the box, not to a controllee, as none is set
    // here.
    zov_test::recording_view *view = p.add_view();
    // The method goes on the view's class and not on this one view, so it is there for other views
    // of that class from now on.
    class_addmethod(object_class(&view->ob), fn_cast<method>(view_region), "seteditboxhighlightedregion",
                    ATOM_VARARGS, 0);
    g_regions.clear();
    object_method(box, gensym("selectall"));
    EXPECT_EQ(g_regions, std::vector<std::string>{"0 -1"});
}

}
