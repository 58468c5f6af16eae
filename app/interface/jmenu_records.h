// The records of the menu layer: commands, menus, items, the menu bar,
// toolbars and their parts, and the functions the layer's files share.
#pragma once

#include "zov/class.h"
#include "zov/jmenu.h"

#include "zov/types.h"

#include <vector>

struct t_jm;
struct _weakptr;

enum { JMENUITEM_COMMAND = 1, JMENUITEM_SUBMENU = 2, JMENUITEM_SEPARATOR = 3 };

enum {
    JCOMMAND_FLAG_TOGGLE = 0x1,
    JCOMMAND_FLAG_NOTDIRTY = 0x2,
    JCOMMAND_FLAG_OWNSUBMENU = 0x8,
    JCOMMAND_FLAG_CHECKED = 0x10,
    JCOMMAND_FLAG_HEADER = 0x200
};

enum { JMENU_FLAG_GENERATED = 0x1, JMENU_FLAG_FOLDER = 0x2, JMENU_FLAG_NOPOPUP = 0x8 };

struct _jcommand {
    t_object ob;
    t_symbol *message;
    t_symbol *label;
    t_symbol *target;
    t_symbol *invmsg;
    t_symbol *invlabel;
    t_symbol *enummsg;
    t_symbol *enumtarget;
    t_symbol *icon;
    t_symbol *downicon;
    t_symbol *downcaption;
    t_symbol *caption;
    t_symbol *cluename;
    t_symbol *color;
    t_atom_long flags;
    t_jmenu_shortcut shortcut;
    t_atom_long state;
    t_atom_long navkey;
    t_atom_long cmdid;
    std::vector<t_jmenu *> *menus;
    std::vector<t_jmenu *> *enummenus; // only for enumerated commands
    std::vector<t_object *> *watchers; // made on first use
    t_object *topics;                  // atom array
    void *obex;
};

struct _jmenu {
    t_object ob;
    t_symbol *id;
    t_symbol *label;
    t_symbol *enabler;
    t_symbol *icon;
    t_symbol *downicon;
    t_symbol *downcaption;
    t_symbol *caption;
    t_symbol *defaultcommand;
    t_atom_long navkey;
    std::vector<t_jmenuitem *> *items;
    t_atom_long flags;
    t_jm *native;
};

struct _jmenuitem {
    t_object ob;
    t_atom_long kind;
    t_jmenu *owner;
    t_jmenu *submenu;
    t_jcommand *command;
    t_atom_long cmdid;
    t_atom_long enabled;
    t_jmenu_shortcut shortcut;
    short nativeindex;
    short textchanged;
    t_atom_long keep;
    t_atom_long data;
    _weakptr *dataref; // the data word's object, when it is one that may go
};

struct t_jmenubar {
    t_object ob;
    t_symbol *id;
    std::vector<t_jmenu *> *menus;
};

// Commands.
t_jcommand *jcommand_new(t_symbol *message, t_symbol *label, t_symbol *target, t_symbol *enumtarget,
                         t_symbol *enummsg, t_symbol *invmsg, t_symbol *invlabel, t_symbol *shortcut,
                         t_atom_long flags, long navkey, t_symbol *icon, t_symbol *downicon, t_symbol *caption,
                         t_symbol *downcaption, t_symbol *cluename, t_symbol *color, t_object *topics,
                         long attrcount, t_atom *attrs);
// The same command, kept out of the command table (the proxy popup's).
t_jcommand *jcommand_make(t_symbol *message, t_symbol *label, t_symbol *target, t_symbol *enumtarget,
                          t_symbol *enummsg);
void jcommand_free(t_jcommand *x);
void jcommand_setshortcut(t_jcommand *x, t_symbol *text);
void jmenu_parseshortcut(t_symbol *text, t_jmenu_shortcut *out);
t_zov_err jcommand_enable(t_jcommand *x, long state);
long jcommand_getenable(t_jcommand *x, t_object *target);
bool jcommand_isenumerated(const t_jcommand *x);
// The next id for an item of the command: its standard id, else a new one.
t_atom_long jcommand_nextid(t_jcommand *x);
void jmenu_inhibitupdates(long flag);
bool jmenu_updatesinhibited();
t_zov_err jmenu_command_process(t_jcommand *x, t_atom_long id, t_object *window);
t_zov_err jmenu_processitem(t_jmenu *menu, t_atom_long id, t_object *window);
t_zov_err jmenuitem_process(t_jcommand *x, t_jmenuitem *item, t_atom_long id, t_object *window);
t_object *jmenu_gettargetwind();
void jmenu_cleartargetwind(t_object *window);
void jmenu_settargetwind(t_object *window);
t_object *jmenu_popuptarget();
void jmenu_showcmdclue(t_jcommand *x);
// The object that answers "updatecommand" for the command: the given owner
// for "owner", else the object bound to the target name.
t_object *jcommand_answerer(t_jcommand *x, t_object *owner);
// Asks the object's "updatecommand": -1 when it has no such method.
long jcommand_askupdate(t_object *answerer, t_symbol *message);
void jcommand_register_id(t_atom_long id, t_jcommand *command, t_jmenuitem *item);
void jcommand_unregister_id(t_atom_long id);
t_jcommand *jcommand_fromid(t_atom_long id);
// Every live command, in or out of the table.
const std::vector<t_jcommand *> &jcommand_all();
void jcommand_tables_init();
void jcommand_initclass();
void jcommand_forgetmenu(t_jmenu *menu);

// Menus and items.
void jmenu_menu_initclasses();
t_jmenu *jmenu_fromdictionary(struct dictionary *d);
void jmenu_free(t_jmenu *x);
// Registers the menu under its id, replacing an older one in the table.
void jmenu_register(t_jmenu *menu);
void jmenu_unregister(t_jmenu *menu);
// A menu made for the layer itself: registered, with its native menu.
t_jmenu *jmenu_make(t_symbol *id, t_symbol *label, long navkey, t_atom_long flags);
void jmenu_addsymarray(t_jmenu *menu, long count, t_atom *atoms);
t_jmenuitem *jmenu_add(t_jmenu *menu, t_jcommand *command);
void jmenu_updatecommand(t_jmenuitem *item, t_object *target);
void jmenu_invalidate(t_jmenu *menu, t_object *owner);
void jmenu_clearcommands(t_jmenu *menu, t_jcommand *command);
void jmenu_clearcommands_toplevel(t_jmenu *menu, t_jcommand *command);
void jmenuitem_clear(t_jmenuitem *item, t_jcommand *command, t_jmenu *menu, long renumber);
void jmenuitem_clearall(t_jmenuitem *item, t_jmenu *menu);
void jmenuitem_setshortcut(t_jmenuitem *item);
void jmenuitem_enable(t_jmenuitem *item, long state);
void jmenuitem_getcheck(t_jmenuitem *item, short *state);
void jmenu_checkitem(t_jmenu *menu, long index, long state);
void jmenu_enableitem(t_jmenu *menu, long index, long state);
t_jmenuitem *jmenuitem_fromid(t_atom_long id);
t_jmenuitem *jmenuitem_new(t_atom_long kind, t_jcommand *command, t_jmenu *submenu);
// The item's data word: 0 once the object it names has been freed.
t_atom_long jmenuitem_getdata(t_jmenuitem *item);
void jmenuitem_setdataobject(t_jmenuitem *item, t_object *owner);
void jmenu_renumber(t_jmenu *menu);
void jmenu_popup(t_jmenu *menu, t_object *window, long x, long y, t_symbol *command);
// Pops up the items of an enumerated command, which has none of its own,
// for the window; the chosen one runs.
void jmenu_command_popup(t_jcommand *command, t_object *window, long x, long y);
t_jmenu *jmenu_native_owner(t_jm *native);
t_jmenuitem *jmenu_sharedseparator();
void jmenu_add_unique(std::vector<t_jmenu *> *list, t_jmenu *menu);
void jmenu_remove_from(std::vector<t_jmenu *> *list, t_jmenu *menu);
// Cuts a text to the limit at the last whole UTF-8 character.
void jmenu_cuttext(const char *text, char *out, size_t limit);

// Menu bar.
t_jmenubar *jmenubar_new(t_symbol *id, long position, long count, t_atom *atoms);
void jmenubar_addmenu(t_jmenubar *bar, t_jmenu *menu, long position);
void jmenubar_free(t_jmenubar *bar);
t_jmenubar *jmenubar_fromdictionary(struct dictionary *d);
t_jmenubar *jmenubar_get();

// Enumeration.
void jmenu_enum_initclasses();
void jmenu_enumerate(t_jmenu *menu, t_jcommand *command);
t_atom_long jmenu_addenum3(t_jmenu *menu, t_jcommand *command, const char *text, t_jmenuitem **item,
                           long enabled);
void jmenu_enumerate_path_ext(t_jmenu *menu, t_jcommand *command, short folder, long flags,
                              t_jmenu_filefilter filter, t_jmenu_filefilter folderfilter, long typemask,
                              struct hashtab *table, t_symbol *tag);
t_object *jenum_new(uint32_t type, const char *name, short folder, t_atom_long data);
t_zov_err jmenu_enumerate_getfilebyname(struct hashtab *table, t_symbol *name, uint32_t *type, char *text,
                                        short *folder, t_atom_long *data);
t_object *jmenu_pathwatcher_new(t_jcommand *command, short folder, t_atom_long data);
void jmenu_pathwatcher_free(t_object *watcher);
void jcommand_watchpath(t_jcommand *command, short folder, t_atom_long data);
long jcommand_iswatchingpath(t_jcommand *command, short folder);
// Rebuilds an enumerated command in all its menus.
void jmenu_command_rebuild(t_jcommand *command);

// Interface file.
void interface_messages_link();
// The refresh and window-list messages of the application object.
void interface_addmenumessages(t_class *c);
t_zov_err jmenu_interface_fromjsonfile(const char *filename, short folder);
t_zov_err jmenu_interface_fromdictionary(struct dictionary *d);
struct dictionary *jmenu_interface_getdictionary();
t_zov_err jmenu_platform_getatomarray(struct dictionary *d, t_symbol *key, t_object **array);
// The names of a list value, string objects turned into symbols; the
// caller frees the block with sysmem_freeptr.
t_zov_err jmenu_readlist(struct dictionary *d, t_symbol *key, bool platform, long *count, t_atom **atoms);
