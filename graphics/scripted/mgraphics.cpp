/*
 * Turns script messages into calls on a jgraphics context, which is either borrowed for an owning
 * box or created here over an image surface. Drawing messages share one dispatcher: it looks the
 * message symbol up in a table built once with the class, checks arguments and context, converts
 * relative coordinates to surface units and then calls the drawing function or a handler. Messages
 * that give back a value bypass that table, so they do their own checks and write to a result
 * atom. Class setup has to come before any allocation, since class and table live in file-wide
 * statics.
 */
#include "graphics/scripted/mgraphics.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using namespace zov_scripted;

using converter = void (*)(const t_mgraphics *, double *);
using handler = void (*)(t_mgraphics *, t_symbol *, long, t_atom *);
using plain_call = void (*)();

// One table-driven message: the drawing call with the context and the first
// n numbers, or an own handler that reads the atoms itself.
struct jg_entry {
    t_symbol *name;
    // Kept without its real parameter list, so it may only be called after invoke has cast it back
    // to a function of the context plus n doubles.
    plain_call call;
    // Rewrites the numbers in place, and only in relative mode; null leaves them as given.
    converter convert;
    handler own;
    // The fewest atoms accepted. For a plain call it is also the number of doubles in the
    // function's signature, so it must match that exactly and stay within 0 to 6.
    t_atom_long n;
    t_atom_long fill_after;
};

t_class *s_class = nullptr;
t_hashtab *s_methods = nullptr;

// The table's entries again, by symbol address, for the dispatch of every
// drawing message: filled once with the table, only read afterwards.
constexpr size_t kIndexSlots = 128;
struct index_slot {
    t_symbol *name;
    const jg_entry *entry;
};
// Open addressing with linear probing. The 48 entries leave most of the 128 slots empty, so a
// probe always ends; a null name marks an empty slot, which is how static storage starts out.
index_slot s_index[kIndexSlots];

// Drops the four lowest address bits, which hardly vary between aligned symbols, and masks the
// rest. The mask is right only while kIndexSlots is a power of two. Address 0x1230 becomes 0x123,
// which is 291, and 291 & 127 gives slot 35.
size_t index_of(const t_symbol *s)
{
    return (reinterpret_cast<uintptr_t>(s) >> 4) & (kIndexSlots - 1);
}

// Symbols are unique per name, so comparing pointers is enough. The walk goes on past collisions,
// wrapping from slot 127 to 0, and gives null at the first empty slot. Clearing a single slot
// would therefore cut off entries stored further along the same run.
const jg_entry *find_entry(const t_symbol *s)
{
    for (size_t i = index_of(s); s_index[i].name; i = (i + 1) & (kIndexSlots - 1))
        if (s_index[i].name == s)
            return s_index[i].entry;
    return nullptr;
}

t_symbol *S(const char *s)
{
    return gensym(s);
}

double half_height(const t_mgraphics *x)
{
    return static_cast<double>(x->height) * 0.5;
}

// For distances measured from the current point: scaled like a point but without the centre shift,
// and with y negated because relative y grows upwards. At height 100, (0.5, 0.5) becomes (25,
// -25).
void map_offset(const t_mgraphics *x, double *dx, double *dy)
{
    *dx = *dx * half_height(x);
    *dy = -*dy * half_height(x);
}

// Scales both axes by half the height and, unlike map_offset, keeps the sign of y. mg_get_matrix
// undoes exactly this, so the two have to change together.
void map_translation(const t_mgraphics *x, double *dx, double *dy)
{
    *dx = *dx * half_height(x);
    *dy = *dy * half_height(x);
}

void cv_length(const t_mgraphics *x, double *v)
{
    map_length(x, v);
}
void cv_point(const t_mgraphics *x, double *v)
{
    map_point(x, v, v + 1);
}
void cv_offset(const t_mgraphics *x, double *v)
{
    map_offset(x, v, v + 1);
}
void cv_translation(const t_mgraphics *x, double *v)
{
    map_translation(x, v, v + 1);
}
// Centre as a point and radius as a length; the last two of the five numbers are left alone.
void cv_arc(const t_mgraphics *x, double *v)
{
    map_point(x, v, v + 1);
    map_length(x, v + 2);
}
// Six numbers, with a second radius at v[3]; the last two again pass through unchanged.
void cv_ovalarc(const t_mgraphics *x, double *v)
{
    cv_arc(x, v);
    map_length(x, v + 3);
}
void cv_three_points(const t_mgraphics *x, double *v)
{
    for (int i = 0; i < 6; i += 2)
        map_point(x, v + i, v + i + 1);
}
// The three pairs are relative to the current point, so each is scaled and flipped without adding
// the centre.
void cv_three_offsets(const t_mgraphics *x, double *v)
{
    for (int i = 0; i < 6; i += 2)
        map_offset(x, v + i, v + i + 1);
}
// Only the corner is a position; width and height are scaled as lengths and keep their sign. On a
// 200 by 100 surface, (-1, 1, 2, 2) becomes corner (50, 0) with size 100 by 100.
void cv_rectangle(const t_mgraphics *x, double *v)
{
    map_point(x, v, v + 1);
    map_length(x, v + 2);
    map_length(x, v + 3);
}
void cv_rectangle_rounded(const t_mgraphics *x, double *v)
{
    cv_rectangle(x, v);
    map_length(x, v + 4);
    map_length(x, v + 5);
}

// Own handlers of the table.

const char *first_text(long ac, t_atom *av)
{
    // Null covers no atoms, no symbol and a symbol without a name, so callers need one test. The
    // string belongs to the symbol and must not be freed.
    t_symbol *s = ac > 0 ? atom_getsym(av) : nullptr;
    return s && s->s_name ? s->s_name : nullptr;
}

void own_show_text(t_mgraphics *x, t_symbol *, long ac, t_atom *av)
{
    if (const char *text = first_text(ac, av))
        jgraphics_show_text(x->g, text);
}

void own_text_path(t_mgraphics *x, t_symbol *, long ac, t_atom *av)
{
    if (const char *text = first_text(ac, av))
        jgraphics_text_path(x->g, text);
}

// Starts from the identity, so entries that are not given keep their neutral value. The order is
// xx, yx, xy, yy, x0, y0, the same as mg_get_matrix reports.
t_jmatrix matrix_from(const t_mgraphics *x, long ac, t_atom *av)
{
    double m[6] = {1, 0, 0, 1, 0, 0};
    for (long i = 0; i < ac && i < 6; ++i)
        m[i] = finite_number(av + i);
    // Only the last two entries are distances; the first four are ratios and mean the same in both
    // modes. At height 100 an offset of (0.5, 0.5) becomes (25, 25).
    if (x->relative)
        map_translation(x, m + 4, m + 5);
    return {m[0], m[1], m[2], m[3], m[4], m[5]};
}

void own_transform(t_mgraphics *x, t_symbol *, long ac, t_atom *av)
{
    t_jmatrix m = matrix_from(x, ac, av);
    jgraphics_transform(x->g, &m);
}

void own_set_matrix(t_mgraphics *x, t_symbol *, long ac, t_atom *av)
{
    t_jmatrix m = matrix_from(x, ac, av);
    jgraphics_set_matrix(x->g, &m);
}

void own_set_source(t_mgraphics *x, t_symbol *, long ac, t_atom *av)
{
    if (t_jpattern *p = ac > 0 ? pattern_of(av) : nullptr)
        jgraphics_set_source(x->g, p);
}

// Gives the position of the word in the list, comparing interned symbols by address. A missing or
// unknown word gives 0, so "butt" and "miter" act as the defaults.
long word_index(long ac, t_atom *av, const char *const words[3])
{
    t_symbol *s = ac > 0 ? atom_getsym(av) : nullptr;
    for (long i = 0; s && i < 3; ++i)
        if (s == S(words[i]))
            return i;
    return 0;
}

// The position of each word is cast straight to the drawing interface's enum, and the getters
// index these lists with the enum value, so the order must follow the enum.
const char *const s_caps[3] = {"butt", "round", "square"};
const char *const s_joins[3] = {"miter", "round", "bevel"};

void own_set_line_cap(t_mgraphics *x, t_symbol *, long ac, t_atom *av)
{
    jgraphics_set_line_cap(x->g, static_cast<t_jgraphics_line_cap>(word_index(ac, av, s_caps)));
}

void own_set_line_join(t_mgraphics *x, t_symbol *, long ac, t_atom *av)
{
    jgraphics_set_line_join(x->g, static_cast<t_jgraphics_line_join>(word_index(ac, av, s_joins)));
}

void own_set_dash(t_mgraphics *x, t_symbol *, long ac, t_atom *av)
{
    double dashes[2] = {ac > 0 ? finite_number(av) : 0, ac > 1 ? finite_number(av + 1) : 0};
    // Two zeros switch dashing off by passing no pattern at all; if either number is nonzero, both
    // are passed on as a pattern of two.
    if (dashes[0] == 0 && dashes[1] == 0)
        jgraphics_set_dash(x->g, nullptr, 0, 0);
    else
        jgraphics_set_dash(x->g, dashes, 2, 0);
}

template <typename F>
plain_call call_of(F f)
{
    return reinterpret_cast<plain_call>(f);
}

// Registers one drawing message. Every name is bound to the same dispatcher, which tells messages
// apart by the symbol it receives, so a name missing from the index would be reported as
// unrecognized. s_class and s_methods must be set before the first call.
void add_entry(const char *name, plain_call call, t_atom_long n, converter convert = nullptr, handler own = nullptr,
               t_atom_long fill_after = 0)
{
    auto *e = static_cast<jg_entry *>(sysmem_newptr(sizeof(jg_entry)));
    *e = {S(name), call, convert, own, n, fill_after};
    hashtab_store(s_methods, e->name, e);
    // Takes the first free slot from the home position on, the same walk that find_entry repeats.
    // It has no full-table check, so the entries must stay fewer than kIndexSlots.
    size_t i = index_of(e->name);
    while (s_index[i].name)
        i = (i + 1) & (kIndexSlots - 1);
    s_index[i] = {e->name, e};
    class_addmethod(s_class, fn_cast<method>(mgraphics_call_jgraphics_method), name, ATOM_VARARGS, 0);
}

void build_table()
{
    // Entries live as long as the process: the table never frees them.
    s_methods = hashtab_new(29);
    hashtab_flags(s_methods, CONTAINER_FLAG_DATA | HASHTAB_FLAG_SILENT);
    add_entry("new_path", call_of(jgraphics_new_path), 0);
    add_entry("close_path", call_of(jgraphics_close_path), 0);
    add_entry("path_roundcorners", call_of(jgraphics_path_roundcorners), 1, cv_length);
    add_entry("arc", call_of(jgraphics_arc), 5, cv_arc);
    add_entry("arc_negative", call_of(jgraphics_arc_negative), 5, cv_arc);
    add_entry("ovalarc", call_of(jgraphics_ovalarc), 6, cv_ovalarc);
    add_entry("curve_to", call_of(jgraphics_curve_to), 6, cv_three_points);
    add_entry("rel_curve_to", call_of(jgraphics_rel_curve_to), 6, cv_three_offsets);
    add_entry("move_to", call_of(jgraphics_move_to), 2, cv_point);
    add_entry("rel_move_to", call_of(jgraphics_rel_move_to), 2, cv_offset);
    add_entry("line_to", call_of(jgraphics_line_to), 2, cv_point);
    add_entry("rel_line_to", call_of(jgraphics_rel_line_to), 2, cv_offset);
    // The trailing 1 in this and the next two entries asks for a fill right after the shape is
    // added, provided autofill is on.
    add_entry("rectangle", call_of(jgraphics_rectangle), 4, cv_rectangle, nullptr, 1);
    add_entry("rectangle_rounded", call_of(jgraphics_rectangle_rounded), 6, cv_rectangle_rounded, nullptr, 1);
    add_entry("ellipse", call_of(jgraphics_ellipse), 4, cv_rectangle, nullptr, 1);
    // There is no converter here, so the font size is passed on as given even in relative mode.
    add_entry("set_font_size", call_of(jgraphics_set_font_size), 1);
    add_entry("show_text", nullptr, 1, nullptr, own_show_text);
    add_entry("text_path", nullptr, 1, nullptr, own_text_path);
    add_entry("translate", call_of(jgraphics_translate), 2, cv_translation);
    add_entry("scale", call_of(jgraphics_scale), 2);
    add_entry("rotate", call_of(jgraphics_rotate), 1);
    add_entry("transform", nullptr, 6, nullptr, own_transform);
    add_entry("set_matrix", nullptr, 6, nullptr, own_set_matrix);
    add_entry("identity_matrix", call_of(jgraphics_identity_matrix), 0);
    add_entry("save", call_of(jgraphics_save), 0);
    add_entry("restore", call_of(jgraphics_restore), 0);
    add_entry("push_group", call_of(jgraphics_push_group), 0);
    add_entry("pop_group_to_source", call_of(jgraphics_pop_group_to_source), 0);
    add_entry("set_source_rgba", call_of(jgraphics_set_source_rgba), 4);
    add_entry("set_source_rgb", call_of(jgraphics_set_source_rgb), 3);
    add_entry("set_source", nullptr, 1, nullptr, own_set_source);
    // Entries with an own handler leave the call null. Their count is still enforced by the
    // dispatcher before the handler runs.
    add_entry("set_source_surface", nullptr, 1, nullptr, set_source_surface);
    add_entry("scale_source_rgba", call_of(jgraphics_scale_source_rgba), 4);
    add_entry("translate_source_rgba", call_of(jgraphics_translate_source_rgba), 4);
    add_entry("set_line_cap", nullptr, 1, nullptr, own_set_line_cap);
    add_entry("set_line_join", nullptr, 1, nullptr, own_set_line_join);
    add_entry("set_line_width", call_of(jgraphics_set_line_width), 1, cv_length);
    add_entry("set_dash", nullptr, 2, nullptr, own_set_dash);
    add_entry("fill", call_of(jgraphics_fill), 0);
    add_entry("fill_preserve", call_of(jgraphics_fill_preserve), 0);
    add_entry("fill_with_alpha", call_of(jgraphics_fill_with_alpha), 1);
    add_entry("fill_preserve_with_alpha", call_of(jgraphics_fill_preserve_with_alpha), 1);
    add_entry("paint", call_of(jgraphics_paint), 0);
    add_entry("paint_with_alpha", call_of(jgraphics_paint_with_alpha), 1);
    add_entry("stroke", call_of(jgraphics_stroke), 0);
    add_entry("stroke_preserve", call_of(jgraphics_stroke_preserve), 0);
    add_entry("stroke_with_alpha", call_of(jgraphics_stroke_with_alpha), 1);
    add_entry("stroke_preserve_with_alpha", call_of(jgraphics_stroke_preserve_with_alpha), 1);
}

// A function pointer may only be called through its true type, so the count selects the cast. An
// entry whose n differs from its function's number of doubles would call it with the wrong
// signature. Counts outside 0 to 6 do nothing.
void invoke(const jg_entry *e, t_jgraphics *g, const double *v)
{
    switch (e->n) {
    case 0: reinterpret_cast<void (*)(t_jgraphics *)>(e->call)(g); break;
    case 1: reinterpret_cast<void (*)(t_jgraphics *, double)>(e->call)(g, v[0]); break;
    case 2: reinterpret_cast<void (*)(t_jgraphics *, double, double)>(e->call)(g, v[0], v[1]); break;
    case 3: reinterpret_cast<void (*)(t_jgraphics *, double, double, double)>(e->call)(g, v[0], v[1], v[2]); break;
    case 4:
        reinterpret_cast<void (*)(t_jgraphics *, double, double, double, double)>(e->call)(g, v[0], v[1], v[2], v[3]);
        break;
    case 5:
        reinterpret_cast<void (*)(t_jgraphics *, double, double, double, double, double)>(e->call)(g, v[0], v[1], v[2],
                                                                                                 v[3], v[4]);
        break;
    case 6:
        reinterpret_cast<void (*)(t_jgraphics *, double, double, double, double, double, double)>(e->call)(
            g, v[0], v[1], v[2], v[3], v[4], v[5]);
        break;
    default: break;
    }
}

// Results.

void store_list(t_atom *rv, long n, const double *values)
{
    // Room for six, the longest result in use (the matrix); a caller with more values has to
    // enlarge this first.
    t_atom list[6];
    for (long i = 0; i < n; ++i)
        atom_setfloat(list + i, values[i]);
    atom_setobj(rv, atomarray_new(n, list));
}

// Without a context, or if no path object could be made, the result atom is left untouched and the
// call still reports success.
t_zov_err mg_copy_path(t_mgraphics *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    if (x->g)
        if (t_object *o = path_object_new(jgraphics_copy_path(x->g)))
            atom_setobj(rv, o);
    return ERR_NONE;
}

// Without a context the point is taken as (0, 0) and then still mapped back in relative mode,
// which on a 200 by 100 surface gives (-2, 1).
t_zov_err mg_get_current_point(t_mgraphics *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    double p[2] = {0, 0};
    if (x->g)
        jgraphics_get_current_point(x->g, p, p + 1);
    if (x->relative)
        unmap_point(x, p, p + 1);
    store_list(rv, 2, p);
    return ERR_NONE;
}

t_zov_err mg_font_extents(t_mgraphics *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    if (!x->g)
        return ERR_FAILED;
    t_jgraphics_font_extents e{};
    jgraphics_font_extents(x->g, &e);
    double v[3] = {e.ascent, e.descent, e.height};
    store_list(rv, 3, v);
    return ERR_NONE;
}

// Fails when there is no context or no text and leaves the result atom alone. The measured width
// and height are given in the context's own units, in relative mode too.
t_zov_err mg_text_measure(t_mgraphics *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    const char *text = first_text(ac, av);
    if (!x->g || !text)
        return ERR_FAILED;
    double v[2] = {0, 0};
    jgraphics_text_measure(x->g, text, v, v + 1);
    store_list(rv, 2, v);
    return ERR_NONE;
}

t_zov_err mg_getfontlist(t_mgraphics *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    long count = 0;
    t_symbol **names = nullptr;
    // After a successful call the array of names is this function's to free, which each later
    // return does. Only the array is freed, since the symbols in it are shared.
    if (t_zov_err err = jfont_getfontlist(&count, &names))
        return err;
    if (count <= 0) {
        sysmem_freeptr(names);
        object_error(&x->ob, "no fonts available");
        return ERR_FAILED;
    }
    auto *list = static_cast<t_atom *>(sysmem_newptr(count * static_cast<long>(sizeof(t_atom))));
    if (!list) {
        sysmem_freeptr(names);
        return ERR_NO_MEMORY;
    }
    for (long i = 0; i < count; ++i)
        atom_setsym(list + i, names[i]);
    atom_setobj(rv, atomarray_new(count, list));
    sysmem_freeptr(list);
    sysmem_freeptr(names);
    return ERR_NONE;
}

t_zov_err mg_get_matrix(t_mgraphics *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    if (!x->g)
        return ERR_FAILED;
    t_jmatrix m{};
    jgraphics_get_matrix(x->g, &m);
    // Undoes the offset scaling of matrix_from: at height 100 an x0 of 25 reads back as 0.5. The
    // test on height avoids dividing by zero.
    if (x->relative && x->height) {
        m.x0 = m.x0 * 2 / static_cast<double>(x->height);
        m.y0 = m.y0 * 2 / static_cast<double>(x->height);
    }
    double v[6] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    store_list(rv, 6, v);
    return ERR_NONE;
}

t_zov_err converted_point(t_mgraphics *x, long ac, t_atom *av, t_atom *rv, void (*convert)(t_jgraphics *, double *, double *))
{
    double p[2] = {ac > 0 ? atom_getfloat(av) : 0, ac > 1 ? atom_getfloat(av + 1) : 0};
    if (x->g)
        convert(x->g, p, p + 1);
    if (x->relative)
        unmap_point(x, p, p + 1);
    store_list(rv, 2, p);
    return ERR_NONE;
}

t_zov_err mg_user_to_device(t_mgraphics *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    return converted_point(x, ac, av, rv, jgraphics_user_to_device);
}

t_zov_err mg_device_to_user(t_mgraphics *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    return converted_point(x, ac, av, rv, jgraphics_device_to_user);
}

// The group is popped even when no pattern object can be made from it; the result atom is set only
// when every step succeeds.
t_zov_err mg_pop_group(t_mgraphics *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    if (x->g)
        if (t_jpattern *p = jgraphics_pop_group(x->g))
            if (t_object *o = pattern_object_new(p))
                atom_setobj(rv, o);
    return ERR_NONE;
}

t_zov_err mg_get_line_cap(t_mgraphics *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    // Falls back to the first word without a context, and the range test below keeps an unexpected
    // enum value from indexing outside the list.
    const long cap = x->g ? jgraphics_get_line_cap(x->g) : 0;
    atom_setsym(rv, S(s_caps[cap >= 0 && cap < 3 ? cap : 0]));
    return ERR_NONE;
}

t_zov_err mg_get_line_join(t_mgraphics *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    const long join = x->g ? jgraphics_get_line_join(x->g) : 0;
    atom_setsym(rv, S(s_joins[join >= 0 && join < 3 ? join : 0]));
    return ERR_NONE;
}

t_zov_err mg_get_line_width(t_mgraphics *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    if (!x->g)
        return ERR_FAILED;
    atom_setfloat(rv, jgraphics_get_line_width(x->g));
    return ERR_NONE;
}

// Reached as a result message and not through the table, so it has to count its own arguments. The
// answer is 1 or 0.
t_zov_err mg_in_fill(t_mgraphics *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (ac < 2 || !av) {
        object_error(nullptr, "mgraphics: in_fill needs x and y args");
        return ERR_FAILED;
    }
    if (!x->g)
        return ERR_FAILED;
    double px = finite_number(av), py = finite_number(av + 1);
    // Path points were mapped when they were added, so the tested point has to go through the same
    // mapping to lie in the same space.
    if (x->relative)
        map_point(x, &px, &py);
    atom_setlong(rv, jgraphics_in_fill(x->g, px, py) ? 1 : 0);
    return ERR_NONE;
}

t_zov_err mg_fill_extents(t_mgraphics *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    if (!x->g)
        return ERR_FAILED;
    double v[4] = {0, 0, 0, 0};
    jgraphics_fill_extents(x->g, v, v + 1, v + 2, v + 3);
    // Each corner is mapped back by itself, and as y is flipped the first y ends up above the
    // second. On a 200 by 100 surface, corners (50, 0) and (150, 100) become (-1, 1) and (1, -1).
    if (x->relative) {
        unmap_point(x, v, v + 1);
        unmap_point(x, v + 2, v + 3);
    }
    store_list(rv, 4, v);
    return ERR_NONE;
}

// Other messages.

void mg_init(t_mgraphics *x)
{
    // Turns off the autosketch that mgraphics_new switches on, so a script that sends "init" ends
    // up with the opposite setting from a fresh object.
    x->autosketch = 0;
    x->autopaint = 1;
}

void mg_append_path(t_mgraphics *x, t_symbol *, long ac, t_atom *av)
{
    t_jpath *p = ac > 0 ? path_of(av) : nullptr;
    if (x->g && p)
        jgraphics_append_path(x->g, p);
}

// The first atom names the family. The next two may hold "italic" and "bold" in either order;
// other words there are ignored, as is anything after them.
void mg_select_font_face(t_mgraphics *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || !av || !x->g)
        return;
    t_symbol *family = atom_getsym(av);
    auto slant = JGRAPHICS_FONT_SLANT_NORMAL;
    auto weight = JGRAPHICS_FONT_WEIGHT_NORMAL;
    for (long i = 1; i < ac && i < 3; ++i) {
        t_symbol *word = atom_getsym(av + i);
        if (word == S("italic"))
            slant = JGRAPHICS_FONT_SLANT_ITALIC;
        else if (word == S("bold"))
            weight = JGRAPHICS_FONT_WEIGHT_BOLD;
    }
    jgraphics_select_font_face(x->g, family && family->s_name ? family->s_name : "", slant, weight);
}

void mg_redraw(t_mgraphics *x)
{
    if (x->owner)
        jbox_redraw(reinterpret_cast<t_jbox *>(x->owner));
}

// Runs the owner's own paint method on the current view, inside a save and restore so that its
// colours, transforms and other state do not carry over into the script's drawing.
void mg_parentpaint(t_mgraphics *x)
{
    if (!x->owner || !x->g || !x->view)
        return;
    method paint = zgetfn(x->owner, S("paint"));
    // An owner that answers "newpatcherview" is skipped. The test comes before the save, so this
    // early return cannot leave the saved state unbalanced.
    if (zgetfn(x->owner, S("newpatcherview")))
        return;
    jgraphics_save(x->g);
    if (paint)
        paint(x->owner, x->view);
    jgraphics_restore(x->g);
}

// Takes an attribute name and optionally a rectangle. The rectangle starts as the whole width and
// height, and is replaced only when all four numbers follow the name; with three or fewer it stays
// whole.
void mg_attr_setfill(t_mgraphics *x, t_symbol *, long ac, t_atom *av)
{
    if (!x->g || !x->owner)
        return;
    t_symbol *name = _sym_nothing;
    t_rect r{0, 0, static_cast<double>(x->width), static_cast<double>(x->height)};
    if (ac > 0 && av)
        name = atom_getsym(av);
    if (ac > 4 && av)
        r = {atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3), atom_getfloat(av + 4)};
    if (!name || name == _sym_nothing)
        return;
    // The context keeps its own reference on a gradient it was given.
    jgraphics_pattern_destroy(jgraphics_attr_setfill(x->owner, x->g, name, &r));
}

void mg_clear_surface(t_mgraphics *x)
{
    // Only image mode owns a surface, so in box mode this does nothing and the box's drawing is
    // left alone.
    if (x->surface)
        jgraphics_image_surface_clear(x->surface, 0, 0, static_cast<int>(x->width), static_cast<int>(x->height));
}

t_jsurface *mg_get_surface_private(t_mgraphics *x)
{
    return x->g ? jgraphics_get_target(x->g) : nullptr;
}

t_zov_err size_get(t_mgraphics *x, void *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc_array(2, ac, av, &alloc))
        return ERR_NO_MEMORY;
    atom_setlong(*av, x->width);
    atom_setlong(*av + 1, x->height);
    *ac = 2;
    return ERR_NONE;
}

t_zov_err size_set(t_mgraphics *x, void *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    // Width is written first because a missing height copies it: a single 300 gives 300 by 300.
    // Both values also feed the relative coordinate mapping, so a change moves whatever is drawn
    // next.
    x->width = atom_getlong(av);
    x->height = ac > 1 ? atom_getlong(av + 1) : x->width;
    return ERR_NONE;
}

t_object *textfield_of(t_mgraphics *x)
{
    return x->owner ? jbox_get_textfield(x->owner) : nullptr;
}

// Reports 0 both when the field is hidden and when there is no owner or no text field, so callers
// cannot tell these apart.
t_zov_err textfieldvisible_get(t_mgraphics *x, void *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc))
        return ERR_NO_MEMORY;
    t_object *tf = textfield_of(x);
    atom_setlong(*av, tf && object_attr_getlong(tf, S("visible")) ? 1 : 0);
    *ac = 1;
    return ERR_NONE;
}

t_zov_err textfieldvisible_set(t_mgraphics *x, void *, long ac, t_atom *av)
{
    t_object *tf = textfield_of(x);
    if (!tf || ac < 1 || !av)
        return ERR_NONE;
    const t_atom_long v = atom_getlong(av);
    // Writes and redraws only on a real change, so a paint that sets the same value each time does
    // not keep asking for another redraw. The owner is known to exist here, since textfield_of
    // gives null without one.
    if (object_attr_getlong(tf, S("visible")) != v) {
        object_attr_setlong(tf, S("visible"), v);
        jbox_redraw(reinterpret_cast<t_jbox *>(x->owner));
    }
    return ERR_NONE;
}

// Makes one of two kinds of object. Given an owner object it returns at once without surface or
// context; otherwise it treats the atoms as width and height, creates an image and owns both
// surface and context. The surface pointer is what tells the two apart later.
void *mgraphics_new(t_symbol *, long ac, t_atom *av)
{
    mgraphics_initclass();
    auto *x = static_cast<t_mgraphics *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->autosketch = 1;
    if (ac > 0 && av && atom_gettype(av) == ATOM_OBJECT) {
        x->owner = static_cast<t_object *>(atom_getobj(av));
        if (x->owner)
            return x;
    }
    // Defaults to 64 by 64; one number alone gives a square.
    t_atom_long w = 64, h = 64;
    if (ac > 0 && av) {
        w = atom_getlong(av);
        h = ac > 1 ? atom_getlong(av + 1) : w;
    }
    // Zero and negative sizes become 1, so an image is never asked for with an empty side: (0, -5)
    // gives 1 by 1.
    x->width = w < 2 ? 1 : w;
    x->height = h < 2 ? 1 : h;
    // Sizes past what a surface can hold give no image and no context.
    if (x->width <= INT_MAX && x->height <= INT_MAX)
        x->surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, static_cast<int>(x->width),
                                                    static_cast<int>(x->height));
    // A null context is allowed to stand: the object still exists, and drawing messages report the
    // missing context instead of drawing.
    x->g = x->surface ? jgraphics_create(x->surface) : nullptr;
    return x;
}

void mgraphics_free(t_mgraphics *x)
{
    // A box-mode context belongs to the owner's paint.
    if (!x->surface)
        return;
    // The context draws on the surface, so it is released first.
    jgraphics_destroy(x->g);
    jgraphics_surface_destroy(x->surface);
    x->g = nullptr;
    x->surface = nullptr;
}

// With null accessors the attribute works directly on the field at the offset, so no code here
// runs when it changes; the new value is simply seen by the next message.
void add_long_attr(t_class *c, const char *name, size_t offset)
{
    class_addattr(c, attr_offset_new(name, _sym_long, 0, nullptr, nullptr, static_cast<long>(offset)));
}

}

namespace zov_scripted {

// Relative space has its origin in the centre, y upwards, and runs from -1 to 1 over the height.
// Both axes use half the height as unit, so shapes keep their proportions and x reaches width /
// height at the edge. At 200 by 100, (0, 0) becomes (100, 50), (1, 1) becomes (150, 0) and (-2,
// -1) becomes (0, 100).
void map_point(const t_mgraphics *x, double *px, double *py)
{
    const double h = half_height(x);
    *px = *px * h + static_cast<double>(x->width) * 0.5;
    *py = (1 - *py) * static_cast<double>(x->height) * 0.5;
}

void map_length(const t_mgraphics *x, double *v)
{
    *v = static_cast<double>(x->height) * *v * 0.5;
}

// Without a height there is no relative space to map back into.
void unmap_point(const t_mgraphics *x, double *px, double *py)
{
    if (!x->height)
        return;
    // The exact inverse of map_point, solved for the relative values. At 200 by 100, (150, 0)
    // gives x = 300 / 100 - 200 / 100 = 1 and y = -(0 - 1) = 1.
    const double h = static_cast<double>(x->height);
    *px = 2 * *px / h - static_cast<double>(x->width) / h;
    *py = -(*py * 2 / h - 1);
}

}

extern "C" {

// Entry point of every table-driven message. The entry, the argument count and the context are
// checked in that order, and a failure posts an error and draws nothing. Own handlers rely on
// this: they use the context without testing it and can count on at least n atoms.
void mgraphics_call_jgraphics_method(t_mgraphics *x, t_symbol *s, long ac, t_atom *av)
{
    const jg_entry *e = s ? find_entry(s) : nullptr;
    if (!e) {
        object_error(nullptr, "mgraphics: %s is an unrecognized method", s ? s->s_name : "");
        return;
    }
    if (ac < e->n || (e->n && !av)) {
        object_error(nullptr, "mgraphics: not enough arguments for %s", s->s_name);
        return;
    }
    if (!x->g) {
        object_error(nullptr, "mgraphics: no jgraphics context");
        return;
    }
    if (e->own) {
        e->own(x, s, ac, av);
    } else if (e->call) {
        // At most six numbers: they stay on the stack.
        double v[6];
        // Atoms beyond n are ignored. In relative mode at 200 by 100, "move_to 1 1" fills v with
        // (1, 1), the converter makes it (150, 0), and invoke passes those two numbers on.
        for (t_atom_long i = 0; i < e->n; ++i)
            v[i] = finite_number(av + i);
        if (x->relative && e->convert)
            e->convert(x, v);
        invoke(e, x->g, v);
    }
    // Comes after the drawing call because the shape must already be in the path; the fill then
    // covers the whole current path, including parts added earlier.
    if (e->fill_after && x->autofill)
        jgraphics_fill(x->g);
}

void mgraphics_initclass(void)
{
    // Makes repeated calls harmless, which matters because each new object calls this. A second
    // run would register the class again and put every entry into the index twice.
    if (s_class)
        return;
    t_class *c = class_new("mgraphics", fn_cast<method>(mgraphics_new), fn_cast<method>(mgraphics_free),
                           sizeof(t_mgraphics), nullptr, ATOM_VARARGS, 0);
    class_obexoffset_set(c, offsetof(t_mgraphics, obex));
    // Has to be set before the table is built, as add_entry adds its methods to s_class.
    s_class = c;
    build_table();
    const struct {
        const char *name;
        method m;
    } results[] = {
        {"copy_path", fn_cast<method>(mg_copy_path)},
        {"get_current_point", fn_cast<method>(mg_get_current_point)},
        {"font_extents", fn_cast<method>(mg_font_extents)},
        {"text_measure", fn_cast<method>(mg_text_measure)},
        {"getfontlist", fn_cast<method>(mg_getfontlist)},
        {"get_matrix", fn_cast<method>(mg_get_matrix)},
        {"user_to_device", fn_cast<method>(mg_user_to_device)},
        {"device_to_user", fn_cast<method>(mg_device_to_user)},
        {"pop_group", fn_cast<method>(mg_pop_group)},
        {"get_line_cap", fn_cast<method>(mg_get_line_cap)},
        {"get_line_join", fn_cast<method>(mg_get_line_join)},
        {"get_line_width", fn_cast<method>(mg_get_line_width)},
        {"in_fill", fn_cast<method>(mg_in_fill)},
        {"fill_extents", fn_cast<method>(mg_fill_extents)},
    };
    // These handlers take one more parameter than the drawing messages, the result atom, so they
    // need this argument type and must not be registered as plain ATOM_VARARGS.
    for (const auto &r : results)
        class_addmethod(c, r.m, r.name, ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(mg_init), "init", 0);
    class_addmethod(c, fn_cast<method>(mg_append_path), "append_path", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(mg_select_font_face), "select_font_face", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(mg_redraw), "redraw", 0);
    class_addmethod(c, fn_cast<method>(mg_parentpaint), "parentpaint", 0);
    class_addmethod(c, fn_cast<method>(mg_attr_setfill), "attr_setfill", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(mg_clear_surface), "clear_surface", 0);
    class_addmethod(c, fn_cast<method>(mg_get_surface_private), "get_surface_private", ATOM_PRIVATE, 0);
    add_image_messages(c);

    add_long_attr(c, "autosketch", offsetof(t_mgraphics, autosketch));
    add_long_attr(c, "autopaint", offsetof(t_mgraphics, autopaint));
    add_long_attr(c, "autofill", offsetof(t_mgraphics, autofill));
    add_long_attr(c, "relative_coords", offsetof(t_mgraphics, relative));
    class_addattr(c, attr_offset_array_new("size", _sym_long, 2, 0, fn_cast<method>(size_get),
                                           fn_cast<method>(size_set), 0, offsetof(t_mgraphics, width)));
    // Both attributes hold raw pointers, so they are closed to reading and writing by the user.
    const long hidden = ATTR_FLAG_NO_USER_GET | ATTR_FLAG_NO_USER_SET;
    class_addattr(c, attr_offset_new("jgraphics", _sym_object, hidden, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_mgraphics, g))));
    class_addattr(c, attr_offset_new("view", _sym_object, hidden, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_mgraphics, view))));
    class_addattr(c, attribute_new("textfieldvisible", _sym_long, 0, fn_cast<method>(textfieldvisible_get),
                                   fn_cast<method>(textfieldvisible_set)));
    class_register(_sym_nobox, c);
    companions_initclasses();
}

}
