/*
 * Keeps the application's menu commands, finds them by message or by id, and carries their state,
 * text and marks to the native menu items. jcommand_new fills a command and files it by message;
 * jcommand_register_id ties ids to a command and an item. A chosen id travels from jmenu_process
 * through both id tables to jmenuitem_process, which picks the target object and sends it the
 * message. The jmenu_command_ functions go the other way, from a message to the items that show
 * it. The shared tables come from jcommand_tables_init, which must run before a command is made.
 */
#include "app/interface/jmenu_records.h"

#include "app/interface/interface_hooks.h"
#include "app/interface/neighbour_stubs.h"
#include "core/object/messages/dispatch.h"
#include "ui/menu/jm_menu.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/object.h"
#include "zov/obex.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/sysmenu.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

t_class *s_command_class = nullptr;
// Holds one command per message. When a message is used twice the later command takes the entry,
// while the earlier one stays in s_allcommands.
std::unordered_map<t_symbol *, t_jcommand *> *s_sym2cmd = nullptr;
std::unordered_map<t_atom_long, t_jcommand *> *s_id2cmd = nullptr;
// An id can be in s_id2cmd and not here: jmenu_command_setid records a command only, so
// jmenuitem_fromid may give null for a valid id.
std::unordered_map<t_atom_long, t_jmenuitem *> *s_id2menuitem = nullptr;
std::vector<t_jcommand *> *s_allcommands = nullptr;
t_atom_long s_command_id = 0x1100;
// While set, jmenu_command_setstate refuses with ERR_FAILED; the functions that change text or
// enabling do not look at it.
bool s_noupdate = false;
// The window of the running command, set just before its message is sent and cleared afterwards.
t_object *s_targetwind = nullptr;
// A depth count and not a flag, because a command's message can start another command before it
// returns.
long s_inprocess = 0;

// A check-mark attribute: its type decides which items its value marks.
enum class checkmatch { none, name, number, index };
struct checkattr {
    t_symbol *name;
    checkmatch match;
    t_atom value;
};
// The values live here and not in the command object, so command_release has to erase the
// command's entry.
std::unordered_map<t_jcommand *, std::vector<checkattr>> *s_checkattrs = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Lets the rest of the code read s_name without a null test.
t_symbol *or_empty(t_symbol *s)
{
    return s ? s : gensym("");
}

bool is_empty(const t_symbol *s)
{
    return !s || !s->s_name[0];
}

// Reads the text the native menu shows now, which can differ from the command's label after a
// settext or an invert. Without a native menu it is empty.
std::string item_text(t_jmenuitem *item)
{
    jm_itemstate st;
    if (item && item->owner && item->owner->native && jm_getitemstate(item->owner->native, item->nativeindex, &st))
        return st.text;
    return {};
}

bool item_has_native(const t_jmenuitem *item)
{
    return item && item->owner && item->owner->native;
}

// Calls fn for each command item of the command in the menus of its menus list.
template <typename Fn> void for_each_item(t_jcommand *x, Fn fn)
{
    if (!x->menus)
        return;
    // The list of menus is copied, so fn may change the command's own list. The items of each menu
    // are not copied, so fn must not add or remove items.
    const std::vector<t_jmenu *> menus = *x->menus;
    for (t_jmenu *m : menus)
        for (t_jmenuitem *item : *m->items)
            if (item->command == x && item->kind == JMENUITEM_COMMAND)
                fn(m, item);
}

bool check_matches(const checkattr &a, const t_atom &value, t_jmenuitem *item, long position)
{
    switch (a.match) {
    case checkmatch::name: {
        t_symbol *s = atom_gettype(&value) == ATOM_SYMBOL ? atom_getsym(&value) : nullptr;
        // The whole text must be equal, and an empty or non-symbol value matches nothing.
        return !is_empty(s) && item_text(item) == s->s_name;
    }
    // Compares the number at the start of the item's text: "512 samples" matches the value 512.
    // When no digits are read, end stays at the start of the text, so an item such as "Off" does
    // not match 0 by accident.
    case checkmatch::number: {
        const std::string text = item_text(item);
        char *end = nullptr;
        const long n = std::strtol(text.c_str(), &end, 10);
        return end != text.c_str() && n == atom_getlong(&value);
    }
    // The position is counted from 0 over the whole menu; see mark_checks.
    case checkmatch::index:
        return position == atom_getlong(&value);
    // The value is stored and can be read back, but no item is marked for it.
    case checkmatch::none:
        break;
    }
    return false;
}

void mark_checks(t_jcommand *x, const checkattr &a, const t_atom &value, long on)
{
    if (!x->menus)
        return;
    for (t_jmenu *m : *x->menus) {
        long position = 0;
        for (t_jmenuitem *item : *m->items) {
            if (item->command == x && item->kind == JMENUITEM_COMMAND && check_matches(a, value, item, position))
                sysmenu_checkitem(m->native, item->nativeindex, on);
            // Counted for every item, including separators and other commands, so in a menu of A,
            // a separator and B, the item B has position 2.
            ++position;
        }
    }
}

// The pointer leads into the command's vector, so it is good only until another attribute is added
// or the command is released.
checkattr *find_checkattr(t_jcommand *x, t_symbol *name)
{
    auto it = s_checkattrs->find(x);
    if (it == s_checkattrs->end())
        return nullptr;
    for (checkattr &a : it->second)
        if (a.name == name)
            return &a;
    return nullptr;
}

// One getter and one setter serve all check attributes; the attribute's own name tells which
// record is meant.
t_zov_err checkattr_get(t_jcommand *x, t_attr *attr, long *ac, t_atom **av)
{
    checkattr *a = find_checkattr(x, attr->name);
    if (!a || !ac || !av)
        return ERR_FAILED;
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc))
        return ERR_NO_MEMORY;
    **av = a->value;
    *ac = 1;
    return ERR_NONE;
}

// The old value's items lose their mark before the new value's get it.
t_zov_err checkattr_set(t_jcommand *x, t_attr *attr, long ac, t_atom *av)
{
    checkattr *a = find_checkattr(x, attr->name);
    // At least one atom is required, and only the first is stored.
    if (!a || ac < 1 || !av)
        return ERR_FAILED;
    mark_checks(x, *a, a->value, 0);
    a->value = *av;
    mark_checks(x, *a, a->value, 1);
    return ERR_NONE;
}

// Adds one attribute from a dictionary with "name" and "type". An entry without a name is skipped,
// and a missing or unknown type leaves the match at none.
void add_checkattr(t_jcommand *x, t_dictionary *d)
{
    t_symbol *name = nullptr;
    if (dictionary_getsym(d, sym("name"), &name) || is_empty(name))
        return;
    t_symbol *type = nullptr;
    dictionary_getsym(d, sym("type"), &type);
    checkmatch match = checkmatch::none;
    if (type == sym("name"))
        match = checkmatch::name;
    else if (type == sym("number"))
        match = checkmatch::number;
    else if (type == sym("index"))
        match = checkmatch::index;
    checkattr a{name, match, {}};
    // The value starts at 0 but no item is marked for it; marks appear only once the attribute is
    // set.
    atom_setlong(&a.value, 0);
    (*s_checkattrs)[x].push_back(a);
    t_object *attr = attribute_new(name->s_name, _sym_atom, ATTR_FLAG_NO_USER_GET | ATTR_FLAG_NO_USER_SET,
                                   fn_cast<method>(checkattr_get), fn_cast<method>(checkattr_set));
    object_addattr(x, attr);
}

void *command_construct()
{
    return object_alloc(s_command_class);
}

// Undoes what the command's making set up: its lists, watchers and topics, then its entries in the
// tables.
void command_release(t_jcommand *x)
{
    delete x->menus;
    delete x->enummenus;
    x->menus = x->enummenus = nullptr;
    if (x->watchers) {
        for (t_object *w : *x->watchers)
            jmenu_pathwatcher_free(w);
        delete x->watchers;
        x->watchers = nullptr;
    }
    if (x->topics)
        object_free(x->topics);
    x->topics = nullptr;
    s_checkattrs->erase(x);
    auto &all = *s_allcommands;
    all.erase(std::remove(all.begin(), all.end(), x), all.end());
    auto it = s_sym2cmd->find(x->message);
    // The entry is erased only if it still points at this command, because a later command with
    // the same message may have taken it over.
    if (it != s_sym2cmd->end() && it->second == x)
        s_sym2cmd->erase(it);
    // The whole table is searched, since a command can be filed under several ids while cmdid
    // remembers only one.
    for (auto i = s_id2cmd->begin(); i != s_id2cmd->end();)
        i = i->second == x ? s_id2cmd->erase(i) : std::next(i);
}

// The object W's associated object; a W without "getassoc" is told so.
t_object *window_assoc(t_object *window)
{
    messlist *m = typedmess_lookup(window, sym("getassoc"), 1);
    if (!m || !m->m_fun)
        return nullptr;
    return static_cast<t_object *>(fn_cast<void *(*)(t_object *)>(m->m_fun)(window));
}

// Chooses who gets the message. "window" means the window itself and "owner" the window's
// associated object; another name, for instance "zov", means the object bound to that symbol, or
// null when nothing is bound. With "owner" and no window, the symbol's own binding is used.
t_object *run_target(t_jcommand *x, t_object *window)
{
    if (x->target == _sym_window)
        return window;
    if (x->target == _sym_owner && window)
        return window_assoc(window);
    return static_cast<t_object *>(or_empty(x->target)->s_thing);
}

// Depth first through submenu items; separators are skipped.
t_jmenuitem *find_item(t_jmenu *menu, t_atom_long id)
{
    if (!menu)
        return nullptr;
    for (t_jmenuitem *item : *menu->items) {
        if (item->kind == JMENUITEM_SEPARATOR)
            continue;
        // The item's own id is compared, not the command's, because one command can stand in
        // several items. The test for a command lets jmenu_processitem use it without checking
        // again.
        if (item->kind == JMENUITEM_COMMAND && item->command && item->cmdid == id)
            return item;
        if (t_jmenuitem *found = find_item(item->submenu, id))
            return found;
    }
    return nullptr;
}

void send_typed(t_object *target, t_symbol *selector, long ac, t_atom *av)
{
    t_atom rv;
    object_method_typed(target, selector, ac, av, &rv);
}

}

void jcommand_tables_init()
{
    // One table stands for all five, as they are made together.
    if (s_sym2cmd)
        return;
    s_sym2cmd = new std::unordered_map<t_symbol *, t_jcommand *>;
    s_id2cmd = new std::unordered_map<t_atom_long, t_jcommand *>;
    s_id2menuitem = new std::unordered_map<t_atom_long, t_jmenuitem *>;
    s_allcommands = new std::vector<t_jcommand *>;
    s_checkattrs = new std::unordered_map<t_jcommand *, std::vector<checkattr>>;
}

void jcommand_initclass()
{
    if (s_command_class)
        return;
    t_class *c = class_new("command", fn_cast<method>(command_construct), fn_cast<method>(jcommand_free),
                           sizeof(t_jcommand), nullptr, 0, 0);
    // object_addattr keeps a command's own attributes in its obex, so the class has to know where
    // that field lies.
    class_obexoffset_set(c, offsetof(t_jcommand, obex));
    class_register(_sym_nobox, c);
    s_command_class = c;
}

const std::vector<t_jcommand *> &jcommand_all()
{
    jmenu_init();
    return *s_allcommands;
}

// Makes a command and lists it in s_allcommands, but does not file it by message; jcommand_new
// does that. Null texts become the empty symbol, so later code can read their names directly.
t_jcommand *jcommand_make(t_symbol *message, t_symbol *label, t_symbol *target, t_symbol *enumtarget,
                          t_symbol *enummsg)
{
    jmenu_init();
    auto *x = static_cast<t_jcommand *>(command_construct());
    if (!x)
        return nullptr;
    t_symbol *empty = gensym("");
    x->message = or_empty(message);
    x->label = or_empty(label);
    x->target = target ? target : sym("zov");
    x->enumtarget = enumtarget;
    x->enummsg = or_empty(enummsg);
    x->invmsg = x->invlabel = x->cluename = x->color = empty;
    x->menus = new std::vector<t_jmenu *>;
    // Only enumerated commands get this list; for the others the pointer stays null.
    if (!is_empty(x->enummsg))
        x->enummenus = new std::vector<t_jmenu *>;
    s_allcommands->push_back(x);
    return x;
}

// The command takes over the topics object and frees it when it is released. The attribute atoms
// are only read during the call.
t_jcommand *jcommand_new(t_symbol *message, t_symbol *label, t_symbol *target, t_symbol *enumtarget,
                         t_symbol *enummsg, t_symbol *invmsg, t_symbol *invlabel, t_symbol *shortcut,
                         t_atom_long flags, long navkey, t_symbol *icon, t_symbol *downicon, t_symbol *caption,
                         t_symbol *downcaption, t_symbol *cluename, t_symbol *color, t_object *topics,
                         long attrcount, t_atom *attrs)
{
    t_jcommand *x = jcommand_make(message, label, target, enumtarget, enummsg);
    if (!x)
        return nullptr;
    x->invmsg = or_empty(invmsg);
    x->invlabel = or_empty(invlabel);
    x->flags = flags;
    // The starting state follows the flags, so a command defined as checked begins at 1.
    x->state = (flags & JCOMMAND_FLAG_CHECKED) ? 1 : 0;
    x->navkey = navkey;
    x->icon = icon;
    x->downicon = downicon;
    x->caption = caption;
    x->downcaption = downcaption;
    x->cluename = or_empty(cluename);
    x->color = or_empty(color);
    x->topics = topics;
    jcommand_setshortcut(x, shortcut);
    for (long i = 0; i < attrcount && attrs; ++i)
        if (atomisdictionary(attrs + i))
            add_checkattr(x, static_cast<t_dictionary *>(atom_getobj(attrs + i)));
    auto it = s_sym2cmd->find(x->message);
    // A duplicate is reported but not refused: the new command replaces the old one for lookups by
    // message.
    if (it != s_sym2cmd->end())
        cpost("jcommand_new: duplicate command for %s\n", x->message->s_name);
    (*s_sym2cmd)[x->message] = x;
    return x;
}

void jcommand_free(t_jcommand *x)
{
    if (x && s_sym2cmd)
        command_release(x);
}

// Reads a shortcut by searching the text for words. "ctrl-shift-S" gives modifiers 4 + 1 = 5, kind
// 1 and key 83, the code of "S". "alt-F5" gives modifiers 2, kind 2, key 16 and fkey 5. A null or
// empty text leaves all fields at zero. The search is case-sensitive.
void jmenu_parseshortcut(t_symbol *text, t_jmenu_shortcut *out)
{
    *out = {};
    const char *s = text ? text->s_name : "";
    if (!*s)
        return;
    if (std::strstr(s, "shift"))
        out->modifiers |= 1;
    if (std::strstr(s, "alt") || std::strstr(s, "opt"))
        out->modifiers |= 2;
    if (std::strstr(s, "ctrl"))
        out->modifiers |= 4;
    // A capital F counts as a function key only with something behind it, so "ctrl-F" falls
    // through and becomes the plain key "F".
    if (const char *f = std::strchr(s, 'F'); f && std::strlen(f) >= 2) {
        const long n = std::atol(f + 1);
        if (n != 0) {
            out->kind = 2;
            out->key = 16;
            out->fkey = static_cast<short>(n);
        }
        // Returns even when no number followed the F; kind then stays 0, although the modifiers
        // have been set.
        return;
    }
    out->kind = 1;
    if (std::strstr(s, "del")) {
        out->key = 9;
        out->glyph = 23;
    } else {
        // The key is the last byte of the text, read as unsigned so that it is not negative.
        out->key = static_cast<unsigned char>(s[std::strlen(s) - 1]);
    }
}

void jcommand_setshortcut(t_jcommand *x, t_symbol *text)
{
    if (x)
        jmenu_parseshortcut(text, &x->shortcut);
}

bool jcommand_isenumerated(const t_jcommand *x)
{
    return x && !is_empty(x->enummsg);
}

t_atom_long jcommand_nextid(t_jcommand *x)
{
    // A non-zero standard id for the message wins, and the counter is not advanced.
    if (t_atom_long standard = jmenu_jucecommandid(x->message))
        return standard;
    // Incremented before use, so the first id given out is 0x1101.
    return ++s_command_id;
}

// Replaces earlier entries for the id. A command registered under several ids keeps only the
// latest in cmdid, while the tables still lead from each id to it.
void jcommand_register_id(t_atom_long id, t_jcommand *command, t_jmenuitem *item)
{
    (*s_id2cmd)[id] = command;
    (*s_id2menuitem)[id] = item;
    command->cmdid = id;
}

void jcommand_unregister_id(t_atom_long id)
{
    // Does nothing when the tables have not been made, so this can be called before the set-up.
    if (!s_id2cmd)
        return;
    s_id2cmd->erase(id);
    s_id2menuitem->erase(id);
}

t_jcommand *jcommand_fromid(t_atom_long id)
{
    jmenu_init();
    auto it = s_id2cmd->find(id);
    return it == s_id2cmd->end() ? nullptr : it->second;
}

t_jmenuitem *jmenuitem_fromid(t_atom_long id)
{
    jmenu_init();
    auto it = s_id2menuitem->find(id);
    return it == s_id2menuitem->end() ? nullptr : it->second;
}

// Has to run before a menu goes away, because for_each_item and mark_checks follow the menu
// pointers that the commands hold.
void jcommand_forgetmenu(t_jmenu *menu)
{
    for (t_jcommand *c : *s_allcommands) {
        jmenu_remove_from(c->menus, menu);
        jmenu_remove_from(c->enummenus, menu);
    }
}

// Finds who is asked about the command's state. Unlike run_target, "owner" gives the passed object
// itself and "window" has no special meaning.
t_object *jcommand_answerer(t_jcommand *x, t_object *owner)
{
    if (x->target == _sym_owner)
        return owner;
    return static_cast<t_object *>(or_empty(x->target)->s_thing);
}

// Answers -1 when there is nobody to ask or the object has no such method, which callers can tell
// from an answer of 0.
long jcommand_askupdate(t_object *answerer, t_symbol *message)
{
    if (!answerer)
        return -1;
    method m = zgetfn(answerer, _sym_updatecommand);
    if (!m)
        return -1;
    t_atom scratch{};
    // The method returns its answer in a pointer-sized result, which is read as a number and never
    // followed as a pointer.
    return reinterpret_cast<t_atom_long>(
        fn_cast<void *(*)(t_object *, t_symbol *, t_atom *)>(m)(answerer, message, &scratch));
}

long jcommand_getenable(t_jcommand *x, t_object *target)
{
    return x ? jcommand_askupdate(jcommand_answerer(x, target), x->message) : -1;
}

t_zov_err jcommand_enable(t_jcommand *x, long state)
{
    for_each_item(x, [state](t_jmenu *, t_jmenuitem *item) { jmenuitem_enable(item, state); });
    return ERR_NONE;
}

void jmenu_inhibitupdates(long flag)
{
    s_noupdate = flag != 0;
}

bool jmenu_updatesinhibited()
{
    return s_noupdate;
}

long jmenu_inprocess()
{
    return s_inprocess;
}

t_object *jmenu_gettargetwind()
{
    return s_targetwind;
}

void jmenu_settargetwind(t_object *window)
{
    s_targetwind = window;
}

void jmenu_cleartargetwind(t_object *window)
{
    // Clears only when the given window is the current one, so another window going away does not
    // disturb a running command.
    if (window && s_targetwind == window)
        s_targetwind = nullptr;
}

void jmenu_showcmdclue(t_jcommand *) {}

// Sends a command's message to its target. Toggles send the new state, enumerated commands send
// the item's text, id and data, and the rest send the id alone. The item may be null when the id
// was set by jmenu_command_setid.
t_zov_err jmenuitem_process(t_jcommand *x, t_jmenuitem *item, t_atom_long id, t_object *window)
{
    const std::string text = item_has_native(item) ? item_text(item) : std::string();
    t_object *target = run_target(x, window);
    // Leaves before the window and the count are changed, so a missing target needs no tidying up.
    if (!target)
        return ERR_FAILED;
    s_targetwind = window;
    ++s_inprocess;
    if (x->flags & JCOMMAND_FLAG_TOGGLE) {
        // A toggle without an item sends nothing, yet the call still reports success.
        if (item) {
            short checked = 0;
            if (item_has_native(item))
                sysmenu_getcheck(item->owner->native, item->nativeindex, &checked);
            // Sends the state to change to, not the present one: an unchecked item sends 1 and a
            // checked one 0. An item without a native menu sends 0.
            const long state = item_has_native(item) && !checked ? 1 : 0;
            t_atom a;
            atom_setlong(&a, state);
            send_typed(target, x->message, 1, &a);
            t_object *app = static_cast<t_object *>(sym("zov")->s_thing);
            // The application's "optionsdirty" may not be there yet.
            if (!(x->flags & JCOMMAND_FLAG_NOTDIRTY) && app && typedmess_lookup_quiet(app, sym("optionsdirty"), 1))
                send_typed(app, sym("optionsdirty"), 0, nullptr);
        }
    } else if (!jcommand_isenumerated(x)) {
        t_symbol *selector = x->message;
        // The text on show decides between the two messages: an item that jmenu_command_invert has
        // switched to invlabel sends invmsg.
        if (!is_empty(x->invmsg) && !text.empty() && text == x->invlabel->s_name)
            selector = x->invmsg;
        t_atom a;
        atom_setlong(&a, id);
        send_typed(target, selector, 1, &a);
    } else {
        t_atom a[3];
        atom_setsym(a, gensym(text.c_str()));
        atom_setlong(a + 1, id);
        atom_setlong(a + 2, jmenuitem_getdata(item));
        send_typed(target, x->message, 3, a);
    }
    --s_inprocess;
    s_targetwind = nullptr;
    return ERR_NONE;
}

t_zov_err jmenu_command_process(t_jcommand *x, t_atom_long id, t_object *window)
{
    if (!x)
        return ERR_FAILED;
    return jmenuitem_process(x, jmenuitem_fromid(id), id, window);
}

// Searches one menu and its submenus, without the id tables. ERR_NONE comes back even when the id
// is not found.
t_zov_err jmenu_processitem(t_jmenu *menu, t_atom_long id, t_object *window)
{
    if (t_jmenuitem *item = find_item(menu, id))
        jmenuitem_process(item->command, item, 0, window);
    return ERR_NONE;
}

extern "C" {

t_jcommand *jcommand_lookup(t_symbol *message)
{
    jmenu_init();
    auto it = s_sym2cmd->find(message);
    return it == s_sym2cmd->end() ? nullptr : it->second;
}

void jmenu_command_setid(t_symbol *message, t_atom_long id)
{
    t_jcommand *x = jcommand_lookup(message);
    // An id that is already taken stays with its first command.
    if (!x || s_id2cmd->count(id))
        return;
    (*s_id2cmd)[id] = x;
    x->cmdid = id;
}

t_zov_err jmenu_command_setstate(t_symbol *message, t_atom_long state)
{
    t_jcommand *x = jcommand_lookup(message);
    if (!x || s_noupdate)
        return ERR_FAILED;
    const bool changed = x->state != state;
    // Stored before the update below, so code that the update runs reads the new state.
    x->state = state;
    if (changed && x->menus && !x->menus->empty())
        sysmenu_update();
    // The marks are written even when the state is unchanged, so items whose native mark has
    // drifted are put right.
    for_each_item(x, [state](t_jmenu *m, t_jmenuitem *item) { sysmenu_checkitem(m->native, item->nativeindex, state); });
    return ERR_NONE;
}

t_zov_err jmenu_command_getstate(t_symbol *message, t_atom_long *state)
{
    t_jcommand *x = jcommand_lookup(message);
    if (!x)
        return ERR_FAILED;
    // A null state pointer is allowed and makes this a test of whether the command exists.
    if (state)
        *state = x->state;
    return ERR_NONE;
}

t_zov_err jmenu_command_settext(t_symbol *message, t_symbol *text)
{
    t_jcommand *x = jcommand_lookup(message);
    if (!x)
        return ERR_FAILED;
    // One byte more than the limit passed below, for the closing zero.
    char cut[513];
    jmenu_cuttext(or_empty(text)->s_name, cut, 512);
    for_each_item(x, [&cut](t_jmenu *m, t_jmenuitem *item) {
        sysmenu_settext(m->native, item->nativeindex, cut);
        item->textchanged = 1;
    });
    return ERR_NONE;
}

t_zov_err jmenu_command_invert(t_symbol *message, long inverted)
{
    t_jcommand *x = jcommand_lookup(message);
    if (!x)
        return ERR_FAILED;
    // Both labels are non-null because jcommand_make and jcommand_new replace null by the empty
    // symbol.
    t_symbol *label = inverted ? x->invlabel : x->label;
    for_each_item(x, [label](t_jmenu *m, t_jmenuitem *item) {
        sysmenu_settext(m->native, item->nativeindex, label->s_name);
        item->textchanged = 1;
    });
    return ERR_NONE;
}

t_zov_err jmenu_command_enable(t_symbol *message, long state)
{
    t_jcommand *x = jcommand_lookup(message);
    if (!x)
        return ERR_FAILED;
    return jcommand_enable(x, state);
}

void jmenu_command_enableall_fortarget(t_symbol *target, long state)
{
    // Works on a copy of the list, so commands made or freed during the loop do not upset the
    // iteration.
    const std::vector<t_jcommand *> all = jcommand_all();
    for (t_jcommand *c : all)
        if (c->target == target)
            jcommand_enable(c, state);
}

t_zov_err jmenu_process(t_atom_long id, t_object *window)
{
    t_jcommand *x = jcommand_fromid(id);
    if (!x)
        return ERR_FAILED;
    // Opened only after the command is found, so the early return leaves no context open. The
    // begin and end calls must stay paired around the send.
    eventcontext_begin(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_VARIANT_COMMAND, 0, window);
    t_zov_err err = jmenuitem_process(x, jmenuitem_fromid(id), id, window);
    eventcontext_end();
    return err;
}
}
