// A command line box after "init" in a patcher of its own, headless, with
// helpers that read its buttons and line and press its keys.
#pragma once

#include "ui/console/genericrepl.h"
#include "ui/console/repler.h"
#include "ui/console/repler_history.h"
#include "ui/console/repler_shortcuts.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zov_test {

// Gives each test a new patcher holding one command line box, and a way to drive that box without
// a window. The suite step registers the classes once; SetUp then empties the shared history,
// creates the box and sends it "init", so the button list exists before a test body starts. The
// readers fetch the box's button record again on each call, so they show the state left by the
// last message. A derived fixture with a SetUpTestSuite or SetUp of its own has to call the one
// here.
class repler_fixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        content_box_classes();
        genericrepl_initclass();
        repler_initclass();
    }
    void SetUp() override
    {
        repler_history_clear();
        box = newobject_sprintf(p.patcher(), "@zovclass repler @fontsize 12 @patching_rect 0 0 300 60");
        // A fatal failure in SetUp makes the test framework skip the test body, so the helpers
        // below use the box unchecked.
        ASSERT_NE(box, nullptr);
        object_method(box, gensym("init"), nullptr, 0L, nullptr);
        ASSERT_NE(repler_getshortcuts(box), nullptr);
    }

    const repler_shortcuts &shortcuts() const { return *repler_getshortcuts(box); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const repler_shortcut &sc : shortcuts().list)
            out.push_back(sc.name);
        return out;
    }
    bool has(const char *name) const { return repler_shortcuts_find(shortcuts(), name) >= 0; }
    const repler_shortcut &button(const char *name) const
    {
        // A missing name gives a negative index, which the cast turns into a huge one, so at()
        // throws instead of reading outside the list.
        return shortcuts().list.at(static_cast<size_t>(repler_shortcuts_find(shortcuts(), name)));
    }
    std::string highlighted() const
    {
        const repler_shortcuts &s = shortcuts();
        return s.highlighted < 0 ? "" : s.list[static_cast<size_t>(s.highlighted)].name;
    }
    std::string line() const
    {
        char *text = nullptr;
        object_method(jbox_get_textfield(box), gensym("gettextptr"), &text, nullptr);
        return text ? text : "";
    }
    void type(const char *text) const { object_method(jbox_get_textfield(box), gensym("settext"), text); }
    // A point inside the named button.
    t_pt centre(const char *name) const
    {
        // The rectangle is left, top, width, height: {15, 12, 12, 14} gives the point 21, 19.
        const double *r = button(name).rect;
        return {r[0] + r[2] / 2, r[1] + r[3] / 2};
    }
    // A pointer message as the box's view sends it: called directly, with
    // the point by value.
    void mouse(const char *message, t_pt pt, long modifiers = 0, t_object *view = nullptr) const
    {
        method m = object_method_direct_getmethod(box, gensym(message));
        // This ends the helper but not the calling test, which goes on to its own checks.
        ASSERT_NE(m, nullptr) << message;
        fn_cast<void (*)(void *, t_object *, t_pt, long)>(m)(object_method_direct_getobject(box, gensym(message)),
                                                             view, pt, modifiers);
    }
    void click(const char *name, long modifiers = 0) const { mouse("mousedown", centre(name), modifiers); }

    patcher_fixture p;
    // Goes with the patcher p, so no TearDown frees it.
    t_object *box = nullptr;
};

}
