/*
 * Drives the colour popup without a real window: wells are created in a jpatcher, the popup is
 * opened with the messages a click would lead to, and mouse messages or notifications are sent
 * straight to its boxes. Results are read back from the well's fill, the popup's text boxes and
 * the notifications a watcher has heard. The palette list, the preferences dictionary and the
 * single shown popup are shared by the whole process, so SetUp puts palettes and preferences back
 * to a known start. The last test registers a patcherview class for the rest of the process, which
 * is why it has to stay last.
 */
#include "graphics/colortools/colorpopup.h"
#include "graphics/colortools/colorpopup_layout.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "graphics/colortools/clickscreen.h"
#include "graphics/colortools/colorpalettes.h"
#include "graphics/colortools/colorpanel.h"
#include "graphics/colortools/colorwell.h"
#include "graphics/colortools/colorwell_component.h"
#include "graphics/colortools/dynamiccolor_menu.h"
#include "graphics/colortools/filldemo.h"
#include "tests/graphics/colortools/popup_fixture.h"
#include "tests/graphics/draw/draw_fixture.h"
#include "app/object/zov_handlers.h"
#include "app/prefs/simple_prefs.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "patcher/styles/dynamiccolor.h"
#include "patcher/styles/fill.h"
#include "platform/uiboxes/uiboxes.h"
#include "support/patcher_fixture.h"
#include "support/temp_home.h"
#include "ui/toolbar/svgcolor.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/path.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zov_colortools;
using zov_test::canvas;

namespace {

// gensym interns its text, so equal names give the same pointer. The tests rely on this when they
// compare symbols with EXPECT_EQ or ==.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Stands for a patcher view while boxes paint: hands out the context.
struct paint_view {
    // The object header has to stay the first member, because the memory from object_alloc is used
    // both as a paint_view and as a plain object.
    t_object ob;
    t_jgraphics *g;
};
t_class *s_view = nullptr;

// Bound to the "jgraphics" message, through which a painting box asks its view for a context. It
// returns whatever paint() stored last, so g has to be set before a box is told to paint.
void *view_jgraphics(paint_view *x)
{
    return x->g;
}

t_symbol *theme_id(int i)
{
    return S(("cptheme_" + std::to_string(i)).c_str());
}

// The tests depend on these values: red grows by 0.2 per index, so theme colour 1 is {0.2, 0.4,
// 0.9, 1}, and "Popup Test" is the category the popup later shows. Both colour arguments are the
// same, so it does not matter which of the two is read.
void make_theme_colours()
{
    jcolor_initclass();
    for (int i = 0; i < 3; ++i) {
        const t_jrgba c{0.2 * i, 0.4, 0.9, 1};
        const std::string label = "Popup " + std::to_string(i);
        jcolor_new(theme_id(i), &c, &c, 0, label.c_str(), "Popup Test", nullptr);
    }
}

// Created by the first suite set-up and kept for the rest of the process. The null test there lets
// the suite be set up again without a second one.
zov_test::temp_home *g_home = nullptr;

class colorpopup_test : public zov_test::draw_test {
protected:
    static void SetUpTestSuite()
    {
        if (!g_home)
            g_home = new zov_test::temp_home;
        zov_test::colorpopup_copy_icons();
        zov_test::draw_init();
        simpleprefs_init();
        zov_test::colorpopup_icons();
    }
    static void TearDownTestSuite() { dynamicpalette_shutdown(); }

    void SetUp() override
    {
        zov_patcher_init();
        // A function-local static runs its initialiser once, so the theme colours and classes are
        // made in the first SetUp, after zov_patcher_init, and not again for later tests.
        static bool classes = [] {
            make_theme_colours();
            zov_test::colorpopup_classes();
            s_view = class_new("cpoptest_view", nullptr, nullptr, sizeof(paint_view), nullptr, 0, 0);
            class_addmethod(s_view, fn_cast<method>(view_jgraphics), "jgraphics", ATOM_PRIVATE, 0);
            return true;
        }();
        (void)classes;
        g_zov_testing_dialogsuppress = 1;
        // Fresh preferences: no stored user palettes, palette 0 current.
        dictionary_deleteentry(simpleprefs_dictionary(), S("userpalettes"));
        // The stored entry is deleted before the list is rebuilt, so colours one test wrote to the
        // preferences cannot turn up in the next.
        colorpalettes_reset();
        colorpalettes_init();
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        watcher = zov_test::popup_observer_new();
    }
    void TearDown() override
    {
        // The watcher is detached from a well before that well is freed, so it holds no attachment
        // to a dead object. The wells go before the patcher they were created in, and the watcher
        // goes once nothing is attached through these wells.
        for (t_colorwell *w : wells) {
            object_detach_byptr(watcher, w);
            object_free(w);
        }
        zov_test::popup_observer_free(watcher);
        object_free(patcher);
        colorpalettes_reset();
    }

    // Creates a well in the test's patcher and hands it to the wells list, which TearDown frees,
    // so a test must not free it itself. The extra attributes come last in the text and may repeat
    // a default: "@color 1 0.5 0 1" replaces the colour given before it. The whole text has to fit
    // in 512 bytes, as snprintf cuts off the rest.
    t_colorwell *make_well(const char *attrs = "")
    {
        char text[512];
        std::snprintf(text, sizeof text,
                      "@zovclass colorwell @patching_rect 10 10 20 20 @color 0.2 0.4 0.6 0.8 @color1 1 0 0 1 "
                      "@color2 0 0 1 1 @captiontext Fill @colorattrname bgcolor %s",
                      attrs);
        // The finished text goes through "%s" so that a percent sign in the attributes is not read
        // as a format.
        auto *w = reinterpret_cast<t_colorwell *>(newobject_sprintf(patcher, "%s", text));
        if (w) {
            object_attach_byptr_register(watcher, w, _sym_box);
            wells.push_back(w);
        }
        return w;
    }
    // What the well's component asks of it on a click, with the owner
    // rectangle a view gives.
    t_colorpopup *open(t_colorwell *w)
    {
        // This message is a toggle: it puts a popup in w->popup, or closes the one already there.
        // Calling open() on a well whose popup is up would therefore close it and return null.
        object_method(w, S("showpopup"));
        auto *x = reinterpret_cast<t_colorpopup *>(w->popup);
        if (x) {
            t_rect r{100, 100, 20, 20};
            // The boxes are built by "show", so members such as palettegrid are to be read after
            // this call. The second argument is the owner's view, none here; the last test passes
            // one.
            object_method(x, S("show"), nullptr, nullptr, &r);
        }
        return x;
    }
    bool heard(const char *what) const { return watcher->has(what); }
    // A missing box and a box with no text both give an empty string. Tests that care whether the
    // box exists check its pointer as well.
    static std::string text_of(t_object *comment)
    {
        t_symbol *s = comment ? object_attr_getsym(comment, S("text")) : nullptr;
        return s ? s->s_name : "";
    }
    static t_rect rect_of(t_object *box)
    {
        t_rect r{};
        jbox_get_patching_rect(box, &r);
        return r;
    }
    // Returns the first palette of that name, or -1 when the list has none. Callers look pages up
    // by name so that they do not depend on their position in the list.
    static long palette_index(const char *name)
    {
        for (long i = 0; i < colorpalettes_count(); ++i)
            if (colorpalettes_name(colorpalettes_get(i)) == S(name))
                return i;
        return -1;
    }
    static bool hidden(t_object *box) { return jbox_get_hidden(box) != 0; }
    // Calls the box's mouse method directly, with a null view and a point relative to the box's
    // own corner, so (2, 2) is just inside its top left whatever its place in the popup.
    static void mouse(t_object *box, const char *what, double px, double py, long modifiers = 0)
    {
        object_method(box, S(what), nullptr, t_pt{px, py}, modifiers);
    }
    // Imitates a swatch box reporting a colour: the notification carries the 11 atoms that
    // colorpalettes_colorinfo fills in. The array is freed as soon as object_notify returns, so a
    // listener has to take what it needs during the call.
    static void notify_colour(t_object *from, const char *what, const t_jrgba &c)
    {
        t_atom av[11];
        colorpalettes_colorinfo(c, S("mix with black"), av);
        t_atomarray *data = atomarray_new(11, av);
        object_notify(from, S(what), data);
        object_free(data);
    }
    // Compares with a small tolerance, since values such as 128/255 pass through conversions and
    // need not come back bit for bit.
    static void expect_colour(const t_jrgba &got, const t_jrgba &want)
    {
        EXPECT_NEAR(got.red, want.red, 1e-6);
        EXPECT_NEAR(got.green, want.green, 1e-6);
        EXPECT_NEAR(got.blue, want.blue, 1e-6);
        EXPECT_NEAR(got.alpha, want.alpha, 1e-6);
    }
    // Paints every shown box of the popup at its place over the background,
    // each into a context of its own as a view does.
    void paint(t_colorpopup *x, canvas &c)
    {
        auto *v = static_cast<paint_view *>(object_alloc(s_view));
        jgraphics_set_source_rgba(c.g, 0.95, 0.95, 0.95, 1);
        // The rectangle is taller than the 312 pixel canvases used below; the context clips it,
        // and the whole canvas gets the background.
        jgraphics_rectangle(c.g, 0, 0, 204, 400);
        jgraphics_fill(c.g);
        juce::Graphics composite(c.surface->image);
        for (t_object *b = jpatcher_get_firstobject(x->patcher); b; b = jbox_get_nextobject(b)) {
            const t_rect r = rect_of(b);
            // Boxes narrower or lower than one pixel are skipped together with the hidden ones, as
            // they have nothing to show in an image of their own.
            if (jbox_get_hidden(b) || r.width < 1 || r.height < 1)
                continue;
            // Sizes are rounded up so that a fractional last row or column still has a pixel to
            // land on.
            canvas box(int(std::ceil(r.width)), int(std::ceil(r.height)));
            v->g = box.g;
            object_method(jbox_get_object(b), S("paint"), v);
            // Boxes are laid over one another in the patcher's list order, so where two overlap
            // the later one covers the earlier.
            composite.drawImageAt(box.surface->image, int(r.x), int(r.y));
        }
        object_free(v);
    }

    t_object *patcher = nullptr;
    zov_test::popup_observer *watcher = nullptr;
    std::vector<t_colorwell *> wells;
};

TEST_F(colorpopup_test, boxes_follow_the_creation_flags)
{
    // The heights follow from the rows present: 247 without a caption (see the caption test
    // below), plus 39 for the caption gives 286, and 26 for each of the gradient and dynamic rows
    // gives 312 and 338.
    const struct {
        const char *attrs;
        bool gradient, dynamic;
        double height;
    } cases[] = {
        {"", false, false, 286},
        {"@isfillattr 1", true, false, 312},
        {"@dynamiccolor_enable 1", false, true, 312},
        {"@isfillattr 1 @dynamiccolor_enable 1", true, true, 338},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.attrs);
        t_colorwell *w = make_well(k.attrs);
        t_colorpopup *x = open(w);
        ASSERT_NE(x, nullptr);
        ASSERT_NE(x->patcher, nullptr);
        EXPECT_EQ(x->hascaption, 1);
        EXPECT_EQ(x->filleditor != nullptr, k.gradient);
        EXPECT_EQ(x->color1icon != nullptr, k.gradient);
        EXPECT_EQ(x->dynamictab != nullptr, k.dynamic);
        EXPECT_EQ(x->dynamicpalette != nullptr, k.dynamic);
        t_rect def{};
        object_attr_get_rect(x->patcher, S("defrect"), &def);
        EXPECT_EQ(def.width, 204);
        EXPECT_EQ(def.height, k.height);
        // The palette block moves down by 39 for the caption, 26 for each extra.
        const double O = 39 + (k.gradient ? 26 : 0) + (k.dynamic ? 26 : 0);
        // With both extra rows O is 39 + 26 + 26 = 91, which puts the grid at 255; the plain well
        // has it at 203.
        EXPECT_EQ(rect_of(x->palettegrid).y, 164 + O);
        EXPECT_EQ(rect_of(x->swatchstrip).x, 3);
        // 3 + 198 = 201 leaves the same margin of 3 on the right of the 204 wide popup.
        EXPECT_EQ(rect_of(x->swatchstrip).width, 198);
        EXPECT_EQ(text_of(x->captionline), "Fill");
        // The hidden patch cords between the swatch boxes.
        EXPECT_NE(jpatcher_getpatchline(x->patcher, x->palettegrid, 0, x->variations, 0), nullptr);
        EXPECT_NE(jpatcher_getpatchline(x->patcher, x->opacityslider, 0, x->palettegrid, 0), nullptr);
        EXPECT_NE(jpatcher_getpatchline(x->patcher, x->variations, 1, x->palettegrid, 0), nullptr);
        EXPECT_TRUE(heard("popupshowing"));
        object_method(w, S("showpopup")); // toggles it closed
        EXPECT_EQ(w->popup, nullptr);
    }
}

TEST_F(colorpopup_test, attribute_line_names_the_style_map_when_it_differs)
{
    t_colorwell *w = make_well("@stylemapname bgfillcolor");
    t_colorpopup *x = open(w);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->attributeline, nullptr);
    EXPECT_EQ(text_of(x->attributeline), "bgcolor (bgfillcolor)");
    // This well has no style map name, so no attribute line is built. Opening its popup also ends
    // the first well's, so the earlier x must not be used after this.
    t_colorwell *plain = make_well();
    x = open(plain);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->attributeline, nullptr);
}

TEST_F(colorpopup_test, a_chosen_grid_colour_reaches_the_well_and_its_observers)
{
    t_colorwell *w = make_well();
    t_colorpopup *x = open(w);
    ASSERT_NE(x, nullptr);
    // Clears what opening the popup caused, so that "colorchange" below can only come from the
    // chosen colour.
    watcher->heard->clear();
    const t_jrgba chosen{0.9, 0.1, 0.3, 0.5};
    notify_colour(x->palettegrid, "colorchosen", chosen);
    expect_colour(w->fill.color, chosen);
    expect_colour(x->color, chosen);
    EXPECT_TRUE(heard("colorchange"));
    EXPECT_EQ(text_of(x->opacityvalue), "50%");
    long ac = 0;
    t_atom *av = nullptr;
    // With a zero count and a null pointer the slider allocates the atoms itself, which makes the
    // caller responsible for freeing them.
    object_method(x->opacityslider, S("getvalueof"), &ac, &av);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getlong(av), 50);
    sysmem_freeptr(av);
    EXPECT_EQ(text_of(x->variationlabel), "mix with black   \xe2\x96\xbe");
    // The colour a variation shows stays a preview: the well keeps its colour.
    notify_colour(x->variations, "coloredited", {0, 0, 0, 1});
    // "colorchosen" commits a colour to the well while "coloredited" does not, so the black sent
    // last must not show up here.
    expect_colour(w->fill.color, chosen);
}

TEST_F(colorpopup_test, a_click_on_a_real_grid_cell_chooses_its_colour)
{
    t_colorwell *w = make_well();
    t_colorpopup *x = open(w);
    ASSERT_NE(x, nullptr);
    // The first host colour page holds colours in every cell.
    const long page = palette_index("Dova Colors 0");
    ASSERT_GE(page, 0);
    // The page is made current in the palette list and also handed to the grid, so the list and
    // the grid agree on what is shown when the click arrives.
    colorpalettes_setcurrent(page);
    object_method(x->palettegrid, S("palette"), colorpalettes_get(page));
    long ac = 0;
    t_atom *av = nullptr;
    dictionary_getatoms(colorpalettes_get(page), S("colors"), &ac, &av);
    // Colours are stored as runs of four floats, red, green, blue and alpha, so the first cell is
    // atoms 0 to 3.
    ASSERT_GE(ac, 4);
    mouse(x->palettegrid, "mousedown", 2, 2);
    expect_colour(w->fill.color,
                  {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)});
}

TEST_F(colorpopup_test, colours_the_popup_pushes_itself_are_not_heard_back)
{
    t_colorwell *w = make_well();
    t_colorpopup *x = open(w);
    ASSERT_NE(x, nullptr);
    // While this flag is set the popup ignores notifications from its own boxes. Without it,
    // setting a box from the popup would come back as if the user had chosen that colour. The well
    // therefore keeps the colour make_well gave it.
    x->updating = 1;
    notify_colour(x->palettegrid, "colorchosen", {1, 1, 0, 1});
    x->updating = 0;
    expect_colour(w->fill.color, {0.2, 0.4, 0.6, 0.8});
}

TEST_F(colorpopup_test, opacity_follows_the_owner_and_the_slider)
{
    t_colorwell *w = make_well();
    t_colorpopup *x = open(w);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(text_of(x->opacityvalue), "80%");
    // A colour set on the well from outside: the popup re-reads it.
    const t_jrgba c{0.1, 0.1, 0.1, 0.25};
    object_attr_setcolor(w, S("color"), &c);
    object_notify(x, S("colorchanged"), nullptr);
    EXPECT_EQ(text_of(x->opacityvalue), "25%");
    // The slider is first set and then made to report "modified"; the popup reads the new value in
    // answer to the notification.
    object_method_long(x->opacityslider, S("set"), 70, nullptr);
    object_notify(x->opacityslider, S("modified"), nullptr);
    EXPECT_EQ(text_of(x->opacityvalue), "70%");
    watcher->heard->clear();
    object_notify(x->opacityslider, S("slider_mousedown"), nullptr);
    object_notify(x->opacityslider, S("slider_mouseup"), nullptr);
    // The whole list is compared, so pressing and releasing the slider has to give exactly this
    // pair in this order, with no colour change between them when the value has not moved.
    EXPECT_EQ(*watcher->heard, (std::vector<std::string>{"colorwell_begintransaction", "colorwell_endtransaction"}));
}

TEST_F(colorpopup_test, the_rainbow_icon_opens_the_colour_panel_and_panel_colours_come_back)
{
    t_colorwell *w = make_well();
    t_colorpopup *x = open(w);
    ASSERT_NE(x, nullptr);
    mouse(x->rainbowicon, "mouseup", 1, 1);
    EXPECT_NE(w->panelproxy, nullptr);
    const t_jrgba c{0.3, 0.6, 0.9, 1};
    // Setting the attribute stands for the colour panel sending a colour. The alpha of 1 also has
    // to move the popup's opacity text from 80% to 100%.
    object_attr_setcolor(w, S("pickercolor"), &c);
    expect_colour(w->fill.color, c);
    EXPECT_EQ(text_of(x->opacityvalue), "100%");
}

TEST_F(colorpopup_test, gradient_parts_edit_their_own_colour_and_the_settings_edit_the_fill)
{
    t_colorwell *w = make_well("@isfillattr 1 @filltype 1");
    t_colorpopup *x = open(w);
    ASSERT_NE(x, nullptr);
    EXPECT_FALSE(hidden(x->color1icon));
    EXPECT_TRUE(hidden(x->filleditor));
    EXPECT_EQ(text_of(x->modelabel), "Gradient   \xe2\x96\xbe");

    mouse(x->color2icon, "mouseup", 1, 1);
    // editedpart says what the palette block acts on: 1 is the gradient's second colour and 2 the
    // gradient settings. The colour chosen next must therefore land in color2 and leave color1
    // red.
    EXPECT_EQ(x->editedpart, 1);
    const t_jrgba chosen{0, 1, 0, 1};
    notify_colour(x->palettegrid, "colorchosen", chosen);
    expect_colour(w->fill.color2, chosen);
    expect_colour(w->fill.color1, {1, 0, 0, 1});

    mouse(x->settingsicon, "mouseup", 1, 1);
    EXPECT_EQ(x->editedpart, 2);
    EXPECT_TRUE(hidden(x->palettegrid));
    EXPECT_TRUE(hidden(x->swatchstrip));
    EXPECT_FALSE(hidden(x->filleditor));
    EXPECT_FALSE(hidden(x->anglelabel));
    // rfind with a start of 0 can match only at the beginning, so this tests the prefix without
    // fixing the angle.
    EXPECT_EQ(text_of(x->anglelabel).rfind("Angle: ", 0), 0u);

    // The editor's fill goes to the well whole.
    t_fillspec fill{};
    // Starting from the well's present fill and changing the angle alone keeps the other fields as
    // they were, so the checks below show the effect of the angle.
    object_method(w, S("get"), &fill);
    fill.angle = 45;
    t_dictionary *d = dictionary_new();
    fillspec_setdictionary(&fill, d);
    t_atom a;
    atom_setobj(&a, d);
    object_attr_setvalueof(x->filleditor, S("bgcolor"), 1, &a);
    object_free(d);
    watcher->heard->clear();
    // The editor's new value reaches the well when the popup hears this notification, so the
    // attribute has to be set first.
    object_notify(x->filleditor, S("fill_dictionary_changed"), nullptr);
    EXPECT_NEAR(w->fill.angle, 45, 1e-6);
    EXPECT_TRUE(heard("colorchange"));
    expect_colour(w->fill.color, {1, 0, 0, 1}); // "updatecolor" carries colour 1
    EXPECT_EQ(text_of(x->anglelabel), "Angle: 45.0\xc2\xb0");
}

TEST_F(colorpopup_test, the_mode_menu_switches_between_colour_and_gradient)
{
    t_colorwell *w = make_well("@isfillattr 1");
    t_colorpopup *x = open(w);
    ASSERT_NE(x, nullptr);
    // The menu's items and the handling of a choice are separate functions, so the test can do
    // both without a menu on screen. A choice is the item's id, counted from 1, and 0 means that
    // nothing was picked.
    auto items = colorpopup_modemenu(x);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].ticked);
    EXPECT_FALSE(items[1].ticked);
    EXPECT_TRUE(hidden(x->color1icon));
    colorpopup_modechoice(x, 0); // dismissed
    EXPECT_EQ(w->fill.gradient, 0);
    colorpopup_modechoice(x, 2);
    EXPECT_EQ(w->fill.gradient, 1);
    EXPECT_FALSE(hidden(x->color1icon));
    EXPECT_TRUE(colorpopup_modemenu(x)[1].ticked);
    colorpopup_modechoice(x, 1);
    EXPECT_EQ(w->fill.gradient, 0);
    EXPECT_TRUE(hidden(x->settingsicon));
}

TEST_F(colorpopup_test, the_variation_menu_lists_the_transforms_and_sets_the_label)
{
    t_colorwell *w = make_well();
    t_colorpopup *x = open(w);
    ASSERT_NE(x, nullptr);
    auto items = colorpopup_variationmenu(x);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "mix with black");
    EXPECT_TRUE(items[0].ticked);
    // Ids count from 1, so 2 is the second transform. With two items 9 is out of range and has to
    // leave both the transform and the label alone.
    colorpopup_variationchoice(x, 2);
    EXPECT_EQ(object_attr_getsym(x->variations, S("transform")), S("mix with white"));
    EXPECT_EQ(text_of(x->variationlabel), "mix with white   \xe2\x96\xbe");
    colorpopup_variationchoice(x, 9); // no such item
    EXPECT_EQ(object_attr_getsym(x->variations, S("transform")), S("mix with white"));
}

TEST_F(colorpopup_test, the_hex_menu_copies_and_pastes)
{
    t_colorwell *w = make_well("@color 1 0.5 0 1");
    t_colorpopup *x = open(w);
    ASSERT_NE(x, nullptr);
    auto items = colorpopup_hexmenu(x, nullptr);
    ASSERT_EQ(items.size(), 4u);
    // Each component is scaled to 255 and rounded: 0.5 gives 127.5, which becomes 128 or hex 80.
    // The alpha is left out of the hex text but is part of the float text.
    EXPECT_EQ(items[0].text, "Copy Hex Value (FF8000)");
    EXPECT_EQ(items[1].text, "Copy Float Values (1.000 0.500 0.000 1.000)");
    EXPECT_EQ(items[2].id, 0);
    std::string copied;
    colorpopup_hexchoice(x, 1, nullptr, &copied);
    EXPECT_EQ(copied, "FF8000");
    colorpopup_hexchoice(x, 2, nullptr, &copied);
    EXPECT_EQ(copied, "1.000 0.500 0.000 1.000");

    // Three floats get an alpha of 1, and values outside 0 to 1 are clamped, so 2 becomes 1 and -1
    // becomes 0. Hex text is read as one number: "fff" is 0x000FFF, which gives red 0, green 15
    // and blue 255, not the white that web shorthand would mean.
    const struct {
        const char *text;
        t_jrgba want;
    } pastes[] = {
        {"1 0.5 0.25", {1, 0.5, 0.25, 1}},
        {"2 -1 0.5 0.7", {1, 0, 0.5, 0.7}},
        {"#ff8000", {1, 128.0 / 255, 0, 1}},
        {"fff", {0, 15.0 / 255, 1, 1}},
    };
    for (const auto &p : pastes) {
        SCOPED_TRACE(p.text);
        colorpopup_hexchoice(x, 3, p.text, nullptr);
        expect_colour(w->fill.color, p.want);
    }
    // Text that is no colour is ignored, so the well still has the result of the last paste in the
    // table.
    colorpopup_hexchoice(x, 3, "no colour", nullptr);
    expect_colour(w->fill.color, {0, 15.0 / 255, 1, 1});
}

TEST_F(colorpopup_test, huge_colour_values_are_cut_to_the_copy_buffer)
{
    t_colorwell *w = make_well("@color 1e30 1e30 1e30 1e30");
    t_colorpopup *x = open(w);
    ASSERT_NE(x, nullptr);
    std::string copied;
    colorpopup_hexchoice(x, 2, nullptr, &copied);
    // With three decimals 1e30 takes 35 characters, so four of them with three spaces would need
    // 143. The text is cut to the buffer, whose last byte holds the terminating zero, hence the
    // minus one.
    EXPECT_EQ(copied.size(), k_colorpopup_textsize - 1);
}

TEST_F(colorpopup_test, the_arrows_step_through_the_palettes_within_the_list)
{
    t_colorwell *w = make_well();
    t_colorpopup *x = open(w);
    ASSERT_NE(x, nullptr);
    // Starting from -1 makes the check for palette 0 fail if the call does not write the index.
    long index = -1;
    colorpalettes_current(&index);
    ASSERT_EQ(index, 0);
    EXPECT_EQ(text_of(x->palettelabel), "user palette 1  \xe2\x96\xbe");
    mouse(x->prevscreen, "mouseup", 1, 1); // before the first: nothing
    colorpalettes_current(&index);
    EXPECT_EQ(index, 0);
    mouse(x->nextscreen, "mouseup", 1, 1);
    colorpalettes_current(&index);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(text_of(x->palettelabel), "user palette 2  \xe2\x96\xbe");
    const long last = colorpalettes_count() - 1;
    // The list is moved without telling the popup. The arrows still stop at the end, since they
    // work from the list's current index.
    colorpalettes_setcurrent(last);
    mouse(x->nextscreen, "mouseup", 1, 1); // past the last: nothing
    colorpalettes_current(&index);
    EXPECT_EQ(index, last);
    mouse(x->prevscreen, "mouseup", 1, 1);
    colorpalettes_current(&index);
    EXPECT_EQ(index, last - 1);
}

TEST_F(colorpopup_test, stored_user_colours_are_written_back_when_the_popup_goes)
{
    const struct {
        const char *palette;
        bool stored;
    } cases[] = {{"user palette 1", true}, {"Style Colors", false}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.palette);
        // The entry is removed in each round, so finding it at the end proves that this round's
        // popup wrote it.
        dictionary_deleteentry(simpleprefs_dictionary(), S("userpalettes"));
        // The palette is made current before the popup opens, so that the popup opens on it.
        colorpalettes_setcurrent(palette_index(k.palette));
        t_colorwell *w = make_well();
        t_colorpopup *x = open(w);
        ASSERT_NE(x, nullptr);
        // An empty cell takes the shown colour.
        mouse(x->palettegrid, "mousedown", 2, 2);
        // The dirty flag decides whether closing writes the preferences. A colour put into a user
        // palette sets it; one put into "Style Colors" does not.
        EXPECT_EQ(x->userpalettesdirty, k.stored);
        object_method(w, S("showpopup"));
        EXPECT_EQ(dictionary_hasentry(simpleprefs_dictionary(), S("userpalettes")), k.stored ? 1 : 0);
    }
}

TEST_F(colorpopup_test, one_popup_at_a_time_and_no_reopening_right_after_closing)
{
    t_colorwell *first = make_well();
    t_colorwell *second = make_well();
    ASSERT_NE(open(first), nullptr);
    t_colorpopup *x = open(second);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(first->popup, nullptr);
    EXPECT_GT(first->popupclosetime, 0);
    EXPECT_EQ(colorpopup_shown(), x);
    // The click that closed it, or one right after, does not open it again.
    {
        // The component's own click path looks at how recently the well's popup closed. This is
        // needed because the click that dismisses a popup may land on the well itself, which would
        // otherwise open it again at once.
        ColorWellComponent clicked(first);
        clicked.showColorPopup();
    }
    EXPECT_EQ(first->popup, nullptr);
    // Shown again, it builds its boxes anew without keeping the old ones.
    t_rect r{300, 300, 20, 20};
    object_method(x, S("show"), nullptr, nullptr, &r);
    EXPECT_EQ(colorpopup_shown(), x);
    ASSERT_NE(x->palettegrid, nullptr);
    // A second "show" replaces the boxes, so the popup's box pointers have to refer to its present
    // patcher. Pointers saved before the call would be stale.
    EXPECT_EQ(jbox_get_patcher(x->palettegrid), x->patcher);
    // A click elsewhere on the screen ends the popup, so x is not touched after this line.
    object_method(x, S("clickinscreen"));
    EXPECT_EQ(second->popup, nullptr);
    EXPECT_EQ(colorpopup_shown(), nullptr);
}

TEST_F(colorpopup_test, the_dynamic_tab_applies_theme_colours_to_the_well)
{
    t_colorwell *w = make_well("@dynamiccolor_enable 1 @isfillattr 1 @dynamiccolor_fillgradient 1");
    t_colorpopup *x = open(w);
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(hidden(x->dynamicpalette));
    // The tab index travels as a pointer-sized argument of the untyped method call, hence the
    // cast; 1 is the dynamic tab and 0 the plain one.
    object_method(x->dynamictab, S("int"), reinterpret_cast<void *>(1));
    EXPECT_EQ(x->dynamicmode, 1);
    // No theme colour chosen yet: the well keeps following its own colour.
    EXPECT_EQ(w->dynamiccolor_on, 0);
    EXPECT_FALSE(hidden(x->dynamicpalette));
    EXPECT_TRUE(hidden(x->palettegrid));
    EXPECT_TRUE(hidden(x->modelabel));

    watcher->heard->clear();
    // "set" selects the theme colour in the palette, and the "selected" notification after it
    // makes the popup apply that selection to the well.
    object_method(x->dynamicpalette, S("set"), theme_id(1));
    object_notify(x->dynamicpalette, S("selected"), nullptr);
    EXPECT_EQ(w->dynamiccolor, theme_id(1));
    EXPECT_EQ(w->dynamiccolor_on, 1);
    EXPECT_TRUE(heard("colorchange_dynamic"));
    // The well's colour meanwhile is the theme colour's value.
    expect_colour(w->fill.color, {0.2, 0.4, 0.9, 1});
    EXPECT_EQ(text_of(x->categorylabel), "Popup Test   \xe2\x96\xbe");

    // Leaving the tab turns the fill into a gradient (creation flag 32).
    object_method(x->dynamictab, S("int"), reinterpret_cast<void *>(0));
    EXPECT_EQ(x->dynamicmode, 0);
    EXPECT_EQ(w->fill.gradient, 1);
    EXPECT_TRUE(hidden(x->dynamicpalette));
    EXPECT_FALSE(hidden(x->color1icon));
}

TEST_F(colorpopup_test, a_well_following_a_theme_colour_opens_on_the_dynamic_tab)
{
    t_colorwell *w = make_well("@dynamiccolor_enable 1");
    // The theme colour is switched on before the popup exists, so this covers the starting tab,
    // not a change to an open popup.
    object_method(w, S("enabledynamiccolor"), theme_id(2), reinterpret_cast<void *>(1));
    t_colorpopup *x = open(w);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->dynamicmode, 1);
    EXPECT_EQ(object_method(x, S("hasdynamiccolor")), theme_id(2));
    EXPECT_EQ(object_attr_getlong(x->dynamictab, S("activetab")), 1);
}

TEST_F(colorpopup_test, a_theme_colour_set_on_the_open_well_refreshes_the_popup)
{
    t_colorwell *w = make_well("@dynamiccolor_enable 1");
    t_colorpopup *x = open(w);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_method(x, S("hasdynamiccolor")), nullptr);
    object_method(x->dynamictab, S("int"), reinterpret_cast<void *>(1));
    // What an inspector row sends the well: colour, theme colour name, on.
    t_atom av[6];
    const t_jrgba c{0.5, 0.5, 0.5, 1};
    // Fills the first four atoms with the colour. The name and the on flag follow at 4 and 5,
    // making the six atoms announced in the call.
    jrgba_to_atoms(&c, av);
    atom_setsym(av + 4, theme_id(0));
    atom_setlong(av + 5, 1);
    object_method(w, S("dynamiccolor"), reinterpret_cast<void *>(6), av);
    EXPECT_EQ(object_method(x, S("hasdynamiccolor")), theme_id(0));
    EXPECT_EQ(x->dynamicname, dynamiccolor_colorname_to_humanname(theme_id(0)));
    EXPECT_EQ(object_attr_getsym(x->dynamicpalette, S("category")), S("Popup Test"));
}

TEST_F(colorpopup_test, painting_shows_the_icons_and_the_palette_grid)
{
    t_colorwell *w = make_well("@isfillattr 1 @filltype 1");
    t_colorpopup *x = open(w);
    ASSERT_NE(x, nullptr);
    const long page = palette_index("Dova Colors 0");
    ASSERT_GE(page, 0);
    object_method(x->palettegrid, S("palette"), colorpalettes_get(page));
    // 312 is the popup's height with a caption and the gradient row, and 204 its fixed width.
    canvas c(204, 312);
    paint(x, c);
    // The background paint() fills with: 0.95 of 255 is about 242, or hex f2.
    const juce::Colour bg(0xfff2f2f2);
    auto differs = [&](const t_rect &r) {
        int n = 0;
        for (int py = int(r.y); py < int(r.y + r.height); ++py)
            for (int px = int(r.x); px < int(r.x + r.width); ++px)
                n += c.at(px, py) != bg;
        return n;
    };
    // The icons are found by name and drawn: the rainbow in its colours.
    EXPECT_GT(differs(rect_of(x->rainbowicon)), 40);
    EXPECT_GT(differs(rect_of(x->color1icon)), 40);
    EXPECT_GT(differs(rect_of(x->settingsicon)), 20);
    // Colour 1 is red inside its frame.
    const t_rect i1 = rect_of(x->color1icon);
    const juce::Colour centre = c.at(int(i1.x + 8), int(i1.y + 8));
    EXPECT_GT(centre.getRed(), 200);
    EXPECT_LT(centre.getGreen(), 60);
    // The grid's first cell has the page's first colour.
    long ac = 0;
    t_atom *av = nullptr;
    dictionary_getatoms(colorpalettes_get(page), S("colors"), &ac, &av);
    const t_rect g = rect_of(x->palettegrid);
    // Six pixels in from the grid's corner is past its frame and inside the first cell. The
    // tolerance of 0.02 is about five steps of an 8-bit channel.
    const juce::Colour cell = c.at(int(g.x + 6), int(g.y + 6));
    EXPECT_NEAR(cell.getFloatRed(), atom_getfloat(av), 0.02);
    EXPECT_NEAR(cell.getFloatGreen(), atom_getfloat(av + 1), 0.02);
    EXPECT_NEAR(cell.getFloatBlue(), atom_getfloat(av + 2), 0.02);

    // The gradient settings hide the palette block: nothing of the grid is drawn.
    mouse(x->settingsicon, "mouseup", 1, 1);
    canvas s(204, 312);
    paint(x, s);
    // With the palette block hidden, the same spot must no longer have the cell's colour.
    EXPECT_NE(s.at(int(g.x + 6), int(g.y + 6)), cell);
}

TEST_F(colorpopup_test, without_caption_the_swatch_strip_sits_beside_the_rainbow_icon)
{
    t_colorwell *w = make_well();
    t_atom av[3];
    atom_setobj(av, w);
    atom_setlong(av + 1, 4);
    atom_setlong(av + 2, 0);
    // Made directly and not through a well's "showpopup", so the test owns this popup and frees it
    // itself.
    auto *x = static_cast<t_colorpopup *>(object_new_typed(_sym_nobox, S("colorpopup"), 3, av));
    ASSERT_NE(x, nullptr);
    t_rect r{100, 100, 20, 20};
    object_method(x, S("show"), nullptr, nullptr, &r);
    EXPECT_EQ(rect_of(x->swatchstrip).x, 30);
    // 30 + 171 = 201, the same right edge as the strip has with a caption, where it starts at 3
    // and is 198 wide.
    EXPECT_EQ(rect_of(x->swatchstrip).width, 171);
    EXPECT_EQ(rect_of(x->rainbowicon).y, 14);
    EXPECT_EQ(x->captionline, nullptr);
    t_rect def{};
    object_attr_get_rect(x->patcher, S("defrect"), &def);
    // 39 less than the 286 of the captioned popup, which is the height of the caption block.
    EXPECT_EQ(def.height, 247);
    object_free(x);
    EXPECT_EQ(colorpopup_shown(), nullptr);
}

// The popup recolours its icons by their exact black and white: each icon
// must hold the colours it is recoloured by.
TEST_F(colorpopup_test, icons_hold_the_colours_the_popup_replaces)
{
    const struct {
        const char *name;
        bool black, white;
    } icons[] = {{"rainbow.svg", false, true}, {"pencil.svg", true, true}, {"cp_rect_fill_frame.svg", true, true}};
    const t_jrgba black{0, 0, 0, 1}, white{1, 1, 1, 1}, marker{0, 1, 0, 1};
    for (const auto &icon : icons) {
        SCOPED_TRACE(icon.name);
        t_jsvg *svg = nullptr;
        jsvg_load_cached(S(icon.name), &svg);
        ASSERT_NE(svg, nullptr);
        // One colour is remapped at a time to a green marker, so any pure green in the picture
        // shows that the icon holds that colour.
        for (const t_jrgba *from : {&black, &white}) {
            void *remap = jsvg_remap_create(svg);
            jsvg_remap_addcolor(remap, from, &marker);
            t_jsvg *out = nullptr;
            jsvg_remap_perform(remap, &out);
            canvas c(32, 32);
            t_rect r{0, 0, 32, 32};
            jgraphics_draw_jsvg(c.g, out, &r, 0, 1);
            int marked = 0;
            // The comparison is exact, so smoothed edge pixels, which are blends, do not count; a
            // colour has to fill whole pixels to be found.
            for (int y = 0; y < 32; ++y)
                for (int px = 0; px < 32; ++px)
                    marked += c.at(px, y) == juce::Colour(0xff00ff00);
            EXPECT_EQ(marked > 0, from == &black ? icon.black : icon.white);
            // The remapped copy belongs to the test and is destroyed here; the icon from
            // jsvg_load_cached belongs to the cache and is left alone.
            jsvg_destroy(out);
            jsvg_remap_destroy(remap);
        }
    }
}

// Stands for the patcher view class: records how the popup made it.
struct fake_view {
    // Has to stay first, as in paint_view. The owner and visible members are reached through
    // attributes registered at their offsets, so the popup sets them by name after the view is
    // made.
    t_object ob;
    t_object *patcher;
    t_symbol *kind;
    t_object *ownerview;
    t_object *owner;
    char visible;
};
t_class *s_fake_view = nullptr;
// Lets the test find the views the popup made. The pointers are not owned, and the list has to be
// cleared once the views are freed.
std::vector<fake_view *> s_views;

// Takes the patcher, the kind of view and a dictionary of options, in that order. Arguments that
// are left out give null members.
void *fake_view_new(t_symbol *, long argc, t_atom *argv)
{
    auto *v = static_cast<fake_view *>(object_alloc(s_fake_view));
    v->patcher = argc > 0 ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
    v->kind = argc > 1 ? atom_getsym(argv + 1) : nullptr;
    // Cleared first, so the member is null when there is no dictionary or it has no such entry.
    v->ownerview = nullptr;
    if (argc > 2)
        dictionary_getobject(static_cast<t_dictionary *>(atom_getobj(argv + 2)), S("ownerview"), &v->ownerview);
    s_views.push_back(v);
    return v;
}

// Put last: once there is a view class every later popup makes a view.
TEST_F(colorpopup_test, zz_the_holder_view_going_invisible_frees_the_popup_and_later_its_patcher)
{
    s_fake_view =
        class_new("patcherview", fn_cast<method>(fake_view_new), nullptr, sizeof(fake_view), nullptr, ATOM_VARARGS, 0);
    class_addattr(s_fake_view, attr_offset_new("owner", _sym_object, 0, nullptr, nullptr,
                                               static_cast<long>(offsetof(fake_view, owner))));
    class_addattr(s_fake_view, attr_offset_new("visible", _sym_char, 0, nullptr, nullptr,
                                               static_cast<long>(offsetof(fake_view, visible))));
    // Registration is what lets the popup find the class by name. It lasts for the rest of the
    // process.
    class_register(_sym_nobox, s_fake_view);

    t_colorwell *w = make_well();
    // The popup just passes this object on, so the patcher can stand for a view.
    t_object *ownerview = patcher;
    object_attr_setobj(w, S("captionview"), ownerview);
    object_method(w, S("showpopup"));
    auto *x = reinterpret_cast<t_colorpopup *>(w->popup);
    ASSERT_NE(x, nullptr);
    t_rect r{100, 100, 20, 20};
    object_method(x, S("show"), nullptr, ownerview, &r);
    ASSERT_EQ(s_views.size(), 1u);
    fake_view *v = s_views.front();
    ASSERT_EQ(x->view, &v->ob);
    EXPECT_EQ(v->patcher, x->patcher);
    EXPECT_EQ(v->kind, S("jpopupholder"));
    EXPECT_EQ(v->ownerview, ownerview);
    EXPECT_EQ(v->owner, &x->ob);
    EXPECT_EQ(v->visible, 1);

    // Both are watched from here on, so that their "free" notifications can be counted below.
    object_attach_byptr_register(watcher, x->patcher, _sym_nobox);
    object_attach_byptr_register(watcher, &v->ob, _sym_nobox);
    watcher->heard->clear();
    // Setting the attribute sends the change notice by which the popup learns that its view was
    // hidden. It ends itself and detaches from the well during this very call.
    object_attr_setchar(&v->ob, S("visible"), 0);
    EXPECT_EQ(w->popup, nullptr);
    EXPECT_EQ(colorpopup_shown(), nullptr);
    EXPECT_GT(w->popupclosetime, 0);
    EXPECT_FALSE(heard("free")); // the patcher outlives the view's notice
    // Freeing the view inside its own notice would destroy an object still in use, so the view and
    // the patcher go later, when the low priority queue runs. That is why no "free" is heard
    // before this line and two are heard after it.
    zov_test::pump_low_priority_queue();
    // The view and then its patcher.
    EXPECT_EQ(std::count(watcher->heard->begin(), watcher->heard->end(), "free"), 2);
    s_views.clear();
}

} // namespace
