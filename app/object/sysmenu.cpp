/*
 * The sysmenu calls as a thin layer over the jm_ menu functions, which hold the menus and do the
 * work. Most calls pass straight through; the exceptions read item texts for a key, find the
 * window for a pop-up or filter shortcuts. Items are counted from 1, so the item just appended has
 * the number jm_itemcount returns.
 */
#include "zov/sysmenu.h"

#include "app/interface/jmenu_records.h"
#include "ui/menu/jm_menu.h"
#include "zov/attr.h"
#include "zov/symbol.h"

#include <cctype>
#include <cstring>
#include <string>

extern "C" {

void sysmenu_init(void) {}

void sysmenu_shutdown(void)
{
    jm_shutdown();
}

void sysmenu_update(void)
{
    jm_update();
}

t_sysmenu *sysmenu_new(long id, const char *title)
{
    return jm_new(id, title);
}

void sysmenu_dispose(t_sysmenu *menu)
{
    jm_delete(menu);
}

void sysmenu_appendseparator(t_sysmenu *menu)
{
    jm_appendseparator(menu);
}

// "X/K" is the item X with the key K; other texts are set literally, so
// that one beginning with "-" never reads as a separator.
void sysmenu_appenditem(t_sysmenu *menu, const char *text)
{
    if (!menu)
        return;
    const char *t = text ? text : "";
    const size_t n = std::strlen(t);
    // "Open/O" becomes the item "Open" with the key O. A text that starts with a digit is left
    // whole, so "1/4" stays a fraction.
    if (n >= 2 && t[n - 2] == '/' && !std::isdigit(static_cast<unsigned char>(t[0]))) {
        jm_appenditem(menu, std::string(t, n - 2).c_str());
        jm_setitemkey(menu, jm_itemcount(menu), t[n - 1]);
        return;
    }
    jm_appenditem(menu, "C");
    std::string literal;
    if (n == 0) {
        // An empty text is shown as one blank.
        literal = " ";
    } else if (t[0] == '-' && n >= 2) {
        // A leading blank hides the dash: "-12" becomes " -12". The limit of 255 leaves room for
        // the terminator. A single "-" does not come here and is set as it is.
        char cut[256];
        jmenu_cuttext((std::string(" ") + t).c_str(), cut, 255);
        literal = cut;
    } else {
        literal = t;
    }
    jm_settext(menu, jm_itemcount(menu), literal.c_str());
}

void sysmenu_appendrawitem(t_sysmenu *menu, const char *text)
{
    jm_appenditem(menu, text);
}

long sysmenu_itemcount(t_sysmenu *menu)
{
    return jm_itemcount(menu);
}

void sysmenu_settext(t_sysmenu *menu, long item, const char *text)
{
    jm_settext(menu, item, text);
}

void sysmenu_gettext(t_sysmenu *menu, long item, char *text)
{
    jm_gettext(menu, item, text);
}

void sysmenu_gettitle(t_sysmenu *menu, char *buffer)
{
    jm_gettitle(menu, buffer);
}

short sysmenu_getid(t_sysmenu *menu)
{
    // Menu ids are long when created but come back as short, so they need to fit that range.
    return static_cast<short>(jm_getid(menu));
}

void sysmenu_deleteitem(t_sysmenu *menu, long item)
{
    jm_deleteitem(menu, item);
}

void sysmenu_deleteallitems(t_sysmenu *menu)
{
    jm_deleteallitems(menu);
}

void sysmenu_setitem(t_sysmenu *menu, long item, long flag)
{
    jm_setitem(menu, item, flag);
}

void sysmenu_checkitem(t_sysmenu *menu, long item, long flag)
{
    jm_checkitem(menu, item, flag);
}

void sysmenu_getcheck(t_sysmenu *menu, long item, short *state)
{
    jm_getcheck(menu, item, state);
}

void sysmenu_setheader(t_sysmenu *menu, long item, long flag)
{
    jm_setheader(menu, item, flag);
}

long sysmenu_gethelp(void)
{
    return -1;
}

void sysmenu_setbar(t_sysmenubar *bar)
{
    jm_setbar(bar);
}

void sysmenu_clearbar(void)
{
    jm_setbar(nullptr);
}

t_sysmenubar *sysmenu_getbar(void)
{
    return jm_getbar();
}

void sysmenu_destroybar(t_sysmenubar *bar)
{
    jm_destroybar(bar);
}

void sysmenu_insert(t_sysmenu *menu, long position)
{
    jm_insertmenu(menu, position);
}

void sysmenu_insertsubmenu(t_sysmenu *menu)
{
    jm_insertmenu(menu, -1);
}

void sysmenu_assignsubmenu(t_sysmenu *menu, long item, t_sysmenu *submenu)
{
    jm_assignsubmenu(menu, item, submenu);
}

t_atom_long sysmenu_cmdid_popup(t_sysmenu *menu, long x, long y, long item)
{
    // Without an application object or an active window the pop-up is given a null window.
    t_object *app = static_cast<t_object *>(gensym("zov")->s_thing);
    t_object *window = app ? object_attr_getobj(app, gensym("activewindow")) : nullptr;
    return jm_popup(menu, window, x, y, item);
}

void sysmenu_cmdid_set(t_sysmenu *menu, long item, t_atom_long id)
{
    jm_setcmdid(menu, item, id);
}

void sysmenu_copyitems(void *, void *, long, long, long) {}

// The item number is ignored: the reference is set for the menu as a whole, so callers cannot keep
// one for each item.
void sysmenu_setreference(t_sysmenu *menu, long, void *reference)
{
    jm_setreference(menu, reference);
}

void sysmenu_setshortcut(t_sysmenu *menu, t_atom_long command, long, long kind, long key, long modifiers,
                         long fkey)
{
    // Other kinds are ignored without notice and leave the menu unchanged.
    if (kind == 1 || kind == 2)
        jm_setshortcut(menu, command, kind, key, modifiers, fkey);
}
}
