// The inspector controller: which objects it inspects, rebuilding its
// inspector when they change, showing its patcher, and following the active
// window and its target view's selection, drags and transactions.
#include "ui/inspector/gui/inspector_controller.h"
#include "ui/inspector/gui/inspector_model.h"
#include "ui/inspector/gui/singlewindow/single_window.h"
#include "ui/inspector/gui/tables/table_window.h"

#include "app/prefs/preferences.h"
#include "core/object/messages/dispatch.h"
#include "ui/clue/jclue.h"
#include "ui/patcherview/patcherview_internal.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/symobject.h"
#include "zov/sysmem.h"
#include "zov/systemfont.h"
#include "zov/utils.h"

#include <cstdio>
#include <unordered_map>
#include <unordered_set>

namespace {

// Set once by inspectorcontroller_initclass and used by controller_new for allocation, so it must
// be filled before the first controller is made.
t_class *s_class = nullptr;
// The one controller that is not a sidebar. controller_for returns it when sidebar is 0, and
// controller_free clears it when that controller goes.
t_inspectorcontroller *s_shared = nullptr;
// Holder to sidebar controller; the controllers are not owned here.
std::unordered_map<t_object *, t_inspectorcontroller *> s_sidebars;
// The initial values act as markers: a width of 0 in the rect makes setup use its built-in
// position, and a lasttab of -1 makes choose_tab pick a default tab.
inspector_globals s_prefs{{0, 0, 0, 0}, -1, 0, 0};
// Controllers alive: deferred work may outlive its controller.
std::unordered_set<const t_inspectorcontroller *> s_live;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Null until something is bound to the symbol, which is why attach_application tries again on each
// setup.
t_object *application()
{
    return static_cast<t_object *>(gensym("zov")->s_thing);
}

// A null attribute gives a null name, which matches none of the names compared in
// controller_notify, so the notification is simply ignored.
t_symbol *attr_name(void *attr)
{
    return attr ? static_cast<t_symbol *>(object_method(attr, _sym_getname)) : nullptr;
}

// The method lookup comes first because a view may not implement getholder. The answer comes back
// through the out argument, so holder stays null if the method writes nothing.
t_object *holder_of(t_object *view)
{
    if (!view || !zgetfn(view, S("getholder")))
        return nullptr;
    t_object *holder = nullptr;
    object_method(view, S("getholder"), &holder);
    return holder;
}

// Boxes leave the inspector patcher as the patcher deletes them.
void delete_box(t_inspectorcontroller *x, t_object *box)
{
    if (x->patcher)
        object_method(x->patcher, S("deleteobj"), box);
    else
        object_free(box);
}

// Each field is cleared before its box is deleted, so code that runs during the deletion finds
// null and not a dying box. The detach keeps the free notification of these boxes from coming back
// to this controller. The inspector, its tab and the line go together, because setup builds them
// together.
void free_boxes(t_inspectorcontroller *x)
{
    if (t_object *b = x->inspector ? &x->inspector->box.b_ob : nullptr) {
        x->inspector = nullptr;
        object_detach_byptr(x, b);
        delete_box(x, b);
    }
    if (t_object *tab = x->tab) {
        x->tab = nullptr;
        object_detach_byptr(x, tab);
        delete_box(x, tab);
    }
    if (t_object *line = x->line) {
        x->line = nullptr;
        delete_box(x, line);
    }
}

// Replaces the list of inspected objects. The old list is freed first, so the atoms must not
// belong to it. Setup also calls this with a count of 0, so readers check the count as well as the
// pointer.
void set_inspectees(t_inspectorcontroller *x, long count, t_atom *atoms)
{
    if (x->inspectees)
        objectlist_free(x->inspectees);
    x->inspectees = objectlist_new_fromatoms(count, atoms, 0);
}

void drop_target(t_inspectorcontroller *x)
{
    if (x->targetview)
        object_detach_byptr(x, x->targetview);
    x->targetview = nullptr;
}

void remove_from_table(t_inspectorcontroller *x)
{
    // The shared controller also gets a holder in setup, and a sidebar may be filed under that
    // same holder. Comparing the stored controller keeps one from erasing the other's entry.
    auto it = s_sidebars.find(x->holder);
    if (it != s_sidebars.end() && it->second == x)
        s_sidebars.erase(it);
}

// The application object may come after the classes: attached when found.
void attach_application(t_inspectorcontroller *x)
{
    // The assignment inside the test stores the application as soon as it is found; later calls
    // stop at the first half, so the controller attaches only once.
    if (x->app || !(x->app = application()))
        return;
    table_window::attach(&x->ob, x->app);
}

void *controller_new(long sidebar)
{
    auto *x = static_cast<t_inspectorcontroller *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // A unique name lets any number of controllers be registered side by side in the same
    // namespace.
    object_register(_sym_nobox, symbol_unique(), x);
    s_live.insert(x);
    x->showpatcher = preferences_getchar("patcherinspector") ? 1 : 0;
    x->barheight = 30;
    x->sidebar = sidebar;
    x->currentview = 0;
    attach_application(x);
    return x;
}

// Leaves s_live first, so deferred calls still in the queue find the controller gone. It then
// detaches from everything it watches before freeing the patcher, since a free notification would
// otherwise reach a half torn down controller. The boxes are only forgotten here, because the
// patcher owns them and is freed next.
void controller_free(t_inspectorcontroller *x)
{
    s_live.erase(x);
    remove_from_table(x);
    if (x == s_shared)
        s_shared = nullptr;
    drop_target(x);
    if (x->ownview)
        object_detach_byptr(x, x->ownview);
    if (x->app)
        object_detach_byptr(x, x->app);
    if (x->inspector)
        object_detach_byptr(x, &x->inspector->box.b_ob);
    if (x->tab)
        object_detach_byptr(x, x->tab);
    x->inspector = nullptr, x->tab = nullptr, x->line = nullptr, x->ownview = nullptr;
    if (t_object *p = x->patcher) {
        x->patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
    if (x->inspectees)
        objectlist_free(x->inspectees);
    if (x->columnwidths)
        object_free(x->columnwidths);
}

// Runs from defer_low, possibly after the controller was freed. Until the s_live test passes, x is
// used only as a key and must not be dereferenced.
void refreshtoolbars(t_inspectorcontroller *x, t_symbol *, short, t_atom *)
{
    if (s_live.count(x) && x->ownview)
        object_method(x->ownview, S("refreshtoolbars"));
}

void setsearchbar(t_inspectorcontroller *x, t_symbol *text, short, t_atom *)
{
    // The class check must come before the cast, since patcherview_setsearchbartext works on a
    // t_patcherview.
    if (s_live.count(x) && x->ownview && text && object_classname_compare(x->ownview, S("patcherview")))
        patcherview_detail::patcherview_setsearchbartext(reinterpret_cast<t_patcherview *>(x->ownview),
                                                         text->s_name);
}

void forcecheck_deferred(t_inspectorcontroller *x, t_symbol *, short, t_atom *)
{
    if (s_live.count(x))
        inspectorcontroller_checkselection(x, 1);
}

bool same_class_all(t_objectlist *list)
{
    return list && objectlist_count(list) > 0 && objectlist_sameclass(list);
}

// The first tab of a new inspector.
void choose_tab(t_inspectorcontroller *x, long count, t_atom *atoms)
{
    // Tried in order: the tab name stored on a single inspected object, the tab for a class that
    // all objects share, the last tab from the preferences, and finally a fixed index. With
    // lasttab at -1, a contained inspector opens on index 1 and others on index 0; with lasttab at
    // 2, both open on index 2.
    t_object *first = count > 0 ? static_cast<t_object *>(atom_getobj(atoms)) : nullptr;
    if (x->inspector->savelasttab && count == 1 && first) {
        t_object *kept = nullptr;
        // The stored object is checked to be a symobj before its sym field is read through the
        // cast.
        if (object_obex_lookup(first, S("inspector_tab"), &kept) == ERR_NONE && kept &&
            object_classname_compare(kept, S("symobj"))) {
            if (t_symbol *name = reinterpret_cast<t_symobject *>(kept)->sym; name && *name->s_name) {
                object_method(x->tab, _sym_symbol, name);
                return;
            }
        }
    }
    if (same_class_all(x->inspectees))
        if (t_symbol *name = jinspector_classtab(objectlist_classname(x->inspectees)); name && *name->s_name) {
            object_method(x->tab, _sym_symbol, name);
            return;
        }
    const long index = s_prefs.lasttab != -1 ? s_prefs.lasttab : (x->inspector->contained ? 1 : 0);
    object_method(x->tab, _sym_int, reinterpret_cast<void *>(index));
}

// Keeps the view state on the inspected object itself, under inspectorstate, where
// inspectorcontroller_restorestate finds it the next time that object is inspected. It needs a
// live inspector and exactly one inspectee; a group of objects has no single place to keep the
// state.
void save_state(t_inspectorcontroller *x)
{
    if (!x->inspector || !x->inspectees || objectlist_count(x->inspectees) != 1)
        return;
    t_dictionary *d = jinspector_getcachestate(x->inspector);
    if (!d)
        return;
    // The controller adds its own view index to the inspector's cached state, so both travel in
    // one dictionary.
    dictionary_appendlong(d, S("tabview"), x->currentview);
    object_obex_store(objectlist_getfirst(x->inspectees), S("inspectorstate"), reinterpret_cast<t_object *>(d));
}

// For a sidebar this finds the controller of the holder or makes one and files it in s_sidebars. A
// failed allocation is not filed, so a later call tries again.
t_inspectorcontroller *controller_for(t_object *holder, long sidebar)
{
    if (!sidebar)
        return s_shared;
    if (auto it = s_sidebars.find(holder); it != s_sidebars.end())
        return it->second;
    auto *x = static_cast<t_inspectorcontroller *>(controller_new(1));
    if (x) {
        x->holder = holder;
        s_sidebars[holder] = x;
    }
    return x;
}

/* Notifications. */

void tab_changed(t_inspectorcontroller *x)
{
    // The tab control is the source of the index. The view changes first, then the index becomes
    // the preferred last tab if this inspector asks for that.
    const long index = static_cast<long>(object_attr_getlong(x->tab, S("activetab")));
    inspectorcontroller_change_view(x, index);
    if (x->inspector && x->inspector->savelasttab)
        s_prefs.lasttab = index;
}

void patcher_freed(t_inspectorcontroller *x)
{
    // The position is saved while the patcher can still be asked: the view's rect is preferred,
    // and the patcher's own rect is used when there is no view or the view gives none.
    t_rect r{};
    t_object *view = x->ownview ? x->ownview : jpatcher_get_firstview(x->patcher);
    if ((view && patcherview_get_rect(view, &r) == ERR_NONE) || jpatcher_get_rect(x->patcher, &r) == ERR_NONE)
        s_prefs.rect[0] = r.x, s_prefs.rect[1] = r.y, s_prefs.rect[2] = r.width, s_prefs.rect[3] = r.height;
    // The boxes go with their patcher, so the pointers are dropped without deleting anything. The
    // next setup sees a null patcher and builds a new one.
    x->patcher = nullptr;
    x->line = nullptr;
    x->inspectedpatcher = nullptr;
    x->tab = nullptr;
    x->inspector = nullptr;
    if (x->targetview) {
        drop_target(x);
        remove_from_table(x);
        if (x->inspectees)
            objectlist_free(x->inspectees);
        x->inspectees = nullptr;
    }
}

// The target is dropped before anything else, so nothing below calls into the dying view.
void targetview_freed(t_inspectorcontroller *x)
{
    drop_target(x);
    if (x->sidebar) {
        // The controller is gone after this call. controller_notify returns straight after this
        // function without touching x, and it has to stay that way.
        object_free(x);
        return;
    }
    x->holder = nullptr;
    // Its patcher may be going with it.
    x->inspectedpatcher = nullptr;
    // With inspectedpatcher cleared above, setup can't take its shortcut for an already shown
    // patcher, so it really removes the old boxes.
    inspectorcontroller_setup(nullptr, 0, nullptr, 0);
}

// Free notifications come first and only clear the matching pointer or tear down what depended on
// it. Attribute changes are then sorted by sender and name, and what is left are drag, transaction
// and inspector messages. The sender checks matter because the same attribute name can come from
// more than one watched object.
void controller_notify(t_inspectorcontroller *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    auto *from = static_cast<t_object *>(sender);
    t_object *insp = x->inspector ? &x->inspector->box.b_ob : nullptr;
    if (msg == _sym_free) {
        if (from == insp)
            x->inspector = nullptr;
        else if (from == x->patcher)
            patcher_freed(x);
        else if (from == x->ownview)
            x->ownview = nullptr;
        else if (from == x->targetview)
            targetview_freed(x);
        else if (from == x->tab)
            x->tab = nullptr;
        else if (from == x->app)
            x->app = nullptr;
        return;
    }
    if (msg == _sym_attr_modified) {
        t_symbol *name = attr_name(data);
        if (from == x->app && name == S("activewindow"))
            inspectorcontroller_activewindow(x, object_attr_getobj(x->app, S("activewindow")));
        else if (from == x->targetview && name == S("selectedboxes") && !x->dragging) {
            // Selection changes are ignored during a drag and only marked as pending during a
            // transaction, so the inspector is not rebuilt for each step. Three changes inside one
            // transaction lead to a single check when it ends.
            if (x->intransaction)
                x->pending = 1;
            else
                inspectorcontroller_checkselection(x, 0);
        } else if (from == x->tab && x->tab && name == S("activetab"))
            tab_changed(x);
        else if (from == x->ownview && x->ownview && name == S("visible")) {
            // A hidden sidebar skips selection checks, so becoming visible has to catch up with
            // whatever was selected in the meantime.
            if (object_attr_getlong(x->ownview, S("visible"))) {
                inspectorcontroller_checkselection(x, 0);
                inspectorcontroller_resized(x);
            }
        } else if (from == x->ownview && x->ownview && name == S("rect"))
            inspectorcontroller_resized(x);
        return;
    }
    const bool drag_or_transaction = msg == S("startdrag") || msg == S("enddrag") || msg == S("begintransaction") ||
                                     msg == S("endtransaction");
    if (from == x->targetview && x->targetview && drag_or_transaction) {
        if (msg == S("startdrag")) {
            x->dragging = 1;
        } else if (msg == S("enddrag")) {
            x->dragging = 0;
            // Checked unconditionally, because changes during the drag left no mark.
            inspectorcontroller_checkselection(x, 0);
        } else if (msg == S("begintransaction")) {
            x->intransaction = 1;
            // Cleared at the start, so only changes made within this transaction trigger the check
            // at its end.
            x->pending = 0;
        } else if (msg == S("endtransaction")) {
            x->intransaction = 0;
            if (x->pending) {
                x->pending = 0;
                inspectorcontroller_checkselection(x, 0);
            }
        }
        return;
    }
    // Selecting the current view again makes the inspector rebuild what it shows.
    if (msg == S("redraw") && from == insp && insp)
        object_method(insp, S("selectview"), reinterpret_cast<void *>(x->currentview), nullptr);
    else if (((msg == S("selectedrow") && from == insp) || msg == S("unselected")) && x->ownview)
        object_method(x->ownview, S("commandupdate"));
    else if (msg == S("class_attr_disabled") && insp && data) {
        // The two words: the class name and the attribute name.
        auto **words = static_cast<t_symbol **>(data);
        // The inspector decides whether the change concerns it; the controller only unpacks the
        // pair.
        object_method(insp, S("checkattrdisabled"), words[0], words[1]);
    }
}

/* Messages. */

void patcherview_invis(t_inspectorcontroller *x)
{
    // Column widths live in the data view, which goes away with the inspector box. They are kept
    // on the controller so that setup can give them to the next inspector.
    if (!x->inspector || !x->inspector->dv)
        return;
    if (x->columnwidths)
        object_free(x->columnwidths);
    // Cleared after the free, because the save call below receives the address of this field and
    // must not find a stale pointer there.
    x->columnwidths = nullptr;
    jdataview_savecolumnwidths(x->inspector->dv, &x->columnwidths);
    jdataview_obscuring(x->inspector->dv, x->ownview);
}

void performsearch(t_inspectorcontroller *x, t_symbol *text)
{
    if (!x->inspector)
        return;
    // Selecting the view with a new filter rebuilds the rows, so the open and closed groups are
    // recorded before it and put back after it.
    jinspector_updatedisclosurestates(x->inspector);
    x->inspector->filtertext = text ? text : S("");
    jinspector_selectview(x->inspector, x->currentview, nullptr);
    jinspector_restoredisclosurestates(x->inspector);
}

void checkselection_msg(t_inspectorcontroller *x, long force)
{
    inspectorcontroller_checkselection(x, force);
}

t_symbol *getcommontabname(t_inspectorcontroller *)
{
    return gensym_tr("Layout");
}

method getcommontabfiltermethod(t_inspectorcontroller *)
{
    return fn_cast<method>(jinspector_common_filter);
}

long matchinspectees(t_inspectorcontroller *x, long count, t_object **objects)
{
    // Without a list nothing can match, so the answer is 0.
    return x->inspectees ? objectlist_matchlist(x->inspectees, count, objects) : 0;
}

t_object *getfontview(t_inspectorcontroller *x)
{
    return x->targetview;
}

void updatelookandfeel(t_inspectorcontroller *x)
{
    if (x->tab)
        object_attr_setsym(x->tab, _sym_fontname, systemfontsym());
}

// Only sidebarpatcherinspector can be hidden. It shows when nothing is inspected or when the first
// inspected object is a jpatcher, and is hidden while boxes are inspected.
long toolbarcommandvisible(t_inspectorcontroller *x, t_symbol *command)
{
    if (command != S("sidebarpatcherinspector") || !x->inspectees || !objectlist_count(x->inspectees))
        return 1;
    return object_classname_compare(objectlist_getfirst(x->inspectees), S("jpatcher")) ? 1 : 0;
}

// An index outside the tab list gives the common tab's name. With three tabs, index 2 gives the
// third tab's name, while 3 or -1 gives Layout. The atoms are copied out by the attribute call and
// freed here.
t_symbol *viewnameforindex(t_inspectorcontroller *x, long index)
{
    if (!x->tab)
        return S("");
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(x->tab, S("tabs"), &ac, &av);
    t_symbol *name = S("");
    if (ac > 0 && av)
        name = index >= 0 && index < ac ? atom_getsym(av + index) : gensym_tr("Layout");
    sysmem_freeptr(av);
    return name;
}

long updatecommand(t_inspectorcontroller *x, t_symbol *command, long *flag)
{
    if (flag)
        *flag = 1;
    return object_commandenabled(x, command);
}

/* Preferences. */

t_zov_err rect_get(t_object *, t_object *, long *ac, t_atom **av)
{
    // The allocation helper fills ac and av for the caller; the alloc flag is not needed here.
    char alloc = 0;
    if (atom_alloc_array(4, ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    for (int i = 0; i < 4; ++i)
        atom_setfloat(*av + i, s_prefs.rect[i]);
    *ac = 4;
    return ERR_NONE;
}

t_zov_err rect_set(t_object *, t_object *, long ac, t_atom *av)
{
    // Fewer than four values leave the stored rect as it was, so it is never half updated.
    if (ac >= 4 && av)
        for (int i = 0; i < 4; ++i)
            s_prefs.rect[i] = atom_getfloat(av + i);
    return ERR_NONE;
}

// The field is a template argument, so each long preference gets its own getter with the plain
// signature that preferences_define expects, without writing one by hand.
template <long inspector_globals::*field>
t_zov_err long_get(t_object *, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setlong(*av, s_prefs.*field);
    *ac = 1;
    return ERR_NONE;
}

template <long inspector_globals::*field>
t_zov_err long_set(t_object *, t_object *, long ac, t_atom *av)
{
    if (ac >= 1 && av)
        s_prefs.*field = static_cast<long>(atom_getlong(av));
    return ERR_NONE;
}

void jinspector_preferences(long kind, short path)
{
    // Kinds other than 1 and 2 are ignored.
    if (kind == 2)
        jinspector_saverecent(path);
    else if (kind == 1)
        jinspector_loadrecent(path);
}

// The getters and setters work directly on s_prefs, so the preferences always read the current
// values and no separate copy has to be kept in step.
void define_preferences()
{
    preferences_define("inspectorwindow_rect", "atom", "Inspector Location", "rect", "Inspector", 0,
                       fn_cast<method>(rect_get), fn_cast<method>(rect_set), 0);
    preferences_define("inspector_tab", "long", "Inspector Tab", nullptr, "Inspector", 0,
                       fn_cast<method>(long_get<&inspector_globals::lasttab>),
                       fn_cast<method>(long_set<&inspector_globals::lasttab>), 0);
    preferences_define("inspector_showattrs", "long", "Inspector Show Attribute Names", nullptr, "Inspector", 0,
                       fn_cast<method>(long_get<&inspector_globals::showattrs>),
                       fn_cast<method>(long_set<&inspector_globals::showattrs>), 0);
    preferences_define("inspector_showcolumnheader", "long", "Inspector Show Column Header", nullptr, "Inspector",
                       0, fn_cast<method>(long_get<&inspector_globals::showheader>),
                       fn_cast<method>(long_set<&inspector_globals::showheader>), 0);
    preferences_addclient(jinspector_preferences);
}

}

// Returns a reference, so a caller that changes a value changes what setup uses and what the
// preference getters report.
inspector_globals &inspector_prefs()
{
    return s_prefs;
}

// Later calls return at once. The order matters: the class must be registered and s_class set
// before controller_new can allocate the shared controller.
void inspectorcontroller_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("inspectorcontroller", nullptr, fn_cast<method>(controller_free),
                           sizeof(t_inspectorcontroller), nullptr, 0, 0);
    const struct {
        const char *name;
        method fn;
    } methods[] = {
        {"notify", fn_cast<method>(controller_notify)},
        {"updatecommand", fn_cast<method>(updatecommand)},
        {"patcherview_invis", fn_cast<method>(patcherview_invis)},
        {"getcommontabname", fn_cast<method>(getcommontabname)},
        {"getcommontabfiltermethod", fn_cast<method>(getcommontabfiltermethod)},
        {"matchinspectees", fn_cast<method>(matchinspectees)},
        {"getfontview", fn_cast<method>(getfontview)},
        {"updatelookandfeel", fn_cast<method>(updatelookandfeel)},
        {"toolbarcommandvisible", fn_cast<method>(toolbarcommandvisible)},
        {"viewnameforindex", fn_cast<method>(viewnameforindex)},
    };
    // These handlers are called with C arguments such as pointers and out parameters; the two
    // below declare typed arguments instead.
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(performsearch), "performsearch", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(checkselection_msg), "checkselection", ATOM_DEFAULT_LONG, 0);
    inspectorcontroller_addcommands(c);
    class_register(_sym_nobox, c);
    s_class = c;
    define_preferences();
    s_shared = static_cast<t_inspectorcontroller *>(controller_new(0));
    singleinspector_initclass();
}

t_inspectorcontroller *inspectorcontroller_shared(void)
{
    return s_shared;
}

// Only looks up. Unlike controller_for, it never creates a controller, so null means this holder
// has no sidebar controller.
t_inspectorcontroller *inspectorcontroller_forholder(t_object *holder)
{
    auto it = s_sidebars.find(holder);
    return it == s_sidebars.end() ? nullptr : it->second;
}

// Sets up the controller for the view's current selection, then shows it. A null view counts as an
// empty selection.
t_object *inspectorcontroller_open(t_object *view, long editname, long sidebar)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (view)
        object_attr_getvalueof(view, S("selectedboxes"), &ac, &av);
    t_inspectorcontroller *x = inspectorcontroller_setup(view, ac, av, sidebar);
    sysmem_freeptr(av);
    if (!x)
        return nullptr;
    t_object *own = inspectorcontroller_vis(x, editname);
    // With nothing selected, the check may choose the patcher itself as the inspected object. It
    // has to follow vis, because a sidebar without a visible view returns from the check at once.
    if (ac == 0)
        inspectorcontroller_checkselection(x, 0);
    return own;
}

// Points a controller at a new set of objects and rebuilds its contents. The controller and its
// patcher are reused; the inspector, tab and line are made anew for each non-empty set. A count of
// 0 leaves an empty inspector.
t_inspectorcontroller *inspectorcontroller_setup(t_object *view, long count, t_atom *atoms, long sidebar)
{
    t_object *holder = holder_of(view);
    jinspector_initclass();
    t_inspectorcontroller *x = controller_for(holder, sidebar);
    if (!x)
        return nullptr;
    attach_application(x);
    // The same objects are already shown, so the boxes and their scroll position stay. A forced
    // rebuild therefore has to empty the controller first, as inspectorcontroller_checkselection
    // does.
    if (count != 0 && x->inspectees && objectlist_atom_sameobjects(x->inspectees, count, atoms))
        return x;
    // An empty selection does not wipe an inspector that is already showing the patcher, unless
    // this is a sidebar with showpatcher off.
    if (count == 0 && (!sidebar || x->showpatcher) && x->inspectedpatcher && x->inspectees &&
        objectlist_getfirst(x->inspectees) == x->inspectedpatcher)
        return x;
    // Must come before free_boxes, since the state is read from the inspector that is about to go.
    save_state(x);
    free_boxes(x);
    x->holder = holder;
    // Attaching only on a change avoids a second attachment to the same view; setactiveview may
    // already have set and attached it.
    if (view != x->targetview) {
        drop_target(x);
        if (view) {
            x->targetview = view;
            table_window::attach(&x->ob, view);
        }
    }
    if (!x->patcher) {
        const double first[4] = {200, 200, 500, 400};
        // A stored width of 0 means no position has been saved, so the window starts at 200, 200
        // with a size of 500 by 400.
        const double *r = s_prefs.rect[2] != 0 ? s_prefs.rect : first;
        x->patcher = inspector_makepatcher(&x->ob, r, sidebar ? "inspector" : "inspectorwindow_standalone");
    }
    if (count != 0 && x->patcher) {
        // Both start as opaque white, which is what remains if a named colour is not filled in.
        t_jrgba c1{1, 1, 1, 1}, c2{1, 1, 1, 1};
        jcolor_getcolor(S("inspector_background"), &c1, nullptr);
        jcolor_getcolor(S("refbar_stripe2"), &c2, nullptr);
        set_inspectees(x, count, atoms);
        x->inspector = inspector_makeinspector(&x->ob, x->patcher, count, atoms, &c1, &c2, x->barheight,
                                               x->inspectedpatcher ? 0 : 1, 0, s_prefs.showattrs, 1, 1, 0);
        if (x->inspector) {
            t_object *insp = &x->inspector->box.b_ob;
            jcolor_linkcolor(insp, S("inspector_background"), S("frgba"));
            jcolor_linkcolor(insp, S("refbar_stripe2"), S("brgba"));
            x->inspector->objtype = 1;
            x->inspector->showsaveable = 1;
            object_attr_setlong(insp, S("top_inset"), 0);
            object_attr_setlong(insp, S("bottom_inset"), 0);
            // Set before the tab is made and chosen, because choose_tab and tab_changed both read
            // it.
            x->inspector->savelasttab = 1;
            x->tab = inspector_maketab(&x->ob, x->patcher, x->inspector, &x->line, nullptr, x->barheight);
            if (x->tab) {
                // Attached before the first tab is chosen, so that the resulting activetab change
                // can reach tab_changed and select the view.
                table_window::attach(&x->ob, x->tab);
                choose_tab(x, count, atoms);
            }
            inspectorcontroller_settitle(x);
            if (x->columnwidths && x->inspector->dv)
                jdataview_restorecolumnwidths(x->inspector->dv, x->columnwidths);
        }
    } else {
        if (x->patcher)
            jpatcher_set_title(x->patcher, gensym_tr("inspector"));
        jclue_clear(0, 0);
        set_inspectees(x, 0, nullptr);
    }
    // Put off until the current work is done; the view may not exist yet, and the handler checks
    // that and the controller again.
    defer_low(x, fn_cast<method>(refreshtoolbars), nullptr, 0, nullptr);
    // Comes after choose_tab, so a view index kept on the object replaces the one from the first
    // tab.
    inspectorcontroller_restorestate(x);
    return x;
}

// Shows the controller and returns its own view. The standalone controller opens its patcher's
// window and adopts the first view; a sidebar creates a patcherview once and hands it to the root
// view of the target as a drawer. Setup must have run, since without a patcher there is nothing to
// show.
t_object *inspectorcontroller_vis(t_inspectorcontroller *x, long editname)
{
    if (!x || !x->patcher)
        return x ? x->ownview : nullptr;
    if (!x->sidebar) {
        object_method(x->patcher, S("ownervis"), x);
        t_object *view = jpatcher_get_firstview(x->patcher);
        // The window settings and the attachment are applied once per view; showing the same
        // window again skips them.
        if (view && view != x->ownview) {
            x->ownview = view;
            long ac = 0;
            t_atom *av = nullptr;
            atom_setparse(&ac, &av, "constraincontent 310 280 3000 3000");
            object_method_typed(x->patcher, S("window"), ac, av, nullptr);
            sysmem_freeptr(av);
            table_window::attach(&x->ob, view);
        }
    } else if (!x->ownview) {
        t_atom a[2];
        atom_setobj(a, x->patcher);
        atom_setobj(a + 1, &x->ob);
        x->ownview = static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 2, a));
        if (x->ownview) {
            table_window::attach(&x->ob, x->ownview);
            t_object *root = x->targetview && zgetfn(x->targetview, S("rootpatcherview"))
                                 ? static_cast<t_object *>(object_method(x->targetview, S("rootpatcherview")))
                                 : nullptr;
            if (root)
                object_method(root, S("opendrawerwithpatcherview"), x->ownview);
        }
    }
    inspectorcontroller_resized(x);
    // Goes to the tab at index 3, then starts editing the value cell of the varname row. The tab
    // message can rebuild the rows, so the inspector and its row table are looked at again
    // afterwards.
    if (editname && x->inspector && !x->inspector->modal) {
        if (x->tab)
            object_method(x->tab, _sym_int, reinterpret_cast<void *>(3));
        void *row = nullptr;
        if (x->inspector && x->inspector->dv && x->inspector->rows &&
            hashtab_lookup(x->inspector->rows, S("varname"), &row) == ERR_NONE && row)
            jdataview_editcell(x->inspector->dv, S("value"), row);
    }
    return x->ownview;
}

// Brings the inspector in line with the target view: selected boxes win, then the view's patcher,
// then nothing. With force, selected boxes are rebuilt even if unchanged, keeping their open
// groups and scroll position.
void inspectorcontroller_checkselection(t_inspectorcontroller *x, long force)
{
    if (x->sidebar && (!x->ownview || !object_attr_getlong(x->ownview, S("visible"))))
        return;
    t_object *candidate = nullptr;
    if (x->targetview) {
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(x->targetview, S("selectedboxes"), &ac, &av);
        if (ac > 0 && av) {
            // Boxes are now the subject, and setup and settitle use this pointer to tell boxes
            // from a patcher.
            x->inspectedpatcher = nullptr;
            if (!force && x->inspectees && objectlist_atom_sameobjects(x->inspectees, ac, av)) {
                sysmem_freeptr(av);
                return;
            }
            double scroll = 0;
            if (x->inspectees && objectlist_count(x->inspectees) > 0) {
                if (force && x->inspector) {
                    jinspector_updatedisclosurestates(x->inspector);
                    inspector_scrollvalue(x->inspector->dv, &scroll);
                }
                // Emptying first defeats the same-objects shortcut in setup, so a forced check
                // really builds a new inspector.
                inspectorcontroller_setup(x->targetview, 0, nullptr, x->sidebar);
            }
            inspectorcontroller_setup(x->targetview, ac, av, x->sidebar);
            inspectorcontroller_resized(x);
            // The new inspector shows the same objects after a forced check, so its groups and
            // scroll offset are put back. Without force the selection differs and the old offset
            // would mean nothing.
            if (force && x->inspector) {
                jinspector_restoredisclosurestates(x->inspector);
                inspector_setscrollvalue(x->inspector->dv, scroll);
            }
            sysmem_freeptr(av);
            return;
        }
        sysmem_freeptr(av);
        candidate = patcherview_get_patcher(x->targetview);
    }
    // A sidebar with showpatcher off stays empty when no box is selected.
    if (!x->showpatcher && x->sidebar) {
        inspectorcontroller_setup(x->targetview, 0, nullptr, x->sidebar);
        return;
    }
    if (x->inspectees && x->inspectedpatcher && objectlist_count(x->inspectees) > 0 &&
        objectlist_getfirst(x->inspectees) == candidate)
        return;
    if (candidate) {
        // Set before setup, which reads it when creating the inspector and when writing the title.
        x->inspectedpatcher = candidate;
        t_atom a;
        atom_setobj(&a, candidate);
        inspectorcontroller_setup(x->targetview, 1, &a, x->sidebar);
    } else {
        inspectorcontroller_setup(x->targetview, 0, nullptr, x->sidebar);
    }
}

void inspectorcontroller_forcecheckselection(t_inspectorcontroller *x)
{
    inspectorcontroller_checkselection(x, 1);
}

// Deferred, so the caller finishes before the inspector is rebuilt. The handler checks that the
// controller still exists.
void inspectorcontroller_deferforcecheck(t_inspectorcontroller *x)
{
    defer_low(x, fn_cast<method>(forcecheck_deferred), nullptr, 0, nullptr);
}

// A flag of 0, a null atom or an atom that is not an object leaves the controller without a
// target. The selection check then falls through to an empty inspector.
void inspectorcontroller_setactiveview(t_inspectorcontroller *x, void *, long flag, t_atom *view)
{
    drop_target(x);
    if (flag && view && atom_gettype(view) == ATOM_OBJECT) {
        x->targetview = static_cast<t_object *>(atom_getobj(view));
        if (x->targetview)
            table_window::attach(&x->ob, x->targetview);
    }
    inspectorcontroller_checkselection(x, 0);
}

void inspectorcontroller_change_view(t_inspectorcontroller *x, long index)
{
    // Stored even without an inspector, since later searches, redraws and restores use it.
    x->currentview = index;
    if (!x->inspector)
        return;
    jinspector_updatedisclosurestates(x->inspector);
    object_method(&x->inspector->box.b_ob, S("selectview"), reinterpret_cast<void *>(index), nullptr);
    jinspector_restoredisclosurestates(x->inspector);
}

void inspectorcontroller_resized(t_inspectorcontroller *x)
{
    if (x->patcher)
        inspector_resized(x->patcher, x->inspector, nullptr, x->tab, x->line, x->barheight, 0, 0);
}

void inspectorcontroller_activewindow(t_inspectorcontroller *x, t_object *window)
{
    // The window is asked for its view only if it implements getassoc; otherwise view is null and
    // is treated below like a window that is not a patcher's.
    t_object *view = window && zgetfn(window, S("getassoc"))
                         ? static_cast<t_object *>(object_method(window, S("getassoc")))
                         : nullptr;
    // A sidebar follows only windows whose view has its own holder, so activating another holder's
    // window leaves it alone.
    if (x->sidebar && (!window || holder_of(view) != x->holder))
        return;
    if (!x->sidebar && !window)
        return;
    // An edit in progress is ended instead of switching targets, so the change is not cut off by
    // removing the inspector.
    if (x->inspector && x->inspector->changing) {
        object_method(&x->inspector->box.b_ob, S("value_endchange"), S("value"), nullptr);
        return;
    }
    // Activating the inspector's own window must not make it inspect itself, and returning to the
    // current target needs no rebuild.
    if (!x->patcher || view == jpatcher_get_firstview(x->patcher) || (view && view == x->targetview))
        return;
    const bool modal = x->inspector && x->inspector->modal;
    // Any other kind of window clears the target, but a modal inspector keeps its objects.
    if (!view || !object_classname_compare(view, S("patcherview"))) {
        if (modal)
            return;
        drop_target(x);
        inspectorcontroller_checkselection(x, 0);
        inspectorcontroller_setup(nullptr, 0, nullptr, 0);
        return;
    }
    // A locked view that has an owner does not become the target, unless the owner is a dovaowner.
    t_object *owner = object_attr_getobj(view, S("owner"));
    if (object_attr_getlong(view, S("locked")) && owner && !object_classname_compare(owner, S("dovaowner")))
        return;
    if (modal)
        return;
    t_object *patcher = patcherview_get_patcher(view);
    t_object *panel = nullptr;
    // Patchers that carry a colorpanel entry are not followed, so the current inspectees stay
    // while such a window is active.
    if (patcher && object_obex_lookup(patcher, S("colorpanel"), &panel) == ERR_NONE && panel)
        return;
    t_atom a;
    atom_setobj(&a, view);
    inspectorcontroller_setactiveview(x, nullptr, 1, &a);
}

// Uses the shared name of the inspected objects, or a general title if they differ. Two objects
// both named button give "button inspector"; with a slider among them the window says "multiple
// objects inspector" and a sidebar just "inspector", before translation.
void inspectorcontroller_settitle(t_inspectorcontroller *x)
{
    if (!x->patcher)
        return;
    // Matches the flag passed to inspector_makeinspector: 0 for a patcher, 1 for boxes.
    const long boxtarget = x->inspectedpatcher ? 0 : 1;
    const auto name_of = [boxtarget](t_object *o) {
        t_symbol *name = jinspector_objectname(o, boxtarget);
        // Boxes carry no description: their own name instead.
        if (!name || !*name->s_name)
            name = jinspector_objectname(o, 0);
        return name ? name : gensym("");
    };
    t_symbol *name = gensym("");
    long ac = 0;
    t_atom *av = nullptr;
    if (x->inspectees && objectlist_toatoms(x->inspectees, &ac, &av) == ERR_NONE && ac > 0) {
        name = name_of(static_cast<t_object *>(atom_getobj(av)));
        // Symbols are unique per string, so comparing pointers compares the names.
        for (long i = 1; i < ac; ++i)
            if (name_of(static_cast<t_object *>(atom_getobj(av + i))) != name) {
                name = x->sidebar ? gensym("") : gensym_tr("multiple objects");
                break;
            }
    }
    sysmem_freeptr(av);
    if (!*name->s_name) {
        jpatcher_set_title(x->patcher, gensym_tr("inspector"));
        return;
    }
    char title[600];
    // The translated text is used as the format, so each translation must keep exactly one %s.
    // Longer names are cut to fit the buffer.
    std::snprintf(title, sizeof title, str_tr("%s inspector"), name->s_name);
    jpatcher_set_title(x->patcher, gensym(title));
}

// Counterpart of save_state, under the same condition of exactly one inspectee.
void inspectorcontroller_restorestate(t_inspectorcontroller *x)
{
    if (!x->inspector || !x->inspectees || objectlist_count(x->inspectees) != 1)
        return;
    t_object *found = nullptr;
    if (object_obex_lookup(objectlist_getfirst(x->inspectees), S("inspectorstate"), &found) != ERR_NONE || !found)
        return;
    auto *d = reinterpret_cast<t_dictionary *>(found);
    t_atom_long tabview = 0;
    const bool hastab = dictionary_getlong(d, S("tabview"), &tabview) == ERR_NONE;
    // Set before the filter is handled, because both branches below select the view by this index.
    if (hastab)
        x->currentview = static_cast<long>(tabview);
    t_symbol *filter = nullptr;
    if (dictionary_getsym(d, S("filtertext"), &filter) == ERR_NONE && filter && *filter->s_name) {
        x->inspector->filtertext = filter;
        jinspector_selectview(x->inspector, x->currentview, nullptr);
        t_atom a;
        atom_setsym(&a, filter);
        // Deferred because on first opening this runs before inspectorcontroller_vis has created
        // the view that holds the search bar.
        defer_low(x, fn_cast<method>(setsearchbar), filter, 1, &a);
    } else if (hastab) {
        inspectorcontroller_change_view(x, x->currentview);
    }
    // Last, because selecting a view above rebuilds the rows to which this state applies.
    jinspector_restorecachestate(x->inspector, d);
}
