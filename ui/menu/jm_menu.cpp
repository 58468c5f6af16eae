#include "ui/menu/jm_menu.h"

#include "ui/menu/jm_record.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstring>

namespace {

t_class *s_jm_class = nullptr;

void jm_forget_holder(t_jm *item)
{
    if (!item->submenu)
        return;
    auto &holders = *item->submenu->holders;
    holders.erase(std::remove(holders.begin(), holders.end(), item), holders.end());
    item->submenu = nullptr;
}

void *jm_construct(long, const char *title)
{
    auto *x = static_cast<t_jm *>(object_alloc(s_jm_class));
    if (!x)
        return nullptr;
    x->items = new std::vector<t_jm *>;
    x->holders = new std::vector<t_jm *>;
    x->text = gensym(title ? title : "");
    x->enabled = 1;
    return x;
}

void jm_free(t_jm *x)
{
    jm_model_forget(x);
    jm_forget_holder(x);
    // Items whose submenu this is forget it.
    for (t_jm *item : *x->holders)
        item->submenu = nullptr;
    delete x->holders;
    x->holders = nullptr;
    std::vector<t_jm *> items;
    items.swap(*x->items);
    delete x->items;
    x->items = nullptr;
    for (t_jm *item : items)
        object_free(item);
}

void jm_notify(t_jm *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (msg == _sym_free && sender == x->submenu)
        jm_forget_holder(x);
}

t_jm *jm_item_new(const char *text)
{
    jm_initclass();
    return static_cast<t_jm *>(jm_construct(0, text));
}

}

t_jm *jm_item(t_jm *menu, long index)
{
    if (!menu || !menu->items || index < 1 || index > static_cast<long>(menu->items->size()))
        return nullptr;
    return (*menu->items)[index - 1];
}

extern "C" {

void jm_initclass(void)
{
    if (s_jm_class)
        return;
    t_class *c = class_new("_jm", fn_cast<method>(jm_construct), fn_cast<method>(jm_free), sizeof(t_jm), nullptr,
                           ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jm_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_jm_class = c;
}

t_jm *jm_new(long id, const char *title)
{
    jm_initclass();
    jm_getbar();
    return static_cast<t_jm *>(jm_construct(id, title));
}

void jm_delete(t_jm *menu)
{
    if (menu)
        object_free(menu);
}

void jm_appenditem(t_jm *menu, const char *text)
{
    if (!menu || !menu->items)
        return;
    if (t_jm *item = jm_item_new(text))
        menu->items->push_back(item);
}

void jm_appendseparator(t_jm *menu)
{
    if (!menu || !menu->items)
        return;
    if (t_jm *item = jm_item_new("")) {
        item->separator = 1;
        menu->items->push_back(item);
    }
}

long jm_itemcount(t_jm *menu)
{
    return menu && menu->items ? static_cast<long>(menu->items->size()) : 0;
}

void jm_deleteitem(t_jm *menu, long index)
{
    t_jm *item = jm_item(menu, index);
    if (!item)
        return;
    menu->items->erase(menu->items->begin() + (index - 1));
    object_free(item);
}

void jm_deleteallitems(t_jm *menu)
{
    while (jm_itemcount(menu))
        jm_deleteitem(menu, jm_itemcount(menu));
}

void jm_setitem(t_jm *menu, long index, long flag)
{
    if (t_jm *item = jm_item(menu, index))
        item->enabled = flag != 0;
}

void jm_checkitem(t_jm *menu, long index, long flag)
{
    if (t_jm *item = jm_item(menu, index))
        item->ticked = flag != 0;
}

void jm_setheader(t_jm *menu, long index, long flag)
{
    if (t_jm *item = jm_item(menu, index))
        item->header = flag != 0;
}

void jm_settext(t_jm *menu, long index, const char *text)
{
    if (t_jm *item = jm_item(menu, index))
        item->text = gensym(text ? text : "");
}

void jm_gettext(t_jm *menu, long index, char *buffer)
{
    if (t_jm *item = jm_item(menu, index); item && buffer)
        std::strcpy(buffer, item->text->s_name);
}

void jm_gettitle(t_jm *menu, char *buffer)
{
    if (menu && buffer)
        std::strcpy(buffer, menu->text->s_name);
}

void jm_setcmdid(t_jm *menu, long index, t_atom_long id)
{
    if (t_jm *item = jm_item(menu, index))
        item->cmdid = id;
}

t_atom_long jm_getid(t_jm *menu)
{
    return menu ? menu->cmdid : 0;
}

short jm_getcheck(t_jm *menu, long index, short *state)
{
    t_jm *item = jm_item(menu, index);
    short ticked = item ? item->ticked : 0;
    if (state)
        *state = ticked;
    return ticked;
}

void jm_assignsubmenu(t_jm *menu, long index, t_jm *submenu)
{
    t_jm *item = jm_item(menu, index);
    if (!item)
        return;
    jm_forget_holder(item);
    item->submenu = submenu;
    if (submenu)
        submenu->holders->push_back(item);
}

void jm_setreference(t_jm *menu, void *reference)
{
    if (menu)
        menu->reference = reference;
}

void *jm_getreference(t_jm *menu)
{
    return menu ? menu->reference : nullptr;
}

long jm_gethelp(void)
{
    return -1;
}

void jm_copyitems(void) {}

t_atom_long jmenu_jucecommandid(t_symbol *command)
{
    static const struct {
        const char *name;
        t_atom_long id;
    } rows[] = {{"cut", 4099}, {"copy", 4100}, {"paste", 4101}, {"selectall", 4102}, {"undo", 4104}, {"redo", 4105}};
    if (!command)
        return 0;
    for (const auto &r : rows)
        if (std::strcmp(command->s_name, r.name) == 0)
            return r.id;
    return 0;
}
}

void jm_setitemkey(t_jm *menu, long index, char key)
{
    if (t_jm *item = jm_item(menu, index))
        item->key = key;
}

char jm_getitemkey(t_jm *menu, long index)
{
    t_jm *item = jm_item(menu, index);
    return item ? item->key : 0;
}

bool jm_getitemstate(t_jm *menu, long index, jm_itemstate *state)
{
    t_jm *item = jm_item(menu, index);
    if (!item || !state)
        return false;
    *state = {item->text->s_name, item->separator != 0, item->enabled != 0, item->ticked != 0, item->header != 0,
              item->cmdid, item->submenu};
    return true;
}
