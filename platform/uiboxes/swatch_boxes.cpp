/*
 * Implements four colour boxes that share one record and exchange colours as lists of eleven
 * atoms. A click turns a position into a colour, stores or sends it, and redraws; an arriving
 * "colorinfo" takes the same kind of path, with the step in the middle chosen by the box's kind.
 * Strip and field pass colours out of an outlet, while variations and grid also notify listeners
 * outside the patch. The read and write functions at the end define the list layout, and
 * everything that sends, stores or loads a colour relies on them agreeing.
 */
#include "platform/uiboxes/uiboxes.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/jinput.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Fixed capacity of the grid, equal to the default 3 rows by 10 columns. "rows" and "columns" can
// ask for more, but cells from index 30 on are neither drawn nor clickable.
constexpr long k_cells = 30;

// One record for the four swatch boxes; each class uses its own fields.
struct t_swatchbox {
    t_jbox box;
    void *out0, *out1;
    long kind; // 2 strip, 3 field, 4 variations, 5 palette grid
    // The current colour. In the variations box it is the colour being varied, and a click there
    // leaves it alone.
    zov_uiboxes::colorinfo info;
    double brightness;         // sw2
    double linewidth;          // sw3
    long count;                // sw4
    // How strongly the last and the first variation are mixed; the ones between are spaced evenly.
    double zez, min;           // sw4
    t_symbol *transform;       // sw4
    long rows, columns;        // sw5
    double opacity;            // sw5, percent
    // Decides whether the matching entry of cells means anything; emptying a cell just clears this
    // and leaves the old atoms behind.
    char has[k_cells];         // sw5: the cell holds a colour
    t_atom cells[k_cells][11]; // sw5: each cell's "colorinfo"
};

// Indexed by kind, so entries 2 to 5 are the ones filled.
t_class *s_classes[6] = {};

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_jrgba clamp_rgba(t_jrgba c)
{
    const auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return {unit(c.red), unit(c.green), unit(c.blue), unit(c.alpha)};
}

// Alpha comes from the caller because the colours made from hue, saturation and value are opaque;
// the clicks pass the current alpha to keep the chosen opacity.
t_jrgba from_juce(const juce::Colour &c, double alpha)
{
    return {c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), alpha};
}

juce::Colour to_juce(const t_jrgba &c)
{
    const t_jrgba k = clamp_rgba(c);
    return juce::Colour::fromFloatRGBA(static_cast<float>(k.red), static_cast<float>(k.green),
                                       static_cast<float>(k.blue), static_cast<float>(k.alpha));
}

void send_info(void *outlet, const zov_uiboxes::colorinfo &c)
{
    t_atom av[11];
    zov_uiboxes::colorinfo_write(c, av);
    outlet_anything(outlet, sym("colorinfo"), 11, av);
}

// The array is released right after the notification, so a listener must copy whatever it wants to
// keep.
void notify_info(t_swatchbox *x, const char *what, const zov_uiboxes::colorinfo &c)
{
    t_atom av[11];
    zov_uiboxes::colorinfo_write(c, av);
    t_atomarray *data = atomarray_new(11, av);
    object_notify(x, sym(what), data);
    object_free(data);
}

// Makes a colour with no variation applied: base and result are equal. A null transform falls back
// to mixing with black.
zov_uiboxes::colorinfo plain(const t_jrgba &c, t_symbol *transform)
{
    zov_uiboxes::colorinfo info;
    info.base = info.result = c;
    info.transform = transform ? transform : sym("mix with black");
    return info;
}

// The colour a grid cell shows, when it has one.
bool cell_colour(t_swatchbox *x, long i, t_jrgba *c)
{
    // False covers a bad index, an empty cell and atoms that do not read as a colour; *c is then
    // left as it was.
    if (i < 0 || i >= k_cells || !x->has[i])
        return false;
    zov_uiboxes::colorinfo info;
    if (!zov_uiboxes::colorinfo_read(11, x->cells[i], &info))
        return false;
    *c = info.result;
    return true;
}

// Does not check the index: callers must pass 0 .. k_cells - 1, as the loading loops and
// grid_cell_at do.
void set_cell(t_swatchbox *x, long i, const zov_uiboxes::colorinfo &c)
{
    zov_uiboxes::colorinfo_write(c, x->cells[i]);
    x->has[i] = 1;
}

// Replaces the whole grid. All cells are emptied first, so a null palette or one without usable
// entries leaves an empty grid.
void load_palette(t_swatchbox *x, t_dictionary *palette)
{
    std::fill(std::begin(x->has), std::end(x->has), 0);
    if (!palette)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    if (!dictionary_getatoms(palette, sym("colors"), &ac, &av)) {
        // "colors" is a flat list of four numbers per cell, and an incomplete last group is
        // dropped: 10 atoms fill two cells, since a third would need 12.
        for (long i = 0; i < k_cells && (i + 1) * 4 <= ac; ++i) {
            const t_atom *c = av + i * 4;
            const t_jrgba rgba{atom_getfloat(c), atom_getfloat(c + 1), atom_getfloat(c + 2), atom_getfloat(c + 3)};
            set_cell(x, i, plain(rgba, nullptr));
        }
        // A palette with "colors" stops here, so "usercolors" is not looked at even if both are
        // present.
        return;
    }
    t_object *cells = nullptr;
    if (dictionary_getatomarray(palette, sym("usercolors"), &cells) || !cells ||
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(cells), &ac, &av))
        return;
    // The position in the array is the cell index. An entry that is skipped leaves its own cell
    // empty and does not shift the later ones.
    for (long i = 0; i < k_cells && i < ac; ++i) {
        if (atom_gettype(av + i) != ATOM_OBJECT)
            continue;
        auto *cell = static_cast<t_dictionary *>(atom_getobj(av + i));
        long n = 0;
        t_atom *info = nullptr;
        zov_uiboxes::colorinfo c;
        // The class is checked before the object is used as a dictionary; the cast above proves
        // nothing by itself, so this order has to stay.
        if (object_classname_compare(cell, sym("dictionary")) &&
            !dictionary_getatoms(cell, sym("colorinfo"), &n, &info) && zov_uiboxes::colorinfo_read(n, info, &c))
            set_cell(x, i, c);
    }
}

// The variation cell under x, or -1.
long variation_at(t_swatchbox *x, double px, double width)
{
    if (x->count < 1 || width <= 0 || px < 0 || px >= width)
        return -1;
    // With width 200 and five variations each is 40 wide, so px = 95 gives 2.
    return static_cast<long>(px / (width / static_cast<double>(x->count)));
}

long grid_cell_at(t_swatchbox *x, t_pt p, double width, double height)
{
    if (x->rows < 1 || x->columns < 1 || width <= 0 || height <= 0 || p.x < 0 || p.y < 0 || p.x >= width ||
        p.y >= height)
        return -1;
    // Cells are counted row by row. In a 300 by 90 box with 3 rows of 10, the point (95, 40) is
    // column 3 of row 1, which is index 13.
    const long col = static_cast<long>(p.x / (width / static_cast<double>(x->columns)));
    const long row = static_cast<long>(p.y / (height / static_cast<double>(x->rows)));
    const long i = row * x->columns + col;
    return i < k_cells ? i : -1;
}

// The kind is a template argument because class_new takes a plain function and the creation call
// carries no kind; each class thus gets its own constructor.
template <long kind>
void *swatch_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_swatchbox *>(zov_uiboxes::box_alloc(s_classes[kind], JBOX_DRAWFIRSTIN, argc, argv));
    if (!x)
        return nullptr;
    x->kind = kind;
    // Outlets are built from right to left, so the second one is made first and out0 ends up
    // leftmost.
    x->out1 = outlet_new(x, nullptr);
    x->out0 = outlet_new(x, nullptr);
    x->info = plain({0, 0, 0, 1}, nullptr);
    x->brightness = 1;
    x->linewidth = 1;
    // With these defaults the five amounts are 0, 0.15, 0.3, 0.45 and 0.6.
    x->count = 5;
    x->zez = 0.6;
    x->min = 0;
    x->transform = sym("mix with black");
    x->rows = 3;
    x->columns = 10;
    x->opacity = 100;
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void swatch_free(t_swatchbox *x)
{
    jbox_free(&x->box);
}

// A list that does not read as a colour is ignored, with no change, output or redraw.
void swatch_colorinfo(t_swatchbox *x, t_symbol *, long ac, t_atom *av)
{
    zov_uiboxes::colorinfo c;
    if (!zov_uiboxes::colorinfo_read(ac, av, &c))
        return;
    x->info = c;
    switch (x->kind) {
    case 2:
    case 3:
        send_info(x->out0, c);
        break;
    case 4: {
        // The colour to vary is what arrived; it goes on to the grid as is.
        x->info = plain(c.result, x->transform);
        send_info(x->out1, x->info);
        break;
    }
    case 5:
        // Opacity is held in percent and alpha as 0 .. 1, so both are updated together. The grid
        // tells its listeners here but sends nothing from its outlets, and no cell changes.
        x->opacity = c.result.alpha * 100;
        notify_info(x, "coloredited", c);
        break;
    }
    jbox_redraw(&x->box);
}

void strip_mousedown(t_swatchbox *x, t_object *view, t_pt p, long)
{
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    if (w <= 0)
        return;
    // The full width is one turn of the hue circle, so both ends are red. A drag past an edge
    // stays at that end.
    const float hue = static_cast<float>(std::clamp(p.x / w, 0.0, 1.0));
    const juce::Colour c = juce::Colour::fromHSV(hue, 1.0f, static_cast<float>(x->brightness), 1.0f);
    x->info = plain(from_juce(c, x->info.result.alpha), x->info.transform);
    send_info(x->out0, x->info);
    jbox_redraw(&x->box);
}

void field_mousedown(t_swatchbox *x, t_object *view, t_pt p, long)
{
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    if (w <= 0 || h <= 0)
        return;
    // The field keeps no hue of its own: it takes it from the current colour, and the click sets
    // saturation and value.
    const float hue = to_juce(x->info.result).getHue();
    const float sat = static_cast<float>(std::clamp(p.x / w, 0.0, 1.0));
    // Turned over because y grows downward: the top is full brightness, and y = 25 in a height of
    // 100 gives 0.75.
    const float val = static_cast<float>(std::clamp(1 - p.y / h, 0.0, 1.0));
    x->info = plain(from_juce(juce::Colour::fromHSV(hue, sat, val, 1.0f), x->info.result.alpha), x->info.transform);
    send_info(x->out0, x->info);
    jbox_redraw(&x->box);
}

void variations_mousedown(t_swatchbox *x, t_object *view, t_pt p, long)
{
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    const long i = variation_at(x, p.x, w);
    if (i < 0)
        return;
    // Works on a copy, so x->info keeps the original colour and repeated clicks do not add up.
    zov_uiboxes::colorinfo c = x->info;
    c.transform = x->transform;
    c.step = i;
    // Must stay the same formula as in swatch_variation, so that the amount reported fits the
    // colour sent. With count 5, min 0 and zez 0.6, step 3 gives 0.45. A single variation uses
    // min, which avoids dividing by zero.
    c.amount = x->count > 1 ? x->min + static_cast<double>(i) * (x->zez - x->min) / static_cast<double>(x->count - 1)
                            : x->min;
    c.result = zov_uiboxes::swatch_variation(x->info.base, x->transform, i, x->count, x->min, x->zez);
    // The grid hears the colour first: it is the one the popup takes colours from.
    send_info(x->out1, c);
    notify_info(x, "coloredited", c);
}

void grid_mousedown(t_swatchbox *x, t_object *view, t_pt p, long modifiers)
{
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    const long i = grid_cell_at(x, p, w, h);
    if (i < 0)
        return;
    t_jrgba c{};
    const bool filled = cell_colour(x, i, &c);
    // Tested first, so Alt wins when Shift is held too.
    if (modifiers & eAltKey) {
        // Alt empties the cell; the popup stores that into an editable palette.
        x->has[i] = 0;
        // The index itself travels in the pointer argument and must not be dereferenced. The same
        // notice is sent for filling and emptying; a listener can tell them apart by asking for
        // the cell's "colorinfo".
        object_notify(x, sym("colorstored"), reinterpret_cast<void *>(static_cast<t_ptr_int>(i)));
    } else if (!filled || (modifiers & eShiftKey)) {
        // A plain click fills an empty cell, while a filled one needs Shift to be overwritten.
        // What is stored is the result colour, so an earlier variation becomes the new base.
        set_cell(x, i, plain(x->info.result, x->info.transform));
        object_notify(x, sym("colorstored"), reinterpret_cast<void *>(static_cast<t_ptr_int>(i)));
    } else {
        x->info = plain(c, x->info.transform);
        x->opacity = c.alpha * 100;
        send_info(x->out0, x->info);
        t_atom a;
        // Cut to whole percent for the outlet: an alpha of 0.755 is sent as 75, while x->opacity
        // keeps 75.5. Sent as "set", it moves a slider without the slider sending a value back.
        atom_setlong(&a, static_cast<t_atom_long>(x->opacity));
        outlet_anything(x->out1, sym("set"), 1, &a);
        notify_info(x, "colorchosen", x->info);
    }
    jbox_redraw(&x->box);
}

void grid_float(t_swatchbox *x, double percent)
{
    x->opacity = std::clamp(percent, 0.0, 100.0);
    // Both alphas change, because variations take theirs from the base while the grid stores the
    // result. 40 percent gives 0.4.
    x->info.result.alpha = x->info.base.alpha = x->opacity / 100;
    notify_info(x, "coloredited", x->info);
    jbox_redraw(&x->box);
}

void grid_int(t_swatchbox *x, long percent)
{
    grid_float(x, static_cast<double>(percent));
}

void grid_palette(t_swatchbox *x, t_dictionary *palette)
{
    load_palette(x, palette);
    jbox_redraw(&x->box);
}

// On success the caller gets its own copy of eleven atoms from sysmem_newptr and has to free it. A
// bad index, an empty cell or a failed allocation gives a count of 0 and a null array.
void grid_getcolorinfo(t_swatchbox *x, long index, long *ac, t_atom **av)
{
    if (!ac || !av)
        return;
    *ac = 0;
    *av = nullptr;
    if (index < 0 || index >= k_cells || !x->has[index])
        return;
    *av = static_cast<t_atom *>(sysmem_newptr(11 * sizeof(t_atom)));
    if (!*av)
        return;
    std::memcpy(*av, x->cells[index], sizeof x->cells[index]);
    *ac = 11;
}

// The caller owns the array of names and has to free it; the symbols in it are shared. A failed
// allocation gives a count of 0.
void variations_gettransforms(t_swatchbox *, long *count, t_symbol ***names)
{
    if (!count || !names)
        return;
    *names = static_cast<t_symbol **>(sysmem_newptr(2 * sizeof(t_symbol *)));
    *count = *names ? 2 : 0;
    if (*names) {
        (*names)[0] = sym("mix with black");
        (*names)[1] = sym("mix with white");
    }
}

void fill_rect(t_jgraphics *g, const t_jrgba &c, double x, double y, double w, double h)
{
    jgraphics_set_source_jrgba(g, &c);
    jgraphics_rectangle(g, x, y, w, h);
    jgraphics_fill(g);
}

void swatch_paint(t_swatchbox *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    if (!g)
        return;
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    if (w <= 0 || h <= 0)
        return;
    switch (x->kind) {
    case 2:
        // The hue circle in 64 slabs, each one unit wider than its share so that rounding leaves
        // no gaps between them.
        for (int i = 0; i < 64; ++i) {
            const juce::Colour c = juce::Colour::fromHSV(i / 64.0f, 1.0f, static_cast<float>(x->brightness), 1.0f);
            fill_rect(g, from_juce(c, 1), w * i / 64, 0, w / 64 + 1, h);
        }
        break;
    case 3: {
        const float hue = to_juce(x->info.result).getHue();
        // Dividing by 15 and 7 instead of 16 and 8 lets the last column reach full saturation and
        // the last row reach black.
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 8; ++j)
                fill_rect(g, from_juce(juce::Colour::fromHSV(hue, i / 15.0f, 1 - j / 7.0f, 1.0f), 1), w * i / 16,
                          h * j / 8, w / 16 + 1, h / 8 + 1);
        break;
    }
    case 4:
        // A count of zero or less skips the loop, so the divisions by count are not reached. Each
        // cell is 2 narrower than its share to leave a gap.
        for (long i = 0; i < x->count; ++i)
            fill_rect(g, zov_uiboxes::swatch_variation(x->info.base, x->transform, i, x->count, x->min, x->zez),
                      w * static_cast<double>(i) / static_cast<double>(x->count), 0,
                      w / static_cast<double>(x->count) - 2, h);
        break;
    case 5: {
        const double cw = w / static_cast<double>(x->columns), ch = h / static_cast<double>(x->rows);
        // The limit keeps a larger grid within the stored cells: 4 rows of 10 draw 30, not 40.
        for (long i = 0; i < std::min(k_cells, x->rows * x->columns); ++i) {
            t_jrgba c{};
            // The reverse of grid_cell_at: index 13 with 10 columns is column 3, row 1. Both must
            // use the same order, or clicks would hit a different cell from the one shown.
            const double cx = cw * static_cast<double>(i % x->columns), cy = ch * static_cast<double>(i / x->columns);
            if (cell_colour(x, i, &c))
                fill_rect(g, c, cx + 1, cy + 1, cw - 2, ch - 2);
            else {
                const t_jrgba frame{0.6, 0.6, 0.6, 1};
                jgraphics_set_source_jrgba(g, &frame);
                jgraphics_set_line_width(g, 1);
                jgraphics_rectangle(g, cx + 1.5, cy + 1.5, cw - 3, ch - 3);
                jgraphics_stroke(g);
            }
        }
        break;
    }
    }
}

t_class *new_swatch_class(const char *name, method create, method mousedown)
{
    t_class *c = class_new(name, create, fn_cast<method>(swatch_free), sizeof(t_swatchbox),
                           nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, fn_cast<method>(swatch_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(swatch_colorinfo), "colorinfo", ATOM_VARARGS, 0);
    // The same handler takes presses and drags, so dragging over a box repeats the click at each
    // position, with its sending and notices.
    if (mousedown) {
        class_addmethod(c, mousedown, "mousedown", ATOM_PRIVATE, 0);
        class_addmethod(c, mousedown, "mousedrag", ATOM_PRIVATE, 0);
    }
    return c;
}
}

namespace zov_uiboxes {

bool colorinfo_read(long ac, const t_atom *av, colorinfo *out)
{
    // Outside input: fewer than eight numbers is no colour.
    if (ac < 8 || !av || !out)
        return false;
    // All eight numbers are checked before anything is written, so *out stays untouched when the
    // list is refused.
    for (long i = 0; i < 8; ++i)
        if (atom_gettype(av + i) != ATOM_FLOAT && atom_gettype(av + i) != ATOM_LONG)
            return false;
    out->base = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    out->result = {atom_getfloat(av + 4), atom_getfloat(av + 5), atom_getfloat(av + 6), atom_getfloat(av + 7)};
    // The last three atoms are optional: a list of eight still reads, with mixing with black, step
    // 0 and amount 0.
    out->transform = ac > 8 && atom_gettype(av + 8) == ATOM_SYMBOL ? atom_getsym(av + 8) : gensym("mix with black");
    out->step = ac > 9 ? static_cast<long>(atom_getlong(av + 9)) : 0;
    out->amount = ac > 10 ? atom_getfloat(av + 10) : 0;
    return true;
}

// The caller provides room for eleven atoms. The order is base, result, transform, step, amount,
// and must match colorinfo_read, since the grid reads its cells back through it.
void colorinfo_write(const colorinfo &c, t_atom av[11])
{
    jrgba_to_atoms(&c.base, av);
    jrgba_to_atoms(&c.result, av + 4);
    atom_setsym(av + 8, c.transform ? c.transform : gensym("mix with black"));
    atom_setlong(av + 9, c.step);
    atom_setfloat(av + 10, c.amount);
}

t_jrgba swatch_variation(const t_jrgba &base, t_symbol *transform, long i, long n, double min, double zez)
{
    const double amount = n > 1 ? min + static_cast<double>(i) * (zez - min) / static_cast<double>(n - 1) : min;
    // Symbols are unique per text, so comparing pointers is enough. Any transform other than "mix
    // with white" mixes with black.
    const double target = transform == gensym("mix with white") ? 1 : 0;
    // Moves each channel toward the target by the amount: 0.8 at 0.45 gives 0.44 with black and
    // 0.89 with white. Alpha is taken over from the base unchanged.
    const auto mix = [amount, target](double v) { return v + (target - v) * amount; };
    return {mix(base.red), mix(base.green), mix(base.blue), base.alpha};
}

void swatchboxes_initclasses()
{
    // One entry stands for all four, since they are created together in this call.
    if (s_classes[2])
        return;
    s_classes[2] = new_swatch_class("sw2", fn_cast<method>(swatch_new<2>), fn_cast<method>(strip_mousedown));
    class_addattr(s_classes[2], attr_offset_new("brightness", _sym_float64, 0, nullptr, nullptr,
                                                static_cast<long>(offsetof(t_swatchbox, brightness))));
    s_classes[3] = new_swatch_class("sw3", fn_cast<method>(swatch_new<3>), fn_cast<method>(field_mousedown));
    class_addattr(s_classes[3], attr_offset_new("linewidth", _sym_float64, 0, nullptr, nullptr,
                                                static_cast<long>(offsetof(t_swatchbox, linewidth))));
    s_classes[4] = new_swatch_class("sw4", fn_cast<method>(swatch_new<4>), fn_cast<method>(variations_mousedown));
    class_addattr(s_classes[4], attr_offset_new("count", _sym_long, 0, nullptr, nullptr,
                                                static_cast<long>(offsetof(t_swatchbox, count))));
    class_addattr(s_classes[4], attr_offset_new("zez", _sym_float64, 0, nullptr, nullptr,
                                                static_cast<long>(offsetof(t_swatchbox, zez))));
    class_addattr(s_classes[4], attr_offset_new("min", _sym_float64, 0, nullptr, nullptr,
                                                static_cast<long>(offsetof(t_swatchbox, min))));
    class_addattr(s_classes[4], attr_offset_new("transform", _sym_symbol, 0, nullptr, nullptr,
                                                static_cast<long>(offsetof(t_swatchbox, transform))));
    class_addmethod(s_classes[4], fn_cast<method>(variations_gettransforms), "gettransforms", ATOM_PRIVATE, 0);
    s_classes[5] = new_swatch_class("sw5", fn_cast<method>(swatch_new<5>), fn_cast<method>(grid_mousedown));
    class_addattr(s_classes[5], attr_offset_new("rows", _sym_long, 0, nullptr, nullptr,
                                                static_cast<long>(offsetof(t_swatchbox, rows))));
    class_addattr(s_classes[5], attr_offset_new("columns", _sym_long, 0, nullptr, nullptr,
                                                static_cast<long>(offsetof(t_swatchbox, columns))));
    class_addmethod(s_classes[5], fn_cast<method>(grid_float), "float", ATOM_FLOAT, 0);
    class_addmethod(s_classes[5], fn_cast<method>(grid_int), "int", ATOM_LONG, 0);
    class_addmethod(s_classes[5], fn_cast<method>(grid_palette), "palette", ATOM_PRIVATE, 0);
    class_addmethod(s_classes[5], fn_cast<method>(grid_getcolorinfo), "getcolorinfo", ATOM_PRIVATE, 0);
    // Registration waits until each class has all its methods and attributes.
    for (int k = 2; k <= 5; ++k)
        class_register(_sym_box, s_classes[k]);
}

}
