// The single-object inspector as shown: one window per client at the
// client's or the default rectangle, reopened where it was closed, starting
// on the All tab, its client protocol, kept state and commands.
#include "support/interface_colours.h"
#include "support/patcher_fixture.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/inspector/gui/inspector_fixture.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/inspector/gui/singlewindow/single_window.h"
#include "ui/patcherview/patcherview.h"
#include "ui/window/jwind.h"
#include "ui/window/zov_top_level_window.h"

#include "core/object/messages/dispatch.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/class_commands.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Gives null while the patcher, its first view or the view's holder is missing, which lets
// bounds() fall back to an empty rectangle.
ZovTopLevelWindow *window_of(t_object *patcher)
{
    auto *view = patcher ? reinterpret_cast<t_patcherview *>(jpatcher_get_firstview(patcher)) : nullptr;
    return view && view->holder ? reinterpret_cast<t_jwind *>(view->holder)->component : nullptr;
}

// A client that shapes its window: a rectangle, a title, attribute names
// shown, and commands it enables.
struct shaped_client {
    // The object header has to stay the first member, because the same pointer is used both as a
    // t_object and as a shaped_client.
    t_object ob;
    // The class is told this member's offset when it is made, so the slot must exist in each
    // object allocated from it.
    void *obex;
};

// Answers through the four pointers as left, top, width and height. The window test expects the
// same four numbers back as its content bounds.
void client_rect(shaped_client *, double *x, double *y, double *w, double *h)
{
    *x = 150, *y = 120, *w = 320, *h = 300;
}

void client_title(shaped_client *, t_symbol **title)
{
    *title = gensym("Client Settings");
}

void client_layout(shaped_client *, t_object *window)
{
    // The client is handed the window object and changes it by setting attributes. This one is
    // what makes "showattrs" enabled in the test, where a plain client gets 0.
    object_attr_setlong(window, gensym("canshowattrs"), 1);
}

// Gives 1 for "loadskin" and 0 for any other command, so "saveskin" stays disabled for the same
// client.
long client_enable(shaped_client *, t_symbol *command, t_symbol *)
{
    return command == gensym("loadskin");
}

t_object *new_shaped_client()
{
    // The class is made and registered on the first call and kept for the rest of the run; later
    // calls only allocate an object.
    static t_class *c = nullptr;
    if (!c) {
        c = class_new("shapedclient", nullptr, nullptr, sizeof(shaped_client), nullptr, 0);
        class_obexoffset_set(c, offsetof(shaped_client, obex));
        // These message names are the client protocol: a client that leaves one out gets the
        // window's default, as the side client does for its rectangle.
        class_addmethod(c, fn_cast<method>(client_rect), "inspector_rect", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_title), "inspector_title", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_layout), "inspector_layout", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_enable), "command_enable", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
    }
    auto *o = static_cast<t_object *>(object_alloc(c));
    // One attribute in Look and one in Behavior, added in that order, so the test can tell a
    // sorted category list from one in order of adding.
    add_attrs(o, {{"width", "Look", 1, "Width", 1}, {"speed", "Behavior", 0, "Speed", 1}});
    return o;
}

// A client whose window lists its categories at the side.
void side_layout(t_object *, t_object *window)
{
    // With this position the chooser is a "results" list instead of tabs.
    object_attr_setlong(window, gensym("tabposition"), 1);
    object_attr_setfloat(window, gensym("tabwidth"), 100);
}

// The caller picks the attributes, and with them the categories; an empty list gives a client with
// none.
t_object *new_side_client(const std::vector<attr_spec> &attrs)
{
    static t_class *c = nullptr;
    if (!c) {
        // Uses the size of shaped_client on purpose: the address test below needs both kinds of
        // client to fit the same allocator block.
        c = class_new("sideclient", nullptr, nullptr, sizeof(shaped_client), nullptr, 0);
        class_obexoffset_set(c, offsetof(shaped_client, obex));
        class_addmethod(c, fn_cast<method>(side_layout), "inspector_layout", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
    }
    auto *o = static_cast<t_object *>(object_alloc(c));
    add_attrs(o, attrs);
    return o;
}

// The classes and colours are set up once for the suite, while each test makes and frees its own
// clients. Tests go through open() and close(), which also run the messages that finish showing or
// removing a window.
class single_window_shown : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        editor_views_init();
        load_shipped_interface_colours();
        jinspector_initclass();
        uiboxes_initclasses();
    }
    // Asking again for a client that already has a window gives the same inspector back. The
    // result may be null, so callers check it before use.
    t_singleinspector *open(t_object *client)
    {
        auto *x = static_cast<t_singleinspector *>(object_new(gensym("nobox"), gensym("singleinspector"), client));
        pump_low_priority_queue();
        pump_for(200);
        return x;
    }
    juce::Rectangle<int> bounds(t_singleinspector *x)
    {
        ZovTopLevelWindow *w = window_of(x->patcher);
        // An absent window gives an empty rectangle, so a comparison fails with a readable message
        // instead of crashing.
        return w ? w->getContentScreenBounds() : juce::Rectangle<int>();
    }
    // Frees the patcher, which takes the inspector with it, so x must not be used after this call.
    void close(t_singleinspector *x)
    {
        object_free(x->patcher);
        pump_for(100);
    }
};

TEST_F(single_window_shown, one_window_per_client_at_the_default_rectangle_and_reopened_where_it_was)
{
    t_object *client = new_inspected("plainclient");
    add_attrs(client, {{"alpha", "Look", 0, nullptr, 1}});
    t_singleinspector *x = open(client);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->patcher, nullptr);
    EXPECT_EQ(bounds(x), juce::Rectangle<int>(100, 100, 300, 400));
    EXPECT_EQ(singleinspector_forclient(client), x);
    // Both calls must give the same pointer; a second window for the client would give another.
    EXPECT_EQ(open(client), x) << "brought forward, not made again";
    EXPECT_EQ(object_attr_getsym(x->patcher, gensym("title")), gensym_tr("inspector"));
    EXPECT_EQ(object_attr_getlong(x->chooser, gensym("activetab")), 3) << "the All tab first";
    EXPECT_EQ(x->inspector->currentview, jinspector_alltablabel());
    for (const char *command : {"undo", "copyattribute", "showattrs", "loadskin"})
        EXPECT_EQ(object_commandenabled(x, gensym(command)), 0) << command;
    // A plain client with no command method still has this command enabled, unlike the four above.
    EXPECT_EQ(object_commandenabled(x, gensym("savecolors")), 1);

    // Leaves the All tab, number 3, for Recent, number 2, so that the reopened window has a state
    // that differs from a fresh one.
    object_method(x, gensym("tab"), gensym("Recent"));
    EXPECT_EQ(object_attr_getlong(x->chooser, gensym("activetab")), 2);
    // Sent while the inspector still exists, since close() frees it.
    object_method(x, gensym("patcherview_invis"));
    close(x);
    EXPECT_EQ(singleinspector_forclient(client), nullptr) << "closing frees the window";
    t_singleinspector *again = open(client);
    ASSERT_NE(again, nullptr);
    // The window was never moved, so the place it was closed at equals the default rectangle. The
    // category check below is the one that tells kept state from a new start, which would be on
    // All.
    EXPECT_EQ(bounds(again), juce::Rectangle<int>(100, 100, 300, 400));
    EXPECT_EQ(again->currentcategory, gensym("Recent")) << "the kept state";
    // This time the client goes first, with its window still open, and the window must follow once
    // messages have run.
    object_free(client);
    pump_for(100);
    EXPECT_EQ(singleinspector_forclient(client), nullptr) << "a freed client takes its window";
}

TEST_F(single_window_shown, a_client_shapes_its_window_and_enables_its_commands)
{
    t_object *client = new_shaped_client();
    t_singleinspector *x = open(client);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(bounds(x), juce::Rectangle<int>(150, 120, 320, 300));
    EXPECT_EQ(object_attr_getsym(x->patcher, gensym("title")), gensym("Client Settings"));
    // The client's own command method decides these two: 1 for "loadskin" and 0 for "saveskin".
    EXPECT_EQ(object_commandenabled(x, gensym("loadskin")), 1);
    EXPECT_EQ(object_commandenabled(x, gensym("saveskin")), 0);
    EXPECT_EQ(object_commandenabled(x, gensym("showattrs")), 1) << "the client allows attribute names";
    EXPECT_EQ(object_method(x, gensym("getcommontabname")), gensym_tr("Color"));
    ZovTopLevelWindow *w = window_of(x->patcher);
    ASSERT_NE(w, nullptr);
    expect_matches_golden(w->createComponentSnapshot(w->getLocalBounds(), true, 1.0f),
                          source_folder("tests/ui/inspector/gui/singlewindow/golden"), "single_window_tabs");
    const std::vector<t_symbol *> &categories = singleinspector_categories(x);
    std::vector<std::string> names;
    for (t_symbol *s : categories)
        names.push_back(s->s_name);
    // "All" leads and the rest are in alphabetical order: Look was added before Behavior, yet
    // comes after it.
    EXPECT_EQ(names, (std::vector<std::string>{"All", "Behavior", "Look"}));
    close(x);
    object_free(client);
}

TEST_F(single_window_shown, a_side_list_names_the_categories_and_starts_on_the_first)
{
    t_object *client = new_side_client({{"width", "Look", 1, "Width", 1}, {"speed", "Behavior", 0, "Speed", 1}});
    t_singleinspector *x = open(client);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->chooser, nullptr);
    EXPECT_EQ(object_classname(x->chooser), gensym("results"));
    EXPECT_EQ(x->currentcategory, gensym_tr("All")) << "the first of All, Behavior, Look";
    object_method(x, gensym("tab"), gensym("Look"));
    EXPECT_EQ(x->currentcategory, gensym("Look"));
    // Only the chosen category's rows remain: "speed" belongs to Behavior and drops out.
    EXPECT_EQ(shown(x->inspector), (layout{{"Look", {"width"}}}));
    // Changing the category alters what is drawn, so pending work is run before the snapshot is
    // taken.
    pump_low_priority_queue();
    pump_for(300);
    ZovTopLevelWindow *w = window_of(x->patcher);
    ASSERT_NE(w, nullptr);
    expect_matches_golden(w->createComponentSnapshot(w->getLocalBounds(), true, 1.0f),
                          source_folder("tests/ui/inspector/gui/singlewindow/golden"), "single_window_categories");
    close(x);
    object_free(client);

    // Without attributes there is nothing to group, so "All" must not be added to an otherwise
    // empty list.
    t_object *bare = new_side_client({});
    t_singleinspector *empty = open(bare);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(singleinspector_categories(empty).empty()) << "no categories, no All";
    close(empty);
    object_free(bare);
}

// Kept rectangles are the live clients': a new object that the allocator
// puts where a freed client was opens at its own rectangle.
TEST_F(single_window_shown, a_new_client_at_a_freed_clients_address_opens_at_its_own_rectangle)
{
    // Both orders of teardown are tried, because the kept rectangle has to be forgotten whether
    // the window or the client goes first.
    for (const bool closed_first : {true, false}) {
        SCOPED_TRACE(closed_first ? "window closed, then client freed" : "client freed with its window open");
        t_object *freed = new_shaped_client();
        t_singleinspector *x = open(freed);
        ASSERT_NE(x, nullptr);
        // Confirms that the first client really used its own rectangle; otherwise the check at the
        // end could pass without proving anything.
        ASSERT_EQ(bounds(x), juce::Rectangle<int>(150, 120, 320, 300));
        if (closed_first) {
            close(x);
            ASSERT_TRUE(singleinspector_forclient(freed) == nullptr);
        }
        object_free(freed);
        pump_for(100);
        // Same size as the freed client: the allocator soon hands its block out again.
        std::vector<t_object *> made;
        t_object *reused = nullptr;
        // Each object stays alive in "made" during the search. Freeing a miss would let the
        // allocator hand out the same wrong block again, and the 64 tries would get nowhere.
        for (int i = 0; i < 64 && !reused; ++i) {
            made.push_back(new_side_client({{"width", "Look", 1, "Width", 1}}));
            // Compares addresses only; the freed object is not read.
            if (made.back() == freed)
                reused = made.back();
        }
        ASSERT_NE(reused, nullptr) << "no new object at the freed client's address";
        t_singleinspector *again = open(reused);
        ASSERT_NE(again, nullptr);
        // The side client has no rectangle method, so it must open at 100, 100, 300, 400. A
        // rectangle left over from the old client would show as 150, 120, 320, 300.
        EXPECT_EQ(bounds(again), juce::Rectangle<int>(100, 100, 300, 400)) << "the default, not the freed client's";
        close(again);
        // The reused object is in this list too, so it needs no separate free.
        for (t_object *o : made)
            object_free(o);
        pump_for(100);
    }
}

TEST_F(single_window_shown, a_patcher_client_gets_undo_and_redo_through_its_view)
{
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    // The patcher has to be shown first, because its view is what the inspector's answers are
    // compared with.
    object_method(p, gensym("vis"));
    pump_low_priority_queue();
    pump_for(100);
    t_object *view = jpatcher_get_firstview(p);
    ASSERT_NE(view, nullptr);
    t_singleinspector *x = open(p);
    ASSERT_NE(x, nullptr);
    // Compares with the view's own answers rather than fixed numbers, so the test holds whether or
    // not there is something to undo.
    for (const char *command : {"undo", "redo"})
        EXPECT_EQ(object_commandenabled(x, gensym(command)), object_commandenabled(view, gensym(command))) << command;
    close(x);
    object_free(p);
    pump_for(100);
}

}
