// "textbutton": a rounded button showing its "text" in its font; a press
// notifies "mousedown".
#include "platform/uiboxes/uiboxes.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

namespace {

struct t_textbutton {
    t_jbox box;
    t_symbol *text;
    // Nonzero between mouse down and mouse up; it affects only the fill colour in the paint
    // method.
    char pressed;
    t_jrgba bgcolor, textcolor;
};

t_class *s_class = nullptr;

void *textbutton_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_textbutton *>(zov_uiboxes::box_alloc(s_class, JBOX_DRAWFIRSTIN | JBOX_FONTATTR, argc, argv));
    if (!x)
        return nullptr;
    // The defaults have to precede box_finish, which writes the dictionary's "text" and colours
    // over them.
    x->text = gensym("");
    x->bgcolor = {0.85, 0.85, 0.85, 1};
    x->textcolor = {0.1, 0.1, 0.1, 1};
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void textbutton_free(t_textbutton *x)
{
    jbox_free(&x->box);
}

// The notification goes out on the press, not the release, and after pressed is set, so an
// observer that looks at the box finds it already down.
void textbutton_mousedown(t_textbutton *x, t_object *, t_pt, long)
{
    x->pressed = 1;
    jbox_redraw(&x->box);
    object_notify(x, gensym("mousedown"), nullptr);
}

// Clears the state wherever the pointer is let go, since the point is not looked at; observers are
// told nothing here.
void textbutton_mouseup(t_textbutton *x, t_object *, t_pt, long)
{
    x->pressed = 0;
    jbox_redraw(&x->box);
}

void textbutton_paint(t_textbutton *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    if (!g)
        return;
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    // A copy is darkened, so bgcolor itself stays as set. The default 0.85 grey becomes 0.68 while
    // pressed, and alpha is kept so a translucent button stays equally translucent.
    t_jrgba fill = x->bgcolor;
    if (x->pressed)
        fill = {fill.red * 0.8, fill.green * 0.8, fill.blue * 0.8, fill.alpha};
    jgraphics_set_source_jrgba(g, &fill);
    jgraphics_rectangle_rounded(g, 0, 0, w, h, 6, 6);
    jgraphics_fill(g);
    // The null test covers a "text" symbol that is unset; the button is then drawn without a
    // label.
    zov_uiboxes::draw_text_line(g, &x->box, x->text ? x->text->s_name : "", x->textcolor, t_rect{0, 0, w, h},
                                JGRAPHICS_TEXT_JUSTIFICATION_CENTERED);
}

}

namespace zov_uiboxes {

void textbutton_initclass()
{
    // A second call returns here, so the class is registered once.
    if (s_class)
        return;
    t_class *c = class_new("textbutton", fn_cast<method>(textbutton_new), fn_cast<method>(textbutton_free),
                           sizeof(t_textbutton), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, JBOX_FONTATTR);
    class_addmethod(c, fn_cast<method>(textbutton_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(textbutton_mousedown), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(textbutton_mouseup), "mouseup", ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("text", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_textbutton, text))));
    // The first entry spells out the pair type so that the list's element type can be deduced; the
    // second entry then converts to it. Each colour is four doubles at the given offset.
    for (const auto &[name, offset] : {std::pair<const char *, size_t>{"bgcolor", offsetof(t_textbutton, bgcolor)},
                                       {"textcolor", offsetof(t_textbutton, textcolor)}})
        class_addattr(c, attr_offset_array_new(name, _sym_float64, 4, 0, nullptr, nullptr, 0, static_cast<long>(offset)));
    class_register(_sym_box, c);
    s_class = c;
}

}
