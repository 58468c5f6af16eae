// The search row's menus: the criteria, and the values the console's
// posting objects offer for the row's criterion.
#include "ui/console/viewer/searchrow.h"

#include "core/object/messages/dispatch.h"
#include "ui/console/zovwindow.h"
#include "ui/dragdrop/jdrag_record.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/console.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Only this bit of the target flags is tested, so other bits set beside it don't change what
// host_mode returns.
constexpr unsigned kFlagHost = 0x08;
// Item texts of the patcher and object menus are at most this long,
// counting the terminating zero.
constexpr size_t kItemText = 512;

t_symbol *S(const char *s)
{
    return gensym(s);
}

bool host_mode()
{
    return (zov_target_flags_get() & kFlagHost) != 0;
}

// Formatted whole, then cut at a whole UTF-8 character.
std::string item_text(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// The text is formatted twice: a first pass with no buffer measures it, a second fills a string of
// that size. The second pass needs its own copy of the argument list, because the first one uses
// it up. A negative result from the measuring pass gives an empty text.
std::string item_text(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    // The string is given n characters without the terminating zero, which is why the second pass
    // is told size() + 1: it writes its zero into the place the string keeps behind its last
    // character.
    std::string full(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(full.data(), full.size() + 1, fmt, again);
    va_end(again);
    char cut[kItemText];
    zov_dragdrop::copy_utf8(cut, full.c_str(), sizeof cut);
    return cut;
}

const char *name_of(t_symbol *s)
{
    return s && s->s_name ? s->s_name : "";
}

// The class a posting object is shown and filtered by ("print" for a print
// box's poster).
t_symbol *shown_class(t_object *referent)
{
    // The name is taken from the object the post refers to, which may be another one than the
    // referent itself. Names are compared as symbol pointers, not letter by letter.
    t_symbol *name = object_classname(zovwindow_getpostreference(referent));
    return name == S("printobj") ? S("print") : name;
}

const char *patcher_name(t_object *patcher)
{
    return patcher ? name_of(jpatcher_get_name(patcher)) : "";
}

t_atom object_atom(t_object *o)
{
    t_atom a;
    atom_setobj(&a, o);
    return a;
}

t_jpopupmenu *new_menu()
{
    t_jpopupmenu *menu = jpopupmenu_create();
    if (menu)
        jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    return menu;
}

// The value goes in before the id is worked out, and this order keeps ids and values in step. With
// an empty list the size becomes 1 and the item gets id 2, which maps back to values[0]; id 1 is
// left for "Any".
void add_item(t_jpopupmenu *menu, std::vector<t_atom> &values, const std::string &text, const t_atom &value)
{
    values.push_back(value);
    jpopupmenu_additem(menu, static_cast<int>(values.size()) + 1, text.c_str(), nullptr, 0, 0, nullptr);
}

// Many objects of one class give a single item, placed where the class first turns up. The symbol
// is the value, so the choice stands for the class and not for one object. Objects without a class
// name are passed over.
void enumerate_classes(t_jpopupmenu *menu, const std::vector<t_object *> &referents, std::vector<t_atom> &values)
{
    std::vector<t_symbol *> listed;
    for (t_object *o : referents) {
        t_symbol *name = shown_class(o);
        if (!name || std::find(listed.begin(), listed.end(), name) != listed.end())
            continue;
        listed.push_back(name);
        t_atom a;
        atom_setsym(&a, name);
        add_item(menu, values, name->s_name, a);
    }
}

// Nothing is merged here: two objects of the same class in the same patcher get an item each, told
// apart by the object stored as value.
void enumerate_objects(t_jpopupmenu *menu, const std::vector<t_object *> &referents, std::vector<t_atom> &values)
{
    for (t_object *o : referents) {
        t_symbol *postname = nullptr;
        // The raw referent is asked, not the object it refers to, since "postname" is sent only to
        // a printobj. A print box named foo in a patcher main reads "print foo (in main)"; without
        // a name the extra space drops out too, as in "button (in main)".
        if (object_classname(o) == S("printobj"))
            object_method(o, S("postname"), &postname);
        const char *extra = name_of(postname);
        t_object *patcher = object_patcher(zovwindow_getpostreference(o));
        add_item(menu, values,
                 item_text("%s %s%s(in %s)", name_of(shown_class(o)), extra, *extra ? " " : "", patcher_name(patcher)),
                 object_atom(o));
    }
}

// Without the host flag nothing is added and the menu keeps "Any" alone. A device that holds
// several posting objects is listed once, and referents without a device are skipped.
void enumerate_devices(t_jpopupmenu *menu, std::vector<t_atom> &values)
{
    if (!host_mode())
        return;
    std::vector<t_object *> listed;
    for (const auto &[referent, device] : zovwindow_referentdevices(zovwindow_instance())) {
        if (!device || std::find(listed.begin(), listed.end(), device) != listed.end())
            continue;
        listed.push_back(device);
        add_item(menu, values, name_of(object_attr_getsym(device, _sym_name)), object_atom(device));
    }
}

}

// The ids i + 1 equal the SEARCHROW_ constants, Class 1 to Device 4, so the order of the names has
// to follow that enum.
t_jpopupmenu *searchrow_createcriteriamenu(t_searchrow *)
{
    t_jpopupmenu *menu = new_menu();
    if (!menu)
        return nullptr;
    const char *names[] = {"Class", "Patcher", "Object", "Zov for Dova Device"};
    const int count = zovwindow_dova11plus() ? 4 : 3;
    for (int i = 0; i < count; ++i)
        jpopupmenu_additem(menu, i + 1, str_tr(names[i]), nullptr, 0, 0, nullptr);
    return menu;
}

// The current patcher comes first and is offered even if nothing in it has posted. Noting it as
// listed at once keeps the loop from adding it a second time under its plain name.
void searchrow_enumeratepatchers(t_searchrow *, t_jpopupmenu *menu, t_object *current, std::vector<t_atom> &values)
{
    std::vector<t_object *> listed;
    if (current) {
        listed.push_back(current);
        // The translated text serves as the format, so each translation has to keep exactly one
        // %s.
        add_item(menu, values, item_text(str_tr("%s (this patcher)"), patcher_name(current)), object_atom(current));
    }
    for (t_object *o : zovwindow_referentobjects(zovwindow_instance())) {
        t_object *patcher = object_patcher(o);
        if (!patcher || std::find(listed.begin(), listed.end(), patcher) != listed.end())
            continue;
        listed.push_back(patcher);
        add_item(menu, values, item_text("%s", patcher_name(patcher)), object_atom(patcher));
    }
}

// The values are cleared only once there is a menu; when null is returned the caller's list is as
// it was. "Any" is added without a value, hence the offset of two between item ids and list
// positions. A type outside the enum yields a menu with "Any" alone.
t_jpopupmenu *searchrow_createvaluemenu(t_searchrow *x, t_object *current, std::vector<t_atom> &values)
{
    t_jpopupmenu *menu = new_menu();
    if (!menu)
        return nullptr;
    values.clear();
    jpopupmenu_additem(menu, 1, str_tr("Any"), nullptr, 0, 0, nullptr);
    const std::vector<t_object *> referents = zovwindow_referentobjects(zovwindow_instance());
    switch (x->type) {
    case SEARCHROW_CLASS:
        enumerate_classes(menu, referents, values);
        break;
    case SEARCHROW_PATCHER:
        searchrow_enumeratepatchers(x, menu, current, values);
        break;
    case SEARCHROW_OBJECT:
        enumerate_objects(menu, referents, values);
        break;
    case SEARCHROW_DEVICE:
        enumerate_devices(menu, values);
        break;
    default:
        break;
    }
    return menu;
}
