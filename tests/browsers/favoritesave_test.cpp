// The save-as-favourite popup: its proposed names and serial, the pause
// after the last popup disappeared, and its clean-up.
#include "browsers/favoritesave.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "platform/uiboxes/uiboxes.h"
#include "app/object/zov_object.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes the place of the patcher view the popup reports to, and counts the commandupdate messages
// it gets. The t_object has to be the first member, because the object calls treat a pointer to
// the struct as a pointer to its header.
struct fake_view {
    t_object ob;
    long updates;
};

void fake_commandupdate(fake_view *x)
{
    ++x->updates;
}

t_class *fake_view_class()
{
    // The static local registers the class once, on first use. It has no constructor function,
    // because SetUp makes the instance directly with object_alloc.
    static t_class *c = [] {
        t_class *k = class_new("favoritesavetestview", nullptr, nullptr, sizeof(fake_view), nullptr, 0);
        class_addmethod(k, fn_cast<method>(fake_commandupdate), "commandupdate", 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

// The serial and the time of the last disappearing outlive a popup, so SetUp puts both back for
// each test. TearDown frees the view and the patcher but no popup; the tests send cleanup to the
// ones they open.
class favoritesave_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        zov_patcher_internals_init();
        uiboxes_initclasses();
        favoritesave_initclass();
    }
    void SetUp() override
    {
        // Serial 1 makes the first proposal end in 001. Time 0 is long past, so a popup closed by
        // an earlier test can't keep the next one from opening.
        zov_browsers::favoritesave_reset(1, 0);
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        box = newobject_sprintf(patcher, "@zovclass comment @patching_rect 10 10 50 20");
        ASSERT_NE(box, nullptr);
        atom_setobj(&item, box);
        view = static_cast<fake_view *>(object_alloc(fake_view_class()));
    }
    void TearDown() override
    {
        object_free(view);
        object_free(patcher);
    }
    // Asks for a popup for one box, passed as a count of 1 and a pointer to the item atom. The
    // result is null while the pause after the last popup lasts.
    t_object *open() const
    {
        return static_cast<t_object *>(object_new(_sym_nobox, gensym("favoritesave"), view, nullptr,
                                                  gensym("savefavorite"), reinterpret_cast<void *>(1L), &item));
    }
    // Reads the proposed name through the gettext message; a null text becomes an empty string, so
    // it can be compared.
    static std::string proposal(t_object *popup)
    {
        const char *text = nullptr;
        object_method(popup, gensym("gettext"), &text);
        return text ? text : "";
    }

    t_object *patcher = nullptr;
    t_object *box = nullptr;
    t_atom item{};
    fake_view *view = nullptr;
};

TEST_F(favoritesave_test, proposes_the_first_class_with_a_serial_that_grows_on_every_save)
{
    t_object *popup = open();
    ASSERT_NE(popup, nullptr);
    // The name is made of "snippet-", the class of the first box and the serial padded to three
    // digits.
    EXPECT_EQ(proposal(popup), "snippet-comment001");
    t_symbol *cmd = nullptr;
    long count = 0;
    object_method(popup, gensym("getcmd"), &cmd);
    object_method(popup, gensym("getcount"), &count);
    EXPECT_EQ(cmd, gensym("savefavorite"));
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(static_cast<const char *>(object_method(popup, gensym("savebynamedescriptionstring"))),
                 "Save Snippet");
    EXPECT_STREQ(static_cast<const char *>(object_method(popup, gensym("savebynamesuccessstring"))),
                 "Snippet Saved!");
    // The saving refuses here; the serial grows all the same.
    object_method(popup, gensym("savebynamereturnkey"), "my name");
    EXPECT_EQ(proposal(popup), "snippet-comment002");
    // Losing the focus after the return key doesn't move the serial again: it is still 2 at the
    // end.
    object_method(popup, gensym("savebynamefocuslost"), "my name");
    // Nothing saved: nothing to show in the browser.
    object_method(popup, gensym("editclicked"));
    object_method(popup, gensym("cleanup"));
    // Checked after cleanup, so a second update sent at any point in the popup's life would show.
    EXPECT_EQ(view->updates, 1);
    EXPECT_EQ(zov_browsers::favoritesave_serial(), 2);
}

TEST_F(favoritesave_test, opens_nothing_within_a_second_of_the_last_disappearing)
{
    t_object *popup = open();
    ASSERT_NE(popup, nullptr);
    const juce::int64 now = juce::Time::currentTimeMillis();
    // The time travels as a pointer-sized argument, as untyped messages expect.
    object_method(popup, gensym("disappeartime"), reinterpret_cast<void *>(static_cast<t_ptr_int>(now)));
    object_method(popup, gensym("cleanup"));
    EXPECT_EQ(open(), nullptr);
    // Puts the last disappearing 1500 ms back, past the one-second pause, so the test needn't
    // sleep.
    zov_browsers::favoritesave_reset(1, now - 1500);
    t_object *again = open();
    ASSERT_NE(again, nullptr);
    object_method(again, gensym("cleanup"));
}

}
