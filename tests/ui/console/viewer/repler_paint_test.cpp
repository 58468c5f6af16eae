// What the command line box draws: background, rounded frame, prompt, text
// and icon buttons with lines between them, the highlighted one in the
// theme's colour for it or else darkened.
#include "tests/graphics/draw/draw_fixture.h"
#include "tests/graphics/draw/golden_compare.h"

#include "app/object/zov_handlers.h"
#include "support/canvas_view.h"
#include "support/shipped_icons.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "ui/console/genericrepl.h"
#include "ui/console/repler.h"
#include "ui/console/repler_shortcuts.h"
#include "ui/console/viewer/repler_geometry.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/hashtab.h"
#include "zov/jcolor.h"
#include "zov/jtextfield_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A global target that asks for the "minus.svg" icon button.
struct icon_target {
    // The header is the first member, so the pointer from object_alloc can be used both as a
    // t_object and as an icon_target.
    t_object ob;
};

// Hands the key back as the button's name, which is why a target stored under "less" can later be
// looked up by that name. The last argument is left as it came.
void icon_getshortcutinfo(icon_target *, t_symbol *key, t_symbol **name, t_symbol **icon, t_symbol **label, long *)
{
    *name = key;
    *icon = gensym("minus.svg");
    *label = gensym("Less");
}

// Registers the classes once for the suite. Each test then gets a fresh target and a box with the
// text buttons "foo" and "bar" beside the icon button "less".
class repler_paint_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::copy_icons_beside_program("app/data/icons", {"minus.svg", "plus.svg"});
        zov_test::draw_init();
        zov_test::content_box_classes();
        jcolor_initclass();
        genericrepl_initclass();
        repler_initclass();
        zov_test::register_svg_format();
        // The class has no new or free method; SetUp makes its objects with object_alloc from the
        // pointer kept in s_icon_class.
        t_class *c = class_new("replpainticon", nullptr, nullptr, sizeof(icon_target), nullptr, 0);
        class_addmethod(c, fn_cast<method>(icon_getshortcutinfo), "getshortcutinfo", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
        s_icon_class = c;
    }
    void SetUp() override
    {
        // The target is in the table before the box exists, so it is there whenever the box comes
        // to read the table.
        target = static_cast<t_object *>(object_alloc(s_icon_class));
        hashtab_store(global(), gensym("less"), target);
        box = newobject_sprintf(p.patcher(), "@zovclass repler @fontsize 12 @patching_rect 0 0 320 60");
        ASSERT_NE(box, nullptr);
        object_method(box, gensym("init"), nullptr, 0L, nullptr);
        // Fixed colours keep the pixel checks independent of the theme: 0.882 * 255 is 224.9, the
        // 225 expected of the background below.
        colour("bgcolor", {0.882, 0.882, 0.882, 1});
        colour("textcolor", {0.18, 0.18, 0.18, 1});
        colour("buttoncolor", {0.18, 0.18, 0.18, 1});
        colour("framecolor", {0.541, 0.541, 0.541, 1});
        for (const char *name : {"foo", "bar"}) {
            t_atom a;
            atom_setsym(&a, gensym(name));
            object_method_typed(box, gensym("add"), 1, &a, nullptr);
        }
        object_method(box, gensym("resized"));
    }
    void TearDown() override
    {
        // The key goes before the object, so the table never holds a freed pointer.
        hashtab_chuckkey(global(), gensym("less"));
        object_free(target);
    }
    // The table hangs on the symbol's s_thing, which must be bound by the time SetUp stores into
    // it.
    static t_hashtab *global() { return static_cast<t_hashtab *>(gensym("##repler_globaltargets##")->s_thing); }
    // Needs exactly four values, since the count passed on is fixed at 4.
    void colour(const char *name, std::vector<double> rgba) const
    {
        object_attr_setdouble_array(box, gensym(name), 4, rgba.data());
    }
    // Clicks one pixel inside the button's left edge at half its height: a rectangle {18, 40, 20,
    // 14} gives the point (19, 47). An unknown name makes at() throw, as the negative index
    // becomes a huge size_t.
    void highlight(const char *name) const
    {
        const repler_shortcuts *s = repler_getshortcuts(box);
        const double *r = s->list.at(static_cast<size_t>(repler_shortcuts_find(*s, name))).rect;
        // The point is a struct passed by value, which object_method's pointer-sized arguments
        // cannot carry, so the method is fetched and called with its real signature.
        method m = object_method_direct_getmethod(box, gensym("mousedown"));
        fn_cast<void (*)(void *, t_object *, t_pt, long)>(m)(box, nullptr, t_pt{r[0] + 1, r[1] + r[3] / 2}, 0);
    }
    // Points into the box's own list, so use it before that list changes.
    const double *rect(const char *name) const
    {
        const repler_shortcuts *s = repler_getshortcuts(box);
        return s->list.at(static_cast<size_t>(repler_shortcuts_find(*s, name))).rect;
    }
    double height() const
    {
        double h = 0;
        object_method(box, gensym("getheight"), &h);
        return h;
    }
    // The box painted through a view that only gives the context.
    void paint(zov_test::canvas &c) const
    {
        zov_test::canvas_view *v = zov_test::canvas_view_new(c.g);
        object_method(box, gensym("paint"), v);
        object_free(v);
    }
    // Pixels of the button's rectangle for which pred holds.
    template <class Pred>
    static int count_in(const zov_test::canvas &c, const double *r, Pred pred)
    {
        // Edges are truncated and the far ones excluded: x 18.7 with width 20 covers columns 18 to
        // 37.
        int n = 0;
        for (int y = int(r[1]); y < int(r[1] + r[3]); ++y)
            for (int x = int(r[0]); x < int(r[0] + r[2]); ++x)
                n += pred(c.at(x, y));
        return n;
    }

    static inline t_class *s_icon_class = nullptr;
    zov_test::patcher_fixture p;
    t_object *box = nullptr;
    t_object *target = nullptr;
};

// The theme colour used below is about (211, 84, 0) and passes; the button grey of 46 fails on red
// and the background of 225 fails on blue.
bool orange(juce::Colour c)
{
    return c.getRed() > 150 && c.getBlue() < 80;
}

// Reads green alone, which is enough to compare greys. An empty rectangle gives 255.
int darkest(const zov_test::canvas &c, const double *r)
{
    int least = 255;
    for (int y = int(r[1]); y < int(r[1] + r[3]); ++y)
        for (int x = int(r[0]); x < int(r[0] + r[2]); ++x)
            least = std::min<int>(least, c.at(x, y).getGreen());
    return least;
}

TEST_F(repler_paint_test, a_command_line_with_a_highlighted_button)
{
    ASSERT_GE(repler_shortcuts_find(*repler_getshortcuts(box), "less"), 0) << "the icon button";
    const int w = 320, h = static_cast<int>(height());
    // The box gets the size of the canvas, so the picture holds all of it. The temporary vector
    // lives until the call returns.
    object_attr_setdouble_array(box, gensym("patching_rect"), 4, std::vector<double>{0, 0, 320, double(h)}.data());
    highlight("foo");

    // Without the theme's colour the highlighted button is the button colour darkened.
    {
        // This part has to run first, because the colour registered below is not taken away again.
        zov_test::canvas plain(w, h);
        paint(plain);
        EXPECT_EQ(count_in(plain, rect("foo"), orange), 0);
        EXPECT_LT(darkest(plain, rect("foo")), darkest(plain, rect("bar")));
        EXPECT_NEAR(plain.at(1, 1).getGreen(), 225, 1) << "the background";
        EXPECT_EQ(plain.alpha(1, 1), 255);
    }

    const t_jrgba active{0.827, 0.329, 0.0, 1.0};
    jcolor_new(gensym("toolbar_active_unique"), &active, nullptr, 0, "Edited Item", "Toolbars", nullptr);
    zov_test::canvas c(w, h);
    paint(c);
    EXPECT_GT(count_in(c, rect("foo"), orange), 0);
    EXPECT_EQ(count_in(c, rect("bar"), orange), 0);
    // The background's green is 225, so a value below 120 comes from something drawn over it.
    EXPECT_GT(count_in(c, rect("less"), [](juce::Colour p) { return p.getGreen() < 120; }), 0) << "the icon";
    zov_test::expect_matches_golden(c.surface->image, zov_test::source_folder("tests/ui/console/viewer/golden"),
                                    "command_line_highlighted");
}

TEST_F(repler_paint_test, the_prompt_and_buttons_are_measured_in_lato)
{
    double left = 0, top = 0, right = 0, bottom = 0;
    textfield_get_textmargins(jbox_get_textfield(box), &left, &top, &right, &bottom);
    EXPECT_NEAR(left, 2.75 * repler_textwidth("Lato", 15.6, ">"), 1e-9) << "the prompt at 1.3 times 12";
    EXPECT_NEAR(top, repler_lineheight("Lato", 12) + 20, 1e-9);
    EXPECT_EQ(right, 7);
    EXPECT_EQ(bottom, 12);
    // This equals the text margins plus one Arial line: the top margin is a Lato line + 20 and the
    // bottom one 12. With lines of 14 and 15 pixels that is 14 + 10 + 15 + 10 + 12 = 61.
    EXPECT_NEAR(height(), repler_lineheight("Arial", 12) + 10 + repler_lineheight("Lato", 12) + 10 + 12, 1e-9);

    const double em = repler_textwidth("Lato", 12, "M");
    const repler_shortcuts *s = repler_getshortcuts(box);
    ASSERT_GE(s->list.size(), 2u);
    EXPECT_NEAR(s->list[0].rect[0], 1.5 * em, 1e-9);
    EXPECT_NEAR(s->list[0].rect[2], repler_textwidth("Lato", 12, s->list[0].name.c_str()), 1e-9);
    // With an em of 10 and a first button 20 wide, the first starts at 15 and the second at 15 +
    // 20 + 15 = 50.
    EXPECT_NEAR(s->list[1].rect[0], s->list[0].rect[0] + s->list[0].rect[2] + 1.5 * em, 1e-9);
    EXPECT_EQ(rect("less")[2], rect("less")[3]) << "an icon button is square";
}

}
