/*
 * Runs the strip of formatting controls shown for a patcher view: style, font, justification and
 * colour wells. formatpalette_createview builds a small patcher and view for the strip, and
 * formatpalette_updatetarget then picks what to format, tears the old controls down, collects the
 * colours, lays the controls out and fills in their values. Boxes, targets and the target view
 * report back through formatpalette_notify, which refills, resizes or retargets. User edits go
 * through formatpalette_attr_setvalueof, which wraps them in an undo transaction. The inheritance
 * bar marks which values are set locally.
 */
#include "graphics/formatpalette/formatpalette.h"

#include "core/object/messages/dispatch.h"
#include "graphics/formatpalette/formatpalette_internal.h"
#include "ui/editing/fontpanel_least.h"
#include "graphics/formatpalette/palette_boxes.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher_views.h"
#include "patcher/styles/style.h"
#include "patcher/styles/style_attr.h"
#include "patcher/styles/style_inheritab.h"
#include "patcher/styles/style_redraw.h"
#include "ui/fontpanel/jucefontpanel.h"
#include "zov/jpatchercontroller.h"
#include "patcher/styles/fill.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/preferences.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systemfont.h"
#include "zov/tokenizer.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <algorithm>
#include <limits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

t_class *s_class = nullptr;
// Shared by all palettes in the process. Toggling it in one palette reaches another only when that
// one next updates its target.
char s_showpatcherstyle = 0;

constexpr double k_fontsize = 12;
constexpr const char *k_menuarrow = "  \xE2\x96\xBE"; // two spaces and U+25BE

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// A null box is ignored, so callers can link the result of a failed creation or a control that the
// current targets do not call for.
void link(t_object *box, const char *theme, const char *attr)
{
    if (box)
        jcolor_linkcolor(box, sym(theme), sym(attr));
}

const char *fontname()
{
    t_symbol *s = systemfontsym();
    return s && s->s_name[0] ? s->s_name : "Arial";
}

bool has_attr(t_object *o, t_symbol *name)
{
    return o && object_attr_get(o, name);
}

t_object *first_with(t_formatpalette *x, t_symbol *name)
{
    return x->targets ? objectlist_firstwithattr(x->targets, name) : nullptr;
}

// The first target that has the style-mapped attribute for the colour
// name, with the real attribute; else the first with an attribute of that
// name (never a fill).
t_object *well_target(t_formatpalette *x, t_symbol *name, t_symbol **real, bool *isfill)
{
    *real = name;
    *isfill = false;
    // Both outputs are set before this return, so a caller may use them without a target.
    // add_wells relies on that: it ignores the result and still reads the attribute name.
    if (!x->targets)
        return nullptr;
    t_symbol *mapped = nullptr;
    if (t_object *o = objectlist_firstwithmappedstyleattr(x->targets, name, &mapped)) {
        *real = mapped;
        *isfill = object_attr_getfill(o, mapped) != 0;
        return o;
    }
    return first_with(x, name);
}

// Takes the field by reference and clears it, so freeing twice does nothing; formatpalette_free
// depends on this because it can reach teardown more than once. Detaching comes first so that the
// palette is no longer a listener when the box goes away.
void free_box(t_formatpalette *x, t_object *&box)
{
    if (!box)
        return;
    object_detach_byptr(x, box);
    object_free(box);
    box = nullptr;
}

void send_rect(t_object *box, double left, double top, double w, double h)
{
    if (!box)
        return;
    t_rect r{left, top, w, h};
    jbox_set_patching_rect(box, &r);
}

void set_hidden(t_object *box, bool hidden)
{
    if (box)
        jbox_set_hidden(box, hidden ? 1 : 0);
}

void send_long(t_object *o, const char *msg, long v)
{
    if (!o)
        return;
    t_atom a;
    atom_setlong(&a, v);
    object_method_typed(o, sym(msg), 1, &a, nullptr);
}

// Sends a colour replacement to an icon as eight floats, the source red, green, blue and alpha
// followed by the same four for the destination.
void remap(t_object *icon, const char *msg, const t_jrgba &from, const t_jrgba &to)
{
    t_atom av[8];
    const double v[8] = {from.red, from.green, from.blue, from.alpha, to.red, to.green, to.blue, to.alpha};
    for (int i = 0; i < 8; ++i)
        atom_setfloat(av + i, v[i]);
    object_method_typed(icon, sym(msg), 8, av, nullptr);
}

t_jrgba theme(const char *name)
{
    t_jrgba c{0, 0, 0, 1};
    jcolor_getcolor(sym(name), &c, nullptr);
    return c;
}

void set_textcolor(t_object *label, const char *themename)
{
    if (!label)
        return;
    t_jrgba c = theme(themename);
    object_attr_setcolor(label, sym("textcolor"), &c);
}

// The arrow is passed separately from the text, as the third atom, so that shortening a long name
// does not have to cut it off. Callers pass a width 8 less than the label's box, for example 112
// for a box of 120.
void set_truncated(t_object *label, const char *text, long width)
{
    if (!label)
        return;
    t_atom av[3];
    atom_setsym(av, sym(text));
    atom_setlong(av + 1, width);
    atom_setsym(av + 2, sym(k_menuarrow));
    object_method_typed(label, sym("setwithtruncation"), 3, av, nullptr);
}

t_object *comment(t_formatpalette *x, double left, double w, const char *extra = "")
{
    t_object *b = newobject_sprintf(x->patcher,
                                    "@zovclass comment @patching_rect %.2f %.2f %.2f %.2f @fontname %s @fontsize %.2f "
                                    "@fontface 1%s",
                                    left, 7.0, w, 20.0, mayquote(fontname()), k_fontsize, extra);
    link(b, "zovwindow_posttext", "textcolor");
    return b;
}

// Lays a click area over the labels. The palette is set as its listener, so a press arrives in
// formatpalette_clickscreen_mousedown, which tells the areas apart by comparing pointers.
t_object *screen(t_formatpalette *x, double left, double w)
{
    t_object *b = newobject_sprintf(x->patcher, "@zovclass clickscreen @patching_rect %.2f %.2f %.2f %.2f", left, 7.0,
                                    w, 20.0);
    if (b)
        object_attr_setobj(b, sym("listener"), &x->ob);
    return b;
}

void add_mark_rect(t_formatpalette *x, t_symbol *name, double left, double right)
{
    if (!x->inheritbar)
        return;
    t_atom av[4];
    atom_setsym(av, name);
    atom_setfloat(av + 1, left);
    atom_setfloat(av + 2, right);
    atom_setlong(av + 3, -1);
    object_method_typed(x->inheritbar, sym("addrect"), 4, av, nullptr);
}

void remove_mark_rect(t_formatpalette *x, t_symbol *name)
{
    if (!x->inheritbar)
        return;
    t_atom a;
    atom_setsym(&a, name);
    object_method_typed(x->inheritbar, sym("removerect"), 1, &a, nullptr);
}

// Symbols are unique per string, so comparing pointers is enough. The result is -1 for a name that
// has no well, and callers use that to tell colours from other attributes.
long colour_index(t_formatpalette *x, t_symbol *name)
{
    for (long i = 0; i < x->colorcount; ++i)
        if (x->colornames[i] == name)
            return i;
    return -1;
}

// Decides whether a well gets a section on the inheritance bar. With both kinds of colour present
// only the mapped ones, which come first, qualify; a mappedcount of 0 means there is just one
// kind, and then each visible well may qualify. With 3 mapped of 5 colours, indexes 3 and 4 get
// none.
bool has_mark(t_formatpalette *x, long i)
{
    if (i >= x->visiblecount || !(i < x->mappedcount || x->mappedcount == 0))
        return false;
    if (x->stylemode)
        return true;
    // Without a style in use, a mark is given only where the real attribute carries a defaultattr.
    t_symbol *real = nullptr;
    bool fill = false;
    t_object *o = well_target(x, x->colornames[i], &real, &fill);
    return o && object_attr_attr_get(o, real, sym("defaultattr"));
}

// The attribute and its target as the inheritance bar knows it: a colour
// name through its style map, anything else plainly.
t_object *mark_target(t_formatpalette *x, t_symbol *name, t_symbol **real)
{
    *real = name;
    if (colour_index(x, name) >= 0) {
        bool fill = false;
        return well_target(x, name, real, &fill);
    }
    return first_with(x, name);
}

void send_mark(t_formatpalette *x, t_symbol *name)
{
    if (!x->inheritbar)
        return;
    t_symbol *real = nullptr;
    t_object *o = mark_target(x, name, &real);
    if (!o)
        return;
    // A value counts as local only if it is neither inherited nor equal to the style's default.
    // The bar gets 1 for local and 0 for inherited, the same sense in which inheritbar_modified
    // reads it back.
    const long local = !object_attr_getinherited(o, real) && !object_attr_style_isdefault(o, real);
    t_atom av[2];
    atom_setsym(av, name);
    atom_setlong(av + 1, local);
    object_method_typed(x->inheritbar, sym("set"), 2, av, nullptr);
}

// Removes everything that depends on the current targets. The close button and the patcher style
// button are left alone, since they outlive a change of target, and the target list itself is
// released by drop_targets.
void teardown(t_formatpalette *x)
{
    // The loop indexes wells by colorcount, so the boxes must go before the array is freed and the
    // counts are zeroed.
    for (long i = 0; i < x->colorcount; ++i)
        free_box(x, x->wells[i].box);
    sysmem_freeptr(x->wells);
    x->wells = nullptr;
    sysmem_freeptr(x->colornames);
    x->colornames = nullptr;
    x->colorcount = x->mappedcount = x->visiblecount = 0;
    free_box(x, x->separator);
    free_box(x, x->stylelabel);
    free_box(x, x->stylescreen);
    free_box(x, x->fontnamelabel);
    free_box(x, x->fontnamescreen);
    free_box(x, x->fontsizelabel);
    free_box(x, x->fontsizescreen);
    free_box(x, x->boldlabel);
    free_box(x, x->italiclabel);
    free_box(x, x->fontfacescreen);
    for (t_object *&icon : x->justifyicons)
        free_box(x, icon);
    free_box(x, x->background);
    free_box(x, x->inheritbar);
}

void drop_targets(t_formatpalette *x)
{
    if (!x->targets)
        return;
    // The palette stops listening to the targets before the list is freed, so objects from an old
    // selection no longer send it notifications.
    objectlist_detach(x->targets, &x->ob);
    objectlist_free(x->targets);
    x->targets = nullptr;
}

// Both states start from black in the icon file and map it to the theme. The setter of dummycolor
// calls this again, and formatpalette_new links that attribute to a theme colour.
void patcherstylebutton_colours(t_formatpalette *x)
{
    if (!x->patcherstylebutton)
        return;
    const t_jrgba black{0, 0, 0, 1};
    remap(x->patcherstylebutton, "remap_on", black, theme("toolbar_enabled_on"));
    remap(x->patcherstylebutton, "remap_off", black, theme("toolbar_enabled_off"));
}

// The button is shown only when the patcher itself is the target, as it has no meaning for
// selected boxes. Its state is sent each time because the shared flag may have been changed by
// another palette.
void show_patcherstylebutton(t_formatpalette *x, bool patcherlevel)
{
    set_hidden(x->patcherstylebutton, !patcherlevel);
    send_long(x->patcherstylebutton, "int", s_showpatcherstyle);
}

// The right-hand groups' x from the right edge; NaN for a group the
// targets do not have (an x may well be negative in a narrow palette).
constexpr double k_none = std::numeric_limits<double>::quiet_NaN();
// Left edges of the right-hand groups. S is the left edge of everything right of the font name,
// and it limits the colour wells when there is no name group to do so.
struct groups {
    double name = k_none, size = k_none, face = k_none, justify = k_none, S = 0;
};

// Works leftwards from 29 pixels inside the right edge, which clears the close button, and takes
// 65, 50, 50 and 120 pixels for the groups present. With W 600 and all four bits set, justify is
// at 506, face at 456, size at 406 and name at 286. With only name and size, size moves to 521 and
// name to 401.
groups place_groups(long bits, double W)
{
    groups g;
    const double R = W - 29;
    const double M = bits & 8 ? R - 65 : R;
    const double F = bits & 4 ? M - 50 : M;
    const double S = bits & 2 ? F - 50 : F;
    g.S = S;
    if (bits & 1)
        g.name = S - 120;
    if (bits & 2)
        g.size = F - 50;
    if (bits & 4)
        g.face = M - 50;
    if (bits & 8)
        g.justify = R - 65;
    return g;
}

long feature_bits(t_formatpalette *x)
{
    if (!x->targets)
        return 0;
    long bits = 0;
    // The order of the names fixes the bits: 1 for name, 2 for size, 4 for face and 8 for
    // justification. place_groups tests the same values, so the two must change together.
    const char *names[] = {"fontname", "fontsize", "fontface", "textjustification"};
    for (int i = 0; i < 4; ++i)
        if (objectlist_anyhasattr(x->targets, sym(names[i])))
            bits |= 1L << i;
    return bits;
}

void well_box_position(t_formatpalette *x, long i, double left)
{
    send_rect(x->wells[i].box, left, 7, 20, 20);
    set_hidden(x->wells[i].box, i >= x->visiblecount);
}

// The well slots from wellsleft: the separator takes one when it fits.
std::vector<double> well_positions(t_formatpalette *x, double *separator, bool *separator_shown)
{
    std::vector<double> out;
    double left = static_cast<double>(x->wellsleft);
    *separator = -1;
    *separator_shown = false;
    for (long i = 0; i < x->colorcount; ++i) {
        // The first plain colour is where the separator belongs. When no visible well follows the
        // mapped ones, the position is still reported but no slot is used. With wellsleft 150,
        // spacing 5 and 2 mapped of 4 visible colours, the wells are at 150, 175, 225 and 250 and
        // the separator is at 200.
        if (i == x->mappedcount && i > 0) {
            *separator = left;
            if (x->mappedcount < x->visiblecount) {
                *separator_shown = true;
                left += static_cast<double>(x->wellspacing) + 20;
            }
        }
        out.push_back(left);
        left += static_cast<double>(x->wellspacing) + 20;
    }
    return out;
}

// Finds the preview and caption for a well that may stand for several objects. If the targets
// agree their value is used; if they differ, the palette's own patcher is asked instead. An empty
// or missing result leaves the defaults, which are the word default and the colour's name.
void preview_and_label(t_formatpalette *x, t_symbol *name, t_symbol **preview, t_symbol **label)
{
    *preview = sym("default");
    *label = name;
    t_objectlist *with = nullptr;
    if (x->targets)
        objectlist_allwithmappedattr(x->targets, name, &with);
    if (!with)
        return;
    t_symbol *p = nullptr, *l = nullptr;
    bool pdiffer = false, ldiffer = false, first = true;
    long n = objectlist_count(with);
    long ac = 0;
    t_atom *av = nullptr;
    objectlist_toatoms(with, &ac, &av);
    for (long k = 0; k < n && k < ac; ++k) {
        auto *o = static_cast<t_object *>(atom_getobj(av + k));
        // The same style colour can belong to a differently named attribute in each object, so the
        // real name is looked up for each one.
        t_symbol *real = object_attr_attrname_forstylemap(o, name);
        t_symbol *op = object_attr_attr_getsym(o, real, sym("preview"));
        t_symbol *ol = object_attr_attr_getsym(o, real, sym("label"));
        if (first) {
            p = op;
            l = ol;
            first = false;
        } else {
            pdiffer |= op != p;
            ldiffer |= ol != l;
        }
    }
    sysmem_freeptr(av);
    objectlist_free(with);
    // Turns an empty string into null, so the checks below treat it like a missing value.
    auto own = [x, name](const char *what) -> t_symbol * {
        t_symbol *s = x->patcher ? object_attr_attr_getsym(x->patcher, name, sym(what)) : nullptr;
        return s && s->s_name[0] ? s : nullptr;
    };
    if (pdiffer)
        p = own("preview");
    if (ldiffer)
        l = own("label");
    if (p && p->s_name[0])
        *preview = p;
    if (l && l->s_name[0])
        *label = l;
}

void add_wells(t_formatpalette *x)
{
    // Spacing has to be computed first, because both the positions and the hidden state below read
    // visiblecount and wellspacing.
    formatpalette_calculatecolorspacing(x);
    if (x->colorcount == 0)
        return;
    x->wells = static_cast<t_formatpalette_well *>(
        sysmem_newptrclear(static_cast<t_ptr_size>(sizeof(t_formatpalette_well) * x->colorcount)));
    double sep = -1;
    bool sep_shown = false;
    const std::vector<double> xs = well_positions(x, &sep, &sep_shown);
    // A negative position means that the colours are all of one kind, and then no separator box is
    // made. One that merely does not fit is created hidden so that a resize can reveal it.
    if (sep >= 0) {
        x->separator = newobject_sprintf(x->patcher,
                                         "@zovclass dova.line @patching_rect %.2f %.2f %.2f %.2f @justification 1", sep,
                                         7.0, 20.0, 20.0);
        link(x->separator, "toolbar_disabled_active", "linecolor");
        set_hidden(x->separator, !sep_shown);
    }
    const t_jrgba bg = theme("formatpalette_background");
    // Wells beyond visiblecount are created too, but hidden. formatpalette_resize can then show
    // more of them by moving boxes, without rebuilding the palette.
    for (long i = 0; i < x->colorcount; ++i) {
        t_symbol *name = x->colornames[i];
        t_symbol *real = nullptr;
        bool fill = false;
        well_target(x, name, &real, &fill);
        t_symbol *preview = nullptr, *label = nullptr;
        preview_and_label(x, name, &preview, &label);
        t_object *w = newobject_sprintf(
            x->patcher,
            "@zovclass colorwell @patching_rect %.2f %.2f %.2f %.2f @colorattrname %s @stylemapname %s @bgcolor "
            "%.2f %.2f %.2f %.2f @preview %s @captiontext %s @draggable 1 @dragrole color @isfillattr %ld @hidden %d",
            xs[i], 7.0, 20.0, 20.0, mayquote(real->s_name), mayquote(name->s_name), bg.red, bg.green, bg.blue,
            bg.alpha, mayquote(preview->s_name), quotestring(label->s_name), fill ? 1L : 0L,
            i >= x->visiblecount ? 1 : 0);
        // The slot is filled even when creation failed, so that wells and colornames keep matching
        // indexes. Later code checks the box for null.
        x->wells[i].box = w;
        x->wells[i].isfill = fill;
        if (!w)
            continue;
        link(w, "formatpalette_background", "bgcolor");
        object_attr_setobj(w, sym("captionview"), x->targetview);
        // This attachment is what brings colour changes and the start and end of a drag to
        // well_notify.
        object_attach_byptr_register(x, w, _sym_box);
        if (has_mark(x, i))
            add_mark_rect(x, name, xs[i], xs[i] + 20);
    }
}

void justify_colours(t_formatpalette *x)
{
    const t_jrgba black{0, 0, 0, 1}, clear{0, 0, 0, 0};
    // Icons are null when no target has a justification, and those are skipped.
    for (t_object *icon : x->justifyicons) {
        if (!icon)
            continue;
        remap(icon, "remap_global", black, clear);
        remap(icon, "remap_off", black, theme("toolbar_enabled_off"));
        remap(icon, "remap_on", black, theme("toolbar_enabled_off"));
        link(icon, "toolbar_enabled_off", "off_remap");
        link(icon, "toolbar_active_unique", "on_remap");
    }
}

void fill_stylelabel(t_formatpalette *x)
{
    if (!x->stylelabel)
        return;
    char text[1024];
    formatpalette_stylelabeltext(x, text, sizeof text);
    set_truncated(x->stylelabel, text, 132);
    set_textcolor(x->stylelabel, "toolbar_enabled_off");
}

void fill_fontname(t_formatpalette *x)
{
    t_object *o = first_with(x, sym("fontname"));
    if (!o || !x->fontnamelabel)
        return;
    // The value shown is that of the first target with the attribute, even if others differ. Only
    // an open font window is told about mixed values, in refresh_fontpanel.
    t_symbol *name = object_attr_getsym(o, sym("fontname"));
    set_truncated(x->fontnamelabel, name ? name->s_name : "", 112);
    send_mark(x, sym("fontname"));
}

void fill_fontsize(t_formatpalette *x)
{
    t_object *o = first_with(x, sym("fontsize"));
    if (!o || !x->fontsizelabel)
        return;
    char text[64];
    formatpalette_fontsizetext(object_attr_getfloat(o, sym("fontsize")), text, sizeof text);
    // A size of 12 gives the text 12 followed by two spaces and the arrow. The number is short, so
    // unlike the style and font names it is sent without truncation.
    std::string shown = std::string(text) + k_menuarrow;
    t_atom a;
    atom_setsym(&a, sym(shown.c_str()));
    object_method_typed(x->fontsizelabel, sym("set"), 1, &a, nullptr);
    send_mark(x, sym("fontsize"));
}

void fill_fontface(t_formatpalette *x)
{
    t_object *o = first_with(x, sym("fontface"));
    if (!o)
        return;
    const long face = object_attr_getlong(o, sym("fontface"));
    // Bit 1 is bold and bit 2 is italic, so a face of 3 lights both labels and 0 lights neither.
    set_textcolor(x->boldlabel, face & 1 ? "toolbar_enabled_on" : "toolbar_enabled_off");
    set_textcolor(x->italiclabel, face & 2 ? "toolbar_enabled_on" : "toolbar_enabled_off");
    send_mark(x, sym("fontface"));
}

void fill_justification(t_formatpalette *x)
{
    t_object *o = first_with(x, sym("textjustification"));
    if (!o)
        return;
    const long j = object_attr_getlong(o, sym("textjustification"));
    // The icons act as radio buttons: the one whose index equals the value gets 1 and the others
    // 0. A value outside 0 to 2 switches all three off.
    for (long k = 0; k < 3; ++k)
        send_long(x->justifyicons[k], "int", j == k ? 1 : 0);
    send_mark(x, sym("textjustification"));
}

// A visible font window follows the first target's font; several names or
// sizes among the targets show as mixed.
void refresh_fontpanel(t_formatpalette *x)
{
    t_object *first = first_with(x, sym("fontname"));
    if (!first || !jucefontpanel_isvisible())
        return;
    t_symbol *name = object_attr_getsym(first, sym("fontname"));
    const double size = object_attr_getfloat(first, sym("fontsize"));
    long mixed = 0;
    long ac = 0;
    t_atom *av = nullptr;
    objectlist_toatoms(x->targets, &ac, &av);
    for (long i = 0; i < ac; ++i) {
        auto *o = static_cast<t_object *>(atom_getobj(av + i));
        // Targets without the attribute are left out of the comparison. Differing names set bit 1
        // and differing sizes set bit 4, so a selection that differs in both gives 5.
        if (has_attr(o, sym("fontname")) && object_attr_getsym(o, sym("fontname")) != name)
            mixed |= 1;
        if (has_attr(o, sym("fontsize")) && object_attr_getfloat(o, sym("fontsize")) != size)
            mixed |= 4;
    }
    sysmem_freeptr(av);
    jucefontpanel_setselection(name, nullptr, 0, mixed, size);
}

// Expects the boxes to exist already, so formatpalette_updatetarget calls it last. The helpers
// that find no target or no label return early, which lets this run for any kind of selection.
void fill_all(t_formatpalette *x)
{
    formatpalette_assignvalues(x);
    fill_stylelabel(x);
    fill_fontname(x);
    fill_fontsize(x);
    fill_fontface(x);
    fill_justification(x);
    refresh_fontpanel(x);
}

// Brings one attribute's control up to date after a target or the inheritance bar changed it. A
// change of style can affect each of the font settings at once, so that case refills all four
// groups.
void refill_attribute(t_formatpalette *x, t_symbol *name)
{
    if (name == sym("fontsize"))
        fill_fontsize(x);
    else if (name == sym("fontface"))
        fill_fontface(x);
    else if (name == sym("fontname"))
        fill_fontname(x);
    else if (name == sym("textjustification"))
        fill_justification(x);
    else if (name == _sym_style) {
        fill_fontname(x);
        fill_fontsize(x);
        fill_fontface(x);
        fill_justification(x);
    } else {
        // The wells are listed by style map name where one applies, while a target reports its
        // real attribute name. Both are tried, or a change to a mapped colour would not be
        // recognised.
        t_symbol *mapped = name;
        if (x->targets)
            if (t_object *o = objectlist_firstwithattr(x->targets, name))
                if (t_symbol *m = object_attr_stylemapname(o, name))
                    mapped = m;
        if (colour_index(x, name) >= 0 || colour_index(x, mapped) >= 0) {
            // While a well is itself making the change, only its mark is updated. Writing the
            // value back into the well would feed its own edit to it again.
            if (x->wellchange)
                send_mark(x, colour_index(x, mapped) >= 0 ? mapped : name);
            else
                formatpalette_assignvalues(x);
        }
    }
    // Runs for any attribute, because a local change can add or remove the plus sign after the
    // style name.
    fill_stylelabel(x);
}

t_object *controller_patcher(t_formatpalette *x)
{
    if (x->patcherlevel)
        return x->patcher;
    t_object *first = x->targets ? objectlist_getfirst(x->targets) : nullptr;
    if (!first)
        return nullptr;
    // A patch line is not a box, so its patcher is reached through the box at its first end.
    if (object_classname(first) == sym("jpatchline"))
        return jbox_get_patcher(jpatchline_get_box1(first));
    return jbox_get_patcher(first);
}

void close_deferred(t_formatpalette *x, t_symbol *, short, t_atom *)
{
    // Runs some time after the click that queued it, and the target view may have been freed
    // meanwhile, in which case notify has cleared the pointer.
    if (x->targetview)
        object_method(x->targetview, sym("formatpalette"));
}

void show_caption(t_formatpalette *x)
{
    if (!x->caption || !x->patcherstylebutton)
        return;
    t_rect r{0, 0, 0, 0}, view{0, 0, 0, 0};
    jbox_get_patching_rect(x->patcherstylebutton, &r);
    if (x->view)
        patcherview_get_rect(x->view, &view);
    // The button's rectangle is relative to the strip, so the view's origin is added. A button at
    // 8, 9 in a view at 100, 50 ends up at 108, 59.
    r.x += view.x;
    r.y += view.y;
    // The text names what a click will do, which is the opposite of the current state.
    const char *text = str_tr(s_showpatcherstyle ? "Hide Patcher-Level Format" : "Show Patcher-Level Format");
    // Facing away from the top, with white side lines.
    object_method(x->caption, sym("show"), x->view, &r, text, nullptr, nullptr, reinterpret_cast<void *>(1),
                  reinterpret_cast<void *>(1));
}

void hide_caption(t_formatpalette *x)
{
    if (x->caption)
        object_method(x->caption, sym("hide"));
}

void apply_justification(t_formatpalette *x, long k)
{
    t_atom a;
    atom_setlong(&a, k);
    formatpalette_attr_setvalueof(x, sym("textjustification"), 0, 1, &a);
}

// Inherited (value 0) or local, for every target, one undo step.
void set_inherited_mapped(t_formatpalette *x, t_symbol *name, long inherited)
{
    t_object *p = controller_patcher(x);
    t_object *controller = p ? jpatcher_get_controller(p) : nullptr;
    jpatchercontroller_begintransaction_localized(controller, sym("attrchange"));
    long ac = 0;
    t_atom *av = nullptr;
    objectlist_toatoms(x->targets, &ac, &av);
    for (long k = 0; k < ac; ++k) {
        auto *o = static_cast<t_object *>(atom_getobj(av + k));
        t_symbol *real = object_attr_attrname_forstylemap(o, name);
        if (!real || !object_attr_get(o, real))
            continue;
        // objectlist_setinherited takes one attribute name for the whole list, but the real name
        // may differ between targets, so each object gets a list of its own. Targets without such
        // an attribute have been skipped above.
        t_objectlist *one = objectlist_new(1, &o);
        objectlist_setinherited(one, real, controller, inherited);
        objectlist_free(one);
    }
    sysmem_freeptr(av);
    jpatchercontroller_endtransaction(controller);
}

// Handles a click on the inheritance bar. The bar has already switched its section, so the new
// value is read from it: 0 means that the attribute should be inherited again, anything else that
// it becomes local.
void inheritbar_modified(t_formatpalette *x, t_symbol *name)
{
    if (!x->targets || !name)
        return;
    t_atom_long value = 0;
    object_method(x->inheritbar, sym("getvalue"), name, &value);
    const long inherited = value == 0 ? 1 : 0;
    // At patcher level the style code is told before the change when the value goes back to
    // inherited, and after it when the value becomes local, as the matching call further down
    // shows.
    if (x->patcherlevel && inherited)
        jpatcher_style_attrchanged(x->targetpatcher, name);
    // Colours are known by style map name and need the lookup per target. Other attributes have
    // the same name everywhere and can be handled as one list.
    if (colour_index(x, name) >= 0) {
        set_inherited_mapped(x, name, inherited);
    } else {
        t_objectlist *with = nullptr;
        objectlist_allwithattr(x->targets, name, &with);
        if (with) {
            t_object *p = controller_patcher(x);
            objectlist_setinherited(with, name, p ? jpatcher_get_controller(p) : nullptr, inherited);
            objectlist_free(with);
        }
    }
    if (x->patcherlevel && !inherited)
        jpatcher_style_attrchanged(x->targetpatcher, name);
    refill_attribute(x, name);
    objectlist_redraw(x->targets);
}

void well_notify(t_formatpalette *x, t_object *well, t_symbol *msg, void *data)
{
    t_symbol *name = object_attr_getsym(well, sym("colorattrname"));
    t_symbol *stylename = object_attr_getsym(well, sym("stylemapname"));
    if (!name)
        return;
    // The style map name is preferred because formatpalette_attr_setvalueof is called with mapped
    // set to 1, which resolves it to the right attribute for each target.
    t_symbol *applied = stylename && stylename->s_name[0] ? stylename : name;
    if (msg == sym("colorchange")) {
        t_symbol *mapped = nullptr;
        t_object *o = x->targets ? objectlist_firstwithmappedstyleattr(x->targets, applied, &mapped) : nullptr;
        // An attribute that can hold a fill takes the whole fill as a dictionary, not just four
        // colour numbers. The dictionary belongs to this function and is freed after the call.
        if (o && object_attr_getfill(o, mapped) && data) {
            t_dictionary *d = dictionary_new();
            fillspec_setdictionary(static_cast<const t_fillspec *>(data), d);
            t_atom a;
            atom_setobj(&a, d);
            formatpalette_attr_setvalueof(x, applied, 1, 1, &a);
            object_free(d);
            return;
        }
        long ac = 0;
        t_atom *av = nullptr;
        if (object_attr_getvalueof(well, sym("color"), &ac, &av) == ERR_NONE && ac >= 4) {
            // The flag lasts only for this call, so that the notifications the change sets off
            // update the mark and leave the well alone. See refill_attribute.
            x->wellchange = 1;
            formatpalette_attr_setvalueof(x, applied, 1, 4, av);
            x->wellchange = 0;
        }
        sysmem_freeptr(av);
    } else if (msg == sym("colorchange_dynamic")) {
        auto *themename = static_cast<t_symbol *>(data);
        if (!themename)
            return;
        t_jrgba c = theme(themename->s_name);
        // Six atoms are sent: the current red, green, blue and alpha, then the theme colour's
        // name, then 1. The numbers alone would lose the tie to the theme.
        t_atom av[6];
        jrgba_to_atoms(&c, av);
        atom_setsym(av + 4, themename);
        atom_setlong(av + 5, 1);
        x->wellchange = 1;
        formatpalette_attr_setvalueof(x, applied, 1, 6, av);
        x->wellchange = 0;
    } else if (msg == sym("colorwell_begintransaction")) {
        // While this is set, formatpalette_attr_setvalueof opens no transaction of its own, so the
        // many changes of one drag become a single undo step. The end message must clear it before
        // later edits can have their own step.
        x->intransaction = 1;
        t_object *p = controller_patcher(x);
        jpatchercontroller_begintransaction_localized(p ? jpatcher_get_controller(p) : nullptr, sym("attrchange"));
    } else if (msg == sym("colorwell_endtransaction")) {
        x->intransaction = 0;
        t_object *p = controller_patcher(x);
        jpatchercontroller_endtransaction(p ? jpatcher_get_controller(p) : nullptr);
    }
}

t_object *application()
{
    // May be null when nothing is bound to the symbol, so callers check the result.
    return static_cast<t_object *>(sym("zov")->s_thing);
}

// The window showing the view: the view itself when it has none.
t_object *window_of(t_object *view)
{
    // Stays null unless the view fills it in, so the result has to be compared with a window that
    // is known not to be null, as activewindow_changed does.
    t_object *wind = nullptr;
    if (view)
        object_method(view, sym("getwind"), &wind);
    return wind;
}

// An inactive window's palette takes the inactive toolbar's colours.
void recolour(t_formatpalette *x, bool a)
{
    const char *back = a ? "formatpalette_background" : "toolbar_background_inactive";
    const char *text = a ? "toolbar_enabled_off" : "toolbar_disabled_inactive";
    link(x->patcher, back, "locked_bgcolor");
    link(x->inheritbar, back, "bgcolor");
    link(x->background, back, "bgcolor");
    link(x->background, back, "color");
    // The wells array can still be null while colorcount is already set, because
    // formatpalette_getcolors counts the colours before add_wells allocates. Both are therefore
    // tested.
    for (long i = 0; x->wells && i < x->colorcount; ++i)
        if (t_object *well = x->wells[i].box) {
            object_attr_setlong(well, sym("enable"), a ? 1 : 0);
            link(well, back, "bgcolor");
        }
    for (t_object *label : {x->stylelabel, x->fontnamelabel, x->fontsizelabel, x->boldlabel, x->italiclabel})
        link(label, text, "textcolor");
    for (t_object *icon : x->justifyicons) {
        link(icon, text, "off_remap");
        link(icon, a ? "toolbar_active_unique" : "toolbar_disabled_inactive", "on_remap");
    }
    link(x->patcherstylebutton, a ? "toolbar_enabled_on" : "toolbar_disabled_inactive", "on_remap");
    link(x->patcherstylebutton, text, "off_remap");
    link(x->closebutton, text, "bgcolor");
    link(x->closebutton, a ? "toolbar_background_active" : "toolbar_background_inactive", "color");
}

// Moves the palette to another view. The view and its patcher must both be replaced before the
// update, which reads the selection from one and falls back on the other. The caller makes sure
// that there is an old view to detach from.
void retarget(t_formatpalette *x, t_object *view)
{
    object_detach_byptr(x, x->targetview);
    x->targetview = view;
    object_attach_byptr_register(x, view, _sym_nobox);
    x->targetpatcher = patcherview_get_patcher(view);
    formatpalette_updatetarget(x);
}

// The window's active view (a tab, say) is the one formatted, unless it is
// the drawer's.
void activewindow_changed(t_formatpalette *x)
{
    t_object *app = application();
    t_object *active = app ? object_attr_getobj(app, sym("activewindow")) : nullptr;
    // Decided before any retargeting, by comparing the active window with the one that holds the
    // current target view. A null window never matches, even if the target view has no window
    // either.
    const bool mine = active && active == window_of(x->targetview);
    if (mine) {
        auto *shown = static_cast<t_object *>(object_method(active, sym("getassoc")));
        t_object *owner = object_attr_getobj(active, sym("assoc"));
        t_object *drawer = owner ? object_attr_getobj(owner, sym("drawercontroller")) : nullptr;
        t_object *drawerview = drawer ? object_attr_getobj(drawer, sym("activeview")) : nullptr;
        if (shown && shown != x->targetview && shown != drawerview)
            retarget(x, shown);
    }
    // Recolouring touches many boxes, so it is done only when the state flips. The palette starts
    // out active, so the first recolouring happens when its window loses that state.
    if (mine != (x->active != 0)) {
        recolour(x, mine);
        x->active = mine ? 1 : 0;
    }
}

// Receives the notifications of everything the palette is attached to. The order of the tests
// matters: frees come first and return, then attribute changes, then drag messages from the target
// view, then mouse presses, and finally messages from the bar and the wells.
void formatpalette_notify(t_formatpalette *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    auto *from = static_cast<t_object *>(sender);
    if (msg == _sym_free) {
        if (from == x->patcher) {
            // The patcher is already going away, so both pointers are cleared to keep
            // formatpalette_free from freeing it or the view. After object_free the palette no
            // longer exists, and nothing below may touch it.
            x->patcher = nullptr;
            x->view = nullptr;
            object_free(x);
        } else if (from == x->targetview || from == x->targetpatcher) {
            // The view and the patcher are dropped together whichever of them went first, so no
            // later update combines a live one with a freed one.
            x->targetview = nullptr;
            x->targetpatcher = nullptr;
        } else if (from == x->caption) {
            x->caption = nullptr;
        } else if (x->targets && objectlist_contains(x->targets, from)) {
            // Tells the update that it was caused by a deletion, so that it does not turn to the
            // selected lines for this one round.
            x->targetfreed = 1;
            formatpalette_updatetarget(x);
        }
        return;
    }
    if (msg == _sym_attr_modified) {
        auto *name = data ? static_cast<t_symbol *>(object_method(data, _sym_getname)) : nullptr;
        if (!name)
            return;
        if (from && from == application()) {
            if (name == sym("activewindow") && x->targetview)
                activewindow_changed(x);
        } else if (from == x->view && x->view && name == _sym_rect) {
            formatpalette_resize(x);
        } else if (from == x->targetview && x->targetview) {
            // Selection changes during a drag are ignored, and the enddrag message below makes up
            // for them with one update. Without that, the controls could be rebuilt over and over
            // while the user is still selecting.
            if ((name == sym("selectedboxes") || name == sym("selectedlines") || name == sym("editbox")) &&
                !x->dragging)
                formatpalette_updatetarget(x);
        } else if (x->targets && objectlist_contains(x->targets, from)) {
            // Moving or resizing a target changes nothing that the palette shows, so those
            // frequent notifications are filtered out.
            if (name != _sym_patching_rect && name != _sym_presentation_rect)
                refill_attribute(x, name);
        }
        return;
    }
    if (from == x->targetview && x->targetview) {
        if (msg == sym("startdrag")) {
            x->dragging = 1;
        } else if (msg == sym("enddrag")) {
            x->dragging = 0;
            formatpalette_updatetarget(x);
        }
        return;
    }
    if (msg == sym("mousedown")) {
        if (from && from == x->closebutton) {
            // The close request is queued instead of being sent from inside the button's own
            // notification, so the button's mouse handling can finish first.
            defer_low(x, fn_cast<method>(close_deferred), nullptr, 0, nullptr);
        } else if (from && from == x->patcherstylebutton) {
            s_showpatcherstyle = s_showpatcherstyle ? 0 : 1;
            hide_caption(x);
            send_long(x->patcherstylebutton, "int", s_showpatcherstyle);
            // The target is still the patcher, but updatetarget does not take its early exit at
            // patcher level, so the controls really are added or removed here.
            formatpalette_updatetarget(x);
        } else {
            for (long k = 0; k < 3; ++k)
                if (from && from == x->justifyicons[k])
                    apply_justification(x, k);
        }
        return;
    }
    if (from && from == x->inheritbar) {
        if (msg == sym("rectbar_modified"))
            inheritbar_modified(x, static_cast<t_symbol *>(data));
        return;
    }
    // The wells are counted before they are made: the boxes made meanwhile are heard of.
    for (long i = 0; x->wells && i < x->colorcount; ++i)
        if (from && from == x->wells[i].box) {
            well_notify(x, from, msg, data);
            return;
        }
}

void formatpalette_clickscreen_mousedown(t_formatpalette *x, t_object *screen, t_object *, t_pt p, long modifiers)
{
    if (!screen)
        return;
    if (screen == x->stylescreen)
        formatpalette_showstylemenu(x, modifiers);
    else if (screen == x->fontnamescreen)
        formatpalette_showfontmenu(x);
    else if (screen == x->fontsizescreen)
        formatpalette_showsizemenu(x);
    else if (screen == x->fontfacescreen)
        formatpalette_fontfaceclick(x, p.x);
}

// Menus and toggles act on the press, so there is nothing left to do on release.
void formatpalette_clickscreen_mouseup(t_formatpalette *, t_object *, t_object *, t_pt, long) {}

void formatpalette_getfonttarget(t_formatpalette *x, long *count, t_atom **atoms, t_object **view)
{
    // The count and the atoms are filled only if both pointers are given. The array comes from
    // objectlist_toatoms and is not freed here; elsewhere in this file such arrays are released
    // with sysmem_freeptr.
    if (count && atoms) {
        *count = 0;
        *atoms = nullptr;
        if (x->targets)
            objectlist_toatoms(x->targets, count, atoms);
    }
    if (view)
        *view = x->targetview;
}

long formatpalette_istarget(t_formatpalette *x, t_object *o)
{
    return x->targets && o && objectlist_contains(x->targets, o) ? 1 : 0;
}

void formatpalette_boxmouseenter(t_formatpalette *x, t_object *box, t_object *)
{
    if (box && box == x->patcherstylebutton)
        show_caption(x);
}

void formatpalette_boxmouseleave(t_formatpalette *x, t_object *box, t_object *)
{
    if (box && box == x->patcherstylebutton)
        hide_caption(x);
}

// Sent by a menu row whose cross was clicked, before that row triggers. Only the symbol is
// recorded here; nothing is deleted yet.
void formatpalette_itemdeleted(t_formatpalette *x, void *, const char *, t_symbol *data)
{
    x->deletedstyle = data;
}

t_zov_err formatpalette_dummycolor_set(t_formatpalette *x, t_object *, long ac, t_atom *av)
{
    // With fewer than four atoms the remaining components keep their old values.
    for (long i = 0; i < 4 && i < ac; ++i)
        x->dummycolor[i] = atom_getfloat(av + i);
    patcherstylebutton_colours(x);
    return ERR_NONE;
}

void *formatpalette_new()
{
    auto *x = static_cast<t_formatpalette *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->colorcount = 0;
    x->wellsleft = 0;
    x->targetfreed = 0;
    x->active = 1;
    x->caption = static_cast<t_object *>(object_new(_sym_nobox, sym("caption")));
    if (x->caption)
        object_attach_byptr_register(x, x->caption, _sym_nobox);
    object_register(_sym_nobox, symbol_unique(), x);
    jcolor_linkcolor(&x->ob, sym("toolbar_enabled_on"), sym("dummycolor"));
    return x;
}

void formatpalette_free(t_formatpalette *x)
{
    // The boxes go first, while the patcher that holds them still exists. The view is freed before
    // the patcher it shows, at the end.
    teardown(x);
    free_box(x, x->closebutton);
    free_box(x, x->patcherstylebutton);
    if (x->caption) {
        object_detach_byptr(x, x->caption);
        object_free(x->caption);
        x->caption = nullptr;
    }
    if (x->targetview)
        object_detach_byptr(x, x->targetview);
    x->targetview = nullptr;
    // With no target view nothing can be chosen, so this empties the palette. The call can return
    // early if it judges the list unchanged, which is why drop_targets follows; it does nothing
    // when the list is already gone.
    formatpalette_updatetarget(x);
    drop_targets(x);
    if (x->renamer)
        formatpalette_forgetrenamer(x);
    if (x->view) {
        object_detach_byptr(x, x->view);
        object_free(x->view);
        x->view = nullptr;
    }
    if (x->patcher) {
        t_object *p = x->patcher;
        // The field is cleared and the palette detached before the free, so the patcher's own free
        // message cannot lead back into freeing the palette a second time.
        x->patcher = nullptr;
        object_detach_byptr(x, p);
        jpatcher_removeboxlistener(p, &x->ob);
        object_free(p);
    }
    if (t_object *app = application())
        object_detach_byptr(x, app);
    object_unregister(x);
}

void build_patcher(t_formatpalette *x)
{
    t_rect r{0, 0, 0, 0};
    patcherview_get_rect(x->targetview, &r);
    long sx = 0, sy = 0;
    patcherview_canvas_to_screen(x->targetview, 0, 0, &sx, &sy);
    char text[1024];
    // The strip sits 3 pixels inside the target view's top left corner and is 30 high. Taking 6
    // from the width leaves the same margin on the right, so a view 600 wide gets a strip of 594.
    std::snprintf(text, sizeof text,
                  "@defrect %.6f %.6f %.6f %.6f @title %s @presentation 0 @toolbarvisible 0 @noedit 1",
                  static_cast<double>(sx) + 3, static_cast<double>(sy) + 3, r.width - 6, 30.0,
                  mayquote(str_tr("Palette")));
    x->patcher = formatpalette_ownpatcher(&x->ob, text, "formatpalette_background");
    if (!x->patcher)
        return;
    // Besides the attachment made in formatpalette_ownpatcher, this registration covers the box
    // mouse enter and leave methods that drive the caption.
    jpatcher_addboxlistener(x->patcher, &x->ob);
}

void build_view(t_formatpalette *x)
{
    t_atom av[2];
    atom_setobj(av, x->patcher);
    atom_setsym(av + 1, _sym_nothing);
    x->view = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("patcherview"), 2, av));
    if (!x->view)
        return;
    object_attr_setobj(x->view, sym("owner"), &x->ob);
    object_attach_byptr_register(x, x->view, _sym_nobox);
    // To hear which window is active.
    if (t_object *app = application())
        object_attach_byptr_register(x, app, _sym_nobox);
}

}

extern "C" {

// Prefers the live view, but a view may have no usable size yet while the palette is being built.
// The patcher's default rectangle then serves, and 0 is the result when neither exists.
double formatpalette_width(t_formatpalette *x)
{
    t_rect r{0, 0, 0, 0};
    if (x->view && patcherview_get_rect(x->view, &r) == ERR_NONE && r.width > 0)
        return r.width;
    if (x->patcher && object_attr_get_rect(x->patcher, sym("defrect"), &r) == ERR_NONE)
        return r.width;
    return 0;
}

void formatpalette_initclasses(void)
{
    if (s_class)
        return;
    // Safe to reach repeatedly because of the check above. The helper classes are registered here
    // as well, so their rows, stripes and name editor are available once a palette can exist.
    t_class *c = class_new("formatpalette", fn_cast<method>(formatpalette_new), fn_cast<method>(formatpalette_free),
                           sizeof(t_formatpalette), nullptr, 0, 0);
    class_addmethod(c, fn_cast<method>(formatpalette_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(formatpalette_clickscreen_mousedown), "clickscreen_mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(formatpalette_clickscreen_mouseup), "clickscreen_mouseup", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(formatpalette_getfonttarget), "getfonttarget", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(formatpalette_istarget), "istarget", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(formatpalette_stylerenamed), "stylerenamed", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(formatpalette_boxmouseenter), "boxmouseenter", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(formatpalette_boxmouseleave), "boxmouseleave", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(formatpalette_itemdeleted), "itemdeleted", ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_array_new("dummycolor", _sym_float64, 4, 0, nullptr,
                                           fn_cast<method>(formatpalette_dummycolor_set), 0,
                                           static_cast<long>(offsetof(t_formatpalette, dummycolor))));
    class_register(_sym_nobox, c);
    s_class = c;
    renamer_initclass();
    stripey_initclass();
    deleteableitem_initclass();
}

// The target must be set before build_patcher, which takes its size and screen position from it.
// The buttons come before the update because that call shows or hides the style button. If no view
// could be made, the palette object itself is returned, and formatpalette_fromview accepts either
// form.
t_object *formatpalette_createview(t_object *patcherview)
{
    formatpalette_initclasses();
    auto *x = static_cast<t_formatpalette *>(object_new(_sym_nobox, sym("formatpalette")));
    if (!x)
        return nullptr;
    x->targetview = patcherview;
    if (patcherview) {
        object_attach_byptr_register(x, patcherview, _sym_nobox);
        x->targetpatcher = patcherview_get_patcher(patcherview);
    }
    build_patcher(x);
    if (x->patcher)
        build_view(x);
    const double W = formatpalette_width(x);
    if (x->patcher) {
        x->closebutton =
            newobject_sprintf(x->patcher, "@zovclass closebutton @patching_rect %.2f %.2f %.2f %.2f", W - 19, 10.0,
                              13.0, 13.0);
        if (x->closebutton)
            object_attach_byptr_register(x, x->closebutton, _sym_box);
        x->patcherstylebutton = newobject_sprintf(
            x->patcher,
            "@zovclass svgcolor @patching_rect %.2f %.2f %.2f %.2f @filename patcherstyle.svg @togglemode 0 "
            "@draggable 0",
            8.0, 9.0, 15.0, 15.0);
        if (x->patcherstylebutton) {
            patcherstylebutton_colours(x);
            object_attach_byptr_register(x, x->patcherstylebutton, _sym_box);
            send_long(x->patcherstylebutton, "int", s_showpatcherstyle);
        }
    }
    formatpalette_updatetarget(x);
    if (x->view)
        object_method(x->view, sym("vis"));
    return x->view ? x->view : &x->ob;
}

t_formatpalette *formatpalette_fromview(t_object *view)
{
    if (!view || !s_class)
        return nullptr;
    if (object_class(view) == s_class)
        return reinterpret_cast<t_formatpalette *>(view);
    auto *owner = object_attr_getobj(view, sym("owner"));
    return owner && object_class(owner) == s_class ? reinterpret_cast<t_formatpalette *>(owner) : nullptr;
}

// Chooses what to format, in this order: selected boxes, selected lines, the box being edited,
// then the patcher itself. It rebuilds the controls if the choice has changed, and at patcher
// level in any case, since the toggle can alter what is shown while the target stays the same.
void formatpalette_updatetarget(t_formatpalette *x)
{
    long ac = 0;
    t_atom *av = nullptr;
    bool patcherlevel = false;
    std::vector<t_atom> chosen;
    if (x->targetview) {
        if (object_attr_getvalueof(x->targetview, sym("selectedboxes"), &ac, &av) == ERR_NONE && ac > 0)
            chosen.assign(av, av + ac);
        sysmem_freeptr(av);
        av = nullptr;
        ac = 0;
        if (chosen.empty()) {
            // Right after a target was freed the lines are passed over once and the flag is reset,
            // so the next ordinary update considers them again.
            if (x->targetfreed)
                x->targetfreed = 0;
            else if (object_attr_getvalueof(x->targetview, sym("selectedlines"), &ac, &av) == ERR_NONE && ac > 0)
                chosen.assign(av, av + ac);
            sysmem_freeptr(av);
            av = nullptr;
        }
        if (chosen.empty())
            if (t_object *edit = object_attr_getobj(x->targetview, sym("editbox"))) {
                t_atom a;
                atom_setobj(&a, edit);
                chosen.push_back(a);
            }
        if (chosen.empty() && x->targetpatcher) {
            t_atom a;
            atom_setobj(&a, x->targetpatcher);
            chosen.push_back(a);
            patcherlevel = true;
        }
    }
    show_patcherstylebutton(x, patcherlevel);
    if (!patcherlevel && x->targets &&
        objectlist_matchatomlist(x->targets, static_cast<long>(chosen.size()), chosen.data()))
        return;
    // The old controls describe the old targets, so they go before the list is replaced. The
    // colours and layout below start from empty fields.
    teardown(x);
    drop_targets(x);
    x->patcherlevel = patcherlevel ? 1 : 0;
    if (chosen.empty())
        return;
    x->targets = objectlist_new_fromatoms(static_cast<long>(chosen.size()), chosen.data(), 0);
    if (x->targets)
        objectlist_attach(x->targets, &x->ob);
    // At patcher level with the toggle off, the targets are kept and listened to, but no controls
    // are made apart from the two permanent buttons.
    if (!x->patcher || (patcherlevel && !s_showpatcherstyle))
        return;
    // The colours have to be known before the layout, since stylemode decides whether there is a
    // style label and where the wells begin.
    formatpalette_getcolors(x);
    formatpalette_layout(x);
    t_rect size{0, 0, formatpalette_width(x), 30};
    x->background = newobject_sprintf(x->patcher, "@zovclass stripey @patching_rect 0 0 %.2f %.2f @thickness 7",
                                      size.width, size.height);
    link(x->background, "formatpalette_background", "bgcolor");
    link(x->background, "formatpalette_background", "color");
    link(x->background, "toolbar_enabled_off", "hilitecolor");
    // The background is created last and would cover the controls, so it is sent to the back.
    if (x->background)
        object_method(x->background, sym("sendtoback"));
    fill_all(x);
}

// Collects the colour attributes of the targets and sets stylemode, colorcount and mappedcount.
// Colours tied to a style come first under their style map names, then the plain ones, each part
// sorted by name. The other functions rely on that order.
void formatpalette_getcolors(t_formatpalette *x)
{
    sysmem_freeptr(x->colornames);
    x->colornames = nullptr;
    x->colorcount = x->mappedcount = 0;
    x->stylemode = 0;
    if (!x->targets)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    objectlist_toatoms(x->targets, &ac, &av);
    std::vector<t_object *> targets;
    for (long i = 0; i < ac; ++i)
        targets.push_back(static_cast<t_object *>(atom_getobj(av + i)));
    sysmem_freeptr(av);
    for (t_object *o : targets) {
        // One target with a style name that is not empty is enough to turn on style mode for the
        // whole selection.
        t_symbol *s = has_attr(o, _sym_style) ? object_attr_getsym(o, _sym_style) : nullptr;
        if (s && s->s_name[0])
            x->stylemode = 1;
    }
    long n = 0;
    t_symbol **names = nullptr;
    objectlist_getallboxattributes(x->targets, &n, &names);
    if (n > 0)
        symbolarray_sort(n, names);
    std::vector<t_symbol *> mapped, plain;
    for (long i = 0; i < n; ++i) {
        t_symbol *a = names[i];
        t_object *first = objectlist_firstwithattr(x->targets, a);
        if (!first || object_attr_attr_getsym(first, a, sym("style")) != sym("rgba"))
            continue;
        t_object *styled = nullptr;
        if (x->stylemode)
            for (t_object *o : targets)
                if (has_attr(o, a) && object_attr_isstyleattr(o, a)) {
                    styled = o;
                    break;
                }
        if (styled) {
            t_symbol *m = object_attr_stylemapname(styled, a);
            if (!m)
                m = a;
            // Different attributes can share one style map name, and they then share a single
            // well. The limit applies to the mapped and the plain list separately.
            if (std::find(mapped.begin(), mapped.end(), m) == mapped.end() && mapped.size() < FORMATPALETTE_MAXCOLORS)
                mapped.push_back(m);
        } else if (plain.size() < FORMATPALETTE_MAXCOLORS) {
            plain.push_back(a);
        }
    }
    sysmem_freeptr(names);
    auto by_name = [](t_symbol *a, t_symbol *b) { return std::string(a->s_name) < b->s_name; };
    std::sort(mapped.begin(), mapped.end(), by_name);
    std::sort(plain.begin(), plain.end(), by_name);
    x->colorcount = static_cast<t_atom_long>(mapped.size() + plain.size());
    // The count of mapped colours is kept only when plain ones follow. With 3 mapped and 2 plain
    // it is 3; with 3 mapped and none plain it is 0, and no separator or extra slot is planned.
    x->mappedcount = plain.empty() ? 0 : static_cast<t_atom_long>(mapped.size());
    if (x->colorcount == 0)
        return;
    x->colornames =
        static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_symbol *) * x->colorcount)));
    std::copy(mapped.begin(), mapped.end(), x->colornames);
    std::copy(plain.begin(), plain.end(), x->colornames + mapped.size());
}

// Creates the controls for the current targets. The bar must come first, since add_mark_rect
// quietly does nothing without it, and both well limits must be set before add_wells.
void formatpalette_layout(t_formatpalette *x)
{
    if (!x->patcher)
        return;
    const double P = x->patcherlevel ? 1 : 0;
    const double W = formatpalette_width(x);
    const long bits = feature_bits(x);
    x->inheritbar = newobject_sprintf(
        x->patcher, "@zovclass rectbar @patching_rect %.2f %.2f %.2f %.2f @gradient 0 @expand 0", 0.0, 0.0, W, 4.0);
    link(x->inheritbar, "formatpalette_inherited_background", "bgcolor");
    link(x->inheritbar, "formatpalette_inherited_on", "color");
    link(x->inheritbar, "formatpalette_background", "bgcolor");
    if (x->inheritbar)
        object_attach_byptr_register(x, x->inheritbar, _sym_box);
    if (x->stylemode) {
        // At patcher level the label starts 20 pixels further right, to leave room for the style
        // button at 8.
        const double left = P ? 28 : 8;
        x->stylelabel = comment(x, left, 140);
        x->stylescreen = screen(x, left, 140);
    }
    // The style label is 140 wide and starts at 8, so the wells begin at 150, or at 170 at patcher
    // level. Without a style they begin at 20 or 40.
    x->wellsleft = static_cast<t_atom_long>(20 * P + (x->stylemode ? 150 : 20));
    const groups g = place_groups(bits, W);
    if (!std::isnan(g.name)) {
        x->fontnamelabel = comment(x, g.name, 120);
        x->fontnamescreen = screen(x, g.name, 120);
        if (x->stylemode)
            add_mark_rect(x, sym("fontname"), g.name + 1, g.name + 118);
    }
    if (!std::isnan(g.size)) {
        x->fontsizelabel = comment(x, g.size, 50);
        x->fontsizescreen = screen(x, g.size, 50);
        if (x->stylemode)
            add_mark_rect(x, sym("fontsize"), g.size + 1, g.size + 48);
    }
    if (!std::isnan(g.face)) {
        x->boldlabel = newobject_sprintf(x->patcher,
                                         "@zovclass comment @patching_rect %.2f %.2f %.2f %.2f @fontname %s "
                                         "@fontface 1 @fontsize %.2f @text B",
                                         g.face, 7.0, 20.0, 20.0, mayquote(fontname()), k_fontsize);
        x->italiclabel = newobject_sprintf(x->patcher,
                                           "@zovclass comment @patching_rect %.2f %.2f %.2f %.2f @fontname %s "
                                           "@fontface 2 @fontsize %.2f @text I",
                                           g.face + 20, 7.0, 20.0, 20.0, mayquote(fontname()), k_fontsize);
        link(x->boldlabel, "zovwindow_posttext", "textcolor");
        link(x->italiclabel, "zovwindow_posttext", "textcolor");
        x->fontfacescreen = screen(x, g.face, 50);
        if (x->stylemode)
            add_mark_rect(x, sym("fontface"), g.face + 1, g.face + 48);
    }
    if (!std::isnan(g.justify)) {
        const char *files[] = {"leftjustify.svg", "centerjustify.svg", "rightjustify.svg"};
        for (int k = 0; k < 3; ++k) {
            x->justifyicons[k] = newobject_sprintf(
                x->patcher, "@zovclass svgcolor @patching_rect %.2f %.2f %.2f %.2f @filename %s @draggable 0",
                g.justify + 20 * k, 10.0, 20.0, 14.0, files[k]);
            if (x->justifyicons[k])
                object_attach_byptr_register(x, x->justifyicons[k], _sym_box);
        }
        if (x->stylemode)
            add_mark_rect(x, sym("textjustification"), g.justify + 1, g.justify + 58);
    }
    // The wells end at the leftmost group, which is the font name if there is one. Otherwise S
    // applies, and with no groups at all that is simply W minus 29.
    x->wellsright = static_cast<t_atom_long>(!std::isnan(g.name) ? g.name : g.S);
    justify_colours(x);
    add_wells(x);
}

// Fits the wells between the style label and the right-hand groups, with 10 pixels to spare, and
// sets how many are visible and the gap between them. If less than one well fits, none is shown.
void formatpalette_calculatecolorspacing(t_formatpalette *x)
{
    x->visiblecount = 0;
    const t_atom_long a = x->wellsright - x->wellsleft - 10;
    if (a < 20)
        return;
    // The separator is counted as one more slot of 20 pixels.
    t_atom_long b = x->colorcount + (x->mappedcount > 0 ? 1 : 0);
    // Without colours there is nothing to space (and nothing to divide by).
    if (b == 0)
        return;
    // With limits 150 and 286 there are 126 pixels. Four colours and a separator need 5 slots, and
    // 110 fits, so the gap is 126 / 5 - 20 = 5. Ten colours and a separator would need 242, so the
    // gap becomes 1 and 126 / 21 = 6 slots remain, which shows 5 wells.
    if (a >= 22 * b) {
        x->wellspacing = std::min<t_atom_long>(20, a / b - 20);
    } else {
        x->wellspacing = 1;
        b = a / 21;
    }
    // One slot is given back for the separator when there are mapped and plain colours. The final
    // limit keeps the count within colorcount, since the index is used on both arrays.
    if (x->mappedcount == 0)
        x->visiblecount = b;
    else
        x->visiblecount = b < 2 ? 0 : b - 1;
    x->visiblecount = std::min(x->visiblecount, x->colorcount);
}

// Copies the colours of the targets into the wells and refreshes their marks. Each well shows the
// first matching target, and it keeps its previous colour if that value has fewer than four atoms.
void formatpalette_assignvalues(t_formatpalette *x)
{
    for (long i = 0; i < x->colorcount; ++i) {
        t_object *w = x->wells ? x->wells[i].box : nullptr;
        if (!w)
            continue;
        t_symbol *real = nullptr;
        bool fill = false;
        t_object *o = well_target(x, x->colornames[i], &real, &fill);
        if (!o)
            continue;
        long ac = 0;
        t_atom *av = nullptr;
        if (object_attr_getvalueof(o, real, &ac, &av) == ERR_NONE && ac >= 4)
            object_attr_setvalueof(w, sym("color"), 4, av);
        sysmem_freeptr(av);
        // The plain colour was set above for fills as well; the current fill then goes on top of
        // it where the target has one.
        if (x->wells[i].isfill)
            if (t_dictionary *d = object_attr_currentfill(o, real)) {
                t_fillspec spec;
                fillspec_fromdictionary(d, &spec);
                object_method(w, sym("set"), &spec, reinterpret_cast<void *>(1), reinterpret_cast<void *>(1));
            }
        if (has_mark(x, i))
            send_mark(x, x->colornames[i]);
    }
}

// The single path for edits made in the palette. mapped tells whether name is a style map name to
// be resolved for each target or a real attribute name. Only targets that have the attribute are
// changed.
void formatpalette_attr_setvalueof(t_formatpalette *x, t_symbol *name, long mapped, long ac, t_atom *av)
{
    if (!x->targets || !name)
        return;
    t_object *p = controller_patcher(x);
    t_object *controller = p ? jpatcher_get_controller(p) : nullptr;
    // Opened here only when no well drag has one open already. The same flag is tested at the end,
    // so each begin is paired with its own end.
    if (!x->intransaction)
        jpatchercontroller_begintransaction_localized(controller, sym(name == _sym_style ? "stylechange" : "attrchange"));
    // Marks the change as coming from the user interface. The context is ended only if it really
    // began.
    const bool context = eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, &x->ob) != nullptr;
    if (x->patcherlevel) {
        objectlist_attr_setvalueof(x->targets, name, ac, av);
        jpatcher_style_attrchanged(x->targetpatcher, name);
    } else {
        t_objectlist *with = nullptr;
        if (mapped) {
            objectlist_allwithmappedattr(x->targets, name, &with);
            if (with)
                objectlist_setmappedattr(with, name, controller, ac, av);
        } else {
            objectlist_allwithattr(x->targets, name, &with);
            if (with)
                objectlist_setattr(with, name, controller, ac, av);
        }
        if (with)
            objectlist_free(with);
    }
    if (context)
        eventcontext_end();
    if (!x->intransaction)
        jpatchercontroller_endtransaction(controller);
}

void formatpalette_stylelabeltext(t_formatpalette *x, char *text, long size)
{
    // The label takes its style from the first target that has the attribute. An empty name reads
    // as no style, and a name that cannot be looked up is still shown, followed by a note that it
    // is missing.
    t_object *f = first_with(x, _sym_style);
    t_symbol *s = f ? object_attr_getsym(f, _sym_style) : nullptr;
    if (!s || !s->s_name[0]) {
        std::snprintf(text, static_cast<size_t>(size), "%s", str_tr("no style"));
    } else if (style_lookup(f, s)) {
        // A full-width plus marks local changes.
        std::snprintf(text, static_cast<size_t>(size), "%s%s", s->s_name,
                      object_attr_allinherited(f) ? "" : "\xEF\xBC\x8B");
    } else {
        std::snprintf(text, static_cast<size_t>(size), "%s (%s)", s->s_name, str_tr("missing"));
    }
}

}

// Shared with the palette's other files.

t_object *formatpalette_ownpatcher(t_object *owner, const char *attrtext, const char *background)
{
    t_dictionary *d = dictionary_fromtext(attrtext);
    if (!d)
        return nullptr;
    t_atom a;
    atom_setobj(&a, d);
    auto *p = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("jpatcher"), 1, &a));
    // The dictionary was needed only to create the patcher and is freed whether or not that
    // worked.
    object_free(d);
    if (!p)
        return nullptr;
    object_attr_setchar(p, sym("locked"), 1);
    object_attr_setchar(p, sym("enablehscroll"), 0);
    object_attr_setchar(p, sym("enablevscroll"), 0);
    // The owner now gets the patcher's notifications, including its free message, and should
    // detach before freeing it, as formatpalette_free does.
    object_attach_byptr_register(owner, p, _sym_nobox);
    link(p, background, "locked_bgcolor");
    return p;
}

void formatpalette_fontsizetext(double size, char *text, long length)
{
    if (size != std::floor(size))
        std::snprintf(text, static_cast<size_t>(length), "%.1f", size);
    else
        std::snprintf(text, static_cast<size_t>(length), "%ld", static_cast<long>(size));
}

void formatpalette_fontfaceclick(t_formatpalette *x, double at)
{
    t_object *o = first_with(x, sym("fontface"));
    if (!o)
        return;
    t_atom a;
    // The B label covers the first 20 pixels of the click area, so a press at 19 toggles bold and
    // one at 20 or beyond toggles italic.
    atom_setlong(&a, formatpalette_toggledface(object_attr_getlong(o, sym("fontface")), at < 20));
    formatpalette_attr_setvalueof(x, sym("fontface"), 0, 1, &a);
}

// Switches one of bold (1) and italic (2) and keeps the other. A bold click turns 3 into 2 and 2
// into 3, while an italic click turns 3 into 1 and 0 into 2.
long formatpalette_toggledface(long face, bool bold)
{
    if (bold)
        return face & 1 ? face & 2 : face | 1;
    return face & 2 ? face & 1 : face | 2;
}

void formatpalette_refillstyle(t_formatpalette *x)
{
    fill_stylelabel(x);
}

t_object *formatpalette_firsttarget(t_formatpalette *x, t_symbol *attr)
{
    return first_with(x, attr);
}

// The font panel takes the targets and the view they are in, then shows.
void formatpalette_showfonts(t_formatpalette *x)
{
    t_object *panel = fontpanel_getinstance();
    if (!panel || !x->targets)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    objectlist_toatoms(x->targets, &ac, &av);
    // The panel gets the atoms before they are freed, and it is given its targets before it is
    // shown.
    object_method(panel, sym("set"), reinterpret_cast<void *>(ac), av, x->targetview);
    sysmem_freeptr(av);
    object_method(panel, sym("show"));
}

// Adapts the existing controls to a new width by moving, hiding and showing them. Nothing is
// created or freed here, so the targets and their values stay as they are.
void formatpalette_resize(t_formatpalette *x)
{
    const double W = formatpalette_width(x);
    t_rect view{0, 0, W, 30};
    if (x->view)
        patcherview_get_rect(x->view, &view);
    send_rect(x->closebutton, W - 19, 10, 13, 13);
    send_rect(x->background, 0, 0, W, view.height);
    send_rect(x->inheritbar, 0, 0, W, 4);
    if (x->stylemode) {
        // The style label goes once the start of the wells passes the close button's left edge,
        // which for a start of 150 means a strip narrower than 169.
        const bool hide = static_cast<double>(x->wellsleft) > W - 19;
        set_hidden(x->stylelabel, hide);
        set_hidden(x->stylescreen, hide);
    }
    const long bits = feature_bits(x);
    const groups g = place_groups(bits, W);
    const double left = static_cast<double>(x->wellsleft);
    // Describes one group of controls. The offsets and widths run parallel to the boxes, so an
    // entry added to one list has to be added to all three.
    struct group {
        double at;
        double width;
        const char *name;
        std::vector<t_object *> boxes;
        std::vector<double> offsets;
        std::vector<double> widths;
        double markwidth;
    } all[] = {
        {g.name, 120, "fontname", {x->fontnamelabel, x->fontnamescreen}, {0, 0}, {120, 120}, 117},
        {g.size, 50, "fontsize", {x->fontsizelabel, x->fontsizescreen}, {0, 0}, {50, 50}, 47},
        {g.face, 50, "fontface", {x->boldlabel, x->italiclabel, x->fontfacescreen}, {0, 20, 0}, {20, 20, 50}, 47},
        {g.justify, 65, "textjustification",
         {x->justifyicons[0], x->justifyicons[1], x->justifyicons[2]}, {0, 20, 40}, {20, 20, 20}, 57},
    };
    for (const group &gr : all) {
        if (std::isnan(gr.at))
            continue;
        // A group disappears when its left edge reaches the start of the wells. With W 400, all
        // groups present and wells from 150, the font name falls at 86 and is hidden, while size
        // at 206 stays.
        const bool hidden = gr.at <= left;
        for (size_t k = 0; k < gr.boxes.size(); ++k) {
            set_hidden(gr.boxes[k], hidden);
            if (!hidden && gr.boxes[k]) {
                t_rect r{0, 0, 0, 0};
                jbox_get_patching_rect(gr.boxes[k], &r);
                // Only x and width are recomputed. The icons sit lower and are less tall than the
                // labels, so each box keeps its own y and height.
                send_rect(gr.boxes[k], gr.at + gr.offsets[k], r.y, gr.widths[k], r.height);
            }
        }
        if (hidden) {
            remove_mark_rect(x, sym(gr.name));
        } else if (x->stylemode && first_with(x, sym(gr.name))) {
            // Uses the same extents as formatpalette_layout, for example 1 to 118 for the font
            // name. The value is sent again after the section has been added.
            add_mark_rect(x, sym(gr.name), gr.at + 1, gr.at + 1 + gr.markwidth);
            send_mark(x, sym(gr.name));
        }
    }
    // A hidden font name no longer limits the wells, so they may extend to S. In the example with
    // W 400 that is 206, not 86.
    x->wellsright = static_cast<t_atom_long>(!std::isnan(g.name) && g.name > left ? g.name : g.S);
    const t_atom_long visible = x->visiblecount, spacing = x->wellspacing;
    formatpalette_calculatecolorspacing(x);
    // The wells are placed from the left, so a new width moves them only if the gap or the visible
    // count came out different.
    if (x->colorcount > 0 && (visible != x->visiblecount || spacing != x->wellspacing)) {
        double sep = -1;
        bool sep_shown = false;
        const std::vector<double> xs = well_positions(x, &sep, &sep_shown);
        for (long i = 0; i < x->colorcount; ++i) {
            well_box_position(x, i, xs[i]);
            if (has_mark(x, i)) {
                add_mark_rect(x, x->colornames[i], xs[i], xs[i] + 20);
                send_mark(x, x->colornames[i]);
            } else {
                // A well that is now hidden must lose its section too, or the bar would keep a
                // mark with no well beneath it.
                remove_mark_rect(x, x->colornames[i]);
            }
        }
        if (x->separator && sep >= 0) {
            send_rect(x->separator, sep, 7, 20, 20);
            set_hidden(x->separator, !sep_shown);
        }
    }
    show_patcherstylebutton(x, x->patcherlevel);
}
