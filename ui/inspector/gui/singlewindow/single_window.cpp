// The single-object inspector window: opening it for a client (or bringing
// the client's window forward), its chooser, its kept state and rectangle,
// the font link to the client, and what it hears.
#include "ui/inspector/gui/singlewindow/single_window.h"
#include "ui/inspector/gui/fontpanel.h"
#include "ui/inspector/gui/inspector_controller.h"
#include "ui/inspector/gui/inspector_model.h"
#include "ui/inspector/gui/tables/table_window.h"

#include "browsers/window/results.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "ui/patcherview/patcherview_internal.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systemfont.h"
#include "zov/utils.h"
#include "zov/weakptr.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

using win = t_singleinspector;

// Assigned as the last step of singleinspector_initclass, where a non-null value also stops a
// second registration.
t_class *s_class = nullptr;
// Holds at most one window per client. singleinspector_new adds the entry, and either client_freed
// or window_free removes it, so a lookup does not hand out a freed window.
std::unordered_map<t_object *, win *> s_clients;
// A client's window reopens where it was last. The watcher tells a kept
// rectangle of a freed client from one of a new object at its address.
struct kept_rect {
    std::array<double, 4> rect;
    t_objectdeletionwatcher *watcher;
};
// Each entry owns its watcher, which has to be freed before the entry is erased. Entries outlive
// the window, which is how a reopened one finds its place.
std::unordered_map<t_object *, kept_rect> s_rects;

// The kept rectangle of a live client, or null; a freed client's is dropped.
kept_rect *live_rect(t_object *client)
{
    auto it = s_rects.find(client);
    if (it == s_rects.end())
        return nullptr;
    // An address can be used again by a new object, so finding the key is not enough. The watcher
    // was made for the earlier object and reports its deletion, and the stale entry goes before
    // anyone reads it.
    if (objectdeletionwatcher_wasobjectdeleted(it->second.watcher)) {
        object_free(it->second.watcher);
        s_rects.erase(it);
        return nullptr;
    }
    return &it->second;
}

// Unlike live_rect, this drops the entry without asking the watcher, because it is called while
// the client is being freed.
void forget_rect(t_object *client)
{
    auto it = s_rects.find(client);
    if (it == s_rects.end())
        return;
    object_free(it->second.watcher);
    s_rects.erase(it);
}

t_symbol *S(const char *s)
{
    return gensym(s);
}

t_symbol *attr_name(void *attr)
{
    return attr ? static_cast<t_symbol *>(object_method(attr, _sym_getname)) : nullptr;
}

bool answers(t_object *o, const char *message)
{
    return o && zgetfn(o, S(message));
}

// The view's rectangle is preferred, and the patcher's own is used when there is no view or the
// view can't give one. With neither, or without a client, the earlier kept rectangle stays as it
// was.
void keep_rect(win *x)
{
    t_rect r{};
    t_object *view = x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr;
    if (!x->client || !((view && patcherview_get_rect(view, &r) == ERR_NONE) ||
                        (x->patcher && jpatcher_get_rect(x->patcher, &r) == ERR_NONE)))
        return;
    // An existing entry is updated in place and keeps its watcher; only a first entry for a client
    // creates one. Going through live_rect also clears a stale entry at the same address before
    // the new one is stored.
    if (kept_rect *kept = live_rect(x->client))
        kept->rect = {r.x, r.y, r.width, r.height};
    else
        s_rects[x->client] = {{r.x, r.y, r.width, r.height}, objectdeletionwatcher_new(x->client)};
}

void layout(win *x)
{
    if (x->patcher)
        inspector_resized(x->patcher, x->inspector, nullptr, x->chooser, x->line, x->barheight, x->tabwidth,
                          x->tabposition ? 1 : 0);
}

// The own view: the patcher's first view, owned by the window.
void take_view(win *x)
{
    t_object *view = x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr;
    if (!view)
        return;
    // A former view is detached before its pointer is overwritten, since afterwards nothing here
    // could reach it to end the attachment.
    if (x->ownview && x->ownview != view)
        object_detach_byptr(x, x->ownview);
    x->ownview = view;
    object_attr_setobj(view, S("owner"), &x->ob);
    table_window::attach(&x->ob, view);
}

// Switches views keeping each view's open sections.
void select_category(win *x, t_symbol *name)
{
    if (!x->inspector || !name)
        return;
    // The order matters: the open sections are recorded while the old category is still selected,
    // and put back once the new one is. Recording after the switch would lose the state of the
    // view being left.
    jinspector_updatedisclosurestates(x->inspector);
    x->currentcategory = name;
    jinspector_selectcategory(x->inspector, name);
    jinspector_restoredisclosurestates(x->inspector);
}

// Sends the chooser a starting position: 0 for the category list at the side, 3 for the tab bar.
void start_tab(win *x)
{
    if (x->chooser)
        object_method(x->chooser, _sym_int, reinterpret_cast<void *>(x->tabposition ? 0 : 3));
}

void performsearch(win *x, t_symbol *text)
{
    if (!x->inspector)
        return;
    // Clearing the search stores the empty symbol and not null, so the filter text can be read
    // without a null test.
    x->inspector->filtertext = text ? text : S("");
    // With a tab bar the current category is selected again through the chooser. With the side
    // list the inspector is told directly, with the open sections recorded before and restored
    // after.
    if (!x->tabposition) {
        if (x->currentcategory)
            singleinspector_tab(x, x->currentcategory);
        return;
    }
    jinspector_updatedisclosurestates(x->inspector);
    if (x->currentcategory)
        jinspector_selectcategory(x->inspector, x->currentcategory);
    jinspector_restoredisclosurestates(x->inspector);
}

void setsearchbar(win *x, t_symbol *text, short, t_atom *)
{
    // The class is checked before the cast, because ownview is held as a plain object. The unused
    // count and atom parameters are there because restorestate runs this through defer_low.
    if (x->ownview && text && object_classname_compare(x->ownview, S("patcherview")))
        patcherview_detail::patcherview_setsearchbartext(reinterpret_cast<t_patcherview *>(x->ownview),
                                                         text->s_name);
}

t_object *make_results(win *x, double height)
{
    x->line = newobject_sprintf(x->patcher, "@zovclass dova.line @patching_rect 0. %.2f %.2f 2.", 99.0, height);
    if (x->line)
        jcolor_linkcolor(x->line, S("toolbar_disabled_active"), S("linecolor"));
    // The list knows its controller by name only, so the window is bound to a fresh symbol whose
    // name goes into the list's arguments. window_free takes the binding away again.
    x->bound = symbol_unique();
    x->bound->s_thing = &x->ob;
    t_object *list = newobject_sprintf(x->patcher,
                                       "@zovclass results @prefix results @controllername %s @fontsize 12 "
                                       "@fontname %s @patching_rect 10 10 10 10 @multiselect 0 @bgcolor 0 0 0 0 "
                                       "@indent 10",
                                       x->bound->s_name, table_window::word(systemfontname()).c_str());
    if (list)
        jcolor_linkcolor(list, S("browser_background"), S("bgcolor"));
    return list;
}

void build(win *x)
{
    t_jrgba c1{1, 1, 1, 1}, c2{1, 1, 1, 1};
    jcolor_getcolor(S("inspector_background"), &c1, nullptr);
    jcolor_getcolor(S("refbar_stripe2"), &c2, nullptr);
    t_atom client;
    atom_setobj(&client, x->client);
    // One flag decides the form of the window: 1 makes a category list at the side, 0 a tab bar.
    // It also sets the last two arguments below, which are always opposite to each other.
    const long side = x->tabposition ? 1 : 0;
    x->inspector = inspector_makeinspector(&x->ob, x->patcher, 1, &client, &c1, &c2, x->barheight, 0, 0, 0, 1,
                                           side ? 0 : 1, side);
    if (!x->inspector)
        return;
    t_object *insp = &x->inspector->box.b_ob;
    jcolor_linkcolor(insp, S("inspector_background"), S("frgba"));
    jcolor_linkcolor(insp, S("refbar_stripe2"), S("brgba"));
    if (x->inspector->dv)
        jdataview_setautosizebottom(x->inspector->dv, 1);
    x->inspector->objtype = 0;
    object_attr_setlong(insp, S("top_inset"), 0);
    object_attr_setlong(insp, S("bottom_inset"), 0);
    // The client gets the inspector object itself before the chooser exists, so it can adjust it
    // at this point.
    if (answers(x->client, "inspector_editor"))
        object_method(x->client, S("inspector_editor"), insp);
    // The clue class is replaced only when the client actually writes a symbol; otherwise the
    // inspector keeps what it was made with.
    if (answers(x->client, "inspector_clueclass")) {
        t_symbol *clue = nullptr;
        object_method(x->client, S("inspector_clueclass"), &clue);
        if (clue) {
            x->inspector->clueclass = clue;
            x->inspector->cluelookupattr = 1;
        }
    }
    t_rect r{};
    jpatcher_get_rect(x->patcher, &r);
    x->chooser = side ? make_results(x, r.height)
                      : inspector_maketab(&x->ob, x->patcher, x->inspector, &x->line, nullptr, x->barheight);
    if (x->chooser)
        table_window::attach(&x->ob, x->chooser);
    // From here on the inspector reports value changes to this window, which takes them in
    // inspectorchange.
    x->inspector->changelistener = &x->ob;
}

void *open_existing(win *x)
{
    if (!x->patcher)
        return x;
    object_method(x->patcher, _sym_vis);
    // The patcher's first view is taken again after it is shown, since it may not be the view the
    // window held before.
    take_view(x);
    return x;
}

// The view outlives the window while its patcher closes: it must not ask a
// freed owner.
void release_view(win *x)
{
    if (!x->ownview)
        return;
    object_detach_byptr(x, x->ownview);
    // The owner is cleared only while it is still this window, so an owner set by someone else in
    // the meantime is left alone.
    if (object_attr_getobj(x->ownview, S("owner")) == &x->ob)
        object_attr_setobj(x->ownview, S("owner"), nullptr);
    x->ownview = nullptr;
}

/* Notifications. */

void patcher_closed(win *x)
{
    release_view(x);
    t_object *p = x->patcher;
    object_detach_byptr(x, p);
    if (x->chooser)
        object_detach_byptr(x, x->chooser);
    if (x->inspector)
        object_detach_byptr(x, &x->inspector->box.b_ob);
    // The rectangle has to be read before the next line clears the patcher, because keep_rect gets
    // it from there. Clearing the patcher in turn keeps window_free from freeing one that is
    // already closing.
    keep_rect(x);
    x->patcher = nullptr, x->inspector = nullptr, x->chooser = nullptr, x->line = nullptr, x->ownview = nullptr;
    object_free(x);
}

void client_freed(win *x)
{
    // The attachment runs both ways, so both ends are undone while the pointer is still there. The
    // client is then set to null so that window_free does not touch it again, but only after both
    // maps have used it as their key.
    object_detach_byptr(x, x->client);
    object_detach_byptr(x->client, x);
    // Nothing reopens a freed client's window.
    forget_rect(x->client);
    s_clients.erase(x->client);
    x->client = nullptr;
    // The patcher is still set at this point, so window_free closes it along with the window.
    object_free(x);
}

void window_notify(win *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    auto *from = static_cast<t_object *>(sender);
    t_object *insp = x->inspector ? &x->inspector->box.b_ob : nullptr;
    // A freed part only has its pointer cleared, and the later null tests then skip it. A freed
    // patcher or client ends the whole window.
    if (msg == _sym_free) {
        if (from == insp)
            x->inspector = nullptr;
        else if (from == x->chooser)
            x->chooser = nullptr;
        else if (from == x->ownview)
            x->ownview = nullptr;
        else if (from == x->patcher)
            patcher_closed(x);
        else if (from == x->client && x->client)
            client_freed(x);
        // patcher_closed and client_freed have freed x by now, so nothing may read it after them.
        return;
    }
    if (msg == _sym_attr_modified) {
        t_symbol *name = attr_name(data);
        // A tab click and a tab chosen by message both change the chooser's activetab, so this is
        // where the inspector follows either one.
        if (from == x->chooser && x->chooser && name == S("activetab")) {
            select_category(x, object_attr_getsym(x->chooser, S("activetabname")));
        } else if (from == x->client && x->client) {
            // A result of 1 means a plain font attribute that is not one of the linked ones. Its
            // value cell is then redrawn, provided the name has a row and that row is shown.
            if (singleinspector_fontupdate(x, name) && x->inspector && x->inspector->dv) {
                void *row = nullptr;
                if (hashtab_lookup(x->inspector->rows, name, &row) == ERR_NONE && row &&
                    static_cast<t_attreditor *>(row)->shown)
                    jdataview_redrawcell(x->inspector->dv, S("value"), row);
            }
        } else if (from == x->ownview && x->ownview && name == S("rect")) {
            layout(x);
        }
        return;
    }
    // The enablers depend on the selected row, so the view is asked to update its commands
    // whenever the selection changes.
    if (msg == S("selectedrow") && from == insp && x->ownview)
        object_method(x->ownview, S("commandupdate"));
}

/* Messages. */

void tab_msg(win *x, t_symbol *name)
{
    singleinspector_tab(x, name);
}

void category_msg(win *x, t_symbol *name)
{
    if (x->inspector)
        jinspector_scrolltonamedcategory(x->inspector, name);
}

void selectrow_msg(win *x, t_symbol *name)
{
    // The row table is keyed by attribute name, and the stored pointer is also what the data view
    // takes as its row id. Unknown names leave the selection unchanged.
    void *row = nullptr;
    if (x->inspector && x->inspector->dv && name && hashtab_lookup(x->inspector->rows, name, &row) == ERR_NONE &&
        row)
        jdataview_selectcell(x->inspector->dv, S("value"), row);
}

void patcherview_invis(win *x)
{
    if (!x->client)
        return;
    // The state is stored on the client and not in the window, so it is there for the next window
    // opened on the same client. Without a cached state an empty dictionary is used, so the
    // category is still kept.
    t_dictionary *d = x->inspector ? jinspector_getcachestate(x->inspector) : nullptr;
    if (!d)
        d = dictionary_new();
    // No category is written as the empty symbol, which singleinspector_restorestate reads as
    // none.
    dictionary_appendsym(d, S("tabcategory"), x->currentcategory ? x->currentcategory : S(""));
    object_obex_store(x->client, S("inspectorstate"), reinterpret_cast<t_object *>(d));
}

t_symbol *getcommontabname(win *x)
{
    if (answers(x->client, "inspector_getcommontabname")) {
        t_symbol *name = nullptr;
        object_method(x->client, S("inspector_getcommontabname"), &name);
        if (name)
            return name;
    }
    return gensym_tr("Color");
}

// The fallback is the color filter, matching the fallback tab name in getcommontabname. A client
// that replaces one would normally answer both messages, as they are asked separately.
method getcommontabfiltermethod(win *x)
{
    if (answers(x->client, "inspector_getcommontabfiltermethod")) {
        method fn = nullptr;
        object_method(x->client, S("inspector_getcommontabfiltermethod"), &fn);
        if (fn)
            return fn;
    }
    return fn_cast<method>(jinspector_color_filter);
}

t_symbol *viewnameforindex(win *x, long index)
{
    if (x->tabposition) {
        // Positions outside the side list give the empty symbol: with three categories, 0 to 2 are
        // names and 3 is empty.
        const auto &list = singleinspector_categories(x);
        return index >= 0 && index < static_cast<long>(list.size()) ? list[static_cast<size_t>(index)] : S("");
    }
    if (!x->chooser)
        return S("");
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(x->chooser, S("tabs"), &ac, &av);
    // A position beyond the tabs, or an empty answer, falls back to the common tab's name. The
    // atom array is freed only after the symbol has been read out of it.
    t_symbol *name = index >= 0 && index < ac ? atom_getsym(av + index) : getcommontabname(x);
    sysmem_freeptr(av);
    return name;
}

// The window itself serves as the font view. It is both returned and written to the atom, so a
// caller may use either.
t_object *getfontview(win *x, long, t_atom *av)
{
    if (av)
        atom_setobj(av, &x->ob);
    return &x->ob;
}

void updatelookandfeel(win *x)
{
    if (x->chooser)
        object_attr_setsym(x->chooser, _sym_fontname, systemfontsym());
}

// Carries the window's font to the client, the opposite direction to singleinspector_fontupdate.
// Nothing happens until at least one attribute is linked, and an empty name or a size of 0 counts
// as not chosen and is not written.
void fontinfochanged(win *x)
{
    if (!x->client || (!x->fontname_attr && !x->fontsize_attr && !x->fontface_attr))
        return;
    t_symbol *name = object_attr_getsym(x, _sym_fontname);
    if (x->fontname_attr && name && *name->s_name && object_attr_get(x->client, x->fontname_attr))
        object_attr_setsym(x->client, x->fontname_attr, name);
    const double size = object_attr_getfloat(x, _sym_fontsize);
    if (x->fontsize_attr && size != 0)
        object_attr_setfloat(x->client, x->fontsize_attr, size);
    if (x->fontface_attr)
        object_attr_setlong(x->client, x->fontface_attr, object_attr_getlong(x, S("fontface")));
}

// A name holding "fontname" names its size and face companions too.
void fontmenu_attrname(win *x, t_symbol *name)
{
    if (!name)
        return;
    x->fontname_attr = name;
    const char *at = std::strstr(name->s_name, "fontname");
    if (at && x->client) {
        // The part before "fontname" is shared by the companions: "labelfontname" gives the stem
        // "label" and so "labelfontsize" and "labelfontface". A plain "fontname" gives an empty
        // stem. Each companion is linked only if the client has that attribute.
        const std::string stem(name->s_name, static_cast<size_t>(at - name->s_name));
        t_symbol *size = gensym((stem + "fontsize").c_str()), *face = gensym((stem + "fontface").c_str());
        if (object_attr_get(x->client, size))
            x->fontsize_attr = size;
        if (object_attr_get(x->client, face))
            x->fontface_attr = face;
    }
    singleinspector_fontupdate(x, name);
}

long updatecommand(win *x, t_symbol *command, long *flag)
{
    if (flag)
        *flag = 1;
    return object_commandenabled(x, command);
}

// The value listener's report: the inspector redraws its own cells.
void inspectorchange(win *, t_symbol *) {}

/* The category list's questions. */

void results_getrowheight(win *, long *height)
{
    if (height)
        *height = 26;
}

void results_count(win *x, long *count)
{
    // The count and the items come from the same cached list, so a position below this count is
    // valid in results_getitem and results_itemselected.
    if (count)
        *count = static_cast<long>(singleinspector_categories(x).size());
}

// The category's name; the list never frees it.
void results_getitem(win *x, long index, long, char **text, char **, char **, char *mustfree)
{
    const auto &list = singleinspector_categories(x);
    if (text)
        *text = const_cast<char *>(index >= 0 && index < static_cast<long>(list.size())
                                       ? list[static_cast<size_t>(index)]->s_name
                                       : "");
    // The text points into a symbol's own name, or to a literal for a bad position, so freeing it
    // would be wrong.
    if (mustfree)
        *mustfree = 0;
}

void results_itemcolors(win *, long, long selected, t_jrgba *background, t_jrgba *, t_jrgba *text)
{
    if (text)
        jcolor_getcolor(S(selected ? "toolbar_active_unique" : "patcherbrowser_results_textcolor"), text, nullptr);
    if (background)
        jcolor_getcolor(S("browser_background"), background, nullptr);
}

// The side list's counterpart to the activetab notice: both end in select_category. A position
// outside the list is ignored.
void results_itemselected(win *x, long index)
{
    const auto &list = singleinspector_categories(x);
    if (index >= 0 && index < static_cast<long>(list.size()))
        select_category(x, list[static_cast<size_t>(index)]);
}

// Runs after patcher_closed and client_freed as well as on its own, so each part is tested for
// null before it is released.
void window_free(win *x)
{
    if (x->client)
        s_clients.erase(x->client);
    if (x->chooser)
        object_detach_byptr(x, x->chooser);
    if (x->client) {
        object_detach_byptr(x, x->client);
        object_detach_byptr(x->client, x);
    }
    if (x->inspector)
        object_detach_byptr(x, &x->inspector->box.b_ob);
    release_view(x);
    // The symbol is cleared only if it still points to this window; left set, it would lead the
    // list to freed memory.
    if (x->bound && x->bound->s_thing == &x->ob)
        x->bound->s_thing = nullptr;
    if (t_object *p = x->patcher) {
        // The window lets go of the patcher, field and attachment both, before freeing it.
        // Otherwise the patcher's free notice could come back into patcher_closed and free this
        // window a second time.
        x->patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
    if (x->clientlist)
        objectlist_free(x->clientlist);
    delete x->categories;
}

}

void *singleinspector_new(t_object *client)
{
    jinspector_initclass();
    if (!client)
        return nullptr;
    // A client that already has a window gets that one brought forward, and the rest of the setup
    // is skipped.
    if (auto it = s_clients.find(client); it != s_clients.end())
        return open_existing(it->second);
    auto *x = static_cast<win *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->barheight = 30;
    x->client = client;
    table_window::attach(&x->ob, client);
    object_register(_sym_nobox, symbol_unique(), x);
    // Together with the attach above this links window and client in both directions; client_freed
    // and window_free undo both.
    object_attach_byptr(client, x);

    double r[4] = {0, 0, 0, 0};
    if (!singleinspector_savedrect(client, r)) {
        if (answers(client, "inspector_rect"))
            object_method(client, S("inspector_rect"), r, r + 1, r + 2, r + 3);
        const double fallback[4] = {100, 100, 300, 400};
        for (int i = 0; i < 4; ++i)
            if (r[i] == 0)
                r[i] = fallback[i];
    }
    t_symbol *toolbar = S("\"\"");
    if (answers(client, "inspector_toolbarid")) {
        t_symbol *given = nullptr;
        object_method(client, S("inspector_toolbarid"), &given);
        if (given && *given->s_name)
            toolbar = gensym(table_window::word(given->s_name).c_str());
    }
    x->patcher = inspector_makepatcher(&x->ob, r, toolbar->s_name);
    // The client is handed the window before build runs, so layout fields it sets here, such as
    // tabposition or barheight, are in place when build reads them.
    if (answers(client, "inspector_layout"))
        object_method(client, S("inspector_layout"), x);
    if (x->patcher)
        build(x);
    t_symbol *title = nullptr;
    if (answers(client, "inspector_title"))
        object_method(client, S("inspector_title"), &title);
    if (x->patcher) {
        jpatcher_set_title(x->patcher, title && *title->s_name ? title : gensym_tr("inspector"));
        object_method(x->patcher, _sym_vis);
        take_view(x);
        layout(x);
    }
    // Restoring comes after build because it drives the chooser and the inspector made there. If
    // the patcher could not be made, both are null and are skipped.
    singleinspector_restorestate(x);
    singleinspector_fontupdate(x, nullptr);
    s_clients[client] = x;
    x->clientlist = objectlist_new(1, &client);
    // With the three links empty, each font update asks the client again for its font attributes.
    // They stay empty, and fontinfochanged writes nothing, until fontmenu_attrname names one.
    x->fontname_attr = x->fontsize_attr = x->fontface_attr = nullptr;
    return x;
}

t_singleinspector *singleinspector_forclient(t_object *client)
{
    auto it = s_clients.find(client);
    return it == s_clients.end() ? nullptr : it->second;
}

// Fills four doubles in the order x, y, width, height. On false the caller's array is left as it
// was, which singleinspector_new relies on for its zeros.
bool singleinspector_savedrect(t_object *client, double *rect)
{
    const kept_rect *kept = live_rect(client);
    if (!kept)
        return false;
    std::copy(kept->rect.begin(), kept->rect.end(), rect);
    return true;
}

void singleinspector_tab(t_singleinspector *x, t_symbol *name)
{
    if (!x->chooser || !name)
        return;
    if (x->tabposition) {
        // The side list takes a position, so the name is looked up first: in "All", "Box", "Color"
        // the name "Box" sends 1. A name not in the list is ignored, while a tab bar is sent the
        // name itself.
        const auto &list = singleinspector_categories(x);
        auto it = std::find(list.begin(), list.end(), name);
        if (it != list.end())
            object_method(x->chooser, _sym_int, reinterpret_cast<void *>(it - list.begin()));
        return;
    }
    object_method(x->chooser, _sym_symbol, name);
}

// Built at the first call and kept until the window is freed, so the returned reference stays
// valid that long. Categories that appear later are not picked up, and an empty result is kept
// too.
const std::vector<t_symbol *> &singleinspector_categories(t_singleinspector *x)
{
    if (x->categories)
        return *x->categories;
    x->categories = new std::vector<t_symbol *>;
    long n = 0;
    t_symbol **keys = nullptr;
    // Only the symbol pointers are copied, so the key array can be freed below while the names
    // stay usable.
    if (x->inspector && x->inspector->categories && hashtab_getkeys(x->inspector->categories, &n, &keys) == ERR_NONE)
        x->categories->assign(keys, keys + n);
    sysmem_freeptr(keys);
    if (!x->categories->empty()) {
        x->categories->push_back(gensym_tr("All"));
        // "All" is sorted in with the rest by byte value and gets no fixed place: "Color" and
        // "Box" give "All", "Box", "Color", but a name such as "Aa" would come after "All" and
        // "AB" before it.
        std::sort(x->categories->begin(), x->categories->end(),
                  [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    }
    return *x->categories;
}

void singleinspector_restorestate(t_singleinspector *x)
{
    t_object *found = nullptr;
    if (!x->client || object_obex_lookup(x->client, S("inspectorstate"), &found) != ERR_NONE || !found) {
        // A client seen for the first time has no stored state, so only the starting position is
        // chosen.
        start_tab(x);
        return;
    }
    auto *d = reinterpret_cast<t_dictionary *>(found);
    t_symbol *category = nullptr;
    const bool hascategory = dictionary_getsym(d, S("tabcategory"), &category) == ERR_NONE && category &&
                             *category->s_name;
    // Set before the search below, because performsearch selects the current category again and
    // would otherwise have none to select.
    if (hascategory)
        x->currentcategory = category;
    t_symbol *filter = nullptr;
    if (dictionary_getsym(d, S("filtertext"), &filter) == ERR_NONE && filter && *filter->s_name) {
        performsearch(x, filter);
        t_atom a;
        atom_setsym(&a, filter);
        // The inspector is filtered at once, but the text in the search bar is set from the
        // low-priority queue, after the current call has finished.
        defer_low(x, fn_cast<method>(setsearchbar), filter, 1, &a);
        if (x->inspector)
            jinspector_restorecachestate(x->inspector, d);
    } else if (hascategory) {
        // The stored tab is chosen first and the cached state applied on top of it. Without a
        // stored tab or search, the cached state comes first and the starting position follows.
        singleinspector_tab(x, category);
        if (x->inspector)
            jinspector_restorecachestate(x->inspector, d);
    } else {
        if (x->inspector)
            jinspector_restorecachestate(x->inspector, d);
        start_tab(x);
    }
}

long singleinspector_fontupdate(t_singleinspector *x, t_symbol *attr)
{
    // A local copy is used, so names the client supplies below serve this call only and do not
    // become links in the window.
    t_symbol *names[3] = {x->fontname_attr, x->fontsize_attr, x->fontface_attr};
    if (!names[0] && !names[1] && !names[2] && x->client && answers(x->client, "inspector_fontattr"))
        object_method(x->client, S("inspector_fontattr"), names, names + 1, names + 2);
    // If the client links "labelfontname", a change of that copies the font and returns 0. An
    // unlinked "fontsize" copies it too and returns 1, and "bgcolor" returns 0 with nothing done.
    // A null attribute refreshes everything and returns 0.
    const bool named = attr && (attr == names[0] || attr == names[1] || attr == names[2]);
    const bool plain = attr == _sym_fontname || attr == _sym_fontsize || attr == S("fontface");
    if (attr && !named && !plain)
        return 0;
    if (x->client) {
        if (names[0])
            object_attr_setsym(x, _sym_fontname, object_attr_getsym(x->client, names[0]));
        if (names[1])
            object_attr_setfloat(x, _sym_fontsize, object_attr_getfloat(x->client, names[1]));
        if (names[2])
            object_attr_setlong(x, S("fontface"), object_attr_getlong(x->client, names[2]));
    }
    // The panel is given the window's own values, so an attribute the client doesn't link keeps
    // the value the window had before.
    fontpanel_clientwindow_setfontinfo(&x->ob, object_attr_getsym(x, _sym_fontname),
                                       static_cast<long>(object_attr_getlong(x, S("fontface"))),
                                       object_attr_getfloat(x, _sym_fontsize));
    return plain && !named ? 1 : 0;
}

void singleinspector_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("singleinspector", fn_cast<method>(singleinspector_new), fn_cast<method>(window_free),
                           sizeof(t_singleinspector), nullptr, ATOM_PRIVATE, 0);
    class_obexoffset_set(c, offsetof(t_singleinspector, obex));
    const struct {
        const char *name;
        method fn;
    } methods[] = {
        {"notify", fn_cast<method>(window_notify)},
        {"updatecommand", fn_cast<method>(updatecommand)},
        {"patcherview_invis", fn_cast<method>(patcherview_invis)},
        {"getcommontabname", fn_cast<method>(getcommontabname)},
        {"getcommontabfiltermethod", fn_cast<method>(getcommontabfiltermethod)},
        {"viewnameforindex", fn_cast<method>(viewnameforindex)},
        {"getfontview", fn_cast<method>(getfontview)},
        {"updatelookandfeel", fn_cast<method>(updatelookandfeel)},
        {"fontinfochanged", fn_cast<method>(fontinfochanged)},
        {"fontmenu_attrname", fn_cast<method>(fontmenu_attrname)},
        {"selectrow", fn_cast<method>(selectrow_msg)},
        {"inspectorchange", fn_cast<method>(inspectorchange)},
        {"results_getrowheight", fn_cast<method>(results_getrowheight)},
        {"results_count", fn_cast<method>(results_count)},
        {"results_getitem", fn_cast<method>(results_getitem)},
        {"results_itemcolors", fn_cast<method>(results_itemcolors)},
        {"results_itemselected", fn_cast<method>(results_itemselected)},
    };
    // These are registered as private, without argument checking, so each function must match the
    // way its message is sent. The three below take one symbol and are registered with that type.
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(tab_msg), "tab", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(category_msg), "category", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(performsearch), "performsearch", ATOM_SYMBOL, 0);
    // Attributes made from offsets read the struct fields directly. The client and the patcher
    // can't be set this way, since replacing either would bypass the attachments and the client
    // map.
    class_addattr(c, attr_offset_new("inspectee", _sym_object, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET, nullptr,
                                     nullptr, static_cast<long>(offsetof(t_singleinspector, client))));
    class_addattr(c, attr_offset_new("inspector_patcher", _sym_object, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET,
                                     nullptr, nullptr, static_cast<long>(offsetof(t_singleinspector, patcher))));
    class_addattr(c, attr_offset_new("tabwidth", _sym_float64, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_singleinspector, tabwidth))));
    class_addattr(c, attr_offset_new("canshowattrs", _sym_char, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_singleinspector, canshowattrs))));
    class_addattr(c, attr_offset_new("tabposition", _sym_char, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_singleinspector, tabposition))));
    fontpanel_clientwindow_initclass(c);
    singleinspector_addcommands(c);
    results_initclass();
    class_register(_sym_nobox, c);
    // Stored only once the class is complete and registered, as singleinspector_new allocates from
    // it.
    s_class = c;
}
