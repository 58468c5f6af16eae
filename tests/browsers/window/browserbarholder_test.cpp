// The browser bar holder: a browser's view shown inside its owner's browser
// bar, the holder messages it answers, and what is left once the bar goes.
#include "browsers/window/browserbarholder.h"
#include "support/console_capture.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/window/browser_bar_holder_component.h"
#include "ui/window/patcher_frame_component.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Plays both the owner view (its frame) and the held view (its component,
// its rectangle, its showing, which asks the holder to show again).
struct holder_view {
    // Comes first in the struct, because the tests pass &owner->ob as an object and the methods
    // below receive that same address as a holder_view.
    t_object ob;
    juce::Component *component;
    PatcherFrameComponent *frame;
    t_object *holder;
    // Written through the rect attribute when the holder sizes the view, so a test can read which
    // size was asked for.
    t_rect rect;
    int shown;
};

// Set once the class is registered; SetUpTestSuite returns early when it is already set, so the
// class is not registered twice.
t_class *s_class = nullptr;

void view_patchercomponent(holder_view *x, juce::Component **out)
{
    *out = x->component;
}

// Answers both through out and as the return value. The held view has no frame and answers null.
void *view_getframecomponent(holder_view *x, void **out)
{
    *out = x->frame;
    return x->frame;
}

void view_vis(holder_view *x)
{
    // Counts before calling back, so a holder that passed the nested vis on to the view again
    // would raise the count above 1 instead of going unnoticed.
    ++x->shown;
    if (x->holder)
        object_method(x->holder, gensym("vis"));
}

t_zov_err rect_get(holder_view *x, t_object *, long *ac, t_atom **av)
{
    // Room for four atoms is made before a value is written; a failure ends the getter with -1.
    char alloc = 0;
    if (atom_alloc_array(4, ac, av, &alloc))
        return -1;
    atom_setfloat(*av, x->rect.x);
    atom_setfloat(*av + 1, x->rect.y);
    atom_setfloat(*av + 2, x->rect.width);
    atom_setfloat(*av + 3, x->rect.height);
    *ac = 4;
    return 0;
}

t_zov_err rect_set(holder_view *x, t_object *, long ac, t_atom *av)
{
    // A short list is refused whole, so the rectangle is never left half changed.
    if (ac < 4)
        return -1;
    x->rect = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    return 0;
}

class browserbarholder_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::ui_services_init();
        browserbarholder_initclass();
        if (s_class)
            return;
        // No new or free method is given: make_view allocates the instances and sets the fields
        // itself.
        t_class *c = class_new("bbhtestview", nullptr, nullptr, sizeof(holder_view), nullptr, 0);
        class_addmethod(c, fn_cast<method>(view_patchercomponent), "patchercomponent", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(view_getframecomponent), "getframecomponent", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(view_vis), "vis", ATOM_PRIVATE, 0);
        class_addattr(c, attribute_new("rect", gensym("float64"), 0, fn_cast<method>(rect_get),
                                       fn_cast<method>(rect_set)));
        class_register(gensym("nobox"), c);
        s_class = c;
    }
    void SetUp() override
    {
        // Both views exist before the frame, which is built on the owner's object.
        owner = make_view(&ownerArea);
        held = make_view(&browserArea);
        frame = std::make_unique<PatcherFrameComponent>(&owner->ob);
        // The owner answers getframecomponent with this pointer, so it has to be set before
        // make_holder, whose component is expected in this frame's browser bar.
        owner->frame = frame.get();
        frame->setBounds(0, 0, 600, 400);
        frame->setBrowserBarVisible(true);
        // Ends the opening animation at its final bounds, so that the bar's width of 300 can be
        // tested without waiting.
        juce::Desktop::getInstance().getAnimator().cancelAnimation(frame->getLeftContainer(), true);
    }
    void TearDown() override
    {
        // The holder goes first, while the frame and both views it works with still exist.
        if (holder)
            object_free(holder);
        frame.reset();
        object_free(&owner->ob);
        object_free(&held->ob);
    }
    holder_view *make_view(juce::Component *c)
    {
        auto *v = static_cast<holder_view *>(object_alloc(s_class));
        v->component = c;
        v->frame = nullptr;
        v->holder = nullptr;
        v->rect = {};
        v->shown = 0;
        return v;
    }
    // As the browser makes it: the held view, then a dictionary naming the owner.
    t_object *make_holder()
    {
        t_dictionary *d = dictionary_new();
        // The reference flag keeps the dictionary from owning the owner view; freeing the
        // dictionary below would otherwise free the view too.
        dictionary_appendobject_flags(d, gensym("ownerview"), &owner->ob, CONTAINER_FLAG_REF);
        t_atom a[2];
        atom_setobj(a, &held->ob);
        atom_setobj(a + 1, d);
        holder = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("browserbarholder"), 2, a));
        object_free(d);
        // Set after the holder is made, so a vis during its construction would not be sent back.
        held->holder = holder;
        return holder;
    }
    BrowserBarHolderComponent *component() const
    {
        // Reads the holder's own struct, so the answer is null until make_holder has succeeded and
        // after a test clears holder.
        return holder ? reinterpret_cast<t_browserbarholder *>(holder)->holdercomponent : nullptr;
    }

    // Plain members declared before the frame, so they outlive it. The holder may show browserArea
    // but must not delete it.
    juce::Component ownerArea, browserArea;
    holder_view *owner = nullptr, *held = nullptr;
    std::unique_ptr<PatcherFrameComponent> frame;
    t_object *holder = nullptr;
};

TEST_F(browserbarholder_test, is_refused_without_a_view)
{
    // An atom holding a number is refused like an empty argument list: the first argument has to
    // be an object.
    t_atom number;
    atom_setlong(&number, 3);
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("browserbarholder"), 0, nullptr), nullptr);
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("browserbarholder"), 1, &number), nullptr);
}

TEST_F(browserbarholder_test, holds_the_view_inside_the_owners_browser_bar_and_follows_it)
{
    make_holder();
    ASSERT_NE(holder, nullptr);
    BrowserBarHolderComponent *c = component();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getParentComponent(), frame->getBrowserBar());
    EXPECT_EQ(c->getHeldComponent(), &browserArea);
    EXPECT_EQ(c->getOwnerView(), &owner->ob);
    EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(0, 0, 300, 400));
    EXPECT_EQ(browserArea.getBounds(), juce::Rectangle<int>(0, 0, 300, 400));
    EXPECT_EQ(object_attr_getobj(holder, gensym("ownerview")), &owner->ob);
    EXPECT_EQ(object_attr_getobj(holder, gensym("assoc")), &owner->ob);

    // Showing the view asks the holder again: the view is shown once.
    object_method(holder, gensym("vis"));
    // The holder's vis shows the view, view_vis calls the holder's vis again, and that second call
    // must stop there.
    EXPECT_EQ(held->shown, 1);
    EXPECT_EQ(held->rect.width, 300);
    EXPECT_EQ(held->rect.height, 400);
    EXPECT_TRUE(c->isVisible());
    // Narrows the left side from 300 to 220. Both components follow without a further message to
    // the holder.
    frame->dividerBarDragged(frame->getLeftContainer(), 220, 400);
    EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(0, 0, 220, 400));
    EXPECT_EQ(browserArea.getBounds(), juce::Rectangle<int>(0, 0, 220, 400));

    // The asked 50 by 50 at 5, 5 has no effect: getrect still answers the bar's 220 by 400.
    t_rect r{};
    const t_rect asked{5, 5, 50, 50};
    object_method(holder, gensym("setrect"), &asked); // the bar decides
    object_method(holder, gensym("getrect"), &r);
    EXPECT_EQ(juce::Rectangle<double>(r.x, r.y, r.width, r.height), juce::Rectangle<double>(0, 0, 220, 400));
    EXPECT_EQ(object_method(holder, gensym("paintsbackground")), reinterpret_cast<void *>(1));
    // Starts at 5 so that the 0 below can only have been written by the holder.
    long helpok = 5;
    object_method(holder, gensym("helpok"), &helpok);
    EXPECT_EQ(helpok, 0);
    // Starts at a real component, so null shows that the holder cleared it. Once the component
    // wants the keyboard, the holder answers that component.
    juce::Component *focus = &ownerArea;
    object_method(holder, gensym("getdefaultfocuscomponent"), &focus);
    EXPECT_EQ(focus, nullptr);
    c->setWantsKeyboardFocus(true);
    object_method(holder, gensym("getdefaultfocuscomponent"), &focus);
    EXPECT_EQ(focus, c);
    object_method(holder, gensym("invis"));
    EXPECT_FALSE(c->isVisible());
}

// A patcher view sizes its component from its patcher once its holder is
// made; shown, it fills the bar all the same.
TEST_F(browserbarholder_test, a_view_sized_after_its_holder_fills_the_bar_once_shown)
{
    make_holder();
    ASSERT_NE(component(), nullptr);
    // Position and height both disagree with the bar; vis has to replace them with 0, 0 and 300 by
    // 400.
    browserArea.setBounds(-200, 100, 300, 560);
    object_method(holder, gensym("vis"));
    EXPECT_EQ(browserArea.getBounds(), juce::Rectangle<int>(0, 0, 300, 400));
    frame->dividerBarDragged(frame->getLeftContainer(), 220, 400);
    EXPECT_EQ(browserArea.getBounds(), juce::Rectangle<int>(0, 0, 220, 400));
}

TEST_F(browserbarholder_test, a_new_owner_reaches_the_component_and_no_atoms_fail)
{
    make_holder();
    t_atom a;
    atom_setobj(&a, &held->ob);
    // assoc and ownerview give the same owner, so a value set through one is read back through the
    // other. The held view serves as the second owner.
    EXPECT_EQ(object_attr_setvalueof(holder, gensym("assoc"), 1, &a), 0);
    EXPECT_EQ(object_attr_getobj(holder, gensym("ownerview")), &held->ob);
    EXPECT_EQ(component()->getOwnerView(), &held->ob);
    EXPECT_NE(object_attr_setvalueof(holder, gensym("ownerview"), 0, nullptr), 0);
}

TEST_F(browserbarholder_test, a_bar_deleted_under_it_leaves_the_view_and_only_a_notice)
{
    // The component is deleted from outside while the holder lives on. The view is detached, the
    // holder's deleted flag is set, and later messages must not reach the component.
    make_holder();
    object_method(holder, gensym("vis"));
    frame->setBrowserBarVisible(false); // deletes the bar and what it holds
    EXPECT_EQ(browserArea.getParentComponent(), nullptr);
    EXPECT_EQ(reinterpret_cast<t_browserbarholder *>(holder)->deleted, 1);
    zov_test::console_capture console;
    object_method(holder, gensym("invis"));
    EXPECT_EQ(console.texts(), std::vector<std::string>{"BBH invis caught deletingfromcomponent"});
    // Filled with -1 so that an untouched width shows getrect wrote nothing.
    t_rect r{-1, -1, -1, -1};
    object_method(holder, gensym("getrect"), &r);
    EXPECT_EQ(r.width, -1);
}

TEST_F(browserbarholder_test, freeing_gives_the_view_back_and_takes_the_component_away)
{
    make_holder();
    BrowserBarHolderComponent *c = component();
    // Checked beforehand, so that the zero after the free is a real change.
    ASSERT_EQ(frame->getBrowserBar()->getNumChildComponents(), 1);
    ASSERT_EQ(browserArea.getParentComponent(), c);
    object_free(holder);
    // Keeps TearDown from freeing the holder a second time. The pointer c is stale from here on
    // too.
    holder = nullptr;
    EXPECT_EQ(browserArea.getParentComponent(), nullptr);
    EXPECT_EQ(frame->getBrowserBar()->getNumChildComponents(), 0);
}

} // namespace
