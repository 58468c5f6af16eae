// "flonum": a number box that keeps the number it is sent to its one inlet,
// shows it, and tells its clients "modified" whenever it changes, also by a
// vertical drag (whole units a pixel, hundredths with shift) or a number
// typed and ended with return.
#include "platform/uiboxes/uiboxes.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jinput.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct t_flonum {
    t_jbox box;
    double value;
    double drag_from; // the value and height a drag started at
    double drag_y;
    char typed[32]; // the number being typed, empty while none is
};

// The program's codes of the keys that end or mend typing.
constexpr long k_escape = -3, k_return = -4, k_backspace = -7;

t_class *s_class = nullptr;

void *flonum_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_flonum *>(zov_uiboxes::box_alloc(s_class, JBOX_DRAWFIRSTIN, argc, argv));
    if (!x)
        return nullptr;
    x->value = 0;
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void flonum_free(t_flonum *x)
{
    jbox_free(&x->box);
}

void flonum_float(t_flonum *x, double f)
{
    x->value = f;
    jbox_redraw(&x->box);
    object_notify(x, gensym("modified"), nullptr);
}

void flonum_int(t_flonum *x, t_atom_long n)
{
    flonum_float(x, static_cast<double>(n));
}

void flonum_mousedown(t_flonum *x, t_object *, t_pt p, long)
{
    x->drag_from = x->value;
    x->drag_y = p.y;
}

void flonum_mousedrag(t_flonum *x, t_object *, t_pt p, long modifiers)
{
    const double step = (modifiers & eShiftKey) ? 0.01 : 1;
    const double v = x->drag_from + (x->drag_y - p.y) * step;
    if (v != x->value)
        flonum_float(x, v);
}

long flonum_key(t_flonum *x, t_object *, long keycode, long, long character)
{
    const size_t n = std::strlen(x->typed);
    if (keycode == k_return && n) {
        const double v = std::strtod(x->typed, nullptr);
        x->typed[0] = 0;
        flonum_float(x, v);
        return 1;
    }
    if ((keycode == k_escape || keycode == k_backspace) && n) {
        x->typed[keycode == k_escape ? 0 : n - 1] = 0;
        jbox_redraw(&x->box);
        return 1;
    }
    const bool digit = character >= '0' && character <= '9';
    const bool point = character == '.' && !std::strchr(x->typed, '.');
    if ((digit || point || (character == '-' && !n)) && n + 1 < sizeof x->typed) {
        x->typed[n] = static_cast<char>(character);
        x->typed[n + 1] = 0;
        jbox_redraw(&x->box);
        return 1;
    }
    return 0;
}

void flonum_paint(t_flonum *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    if (!g)
        return;
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    const t_jrgba back{0.2, 0.2, 0.2, 1}, text{0.9, 0.9, 0.9, 1};
    jgraphics_set_source_jrgba(g, &back);
    jgraphics_rectangle(g, 0, 0, w, h);
    jgraphics_fill(g);
    zov_uiboxes::draw_text_line(g, &x->box, x->typed[0] ? x->typed : zov_uiboxes::flonum_text(x->value).c_str(), text,
                                t_rect{3, 0, w - 3, h}, JGRAPHICS_TEXT_JUSTIFICATION_LEFT);
}

t_zov_err flonum_getvalueof(t_flonum *x, long *ac, t_atom **av)
{
    char alloc = 0;
    if (!ac || !av || atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setfloat(*av, x->value);
    *ac = 1;
    return ERR_NONE;
}

}

namespace zov_uiboxes {

std::string flonum_text(double value)
{
    // Six decimals at most, trailing zeros dropped; a whole number keeps
    // its point so it still reads as a float ("3."). Huge ones and the
    // infinities take the exponent form.
    const bool plain = std::isfinite(value) && std::fabs(value) < 1e15;
    std::string text(64, '\0');
    text.resize(static_cast<size_t>(std::snprintf(text.data(), text.size(), plain ? "%.6f" : "%g", value)));
    while (plain && text.back() == '0')
        text.pop_back();
    return text == "-0." ? "0." : text;
}

void flonum_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("flonum", fn_cast<method>(flonum_new), fn_cast<method>(flonum_free), sizeof(t_flonum),
                           nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, fn_cast<method>(flonum_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(flonum_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(flonum_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(flonum_mousedown), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(flonum_mousedrag), "mousedrag", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(flonum_key), "key", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(flonum_getvalueof), "getvalueof", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
    s_class = c;
}

}
