// A patcher view following its patcher's mapping mode: the state by kind,
// the overlay, the toolbar buttons' check states and the box it learns for,
// which exists only in a mapping mode.
#include "tests/support/interpose.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/component/patcher_viewport.h"
#include "ui/patcherview/patcherview_internal.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "zov/jmenu.h"
#include "zov/parameter_map.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace patcherview_detail;

namespace {

// Turns mapping on and off and reads the result in the view's state, the overlay, the learning box
// and the check states sent to the menu commands. Those last are caught by a definition of
// jmenu_command_setstate that notes each state in this map, by command name, and passes the call
// on. The map is emptied before each test and again inside the row loop, so that old entries do
// not answer for new ones. Two tests message the view directly, while the third switches the mode
// through the parameter map and expects the views to follow.
std::map<std::string, t_atom_long> s_checks;

}

// Has C linkage and stands outside the anonymous namespace so that its name matches the library's
// symbol and calls land here. The next definition is looked up once and kept.
extern "C" t_zov_err jmenu_command_setstate(t_symbol *message, t_atom_long state)
{
    s_checks[message ? message->s_name : ""] = state;
    static auto next = zov_test::next_definition(&jmenu_command_setstate, "jmenu_command_setstate");
    return next(message, state);
}

namespace {

class view_mapping_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        zov_patcher_internals_init();
    }
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        s_checks.clear();
    }
    void TearDown() override { object_free(patcher); }
    view *make()
    {
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, gensym(""));
        return static_cast<view *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
    }
    void mapping(view *v, long on, const char *kind)
    {
        object_method(&v->ob, gensym("mappingenabled"), reinterpret_cast<void *>(on), gensym(kind), nullptr);
    }
    long enabled(view *v, const char *cmd)
    {
        return reinterpret_cast<t_atom_long>(object_method(&v->ob, gensym("updatecommand"), gensym(cmd)));
    }

    t_object *patcher = nullptr;
};

TEST_F(view_mapping_test, the_state_overlay_and_buttons_follow_the_kind)
{
    view *v = make();
    juce::Component &overlay = v->patchercomponent->getViewport()->getMappingOverlay();
    // The view is not reset between rows, so "key" must also clear the check that "midi" set. The
    // last row separates two rules: an unknown kind leaves the state at 0, but the overlay still
    // shows because mapping is on.
    const struct {
        long on;
        const char *kind;
        long state, midi, key;
        bool shown;
    } rows[] = {
        {1, "midi", 1, 1, 0, true},
        {1, "key", 2, 0, 1, true},
        {0, "", 0, 0, 0, false},
        {1, "other", 0, 0, 0, true},
    };
    for (const auto &r : rows) {
        mapping(v, r.on, r.kind);
        EXPECT_EQ(v->mappingstate, r.state) << r.kind;
        EXPECT_EQ(overlay.isVisible(), r.shown) << r.kind;
        EXPECT_EQ(s_checks["midimap"], r.midi) << r.kind;
        EXPECT_EQ(s_checks["keymap"], r.key) << r.kind;
        // The buttons' enablers answer 1 and set the same check.
        s_checks.clear();
        // The answer is 1 in every row, even with mapping off; the mode shows only in the check
        // state.
        EXPECT_EQ(enabled(v, "midimap"), 1);
        EXPECT_EQ(s_checks["midimap"], r.midi) << r.kind;
    }
    object_free(v);
}

TEST_F(view_mapping_test, the_learning_box_exists_only_in_a_mapping_mode)
{
    t_object *b = newobject_sprintf(patcher, "@zovclass message @patching_rect 10 10 50 20");
    view *v = make();
    // No mode is on yet, so the box is not kept. The same message after "midi" is switched on does
    // keep it.
    object_method(&v->ob, gensym("setlearningfocusbox"), b);
    EXPECT_EQ(object_method(&v->ob, gensym("getlearningfocusbox")), nullptr);
    mapping(v, 1, "midi");
    object_method(&v->ob, gensym("setlearningfocusbox"), b);
    EXPECT_EQ(object_method(&v->ob, gensym("getlearningfocusbox")), b);
    // Leaving the mode forgets it.
    mapping(v, 0, "");
    EXPECT_EQ(object_method(&v->ob, gensym("getlearningfocusbox")), nullptr);
    EXPECT_EQ(v->patchercomponent->getLearningFocusBox(), nullptr);
    object_free(v);
}

TEST_F(view_mapping_test, a_view_made_in_a_mapping_mode_takes_it)
{
    // The table learns of the mode through its first view.
    view *first = make();
    // A result of 0 is success. The call names the patcher and no view, so the state 2 has to
    // reach the first view from the table.
    ASSERT_EQ(parameter_map_mappingenabled(patcher, gensym("key"), 1), 0);
    EXPECT_EQ(first->mappingstate, 2);
    // This view is made after the switch and is sent no mapping message by the test, so it must
    // pick up state 2 while it is being made.
    view *second = make();
    EXPECT_EQ(second->mappingstate, 2);
    ParameterMappingOverlay &overlay = second->patchercomponent->getViewport()->getMappingOverlay();
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_EQ(overlay.getMappingKind(), gensym("key"));
    ASSERT_EQ(parameter_map_mappingenabled(patcher, gensym("key"), 0), 0);
    EXPECT_EQ(second->mappingstate, 0);
    object_free(second);
    object_free(first);
}

}
