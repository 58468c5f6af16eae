/*
 * Runs the colour popup of an owner object: a small patcher of swatches, sliders, palettes and
 * labels, normally shown in a view of its own. Creation reads the owner's colours and the option
 * flags, showing builds and wires the boxes, and from then on colorpopup_notify takes in what the
 * boxes, the view and the owner report. A picked colour travels along patch cords to the palette
 * grid, whose notification leads to take_color and so to the owner; show_color carries colours the
 * other way, into the boxes. The flags updating, filldictbusy and tabguard keep these two
 * directions from setting each other off. Hiding the view ends the popup.
 */
#include "graphics/colortools/colorpopup.h"

#include "graphics/colortools/colorpalettes.h"
#include "graphics/colortools/colorpopup_layout.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "patcher/styles/dynamiccolor.h"
#include "patcher/styles/fill.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/clipboard.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jgraphics.h"
#include "zov/jinput.h"
#include "zov/jpatcher_api.h"
#include "zov/jpopupmenu.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systemfont.h"
#include "zov/tokenizer.h"
#include "zov/utils.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

using zov_colortools::palette_menu_item;

namespace {

t_class *s_class = nullptr;
// The popup now on show, or null. colorpopup_show frees another popup found here, and
// colorpopup_free clears it when its own popup goes.
t_colorpopup *s_shown = nullptr;
// The copied float values; colour attributes are unclamped, so the text is cut.
char s_floatvalues[zov_colortools::k_colorpopup_textsize];

const char *const k_suffix = "  \xe2\x96\xbe"; // two spaces and U+25BE
const char *const k_down = "\xe2\x96\xbc";     // U+25BC
const char *const k_up = "\xe2\x96\xb2";       // U+25B2
const char *const k_degree = "\xc2\xb0";

t_symbol *S(const char *s)
{
    return gensym(s);
}

t_symbol *empty()
{
    return S("");
}

// Both conditions count: an owner may report a nonzero filltype although this popup was opened
// without the gradient option, and then the single colour is the one edited.
bool gradient(const t_colorpopup *x)
{
    return x->hasgradient && x->filltype;
}

// Starts from opaque black, and drops the second colour that jcolor_getcolor gives.
t_jrgba theme(const char *id)
{
    t_jrgba c{0, 0, 0, 1}, off{};
    jcolor_getcolor(S(id), &c, &off);
    return c;
}

void hide(t_object *box, bool hidden)
{
    if (box)
        jbox_set_hidden(box, hidden ? 1 : 0);
}

void set_text(t_object *label, const char *text)
{
    if (!label)
        return;
    t_atom a;
    atom_setsym(&a, S(text));
    object_method_typed(label, S("set"), 1, &a, nullptr);
}

void set_owner_color(t_colorpopup *x, const char *attr, const t_jrgba &c)
{
    if (x->owner)
        object_attr_setcolor(x->owner, S(attr), &c);
}

// Sets the owner's colour attribute and tells it "updatecolor", without
// hearing the notifications that come back.
void push_to_owner(t_colorpopup *x, const char *attr, t_jrgba c)
{
    // The old value is put back instead of 0, so a push made while updating was already set does
    // not lift the caller's guard. The colour comes by value because the owner gets a pointer to
    // it that is not const.
    const char saved = x->updating;
    x->updating = 1;
    set_owner_color(x, attr, c);
    if (x->owner)
        object_method(x->owner, S("updatecolor"), &c);
    x->updating = saved;
}

// Shows alpha on the slider, which has 101 steps for 0 to 100, and as text. The percentage is cut,
// not rounded: 0.5 shows 50% and 0.999 shows 99%.
void set_opacity(t_colorpopup *x, double alpha)
{
    const long percent = static_cast<long>(alpha * 100);
    if (x->opacityslider)
        object_method_long(x->opacityslider, S("set"), percent, nullptr);
    char text[32];
    std::snprintf(text, sizeof text, "%ld%%", percent);
    set_text(x->opacityvalue, text);
}

// The name of the transform chosen in the variations box. The fallback covers a box that is
// missing or has no name to give, so callers never get null or an empty symbol.
t_symbol *transform_of(t_colorpopup *x)
{
    t_symbol *t = x->variations ? object_attr_getsym(x->variations, S("transform")) : nullptr;
    return t && *t->s_name ? t : S("mix with black");
}

void set_variation_label(t_colorpopup *x)
{
    char text[256];
    std::snprintf(text, sizeof text, "%s %s", transform_of(x)->s_name, k_suffix);
    set_text(x->variationlabel, text);
}

// Puts the colour into the swatch boxes, the slider and the grid.
void show_color(t_colorpopup *x, const t_jrgba &c)
{
    // Nothing is shown while the gradient settings are the edited part, or while an update is
    // under way. This return also means updating is 0 below, so it can simply be cleared at the
    // end.
    if (x->updating || x->editedpart == 2)
        return;
    t_atom info[11];
    zov_colortools::colorpalettes_colorinfo(c, transform_of(x), info);
    // The boxes answer a new colour with notifications. With updating set, those from the grid do
    // not reach take_color and those from the variations end at the test above; otherwise a colour
    // that is merely displayed would be written to the owner as if picked.
    x->updating = 1;
    for (t_object *box : {x->swatchstrip, x->swatchfield, x->variations})
        if (box)
            object_method_typed(box, S("colorinfo"), 11, info, nullptr);
    set_opacity(x, c.alpha);
    if (x->palettegrid) {
        t_atom f;
        // The grid takes its opacity as a percentage, so alpha 0.5 is sent as 50.0, ahead of the
        // colour itself.
        atom_setfloat(&f, c.alpha * 100);
        object_method_typed(x->palettegrid, S("float"), 1, &f, nullptr);
        object_method_typed(x->palettegrid, S("colorinfo"), 11, info, nullptr);
    }
    x->updating = 0;
}

void show_edited(t_colorpopup *x)
{
    show_color(x, zov_colortools::colorpopup_editedcolor(x));
}

void recolor_icon(t_object *icon, const t_jrgba &color, const t_jrgba *frame)
{
    if (!icon)
        return;
    // Earlier remaps are cleared before the new ones are set. Eight atoms make one remap, the
    // colour to replace and then its replacement: black turns into color and, when a frame is
    // given, white into the frame.
    object_method_typed(icon, S("clear"), 0, nullptr, nullptr);
    t_atom av[8];
    const t_jrgba black{0, 0, 0, 1}, white{1, 1, 1, 1};
    jrgba_to_atoms(&black, av);
    jrgba_to_atoms(&color, av + 4);
    object_method_typed(icon, S("remap_off"), 8, av, nullptr);
    if (frame) {
        jrgba_to_atoms(&white, av);
        jrgba_to_atoms(frame, av + 4);
        object_method_typed(icon, S("remap_off"), 8, av, nullptr);
    }
}

// Here black is the id of the theme colour that replaces the icon's black. White becomes the
// popup's background colour, so the icon's light parts blend into it.
void recolor_settings(t_colorpopup *x, const char *black)
{
    const t_jrgba bg = theme("formatpalette_background");
    recolor_icon(x->settingsicon, theme(black), &bg);
}

// The colour taken from the swatches: previewed on the owner.
void take_color(t_colorpopup *x, const t_jrgba &c)
{
    // The picked colour goes to the part being edited: color1, color2 or, without a gradient, the
    // single colour. The local copy, the icon and the owner's attribute are brought into line
    // together.
    set_variation_label(x);
    if (gradient(x)) {
        const t_jrgba frame = theme("toolbar_active_unique");
        if (x->editedpart == 1) {
            x->color2 = c;
            recolor_icon(x->color2icon, c, &frame);
            push_to_owner(x, "color2", c);
        } else if (x->editedpart == 0) {
            x->color1 = c;
            recolor_icon(x->color1icon, c, &frame);
            push_to_owner(x, "color1", c);
        }
    } else {
        // The owner's change of "color" can come back through colorpopup_notify while x->color
        // still holds the old value, and then the old opacity is displayed. The set_opacity at the
        // end puts the new one in place.
        push_to_owner(x, "color", c);
        x->color = c;
    }
    set_opacity(x, c.alpha);
}

// Reads the colour out of a box's atom array. Atoms 0 to 3 hold one colour and 4 to 7 the second,
// which is the one taken, so fewer than eight atoms are refused and c is left as it was.
bool colorinfo_result(void *data, t_jrgba *c)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (!data || atomarray_getatoms(static_cast<t_atomarray *>(data), &ac, &av) || ac < 8)
        return false;
    return atoms_to_jrgba(4, av + 4, c) == ERR_NONE;
}

// Brings the mode label and the gradient icons in line with filltype, dynamicmode and editedpart.
// In theme-colour mode the whole row is hidden; with a plain fill the label stays and the icons
// go.
void update_toolbar(t_colorpopup *x)
{
    if (!x->hasgradient)
        return;
    char label[zov_colortools::k_colorpopup_textsize];
    zov_colortools::colorpopup_modelabel(x->filltype != 0, k_suffix, label, sizeof label);
    set_text(x->modelabel, label);
    const bool iconshidden = x->dynamicmode || !x->filltype;
    for (t_object *icon : {x->color1icon, x->color2icon, x->settingsicon})
        hide(icon, iconshidden);
    hide(x->modelabel, x->dynamicmode);
    hide(x->modescreen, x->dynamicmode);
    if (x->filltype && !x->dynamicmode) {
        // The frame colour marks which part is being edited. For editedpart 1 the second icon gets
        // the active frame, and the first icon and the settings pencil get the dim colour.
        const t_jrgba active = theme("toolbar_active_unique"), off = theme("toolbar_enabled_off");
        recolor_icon(x->color1icon, x->color1, x->editedpart == 0 ? &active : &off);
        recolor_icon(x->color2icon, x->color2, x->editedpart == 1 ? &active : &off);
        recolor_settings(x, x->editedpart == 2 ? "toolbar_active_unique" : "toolbar_enabled_off");
    }
}

void update_palette_block(t_colorpopup *x)
{
    // The swatch controls give way to the theme colours in dynamic mode and to the fill editor in
    // the gradient settings, which lie in the same area of the popup.
    const bool settings = gradient(x) && x->editedpart == 2;
    const bool hidden = x->dynamicmode || settings;
    for (t_object *box :
         {x->rainbowicon, x->swatchstrip, x->swatchfield, x->variationlabel, x->variationscreen, x->variations,
          x->opacitylabel, x->opacityslider, x->opacityvalue, x->hexlabel, x->hexscreen, x->palettegrid,
          x->palettelabel, x->palettescreen, x->nextlabel, x->nextscreen, x->prevlabel, x->prevscreen})
        hide(box, hidden);
    // This also runs when dynamic mode hides the boxes, so they already hold the right colour when
    // they come back. In the settings there is no single colour to show.
    if (!settings)
        show_edited(x);
}

// Needs a filleditor, which both callers make sure of. The proportion is a fraction: 0.25 reads
// "Blend Point: 25.0%".
void update_fill_labels(t_colorpopup *x)
{
    char text[128];
    std::snprintf(text, sizeof text, "Angle: %.1f%s", object_attr_getfloat(x->filleditor, S("angle")), k_degree);
    set_text(x->anglelabel, text);
    char blend[128];
    sprintf_tr(blend, "Blend Point: %.1f%%", object_attr_getfloat(x->filleditor, S("proportion")) * 100);
    set_text(x->blendlabel, blend);
}

void update_gradient_settings(t_colorpopup *x)
{
    if (!x->hasgradient)
        return;
    // The editor shows up under three conditions: a gradient fill, the settings part chosen, and
    // no dynamic mode. Its contents are loaded from the owner just then, so it starts from the
    // fill the owner has now.
    const bool shown = x->filltype && x->editedpart == 2 && !x->dynamicmode;
    for (t_object *box : {x->filleditor, x->anglelabel, x->blendlabel})
        hide(box, !shown);
    if (!shown || !x->filleditor || !x->owner)
        return;
    t_fillspec fill{};
    // The owner writes its fill into the structure, which goes to the editor as a dictionary under
    // "bgcolor". The dictionary is made here and is freed here once the labels have been read back
    // from the editor.
    object_method(x->owner, S("get"), &fill);
    t_dictionary *d = dictionary_new();
    fillspec_setdictionary(&fill, d);
    t_atom a;
    atom_setobj(&a, d);
    object_attr_setvalueof(x->filleditor, S("bgcolor"), 1, &a);
    update_fill_labels(x);
    object_free(d);
}

void hide_dynamic_boxes(t_colorpopup *x, bool hidden)
{
    for (t_object *box :
         {x->namelabel, x->namescreen, x->categorylabel, x->categoryscreen, x->dynamicline, x->dynamicpalette})
        hide(box, hidden);
}

void update_name_label(t_colorpopup *x)
{
    if (!x->namelabel)
        return;
    // Without a theme colour the label shows a translated prompt. The label gets three atoms: the
    // name, the width of 186 to cut it to, and the menu arrow, which is empty unless the mouse is
    // over the name.
    t_symbol *name = x->dynamicname && *x->dynamicname->s_name ? x->dynamicname : S(str_tr("Color Name"));
    t_atom av[3];
    atom_setsym(av, name);
    atom_setfloat(av + 1, 186);
    atom_setsym(av + 2, S(x->namehover ? k_suffix : ""));
    object_method_typed(x->namelabel, S("setwithtruncation"), 3, av, nullptr);
}

void set_category_label(t_colorpopup *x, t_symbol *category)
{
    // A null category leaves the old label standing, so callers may pass on a lookup that found
    // nothing.
    if (!category)
        return;
    char text[256];
    std::snprintf(text, sizeof text, "%s %s", category->s_name, k_suffix);
    set_text(x->categorylabel, text);
}

void refresh_after_mode(t_colorpopup *x)
{
    // The owner learns the new filltype first, because update_gradient_settings asks the owner for
    // its fill a few steps later.
    if (x->owner)
        object_attr_setchar(x->owner, S("filltype"), x->filltype);
    update_toolbar(x);
    update_palette_block(x);
    update_gradient_settings(x);
    hide_dynamic_boxes(x, !x->dynamicmode);
    if (x->owner)
        object_method(x->owner, S("updatecolor"), &x->color);
}

// Makes a theme colour the current one, given by its internal name, its display name or both; the
// one missing is looked up from the other. If one still has no value, both become empty, and the
// labels are refreshed but nothing is sent to the owner. A null category is asked of the theme
// palette box.
void apply_theme_color(t_colorpopup *x, t_symbol *category, t_symbol *name, t_symbol *display, bool apply)
{
    auto missing = [](t_symbol *s) { return !s || !*s->s_name; };
    if (missing(name) && !missing(display))
        name = dynamiccolor_humanname_to_colorname(display);
    if (missing(display) && !missing(name))
        display = dynamiccolor_colorname_to_humanname(name);
    if (missing(name) || missing(display))
        name = display = empty();
    if (!category && x->dynamicpalette)
        category = static_cast<t_symbol *>(object_method(x->dynamicpalette, S("categoryforcolor"), name));
    set_category_label(x, category);
    x->dynamicname = display;
    update_name_label(x);
    // Without a name there is no theme colour to follow: the well keeps its own.
    if (!apply || !*name->s_name)
        return;
    if (x->dynamicpalette)
        object_method(x->dynamicpalette, S("set"), name);
    // The owner reports these changes back, and colorpopup_update_dynamic and reread_owner both
    // stop while updating is set. The earlier value is restored because a caller may already have
    // set it.
    const char saved = x->updating;
    x->updating = 1;
    if (x->owner) {
        // The well takes the theme colour by name right after; meanwhile
        // its colour is that theme colour's current value.
        t_jrgba c{};
        if (dynamiccolor_rgba_from_colorname(&c, name))
            set_owner_color(x, "color", c);
        object_method(x->owner, S("updatecolor_dynamic"), name);
    }
    x->updating = saved;
}

// Turns theme-colour mode on or off, or redraws the present mode when on equals dynamicmode. The
// flag is stored before the update calls, since they read it to decide what to hide.
void switch_dynamic(t_colorpopup *x, bool on)
{
    const bool old = x->dynamicmode != 0;
    x->dynamicmode = on ? 1 : 0;
    update_toolbar(x);
    update_gradient_settings(x);
    update_palette_block(x);
    hide_dynamic_boxes(x, !on);
    show_edited(x);
    if (on) {
        // The last name is dropped first, so that the label shows the owner's own theme colour or,
        // if it has none, the prompt.
        x->dynamicname = empty();
        t_symbol *name = x->owner ? object_attr_getsym(x->owner, S("dynamiccolor")) : nullptr;
        apply_theme_color(x, nullptr, name, nullptr, true);
    }
    if (old && !on) {
        // This runs on the way out of dynamic mode. A popup created with flag 32 goes to a
        // gradient the first time; the flag is then used up, and later exits take the owner's
        // filltype.
        x->filltype = x->gradientonleave ? 1 : (x->owner ? object_attr_getchar(x->owner, S("filltype")) : 0);
        x->gradientonleave = 0;
        refresh_after_mode(x);
    }
    // Setting the tab makes it report "activetab", which would call this function again. The guard
    // blocks that, and it also skips setting the tab when one is already being set.
    if (!x->tabguard && x->dynamictab) {
        x->tabguard = 1;
        object_method(x->dynamictab, S("int"), reinterpret_cast<void *>(static_cast<t_ptr_int>(on ? 1 : 0)));
        x->tabguard = 0;
    }
}

void read_owner(t_colorpopup *x)
{
    if (!x->owner)
        return;
    x->filltype = object_attr_getchar(x->owner, S("filltype"));
    object_attr_getcolor(x->owner, S("color"), &x->color);
    if (x->hasgradient) {
        // The two gradient colours are read only for popups opened with the gradient option; for
        // others color1 and color2 keep their values.
        object_attr_getcolor(x->owner, S("color1"), &x->color1);
        object_attr_getcolor(x->owner, S("color2"), &x->color2);
    }
}

void send_palette(t_colorpopup *x)
{
    long index = 0;
    t_dictionary *palette = zov_colortools::colorpalettes_current(&index);
    char text[512];
    std::snprintf(text, sizeof text, "%s%s", zov_colortools::colorpalettes_name(palette)->s_name, k_suffix);
    set_text(x->palettelabel, text);
    if (palette && x->palettegrid)
        object_method(x->palettegrid, S("palette"), palette);
}

/* The boxes. */

t_object *make_screen(t_colorpopup *x, t_object *label)
{
    t_rect r{};
    if (!label || jbox_get_patching_rect(label, &r) != ERR_NONE)
        return nullptr;
    t_object *screen = newobject_sprintf(x->patcher, "@zovclass clickscreen @patching_rect %.2f %.2f %.2f %.2f", r.x,
                                         r.y, r.width, r.height);
    if (screen)
        object_attr_setobj(screen, S("listener"), &x->ob);
    return screen;
}

// Ties a label's text colour to a theme colour. Null passes through, so a box that could not be
// made needs no check at the call.
t_object *make_comment(t_object *box)
{
    if (box)
        jcolor_linkcolor(box, S("toolbar_enabled_off"), S("textcolor"));
    return box;
}

// Makes the popup an observer of the box, so that the box's messages reach colorpopup_notify.
void observe(t_colorpopup *x, t_object *box)
{
    if (box)
        object_attach_byptr_register(x, box, _sym_box);
}

void make_boxes(t_colorpopup *x)
{
    // K, G and D are 0 or 1 for the caption, gradient and tab rows, and O is the height those rows
    // take above the swatches. With all three, O is 39 + 26 + 26 = 91 and the swatch strip starts
    // at y 95; with none it starts at y 4. T is the top of the tab row. colorpopup_height works
    // from the same three options, so a changed row height needs a matching change there.
    const int K = x->hascaption ? 1 : 0, G = x->hasgradient ? 1 : 0, D = x->hasdynamic ? 1 : 0;
    const double O = 39 * K + 26 * G + 26 * D, T = K ? 44 : 5;
    const char *font = systemfontname();
    t_object *p = x->patcher;

    // With a caption the rainbow icon sits in the caption row. Without one it stands left of the
    // swatch strip, which then starts at x 30 instead of 3; 30 + 171 and 3 + 198 both end at 201.
    x->rainbowicon = newobject_sprintf(
        p, "@zovclass svgcolor @patching_rect %.2f %.2f %.2f %.2f @filename rainbow.svg @draggable 0 @togglemode 1",
        7.0, K ? 16.0 : 14.0 + 26 * G + 26 * D, 16.0, 16.0);
    if (x->rainbowicon) {
        // The "on" state greys the icon's white centre.
        t_atom av[8];
        const t_jrgba white{1, 1, 1, 1}, grey{0.5, 0.5, 0.5, 1};
        jrgba_to_atoms(&white, av);
        jrgba_to_atoms(&grey, av + 4);
        object_method_typed(x->rainbowicon, S("remap_on"), 8, av, nullptr);
    }
    if (K) {
        const char *line = "@zovclass comment @patching_rect %.2f %.2f %.2f %.2f @fontname %s @fontface 1 "
                           "@fontsize 11 @textjustification 1";
        x->captionline = make_comment(newobject_sprintf(p, line, 35.0, 2.0, 165.0, 18.0, font));
        t_symbol *caption = x->owner ? object_attr_getsym(x->owner, S("captiontext")) : nullptr;
        set_text(x->captionline, caption ? caption->s_name : "");
        t_symbol *stylemap = x->owner ? object_attr_getsym(x->owner, S("stylemapname")) : nullptr;
        if (stylemap && *stylemap->s_name) {
            x->attributeline = make_comment(newobject_sprintf(p, line, 35.0, 20.0, 165.0, 18.0, font));
            t_symbol *attr = object_attr_getsym(x->owner, S("colorattrname"));
            const char *a = attr ? attr->s_name : "";
            std::string text = a;
            // Comparing symbol pointers compares names. The style map's name is added in brackets
            // when it differs from the attribute's own name.
            if (attr != stylemap)
                text = std::string(a) + " (" + stylemap->s_name + ")";
            set_text(x->attributeline, text.c_str());
        }
    }
    x->swatchstrip = newobject_sprintf(p, "@zovclass sw2 @patching_rect %.2f %.2f %.2f %.2f @brightness %.2f",
                                       K ? 3.0 : 30.0, 4 + O, K ? 198.0 : 171.0, 32.0, 0.9);
    x->swatchfield =
        newobject_sprintf(p, "@zovclass sw3 @patching_rect %.2f %.2f %.2f %.2f @linewidth 1", 3.0, 38 + O, 198.0, 54.0);
    x->variationlabel = make_comment(
        newobject_sprintf(p,
                          "@zovclass comment @patching_rect %.2f %.2f %.2f %.2f @text \"mix with black %s\" "
                          "@fontname %s @fontsize 12",
                          3.0, 94 + O, 122.0, 14.0, k_suffix, font));
    x->variationscreen = make_screen(x, x->variationlabel);
    x->variations = newobject_sprintf(p, "@zovclass sw4 @patching_rect %.2f %.2f %.2f %.2f @count 5 @zez 0.6 @min 0.0",
                                      3.0, 114 + O, 198.0, 30.0);
    x->opacitylabel = make_comment(
        newobject_sprintf(p,
                          "@zovclass comment @patching_rect %.2f %.2f %.2f %.2f @text opacity @fontname %s "
                          "@fontsize 12",
                          3.0, 143 + O, 38.0, 14.0, font));
    x->opacityslider =
        newobject_sprintf(p,
                          "@zovclass slider @patching_rect %.2f %.2f %.2f %.2f @thickness 25 @size 101 @knobshape 3 "
                          "@bgcolor 0. 0. 0. 0. @knobcolor 0.6 0.6 0.6 1.",
                          50.0, 148 + O, 105.0, 12.0);
    x->opacityvalue = make_comment(
        newobject_sprintf(p, "@zovclass comment @patching_rect %.2f %.2f %.2f %.2f @text 1 @fontname %s @fontsize 12",
                          159.0, 143 + O, 41.0, 14.0, font));
    x->hexlabel = make_comment(
        newobject_sprintf(p,
                          "@zovclass comment @patching_rect %.2f %.2f %.2f %.2f @text \"#%s\" @fontname %s "
                          "@fontsize 12",
                          172.0, 92 + O, 26.0, 14.0, k_suffix, font));
    x->hexscreen = make_screen(x, x->hexlabel);
    x->palettegrid = newobject_sprintf(p, "@zovclass sw5 @patching_rect %.2f %.2f %.2f %.2f @rows 3 @columns 10", 3.0,
                                       164 + O, 198.0, 58.0);
    x->nextlabel = make_comment(
        newobject_sprintf(p, "@zovclass comment @text %s @patching_rect %.2f %.2f %.2f %.2f @fontname %s @fontsize 12",
                          k_down, 20.0, 224 + O, 16.0, 14.0, font));
    x->nextscreen = make_screen(x, x->nextlabel);
    x->prevlabel = make_comment(newobject_sprintf(
        p, "@zovclass comment @text %s @patching_rect %.2f %.2f %.2f %.2f @fontname %s @fontsize 12.5", k_up, 3.0,
        224 + O, 16.0, 14.0, font));
    x->prevscreen = make_screen(x, x->prevlabel);
    x->palettelabel = make_comment(newobject_sprintf(
        p, "@zovclass comment @text menu @patching_rect %.2f %.2f %.2f %.2f @fontname %s @fontsize 12", 45.0, 224 + O,
        118.0, 14.0, font));
    x->palettescreen = make_screen(x, x->palettelabel);

    if (G) {
        // The gradient row lies below the caption and tab rows when they exist: its top is 7
        // alone, and 7 + 39 + 26 = 72 with both.
        const double top = 7 + 39 * K + 26 * D;
        x->modescreen =
            newobject_sprintf(p, "@zovclass clickscreen @patching_rect %.2f %.2f %.2f %.2f", 3.0, top, 93.0, 20.0);
        if (x->modescreen)
            object_attr_setobj(x->modescreen, S("listener"), &x->ob);
        x->modelabel = make_comment(
            newobject_sprintf(p,
                              "@zovclass comment @patching_rect %.2f %.2f %.2f %.2f @fontname %s @fontface 1 "
                              "@fontsize 11",
                              3.0, top, 93.0, 20.0, font));
        const char *icon = "@zovclass svgcolor @patching_rect %.2f %.2f %.2f %.2f @filename %s @draggable 0";
        x->color1icon = newobject_sprintf(p, icon, 120.0, top, 16.0, 16.0, "cp_rect_fill_frame.svg");
        x->color2icon = newobject_sprintf(p, icon, 154.0, top, 16.0, 16.0, "cp_rect_fill_frame.svg");
        x->settingsicon = newobject_sprintf(p, icon, 178.0, top, 17.0, 17.0, "pencil.svg");
        // The base leaves out the gradient row itself, so the fill editor at 29 + base starts
        // within one unit of the swatch strip at 4 + O. The two share this space and are hidden in
        // turn.
        const double base = 39 * K + 26 * D;
        x->filleditor =
            newobject_sprintf(p, "@zovclass filldemo @patching_rect %.2f %.2f %.2f %.2f @hidden 1 @editmode 1", 3.0,
                              29 + base, 198.0, 198.0);
        const char *small = "@zovclass comment @patching_rect %.2f %.2f %.2f %.2f @fontname %s @fontsize 11 @hidden 1";
        x->anglelabel = make_comment(newobject_sprintf(p, small, 3.0, 229 + base, 98.0, 14.0, font));
        x->blendlabel = make_comment(newobject_sprintf(p, small, 98.0, 229 + base, 100.0, 14.0, font));
    }
    if (D) {
        // Each label is quoted by itself, so a translation with a space in it still makes one tab.
        // The second text must be the same translation as dynamiclabel, because the active tab's
        // name is compared with it.
        std::string tabs = mayquote(str_tr("Fixed"));
        tabs += " ";
        tabs += mayquote(str_tr("Dynamic"));
        x->dynamictab = newobject_sprintf(p,
                                          "@zovclass tab @tabs %s @fontsize 11.6 @fontname %s @fontface bold @valign 1 "
                                          "@segmented 1 @colorselectedtext 1 @patching_rect %.2f %.2f %.2f %.2f",
                                          tabs.c_str(), font, 0.0, T, 204.0, 22.0);
        if (x->dynamictab) {
            jcolor_linkcolor(x->dynamictab, S("toolbar_enabled_off"), S("tabcolor"));
            jcolor_linkcolor(x->dynamictab, S("inspector_tab"), S("htabcolor"));
        }
        x->dynamicline =
            newobject_sprintf(p, "@zovclass dova.line @patching_rect %.2f %.2f %.2f %.2f @justification 1 @hidden 1",
                              5.0, T + 25, 194.0, 1.0);
        if (x->dynamicline)
            jcolor_linkcolor(x->dynamicline, S("toolbar_disabled_active"), S("linecolor"));
        x->dynamicpalette = newobject_sprintf(
            p, "@zovclass dynamicpalette @hidden 1 @patching_rect %.2f %.2f %.2f %.2f", 0.0, T + 86, 204.0, 180.0);
        // The theme palette box gets a pointer back to the popup, so it must not outlive it; the
        // popup frees its patcher, and with it the boxes, first.
        if (x->dynamicpalette)
            object_attr_setobj(x->dynamicpalette, S("popup"), &x->ob);
        const char *label = "@zovclass comment @patching_rect %.2f %.2f %.2f %.2f @fontname %s @fontsize 12 @hidden 1";
        x->categorylabel = make_comment(newobject_sprintf(p, label, 5.0, T + 31, 199.0, 26.0, font));
        x->categoryscreen = make_screen(x, x->categorylabel);
        x->namelabel = make_comment(newobject_sprintf(p, label, 5.0, T + 59, 194.0, 22.0, font));
        x->namescreen = make_screen(x, x->namelabel);
        // The labels are created hidden, but make_screen has no such option, so their click
        // screens are hidden by hand until dynamic mode is switched on.
        hide(x->categoryscreen, true);
        hide(x->namescreen, true);
    }

    for (t_object *box :
         {x->rainbowicon, x->swatchstrip, x->swatchfield, x->variations, x->opacityslider, x->palettegrid,
          x->color1icon, x->color2icon, x->settingsicon, x->filleditor, x->dynamictab, x->dynamicpalette})
        observe(x, box);
    if (x->settingsicon)
        recolor_settings(x, "toolbar_enabled_off");

    // The swatch boxes do the colour arithmetic between themselves.
    const struct {
        t_object *from;
        long outlet;
        t_object *to;
    } cords[] = {{x->palettegrid, 0, x->swatchstrip}, {x->palettegrid, 0, x->swatchfield},
                 {x->palettegrid, 0, x->variations},  {x->palettegrid, 1, x->opacityslider},
                 {x->swatchstrip, 0, x->swatchfield}, {x->swatchfield, 0, x->variations},
                 {x->variations, 1, x->palettegrid},  {x->opacityslider, 0, x->palettegrid}};
    // The cords come last because they need both ends. A colour from the strip passes through the
    // field and the variations into the grid, and the slider feeds the grid too, so the grid is
    // where a finished colour is reported. Pairs with a missing box are skipped.
    for (const auto &c : cords)
        if (c.from && c.to)
            jpatcher_connectobj(p, c.from, c.outlet, c.to, 0, 0, 0, 1);
}

// The view goes before its patcher: a patcher does not free its views.
void free_view_and_patcher(t_object *view, t_object *patcher)
{
    if (view)
        object_free(view);
    if (patcher)
        object_free(patcher);
}

void free_later(t_object *view, t_symbol *, long argc, t_atom *argv)
{
    // The patcher arrives as an atom, as there may be none: argc is 0 then, and just the view is
    // freed.
    free_view_and_patcher(view, argc > 0 ? static_cast<t_object *>(atom_getobj(argv)) : nullptr);
}

/* Menus. */

// The click screen's rectangle on the screen, for a menu below it.
bool screen_rect(t_colorpopup *x, t_object *screen, t_rect *out)
{
    // Gives false when there is no view, as in a headless run, and the menus then count as
    // dismissed. Only the origin is converted to screen coordinates; width and height stay as the
    // view gave them.
    if (!x->view || !screen || jbox_get_rect_for_view(screen, x->view, out) != ERR_NONE)
        return false;
    long sx = 0, sy = 0;
    patcherview_canvas_to_screen(x->view, out->x, out->y, &sx, &sy);
    out->x = static_cast<double>(sx);
    out->y = static_cast<double>(sy);
    return true;
}

// Shows the items below the screen and returns the chosen id, or 0 when there is no rectangle to
// open at or nothing is chosen. Id 0 marks a separator, so a real item must not use it. The paste
// argument affects item 3 alone, and the default leaves that item enabled in the other menus.
long popup_items(t_colorpopup *x, t_object *screen, const std::vector<palette_menu_item> &items,
                 bool pasteenabled = true)
{
    t_rect r{};
    if (!screen_rect(x, screen, &r))
        return 0;
    t_jpopupmenu *menu = jpopupmenu_create();
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    for (const auto &item : items) {
        if (item.id == 0)
            jpopupmenu_addseparator(menu);
        else
            jpopupmenu_additem(menu, static_cast<int>(item.id), item.text.c_str(), nullptr, item.ticked ? 1 : 0,
                               item.id == 3 && !pasteenabled ? 1 : 0, nullptr);
    }
    const long choice = jpopupmenu_popup_belowrect(menu, r, 0);
    jpopupmenu_destroy(menu);
    return choice;
}

// A menu that the theme-colour palette made, shown below a screen.
long popup_theme_menu(t_colorpopup *x, t_object *below, t_jpopupmenu *menu, long item)
{
    t_rect r{};
    if (!menu || !screen_rect(x, below, &r))
        return 0;
    return jpopupmenu_popup_belowrect(menu, r, static_cast<int>(item));
}

std::string clipboard_text()
{
    t_handle h = sysmem_newhandle(0);
    long length = 0;
    std::string text;
    // The text is built from the reported length and does not rely on a terminating zero. An empty
    // clipboard or a failed read gives an empty string, and the handle is freed either way.
    if (h && systemclip_gettext(&length, h) == 0 && length > 0 && *h)
        text.assign(*h, static_cast<size_t>(length));
    if (h)
        sysmem_freehandle(h);
    return text;
}

void hex_screen(t_colorpopup *x)
{
    bool canpaste = false;
    auto items = zov_colortools::colorpopup_hexmenu(x, &canpaste);
    const long choice = popup_items(x, x->hexscreen, items, canpaste);
    if (choice == 0)
        return;
    std::string copied;
    // The clipboard is read after the choice, and just for Paste. colorpopup_hexchoice itself
    // deals in plain strings, so the clipboard is touched in this function alone.
    const std::string pasted = choice == 3 ? clipboard_text() : std::string();
    zov_colortools::colorpopup_hexchoice(x, choice, pasted.c_str(), &copied);
    if (!copied.empty())
        systemclip_puttext(copied.c_str(), copied.size());
}

void step_palette(t_colorpopup *x, long delta)
{
    long index = 0;
    zov_colortools::colorpalettes_current(&index);
    // Stepping stops at both ends instead of wrapping: with five palettes and index 4, a step of
    // +1 gives 5 and changes nothing.
    const long next = index + delta;
    if (next < 0 || next >= zov_colortools::colorpalettes_count())
        return;
    zov_colortools::colorpalettes_setcurrent(next);
    send_palette(x);
}

/* Methods. */

void *colorpopup_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_colorpopup *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // The arguments are the owner, the gap to it and the option flags; those left out count as
    // null or 0. Flags 25, for example, is 1 + 8 + 16: caption, gradient and theme colours.
    x->owner = argc > 0 ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
    x->gap = argc > 1 ? atom_getlong(argv + 1) : 0;
    const long flags = argc > 2 ? static_cast<long>(atom_getlong(argv + 2)) : 0;
    x->hascaption = (flags & 1) ? 1 : 0;
    x->hasgradient = (flags & 8) ? 1 : 0;
    x->hasdynamic = (flags & 16) ? 1 : 0;
    x->gradientonleave = (flags & 32) ? 1 : 0;
    x->dynamicname = empty();
    x->dynamiclabel = S(str_tr("Dynamic"));
    x->editedpart = 0;
    read_owner(x);
    if (x->owner) {
        // The two observe each other: the owner hears "popuphiding" from the popup, and the popup
        // hears the owner's colour changes. colorpopup_free has to undo both.
        object_attach_byptr_register(x->owner, x, _sym_nobox);
        object_attach_byptr_register(x, x->owner, _sym_box);
    }
    if (!zov_colortools::colorpalettes_current())
        zov_colortools::colorpalettes_setcurrent(0);
    return x;
}

void colorpopup_free(t_colorpopup *x)
{
    // Colours stored in user palettes are written to the preferences once, when the popup goes,
    // and not at every stored cell.
    if (x->userpalettesdirty)
        zov_colortools::colorpalettes_writeback();
    if (x->owner) {
        // The owner has to be told before the detach below, as it would not hear it afterwards.
        object_notify(x, S("popuphiding"), nullptr);
        object_detach_byptr(x, x->owner);
        object_detach_byptr(x->owner, x);
    }
    // The view is let go before it is freed, since a report of its hiding would otherwise lead
    // colorpopup_notify to free the popup a second time. Clearing both pointers before the frees
    // serves the same end.
    if (x->view)
        object_detach_byptr(x, x->view);
    t_object *view = x->view, *patcher = x->patcher;
    x->patcher = x->view = nullptr;
    free_view_and_patcher(view, patcher);
    x->ownerview = nullptr;
    if (s_shown == x)
        s_shown = nullptr;
}

void colorpopup_updateviewrect(t_colorpopup *x, t_rect *owner)
{
    if (!owner)
        return;
    // Moves an open popup after its owner's rectangle has changed, with the same height and
    // placement rules as colorpopup_show. The display is looked up from the owner's position, so
    // the popup follows it to another monitor.
    const double height = zov_colortools::colorpopup_height(x->hascaption, x->hasgradient, x->hasdynamic);
    t_rect work{};
    jmonitor_getdisplayrect_forpoint(1, &work, owner->x, owner->y);
    const t_pt p = zov_colortools::colorpopup_place(*owner, static_cast<double>(x->gap), height, work);
    if (x->view) {
        t_rect r{p.x, p.y, zov_colortools::k_colorpopup_width, height};
        object_attr_set_rect(x->view, S("rect"), &r);
    }
}

void colorpopup_show(t_colorpopup *x, t_object *view, t_object *ownerview, t_rect *owner)
{
    // One popup is on show at a time; the earlier one is freed, which also tells its owner that it
    // is hiding.
    if (s_shown && s_shown != x)
        object_free(s_shown);
    (void)view;
    // Shown again: the boxes are built anew in a new patcher.
    if (x->patcher) {
        if (x->view)
            object_detach_byptr(x, x->view);
        free_view_and_patcher(x->view, x->patcher);
        x->patcher = x->view = nullptr;
        // Clears the fields from rainbowicon up to, but not including, color. This depends on
        // their order in the structure: box pointers belong inside that range, and state that must
        // survive a second showing belongs outside it. Without the clearing, optional boxes would
        // keep pointers into the freed patcher.
        const size_t first = offsetof(t_colorpopup, rainbowicon);
        std::memset(reinterpret_cast<char *>(x) + first, 0, offsetof(t_colorpopup, color) - first);
    }
    const double height = zov_colortools::colorpopup_height(x->hascaption, x->hasgradient, x->hasdynamic);
    t_pt place{0, 0};
    if (owner) {
        t_rect work{};
        jmonitor_getdisplayrect_forpoint(1, &work, owner->x, owner->y);
        place = zov_colortools::colorpopup_place(*owner, static_cast<double>(x->gap), height, work);
    }
    const t_jrgba bg = theme("formatpalette_background");
    t_dictionary *attrs = dictionary_sprintf(
        "@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @toolbarvisible 0 "
        "@noedit 1",
        place.x, place.y, zov_colortools::k_colorpopup_width, height, mayquote(str_tr("Palette")), bg.red, bg.green,
        bg.blue, bg.alpha);
    t_atom a;
    atom_setobj(&a, attrs);
    x->patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 1, &a));
    object_free(attrs);
    if (!x->patcher)
        return;
    // A locked patcher passes clicks to its boxes instead of selecting them for editing, and with
    // scrolling off the layout stays in place.
    object_attr_setchar(x->patcher, S("locked"), 1);
    object_attr_setchar(x->patcher, S("enablehscroll"), 0);
    object_attr_setchar(x->patcher, S("enablevscroll"), 0);

    t_dictionary *holder = dictionary_fromtext(
        "@autodismiss 0 @followownerview 1 @followedges 6 @borderthickness 0. @bordercolor 0.85 0.85 0.85 0.0 "
        "@animationtime 0 @animationgrowpos 1 @bordercornersize 0. @candragbackground 0 ");
    // The owner view is only named here: the dictionary must not free it.
    dictionary_appendobject_flags(holder, S("ownerview"), ownerview, CONTAINER_FLAG_REF);
    t_atom av[3];
    atom_setobj(av, x->patcher);
    atom_setsym(av + 1, S("jpopupholder"));
    atom_setobj(av + 2, holder);
    // Headless runs have no view class: the boxes are made all the same.
    if (class_findbyname(_sym_nobox, S("patcherview")))
        x->view = static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 3, av));
    if (x->view)
        object_attr_setobj(x->view, S("owner"), &x->ob);
    object_free(holder);
    x->ownerview = ownerview;

    // The boxes are made, filled and hidden or shown as needed before the view becomes visible, so
    // the popup does not appear half built.
    make_boxes(x);
    send_palette(x);
    update_palette_block(x);
    update_toolbar(x);

    if (x->view) {
        // The popup watches its view from before it appears. The change to visible is ignored in
        // colorpopup_notify, and the later change to hidden ends the popup.
        object_attach_byptr_register(x, x->view, _sym_nobox);
        patcherview_set_visible(x->view, 1);
    }
    if (x->hasdynamic) {
        t_symbol *dyn = x->owner ? object_attr_getsym(x->owner, S("dynamiccolor")) : nullptr;
        if (dyn && *dyn->s_name) {
            // An owner with a named theme colour opens in dynamic mode when its dynamiccolor_on is
            // set or the popup was in that mode before. This path returns without the "picker"
            // message, which goes out only on the fixed-colour path below.
            switch_dynamic(x, x->owner && object_attr_getchar(x->owner, S("dynamiccolor_on")) ? true
                                                                                              : x->dynamicmode != 0);
            s_shown = x;
            return;
        }
        switch_dynamic(x, x->dynamicmode != 0);
    }
    t_jrgba c = zov_colortools::colorpopup_editedcolor(x);
    // Hands the owner the colour to be edited. The first argument is 0 here and in part_chosen; a
    // click on the rainbow icon sends 1.
    if (x->owner)
        object_method(x->owner, S("picker"), reinterpret_cast<void *>(0), &c);
    s_shown = x;
}

void colorpopup_clickinscreen(t_colorpopup *x)
{
    // The popup is gone after this call, so the sender must not use its pointer again.
    object_free(x);
}

void colorpopup_update_dynamic(t_colorpopup *x)
{
    // Reapplies the present mode, which reads the owner's theme colour again. While updating is
    // set the change is the popup's own, and following it would loop.
    if (!x->updating)
        switch_dynamic(x, x->dynamicmode != 0);
}

t_symbol *colorpopup_hasdynamiccolor(t_colorpopup *x)
{
    t_symbol *name = x->owner ? object_attr_getsym(x->owner, S("dynamiccolor")) : nullptr;
    return name && *name->s_name ? name : nullptr;
}

void colorpopup_clickscreen_mousedown(t_colorpopup *x, t_object *screen, t_object *, t_pt, long)
{
    if (!screen)
        return;
    if (screen == x->variationscreen) {
        zov_colortools::colorpopup_variationchoice(x,
                                                   popup_items(x, screen, zov_colortools::colorpopup_variationmenu(x)));
    } else if (screen == x->modescreen) {
        zov_colortools::colorpopup_modechoice(x, popup_items(x, screen, zov_colortools::colorpopup_modemenu(x)));
    } else if (screen == x->palettescreen) {
        // Menus open on mouse-down, while the two palette arrows wait for mouse-up. An empty
        // choice is skipped here, so a dismissed menu does not send the palette again.
        const long choice = popup_items(x, screen, zov_colortools::colorpalettes_menu());
        if (choice) {
            zov_colortools::colorpalettes_handlemenu(choice);
            send_palette(x);
        }
    } else if (screen == x->hexscreen) {
        hex_screen(x);
    } else if (screen == x->categoryscreen && x->dynamicpalette) {
        long item = 0;
        auto *menu = static_cast<t_jpopupmenu *>(object_method(x->dynamicpalette, S("getcategorymenu"), &item));
        const long choice = popup_theme_menu(x, screen, menu, item);
        // Menu ids start at 1 and the palette box counts from 0, so choice 3 selects category 2. A
        // dismissed menu gives 0 and selects nothing.
        if (choice > 0)
            object_method(x->dynamicpalette, S("int"), reinterpret_cast<void *>(static_cast<t_ptr_int>(choice - 1)));
    } else if (screen == x->namescreen && x->dynamicpalette) {
        long item = 0;
        auto *menu = static_cast<t_jpopupmenu *>(object_method(x->dynamicpalette, S("getnamemenu"), &item));
        if (!menu)
            return;
        const long choice = popup_theme_menu(x, x->categoryscreen, menu, item);
        // The name menu is destroyed as soon as the choice is in; the choice is a plain number and
        // does not need the menu any more.
        jpopupmenu_destroy(menu);
        if (choice > 0)
            object_method(x->dynamicpalette, S("setindex"),
                          reinterpret_cast<void *>(static_cast<t_ptr_int>(choice - 1)));
    }
}

void colorpopup_clickscreen_mouseup(t_colorpopup *x, t_object *screen, t_object *, t_pt, long)
{
    if (screen && screen == x->nextscreen)
        step_palette(x, 1);
    else if (screen && screen == x->prevscreen)
        step_palette(x, -1);
}

void hover_name(t_colorpopup *x, t_object *screen, bool on)
{
    // Hovering matters for the theme colour's name alone, where it adds the arrow that marks the
    // label as a menu.
    if (!screen || screen != x->namescreen)
        return;
    x->namehover = on ? 1 : 0;
    update_name_label(x);
}

void colorpopup_clickscreen_mouseenter(t_colorpopup *x, t_object *screen, t_object *, t_pt, long)
{
    hover_name(x, screen, true);
}

void colorpopup_clickscreen_mouseleave(t_colorpopup *x, t_object *screen, t_object *, t_pt, long)
{
    hover_name(x, screen, false);
}

// Gives the name of the attribute that changed, or null for other kinds of message.
// colorpopup_notify uses a non-null result as its test for an attribute change, since data means
// something else in the other messages.
t_symbol *changed_attr(t_symbol *msg, void *data)
{
    if (msg != _sym_attr_modified || !data)
        return nullptr;
    return static_cast<t_symbol *>(object_method(data, _sym_getname));
}

void fill_changed(t_colorpopup *x)
{
    // The owner may answer the new fill with "colorchanged"; the flag makes reread_owner ignore
    // it, so the editor is not loaded again while the user is working in it.
    x->filldictbusy = 1;
    t_fillspec fill{};
    if (object_attr_getfillspec(x->filleditor, S("bgcolor"), &fill) == 0 && x->owner) {
        object_method(x->owner, S("set"), &fill, reinterpret_cast<void *>(1));
        // The settings hold no colour of their own: colour 1 goes with them.
        t_jrgba c = x->color1;
        object_method(x->owner, S("updatecolor"), &c);
    }
    update_fill_labels(x);
    x->filldictbusy = 0;
}

void theme_selected(t_colorpopup *x, bool chosen)
{
    t_symbol *category = nullptr, *name = nullptr, *display = nullptr;
    object_method(x->dynamicpalette, S("getselected"), reinterpret_cast<void *>(chosen ? 1 : 0), &category, &name,
                  &display);
    // With the mouse just moving over the theme palette, the labels preview the colour below it
    // and the owner is left alone. A cell without a display name keeps the last one. A real
    // selection goes on to apply_theme_color.
    if (!chosen) {
        set_category_label(x, category);
        x->dynamicname = display && *display->s_name ? display : x->dynamicname;
        update_name_label(x);
        return;
    }
    apply_theme_color(x, category, name, display, true);
}

void reread_owner(t_colorpopup *x)
{
    // The popup's own writes to the owner also come back as "colorchanged". Reading them again
    // halfway through could replace newer values with older ones, so they are skipped.
    if (x->filldictbusy || x->updating)
        return;
    read_owner(x);
    update_toolbar(x);
    update_gradient_settings(x);
    hide_dynamic_boxes(x, !x->dynamicmode);
    show_edited(x);
}

// Switches between colour 1 (part 0), colour 2 (part 1) and the gradient settings (part 2). The
// part is stored before the updates that depend on it, and the settings send no "picker" because
// they have no colour of their own.
void part_chosen(t_colorpopup *x, char part)
{
    x->editedpart = part;
    update_toolbar(x);
    update_palette_block(x);
    update_gradient_settings(x);
    hide_dynamic_boxes(x, !x->dynamicmode);
    if (part < 2 && x->owner) {
        t_jrgba c = part == 0 ? x->color1 : x->color2;
        object_method(x->owner, S("picker"), reinterpret_cast<void *>(0), &c);
    }
}

void colornotify(t_colorpopup *x, const char *what)
{
    if (x->owner)
        object_method(x->owner, S("colornotify"), S(what));
}

void *colorpopup_notify(t_colorpopup *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    t_symbol *attr = changed_attr(msg, data);
    auto *from = static_cast<t_object *>(sender);
    // Messages are sorted by sender first: the view, then attribute changes of the owner, then
    // those of the boxes, and last the messages that are no attribute change.
    if (from && from == x->view) {
        if (attr == S("visible") && !object_attr_getchar(x->view, S("visible"))) {
            // The view telling us is still at work: it and the patcher go
            // from the low-priority queue.
            t_atom a;
            atom_setobj(&a, x->patcher);
            // The popup stops observing and forgets the view and patcher before it frees itself,
            // so that colorpopup_free leaves both to free_later. After object_free x is gone, and
            // the code goes straight to the return.
            object_detach_byptr(x, x->view);
            defer_low(x->view, fn_cast<method>(free_later), nullptr, x->patcher ? 1 : 0, &a);
            x->patcher = nullptr;
            x->view = nullptr;
            object_free(x);
        }
        return nullptr;
    }
    if (from && from == x->owner && attr) {
        if (attr == S("pickercolor")) {
            t_jrgba c{};
            if (object_attr_getcolor(x->owner, S("pickercolor"), &c) == ERR_NONE) {
                // A colour from the owner's picker is treated as one picked in the swatches:
                // take_color stores it and passes it on, then show_color brings the boxes up to
                // date.
                take_color(x, c);
                show_color(x, c);
            }
        } else if (attr == S("color")) {
            const t_jrgba c = zov_colortools::colorpopup_editedcolor(x);
            // This follows the owner's colour change with the opacity display alone, using the
            // colour the popup already holds.
            set_opacity(x, gradient(x) ? c.alpha : x->color.alpha);
        }
        return nullptr;
    }
    if (attr) {
        if (from && from == x->dynamictab && attr == S("activetab")) {
            t_symbol *name = object_attr_getsym(x->dynamictab, S("activetabname"));
            // The guard is up while switch_dynamic itself sets the tab, so that only a change from
            // elsewhere switches the mode.
            if (!x->tabguard)
                switch_dynamic(x, name == x->dynamiclabel);
        } else if (from && from == x->dynamicpalette && attr == S("category")) {
            set_category_label(x, object_attr_getsym(x->dynamicpalette, S("category")));
        }
        return nullptr;
    }
    if (msg == S("mouseup")) {
        if (from && from == x->rainbowicon && x->owner) {
            t_jrgba c = zov_colortools::colorpopup_editedcolor(x);
            object_method(x->owner, S("picker"), reinterpret_cast<void *>(1), &c);
        } else if (from && from == x->color1icon) {
            part_chosen(x, 0);
        } else if (from && from == x->color2icon) {
            part_chosen(x, 1);
        } else if (from && from == x->settingsicon) {
            part_chosen(x, 2);
        }
    } else if (msg == S("fill_dictionary_changed") && from && from == x->filleditor) {
        fill_changed(x);
    } else if (msg == S("drag_start") || msg == S("slider_mousedown")) {
        // The start and end of a drag or slider press are passed to the owner, so it can treat the
        // colours in between as one change.
        colornotify(x, "colorwell_begintransaction");
    } else if (msg == S("drag_end") || msg == S("slider_mouseup")) {
        colornotify(x, "colorwell_endtransaction");
    } else if (msg == S("colorchanged")) {
        reread_owner(x);
    } else if (msg == S("modified") && from && from == x->opacityslider) {
        long ac = 0;
        t_atom *av = nullptr;
        // The slider has already moved, so just the text follows; the colour with the new opacity
        // comes through the cord to the grid. The atoms from "getvalueof" are freed here.
        object_method(x->opacityslider, S("getvalueof"), &ac, &av);
        const long v = ac > 0 && av ? static_cast<long>(atom_getlong(av)) : 0;
        if (av)
            sysmem_freeptr(av);
        char text[32];
        std::snprintf(text, sizeof text, "%ld%%", v);
        set_text(x->opacityvalue, text);
    } else if ((msg == S("colorchosen") || msg == S("coloredited")) && from && from == x->palettegrid) {
        t_jrgba c{};
        // The grid also reports colours that show_color has just put into it; updating tells these
        // from colours the user picked.
        if (!x->updating && colorinfo_result(data, &c))
            take_color(x, c);
    } else if (msg == S("coloredited") && from && from == x->variations) {
        t_jrgba c{};
        if (colorinfo_result(data, &c))
            show_color(x, c);
    } else if (msg == S("colorstored") && from && from == x->palettegrid) {
        // For this message data carries the cell's index in place of a pointer. A true result
        // means a user palette changed, and the flag makes colorpopup_free save it.
        if (zov_colortools::colorpalettes_storecolor(x->palettegrid,
                                                     static_cast<long>(reinterpret_cast<t_ptr_int>(data))))
            x->userpalettesdirty = 1;
    } else if ((msg == S("selected") || msg == S("mousemove")) && from && from == x->dynamicpalette) {
        theme_selected(x, msg == S("selected"));
    }
    return nullptr;
}

} // namespace

namespace zov_colortools {

t_colorpopup *colorpopup_shown()
{
    return s_shown;
}

t_jrgba colorpopup_editedcolor(const t_colorpopup *x)
{
    if (!gradient(x))
        return x->color;
    // Every part other than 0 gives colour 2, including the gradient settings, part 2.
    return x->editedpart == 0 ? x->color1 : x->color2;
}

std::vector<palette_menu_item> colorpopup_variationmenu(t_colorpopup *x)
{
    std::vector<palette_menu_item> items;
    long count = 0;
    t_symbol **names = nullptr;
    if (x->variations)
        object_method(x->variations, S("gettransforms"), &count, &names);
    // Ids are the position plus 1, which leaves 0 for a dismissed menu. The name array is freed
    // here, but the symbols it points to belong to the symbol table. Without a variations box the
    // menu is empty.
    t_symbol *current = transform_of(x);
    for (long i = 0; i < count && names; ++i)
        items.push_back({i + 1, names[i]->s_name, names[i] == current});
    if (names)
        sysmem_freeptr(names);
    return items;
}

void colorpopup_variationchoice(t_colorpopup *x, long id)
{
    auto items = colorpopup_variationmenu(x);
    // The menu is built again to turn the id back into a name: id 2 is items[1]. Id 0 and ids past
    // the end change nothing.
    if (id < 1 || id > static_cast<long>(items.size()) || !x->variations)
        return;
    object_attr_setsym(x->variations, S("transform"), S(items[static_cast<size_t>(id - 1)].text.c_str()));
    set_variation_label(x);
}

std::vector<palette_menu_item> colorpopup_modemenu(t_colorpopup *x)
{
    return {{1, str_tr("Color Fill"), !x->filltype}, {2, str_tr("Gradient"), x->filltype != 0}};
}

void colorpopup_modechoice(t_colorpopup *x, long id)
{
    if (id != 1 && id != 2)
        return;
    // The menu ids are filltype plus 1: Color Fill (1) gives 0 and Gradient (2) gives 1. The
    // dismissed menu's 0 was turned away above.
    x->filltype = static_cast<char>(id - 1);
    refresh_after_mode(x);
}

std::vector<palette_menu_item> colorpopup_hexmenu(t_colorpopup *x, bool *canpaste)
{
    const t_jrgba c = colorpopup_editedcolor(x);
    char text[256];
    std::snprintf(text, sizeof text, str_tr("Copy Hex Value (%s)"), jgraphics_jrgba_tohexstring(&c, 0));
    std::vector<palette_menu_item> items{{1, text, false}};
    // The menu line is cut to 255 characters if the values are long. The copy does not come from
    // that line: colorpopup_hexchoice writes the values afresh.
    colorpopup_floatvalues(c, s_floatvalues, sizeof s_floatvalues);
    std::snprintf(text, sizeof text, str_tr("Copy Float Values (%s)"), s_floatvalues);
    items.push_back({2, text, false});
    items.push_back({0, "", false});
    items.push_back({3, str_tr("Paste"), false});
    if (canpaste)
        *canpaste = (jclipboard_datatypes() & 5) == 1;
    return items;
}

void colorpopup_hexchoice(t_colorpopup *x, long id, const char *pasted, std::string *copied)
{
    const t_jrgba c = colorpopup_editedcolor(x);
    if (id == 1 && copied) {
        *copied = jgraphics_jrgba_tohexstring(&c, 0);
    } else if (id == 2 && copied) {
        colorpopup_floatvalues(c, s_floatvalues, sizeof s_floatvalues);
        *copied = s_floatvalues;
    } else if (id == 3) {
        t_jrgba got{};
        // Text that does not parse as a colour changes nothing. A parsed one goes to the owner
        // through take_color before the boxes show it.
        if (colorpopup_parsepaste(pasted, &got)) {
            take_color(x, got);
            show_color(x, got);
        }
    }
}

} // namespace zov_colortools

extern "C" void colorpopup_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("colorpopup", fn_cast<method>(colorpopup_new), fn_cast<method>(colorpopup_free),
                           sizeof(t_colorpopup), nullptr, ATOM_VARARGS, 0);
    // These names are the messages other objects send, and ATOM_PRIVATE methods get their C
    // arguments as they are, without type checks. A changed signature therefore needs the same
    // change at the senders.
    const struct {
        const char *name;
        method fn;
    } methods[] = {
        {"show", fn_cast<method>(colorpopup_show)},
        {"updateviewrect", fn_cast<method>(colorpopup_updateviewrect)},
        {"clickinscreen", fn_cast<method>(colorpopup_clickinscreen)},
        {"update_dynamic", fn_cast<method>(colorpopup_update_dynamic)},
        {"hasdynamiccolor", fn_cast<method>(colorpopup_hasdynamiccolor)},
        {"clickscreen_mousedown", fn_cast<method>(colorpopup_clickscreen_mousedown)},
        {"clickscreen_mouseup", fn_cast<method>(colorpopup_clickscreen_mouseup)},
        {"clickscreen_mouseenter", fn_cast<method>(colorpopup_clickscreen_mouseenter)},
        {"clickscreen_mouseleave", fn_cast<method>(colorpopup_clickscreen_mouseleave)},
        {"notify", fn_cast<method>(colorpopup_notify)},
    };
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
    // The early return above keeps this to one call, so the palette list, which the popups share,
    // is built once.
    zov_colortools::colorpalettes_init();
}
