// Typing into an object box of an unlocked view with real X events: the
// double click opens the box's editor, the typed text and Return make the
// object, and typing again makes it anew with the new text.
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher_internal.h"
#include "support/message_loop_wait.h"
#include "support/net_helpers.h"
#include "support/patcher_fixture.h"
#include "ui/newobj/jnewobj.h"
#include "zov/jbox.h"
#include "zov/outlet.h"
#include "zov/jpatcher_api.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Runs xdotool with the arguments while the message loop goes on.
void xdotool(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The program runs as a separate process, and a wait result of -1 is taken as still running.
    // The message loop is pumped between waits, so the window can handle the events while they are
    // still being sent.
    zov_test::child_process child(argv);
    while (child.wait(100) == -1)
        zov_test::pump_for(10);
}

// "tnports": an outlet for each argument.
void *tnports_new(t_symbol *, long argc, t_atom *)
{
    auto *x = static_cast<t_object *>(object_alloc(class_findbyname(_sym_box, S("tnports"))));
    // The arguments' values are ignored and only their number counts: "tnports a b" gives two
    // outlets. This lets a test see from outside which text the object was made from.
    for (long i = 0; i < argc; ++i)
        outlet_append(x, nullptr, nullptr);
    return x;
}

// Each test gets an empty unlocked patcher. The view is created only by show(), so a test can put
// boxes in the patcher first.
class newobj_typing_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        jnewobj_initclass();
        // Registered once for the suite, before any typed text can name the class.
        class_register(_sym_box, class_new("tnports", fn_cast<method>(tnports_new), nullptr, sizeof(t_object),
                                           nullptr, ATOM_VARARGS, 0));
    }
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without a display.
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the tests under scripts/with-display";
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        object_attr_setlong(patcher, _sym_locked, 0);
    }
    void TearDown() override
    {
        // Set only if show() ran. The window leaves the desktop before its view is freed, and the
        // view goes before the patcher it shows.
        if (view) {
            view->patchercomponent->removeFromDesktop();
            object_free(view);
        }
        object_free(patcher);
    }
    // Puts a view of the patcher on the desktop as a 240 by 120 window and asks for the focus. The
    // focus may arrive later, so callers pump the message loop until the window has it before they
    // type.
    PatcherComponent *show()
    {
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, S(""));
        view = static_cast<t_patcherview *>(object_new_typed(_sym_nobox, S("patcherview"), 2, av));
        PatcherComponent *c = view->patchercomponent;
        patcherview_set_visible(&view->ob, 1);
        c->setBounds(40, 40, 240, 120);
        c->addToDesktop(0);
        c->setVisible(true);
        c->getPeer()->grabFocus();
        return c;
    }
    // An empty object box at 10 10.
    t_object *empty_box()
    {
        t_dictionary *d = zov_test::box_dictionary({{"zovclass", "newobj"}, {"patching_rect", "10 10 90 22"}});
        t_object *b = newobject_fromdictionary(patcher, d);
        object_free(d);
        return b;
    }
    // Returns null unless the patcher holds exactly one box. Tests call it again after each
    // change, since typing may put a different box in the old one's place.
    t_object *only_box() const
    {
        t_jpatcher *p = jpatcher_cast(patcher);
        return p && linklist_getsize(p->p_boxes) == 1 ? static_cast<t_object *>(linklist_getindex(p->p_boxes, 0))
                                                      : nullptr;
    }
    // The class name of the object inside the only box, or an empty string while there is no such
    // box or it holds no object. That makes it usable as a condition to wait on.
    std::string hosted() const
    {
        t_object *b = only_box();
        t_object *o = b ? jbox_get_object(b) : nullptr;
        return o ? object_classname(o)->s_name : "";
    }
    // Double-clicks the box and types the text, then Return.
    void type_into(PatcherComponent *pc, t_object *box, const std::string &text)
    {
        // The point 20 20 lies inside the box, which starts at 10 10 and measures 90 by 22.
        // xdotool needs it in screen coordinates.
        const juce::Point<int> at = pc->localPointToGlobal(juce::Point<int>(20, 20));
        xdotool({"mousemove", std::to_string(at.x), std::to_string(at.y)});
        xdotool({"click", "--repeat", "2", "--delay", "60", "1"});
        // Keys sent before the editor is open would not reach the box, so the typing waits for it.
        ASSERT_TRUE(zov_test::pump_until([&] { return pc->getEditBox() == box; }, 5000)) << "the editor opened";
        // Selects the text already in the editor, so that retyping replaces it instead of adding
        // to it.
        xdotool({"key", "ctrl+a"});
        xdotool({"type", "--delay", "20", text});
        xdotool({"key", "Return"});
    }

    t_object *patcher = nullptr;
    t_patcherview *view = nullptr;
};

TEST_F(newobj_typing_test, typed_text_makes_the_object_and_typing_again_makes_it_anew)
{
    t_object *b = empty_box();
    ASSERT_NE(b, nullptr);
    PatcherComponent *pc = show();
    ASSERT_TRUE(zov_test::pump_until([&] { return pc->getPeer() && pc->getPeer()->isFocused(); }, 5000));

    type_into(pc, b, "tnports a b");
    ASSERT_TRUE(zov_test::pump_until([&] { return hosted() == "tnports"; }, 5000)) << hosted();
    EXPECT_EQ(jbox_numoutlets(reinterpret_cast<t_jbox *>(only_box())), 2);

    // The box is looked up afresh; `b` is not used again after the first typing.
    type_into(pc, only_box(), "tnports a b c");
    // The class name is the same before and after, so only the third outlet shows that the object
    // was made anew.
    ASSERT_TRUE(zov_test::pump_until([&] { return jbox_numoutlets(reinterpret_cast<t_jbox *>(only_box())) == 3; },
                                     5000));
    EXPECT_EQ(hosted(), "tnports");
}

// Typing the name of an interface class makes a box of that class in the
// object box's place, whatever case the name is typed in.
TEST_F(newobj_typing_test, a_typed_interface_class_name_makes_a_box_of_that_class)
{
    zov_test::test_box_class("tntypedui", 0);
    // Each round uses a view and a box of its own and removes both at the end, because only_box()
    // finds nothing when two boxes are there.
    for (const char *typed : {"tntypedui @hint typed", "TnTypedUI @hint typed"}) {
        SCOPED_TRACE(typed);
        t_object *b = empty_box();
        ASSERT_NE(b, nullptr);
        PatcherComponent *pc = show();
        ASSERT_TRUE(zov_test::pump_until([&] { return pc->getPeer() && pc->getPeer()->isFocused(); }, 5000));
        type_into(pc, b, typed);
        // Looks at the class of the box itself, not at an object held inside it. Both spellings
        // must lead to the same lower-case class symbol.
        ASSERT_TRUE(zov_test::pump_until(
            [&] { return only_box() && object_classname(only_box()) == S("tntypedui"); }, 5000));
        EXPECT_EQ(jbox_get_hint(only_box()), S("typed"));
        t_rect r{};
        jbox_get_patching_rect(only_box(), &r);
        // The new box has to stand where the empty object box stood.
        EXPECT_EQ(r.x, 10);
        EXPECT_EQ(r.y, 10);
        view->patchercomponent->removeFromDesktop();
        object_free(view);
        // Cleared so that TearDown does not free the view a second time.
        view = nullptr;
        object_free(only_box());
    }
}

// A double click on the empty canvas makes an object box opened for typing:
// what is typed next goes into it.
TEST_F(newobj_typing_test, a_double_click_on_the_canvas_makes_a_box_that_takes_the_typing)
{
    PatcherComponent *pc = show();
    ASSERT_TRUE(zov_test::pump_until([&] { return pc->getPeer() && pc->getPeer()->isFocused(); }, 5000));
    const juce::Point<int> at = pc->localPointToGlobal(juce::Point<int>(60, 50));
    xdotool({"mousemove", std::to_string(at.x), std::to_string(at.y)});
    xdotool({"click", "--repeat", "2", "--delay", "60", "1"});
    // The patcher was empty before, so the only box must be the one the double click made, and it
    // must already be the one being edited.
    ASSERT_TRUE(zov_test::pump_until([&] { return only_box() && pc->getEditBox() == only_box(); }, 5000));
    xdotool({"type", "--delay", "20", "tnports a"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(zov_test::pump_until([&] { return hosted() == "tnports"; }, 5000)) << hosted();
    EXPECT_EQ(jbox_numoutlets(reinterpret_cast<t_jbox *>(only_box())), 1);
}

}
