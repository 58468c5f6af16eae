// The side-bar extension in a real patcher window: its bang registers the
// tab and makes the right toolbar's button, its "int" opens and closes the
// drawer on its tab with the patcher file it names, and freeing it closes
// the tab and takes the button away.
#include "ui/sidebars/gui/sidebarextension.h"

#include "browsers/window/barextension.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "tests/ui/toolbar/toolbar_item_fixture.h"
#include "ui/window/patcher_frame_component.h"

#include "app/interface/jtoolbar.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "support/console_capture.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/weakptr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The tab's patcher file beside the program, whose folder is searched:
// written before the kernel reads its folders.
void write_tab_file()
{
    namespace fs = std::filesystem;
    // /proc/self/exe links to the running program, so the folder lands beside the binary whatever
    // the working directory is.
    const fs::path to = fs::read_symlink("/proc/self/exe").parent_path() / "sidetabfiles";
    fs::create_directories(to);
    // The two files differ in what the reload test can see: this one has a box and opens in
    // patching view, the other has no boxes and opens in presentation. Each stream is a temporary,
    // closed at the end of its statement, so the files are complete before anything reads them.
    std::ofstream(to / "sidetab.zovpat") << R"({ "patcher" : { "fileversion" : 1, "openinpresentation" : 0,
        "boxes" : [ { "box" : { "id" : "obj-1", "zovclass" : "newobj", "text" : "t b",
                    "patching_rect" : [ 10.0, 10.0, 30.0, 22.0 ] } } ], "lines" : [ ] } })";
    std::ofstream(to / "sidetabpresented.zovpat") << R"({ "patcher" : { "fileversion" : 1, "openinpresentation" : 1,
        "boxes" : [ ], "lines" : [ ] } })";
}

// The members follow one window: the patcher, its root view with frame and drawer, and the
// definition of the right toolbar. Only boxes created through make are listed in boxes; a box
// created inside the patcher is not, since the patcher frees it.
class sidebarextension_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static bool started = [] {
            write_tab_file();
            // The runtime's flags, as `zov` runs: its windows have no toolbars.
            zov_test::toolbar_suite_init();
            zov_test::ignore_x_errors();
            zov_patcher_init();
            zov_patcher_internals_init();
            patcherview_initclass();
            jwind_initclass();
            sidebarextension_initclass();
            return true;
        }();
        (void)started;
    }
    void SetUp() override
    {
        // The patcher gets its window rectangle and the toolbar gets its definition before the
        // view is made from them. The asserts stop a test early, as the helpers read root and its
        // frame without checking.
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        ASSERT_NE(patcher, nullptr);
        const t_rect r{120, 140, 400, 300};
        jpatcher_set_defrect(patcher, &r);
        bar = zov_test::toolbar_definition("right_patcher", {"showmappings", "showsidebarsearch"});
        t_atom a;
        atom_setobj(&a, patcher);
        root = static_cast<t_patcherview *>(object_new_typed(_sym_nobox, S("patcherview"), 1, &a));
        ASSERT_NE(root, nullptr);
        ASSERT_NE(root->patcherframe, nullptr);
    }
    void TearDown() override
    {
        // Loose extensions are freed while the patcher and its window still exist, because freeing
        // one closes its tab and removes its button. Pumping the queue last runs work that these
        // steps put off, so none of it spills into the next test.
        for (t_object *b : boxes)
            object_free(b);
        if (patcher)
            object_free(patcher);
        zov_test::pump_low_priority_queue();
    }
    t_object *make(const char *args)
    {
        long ac = 0;
        t_atom *av = nullptr;
        atom_setparse(&ac, &av, args);
        // The patcher is bound to "#P" only while the object is being created, which is where a
        // new object finds its patcher. Clearing it afterwards keeps later objects from picking it
        // up by accident.
        S("#P")->s_thing = patcher;
        auto *b = static_cast<t_object *>(object_new_typed(_sym_box, S("sidebarextension"), ac, av));
        S("#P")->s_thing = nullptr;
        sysmem_freeptr(av);
        // A failed creation gives null, which is returned for the caller to check and is not
        // listed for freeing.
        if (b)
            boxes.push_back(b);
        return b;
    }
    // Takes the object off the list before freeing it; otherwise TearDown would free it a second
    // time.
    void drop(t_object *b)
    {
        std::erase(boxes, b);
        object_free(b);
    }
    // Reads the definition that bar points to now, so a test that assigns a new one to bar sees
    // that one's items.
    std::vector<std::string> items() const
    {
        std::vector<std::string> out;
        for (const t_jtoolbaritem *i : *bar->items)
            out.push_back(i->name->s_name);
        return out;
    }
    bool open() const { return root->patcherframe->isDrawerOpen(); }
    t_symbol *active_tab() const { return object_attr_getsym(root->drawercontroller, S("activeviewname")); }
    t_object *active_view() const { return object_attr_getobj(root->drawercontroller, S("activeview")); }

    t_object *patcher = nullptr;
    t_patcherview *root = nullptr;
    t_jtoolbar *bar = nullptr;
    std::vector<t_object *> boxes;
};

}

TEST_F(sidebarextension_test, a_bang_registers_the_tab_and_puts_its_button_before_the_search_button)
{
    // The first case shows the defaults: the button goes before the search button, followed by a
    // space item. In the second, "@spaceafter 0" drops the space. In the third, an unknown
    // "@before" puts the button at the end, with no space after it.
    const struct {
        const char *args;
        std::vector<std::string> items;
    } cases[] = {
        {"@cmd sidetab_a @label Tab @toolbaricon cp_triangle_fill.svg",
         {"showmappings", "sidetab_a", " ", "showsidebarsearch"}},
        {"@cmd sidetab_b @toolbaricon cp_triangle_fill.svg @before showmappings @spaceafter 0",
         {"sidetab_b", "showmappings", "showsidebarsearch"}},
        {"@cmd sidetab_c @toolbaricon cp_triangle_fill.svg @before nosuchitem",
         {"showmappings", "showsidebarsearch", "sidetab_c"}},
    };
    for (const auto &c : cases) {
        // Each case starts from a fresh two-item toolbar, so positions do not depend on the case
        // before.
        bar = zov_test::toolbar_definition("right_patcher", {"showmappings", "showsidebarsearch"});
        t_object *b = make(c.args);
        ASSERT_NE(b, nullptr) << c.args;
        EXPECT_EQ(items().size(), 2u) << "inert until banged";
        object_method(b, S("bang"));
        EXPECT_EQ(items(), c.items) << c.args;
        t_symbol *cmd = object_attr_getsym(b, S("cmd"));
        // The lookup goes by patcher and command name, which is why each case uses its own
        // command.
        EXPECT_EQ(barextension_lookup(patcher, cmd), b);
        drop(b);
        // Freeing must take out the space item along with the button: in the first case the
        // toolbar goes from four items back to two.
        EXPECT_EQ(items(), (std::vector<std::string>{"showmappings", "showsidebarsearch"})) << c.args;
        EXPECT_EQ(barextension_lookup(patcher, cmd), nullptr);
    }
}

TEST_F(sidebarextension_test, int_opens_and_closes_the_drawer_on_its_tab)
{
    t_object *b = make("@cmd sidetab_open @label Tab @toolbaricon cp_triangle_fill.svg @name sidetab.zovpat "
                       "@width 300");
    object_method(b, S("bang"));
    ASSERT_FALSE(open());
    // The first opening creates the tab's view. Its owner is the extension, and its patcher is a
    // separate one loaded from the file, not the patcher the extension sits in.
    object_method_long(b, S("int"), 1, nullptr);
    ASSERT_TRUE(open());
    EXPECT_EQ(active_tab(), S("sidetab_open"));
    // Kept to compare with later openings: the same pointer means that the view was reused and not
    // built again.
    t_object *shown = active_view();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(object_attr_getobj(shown, S("owner")), b);
    t_object *content = object_attr_getobj(shown, S("patcher"));
    ASSERT_NE(content, nullptr);
    EXPECT_NE(content, patcher);
    EXPECT_NE(jpatcher_get_firstobject(content), nullptr) << "the file's box";
    // The width given as "@width 300" is written to the root view when the drawer opens.
    EXPECT_EQ(root->drawerwidth, 300);
    // Already open: nothing changes.
    object_method_long(b, S("int"), 1, nullptr);
    EXPECT_TRUE(open());
    EXPECT_EQ(active_view(), shown);
    object_method_long(b, S("int"), 0, nullptr);
    EXPECT_FALSE(open());
    object_method_long(b, S("int"), 0, nullptr);
    EXPECT_FALSE(open());
    // Opened again: the same view of the same content.
    object_method_long(b, S("int"), 1, nullptr);
    EXPECT_TRUE(open());
    EXPECT_EQ(active_view(), shown);
    // A new file name reloads the shown content in place.
    object_attr_setsym(b, S("name"), S("sidetabpresented.zovpat"));
    EXPECT_EQ(object_attr_getobj(active_view(), S("patcher")), content);
    EXPECT_EQ(jpatcher_get_firstobject(content), nullptr);
    EXPECT_EQ(jpatcher_get_presentation(content), 1);
    // Freed while its tab shows: the drawer closes.
    drop(b);
    EXPECT_FALSE(open());
    EXPECT_EQ(barextension_lookup(patcher, S("sidetab_open")), nullptr);
}

TEST_F(sidebarextension_test, width_zero_leaves_the_drawer_width_and_a_taken_command_does_nothing)
{
    // Set to 0 beforehand, so the check after opening shows that an extension without "@width"
    // writes nothing here.
    root->drawerwidth = 0;
    t_object *first = make("@cmd sidetab_taken @toolbaricon cp_triangle_fill.svg @name sidetab.zovpat");
    // Creating a second extension with the same command succeeds; the clash is settled at the
    // bang, where the first to register keeps the command.
    t_object *second = make("@cmd sidetab_taken @toolbaricon cp_triangle_fill.svg @name sidetab.zovpat");
    object_method(first, S("bang"));
    object_method(second, S("bang"));
    EXPECT_EQ(items(), (std::vector<std::string>{"showmappings", "sidetab_taken", " ", "showsidebarsearch"}));
    EXPECT_EQ(barextension_lookup(patcher, S("sidetab_taken")), first);
    object_method_long(second, S("int"), 1, nullptr);
    EXPECT_FALSE(open()) << "the refused one has no button to open";
    object_method_long(first, S("int"), 1, nullptr);
    EXPECT_TRUE(open());
    EXPECT_EQ(root->drawerwidth, 0);
    // The refused one's freeing leaves the first's tab and button.
    drop(second);
    EXPECT_TRUE(open());
    EXPECT_EQ(barextension_lookup(patcher, S("sidetab_taken")), first);
    EXPECT_EQ(items(), (std::vector<std::string>{"showmappings", "sidetab_taken", " ", "showsidebarsearch"}));
}

TEST_F(sidebarextension_test, missing_files_are_reported_and_leave_the_tab_registered)
{
    // The capture has to exist before the bang, because the icon error is reported there; the file
    // error follows when the tab opens.
    zov_test::console_capture console;
    t_object *b = make("@cmd sidetab_missing @toolbaricon nosuchicon.svg @name nosuchtab.zovpat");
    object_method(b, S("bang"));
    // A missing icon costs the button but not the registration: the lookup still finds the
    // extension, and "int" can still open its tab.
    EXPECT_EQ(items(), (std::vector<std::string>{"showmappings", "showsidebarsearch"}));
    EXPECT_EQ(barextension_lookup(patcher, S("sidetab_missing")), b);
    object_method_long(b, S("int"), 1, nullptr);
    // The tab opens on an empty patcher.
    ASSERT_TRUE(open());
    t_object *content = object_attr_getobj(active_view(), S("patcher"));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(jpatcher_get_firstobject(content), nullptr);
    std::vector<std::string> errors;
    // Other console rows are passed over, so the comparison covers the errors alone and their
    // order.
    for (const auto &row : console.rows())
        if (row.kind == 1)
            errors.push_back(row.text);
    EXPECT_EQ(errors, (std::vector<std::string>{"sidetab_missing: can't find toolbar icon nosuchicon.svg",
                                                "can't find nosuchtab.zovpat"}));
}

TEST_F(sidebarextension_test, a_box_in_the_patcher_goes_with_it_while_its_tab_shows)
{
    // This box is created inside the patcher from its text, so the patcher owns it and it is kept
    // out of boxes.
    t_object *box = newobject_sprintf(patcher, "@zovclass newobj @text \"sidebarextension @cmd sidetab_inside "
                                               "@toolbaricon cp_triangle_fill.svg @name sidetab.zovpat\"");
    ASSERT_NE(box, nullptr);
    // The box is only the wrapper; the extension that takes "bang" and "int" is the object inside
    // it. The class check confirms that the text really made an extension.
    t_object *ext = jbox_get_object(box);
    ASSERT_NE(ext, nullptr);
    ASSERT_EQ(object_classname(ext), S("sidebarextension"));
    object_method(ext, S("bang"));
    EXPECT_EQ(barextension_lookup(patcher, S("sidetab_inside")), ext);
    object_method_long(ext, S("int"), 1, nullptr);
    ASSERT_TRUE(open());
    // The patcher, its window and the box go together; the tab's view and
    // content go with the box.
    t_objectdeletionwatcher *content = objectdeletionwatcher_new(object_attr_getobj(active_view(), S("patcher")));
    object_free(patcher);
    // Cleared so that TearDown does not free the patcher again.
    patcher = nullptr;
    EXPECT_TRUE(objectdeletionwatcher_wasobjectdeleted(content));
    // The watcher is an object of its own, outlives what it watched and is freed by the test.
    object_free(content);
    // The toolbar definition outlives the patcher, so it can still be read here, and the button
    // and its space must be gone from it.
    EXPECT_EQ(items(), (std::vector<std::string>{"showmappings", "showsidebarsearch"}));
}
