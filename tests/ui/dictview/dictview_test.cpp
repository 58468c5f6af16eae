#include "tests/ui/ui_services_fixture.h"
#include "tests/graphics/draw/golden_compare.h"
#include "ui/dictview/dictview.h"
#include "ui/dictview/dictview_component.h"

#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/temp_home.h"
#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

using zov_test::F;
using zov_test::L;
using zov_test::O;
using zov_test::S;

// A view that takes the contained component.
struct fake_view {
    // Has to come first, because the object system treats a pointer to the struct as a pointer to
    // its t_object.
    t_object ob;
    juce::Component *component;
};
// Registered by the first SetUp and reused by the later ones, as the class lasts for the whole
// process.
t_class *s_view = nullptr;

// The box calls this by name to hand over its component. The pointer stored here is the one that
// TearDown later deletes.
void view_setcontained(fake_view *x, t_object *, juce::Component *c)
{
    x->component = c;
}

t_atomarray *array_of(std::vector<t_atom> atoms)
{
    return atomarray_new(static_cast<long>(atoms.size()), atoms.data());
}

// The window's test dictionary, with a null object and a string added.
t_dictionary *meals()
{
    // The rows appear in the order of these appends. Moving one changes the expected texts and
    // also the positions used by the click test, where food is item 2 and lunch is item 1 within
    // it.
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("orphan"), gensym("billy"));
    dictionary_appendlong(d, gensym("height"), 45);
    t_dictionary *food = dictionary_new();
    dictionary_appendsym(food, gensym("breakfast"), gensym("eggs"));
    t_dictionary *lunch = dictionary_new();
    dictionary_appendsym(lunch, gensym("special"), gensym("waffles"));
    t_dictionary *hockey = dictionary_new();
    dictionary_appendlong(hockey, gensym("slapshot"), 100);
    t_dictionary *fever = dictionary_new();
    dictionary_appendsym(fever, gensym("battleship"), gensym("fever"));
    t_string *text = string_new("plain words");
    // One array holds the different kinds of element: a dictionary that becomes a branch, a
    // number, a null object and a string object.
    dictionary_appendatomarray(hockey, gensym("exciting"),
                               reinterpret_cast<t_object *>(array_of({O(fever), L(38), O(nullptr), O(text)})));
    dictionary_appenddictionary(lunch, gensym("hockey"), reinterpret_cast<t_object *>(hockey));
    dictionary_appenddictionary(food, gensym("lunch"), reinterpret_cast<t_object *>(lunch));
    dictionary_appendatomarray(food, gensym("bruno"),
                               reinterpret_cast<t_object *>(array_of({L(1), S("foo"), F(66.5), L(-1)})));
    dictionary_appendsym(food, gensym("dinner"), gensym("rice"));
    dictionary_appenddictionary(d, gensym("food"), reinterpret_cast<t_object *>(food));
    dictionary_appendlong(d, gensym("sports"), 19);
    return d;
}

// The kernel's queues (rebuilds, deferred expansions) and the toolkit's loop.
void settle(int ms = 20)
{
    // Each round serves the scheduler, then the low-priority queue, then 5 ms of the message loop,
    // as work from one may post to another. settle(20) makes 4 rounds; anything below 5 makes
    // none.
    for (int i = 0; i < ms / 5; ++i) {
        sched_dequeue();
        sysqelem_dequeue();
        zov_test::pump_for(5);
    }
}

class dictview_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::ui_services_init(); }
    void SetUp() override
    {
        zov_patcher_init();
        dictview_initclass();
        if (!s_view) {
            s_view = class_new("dvtest_view", nullptr, nullptr, sizeof(fake_view), nullptr, 0, 0);
            class_addmethod(s_view, fn_cast<method>(view_setcontained), "setcontainedcomponent", ATOM_PRIVATE, 0);
        }
        view = static_cast<fake_view *>(object_alloc(s_view));
        // Null means that no component has been handed over, which component() and TearDown rely
        // on.
        view->component = nullptr;
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        t_dictionary *d = dictionary_new();
        // The flag 1 keeps the dictionary from owning the patcher, so freeing the dictionary a few
        // lines below leaves the patcher alive.
        dictionary_appendobject_flags(d, gensym("#P"), patcher, 1);
        t_atom a;
        atom_setobj(&a, d);
        box = static_cast<t_object *>(object_new_typed(_sym_box, gensym("dict.view"), 1, &a));
        object_free(d);
        shown = meals();
        t_symbol *name = gensym("dvtest_meals");
        // From here on the registered dictionary is the one returned, and it is given up with
        // dictobj_release, not object_free.
        shown = dictobj_register(shown, &name);
    }
    void TearDown() override
    {
        // The box has to let go of its view before the component is deleted. The patcher is freed
        // last, since the box was created with it as its parent.
        if (view->component) {
            object_method(box, gensym("freepatcherview"), view);
            delete view->component;
        }
        object_free(box);
        object_free(view);
        dictobj_release(shown);
        object_free(patcher);
    }
    DictionaryViewComponent *component() { return dynamic_cast<DictionaryViewComponent *>(view->component); }
    void show()
    {
        // The view comes first, so a component exists when the dictionary is named; the tree
        // itself is built while settling.
        object_method(box, gensym("newpatcherview"), view);
        object_method_typed(box, gensym("dictionary"), 1, &(name_atom = S("dvtest_meals")), nullptr);
        settle(30);
    }
    // One row per item: branches with their openness, leaves with their values.
    static std::string rows(juce::TreeViewItem *item, int depth = 0)
    {
        std::string out;
        for (int i = 0; i < item->getNumSubItems(); ++i) {
            juce::TreeViewItem *sub = item->getSubItem(i);
            out += std::string(depth * 2, ' ');
            // A branch is marked - when open and + when closed, and its children are listed either
            // way. Anything that isn't a branch is taken to be a leaf without a check.
            if (auto *b = dynamic_cast<DictViewBranchItem *>(sub))
                out += std::string(b->isOpen() ? "- " : "+ ") + b->getName().toStdString() + "\n" + rows(b, depth + 1);
            else
                out += sub->getUniqueName().toStdString() + " = " +
                       static_cast<DictViewLeafItem *>(sub)->valueText() + "\n";
        }
        return out;
    }
    // The names of the open branches, depth-first.
    static std::string open_branches(juce::TreeViewItem *item)
    {
        std::string out;
        for (int i = 0; i < item->getNumSubItems(); ++i)
            if (auto *b = dynamic_cast<DictViewBranchItem *>(item->getSubItem(i))) {
                // Closed branches are searched too, so an open branch below a closed one is still
                // listed. Every name is followed by a space, the last one included.
                if (b->isOpen())
                    out += b->getName().toStdString() + " ";
                out += open_branches(b);
            }
        return out;
    }

    t_object *patcher = nullptr;
    fake_view *view = nullptr;
    t_object *box = nullptr;
    t_dictionary *shown = nullptr;
    t_atom name_atom;
};

TEST_F(dictview_test, the_tree_shows_branches_counts_and_leaf_values)
{
    ASSERT_NE(box, nullptr);
    show();
    ASSERT_NE(component(), nullptr);
    // A freshly built tree has all its branches open. A leaf's unique name holds its key twice,
    // and array elements are numbered from 1, so the second one reads 22. The count after exciting
    // is part of the branch name.
    EXPECT_EQ(rows(component()->getRoot()), "orphanorphan = billy\n"
                                            "heightheight = 45\n"
                                            "- food\n"
                                            "  breakfastbreakfast = eggs\n"
                                            "  - lunch\n"
                                            "    specialspecial = waffles\n"
                                            "    - hockey\n"
                                            "      slapshotslapshot = 100\n"
                                            "      - exciting (4)\n"
                                            "        - 1\n"
                                            "          battleshipbattleship = fever\n"
                                            "        22 = 38\n"
                                            "        33 = <empty>\n"
                                            "        44 = plain words\n"
                                            "  brunobruno = 1 foo 66.5 -1\n"
                                            "  dinnerdinner = rice\n"
                                            "sportssports = 19\n");
}

TEST_F(dictview_test, expand_opens_by_level_path_and_key)
{
    // A number opens that many levels, so 2 gives food and lunch, while 0 or no argument closes
    // everything. A key or path opens its match and the branches above it, but not those below.
    struct expand_case {
        std::vector<t_atom> args;
        const char *selector;
        std::string open;
    };
    const expand_case cases[] = {
        {{L(1)}, "expand", "food "},
        {{L(0)}, "expand", ""},
        {{}, "expand", ""},
        {{L(2)}, "expand", "food lunch "},
        {{}, "expandall", "food lunch hockey exciting (4) 1 "},
        {{S("food::lunch")}, "expand", "food lunch "},
        {{S("hockey")}, "expand", "food lunch hockey "},
        {{S("food::hockey")}, "expand", "food "}, // no such path: only the top matched
        {{S("nosuch")}, "expand", ""},
    };
    show();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.selector) + " " + c.open);
        // Openness carries over from one case to the next, so each one starts from a fully closed
        // tree. The temporary vector lives until the call has returned.
        object_method_typed(box, gensym("expand"), 1, std::vector<t_atom>{L(0)}.data(), nullptr);
        settle(20);
        // Copied because the table is const and the call takes a pointer to changeable atoms.
        std::vector<t_atom> args = c.args;
        object_method_typed(box, gensym(c.selector), static_cast<long>(args.size()), args.data(), nullptr);
        settle(20);
        EXPECT_EQ(open_branches(component()->getRoot()), c.open);
    }
}

TEST_F(dictview_test, a_key_with_zero_closes_the_match_and_its_ancestors)
{
    show();
    object_method_typed(box, gensym("expandall"), 0, nullptr, nullptr);
    settle(20);
    std::vector<t_atom> args{S("lunch"), L(0)};
    object_method_typed(box, gensym("expand"), 2, args.data(), nullptr);
    settle(20);
    // lunch and its ancestor food are closed. The branches below keep their own open state, though
    // they can't be seen until the upper ones open again.
    EXPECT_EQ(open_branches(component()->getRoot()), "hockey exciting (4) 1 ");
}

TEST_F(dictview_test, a_change_of_the_dictionary_rebuilds_the_tree_at_the_top)
{
    show();
    dictionary_appendsym(shown, gensym("added"), gensym("late"));
    // The notification is sent by hand after the append, and the rebuild it causes is queued until
    // settle runs.
    object_notify(shown, _sym_modified, nullptr);
    settle(30);
    const std::string tree = rows(component()->getRoot());
    EXPECT_NE(tree.find("addedadded = late"), std::string::npos) << tree;
    EXPECT_EQ(component()->getTreeView()->getViewport()->getViewPositionY(), 0);
}

TEST_F(dictview_test, a_component_deleted_before_its_view_told_the_box_is_skipped)
{
    show();
    // Deleted behind the box's back: no freepatcherview is sent, so the box still counts the view
    // as attached.
    delete view->component;
    // Also makes TearDown skip freepatcherview and a second delete.
    view->component = nullptr;
    object_notify(shown, _sym_modified, nullptr);
    t_atom level = L(1);
    object_method_typed(box, gensym("expand"), 1, &level, nullptr);
    // There is no value to compare; the test passes if the queued work finds the component gone
    // and doesn't touch it.
    settle(30); // neither the rebuild nor the expansion reaches it
}

TEST_F(dictview_test, unknown_names_and_objects_are_reported)
{
    zov_test::console_capture console;
    t_atom a = S("dvtest_nosuch");
    object_method_typed(box, gensym("dictionary"), 1, &a, nullptr);
    t_dictionary *odd = dictionary_new();
    // TearDown frees the patcher, so an entry that owned it would lead to a second free.
    dictionary_appendobject_flags(odd, gensym("patcher"), patcher, 1); // held, not owned
    dictionary_appendlong(odd, gensym("kept"), 1);
    t_symbol *name = gensym("dvtest_odd");
    odd = dictobj_register(odd, &name);
    // Done by hand because show() would name the other dictionary.
    object_method(box, gensym("newpatcherview"), view);
    a = S("dvtest_odd");
    object_method_typed(box, gensym("dictionary"), 1, &a, nullptr);
    settle(30);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"no dictionary named dvtest_nosuch",
                                                          "unknown dictionary element type jpatcher"}));
    // An element of an unknown type is reported and left out, while the entries beside it still
    // get their rows.
    EXPECT_EQ(rows(component()->getRoot()), "keptkept = 1\n");
    dictobj_release(odd);
}

TEST_F(dictview_test, a_click_beside_a_branch_triangle_toggles_it)
{
    show();
    auto *food = dynamic_cast<DictViewBranchItem *>(component()->getRoot()->getSubItem(2));
    auto *lunch = dynamic_cast<DictViewBranchItem *>(food->getSubItem(1));
    ASSERT_NE(lunch, nullptr);
    // An event needs a component to refer to. This one is never shown, as the item's handler is
    // called directly.
    juce::Component target;
    auto click_at = [&](juce::TreeViewItem *item, float x) {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> at{x, 5};
        item->itemClicked(juce::MouseEvent(source, at, {}, 0, 0, 0, 0, 0, &target, &target, juce::Time(), at,
                                           juce::Time(), 1, false));
    };
    // lunch has depth 2: its triangle spans 24 .. 44.
    click_at(lunch, 24);
    EXPECT_TRUE(lunch->isOpen());
    click_at(lunch, 30);
    EXPECT_FALSE(lunch->isOpen());
    click_at(lunch, 44);
    EXPECT_FALSE(lunch->isOpen());
    click_at(food, 1);
    EXPECT_FALSE(food->isOpen());
}

TEST_F(dictview_test, a_dictionary_tree_paints_striped_rows)
{
    show();
    // All three colours are set explicitly, so the stored picture doesn't depend on the defaults
    // of the box.
    t_atom c[4] = {F(0.95), F(0.95), F(0.9), F(1)};
    object_attr_setvalueof(box, gensym("bgcolor"), 4, c);
    t_atom s[4] = {F(0.85), F(0.88), F(0.95), F(1)};
    object_attr_setvalueof(box, gensym("stripecolor"), 4, s);
    t_atom t[4] = {F(0.1), F(0.1), F(0.2), F(1)};
    object_attr_setvalueof(box, gensym("textcolor"), 4, t);
    t_atom level = L(2);
    object_method_typed(box, gensym("expand"), 1, &level, nullptr);
    component()->setSize(260, 240);
    settle(50);
    // Settles the tree's state before painting, so a difference in the picture comes from drawing
    // and not from a branch that failed to open.
    ASSERT_EQ(open_branches(component()->getRoot()), "food lunch ");
    juce::Image image(juce::Image::ARGB, 260, 240, true);
    {
        // The inner block ends the drawing context before the image is compared.
        juce::Graphics g(image);
        component()->paintEntireComponent(g, false);
    }
    zov_test::expect_matches_golden(image, zov_test::source_folder("tests/ui/dictview/golden"), "dictionary_tree");
}

}

namespace {

class dvwindow_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::ui_services_init(); }
    void SetUp() override
    {
        zov_patcher_init();
        dictview_initclass();
        // Created without arguments; the object then already has a dictionary of its own, which
        // the tests below read.
        window = static_cast<t_dvwindow *>(object_new_typed(_sym_box, gensym("dvwindow"), 0, nullptr));
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { object_free(window); }

    t_dvwindow *window = nullptr;
};

TEST_F(dvwindow_test, a_double_click_opens_one_locked_patcher_showing_the_dictionary)
{
    object_method(window, gensym("dblclick"));
    // Kept in a local because the second double click must leave this same pointer in place.
    t_object *patcher = window->patcher;
    ASSERT_NE(patcher, nullptr);
    EXPECT_EQ(object_attr_getlong(patcher, gensym("locked")), 1);
    EXPECT_EQ(object_attr_getlong(patcher, gensym("enablehscroll")), 0);
    EXPECT_STREQ(object_attr_getsym(patcher, gensym("title"))->s_name, "Dictionary");
    ASSERT_NE(window->box, nullptr);
    EXPECT_STREQ(object_classname(window->box)->s_name, "dict.view");
    auto *box = reinterpret_cast<t_dictview *>(window->box);
    // The box shows the window's own dictionary, not a copy, so a change to one is a change to the
    // other.
    EXPECT_EQ(box->dictionary, window->dictionary);
    t_atom_long height = 0;
    EXPECT_EQ(dictionary_getlong(window->dictionary, gensym("height"), &height), ERR_NONE);
    EXPECT_EQ(height, 45);
    object_method(window, gensym("dblclick"));
    EXPECT_EQ(window->patcher, patcher);
    // Closed from outside, it is forgotten; the next double click opens anew.
    object_free(patcher);
    EXPECT_EQ(window->patcher, nullptr);
    object_method(window, gensym("dblclick"));
    // Only checked for being set: the new patcher may get the address of the freed one, so
    // comparing it with the old pointer would prove nothing.
    EXPECT_NE(window->patcher, nullptr);
}

TEST_F(dvwindow_test, read_replaces_the_dictionary_with_a_json_file)
{
    zov_test::temp_home home;
    const std::string file = home / "shown.json";
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before read opens it.
    std::ofstream(file) << "{ \"answer\" : 42 }";
    t_dictionary *before = window->dictionary;
    t_atom a = S("/nonexistent/nothing.json");
    object_method_typed(window, gensym("read"), 1, &a, nullptr);
    // A failed read keeps the current dictionary, so the object is never left without one.
    EXPECT_EQ(window->dictionary, before);
    a = S(file.c_str());
    object_method_typed(window, gensym("read"), 1, &a, nullptr);
    ASSERT_NE(window->dictionary, before);
    t_atom_long answer = 0;
    EXPECT_EQ(dictionary_getlong(window->dictionary, gensym("answer"), &answer), ERR_NONE);
    EXPECT_EQ(answer, 42);
}

}
