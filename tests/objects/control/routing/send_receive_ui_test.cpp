// send and receive in the editor: the context-menu item that makes the
// partner box of the name, 25 pixels right of and below the box, through
// the patcher's view.
#include "core/object/messages/dispatch.h"
#include "objects/control/common/internals.h"
#include "objects/control/routing/send_receive_ui.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/objectspecific_items.h"
#include "support/patcher_boxes.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Each test gets a fresh patcher with a view on it, since the menu item works through the view.
// The classes are installed once, the editor's own before the send and receive additions.
class send_receive_ui_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        zov_internals_init();
        zov_patcher_internals_init();
        // As the editor's start-up installs them.
        send_ui_initclass();
        receive_ui_initclass();
    }
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        // The patcher is unlocked, so that it is in its editing state when the box is made and the
        // item is chosen.
        object_attr_setlong(patcher, _sym_locked, 0);
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, S(""));
        view = static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 2, av));
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override { object_free(patcher); }

    // Each box of the saved patcher: its text and place.
    std::vector<std::string> saved_boxes() const
    {
        // The boxes are read back from a saved copy of the patcher, not from live objects, so the
        // result covers what a document would contain. The copy belongs to this method and is
        // freed after the texts have been turned into strings.
        t_dictionary *d = zov_test::patcher_to_dictionary(patcher);
        std::vector<std::string> out;
        t_dictionary *p = zov_test::dictionary_under(d, "patcher");
        long n = 0;
        t_atom *boxes = nullptr;
        if (p && dictionary_getatoms(p, S("boxes"), &n, &boxes) == ERR_NONE)
            for (long i = 0; i < n; ++i) {
                auto *entry = reinterpret_cast<t_dictionary *>(atom_getobj(boxes + i));
                t_dictionary *box = zov_test::dictionary_under(entry, "box");
                const char *text = nullptr;
                long rc = 0;
                t_atom *rect = nullptr;
                // Entries without a text or with fewer than two rectangle values are skipped,
                // because both values are read below.
                if (!box || dictionary_getstring(box, S("text"), &text) != ERR_NONE ||
                    dictionary_getatoms(box, S("patching_rect"), &rc, &rect) != ERR_NONE || rc < 2)
                    continue;
                // Coordinates are cut to whole numbers, giving for example "s foo @ 40,60".
                out.push_back(std::string(text) + " @ " + std::to_string(static_cast<int>(atom_getfloat(rect))) +
                              "," + std::to_string(static_cast<int>(atom_getfloat(rect + 1))));
            }
        object_free(d);
        // Sorting frees the expected rows from the order in which the patcher saves its boxes:
        // "receive foo" stands before "s foo" although it was made later.
        std::sort(out.begin(), out.end());
        return out;
    }

    t_object *patcher = nullptr;
    t_object *view = nullptr;
};

TEST_F(send_receive_ui_test, the_partner_item_makes_the_partner_box_beside_the_box)
{
    // The original box stands at 40,60, so its partner belongs at 65,85. The partner is made with
    // its full class name even when the box was typed as s or r. A receive without a name has no
    // partner to offer, so its row expects no item and an unchanged patcher.
    const struct {
        const char *text;
        std::vector<std::string> items;
        std::vector<std::string> saved; // after the item is chosen
    } rows[] = {
        {"s foo", {"Create receive foo"}, {"receive foo @ 65,85", "s foo @ 40,60"}},
        {"send foo", {"Create receive foo"}, {"receive foo @ 65,85", "send foo @ 40,60"}},
        {"r bar", {"Create send bar"}, {"r bar @ 40,60", "send bar @ 65,85"}},
        {"receive", {}, {"receive @ 40,60"}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.text);
        // The framework calls SetUp and TearDown once per test, not per row. Calling them here
        // keeps one row's boxes out of the next row's list; the framework's final TearDown frees
        // the last patcher.
        TearDown();
        SetUp();
        t_object *box = newobject_sprintf(patcher, "@zovclass newobj @text \"%s\" @patching_rect 40 60 60 22", r.text);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(zov_test::objectspecific_items(box), r.items);
        if (!r.items.empty())
            object_method(box, S("objectspecific_itemchosen"), nullptr);
        EXPECT_EQ(saved_boxes(), r.saved);
    }
}

}
