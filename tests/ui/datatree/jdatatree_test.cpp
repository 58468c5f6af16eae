/*
 * Drives tree boxes by messages and reads the results from the tree component and from a
 * listener's log. A box gets its component when it is told "newpatcherview": the component arrives
 * in the fake view through "setcontainedcomponent", and items can be added from then on. The
 * fixture deletes that component itself, in drop_view(), after the boxes have been told to forget
 * the view.
 */
#include "tests/ui/ui_services_fixture.h"
#include "tests/graphics/draw/golden_compare.h"
#include "ui/datatree/data_tree_component.h"
#include "zov/jcolor.h"
#include "ui/datatree/jdatatree.h"

#include "support/console_capture.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

// A view that takes the contained component; a listener of the box.
struct fake_view {
    t_object ob;
    juce::Component *component;
};
struct box_listener {
    t_object ob;
    std::vector<std::string> *heard;
};
t_class *s_view = nullptr;
t_class *s_listener = nullptr;

void view_setcontained(fake_view *x, t_object *, juce::Component *c)
{
    x->component = c;
}

// Data that comes along is read as a tree item, so the log says "selected b" with an item and
// plain "vis" without one.
void *listener_notify(box_listener *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    std::string note = msg->s_name;
    if (data)
        note += " " + std::string(static_cast<t_jdatatreeitem *>(data)->name->s_name);
    x->heard->push_back(note);
    return nullptr;
}

class datatree_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::ui_services_init(); }
    void SetUp() override
    {
        // Both run again before each test and so have to stand repeated calls; the two test
        // classes below are made once and kept.
        zov_patcher_init();
        jdatatree_initclass();
        if (!s_view) {
            s_view = class_new("dttest_view", nullptr, nullptr, sizeof(fake_view), nullptr, 0, 0);
            class_addmethod(s_view, fn_cast<method>(view_setcontained), "setcontainedcomponent", ATOM_PRIVATE, 0);
            s_listener = class_new("dttest_listener", nullptr, nullptr, sizeof(box_listener), nullptr, 0, 0);
            class_addmethod(s_listener, fn_cast<method>(listener_notify), "notify", ATOM_PRIVATE, 0);
        }
        view = static_cast<fake_view *>(object_alloc(s_view));
        view->component = nullptr;
        listener = static_cast<box_listener *>(object_alloc(s_listener));
        listener->heard = new std::vector<std::string>;
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    }
    void TearDown() override
    {
        // The view goes first, while the boxes are there to be told; the boxes go before the
        // listener's log and the patcher they were made in.
        drop_view();
        for (t_object *b : boxes)
            object_free(b);
        object_free(view);
        delete listener->heard;
        object_free(listener);
        object_free(patcher);
    }
    // Builds the box from a dictionary that holds its patcher under "#P". Freeing the dictionary
    // must leave the patcher alive, since further boxes and TearDown still use it. A failed
    // creation returns null and isn't listed for freeing.
    t_object *make_box(const char *cls)
    {
        t_dictionary *d = dictionary_new();
        dictionary_appendobject_flags(d, gensym("#P"), patcher, 1);
        t_atom a;
        atom_setobj(&a, d);
        auto *b = static_cast<t_object *>(object_new_typed(_sym_box, gensym(cls), 1, &a));
        object_free(d);
        if (b)
            boxes.push_back(b);
        return b;
    }
    DataTreeComponent *tree_view() { return dynamic_cast<DataTreeComponent *>(view->component); }
    // The patcher view goes: the box forgets, then the component is deleted.
    void drop_view()
    {
        // Lets TearDown call this again after a test has already dropped the view.
        if (!view->component)
            return;
        for (t_object *b : boxes)
            object_method(b, gensym("freepatcherview"), view);
        delete view->component;
        view->component = nullptr;
    }
    // A null parent puts the item under the root; the result is null when the box has no view.
    t_jdatatreeitem *add(t_object *box, t_jdatatreeitem *parent, const char *name)
    {
        return static_cast<t_jdatatreeitem *>(object_method(box, gensym("add"), parent, gensym(name), nullptr));
    }
    // Writes one name a line, two spaces in for each level, without the starting item itself. The
    // cast is unchecked, so the tree must hold DataTreeItemComponents alone.
    static std::string names_below(juce::TreeViewItem *item, int depth = 0)
    {
        std::string out;
        for (int i = 0; i < item->getNumSubItems(); ++i) {
            auto *sub = static_cast<DataTreeItemComponent *>(item->getSubItem(i));
            out += std::string(depth * 2, ' ') + sub->getName()->s_name + "\n";
            out += names_below(sub, depth + 1);
        }
        return out;
    }

    t_object *patcher = nullptr;
    fake_view *view = nullptr;
    box_listener *listener = nullptr;
    std::vector<t_object *> boxes;
};

TEST_F(datatree_test, add_needs_a_view_and_appends_under_the_parent)
{
    t_object *box = make_box("jdtquery");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(add(box, nullptr, "early"), nullptr);
    // Attached before the view is made, so that the messages of its creation are heard too.
    object_attach_byptr_register(listener, box, _sym_box);
    object_method(box, gensym("newpatcherview"), view);
    ASSERT_NE(tree_view(), nullptr);
    // The toolkit opens the hidden root as it takes it; "vis" comes after.
    ASSERT_FALSE(listener->heard->empty());
    EXPECT_EQ(listener->heard->back(), "vis");
    t_jdatatreeitem *a = add(box, nullptr, "a");
    t_jdatatreeitem *b = add(box, nullptr, "b");
    add(box, a, "a1");
    add(box, a, "a2");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(names_below(tree_view()->getRootItem()), "a\n  a1\n  a2\nb\n");
    auto *root = static_cast<DataTreeItemComponent *>(tree_view()->getRootItem());
    // A null parent on adding doesn't stay null: the item reports the root item as its parent.
    EXPECT_EQ(object_method(a, gensym("getparent")), root->getItem());
    EXPECT_EQ(object_method(root->getItem(), gensym("getassoc")), gensym("xroot"));
    EXPECT_EQ(object_method(b, gensym("getname")), gensym("b"));
    const char *text = nullptr;
    object_method(box, gensym("getitemtext"), a, &text);
    EXPECT_STREQ(text, "a");
    EXPECT_NE(object_method(box, gensym("getdisclosurestyle")), nullptr);
    object_detach_byptr(listener, box);
}

TEST_F(datatree_test, selecting_and_closing_notify_the_box_listeners)
{
    t_object *box = make_box("jdtquery");
    object_method(box, gensym("newpatcherview"), view);
    t_jdatatreeitem *a = add(box, nullptr, "a");
    add(box, a, "a1");
    t_jdatatreeitem *b = add(box, nullptr, "b");
    // Attached after the items are made, so the log holds the selection and opening messages
    // alone.
    object_attach_byptr_register(listener, box, _sym_box);
    EXPECT_EQ(object_method(box, gensym("getselected")), nullptr);
    object_method(b, gensym("select"));
    EXPECT_EQ(object_method(box, gensym("getselected")), b);
    object_method(a, gensym("select")); // b is deselected: nothing for it
    object_method(a, gensym("setopen"), reinterpret_cast<void *>(1));
    object_method(a, gensym("setopen"), reinterpret_cast<void *>(0));
    EXPECT_EQ(*listener->heard, (strings{"selected b", "selected a", "itemopened a", "itemclosed a"}));
    object_detach_byptr(listener, box);
}

TEST_F(datatree_test, show_root_before_a_view_applies_to_it)
{
    t_object *box = make_box("jdtquery");
    // No component exists yet, so the box has to remember the setting and apply it when the view
    // comes.
    object_method(box, gensym("showroot"), reinterpret_cast<void *>(1));
    object_method(box, gensym("newpatcherview"), view);
    EXPECT_TRUE(tree_view()->isRootItemVisible());
    object_method(box, gensym("showroot"), reinterpret_cast<void *>(0));
    EXPECT_FALSE(tree_view()->isRootItemVisible());
}

TEST_F(datatree_test, a_gone_view_frees_the_items_and_add_makes_nothing)
{
    t_object *box = make_box("jdtquery");
    object_method(box, gensym("newpatcherview"), view);
    add(box, nullptr, "a");
    drop_view(); // the leak checker sees every item freed
    EXPECT_EQ(add(box, nullptr, "late"), nullptr);
    // The same view may come back: the box builds a new component and takes items again.
    object_method(box, gensym("newpatcherview"), view);
    EXPECT_NE(add(box, nullptr, "again"), nullptr);
}

TEST_F(datatree_test, the_test_tree_lists_folders_depth_first_without_hidden_entries)
{
    // The process id keeps runs at the same time out of each other's folder.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("dttest_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "sub" / "deeper");
    // A hidden folder and, below, a hidden file: neither may appear in the tree or among the freed
    // items.
    std::filesystem::create_directories(root / ".hidden");
    std::ofstream(root / "sub" / "deeper" / "leaf.txt") << "x";
    std::ofstream(root / ".dotfile") << "x";
    short path = 0;
    char file[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname(root.c_str(), &path, file), 0);
    // The test box lists the default folder, so this has to be set before its view is made.
    path_setdefault(path, 0);

    // Starts before the box, to catch the line that each item posts when it is freed.
    zov_test::console_capture console;
    t_object *box = make_box("jdatatreetest");
    object_method(box, gensym("newpatcherview"), view);
    ASSERT_NE(tree_view(), nullptr);
    auto *rootitem = tree_view()->getRootItem();
    ASSERT_NE(rootitem, nullptr);
    EXPECT_EQ(names_below(rootitem), "sub\n  deeper\n    leaf.txt\n");
    drop_view();
    strings freed = console.texts();
    // The order of freeing isn't part of the test, so both lists are sorted. Four lines are
    // expected: the root folder, sub, deeper and leaf.txt.
    std::sort(freed.begin(), freed.end());
    strings expected{"jdatatreetest: free called for " + root.filename().string(),
                     "jdatatreetest: free called for deeper", "jdatatreetest: free called for leaf.txt",
                     "jdatatreetest: free called for sub"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(freed, expected);
    // A new view makes its root again.
    object_method(box, gensym("newpatcherview"), view);
    ASSERT_NE(tree_view()->getRootItem(), nullptr);
    std::filesystem::remove_all(root);
}

TEST_F(datatree_test, tree_items_paint_with_triangles_and_text)
{
    const t_jrgba grey{0.3, 0.3, 0.3, 1};
    // Fixed colours keep the image independent of what was set before; a colour that already
    // exists is set, not made again.
    for (const char *name : {"patcherbrowser_results_textcolor", "toolbar_active_unique"})
        if (jcolor_lookup(gensym(name)))
            jcolor_setcolor(gensym(name), &grey, &grey);
        else
            jcolor_new(gensym(name), &grey, &grey, 0, name, "test", "");
    t_object *box = make_box("jdtquery");
    ASSERT_NE(box, nullptr);
    object_method(box, gensym("newpatcherview"), view);
    ASSERT_NE(tree_view(), nullptr);
    t_jdatatreeitem *a = add(box, nullptr, "a");
    add(box, a, "a1");
    t_jdatatreeitem *b = add(box, nullptr, "b");
    add(box, b, "b1");
    // Both items have a child, so both get a triangle: a is open and shows a1, b is closed and
    // hides b1.
    tree_view()->getRootItem()->getSubItem(0)->setOpen(true);
    tree_view()->getRootItem()->getSubItem(1)->setOpen(false);
    tree_view()->setSize(160, 80);
    zov_test::pump_for(50); // the tree lays its items out later
    juce::Image image(juce::Image::ARGB, 160, 80, true);
    {
        // The scope ends the drawing before the image is compared.
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        tree_view()->paintEntireComponent(g, false);
    }
    zov_test::expect_matches_golden(image, zov_test::source_folder("tests/ui/datatree/golden"), "tree_items");
}

}
