// "Create receive NAME" on a send and "Create send NAME" on a receive: the
// partner box goes in 25 pixels right of and below the box, through the
// first view of its patcher.
#include "objects/control/routing/send_receive_ui.h"

#include "objects/control/routing/send_receive.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstdio>
#include <string>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Formats twice, first to measure and then to write. "Create send %s" with foo measures 15, and
// the second call gets 16 so that the closing null falls on the string's own terminator. A
// formatting error gives an empty string.
std::string formatted(const char *format, t_symbol *name)
{
    const int n = std::snprintf(nullptr, 0, format, name->s_name);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    std::snprintf(out.data(), out.size() + 1, format, name->s_name);
    return out;
}

// One item: the translated format filled with the bound name.
void enumerate_partner(t_object *x, const char *format, long *count, t_atom **items)
{
    if (!count || !items)
        return;
    *count = 0;
    *items = nullptr;
    // The outputs are already cleared here, so an unbound receive or a failed allocation reports
    // no items.
    t_symbol *name = sendreceive_boundname(x);
    if (!name)
        return;
    *items = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*items)
        return;
    // The format is translated before the name goes in, so the lookup does not depend on the name.
    // The array is left to the caller.
    atom_setsym(*items, S(formatted(str_tr(format), name).c_str()));
    *count = 1;
}

void create_partner(t_object *x, const char *partner)
{
    t_symbol *name = sendreceive_boundname(x);
    t_object *box = nullptr;
    // Without a name or a box there is nothing to copy or to place the partner beside.
    if (!name || object_obex_lookup(x, S("#B"), &box) != ERR_NONE || !box)
        return;
    t_object *patcher = jbox_get_patcher(box);
    t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
    // The handler is looked up first and called directly below, because it takes a point by value
    // after the atoms.
    method insert = view ? zgetfn(view, S("insertobj")) : nullptr;
    t_rect r{};
    if (!insert || jbox_get_rect_for_view(box, view, &r) != ERR_NONE)
        return;
    t_atom av[3];
    atom_setsym(av, S("newobj"));
    atom_setsym(av + 1, S("@text"));
    // The whole box text is one symbol, such as "receive foo".
    atom_setsym(av + 2, S((std::string(partner) + " " + name->s_name).c_str()));
    // A box at 100, 40 in the view gets its partner at 125, 65.
    fn_cast<void (*)(t_object *, long, t_atom *, t_pt)>(insert)(view, 3, av, t_pt{r.x + 25, r.y + 25});
}

void send_enumerate(t_object *x, long *count, t_atom **items)
{
    enumerate_partner(x, "Create receive %s", count, items);
}

// The chosen item is ignored, since the menu offers just one.
void send_itemchosen(t_object *x, void *)
{
    create_partner(x, "receive");
}

void receive_enumerate(t_object *x, long *count, t_atom **items)
{
    enumerate_partner(x, "Create send %s", count, items);
}

void receive_itemchosen(t_object *x, void *)
{
    create_partner(x, "send");
}

void install(const char *classname, method enumerate, method itemchosen)
{
    // The class must already be registered, otherwise nothing is installed. So send_initclass and
    // receive_initclass have to run before the functions below.
    t_class *c = class_findbyname(S("box"), S(classname));
    if (!c)
        return;
    class_addmethod(c, enumerate, "objectspecific_enumerate", ATOM_PRIVATE, 0);
    class_addmethod(c, itemchosen, "objectspecific_itemchosen", ATOM_PRIVATE, 0);
}

}

extern "C" {

void send_ui_initclass(void)
{
    install("send", fn_cast<method>(send_enumerate), fn_cast<method>(send_itemchosen));
}

void receive_ui_initclass(void)
{
    install("receive", fn_cast<method>(receive_enumerate), fn_cast<method>(receive_itemchosen));
}

}
