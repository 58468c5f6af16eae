// The drawing object's companions ("mgraphics_pattern", "mgraphics_path",
// "mgraphics_svg"), image arguments, and the messages that take images,
// make patterns or render SVG drawings.
#include "graphics/scripted/matrix_exchange.h"
#include "graphics/scripted/mgraphics.h"

#include "core/object/messages/dispatch.h"
#include "core/path/files/locatefile.h"
#include "objects/data/value_kind.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <cstddef>
#include <cstring>

namespace {

using namespace zov_scripted;

// These stay null until companions_initclasses has run. The constructors hand them to
// object_alloc, and pattern_of and path_of compare classes against them, so registration has to
// come first.
t_class *s_pattern_class = nullptr;
t_class *s_path_class = nullptr;
t_class *s_svg_class = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// An absent argument takes the fallback, but one that is present and not finite becomes 0: a scale
// message holding one infinite number passes 0 and then 1.
double number_or(long i, long ac, t_atom *av, double fallback)
{
    return i < ac ? finite_number(av + i) : fallback;
}

// n must not exceed 6, the size of the local array. The numbers travel inside one atomarray object
// because rv has room for a single atom.
void store_list(t_atom *rv, long n, const double *values)
{
    t_atom list[6];
    for (long i = 0; i < n; ++i)
        atom_setfloat(list + i, values[i]);
    atom_setobj(rv, atomarray_new(n, list));
}

// Patterns.

void *pattern_new()
{
    // The object starts without a pattern and pattern_object_new attaches one afterwards, which is
    // why the messages below test x->pattern before using it.
    return object_alloc(s_pattern_class);
}

void pattern_free(t_mgraphics_pattern *x)
{
    // The object owns its pattern from pattern_object_new on, so the two end together.
    jgraphics_pattern_destroy(x->pattern);
    x->pattern = nullptr;
}

void pattern_add_color_stop_rgba(t_mgraphics_pattern *x, t_symbol *, long ac, t_atom *av)
{
    if (!x->pattern || ac < 1 || !av)
        return;
    // Missing numbers count as 0 except the fifth, which counts as 1: the arguments 0.5 1 pass
    // 0.5, 1, 0, 0, 1.
    jgraphics_pattern_add_color_stop_rgba(x->pattern, number_or(0, ac, av, 0), number_or(1, ac, av, 0),
                                          number_or(2, ac, av, 0), number_or(3, ac, av, 0), number_or(4, ac, av, 1));
}

// Both tables are indexed by the numbers the jgraphics calls return, so the order of the words
// must follow those enumerations.
const char *const s_types[4] = {"solid", "surface", "linear", "radial"};
const char *const s_extends[4] = {"none", "repeat", "reflect", "pad"};

t_zov_err pattern_get_type(t_mgraphics_pattern *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    const long t = x->pattern ? jgraphics_pattern_get_type(x->pattern) : 0;
    // A number outside the table is read as entry 0, as is an object without a pattern, so the
    // answer is then "solid".
    atom_setsym(rv, S(s_types[t >= 0 && t < 4 ? t : 0]));
    return ERR_NONE;
}

void pattern_set_extend(t_mgraphics_pattern *x, t_symbol *, long ac, t_atom *av)
{
    if (!x->pattern || ac < 1 || !av)
        return;
    t_symbol *word = atom_getsym(av);
    // A word not in the table leaves 0, so it sets "none" and does not keep the previous mode.
    // Symbols are unique for each spelling, so comparing pointers compares the words.
    long extend = 0;
    for (long i = 0; i < 4; ++i)
        if (word == S(s_extends[i]))
            extend = i;
    jgraphics_pattern_set_extend(x->pattern, static_cast<t_jgraphics_extend>(extend));
}

t_zov_err pattern_get_extend(t_mgraphics_pattern *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    const long e = x->pattern ? jgraphics_pattern_get_extend(x->pattern) : 0;
    atom_setsym(rv, S(s_extends[e >= 0 && e < 4 ? e : 0]));
    return ERR_NONE;
}

void pattern_set_matrix(t_mgraphics_pattern *x, t_symbol *, long ac, t_atom *av)
{
    if (!x->pattern)
        return;
    // Missing numbers come from the identity matrix 1 0 0 1 0 0: a message without arguments
    // resets the matrix, and 2 alone gives 2 0 0 1 0 0.
    t_jmatrix m{number_or(0, ac, av, 1), number_or(1, ac, av, 0), number_or(2, ac, av, 0),
                number_or(3, ac, av, 1), number_or(4, ac, av, 0), number_or(5, ac, av, 0)};
    jgraphics_pattern_set_matrix(x->pattern, &m);
}

t_zov_err pattern_get_matrix(t_mgraphics_pattern *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    // Without a pattern this fails and leaves rv unwritten, whereas get_type and get_extend answer
    // with their first word.
    if (!x->pattern)
        return ERR_FAILED;
    t_jmatrix m{};
    jgraphics_pattern_get_matrix(x->pattern, &m);
    double v[6] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    store_list(rv, 6, v);
    return ERR_NONE;
}

void pattern_translate(t_mgraphics_pattern *x, t_symbol *, long ac, t_atom *av)
{
    if (x->pattern)
        jgraphics_pattern_translate(x->pattern, number_or(0, ac, av, 0), number_or(1, ac, av, 0));
}

void pattern_scale(t_mgraphics_pattern *x, t_symbol *, long ac, t_atom *av)
{
    // A missing factor counts as 1, so a single number scales the first axis only and is not
    // applied to both.
    if (x->pattern)
        jgraphics_pattern_scale(x->pattern, number_or(0, ac, av, 1), number_or(1, ac, av, 1));
}

void pattern_rotate(t_mgraphics_pattern *x, t_symbol *, long ac, t_atom *av)
{
    if (x->pattern)
        jgraphics_pattern_rotate(x->pattern, number_or(0, ac, av, 0));
}

void pattern_identity_matrix(t_mgraphics_pattern *x)
{
    if (x->pattern)
        jgraphics_pattern_identity_matrix(x->pattern);
}

// The surface pointer is the return value itself and no atom is filled in, so the caller must take
// the result as a pointer.
t_jsurface *pattern_get_surface_private(t_mgraphics_pattern *x)
{
    return x->pattern ? jgraphics_pattern_get_surface(x->pattern) : nullptr;
}

// Paths.

void *path_new()
{
    return object_alloc(s_path_class);
}

void path_free(t_mgraphics_path *x)
{
    jgraphics_path_destroy(x->path);
    x->path = nullptr;
}

// SVG drawings.

// The text of a symbol or a string object; null for anything else.
const char *text_of(const t_atom *a)
{
    // A string object arrives as an object atom, so it is tested apart from symbols. The text
    // returned still belongs to the symbol or string, and is valid only as long as that is.
    if (atomisstring(a))
        return string_getptr(static_cast<t_string *>(atom_getobj(a)));
    if (atom_gettype(a) == ATOM_SYMBOL) {
        t_symbol *s = atom_getsym(a);
        return s ? s->s_name : nullptr;
    }
    return nullptr;
}

bool is_svg_text(const char *text)
{
    // The closing-tag test also catches markup whose opening tag is spelled another way, such as
    // one with a namespace prefix. Text with none of the three marks is taken for a file name.
    return std::strstr(text, "<svg") || std::strstr(text, "<SVG") || std::strstr(text, "</");
}

// A drawing from SVG text or the file of that name, or null after posting why.
t_jsvg *load_svg(const t_atom *a)
{
    const char *text = text_of(a);
    // An atom without text, such as a number, gives null with nothing posted.
    if (!text)
        return nullptr;
    if (is_svg_text(text)) {
        t_jsvg *svg = jsvg_create_from_xmlstring(text);
        if (!svg)
            object_error(nullptr, "could not create svg object from XML string");
        return svg;
    }
    char name[MAX_PATH_CHARS];
    // strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
    // A longer name is cut to MAX_PATH_CHARS - 1 characters.
    std::strncpy(name, text, sizeof name - 1);
    name[sizeof name - 1] = 0;
    short path = 0;
    uint32_t type = 0;
    // A nonzero result means not found. On success path holds the folder, which the file reader
    // needs along with the name.
    if (locatefile_extended(name, &path, &type, nullptr, 0)) {
        object_error(nullptr, "could not locate svg file: %s", name);
        return nullptr;
    }
    t_jsvg *svg = jsvg_create_from_file(name, path);
    if (!svg)
        object_error(nullptr, "could not create svg object for file: %s", name);
    return svg;
}

// The remapper follows the drawing: made again for it from the pairs kept.
void remake_remap(t_mgraphics_svg *x)
{
    jsvg_remap_destroy(x->remap);
    x->remap = nullptr;
    // The null remapper left here is a signal: mg_svg_render then draws the stored drawing
    // directly, with no recolouring step.
    if (!x->svg || !x->mappings || x->mappings->empty())
        return;
    x->remap = jsvg_remap_create(x->svg);
    for (const auto &[from, to] : *x->mappings)
        jsvg_remap_addcolor(x->remap, &from, &to);
}

// The old drawing is given up before the new one is loaded, so a failed load leaves the object
// empty with loaded at 0. The colour pairs survive and apply to the next drawing that loads.
bool svg_set(t_mgraphics_svg *x, const t_atom *a)
{
    jsvg_destroy(x->svg);
    x->svg = load_svg(a);
    x->loaded = x->svg ? 1 : 0;
    remake_remap(x);
    return x->svg != nullptr;
}

void *svg_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_mgraphics_svg *>(object_alloc(s_svg_class));
    // The argument is optional, and a failed load still yields an object: its loaded is 0 and
    // setsvg can fill it later.
    if (x && ac > 0 && av)
        svg_set(x, av);
    return x;
}

void svg_free(t_mgraphics_svg *x)
{
    jsvg_remap_destroy(x->remap);
    jsvg_destroy(x->svg);
    delete x->mappings;
    x->remap = nullptr;
    x->svg = nullptr;
    x->mappings = nullptr;
}

t_zov_err svg_setsvg(t_mgraphics_svg *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    // With no argument svg_set is not reached and the present drawing stays, whereas an argument
    // that cannot be loaded costs the object its drawing.
    const bool ok = ac > 0 && av && svg_set(x, av);
    atom_setlong(rv, ok ? 1 : 0);
    return ok ? ERR_NONE : ERR_FAILED;
}

void svg_mapcolor(t_mgraphics_svg *x, t_symbol *, long ac, t_atom *av)
{
    // Eight numbers are needed, four for the colour to replace and four for its replacement.
    // Without a drawing the pair is dropped and not kept for later, so a script has to load first
    // and map afterwards.
    if (ac <= 7 || !av || !x->svg)
        return;
    t_jrgba from{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    t_jrgba to{atom_getfloat(av + 4), atom_getfloat(av + 5), atom_getfloat(av + 6), atom_getfloat(av + 7)};
    if (!x->mappings)
        x->mappings = new std::vector<std::pair<t_jrgba, t_jrgba>>;
    // The pair goes into the kept list and also into the live remapper, so the next render shows
    // it without a rebuild.
    x->mappings->emplace_back(from, to);
    if (!x->remap)
        x->remap = jsvg_remap_create(x->svg);
    jsvg_remap_addcolor(x->remap, &from, &to);
}

void svg_mapreset(t_mgraphics_svg *x)
{
    jsvg_remap_destroy(x->remap);
    x->remap = nullptr;
    // The pairs must go along with the remapper, or the next setsvg would bring the old colours
    // back through remake_remap.
    if (x->mappings)
        x->mappings->clear();
}

t_zov_err svg_size_get(t_mgraphics_svg *x, void *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc_array(2, ac, av, &alloc))
        return ERR_NO_MEMORY;
    // An object without a drawing reports a size of 0 by 0 and no error.
    double w = 0, h = 0;
    if (x->svg)
        jsvg_get_size(x->svg, &w, &h);
    atom_setfloat(*av, w);
    atom_setfloat(*av + 1, h);
    *ac = 2;
    return ERR_NONE;
}

// Image arguments: a sketch image (or any object answering
// "get_image_surface"), a named matrix, or an image file read through a
// temporary sketch image. What was made for the message goes with it.
class image_argument {
public:
    image_argument(long ac, t_atom *av)
    {
        // Dropping the keyword lets callers index from the image atom in every form: for
        // vdr_matrix foo 5 5 count() is 3 and atoms() starts at foo. A lone vdr_matrix is itself
        // taken as the image's name.
        if (ac > 1 && atom_gettype(av) == ATOM_SYMBOL && atom_getsym(av) == S("vdr_matrix")) {
            --ac;
            ++av;
        }
        ac_ = ac;
        av_ = av;
        if (ac < 1 || !av)
            return;
        if (atom_gettype(av) == ATOM_OBJECT) {
            auto *o = static_cast<t_object *>(atom_getobj(av));
            // This surface is borrowed from the object in the message, so neither owned_ nor
            // temporary_ is set and the destructor leaves it alone.
            if (o && zgetfn(o, S("get_image_surface")))
                surface_ = static_cast<t_jsurface *>(object_method(o, S("get_image_surface")));
        } else if (atom_gettype(av) == ATOM_SYMBOL) {
            // Matrices are looked up before files, so a matrix hides an image file of the same
            // name. The surface it returns is this object's to destroy.
            if (t_object *matrix = matrix_find(atom_getsym(av))) {
                surface_ = static_cast<t_jsurface *>(object_method(matrix, S("get_image_surface")));
                owned_ = true;
            } else {
                // The surface belongs to the temporary sketch image, which therefore has to stay
                // alive until the caller has finished drawing.
                temporary_ = static_cast<t_object *>(object_new_typed(_sym_nobox, S("sketch_image"), 1, av));
                if (temporary_)
                    surface_ = static_cast<t_jsurface *>(object_method(temporary_, S("get_image_surface")));
            }
        }
    }
    ~image_argument()
    {
        // At most one of the two releases happens, since the matrix and file branches exclude each
        // other.
        if (owned_)
            jgraphics_surface_destroy(surface_);
        if (temporary_)
            object_free(temporary_);
    }
    // A copy would release the same surface or temporary object a second time.
    image_argument(const image_argument &) = delete;
    image_argument &operator=(const image_argument &) = delete;

    // Null when no image was found. For matrices and files the pointer must not be used after this
    // object ends, unless the user took its own reference.
    t_jsurface *surface() const { return surface_; }
    // The atoms from the image atom on ("vdr_matrix" left out).
    long count() const { return ac_; }
    t_atom *atoms() const { return av_; }

private:
    t_jsurface *surface_ = nullptr;
    bool owned_ = false;
    t_object *temporary_ = nullptr;
    long ac_ = 0;
    t_atom *av_ = nullptr;
};

// Reads four atoms without checking, so callers test the count first.
t_rect rect_at(t_atom *av)
{
    return {finite_number(av), finite_number(av + 1), finite_number(av + 2), finite_number(av + 3)};
}

void mg_image_surface_draw(t_mgraphics *x, t_symbol *, long ac, t_atom *av)
{
    // Testing the context before building the image argument also spares a file read when nothing
    // could be drawn.
    if (!x->g || ac < 1 || !av)
        return;
    image_argument image(ac, av);
    t_jsurface *s = image.surface();
    if (!s)
        return;
    const long n = image.count();
    t_atom *a = image.atoms();
    // The image alone draws all of it, four more numbers choose the source and another four the
    // destination: 0 0 10 10 50 50 20 20 draws a 10 by 10 corner at twice its size, at 50, 50.
    // With six to eight atoms the extra ones are ignored.
    t_rect src{0, 0, static_cast<double>(jgraphics_image_surface_get_width(s)),
               static_cast<double>(jgraphics_image_surface_get_height(s))};
    if (n >= 5)
        src = rect_at(a + 1);
    t_rect dst = n >= 9 ? rect_at(a + 5) : src;
    // Only the destination is in drawing coordinates; the source stays in image pixels even in
    // relative mode.
    if (x->relative) {
        map_point(x, &dst.x, &dst.y);
        map_length(x, &dst.width);
        map_length(x, &dst.height);
    }
    jgraphics_image_surface_draw(x->g, s, src, dst);
}

void mg_image_surface_draw_fast(t_mgraphics *x, t_symbol *, long ac, t_atom *av)
{
    if (!x->g || ac < 1 || !av)
        return;
    image_argument image(ac, av);
    if (image.surface())
        jgraphics_image_surface_draw_fast(x->g, image.surface());
}

t_zov_err mg_pattern_create_for_surface(t_mgraphics *, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    // No arguments is not an error: the message returns ERR_NONE and leaves rv as it was. The
    // other pattern makers do the same.
    if (ac < 1 || !av)
        return ERR_NONE;
    image_argument image(ac, av);
    // The pattern holds its own reference on the image.
    if (image.surface())
        if (t_object *o = pattern_object_new(jgraphics_pattern_create_for_surface(image.surface())))
            atom_setobj(rv, o);
    return ERR_NONE;
}

t_zov_err mg_pattern_create_rgba(t_mgraphics *, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    if (t_object *o = pattern_object_new(jgraphics_pattern_create_rgba(
            number_or(0, ac, av, 0), number_or(1, ac, av, 0), number_or(2, ac, av, 0), number_or(3, ac, av, 1))))
        atom_setobj(rv, o);
    return ERR_NONE;
}

t_zov_err mg_pattern_create_linear(t_mgraphics *, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    if (t_object *o = pattern_object_new(jgraphics_pattern_create_linear(
            number_or(0, ac, av, 0), number_or(1, ac, av, 0), number_or(2, ac, av, 0), number_or(3, ac, av, 0))))
        atom_setobj(rv, o);
    return ERR_NONE;
}

t_zov_err mg_pattern_create_radial(t_mgraphics *, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    if (t_object *o = pattern_object_new(jgraphics_pattern_create_radial(
            number_or(0, ac, av, 0), number_or(1, ac, av, 0), number_or(2, ac, av, 0), number_or(3, ac, av, 0),
            number_or(4, ac, av, 0), number_or(5, ac, av, 0))))
        atom_setobj(rv, o);
    return ERR_NONE;
}

void draw_svg(t_mgraphics *x, t_jsvg *svg, long ac, t_atom *av)
{
    // The first atom is the drawing itself, so a rectangle needs five atoms in all. A sixth
    // replaces the 1.0 passed as the last drawing argument.
    if (ac < 5) {
        jsvg_render(svg, x->g);
        return;
    }
    t_rect r{atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3), atom_getfloat(av + 4)};
    jgraphics_draw_jsvg(x->g, svg, &r, 0, ac > 5 ? atom_getfloat(av + 5) : 1.0);
}

void mg_svg_render(t_mgraphics *x, t_symbol *, long ac, t_atom *av)
{
    if (!x->g || ac < 1 || !av)
        return;
    auto *o = atom_gettype(av) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
    // Only this class may be cast. An object of another kind, such as a string object holding SVG
    // text, goes on to load_svg below.
    if (o && object_classname(o) == S("mgraphics_svg")) {
        auto *svg = reinterpret_cast<t_mgraphics_svg *>(o);
        if (!svg->svg)
            return;
        if (!svg->remap) {
            draw_svg(x, svg->svg, ac, av);
            return;
        }
        t_jsvg *recoloured = nullptr;
        // The recoloured drawing is made for this render and destroyed after it. The stored one
        // keeps its own colours, which is what lets mapreset return to them.
        jsvg_remap_perform(svg->remap, &recoloured);
        if (recoloured)
            draw_svg(x, recoloured, ac, av);
        jsvg_destroy(recoloured);
        return;
    }
    // Text or a file name is loaded again for each message, while an mgraphics_svg object keeps
    // its drawing between renders.
    if (t_jsvg *svg = load_svg(av)) {
        draw_svg(x, svg, ac, av);
        jsvg_destroy(svg);
    }
}

}

namespace zov_scripted {

// Takes over the pattern in every case: if no object can be made the pattern is destroyed here, so
// callers can pass a fresh one straight in and never release it.
t_object *pattern_object_new(t_jpattern *pattern)
{
    if (!pattern)
        return nullptr;
    auto *o = static_cast<t_mgraphics_pattern *>(pattern_new());
    if (!o) {
        jgraphics_pattern_destroy(pattern);
        return nullptr;
    }
    o->pattern = pattern;
    // ob is the first member, so this address is also that of the whole structure, and pattern_of
    // can cast it back.
    return &o->ob;
}

// Ownership passes as in pattern_object_new: the path is destroyed here when no object can hold
// it.
t_object *path_object_new(t_jpath *path)
{
    if (!path)
        return nullptr;
    auto *o = static_cast<t_mgraphics_path *>(path_new());
    if (!o) {
        jgraphics_path_destroy(path);
        return nullptr;
    }
    o->path = path;
    return &o->ob;
}

t_jpattern *pattern_of(const t_atom *a)
{
    auto *o = atom_gettype(a) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(a)) : nullptr;
    // The class is compared before the cast, so other objects give null. The pattern stays owned
    // by its object and must not be destroyed by the caller.
    return o && object_class(o) == s_pattern_class ? reinterpret_cast<t_mgraphics_pattern *>(o)->pattern : nullptr;
}

t_jpath *path_of(const t_atom *a)
{
    auto *o = atom_gettype(a) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(a)) : nullptr;
    return o && object_class(o) == s_path_class ? reinterpret_cast<t_mgraphics_path *>(o)->path : nullptr;
}

void set_source_surface(t_mgraphics *x, t_symbol *, long ac, t_atom *av)
{
    image_argument image(ac, av);
    if (!image.surface())
        return;
    // The offset is optional and each missing part counts as 0. The indices start at the image
    // atom, after any keyword.
    const long n = image.count();
    t_atom *a = image.atoms();
    jgraphics_set_source_surface(x->g, image.surface(), n >= 2 ? atom_getfloat(a + 1) : 0,
                                 n >= 3 ? atom_getfloat(a + 2) : 0);
}

// Handlers with an rv parameter are registered with ATOM_VARARGS_RESULT and the rest with
// ATOM_VARARGS. The flag and the signature have to change together, as the cast hides a mismatch.
void add_image_messages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(mg_image_surface_draw), "image_surface_draw", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(mg_image_surface_draw_fast), "image_surface_draw_fast", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(mg_pattern_create_for_surface), "pattern_create_for_surface",
                    ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(mg_pattern_create_rgba), "pattern_create_rgba", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(mg_pattern_create_linear), "pattern_create_linear", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(mg_pattern_create_radial), "pattern_create_radial", ATOM_VARARGS_RESULT, 0);
    dataobj::addmethod_marked(c, fn_cast<method>(mg_svg_render), "svg_render", ATOM_VARARGS, "atomex", 1);
}

void companions_initclasses()
{
    // Each class is guarded by its own pointer, so a repeated call registers nothing twice.
    if (!s_pattern_class) {
        t_class *c = class_new("mgraphics_pattern", fn_cast<method>(pattern_new), fn_cast<method>(pattern_free),
                               sizeof(t_mgraphics_pattern), nullptr, 0);
        class_addmethod(c, fn_cast<method>(pattern_add_color_stop_rgba), "add_color_stop_rgba", ATOM_VARARGS, 0);
        class_addmethod(c, fn_cast<method>(pattern_get_type), "get_type", ATOM_VARARGS_RESULT, 0);
        class_addmethod(c, fn_cast<method>(pattern_set_extend), "set_extend", ATOM_VARARGS, 0);
        class_addmethod(c, fn_cast<method>(pattern_get_extend), "get_extend", ATOM_VARARGS_RESULT, 0);
        class_addmethod(c, fn_cast<method>(pattern_set_matrix), "set_matrix", ATOM_VARARGS, 0);
        class_addmethod(c, fn_cast<method>(pattern_get_matrix), "get_matrix", ATOM_VARARGS_RESULT, 0);
        class_addmethod(c, fn_cast<method>(pattern_translate), "translate", ATOM_VARARGS, 0);
        class_addmethod(c, fn_cast<method>(pattern_scale), "scale", ATOM_VARARGS, 0);
        class_addmethod(c, fn_cast<method>(pattern_rotate), "rotate", ATOM_VARARGS, 0);
        class_addmethod(c, fn_cast<method>(pattern_identity_matrix), "identity_matrix", 0);
        class_addmethod(c, fn_cast<method>(pattern_get_surface_private), "get_surface_private", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, c);
        s_pattern_class = c;
    }
    if (!s_path_class) {
        // Paths have no messages of their own; the object only carries a path until path_of reads
        // it back.
        t_class *c = class_new("mgraphics_path", fn_cast<method>(path_new), fn_cast<method>(path_free),
                               sizeof(t_mgraphics_path), nullptr, 0);
        class_register(_sym_nobox, c);
        s_path_class = c;
    }
    if (!s_svg_class) {
        t_class *c = class_new("mgraphics_svg", fn_cast<method>(svg_new), fn_cast<method>(svg_free),
                               sizeof(t_mgraphics_svg), nullptr, ATOM_VARARGS, 0);
        dataobj::addmethod_marked(c, fn_cast<method>(svg_setsvg), "setsvg", ATOM_VARARGS_RESULT, "atomex", 1);
        class_addmethod(c, fn_cast<method>(svg_mapcolor), "mapcolor", ATOM_VARARGS, 0);
        class_addmethod(c, fn_cast<method>(svg_mapreset), "mapreset", 0);
        class_addattr(c, attr_offset_new("loaded", _sym_long, 0, nullptr, nullptr,
                                         static_cast<long>(offsetof(t_mgraphics_svg, loaded))));
        // The size is computed by svg_size_get at each query and is read-only, so no field of the
        // structure stands behind it.
        class_addattr(c, attr_offset_array_new("size", _sym_float64, 2, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET,
                                               fn_cast<method>(svg_size_get), nullptr, 0, 0));
        class_register(_sym_nobox, c);
        s_svg_class = c;
    }
}

}
