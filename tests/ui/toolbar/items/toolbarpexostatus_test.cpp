// The export status: the export patcher's status and description, clicks
// passed to it, the patcher followed through the view's owner, the icon's
// box, and the quarter turns while it compiles.
#include "tests/ui/toolbar/item_fixture.h"
#include "support/sched_driver.h"
#include "ui/toolbar/items/toolbarpexostatus.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// At file scope because the fake's method gets nothing but the object; SetUp empties it for each
// test.
std::vector<std::string> clicks;

// A logging stand-in of the export compiler's patcher.
struct fake_pexo {
    t_object ob;
    t_atom_long compilestatus;
    t_symbol *statusdesc;
    t_atom_long error;
};
void pexo_pexostatus(fake_pexo *) { clicks.push_back("pexostatus"); }

// Both classes get the same fields, attributes and method, so the name alone tells the export
// patcher from the plain one.
t_class *pexo_class(const char *name)
{
    t_class *k = class_new(name, nullptr, nullptr, sizeof(fake_pexo), nullptr, 0, 0);
    class_addattr(k, attr_offset_new("compilestatus", _sym_long, 0, nullptr, nullptr,
                                     offsetof(fake_pexo, compilestatus)));
    class_addattr(k, attr_offset_new("statusdesc", _sym_symbol, 0, nullptr, nullptr, offsetof(fake_pexo, statusdesc)));
    class_addattr(k, attr_offset_new("error", _sym_long, 0, nullptr, nullptr, offsetof(fake_pexo, error)));
    class_addmethod(k, fn_cast<method>(pexo_pexostatus), "pexostatus", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, k);
    return k;
}

class pexostatus_test : public zov_test::toolbar_item_fixture {
protected:
    static void SetUpTestSuite()
    {
        toolbar_item_fixture::SetUpTestSuite();
        toolbarpexostatus_initclass();
        s_pexo = pexo_class("pexopatcher");
        s_plain = pexo_class("pexostatustestplain");
    }
    void SetUp() override
    {
        toolbar_item_fixture::SetUp();
        clicks.clear();
        pexo = make(s_pexo, 2, "2 warnings");
        // The plain patcher has a status and a text of its own, so an item that wrongly read it
        // would show 3 and "not shown" instead of 0 and nothing.
        plain = make(s_plain, 3, "not shown");
    }
    void TearDown() override
    {
        // Both patchers outlive the base teardown, since the view and the item may still refer to
        // them until then.
        toolbar_item_fixture::TearDown();
        object_free(pexo);
        object_free(plain);
    }
    // Writes the fields directly, so no notification goes out; a test that needs the item to hear
    // of a change sets the attribute instead.
    static fake_pexo *make(t_class *c, long status, const char *desc)
    {
        auto *x = static_cast<fake_pexo *>(object_alloc(c));
        x->compilestatus = status;
        x->statusdesc = gensym(desc);
        return x;
    }
    t_object *item()
    {
        return hold("toolbartestpexostatus", "toolbarpexostatus", 120).getControlObject();
    }
    static long status(t_object *o)
    {
        // object_method() returns a pointer-sized value that here carries a number, so it goes
        // through an integer of pointer size before it is narrowed to long.
        return static_cast<long>(reinterpret_cast<t_ptr_int>(object_method(o, gensym("getstatus"))));
    }
    static std::string desc(t_object *o) { return static_cast<t_symbol *>(object_method(o, gensym("getdesc")))->s_name; }

    static inline t_class *s_pexo = nullptr, *s_plain = nullptr;
    fake_pexo *pexo = nullptr, *plain = nullptr;
};

}

TEST_F(pexostatus_test, shows_only_an_export_patcher_owning_the_view)
{
    // Set before the item is made, so this covers the owner found at creation; the later changes
    // go through the attribute and cover the owner heard of by notification.
    view->owner = &plain->ob;
    t_object *x = item();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(status(x), 0);
    EXPECT_EQ(desc(x), "");
    // With no export patcher shown, the click must go nowhere, although the plain patcher has a
    // pexostatus method too.
    object_method(x, gensym("onclick"));
    EXPECT_TRUE(clicks.empty());
    object_attr_setobj(view, _sym_owner, &pexo->ob);
    EXPECT_EQ(status(x), 2);
    EXPECT_EQ(desc(x), "2 warnings");
    object_method(x, gensym("onclick"));
    EXPECT_EQ(clicks, std::vector<std::string>{"pexostatus"});
    // A plain owner afterwards leaves the export patcher shown.
    object_attr_setobj(view, _sym_owner, &plain->ob);
    EXPECT_EQ(status(x), 2);
}

TEST_F(pexostatus_test, the_icon_is_smaller_while_compiling)
{
    // The arguments are the status and the height. Status 1 gives a box of 12, the others one of
    // 15, and each is centred on x 9.5 and half the height: 3.5 + 6 and 2 + 7.5 are both 9.5, 11 +
    // 6 and 9.5 + 7.5 both 17. The icon thus shrinks in place.
    EXPECT_EQ(ToolbarPexoStatusComponent::iconBox(1, 34), juce::Rectangle<float>(3.5f, 11.0f, 12.0f, 12.0f));
    EXPECT_EQ(ToolbarPexoStatusComponent::iconBox(2, 34), juce::Rectangle<float>(2.0f, 9.5f, 15.0f, 15.0f));
    EXPECT_EQ(ToolbarPexoStatusComponent::iconBox(0, 20), juce::Rectangle<float>(2.0f, 2.5f, 15.0f, 15.0f));
}

TEST_F(pexostatus_test, compiling_turns_the_icon_a_quarter_each_half_second)
{
    // The driver moves scheduler time by hand, so the half seconds below pass without waiting. It
    // is set up before the item, whose turning runs on that time.
    zov_test::sched_driver driver;
    view->owner = &pexo->ob;
    auto &holder = hold("toolbartestpexostatus", "toolbarpexostatus", 120);
    auto *c = dynamic_cast<ToolbarPexoStatusComponent *>(holder.getControlComponent());
    ASSERT_NE(c, nullptr);
    // Changed through the attribute, so that the item is notified and starts to turn.
    object_attr_setlong(pexo, gensym("compilestatus"), 1);
    std::vector<int> quarters;
    // Each time lies 1 ms past a multiple of 500, so one more turn has come due at each stop, the
    // first of them almost at once.
    for (double t : {1.0, 501.0, 1001.0, 1501.0, 2001.0}) {
        ASSERT_TRUE(driver.advance(t));
        // The angle is in radians; dividing by a quarter turn and rounding takes out the float
        // error. The fourth turn reads 0 and not 4, so the angle starts over after a full circle.
        quarters.push_back(static_cast<int>(std::lround(c->angle / (M_PI / 2))));
    }
    EXPECT_EQ(quarters, (std::vector<int>{1, 2, 3, 0, 1}));
    // Done compiling: the turning stops.
    object_attr_setlong(pexo, gensym("compilestatus"), 0);
    ASSERT_TRUE(driver.advance(4001.0));
    EXPECT_EQ(static_cast<int>(std::lround(c->angle / (M_PI / 2))), 1);
}
