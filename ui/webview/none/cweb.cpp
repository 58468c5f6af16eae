// The web-view unit of the build without a browser engine. A patcher saved
// with web views still opens: each "veza" box keeps its rectangle, draws a
// grey panel that says it cannot run here, and reports that once. The
// engine's quit and settings calls answer as if no browser ever ran.
#include "ui/webview/none/cweb.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

#include <cstddef>

namespace {

t_class *s_cweb_class = nullptr;

// The full build's web-view box: its header flags and box-class flags.
constexpr long k_box_flags = 323;
constexpr long k_box_class_flags = 0x100000;

constexpr double k_grey = 0.8666666746139526;

// A patch cord brings bang, numbers and lists as messages of their own,
// which "anything" does not take: they are ignored here alike.
void cweb_bang(t_cweb *)
{
}

void cweb_int(t_cweb *, t_atom_long)
{
}

void cweb_float(t_cweb *, double)
{
}

} // namespace

extern "C" {

void zov_cef_preparetoquit(void (*completion)(long))
{
    // No browser can be open: the quit goes on at once.
    if (completion)
        completion(0);
}

long zov_cef_shutdown(void)
{
    return 0;
}

void cweb_getproxyurlfromfile(char *, long)
{
}

void cweb_setremotedebuggingport(long)
{
}

long cweb_getremotedebuggingport(void)
{
    return 0;
}

void *cweb_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = static_cast<t_cweb *>(object_alloc(s_cweb_class));
    if (!x)
        return nullptr;
    const t_zov_err err = jbox_new(&x->box, k_box_flags, argc, argv);
    x->box.b_firstin = &x->box.b_ob;
    x->outlet = outlet_new(x, nullptr);
    attr_dictionary_process(x, d);
    if (err == ERR_NONE)
        jbox_ready(&x->box);
    object_error(x, "This version of Zov does not support veza");
    return x;
}

void cweb_free(t_cweb *x)
{
    jbox_free(&x->box);
}

void cweb_paint(t_cweb *x, t_object *view)
{
    t_rect r{};
    jbox_get_rect_for_view(&x->box.b_ob, view, &r);
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g)
        return;
    jgraphics_set_source_rgba(g, k_grey, k_grey, k_grey, 1.0);
    jgraphics_rectangle(g, 1, 1, r.width - 2, r.height - 2);
    jgraphics_fill(g);
    t_jfont *font = jfont_create(systemfontsym()->s_name, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 16);
    const t_jrgba bg{k_grey, k_grey, k_grey, 1.0};
    t_jtextlayout *layout = jtextlayout_withbgcolor(g, &bg);
    jtextlayout_set(layout, "veza not supported", font, 0, 0, r.width, r.height, JGRAPHICS_TEXT_JUSTIFICATION_CENTERED,
                    static_cast<t_jgraphics_textlayout_flags>(3));
    jtextlayout_draw(layout, g);
    jtextlayout_destroy(layout);
    jfont_destroy(font);
}

void cweb_anything(t_cweb *, t_symbol *, long, t_atom *)
{
}

void cweb_initclass(void)
{
    if (s_cweb_class)
        return;
    t_class *c = class_new("veza", fn_cast<method>(cweb_new), fn_cast<method>(cweb_free), sizeof(t_cweb), nullptr,
                           ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, k_box_class_flags);
    class_addmethod(c, fn_cast<method>(cweb_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(cweb_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(cweb_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(cweb_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(cweb_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(cweb_anything), "list", ATOM_VARARGS, 0);
    class_attr_addattr_parse(c, _sym_patching_rect, "default", _sym_float64, 0, "0. 0. 320. 240.");
    class_register(_sym_box, c);
    s_cweb_class = c;
}

}
