// The menu model behind the native menu layer: menus and their items (both
// "_jm" objects), the process's menu-bar model with its command ids and key
// presses, and the popup. Toolkit-free: the window layer shows the model.
#pragma once

#include "zov/types.h"

#include <string>
#include <vector>

struct t_jm;
struct jm_model;

extern "C" {

void jm_initclass(void);
t_jm *jm_new(long id, const char *title);
void jm_delete(t_jm *menu);
void jm_appenditem(t_jm *menu, const char *text);
void jm_appendseparator(t_jm *menu);
long jm_itemcount(t_jm *menu);
void jm_deleteitem(t_jm *menu, long index);
void jm_deleteallitems(t_jm *menu);
void jm_setitem(t_jm *menu, long index, long flag);
void jm_checkitem(t_jm *menu, long index, long flag);
void jm_setheader(t_jm *menu, long index, long flag);
void jm_settext(t_jm *menu, long index, const char *text);
void jm_gettext(t_jm *menu, long index, char *buffer);
void jm_gettitle(t_jm *menu, char *buffer);
void jm_setcmdid(t_jm *menu, long index, t_atom_long id);
t_atom_long jm_getid(t_jm *menu);
short jm_getcheck(t_jm *menu, long index, short *state);
void jm_assignsubmenu(t_jm *menu, long index, t_jm *submenu);
void jm_setreference(t_jm *menu, void *reference);
void *jm_getreference(t_jm *menu);
long jm_gethelp(void);
void jm_copyitems(void);
void jm_setshortcut(t_jm *menu, t_atom_long id, long kind, long key, long modifiers, long fkey);

void jm_insertmenu(t_jm *menu, long position);
// Takes every place of the menu off the current bar.
void jm_removemenu(t_jm *menu);
jm_model *jm_getbar(void);
void jm_setbar(jm_model *model);
void jm_setmainmacmenu(jm_model *model);
void jm_destroybar(jm_model *model);
void jm_shutdown(void);
void jm_update(void);
t_atom_long jm_popup(t_jm *menu, void *nativewindow, long x, long y, long unused);

// What a popup answers without a display: the chooser's id, else 0. Stays
// as the seam through which tests pick an item.
typedef t_atom_long (*jm_popup_chooser)(t_jm *menu, void *context);
void jm_popup_settestchooser(jm_popup_chooser chooser, void *context);

t_atom_long jmenu_jucecommandid(t_symbol *command);
}

// An item's own key, read from "X/K" texts by the native menu layer.
void jm_setitemkey(t_jm *menu, long index, char key);
char jm_getitemkey(t_jm *menu, long index);
// The item's state as a shown bar or popup reads it (null past the end).
struct jm_itemstate {
    std::string text;
    bool separator, enabled, ticked, header;
    t_atom_long id;
    t_jm *submenu;
};
bool jm_getitemstate(t_jm *menu, long index, jm_itemstate *state);

// A key press as the window layer binds it: Ctrl is the command key, Alt
// the option key, Super the control key; function keys carry their number.
enum { JM_KEY_SHIFT = 1, JM_KEY_ALT = 2, JM_KEY_CTRL = 4, JM_KEY_SUPER = 8 };
enum { JM_KEY_FUNCTION = -1, JM_KEY_BACKSPACE = -2 };
struct jm_keypress {
    long key;       // the character, JM_KEY_FUNCTION or JM_KEY_BACKSPACE
    long fkey;      // 1-35 for function keys
    long modifiers; // JM_KEY_ bits
    bool operator==(const jm_keypress &) const = default;
};
// 1 with the key press defined for the command, else 0.
long jm_model_getkeypress(jm_model *model, t_atom_long id, jm_keypress *out);

// The bar's menus as the window layer shows them: names without the
// application menu; a menu for an index refreshed for the front window.
std::vector<std::string> jm_model_menunames(jm_model *model);
t_jm *jm_model_menuforindex(jm_model *model, long index);
const std::vector<long> &jm_model_commandids(jm_model *model);
// A command's item as its key press finds it: the bar's menu that holds it
// refreshed for the front window as before it shows, then the item's
// enabled and ticked flags. False when no menu of the bar holds it.
bool jm_model_commandstate(jm_model *model, long id, bool *enabled, bool *ticked);
t_jm *jm_model_applicationmenu(jm_model *model);
// Set by jm_update, cleared when the window layer rebuilds the bar.
bool jm_model_isstale(jm_model *model);
void jm_model_clearstale(jm_model *model);
// An item chosen from the bar: run against the front window.
void jm_model_itemselected(jm_model *model, long id);
// The bar installed as the windows' bar, or null.
jm_model *jm_mainmenu(void);
// The bar start-up built and will install later: until a bar is installed,
// windows show it already, since here each window holds its own bar and a
// bar added to a shown window moves its top edge.
void jm_setcomingbar(jm_model *model);
// The bar the windows show: the installed one, else the coming one, else null.
jm_model *jm_windowbar(void);

// What the toolkit's side does for the models, installed when it is linked;
// each hook answers for a running toolkit only.
struct jm_toolkit_hooks {
    void (*update)(jm_model *model);           // command states changed
    void (*registercommands)(jm_model *model); // before it becomes the bar
    void (*setmain)(jm_model *model);          // the windows' bar, or null
    void (*destroyed)(jm_model *model);        // before the model goes
    // Shows the menu at the mouse: false when it cannot show one.
    bool (*popup)(jm_model *model, t_jm *menu, t_atom_long *chosen);
};
void jm_model_sethooks(const jm_toolkit_hooks *hooks);
// The toolkit's side of a model, kept with it.
void *jm_model_gettoolkit(jm_model *model);
void jm_model_settoolkit(jm_model *model, void *side);
// A bar's menu item highlighted, its menu closed, a chosen item waiting to run.
void jm_model_itemhighlighted(t_atom_long id);
void jm_model_menuclosed();
void jm_model_choicepending(bool pending);
