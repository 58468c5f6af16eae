// The drawing tester box: a development aid that paints the chosen test
// drawing, a file read from disk or a full-box pattern through a user
// transform that its messages change.
#include "graphics/tester/jgraphics_tester.h"

#include "core/object/interfaces/dialog_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/locatefile.h"
#include "zov/atom.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jinput.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <cmath>
#include <cstring>
#include <strings.h>

// The cursor calls come with the window services; headless programs and
// the drawing tests have none, and the cursor is left alone there.
#pragma weak jmouse_setcursor
#pragma weak jmouse_setcursor_surface

namespace {

// Each message handler changes one piece of the box's state (the chosen drawing, its parameters,
// the loaded file, the user matrix or the pattern) and asks for a redraw, and tester_paint later
// reads that state to produce the picture. Reading a file is deferred, and a cursor choice waits
// until the mouse enters the box. Gradient coordinates and colour stops are kept apart from the
// pattern object, so the pattern can be rebuilt from them after a change. Drawings receive only a
// graphics context and a size, and reach the box being painted through running(). The class must
// be registered before a box can be created.
constexpr long box_flags = 329;
constexpr long class_flags = 0x100000;
constexpr double pi = 3.14159265358979323846;

t_class *s_class = nullptr;
// Non-null only while tester_paint is inside a drawing call; running() hands it out.
t_jgraphics_tester *s_running = nullptr;

void redraw(t_jgraphics_tester *x)
{
    jbox_redraw(&x->box);
}

// Gives optional message arguments their defaults: an index at or past the argument count yields
// the fallback instead of reading beyond the atoms.
double number(long ac, const t_atom *av, long i, double missing)
{
    return i < ac ? atom_getfloat(av + i) : missing;
}

// Clears the pointer as well, because tester_paint and later rebuilds use null to mean no pattern.
void free_pattern(t_jgraphics_tester *x)
{
    if (x->pattern)
        jgraphics_pattern_destroy(x->pattern);
    x->pattern = nullptr;
}

// Clears both pointers, so a caller that then stores one new file leaves at most one of image and
// svg set.
void free_file(t_jgraphics_tester *x)
{
    if (x->image)
        jgraphics_surface_destroy(x->image);
    if (x->svg)
        jsvg_destroy(x->svg);
    x->image = nullptr;
    x->svg = nullptr;
}

// A pattern's stops and coordinates are given afresh by making a new pattern, so the old one is
// dropped first. With fewer than two stops none is made and the box paints without a pattern,
// though the coordinates and stops stay stored for the next call.
void rebuild_gradient(t_jgraphics_tester *x)
{
    free_pattern(x);
    if (x->stops->size() >= 2) {
        const double *q = x->gradient;
        // Slots 0 and 1 hold the first point, 3 and 4 the second, while 2 and 5 hold the radii,
        // which a linear gradient skips.
        x->pattern = x->radial ? jgraphics_pattern_create_radial(q[0], q[1], q[2], q[3], q[4], q[5])
                               : jgraphics_pattern_create_linear(q[0], q[1], q[3], q[4]);
        for (const auto &s : *x->stops)
            jgraphics_pattern_add_color_stop_rgba(x->pattern, s[0], s[1], s[2], s[3], s[4]);
    }
    redraw(x);
}

void *tester_new(t_symbol *, long argc, t_atom *argv)
{
    // Creation works from a dictionary, so without one, or before the class is registered, no box
    // is made.
    if (!s_class || !object_dictionaryarg(argc, argv))
        return nullptr;
    auto *x = static_cast<t_jgraphics_tester *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->box, box_flags, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    // Minus one means that entering the box leaves the cursor as it is.
    x->cursor = -1;
    x->paintmethod = nullptr;
    for (double &p : x->params)
        p = 0;
    jgraphics_matrix_init_identity(&x->matrix);
    x->pattern = nullptr;
    jgraphics_matrix_init_identity(&x->patternmatrix);
    x->image = nullptr;
    x->svg = nullptr;
    for (double &q : x->gradient)
        q = 0;
    x->radial = 0;
    x->stops = new std::vector<std::array<double, 5>>;
    x->autoscale = 0;
    x->text = gensym("testing the textlayout stuff");
    // Runs after the defaults above, so that they cannot overwrite values restored from the
    // dictionary.
    attr_dictionary_process(x, object_dictionaryarg(argc, argv));
    jbox_ready(&x->box);
    return x;
}

// The box part is shut down first, then the pattern, file and stop list this object owns are
// released. The running pointer is cleared if it names this box, so it cannot be left dangling.
void tester_free(t_jgraphics_tester *x)
{
    jbox_free(&x->box);
    free_pattern(x);
    free_file(x);
    delete x->stops;
    x->stops = nullptr;
    if (s_running == x)
        s_running = nullptr;
}

void tester_int(t_jgraphics_tester *x, long n)
{
    // A number for which drawing_at gives nothing keeps the current drawing.
    if (zov_tester::drawing d = zov_tester::drawing_at(n))
        x->paintmethod = d;
    redraw(x);
}

void tester_paintmeth(t_jgraphics_tester *x, t_symbol *s)
{
    // A name other than "rectangle" clears the drawing, leaving just the pattern, if there is one,
    // to be painted.
    x->paintmethod = s == gensym("rectangle") ? zov_tester::drawing_at(0) : nullptr;
    redraw(x);
}

bool is_svg_name(const char *name)
{
    const size_t n = std::strlen(name);
    // At least five characters are needed, so "a.SVG" passes but a bare ".svg" does not. The
    // length test also keeps the pointer to the last four characters inside the string.
    return n >= 5 && strcasecmp(name + n - 4, ".svg") == 0;
}

// Takes a file name from the first argument, or asks with a dialog if it is missing, empty or not
// a symbol. A name that is not found, or a cancelled dialog, leaves everything as it was.
void read_file(t_jgraphics_tester *x, t_symbol *, long ac, t_atom *av)
{
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    uint32_t type = 0;
    if (ac > 0 && atom_gettype(av) == ATOM_SYMBOL && *atom_getsym(av)->s_name) {
        // Copies one character less than the buffer holds; the zero-filled buffer then keeps its
        // terminator even for an overlong name.
        std::strncpy(name, atom_getsym(av)->s_name, sizeof name - 1);
        if (locatefile_extended(name, &path, &type, nullptr, 0))
            return;
    } else if (interface_open_dialog(name, &path, &type, nullptr, 0)) {
        return;
    }
    if (is_svg_name(name)) {
        // The new file is loaded before the old one is released, so a failed load keeps the
        // previous file and drawing. The image branch follows the same order.
        if (t_jsvg *svg = jsvg_create_from_file(name, path)) {
            free_file(x);
            x->svg = svg;
            x->paintmethod = zov_tester::draw_svg;
        }
    } else if (t_jsurface *image = jgraphics_image_surface_create_from_file(name, path)) {
        free_file(x);
        x->image = image;
        x->paintmethod = zov_tester::draw_image;
    }
    redraw(x);
}

void tester_read(t_jgraphics_tester *x, t_symbol *s, long ac, t_atom *av)
{
    // Loading and the dialog must not run in the scheduler thread, so the work is queued for the
    // main thread and this handler returns before the file is read.
    defer_low(x, fn_cast<method>(read_file), s, static_cast<short>(ac), av);
}

void tester_identity(t_jgraphics_tester *x)
{
    jgraphics_matrix_init_identity(&x->matrix);
    redraw(x);
}

void tester_translate(t_jgraphics_tester *x, double tx, double ty)
{
    // Changes build on the current matrix instead of replacing it: after identity, two messages of
    // 10 0 move the drawing by 20. Only the identity message starts over.
    jgraphics_matrix_translate(&x->matrix, tx, ty);
    redraw(x);
}

void tester_scale(t_jgraphics_tester *x, double sx, double sy)
{
    jgraphics_matrix_scale(&x->matrix, sx, sy);
    redraw(x);
}

// Degrees about an optional centre.
void rotate_about(t_jmatrix *m, long ac, t_atom *av)
{
    // The angle is argument 0, so the centre is read from 1 and 2 and falls back to the origin.
    const double cx = number(ac, av, 1, 0), cy = number(ac, av, 2, 0);
    jgraphics_matrix_translate(m, -cx, -cy);
    jgraphics_matrix_rotate(m, atom_getfloat(av) * pi / 180);
    jgraphics_matrix_translate(m, cx, cy);
}

void tester_rotate(t_jgraphics_tester *x, t_symbol *, long ac, t_atom *av)
{
    // rotate_about reads the angle without checking the count, so an empty message has to stop
    // here.
    if (ac < 1)
        return;
    rotate_about(&x->matrix, ac, av);
    redraw(x);
}

void tester_patternidentity(t_jgraphics_tester *x)
{
    jgraphics_matrix_init_identity(&x->patternmatrix);
    redraw(x);
}

void tester_patterntranslate(t_jgraphics_tester *x, double tx, double ty)
{
    // Only the stored matrix changes; tester_paint puts it on the pattern each time, so the
    // pattern need not be rebuilt and the matrix outlives a change of pattern.
    jgraphics_matrix_translate(&x->patternmatrix, tx, ty);
    redraw(x);
}

void tester_patternscale(t_jgraphics_tester *x, double sx, double sy)
{
    jgraphics_matrix_scale(&x->patternmatrix, sx, sy);
    redraw(x);
}

void tester_patternrotate(t_jgraphics_tester *x, double degrees)
{
    // Takes no centre, unlike the rotate message. Degrees become radians, so 90 turns into about
    // 1.5708.
    jgraphics_matrix_rotate(&x->patternmatrix, degrees * pi / 180);
    redraw(x);
}

void tester_setpattern(t_jgraphics_tester *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1)
        return;
    // The old pattern goes before the arguments are examined, so a first argument that fits none
    // of the branches leaves the box without one.
    free_pattern(x);
    const long type = atom_gettype(av);
    if (type == ATOM_SYMBOL && atom_getsym(av) == gensym("linear")) {
        // The four coordinates skip the radius slots: "linear 0 0 100 50" puts 0 and 0 in slots 0
        // and 1, and 100 and 50 in slots 3 and 4.
        const double q[] = {number(ac, av, 1, 0), number(ac, av, 2, 0), number(ac, av, 3, 0), number(ac, av, 4, 0)};
        x->gradient[0] = q[0];
        x->gradient[1] = q[1];
        x->gradient[3] = q[2];
        x->gradient[4] = q[3];
        x->radial = 0;
        rebuild_gradient(x);
    } else if (type == ATOM_SYMBOL && atom_getsym(av) == gensym("radial")) {
        x->gradient[0] = number(ac, av, 1, 0);
        x->gradient[1] = number(ac, av, 2, 0);
        // Both radii default to 1, the other coordinates to 0.
        x->gradient[2] = number(ac, av, 3, 1);
        x->gradient[3] = number(ac, av, 4, 0);
        x->gradient[4] = number(ac, av, 5, 0);
        x->gradient[5] = number(ac, av, 6, 1);
        x->radial = 1;
        rebuild_gradient(x);
    } else if (type == ATOM_FLOAT) {
        // A leading float means a solid colour, with alpha 1 unless a fourth value is given. It
        // needs no stops and leaves the stored gradient untouched.
        x->pattern = jgraphics_pattern_create_rgba(number(ac, av, 0, 0), number(ac, av, 1, 0), number(ac, av, 2, 0),
                                                   number(ac, av, 3, 1));
    }
    redraw(x);
}

void tester_addcolorstop(t_jgraphics_tester *x, t_symbol *, long ac, t_atom *av)
{
    // The order is offset, red, green, blue, alpha. "0.5 1" therefore adds an opaque red stop
    // halfway along. Stops may be sent before or after the gradient's coordinates, since either
    // message rebuilds the pattern.
    x->stops->push_back({number(ac, av, 0, 0), number(ac, av, 1, 0), number(ac, av, 2, 0), number(ac, av, 3, 0),
                         number(ac, av, 4, 1)});
    rebuild_gradient(x);
}

void tester_clearcolorstops(t_jgraphics_tester *x)
{
    x->stops->clear();
    if (x->pattern) {
        const t_jgraphics_pattern_type type = jgraphics_pattern_get_type(x->pattern);
        // Only a gradient depends on the stops, so a solid colour survives. For a gradient the
        // rebuild finds an empty list and removes the pattern.
        if (type == JGRAPHICS_PATTERN_TYPE_LINEAR || type == JGRAPHICS_PATTERN_TYPE_RADIAL)
            rebuild_gradient(x);
    }
}

void tester_autoscale(t_jgraphics_tester *x, long on)
{
    x->autoscale = on;
    redraw(x);
}

void tester_size(t_jgraphics_tester *x, long width, long height)
{
    const t_size size{static_cast<double>(width), static_cast<double>(height)};
    jbox_set_size(&x->box.b_ob, &size);
}

// The index is not checked; the four handlers below pass 0 to 3 for param1 to param4.
void set_param(t_jgraphics_tester *x, int i, double v)
{
    x->params[i] = v;
    redraw(x);
}

void tester_param1(t_jgraphics_tester *x, double v)
{
    set_param(x, 0, v);
}
void tester_param2(t_jgraphics_tester *x, double v)
{
    set_param(x, 1, v);
}
void tester_param3(t_jgraphics_tester *x, double v)
{
    set_param(x, 2, v);
}
void tester_param4(t_jgraphics_tester *x, double v)
{
    set_param(x, 3, v);
}

void tester_settext(t_jgraphics_tester *x, t_symbol *s)
{
    x->text = s;
    redraw(x);
}

void tester_setmouse(t_jgraphics_tester *x, long choice)
{
    // Zero and up is a cursor type, -2 selects the drawn disc, and other negative values leave the
    // cursor alone. The choice takes effect the next time the mouse enters.
    x->cursor = choice;
}

void tester_mouseenter(t_jgraphics_tester *x, t_object *view, t_pt, long)
{
    if (x->cursor >= 0) {
        // A weak function that was not linked in has a null address, so this test must come before
        // the call.
        if (jmouse_setcursor)
            jmouse_setcursor(view, &x->box.b_ob, static_cast<t_jmouse_cursortype>(x->cursor));
    } else if (x->cursor == -2 && jmouse_setcursor_surface) {
        t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 32, 32);
        t_jgraphics *g = jgraphics_create(s);
        // Radius 15 about the middle of a 32 by 32 surface, plus half the one-pixel outline,
        // reaches from 0.5 to 31.5 and so is not cut off at the edges.
        jgraphics_arc(g, 16, 16, 15, 0, 2 * pi);
        jgraphics_set_source_rgba(g, 0.8, 0.1, 0.1, 0.5);
        // Keeps the path, so that the stroke below outlines the same circle.
        jgraphics_fill_preserve(g);
        jgraphics_set_source_rgba(g, 0, 0, 0, 1);
        jgraphics_set_line_width(g, 1);
        jgraphics_stroke(g);
        jgraphics_destroy(g);
        // The hot spot 16, 16 is the centre of the disc.
        jmouse_setcursor_surface(view, &x->box.b_ob, s, 16, 16);
        jgraphics_surface_destroy(s);
    }
}

void tester_paint(t_jgraphics_tester *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    if (!g)
        return;
    t_rect r{0, 0, 0, 0};
    jbox_get_rect_for_view(&x->box.b_ob, view, &r);
    // On top of the view's own placement of the box.
    jgraphics_save(g);
    // Works on a copy, so autoscale never alters the user's own matrix.
    t_jmatrix m = x->matrix;
    if (x->autoscale) {
        t_jmatrix scale;
        // Maps the unit square onto the box, matching the 1 by 1 size passed to the drawing below.
        // With an identity user matrix and a 200 by 100 box, the point 0.5, 0.5 lands at 100, 50.
        jgraphics_matrix_init_scale(&scale, r.width, r.height);
        jgraphics_matrix_multiply(&m, &scale, &x->matrix);
    }
    jgraphics_transform(g, &m);
    if (x->pattern) {
        jgraphics_pattern_set_matrix(x->pattern, &x->patternmatrix);
        jgraphics_set_source(g, x->pattern);
        jgraphics_paint(g);
    }
    if (x->paintmethod) {
        // Resets the source to opaque black, otherwise the drawing would start out with the
        // pattern as its colour.
        jgraphics_set_source_rgba(g, 0, 0, 0, 1);
        s_running = x;
        // The inner save and restore contain whatever state the drawing changes; the outer pair
        // removes the box transform.
        jgraphics_save(g);
        if (x->autoscale)
            x->paintmethod(g, 1, 1);
        else
            x->paintmethod(g, r.width, r.height);
        jgraphics_restore(g);
        s_running = nullptr;
    }
    jgraphics_restore(g);
}

} // namespace

namespace zov_tester {

// Null outside a drawing call, so it is of use only to code that runs from within tester_paint's
// call.
t_jgraphics_tester *running()
{
    return s_running;
}

}

extern "C" void jgraphics_tester_initclass(void)
{
    // Makes a repeated call harmless: the class is built and registered once.
    if (s_class)
        return;
    t_class *c = class_new("jgraphics_tester", fn_cast<method>(tester_new), fn_cast<method>(tester_free),
                           sizeof(t_jgraphics_tester), nullptr, ATOM_VARARGS, 0);
    // Has the constructor receive its arguments as a dictionary, which tester_new insists on.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, class_flags);
    class_addmethod(c, fn_cast<method>(tester_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(tester_mouseenter), "mouseenter", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(tester_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(tester_paintmeth), "paintmeth", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(tester_read), "read", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(tester_identity), "identity", 0);
    class_addmethod(c, fn_cast<method>(tester_translate), "translate", ATOM_FLOAT, ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(tester_scale), "scale", ATOM_FLOAT, ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(tester_rotate), "rotate", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(tester_patternidentity), "patternidentity", 0);
    class_addmethod(c, fn_cast<method>(tester_patterntranslate), "patterntranslate", ATOM_FLOAT, ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(tester_patternrotate), "patternrotate", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(tester_patternscale), "patternscale", ATOM_FLOAT, ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(tester_setpattern), "setpattern", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(tester_addcolorstop), "addcolorstop", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(tester_clearcolorstops), "clearcolorstops", 0);
    class_addmethod(c, fn_cast<method>(tester_autoscale), "autoscale", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(tester_size), "size", ATOM_LONG, ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(tester_param1), "param1", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(tester_param2), "param2", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(tester_param3), "param3", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(tester_param4), "param4", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(tester_settext), "settext", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(tester_setmouse), "setmouse", ATOM_LONG, 0);
    t_atom rect[4];
    const double r[] = {0, 0, 128, 128};
    for (int i = 0; i < 4; ++i)
        atom_setfloat(rect + i, r[i]);
    // Puts a default rectangle in the class prototype, so a new box without a saved one starts at
    // 128 by 128.
    dictionary_appendatoms(dictionary_prototypefromclass(c), _sym_rect, 4, rect);
    class_register(_sym_box, c);
    // Set last, so tester_new refuses to work until the class is complete.
    s_class = c;
}
