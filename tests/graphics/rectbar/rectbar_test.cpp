/*
 * Drives a bar through the object system: messages add segments and carry the mouse events, and
 * attributes set colours and switches. Results are read from the bar's fields, from the notices
 * its attached client hears, from the calls its caption receives, and from painted pixels. SetUp
 * registers the helper classes once and makes the patcher, client and view, but a test must call
 * make before it sends anything to a bar. The caption calls go to a global list, because the bar
 * creates the caption itself and the tests hold no pointer to it.
 */
#include "graphics/rectbar/rectbar.h"

#include "tests/graphics/draw/draw_fixture.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/attr_args.h"
#include "zov/sysmem.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::canvas;

// A view that only lends its drawing context.
struct fake_view {
    // The object header has to be the first member, so that the pointer from object_alloc serves
    // both as a t_object and as a fake_view.
    t_object ob;
    t_jgraphics *g;
};

// Answers the jgraphics message that painting sends to the view. The context is borrowed from the
// canvas that paint was given.
void *fake_view_jgraphics(fake_view *x)
{
    return x->g;
}

// The caption the bar makes by name: it records what it is asked.
struct caption_call {
    // Holds the message name, show or hide. A hide leaves the rectangle at zero and the text
    // empty.
    std::string what;
    t_rect rect{0, 0, 0, 0};
    std::string text;
};
std::vector<caption_call> g_caption_calls;

struct fake_caption {
    t_object ob;
};

void *fake_caption_new()
{
    // The class is looked up by the name under which SetUp registers it, so registration must have
    // run before a bar first asks for a caption.
    return object_alloc(class_findbyname(_sym_nobox, gensym("caption")));
}

void fake_caption_show(fake_caption *, t_object *, const t_rect *r, const char *text, const t_jrgba *,
                       const t_jrgba *, long, long)
{
    // The rectangle and text are copied, so the record stays valid after the caller's pointers are
    // gone.
    g_caption_calls.push_back({"show", *r, text});
}

void fake_caption_hide(fake_caption *)
{
    g_caption_calls.push_back({"hide", {0, 0, 0, 0}, ""});
}

// A client of the bar and a state supplier at once.
struct heard_notice {
    // The symbol is filled in for rectbar_modified alone; other messages leave it null.
    std::string message;
    t_symbol *name = nullptr;
};

struct client {
    t_object ob;
    // A pointer and not a vector by value, because object_alloc hands out memory without running
    // C++ constructors. SetUp creates the list and TearDown deletes it.
    std::vector<heard_notice> *heard;
    // The state that getstate hands back, set by a test before it paints.
    long supplied;
    t_atom_long asked_id;
};

void client_notify(client *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    // Attribute changes are announced to the client as well. Dropping them keeps the list to the
    // bar's own messages, so tests can compare it whole.
    if (msg == _sym_attr_modified)
        return;
    heard_notice h{msg->s_name, nullptr};
    // The data argument is read as a symbol for this message only, where it is the name of the
    // changed segment.
    if (msg == gensym("rectbar_modified"))
        h.name = static_cast<t_symbol *>(data);
    x->heard->push_back(h);
}

void *client_getstate(client *x, void *id, void *)
{
    // The id travels as an integer inside a pointer argument, and the state is returned the same
    // way. Neither is an address to follow.
    x->asked_id = reinterpret_cast<t_ptr_int>(id);
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(x->supplied));
}

class rectbar_test : public zov_test::draw_test {
protected:
    void SetUp() override
    {
        zov_patcher_init();
        // The static initialiser runs once in the process, so the classes are registered for the
        // first test and reused by later ones.
        static bool classes = [] {
            t_class *v = class_new("rectbar_test_view", nullptr, nullptr, sizeof(fake_view), nullptr, 0, 0);
            class_addmethod(v, fn_cast<method>(fake_view_jgraphics), "jgraphics", ATOM_PRIVATE, 0);
            class_register(_sym_nobox, v);
            t_class *c = class_new("caption", fn_cast<method>(fake_caption_new), nullptr, sizeof(fake_caption),
                                   nullptr, 0, 0);
            class_addmethod(c, fn_cast<method>(fake_caption_show), "show", ATOM_PRIVATE, 0);
            class_addmethod(c, fn_cast<method>(fake_caption_hide), "hide", 0);
            class_register(_sym_nobox, c);
            t_class *l = class_new("rectbar_test_client", nullptr, nullptr, sizeof(client), nullptr, 0, 0);
            class_addmethod(l, fn_cast<method>(client_notify), "notify", ATOM_PRIVATE, 0);
            class_addmethod(l, fn_cast<method>(client_getstate), "getstate", ATOM_PRIVATE, 0);
            class_register(_sym_nobox, l);
            rectbar_initclass();
            return true;
        }();
        (void)classes;
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        watcher = static_cast<client *>(object_alloc(class_findbyname(_sym_nobox, gensym("rectbar_test_client"))));
        watcher->heard = new std::vector<heard_notice>;
        view = static_cast<fake_view *>(object_alloc(class_findbyname(_sym_nobox, gensym("rectbar_test_view"))));
        // The list is shared by the whole program and may still hold calls from an earlier test.
        g_caption_calls.clear();
    }
    void TearDown() override
    {
        // The bar is null when a test made none or creation failed. The client is detached while
        // both objects still exist, and the bar is freed before the client, view and patcher it
        // was used with.
        if (bar) {
            object_detach_byptr(watcher, bar);
            object_free(bar);
        }
        delete watcher->heard;
        object_free(watcher);
        object_free(view);
        object_free(patcher);
    }
    // A bar with its default rectangle unless one is given.
    t_rectbar *make(const char *attrs = "")
    {
        // Builds the box dictionary that the bar is created from. Call it once in a test, as
        // TearDown frees just the bar held last. The result is null when creation fails.
        t_dictionary *d = dictionary_new();
        // The patcher goes in as a reference, so freeing the dictionary below leaves it alone;
        // TearDown frees it.
        dictionary_appendobject_flags(d, gensym("#P"), patcher, CONTAINER_FLAG_REF);
        if (*attrs) {
            long ac = 0;
            t_atom *av = nullptr;
            // Turns text such as "@patching_rect 0 0 100 20" into atoms, which are then stored in
            // the dictionary by attribute name. The atom array belongs to this function and is
            // freed here.
            atom_setparse(&ac, &av, attrs);
            attr_args_dictionary(d, ac, av);
            sysmem_freeptr(av);
        }
        t_atom av;
        atom_setobj(&av, d);
        bar = static_cast<t_rectbar *>(object_new_typed(_sym_box, gensym("rectbar"), 1, &av));
        object_free(d);
        // Registering the client is what lets it hear the bar's notices; without it the message
        // lists would stay empty.
        if (bar)
            object_attach_byptr_register(watcher, bar, _sym_box);
        return bar;
    }
    // Sends name, left, right and state. A name already present is updated in its place, so this
    // also serves to move a segment.
    void add(const char *name, double left, double right, long state)
    {
        t_atom av[4];
        atom_setsym(av, gensym(name));
        atom_setfloat(av + 1, left);
        atom_setfloat(av + 2, right);
        atom_setlong(av + 3, state);
        object_method_typed(bar, gensym("addrect"), 4, av, nullptr);
    }
    // The value is sent only on request: set needs a name and a number, while removerect takes the
    // name alone.
    void send(const char *msg, const char *name, long value = 0, bool with_value = false)
    {
        t_atom av[2];
        atom_setsym(av, gensym(name));
        atom_setlong(av + 1, value);
        object_method_typed(bar, gensym(msg), with_value ? 2 : 1, av, nullptr);
    }
    // Points are relative to the bar's own corner, not to the patcher: a bar at (30, 40) is still
    // hit at (15, 2).
    void mouse(const char *what, double x, double y)
    {
        object_method(bar, gensym(what), view, t_pt{x, y}, 0L);
    }
    long value(const char *name)
    {
        // The start value -99 tells an answer that was not written apart from 0, which is the
        // answer for an unknown name.
        t_atom_long v = -99;
        object_method(bar, gensym("getvalue"), gensym(name), &v);
        return static_cast<long>(v);
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (long i = 0; i < bar->count; ++i)
            out.emplace_back(bar->names[i]->s_name);
        return out;
    }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const heard_notice &h : *watcher->heard)
            out.push_back(h.message);
        return out;
    }
    void paint(canvas &c)
    {
        // The view must hold this canvas's context before the message is sent, because the bar
        // gets its context by asking the view.
        view->g = c.g;
        object_method(bar, gensym("paint"), view);
    }
    void set_rgba(const char *attr, double r, double g, double b, double a)
    {
        t_atom av[4];
        atom_setfloat(av, r);
        atom_setfloat(av + 1, g);
        atom_setfloat(av + 2, b);
        atom_setfloat(av + 3, a);
        object_attr_setvalueof(bar, gensym(attr), 4, av);
    }

    t_object *patcher = nullptr;
    client *watcher = nullptr;
    fake_view *view = nullptr;
    t_rectbar *bar = nullptr;
};

TEST_F(rectbar_test, starts_with_its_defaults_and_needs_a_box_dictionary)
{
    // Without a dictionary argument no bar is made. The result is not stored, so the bar made next
    // is the one TearDown frees.
    EXPECT_EQ(object_new_typed(_sym_box, gensym("rectbar"), 0, nullptr), nullptr);
    ASSERT_NE(make(), nullptr);
    long ac = 0;
    t_atom *av = nullptr;
    // The default is an attribute of the patching_rect attribute. It has four values, of which the
    // last two are the width and height; the returned array has to be freed by the caller.
    ASSERT_EQ(object_attr_attr_getvalueof(bar, _sym_patching_rect, gensym("default"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 4);
    EXPECT_EQ(atom_getfloat(av + 2), 100);
    EXPECT_EQ(atom_getfloat(av + 3), 6);
    sysmem_freeptr(av);
    EXPECT_EQ(object_attr_getlong(bar, gensym("normalheight")), 5);
    EXPECT_EQ(object_attr_getlong(bar, gensym("mouseover")), -1);
    EXPECT_EQ(object_attr_getlong(bar, gensym("expand")), 1);
    EXPECT_EQ(object_attr_getlong(bar, gensym("toggle")), 1);
    EXPECT_EQ(object_attr_getlong(bar, gensym("showcaption")), 1);
    EXPECT_EQ(object_attr_getlong(bar, gensym("playbutton")), 0);
    EXPECT_EQ(object_attr_getfloat(bar, gensym("gradient")), 0);
    EXPECT_EQ(bar->count, 0);
}

TEST_F(rectbar_test, segments_are_added_moved_removed_and_cleared_by_name)
{
    ASSERT_NE(make(), nullptr);
    add("a", 0, 10, 1);
    add("b", 10, 20, 2);
    add("c", 20, 30, 3);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
    // State -1 moves without changing the state; no state makes it 0.
    add("b", 12, 22, -1);
    // The segment keeps index 1 after the move: adding a known name changes its edges without
    // appending a second entry.
    EXPECT_EQ(bar->lefts[1], 12);
    EXPECT_EQ(value("b"), 2);
    object_method_typed(bar, gensym("addrect"), 3, [] {
        // The array is static so that the pointer returned from the lambda is still valid when the
        // message reads it.
        static t_atom av[3];
        atom_setsym(av, gensym("c"));
        atom_setfloat(av + 1, 20);
        atom_setfloat(av + 2, 30);
        return av;
    }(), nullptr);
    EXPECT_EQ(value("c"), 0);
    send("set", "a", 5, true);
    EXPECT_EQ(value("a"), 5);
    // Setting an unknown name must not create a segment; the names compared after the next removal
    // would show it.
    send("set", "unknown", 5, true);
    EXPECT_EQ(value("unknown"), 0);
    send("removerect", "a");
    EXPECT_EQ(names(), (std::vector<std::string>{"b", "c"}));
    // Removal closes the gap: "b" goes from index 1 to 0 and takes its state 2 and right edge 22
    // with it.
    EXPECT_EQ(value("b"), 2);
    EXPECT_EQ(bar->rights[0], 22);
    send("removerect", "nothing");
    EXPECT_EQ(bar->count, 2);
    object_method_typed(bar, gensym("clear"), 0, nullptr, nullptr);
    EXPECT_EQ(bar->count, 0);
    add("new", 1, 2, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"new"}));
}

TEST_F(rectbar_test, holds_at_most_forty_nine_segments)
{
    ASSERT_NE(make(), nullptr);
    // Names s0 to s48 fill the bar, and the six from s49 to s54 are dropped. So s49 answers 0 like
    // an unknown name, while s48 keeps its state of 1.
    for (int i = 0; i < 55; ++i)
        add(("s" + std::to_string(i)).c_str(), i, i + 1, 1);
    EXPECT_EQ(bar->count, 49);
    EXPECT_EQ(value("s49"), 0);
    EXPECT_EQ(value("s48"), 1);
}

TEST_F(rectbar_test, hovering_follows_strict_edges_and_the_expanded_height)
{
    ASSERT_NE(make("@patching_rect 0 0 100 20"), nullptr);
    add("a", 10, 20, 1);
    add("b", 20, 30, 1);
    // The order of the cases matters, since each starts from the hover the previous one left. At
    // (18, 15) the first segment stays hovered because it already was; (25, 15) then ends that
    // hover, and only y 5, the normal height, lets the second segment take over.
    struct {
        double x, y;
        long hovered;
        const char *why;
    } cases[] = {
        {10, 2, -1, "on the left edge"},
        {20, 2, -1, "on the shared edge"},
        {15, 2, 0, "inside the first"},
        {18, 15, 0, "below the normal height inside the hovered one"},
        {25, 15, -1, "below the normal height over another: left, nothing new hovered"},
        {25, 5, 1, "at the normal height over the second"},
        {50, 2, -1, "outside every segment"},
    };
    for (const auto &c : cases) {
        mouse("mousemove", c.x, c.y);
        EXPECT_EQ(bar->mouseover, c.hovered) << c.why;
    }
    // Without expand the height does not matter.
    object_attr_setlong(bar, gensym("expand"), 0);
    // The last case left nothing hovered, so this enters a new segment at y 15, which the height
    // rule refused while expand was on.
    mouse("mousemove", 25, 15);
    EXPECT_EQ(bar->mouseover, 1);
}

TEST_F(rectbar_test, tracking_notifies_changes_only_and_a_leave_ends_the_hover)
{
    ASSERT_NE(make(), nullptr);
    add("a", 10, 20, 1);
    // Entering the segment gives the first notice and the first leave the second. The move within
    // the segment and the repeated leave change nothing and stay silent.
    mouse("mouseenter", 15, 2);
    mouse("mousemove", 16, 2);
    mouse("mouseleave", 50, 2);
    mouse("mouseleave", 50, 2);
    EXPECT_EQ(messages(), (std::vector<std::string>{"rectbar_track", "rectbar_track"}));
    EXPECT_EQ(bar->mouseover, -1);
}

TEST_F(rectbar_test, a_click_notifies_then_toggles_the_state)
{
    ASSERT_NE(make(), nullptr);
    add("zero", 0, 10, 0);
    add("one", 10, 20, 1);
    add("five", 20, 30, 5);
    // Toggling goes to 1 from 0 and to 0 from anything else, so a state of 5 becomes 0 and is not
    // restored by a later click.
    struct {
        double x;
        long after;
        const char *name;
    } cases[] = {{5, 1, "zero"}, {15, 0, "one"}, {25, 0, "five"}};
    for (const auto &c : cases) {
        watcher->heard->clear();
        // The pointer arrives over a segment that was not hovered before, so a single
        // rectbar_track precedes the click.
        mouse("mousedown", c.x, 2);
        mouse("mouseup", c.x, 2);
        EXPECT_EQ(value(c.name), c.after) << c.name;
        ASSERT_EQ(messages(), (std::vector<std::string>{"rectbar_track", "rectbar_click", "rectbar_modified"}))
            << c.name;
        EXPECT_EQ(watcher->heard->back().name, gensym(c.name));
    }
    // Toggle off: the click is told, the state stays.
    object_attr_setlong(bar, gensym("toggle"), 0);
    watcher->heard->clear();
    // A release with no press before it tells the click but no rectbar_track, though the pointer
    // was last over "five". The state checked next is the 1 that the first case left.
    mouse("mouseup", 5, 2);
    EXPECT_EQ(messages(), (std::vector<std::string>{"rectbar_click"}));
    EXPECT_EQ(value("zero"), 1);
    // Nothing hovered: nothing told.
    watcher->heard->clear();
    mouse("mouseup", 50, 2);
    EXPECT_TRUE(messages().empty());
}

TEST_F(rectbar_test, the_caption_shows_over_visible_segments_only)
{
    ASSERT_NE(make("@patching_rect 30 40 100 8"), nullptr);
    add("hidden", 0, 10, 0);
    add("shown", 10, 25, 1);
    mouse("mousemove", 15, 2);
    ASSERT_FALSE(g_caption_calls.empty());
    // The reference is used up before the next mouse event, which may append to the vector and
    // move its elements.
    const caption_call &shown = g_caption_calls.back();
    EXPECT_EQ(shown.what, "show");
    EXPECT_EQ(shown.text, "Set to Default Value");
    // The caption gets patcher coordinates: 30 plus the segment's left edge of 10 gives 40. The
    // width is 25 - 10 = 15, and the y and height are those of the bar.
    EXPECT_EQ(shown.rect.x, 40);
    EXPECT_EQ(shown.rect.y, 40);
    EXPECT_EQ(shown.rect.width, 15);
    EXPECT_EQ(shown.rect.height, 8);
    mouse("mousemove", 5, 2);
    EXPECT_EQ(g_caption_calls.back().what, "hide");
    object_attr_setlong(bar, gensym("showcaption"), 0);
    g_caption_calls.clear();
    // With captions off a hide may still be sent, so the loop rejects only a show and also passes
    // when nothing was recorded.
    mouse("mousemove", 15, 2);
    for (const caption_call &c : g_caption_calls)
        EXPECT_EQ(c.what, "hide");
}

TEST_F(rectbar_test, paints_the_background_and_the_visible_segments_in_their_state_colours)
{
    ASSERT_NE(make("@patching_rect 0 0 40 12"), nullptr);
    set_rgba("bgcolor", 0, 0, 1, 1);
    set_rgba("color", 1, 0, 0, 1);
    set_rgba("color2", 0, 1, 0, 1);
    add("red", 0, 10, 1);
    add("green", 10, 20, 2);
    add("off", 20, 30, 0);
    add("odd", 30, 40, 9);
    canvas c(40, 12);
    paint(c);
    // Samples are taken in the middle of the 10 pixel segments and at y 2, well inside the normal
    // height of 5, so edges do not affect the colours.
    EXPECT_EQ(c.at(5, 2), juce::Colour(255, 0, 0));
    EXPECT_EQ(c.at(15, 2), juce::Colour(0, 255, 0));
    EXPECT_EQ(c.at(25, 2), juce::Colour(0, 0, 255)) << "a state of 0 shows the background";
    EXPECT_EQ(c.at(35, 2), juce::Colour(0, 0, 255)) << "a state outside 0 to 7 is not drawn";
    EXPECT_EQ(c.alpha(5, 8), 0) << "below the normal height nothing is drawn";
}

TEST_F(rectbar_test, the_hovered_segment_grows_brightens_and_shows_its_play_triangle)
{
    ASSERT_NE(make("@patching_rect 0 0 40 20"), nullptr);
    set_rgba("bgcolor", 0, 0, 0, 1);
    set_rgba("color", 0.4, 0, 0, 1);
    set_rgba("playcolor", 1, 1, 1, 1);
    object_attr_setlong(bar, gensym("playbutton"), 1);
    add("a", 0, 20, 1);
    add("b", 20, 40, 0);
    // The hover has to be set before painting, because paint draws from the state the mouse left.
    mouse("mousemove", 10, 2);
    canvas c(40, 20);
    paint(c);
    // Hovered with expand on: drawn at full height, brighter than the plain
    // state colour (0.4 red).
    const juce::Colour low = c.at(2, 18);
    EXPECT_EQ(low.getAlpha(), 255);
    EXPECT_GT(low.getRed(), 102);
    // A hovered segment of state 0 shows the background colour, brightened.
    mouse("mousemove", 30, 2);
    // A second canvas is used because the first is still checked for the triangle further down.
    canvas d(40, 20);
    paint(d);
    // The first segment is no longer hovered, so it has shrunk back and leaves y 18 clear.
    EXPECT_EQ(d.alpha(2, 18), 0);
    // The background is pure black, so red above 0 can only come from the brightening.
    EXPECT_GT(d.at(30, 18).getRed(), 0);
    EXPECT_EQ(c.at(8, 10), juce::Colour(255, 255, 255)) << "inside the play triangle";
    EXPECT_NE(c.at(17, 10), juce::Colour(255, 255, 255)) << "right of the triangle's tip";
}

TEST_F(rectbar_test, a_gradient_brightens_the_top_of_the_background)
{
    // The normal height equals the bar's height, so the last row is painted too; with the default
    // of 5, row 9 would stay clear and the comparison would mean nothing.
    ASSERT_NE(make("@patching_rect 0 0 10 10 @normalheight 10"), nullptr);
    set_rgba("bgcolor", 0.2, 0.2, 0.2, 1);
    object_attr_setfloat(bar, gensym("gradient"), 0.5);
    canvas c(10, 10);
    paint(c);
    EXPECT_GT(c.at(5, 0).getRed(), c.at(5, 9).getRed());
}

TEST_F(rectbar_test, a_state_supplier_chooses_the_colours)
{
    ASSERT_NE(make("@patching_rect 0 0 20 6 @id 42"), nullptr);
    set_rgba("color", 1, 0, 0, 1);
    set_rgba("color2", 0, 1, 0, 1);
    add("a", 0, 20, 1);
    // The segment's own state is 1, which would paint red. The supplier answers 2, so green shows
    // that its answer wins, and the id it was asked with must be the bar's 42.
    watcher->supplied = 2;
    object_attr_setobj(bar, gensym("statesupplier"), &watcher->ob);
    canvas c(20, 6);
    paint(c);
    EXPECT_EQ(c.at(10, 2), juce::Colour(0, 255, 0));
    EXPECT_EQ(watcher->asked_id, 42);
    // The bar gives up its pointer to the client before TearDown takes the two apart.
    object_attr_setobj(bar, gensym("statesupplier"), nullptr);
}

}
