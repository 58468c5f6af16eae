// The find bar's messages to a patcher view: stepping through the matches
// with wrapping, a new search starting the steps again, closing the bar,
// opening the matches of the one subpatcher that has them, and the menu of
// several.
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/patcherview_internal.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/jpopupmenu.h"
#include "zov/nametab.h"
#include "support/interface_colours.h"
#include "tests/ui/menu/menu_typing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace patcherview_detail;

namespace {

// Gives each test a fresh unlocked patcher, fills it with boxes written as text specifications,
// opens a view on it and drives that view by named messages. A search puts the text in the frame
// and runs the query, which leaves match ids, a match count and a subpatcher count in the view.
// The clicked messages then change the selection, open a subpatcher or show a menu, and the tests
// read the outcome back. Boxes are made before the search that should find them, and the view is
// freed before TearDown frees its patcher.
class view_find_test : public ::testing::Test {
protected:
    // Runs once for the suite. The shipped colours are loaded here because the menu test compares
    // a painted pixel with a named interface colour.
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        zov_patcher_internals_init();
        zov_test::load_shipped_interface_colours();
    }
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        object_attr_setlong(patcher, _sym_locked, 0);
    }
    void TearDown() override { object_free(patcher); }

    // In a window of its own, with a frame and its find bar.
    view *make()
    {
        // The patcher is the only argument. The stepping test asserts that a view made this way
        // has a patcherframe, and search() relies on that.
        t_atom a;
        atom_setobj(&a, patcher);
        return static_cast<view *>(object_new_typed(_sym_nobox, gensym("patcherview"), 1, &a));
    }
    void search(view *v, const char *text)
    {
        // The query receives nothing but the view, so the text has to be in the frame before it
        // runs.
        v->patcherframe->setFindText(text);
        patcherview_findqfn(v);
    }
    void send(view *v, const char *message) { object_method(&v->ob, gensym(message)); }
    // The match the selection holds: its place among the matches, -1 for another selection.
    long selected_match(view *v)
    {
        const std::vector<t_object *> chosen = v->patchercomponent->getSelectedBoxObjects();
        if (chosen.size() != 1)
            return -1;
        // Matches are kept as box ids, not pointers, so each id is resolved in the patcher before
        // it is compared with the selected box.
        for (long i = 0; i < v->findmatchcount; ++i)
            if (jpatcher_getboxfromid(patcher, atom_getsym(v->findmatches + i)) == chosen.front())
                return i;
        return -1;
    }

    t_object *patcher = nullptr;
};

TEST_F(view_find_test, stepping_wraps_both_ways_and_a_new_search_starts_again)
{
    // The boxes sit at y 10, 40 and 70, and are expected as matches 0, 1 and 2 in that order.
    for (int i = 0; i < 3; ++i)
        newobject_sprintf(patcher, "@zovclass newobj @text \"metro %d\" @patching_rect 10 %d 60 20", i, 10 + 30 * i);
    // This box does not hold the searched text, so the count must be 3 although the patcher has
    // four boxes.
    newobject_sprintf(patcher, "@zovclass newobj @text \"print\" @patching_rect 100 10 60 20");
    view *v = make();
    ASSERT_NE(v->patcherframe, nullptr);
    search(v, "metro");
    ASSERT_EQ(v->findmatchcount, 3);

    std::vector<long> seen;
    // Four steps over three matches: the first lands on match 0, the next two on 1 and 2, and the
    // fourth wraps to 0.
    for (int i = 0; i < 4; ++i) {
        send(v, "findnextclicked");
        seen.push_back(selected_match(v));
    }
    EXPECT_EQ(seen, (std::vector<long>{0, 1, 2, 0}));

    // Searching again forgets the place: back from the start is the last match.
    search(v, "metro");
    send(v, "findprevclicked");
    EXPECT_EQ(selected_match(v), 2);
    send(v, "findprevclicked");
    EXPECT_EQ(selected_match(v), 1);

    send(v, "findselectallclicked");
    EXPECT_EQ(v->patchercomponent->getSelectedBoxObjects().size(), 3u);

    // Without matches stepping selects nothing.
    v->patchercomponent->setSelectedBoxes(0, nullptr);
    // Select all left three boxes chosen and the selection was emptied just before, so an empty
    // selection at the end shows that neither step chose anything.
    search(v, "zzz");
    send(v, "findnextclicked");
    send(v, "findprevclicked");
    EXPECT_TRUE(v->patchercomponent->getSelectedBoxObjects().empty());
    object_free(v);
}

TEST_F(view_find_test, done_closes_the_bar_of_the_current_lock_state)
{
    view *v = make();
    patcherview_find(v);
    PatcherFrameComponent *f = v->patcherframe;
    ASSERT_TRUE(f->isFindVisible());
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(&v->ob, gensym("find_active"))), 1);
    send(v, "finddoneclicked");
    EXPECT_FALSE(f->isFindVisible());
    // SetUp unlocked the patcher, so the flag of the unlocked state is the one that must drop to
    // 0.
    EXPECT_EQ(v->findshownunlocked, 0);
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(&v->ob, gensym("find_active"))), 0);

    // The flags and captions pass through to the bar.
    object_method(&v->ob, gensym("setfindflags"), reinterpret_cast<void *>(5));
    unsigned long flags = 0;
    object_method(&v->ob, gensym("getfindflags"), &flags);
    EXPECT_EQ(flags, 5u);
    object_method(&v->ob, gensym("setfindresult2text"), const_cast<char *>("(1 in a subpatcher)"));
    EXPECT_EQ(f->getFindComponent().getFindResult2Text().toStdString(), "(1 in a subpatcher)");
    object_free(v);
}

TEST_F(view_find_test, the_one_subpatcher_with_matches_opens_unlocked_and_searches)
{
    t_object *b = newobject_sprintf(patcher, "@zovclass newobj @text \"p one\" @patching_rect 10 70 60 20");
    long index = 0;
    auto *sub = static_cast<t_object *>(object_subpatcher(jbox_get_object(b), &index, nullptr));
    ASSERT_NE(sub, nullptr);
    // Locked on purpose, so that the 0 read from the opened view further down can only come from
    // the unlocking done on opening.
    object_attr_setlong(sub, _sym_locked, 1);
    newobject_sprintf(sub, "@zovclass newobj @text \"metro 1\" @patching_rect 10 10 60 20");
    view *v = make();
    search(v, "metro");
    ASSERT_EQ(v->findsubpatchercount, 1);
    object_method(&v->ob, gensym("findresults2clicked"), nullptr, nullptr);
    // The click's result is not used; the opened view is found through the subpatcher it shows.
    t_object *shown = jpatcher_get_firstview(sub);
    ASSERT_NE(shown, nullptr);
    auto *inner = reinterpret_cast<view *>(shown);
    EXPECT_EQ(inner->locked, 0);
    PatcherFrameComponent *f = any_frame(inner);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getFindText().toStdString(), "metro");
    EXPECT_TRUE(f->isFindVisible());
    // The test did not make this view, so it asks the subpatcher to put its window away instead of
    // freeing the view, and does so before the outer view goes.
    object_method(sub, gensym("invis"));
    object_free(v);
}

// Several subpatchers with matches: a menu lists each by its description
// and its count, in the find bar's colours.
TEST_F(view_find_test, several_subpatchers_with_matches_are_listed_by_description)
{
    // Each pair is a subpatcher's text and its first matching box. The second subpatcher gets one
    // more match below, so the counts 1 and 2 cover both "match" and "matches".
    const char *subs[][2] = {{"p one", "metro 1"}, {"p two", "metro 2"}};
    for (size_t i = 0; i < 2; ++i) {
        const auto &s = subs[i];
        t_object *b = newobject_sprintf(patcher, "@zovclass newobj @text \"%s\" @patching_rect 10 70 60 20", s[0]);
        long index = 0;
        auto *sub = static_cast<t_object *>(object_subpatcher(jbox_get_object(b), &index, nullptr));
        ASSERT_NE(sub, nullptr);
        newobject_sprintf(sub, "@zovclass newobj @text \"%s\" @patching_rect 10 10 60 20", s[1]);
        if (i == 1)
            newobject_sprintf(sub, "@zovclass newobj @text \"metro 3\" @patching_rect 10 40 60 20");
    }
    view *v = make();
    search(v, "metro");
    ASSERT_EQ(v->findsubpatchercount, 2);
    struct heard {
        std::vector<std::string> texts;
    } h;
    // Collects the item texts the menu reports. The callback holds the address of a local, so it
    // has to be unset before this test returns.
    jpopupmenu_setitemcallback([](void *data, const char *text, long, long, long, long) {
        static_cast<heard *>(data)->texts.push_back(text ? text : "");
    }, &h);
    // The menu's top edge, as it first shows.
    struct looker : juce::Timer {
        juce::Colour background;
        void timerCallback() override
        {
            // Ticks find nothing until the menu is up as the modal component. The first that does
            // takes one pixel, centred and 2 below the top edge, and stops the timer.
            if (auto *modal = juce::Component::getCurrentlyModalComponent()) {
                background = modal->createComponentSnapshot(modal->getLocalBounds(), false)
                                 .getPixelAt(modal->getWidth() / 2, 2);
                stopTimer();
            }
        }
    } t;
    // Focus is taken before the menu opens, since a menu closes when the application has none.
    zov_test::menu_focus_holder holder;
    holder.hold();
    t.startTimer(20);
    // The point is passed as two doubles, which object_method's pointer-sized arguments would not
    // carry, so the function is fetched and called by its real signature.
    method m = zgetfn(&v->ob, gensym("findresults2clicked"));
    ASSERT_NE(m, nullptr);
    // Two downs walk over both items, and escape closes the menu without choosing, so no
    // subpatcher is opened.
    zov_test::type_into_menu({juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::escapeKey},
                             [&] { fn_cast<void (*)(view *, double, double)>(m)(v, 100, 100); });
    t.stopTimer();
    jpopupmenu_setitemcallback(nullptr, nullptr);
    // An item may be reported more than once. The sort comes first because std::unique drops only
    // neighbouring duplicates, and it also makes the order of the reports irrelevant.
    std::sort(h.texts.begin(), h.texts.end());
    h.texts.erase(std::unique(h.texts.begin(), h.texts.end()), h.texts.end());
    EXPECT_EQ(h.texts, (std::vector<std::string>{"subpatcher one (1 match)", "subpatcher two (2 matches)"}));
    t_jrgba back{};
    jcolor_getcolor(gensym("toolbar_searchbar_background"), &back, nullptr);
    EXPECT_EQ(t.background.getARGB(), juce::Colour::fromFloatRGBA(static_cast<float>(back.red), static_cast<float>(back.green),
                                                                  static_cast<float>(back.blue), 1.0f)
                                          .getARGB());
    object_free(v);
}

}
