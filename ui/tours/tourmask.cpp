#include "ui/tours/tourmask.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher_views.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jgraphics.h"
#include "zov/jinput.h"
#include "zov/jpatcher_api.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

namespace {

t_class *s_mask = nullptr;
t_class *s_button = nullptr;

// A dashed outline with the text in its middle, only while editing.
void paint_outline(t_jbox *b, t_object *view, t_symbol *text, double dash)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    if (!g)
        return;
    double w = 0, h = 0;
    zov_uiboxes::box_size(b, view, &w, &h);
    jgraphics_set_source_rgba(g, 0, 0, 0, 1);
    double dashes[2] = {dash, dash};
    jgraphics_set_dash(g, dashes, 2, 0);
    jgraphics_rectangle(g, 0, 0, w, h);
    jgraphics_stroke(g);
    if (!text || !text->s_name[0])
        return;
    jgraphics_set_dash(g, nullptr, 0, 0);
    jgraphics_select_font_face(g, systemfontsym()->s_name, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL);
    jgraphics_set_font_size(g, 11);
    double tw = 0, th = 0;
    jgraphics_text_measure(g, text->s_name, &tw, &th);
    jgraphics_move_to(g, (w - tw) / 2, (h + th) / 2 - th * 0.2);
    jgraphics_show_text(g, text->s_name);
}

void *mask_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_tourmask *>(zov_uiboxes::box_alloc(s_mask, 66, argc, argv));
    if (!x)
        return nullptr;
    x->command = _sym_nothing;
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void mask_free(t_tourmask *x)
{
    jbox_free(&x->box);
}

void mask_paint(t_tourmask *x, t_object *view)
{
    if (patcherview_get_locked(view))
        return;
    paint_outline(&x->box, view, x->command, 4);
}

void mask_mousedown(t_tourmask *x, t_object *, t_pt, long)
{
    if (x->clickenabled)
        object_notify(x, gensym("tourmask_mousedown"), x->command);
}

void mask_toolbarmousedown(t_tourmask *x, t_object *, t_pt *, long)
{
    object_notify(x, gensym("tourmask_mousedown"), x->command);
}

void *button_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_tourbutton *>(zov_uiboxes::box_alloc(s_button, 66, argc, argv));
    if (!x)
        return nullptr;
    x->identifier = _sym_nothing;
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void button_free(t_tourbutton *x)
{
    if (x->unlockedclick)
        if (t_object *patcher = jbox_get_patcher(&x->box.b_ob))
            jpatcher_removeboxlistener(patcher, &x->box.b_ob);
    jbox_free(&x->box);
}

void button_paint(t_tourbutton *x, t_object *view)
{
    if (patcherview_get_locked(view) || x->unlockedclick)
        return;
    paint_outline(&x->box, view, x->identifier, 2);
}

void button_mousedown(t_tourbutton *x, t_object *, t_pt, long)
{
    object_notify(x, gensym("tour_mousedown"), x->identifier);
}

void button_mouseup(t_tourbutton *x, t_object *, t_pt, long)
{
    object_notify(x, gensym("tour_mouseup"), x->identifier);
}

void button_mouseenter(t_tourbutton *x, t_object *view, t_pt, long)
{
    jmouse_setcursor(view, &x->box.b_ob, JMOUSE_CURSOR_POINTINGHAND);
}

void button_mouseleave(t_tourbutton *x, t_object *view, t_pt, long)
{
    jmouse_setcursor(view, &x->box.b_ob, JMOUSE_CURSOR_ARROW);
}

t_zov_err button_set_unlockedclick(t_tourbutton *x, void *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    const char on = atom_getlong(av) != 0;
    if (on == x->unlockedclick)
        return ERR_NONE;
    x->unlockedclick = on;
    if (t_object *patcher = jbox_get_patcher(&x->box.b_ob)) {
        if (on)
            jpatcher_addboxlistener(patcher, &x->box.b_ob);
        else
            jpatcher_removeboxlistener(patcher, &x->box.b_ob);
    }
    jbox_redraw(&x->box);
    return ERR_NONE;
}

void button_boxmouse(t_tourbutton *x, t_object *box, const char *notice)
{
    if (box == &x->box.b_ob && x->unlockedclick)
        object_notify(x, gensym(notice), x->identifier);
}

void button_boxmousedown(t_tourbutton *x, t_object *box)
{
    button_boxmouse(x, box, "tour_mousedown");
}

void button_boxmouseup(t_tourbutton *x, t_object *box)
{
    button_boxmouse(x, box, "tour_mouseup");
}

t_class *box_class(const char *name, method make, method free, long size)
{
    t_class *c = class_new(name, make, free, size, nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 4);
    class_attr_addattr_parse(c, gensym("patching_rect"), "default", _sym_float64, 0, "0. 0. 50. 50.");
    return c;
}

}

void tourmask_initclasses(void)
{
    if (s_mask)
        return;
    t_class *c = box_class("tourmask", fn_cast<method>(mask_new), fn_cast<method>(mask_free), sizeof(t_tourmask));
    class_addmethod(c, fn_cast<method>(mask_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(mask_mousedown), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(mask_toolbarmousedown), "toolbarmousedown", ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("command", _sym_symbol, 0, nullptr, nullptr, offsetof(t_tourmask, command)));
    class_attr_addattr_parse(c, gensym("command"), "save", _sym_long, 0, "1");
    class_addattr(c, attr_offset_new("clickenabled", gensym("char"), 0, nullptr, nullptr,
                                     offsetof(t_tourmask, clickenabled)));
    class_attr_addattr_parse(c, gensym("clickenabled"), "style", _sym_symbol, 0, "onoff");
    class_attr_addattr_parse(c, gensym("clickenabled"), "save", _sym_long, 0, "1");
    class_register(_sym_box, c);
    s_mask = c;

    c = box_class("tourbutton", fn_cast<method>(button_new), fn_cast<method>(button_free), sizeof(t_tourbutton));
    class_addmethod(c, fn_cast<method>(button_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(button_mousedown), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(button_mouseup), "mouseup", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(button_mouseenter), "mouseenter", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(button_mouseleave), "mouseleave", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(button_boxmousedown), "boxmousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(button_boxmouseup), "boxmouseup", ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("identifier", _sym_symbol, 0, nullptr, nullptr,
                                     offsetof(t_tourbutton, identifier)));
    class_attr_addattr_parse(c, gensym("identifier"), "save", _sym_long, 0, "1");
    class_addattr(c, attr_offset_new("unlockedclick", gensym("char"), 0, nullptr,
                                     fn_cast<method>(button_set_unlockedclick), offsetof(t_tourbutton, unlockedclick)));
    class_attr_addattr_parse(c, gensym("unlockedclick"), "style", _sym_symbol, 0, "onoff");
    class_attr_addattr_parse(c, gensym("unlockedclick"), "label", _sym_symbol, 0, "\"Unlocked Click\"");
    class_attr_addattr_parse(c, gensym("unlockedclick"), "save", _sym_long, 0, "1");
    class_register(_sym_box, c);
    s_button = c;
}
