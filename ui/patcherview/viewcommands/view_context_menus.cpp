// The view's context menus: the selection's prototype, transform, help and
// context-item lists, a box's own context items (and the choice of one,
// "clientcontext") and general help, the parent patchers (as a menu list
// and as the title-bar menu) and saving a box as a prototype.
#include "ui/patcherview/viewcommands/view_commands.h"

#include "app/interface/jmenu_records.h"
#include "app/prefs/preferences.h"
#include "app/services/prototype_menus.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/localize.h"
#include "patcher/record/jpatcher_traverse.h"
#include "patcher/record/jpatcher_views.h"
#include "ui/editing/prototypes/object_prototypes.h"
#include "ui/patcherview/component/patcher_component.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/dispatch.h"
#include "zov/jdialog.h"
#include "zov/jgraphics.h"
#include "zov/jbox.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/kernel.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/sysmenu.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace patcherview_detail {

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The editing and runtime targets.
bool editing_target()
{
    return (zov_target_flags_get() & 0x21) != 0;
}

// The menu lists pass the command record where the lists name a symbol.
t_jcommand *command_of(t_symbol *command)
{
    return reinterpret_cast<t_jcommand *>(command);
}

constexpr long k_context_items = 256;
// Reused by every box's context items; the supplier writes at most 256.
std::array<t_symbol *, k_context_items> *s_context_names = nullptr;
std::array<t_atom_long, k_context_items> *s_context_ids = nullptr;
long s_context_count = 0;
t_object *s_context_target = nullptr;
// The items came from "objectspecific_enumerate": the choice goes back
// through "objectspecific_itemchosen".
bool s_context_objectspecific = false;

using list_fn = void (PatcherComponent::*)(t_object *, t_symbol *);

template <list_fn Fill>
void component_lists(view *x, t_object *menu, t_symbol *command)
{
    if (PatcherComponent *c = component(x); c && editing_target())
        (c->*Fill)(menu, command);
}

void listboxprototype(view *, t_object *box, t_object *menu, t_symbol *command)
{
    t_object *o = box ? jbox_get_object(box) : nullptr;
    if (editing_target() && o)
        prototype_enumerate(object_classname(o), reinterpret_cast<t_jmenu *>(menu), command_of(command));
}

long applyboxprototype(view *x, t_object *box, t_symbol *name, long flag)
{
    if (!editing_target() || !x->patcher)
        return 0;
    t_object *controller = jpatcher_get_controller(x->patcher);
    if (!controller)
        return 0;
    jpatchercontroller_setpatcherview(controller, &x->ob);
    const long answer = jpatchercontroller_applyboxprototype(controller, box, name, flag ? 1 : 0x10);
    jpatchercontroller_setpatcherview(controller, nullptr);
    return answer;
}

// The prototype's name as the user gives it, starting from the box's own.
t_symbol *ask_prototype_name(t_object *box)
{
    t_symbol *current = object_attr_getsym(box, gensym("prototypename"));
    t_symbol *prompt = nullptr;
    if (localize_lookupstring(gensym("dialogs"), gensym("prototypename"), &prompt) != ERR_NONE || !prompt)
        prompt = gensym("prototypename");
    char *text = nullptr;
    if (jdialog_showtext(prompt->s_name, current && current->s_name[0] ? current->s_name : "untitled", 0, &text) != 1 ||
        !text || !text[0])
        return nullptr;
    return gensym(text);
}

// The box's corner made square in this view, else the span of all boxes
// grown by 10.
t_rect prototype_picture_area(view *x, t_object *box)
{
    t_rect r{};
    jbox_get_rect_for_view(box, &x->ob, &r);
    if (r.width > 0 && r.height > 0) {
        r.width = r.height = std::min(r.width, r.height);
        return r;
    }
    long count = 0;
    t_atom *boxes = nullptr;
    jpatcher_getboxes(x->patcher, &count, &boxes);
    t_rect span{};
    if (count > 0 && jpatcher_boxspan(x->patcher, &x->ob, count, boxes, &span) == ERR_NONE)
        r = {span.x - 10, span.y - 10, span.width + 20, span.height + 20};
    sysmem_freeptr(boxes);
    return r;
}

void saveboxprototype(view *x, t_object *box)
{
    if (!editing_target() || !box || !x->patcher)
        return;
    t_object *o = jbox_get_object(box);
    t_symbol *classname = o ? object_classname(o) : nullptr;
    const short folder = prototype_getpathforsaving(classname);
    if (!folder) {
        object_error(box, "cannot make directory for prototypes");
        return;
    }
    t_symbol *name = ask_prototype_name(box);
    if (!name)
        return;
    t_rect area = prototype_picture_area(x, box);
    // 72 and 96 dpi draw at 1, 150 at 2, 300 at 4.
    const long zoom = std::max(1L, static_cast<long>(preferences_getlong("export_dpi")) / 72);
    t_jsurface *picture = area.width > 0 && area.height > 0
                              ? patcherview_dogetimage_ex(x, &area, 0, 1, static_cast<double>(zoom))
                              : nullptr;
    jpatcher_writeprototype(x->patcher, box, picture, name, folder);
    if (picture)
        jgraphics_surface_destroy(picture);
    object_attr_setsym(box, gensym("prototypename"), name);
    prototype_updatelist(classname);
}

void listboxtransform(view *, t_object *, t_object *, t_symbol *)
{
    // No transforms are listed for any box.
}

void listboxgeneralhelp(view *, t_object *box, t_object *menu, t_symbol *command)
{
    long count = 0;
    t_symbol **files = nullptr, **names = nullptr;
    nametab_generalhelpforbox(box, &count, &files, &names);
    for (long i = 0; names && i < count; ++i)
        jmenu_addenum(reinterpret_cast<t_jmenu *>(menu), command_of(command), names[i]);
    sysmem_freeptr(files);
    sysmem_freeptr(names);
}

// A box without a "contextmenu" of its own or of its object's offers its
// object-specific items (an object box passes the question to the object
// it hosts): at most k_context_items of them, as symbols.
long objectspecific_items(t_object *box, t_symbol **names)
{
    if (!zgetfn(box, S("objectspecific_enumerate")))
        return 0;
    long count = 0;
    t_atom *items = nullptr;
    object_method(box, S("objectspecific_enumerate"), &count, &items);
    long n = 0;
    for (long i = 0; items && i < count && n < k_context_items; ++i)
        names[n++] = atom_gettype(items + i) == ATOM_SYMBOL ? atom_getsym(items + i) : S("");
    sysmem_freeptr(items);
    return n;
}

// Object-specific items mark the current choice with a leading "!": shown
// checked, without the mark.
void fill_objectspecific(t_jmenu *m, t_jcommand *command)
{
    for (long i = 0; i < s_context_count; ++i) {
        t_symbol *name = (*s_context_names)[static_cast<size_t>(i)];
        const bool checked = name->s_name[0] == '!';
        t_jmenuitem *item = nullptr;
        const t_atom_long id = jmenu_addenum2(m, command, checked ? name->s_name + 1 : name->s_name, &item);
        (*s_context_ids)[static_cast<size_t>(i)] = name == S("-") ? 0 : id;
        if (checked && item)
            sysmenu_checkitem(m->native, item->nativeindex, 1);
    }
}

void boxcontextitems(view *, t_object *box, t_object *menu, t_symbol *command)
{
    if (!editing_target() || !box)
        return;
    if (!s_context_names) {
        s_context_names = new std::array<t_symbol *, k_context_items>();
        s_context_ids = new std::array<t_atom_long, k_context_items>();
    }
    s_context_count = 0;
    s_context_objectspecific = false;
    t_object *o = jbox_get_object(box);
    t_object *supplier = nullptr;
    if (zgetfn(box, S("contextmenu")))
        supplier = box;
    else if (o && zgetfn(o, S("contextmenu")))
        supplier = o;
    if (supplier) {
        object_method(supplier, S("contextmenu"), &s_context_count, s_context_names->data());
    } else {
        s_context_count = objectspecific_items(box, s_context_names->data());
        s_context_objectspecific = s_context_count > 0;
    }
    s_context_count = std::min(std::max(s_context_count, 0L), k_context_items);
    auto *m = reinterpret_cast<t_jmenu *>(menu);
    jmenu_clearenums(m, command_of(command));
    if (s_context_count > 0) {
        s_context_target = supplier ? supplier : box;
        if (s_context_objectspecific)
            fill_objectspecific(m, command_of(command));
        else
            jmenu_enumerate_symbolarray(m, command_of(command), s_context_count, s_context_names->data(),
                                        s_context_ids->data());
        return;
    }
    jmenu_addenum(m, command_of(command), o ? object_classname(o) : S(""));
    jmenu_command_enable(S("clientcontext"), 0);
}

// The context target, when it is still a box of the view's patcher or the
// object of one: the menu may outlive what it was listed for.
bool target_alive(view *x, t_object *target)
{
    if (!target || !x->patcher)
        return false;
    for (t_object *b = jpatcher_get_firstobject(x->patcher); b; b = jbox_get_nextobject(b))
        if (b == target || jbox_get_object(b) == target)
            return true;
    return false;
}

// "clientcontext" (text, id, data): the chosen item goes back to the object
// that listed it, as the item's place in its list.
long clientcontext(view *x, t_symbol *, long ac, t_atom *av, t_atom *)
{
    if (ac < 2 || !s_context_ids || s_context_count <= 0 || !target_alive(x, s_context_target))
        return 0;
    const t_atom_long id = atom_getlong(av + 1);
    const auto *ids = s_context_ids->data();
    const auto *at = std::find(ids, ids + s_context_count, id);
    if (id == 0 || at == ids + s_context_count)
        return 0;
    const long index = static_cast<long>(at - ids);
    if (s_context_objectspecific) {
        object_method(s_context_target, S("objectspecific_itemchosen"),
                      reinterpret_cast<void *>(static_cast<t_ptr_int>(index)));
        return 0;
    }
    // "contextmenu" is asked with 0 for its items and told the chosen one counting from 1.
    long chosen = index + 1;
    object_method(s_context_target, S("contextmenu"), &chosen, s_context_names->data());
    return 0;
}

long clientcontext_enable(view *, t_symbol *)
{
    return editing_target() && s_context_count > 0 ? 1 : 0;
}

// The name of a patcher in the parents menus: without its leading "[".
std::string parent_name(t_object *p)
{
    t_symbol *name = jpatcher_get_name(p);
    if (!name || !*name->s_name)
        name = jpatcher_get_title(p);
    std::string text = name ? name->s_name : "";
    const size_t start = text.find_first_not_of('[');
    return start == std::string::npos ? std::string() : text.substr(start);
}

// This patcher's parents, outermost first.
std::vector<t_object *> parents_of(t_object *patcher)
{
    std::vector<t_object *> out;
    for (t_object *p = patcher ? jpatcher_get_parentpatcher(patcher) : nullptr; p; p = jpatcher_get_parentpatcher(p))
        out.insert(out.begin(), p);
    return out;
}

void listparents(view *x, t_object *menu, t_symbol *command)
{
    auto *m = reinterpret_cast<t_jmenu *>(menu);
    const std::vector<t_object *> parents = parents_of(x->patcher);
    if (parents.empty()) {
        jmenu_addenum3(m, command_of(command), "Parent", nullptr, 0);
        return;
    }
    const long levels = static_cast<long>(parents.size());
    for (long i = 0; i < levels; ++i) {
        t_jmenuitem *item = nullptr;
        const std::string text = parent_name(parents[static_cast<size_t>(i)]);
        jmenu_addenum3(m, command_of(command), text.c_str(), &item,
                       jpatcher_canbevisible(parents[static_cast<size_t>(i)]) ? 1 : 0);
        // Levels between the item's patcher and this one: 0 for the parent.
        if (item)
            item->data = levels - 1 - i;
    }
}

void atbclick(view *x, long px, long)
{
    if (!editing_target() || !x->patcher || !jpatcher_get_parentpatcher(x->patcher))
        return;
    std::vector<t_object *> chain = parents_of(x->patcher);
    chain.push_back(x->patcher);
    t_sysmenu *menu = sysmenu_new(1266, "");
    if (!menu)
        return;
    for (size_t i = 0; i < chain.size(); ++i) {
        sysmenu_appenditem(menu, parent_name(chain[i]).c_str());
        sysmenu_cmdid_set(menu, static_cast<long>(i + 1), static_cast<t_atom_long>(i + 1));
    }
    t_rect r{};
    patcherview_get_rect(&x->ob, &r);
    // The native menu opens at the pointer whatever the coordinates say.
    const t_atom_long chosen =
        sysmenu_cmdid_popup(menu, static_cast<long>(r.y), static_cast<long>(r.x) + px - 15, 0);
    sysmenu_dispose(menu);
    if (chosen < 1 || chosen > static_cast<t_atom_long>(chain.size()))
        return;
    t_object *p = chain[static_cast<size_t>(chosen - 1)];
    if (p == x->patcher)
        object_method(p, S("openoriginal"));
    else
        object_method(p, S("vis"));
}

constexpr char k_clientcontext[] = "clientcontext";

}

void patcherview_addcontextmenus(t_class *c)
{
    const struct {
        const char *name;
        method fn;
    } messages[] = {
        {"listprototypes", fn_cast<method>(component_lists<&PatcherComponent::menu_listprototypes>)},
        {"listtransforms", fn_cast<method>(component_lists<&PatcherComponent::menu_listtransforms>)},
        {"listgeneralhelp", fn_cast<method>(component_lists<&PatcherComponent::menu_listgeneralhelp>)},
        {"listboxcontextitems", fn_cast<method>(component_lists<&PatcherComponent::menu_listboxcontextitems>)},
        {"listboxprototype", fn_cast<method>(listboxprototype)},
        {"applyboxprototype", fn_cast<method>(applyboxprototype)},
        {"saveboxprototype", fn_cast<method>(saveboxprototype)},
        {"listboxtransform", fn_cast<method>(listboxtransform)},
        {"listboxgeneralhelp", fn_cast<method>(listboxgeneralhelp)},
        {"boxcontextitems", fn_cast<method>(boxcontextitems)},
        {"listparents", fn_cast<method>(listparents)},
        {"atbclick", fn_cast<method>(atbclick)},
    };
    for (const auto &m : messages)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
    class_addcommand_flags(c, fn_cast<method>(clientcontext), fn_cast<method>(clientcontext_enable),
                           fn_cast<method>(patcherview_named_command<k_clientcontext>), "clientcontext", 0);
}

t_object *patcherview_contexttarget()
{
    return s_context_target;
}

long patcherview_contextcount()
{
    return s_context_count;
}

}
