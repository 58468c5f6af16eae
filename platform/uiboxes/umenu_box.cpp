// "umenu": a pop-up menu box. "clear" and "append" fill its items; a click
// pops them up, and a choice (or an int) makes the item the active one:
// "activeitem" and "activename" follow, observers hear "modified", the
// left outlet sends the item's number and the right one its text.
#include "platform/uiboxes/uiboxes.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jpopupmenu.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <vector>

namespace {

struct t_umenu {
    t_jbox box;
    void *indexout;
    void *nameout;
    // Held by pointer because the object's memory comes from object_alloc, which runs no C++
    // constructors; umenu_new creates the vector and umenu_free deletes it.
    std::vector<t_symbol *> *items; // owned
    t_atom_long activeitem;         // -1 for none
    t_symbol *activename;           // the empty symbol for none
    t_jrgba bgcolor, textcolor;
};

t_class *s_class = nullptr;

void *umenu_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_umenu *>(zov_uiboxes::box_alloc(s_class, JBOX_DRAWFIRSTIN | JBOX_FONTATTR, argc, argv));
    if (!x)
        return nullptr;
    // Outlets are made from right to left, so the name outlet, created first, is the right one.
    x->nameout = outlet_new(x, nullptr);
    x->indexout = outlet_new(x, nullptr);
    // Must exist before box_finish readies the box, because the methods use items without a null
    // test.
    x->items = new std::vector<t_symbol *>();
    x->activeitem = -1;
    x->activename = gensym("");
    x->bgcolor = {0.85, 0.85, 0.85, 1};
    x->textcolor = {0.1, 0.1, 0.1, 1};
    zov_uiboxes::box_finish(x, argc, argv);
    return x;
}

void umenu_free(t_umenu *x)
{
    jbox_free(&x->box);
    // Deleted after jbox_free, so the list is still valid while the box is being taken down.
    delete x->items;
}

// Resets the index and name along with the list, so neither refers to an item that is gone.
// Nothing is sent or notified.
void umenu_clear(t_umenu *x)
{
    x->items->clear();
    x->activeitem = -1;
    x->activename = gensym("");
    jbox_redraw(&x->box);
}

// The words of the message make one item.
void umenu_append(t_umenu *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1)
        return;
    // Adding leaves the active item alone, so a freshly filled menu shows no choice until one is
    // made. Equal texts are kept as separate items.
    x->items->push_back(gensym(zov_uiboxes::words_text(ac, av).c_str()));
    jbox_redraw(&x->box);
}

// Shared by "set" and "int": moves the index and name together, or changes nothing and returns
// false when n is outside the items.
bool show_item(t_umenu *x, t_atom_long n)
{
    if (n < 0 || n >= static_cast<t_atom_long>(x->items->size()))
        return false;
    x->activeitem = n;
    x->activename = (*x->items)[static_cast<std::size_t>(n)];
    jbox_redraw(&x->box);
    return true;
}

// "set": shows the n-th item as the active one, telling no one.
void umenu_set(t_umenu *x, t_atom_long n)
{
    show_item(x, n);
}

// Chooses the n-th item; a number outside the items does nothing.
void umenu_int(t_umenu *x, t_atom_long n)
{
    if (!show_item(x, n))
        return;
    // The state is already updated when observers hear of it. The name leaves before the number,
    // following the right-to-left order of outlets, so a receiver of the number already has the
    // text. Choosing the item that is already active sends everything again.
    object_notify(x, gensym("modified"), nullptr);
    outlet_anything(x->nameout, x->activename, 0, nullptr);
    outlet_int(x->indexout, n);
}

// Matches a whole item by symbol pointer, which works because append stores interned symbols. An
// item appended as two words is found by the single symbol "low pass", not by "low". The first of
// equal items wins.
void umenu_symbol(t_umenu *x, t_symbol *s)
{
    for (std::size_t i = 0; i < x->items->size(); ++i)
        if ((*x->items)[i] == s) {
            umenu_int(x, static_cast<t_atom_long>(i));
            return;
        }
}

void umenu_mousedown(t_umenu *x, t_object *view, t_pt, long)
{
    if (x->items->empty())
        return;
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu)
        return;
    // Menu ids are the index plus one, because 0 is the answer for no choice. With item 2 active,
    // id 3 is ticked and passed as the starting item; picking it returns 3 and chooses index 2.
    // With none active, -1 becomes 0.
    for (std::size_t i = 0; i < x->items->size(); ++i)
        jpopupmenu_additem(menu, static_cast<int>(i) + 1, (*x->items)[i]->s_name, nullptr,
                           static_cast<t_atom_long>(i) == x->activeitem, 0, nullptr);
    const int chosen = jpopupmenu_popup_nearbox(menu, &x->box.b_ob, view, static_cast<int>(x->activeitem) + 1);
    jpopupmenu_destroy(menu);
    // Goes through umenu_int, so a click has the same effect as an int, including its check that
    // the index still lies within the items.
    if (chosen > 0)
        umenu_int(x, chosen - 1);
}

void umenu_paint(t_umenu *x, t_object *view)
{
    auto *g = static_cast<t_jgraphics *>(object_method(view, _sym_jgraphics));
    if (!g)
        return;
    double w = 0, h = 0;
    zov_uiboxes::box_size(&x->box, view, &w, &h);
    jgraphics_set_source_jrgba(g, &x->bgcolor);
    jgraphics_rectangle_rounded(g, 0, 0, w, h, 4, 4);
    jgraphics_fill(g);
    // The text area stops short of the arrow: in a box 100 wide it runs from 5 to 85, and the
    // arrow from 87 to 95.
    zov_uiboxes::draw_text_line(g, &x->box, x->activename->s_name, x->textcolor, t_rect{5, 0, w - 20, h},
                                JGRAPHICS_TEXT_JUSTIFICATION_LEFT | JGRAPHICS_TEXT_JUSTIFICATION_VCENTERED);
    // The arrow that says the box pops up.
    jgraphics_set_source_jrgba(g, &x->textcolor);
    // A triangle pointing down, with its flat side 2 above the middle and its tip 3 below, so it
    // stays centred at any height.
    jgraphics_move_to(g, w - 13, h / 2 - 2);
    jgraphics_line_to(g, w - 5, h / 2 - 2);
    jgraphics_line_to(g, w - 9, h / 2 + 3);
    jgraphics_close_path(g);
    jgraphics_fill(g);
}

}

namespace zov_uiboxes {

void umenu_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("umenu", fn_cast<method>(umenu_new), fn_cast<method>(umenu_free), sizeof(t_umenu),
                           nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, JBOX_FONTATTR);
    class_addmethod(c, fn_cast<method>(umenu_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(umenu_mousedown), "mousedown", ATOM_PRIVATE, 0);
    // Takes no arguments, unlike "append", whose method receives the message's atoms as a count
    // and an array.
    class_addmethod(c, fn_cast<method>(umenu_clear), "clear", 0);
    class_addmethod(c, fn_cast<method>(umenu_append), "append", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(umenu_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(umenu_set), "set", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(umenu_symbol), "symbol", ATOM_SYMBOL, 0);
    class_addattr(c, attr_offset_new("activeitem", _sym_long, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_umenu, activeitem))));
    class_addattr(c, attr_offset_new("activename", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_umenu, activename))));
    for (const auto &[name, offset] : {std::pair<const char *, size_t>{"bgcolor", offsetof(t_umenu, bgcolor)},
                                       {"textcolor", offsetof(t_umenu, textcolor)}})
        class_addattr(c, attr_offset_array_new(name, _sym_float64, 4, 0, nullptr, nullptr, 0, static_cast<long>(offset)));
    class_register(_sym_box, c);
    // Assigned last: umenu_new allocates from it, and the test at the top uses it to tell that
    // registration is done.
    s_class = c;
}

}
