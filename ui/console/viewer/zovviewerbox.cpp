/*
 * Shows the rows of a console in a patcher box. The console reports changes to notify, which
 * brings the model up to date and then has the list component redraw; the box supplies row colours
 * and handles double clicks, the context menu and the filters. Text from the inlets goes to the
 * console rather than straight to the list. The model lives as long as the box, but the component
 * exists only while a view holds it, so it is looked up and tested at each use. Class, patcher and
 * text filters take effect on the rows when the model's data is next updated.
 */
#include "ui/console/viewer/zovviewerbox.h"

#include "ui/console/viewer/event_viewer_component.h"
#include "ui/console/viewer/zovwindow_event_viewer_model.h"
#include "ui/console/viewer/zovwindowcontroller.h"
#include "ui/console/zovwindow.h"

#include "core/object/messages/dispatch.h"
#include "graphics/rectbar/rgba_attr.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/clipboard.h"
#include "zov/common_symbols.h"
#include "zov/console.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpopupmenu.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/qelem.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace {

// The t_jbox has to stay the first member, because one pointer is used as t_object, as t_jbox and
// as this struct. The char and colour fields are reached through their offsets as attributes, so a
// change of a field's type needs a matching change where it is registered.
struct t_zovviewerbox {
    t_jbox box;
    char showcontextmenu;
    // Chooses the shared console or one of the box's own. It is read when the box is made and
    // again when it is freed, where it decides between detaching from the console and freeing it.
    char globalzovwindow;
    char focused;
    char autoscroll;
    t_jrgba bgcolor;
    t_jrgba stripe2;
    t_jrgba errorbg1;
    t_jrgba errorbg2;
    t_jrgba warnbg1;
    t_jrgba warnbg2;
    t_jrgba errortext;
    t_jrgba warntext;
    t_jrgba bugtext;
    t_jrgba posttext;
    t_jrgba postobject;
    t_jrgba hilitetext;
    t_jrgba selectionbg;
    // Made in zovviewerbox_new and deleted in zovviewerbox_free; methods in between use it without
    // a test.
    ZovWindowEventViewerModel *model;
    // The view owns the component; the box only watches it.
    juce::Component::SafePointer<EventViewerComponent> *component;
    zovwindow *console;
    // Not owned, and null until zovviewerbox_setcontroller is called, so each use tests it first.
    t_object *controller;
    // The object now tinged, with the handle the view returned for it below; the handle is what a
    // later fade has to name.
    t_object *tinged;
    t_object *tingehandle;
};

// Attribute, initial theme colour, linked theme colour.
struct colour_attr {
    const char *name;
    size_t offset;
    // Read once, before the creation arguments are handled; the linked colour is tied to the
    // attribute afterwards.
    const char *initial;
    const char *linked;
};

// One table serves the starting colours, the theme links and the attribute registration, so a new
// colour needs a field and a line here and no more. The two theme names differ for hilitetext
// alone: it starts as "toolbar_enabled_on" but is linked to "zovwindow_postobject_hilite".
const colour_attr kColours[] = {
    {"bgcolor", offsetof(t_zovviewerbox, bgcolor), "inspector_background", "inspector_background"},
    {"stripe2", offsetof(t_zovviewerbox, stripe2), "refbar_stripe2", "refbar_stripe2"},
    {"errorbg1", offsetof(t_zovviewerbox, errorbg1), "zovwindow_errorbackground", "zovwindow_errorbackground"},
    {"errorbg2", offsetof(t_zovviewerbox, errorbg2), "zovwindow_errorbackground2", "zovwindow_errorbackground2"},
    {"warnbg1", offsetof(t_zovviewerbox, warnbg1), "zovwindow_warningbackground1", "zovwindow_warningbackground1"},
    {"warnbg2", offsetof(t_zovviewerbox, warnbg2), "zovwindow_warningbackground2", "zovwindow_warningbackground2"},
    {"errortext", offsetof(t_zovviewerbox, errortext), "zovwindow_errortext", "zovwindow_errortext"},
    {"warntext", offsetof(t_zovviewerbox, warntext), "zovwindow_warningtext", "zovwindow_warningtext"},
    {"bugtext", offsetof(t_zovviewerbox, bugtext), "zovwindow_bugtext", "zovwindow_bugtext"},
    {"posttext", offsetof(t_zovviewerbox, posttext), "zovwindow_posttext", "zovwindow_posttext"},
    {"postobject", offsetof(t_zovviewerbox, postobject), "zovwindow_postobject", "zovwindow_postobject"},
    {"hilitetext", offsetof(t_zovviewerbox, hilitetext), "toolbar_enabled_on", "zovwindow_postobject_hilite"},
    {"selectionbg", offsetof(t_zovviewerbox, selectionbg), "zovwindow_selection_background",
     "zovwindow_selection_background"},
};

constexpr long kPostFlags = 7;
constexpr unsigned kHostMode = 0x08;

// Null until the class is registered; it guards against a second registration and is what new
// boxes are allocated from.
t_class *s_class = nullptr;

// Gives null for a null pointer or an object of another class, which lets the public functions
// below take any t_object and simply do nothing when it isn't a viewer.
t_zovviewerbox *viewer(t_object *box)
{
    return box && object_classname(box) == gensym("zovviewerbox") ? reinterpret_cast<t_zovviewerbox *>(box)
                                                                  : nullptr;
}

// The offset must be that of a t_jrgba field, as in kColours; nothing checks it here.
t_jrgba &colour_field(t_zovviewerbox *x, size_t offset)
{
    return *reinterpret_cast<t_jrgba *>(reinterpret_cast<char *>(x) + offset);
}

// Null can come from a missing box, a missing holder or a component that its view has already
// deleted, in which case the SafePointer has cleared itself. Callers need one test for all three.
EventViewerComponent *component_of(t_zovviewerbox *x)
{
    return x && x->component ? x->component->getComponent() : nullptr;
}

bool host_mode()
{
    return (zov_target_flags_get() & kHostMode) != 0;
}

// The order matters: font and colours are filled in before box_finish gets the creation arguments,
// globalzovwindow is read only after it, and the model comes after the console it is built on.
void *zovviewerbox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_zovviewerbox *>(zov_uiboxes::box_alloc(s_class, 322, argc, argv));
    if (!x)
        return nullptr;
    x->box.b_fontname = zovwindowcontroller_fontname();
    x->box.b_fontsize = zovwindowcontroller_fontsize();
    for (const colour_attr &c : kColours)
        jcolor_getcolor(gensym(c.initial), &colour_field(x, c.offset), nullptr);
    zov_uiboxes::box_finish(x, argc, argv);
    auto *self = reinterpret_cast<t_object *>(x);
    for (const colour_attr &c : kColours)
        jcolor_linkcolor(self, gensym(c.linked), gensym(c.name));
    x->focused = 0;
    if (x->globalzovwindow) {
        zovwindow_initclass();
        x->console = zovwindow_instance();
    } else {
        x->console = zovwindow_new();
        x->box.b_drawfirstin = 1;
    }
    x->model = new ZovWindowEventViewerModel(x->console, self);
    x->component = new juce::Component::SafePointer<EventViewerComponent>();
    // Attaching makes the console's messages arrive in notify. It comes last because notify uses
    // the model without testing it.
    if (x->console)
        object_attach_byptr(x, x->console);
    return x;
}

// Deleting the holder doesn't delete the component, which belongs to the view. The model goes
// before the console it was built on, and a shared console is only detached from, since others may
// be using it.
void zovviewerbox_free(t_zovviewerbox *x)
{
    delete x->model;
    x->model = nullptr;
    delete x->component;
    x->component = nullptr;
    jbox_free(&x->box);
    if (!x->console)
        return;
    if (x->globalzovwindow)
        object_detach_byptr(x, x->console);
    else
        object_free(x->console);
}

// The view is first asked for the component that stands for this box. The answer comes back
// through holder, which stays null if there is none, and then no list component is made.
void newpatcherview(t_zovviewerbox *x, t_object *view)
{
    if (!view)
        return;
    void *holder = nullptr;
    object_method(view, gensym("boxcomponent"), x, &holder);
    if (!holder)
        return; // nothing would own the component
    auto *c = new EventViewerComponent(x->model);
    // Focus changes come back to the box as messages, so they end in focusgained or focuslost.
    c->onFocusChange = [x](bool on) { object_method(x, gensym(on ? "focusgained" : "focuslost")); };
    *x->component = c;
    object_method(view, gensym("setcontainedcomponent"), x, c);
    // A controller may have been set before this view existed, so its present settings are read
    // here. Kind 1 means errors only and -1 lifts that limit; the rows are worked out again only
    // if setKindFilter reports a change.
    if (x->controller) {
        if (x->model->setKindFilter(zovwindowcontroller_showsonlyerrors(x->controller) ? 1 : -1))
            x->model->updateData();
        x->model->setShowTimes(object_attr_getlong(x->controller, gensym("showtimestamps")) != 0);
    }
}

// Has the argument list defer_low calls with; only the box is used.
void refresh_deferred(t_zovviewerbox *x, t_symbol *, long, t_atom *)
{
    zovviewerbox_refresh(reinterpret_cast<t_object *>(x));
}

// The refresh is queued rather than done inside the message, so it runs after the view has
// finished dealing with the change.
void patcherview_vis(t_zovviewerbox *x, t_object *)
{
    defer_low(x, fn_cast<method>(refresh_deferred), nullptr, 0, nullptr);
}

// Nothing to release: the view owns the component, and the SafePointer turns null by itself when
// it is deleted.
void freepatcherview(t_zovviewerbox *, t_object *) {}

// Rows count from 0, so with 5 rows shown the target is row 4. The empty list is turned away
// first, as it would ask for row -1.
void scrolltoend(t_zovviewerbox *x)
{
    if (!component_of(x) || x->model->shownCount() == 0)
        return;
    component_of(x)->getList().scrollToEnsureRowIsOnscreen(x->model->shownCount() - 1);
}

// Messages from the console are dealt with here and return early; what is left, including the
// box's own attribute changes, goes on to jbox_notify.
void *notify(t_zovviewerbox *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    auto *self = reinterpret_cast<t_object *>(x);
    if (sender == x->console && msg == gensym("add")) {
        // The model takes in new rows even when no view is open, so a component made later finds
        // them. Drawing and scrolling need the component.
        x->model->syncNewRows();
        if (component_of(x)) {
            zovviewerbox_refresh(self);
            // The view follows new rows if the box has autoscroll set or if the controller's "now"
            // attribute is on; either is enough.
            const bool follow = x->autoscroll || (x->controller && object_attr_getlong(x->controller, gensym("now")));
            if (follow)
                scrolltoend(x);
        }
        return nullptr;
    }
    if (sender == x->console && (msg == gensym("invalidate") || msg == gensym("clear"))) {
        x->model->updateData();
        // The list keeps its selection by row number. After a clear those numbers would settle on
        // whatever rows come next, so the selection is dropped as well.
        if (component_of(x) && msg == gensym("clear"))
            component_of(x)->getList().deselectAllRows();
        zovviewerbox_refresh(self);
        return nullptr;
    }
    if (sender == x->console && msg == gensym("font")) {
        // The data is a pair of atoms, name then size. A first atom that isn't a symbol is passed
        // as null, which zovviewerbox_setfont takes as "keep the present name".
        if (auto *pair = static_cast<t_atom *>(data))
            zovviewerbox_setfont(self, atom_gettype(pair) == ATOM_SYMBOL ? atom_getsym(pair) : nullptr,
                                 atom_getfloat(pair + 1));
        return nullptr;
    }
    // When the font attributes are changed directly, the box fields already hold the new values;
    // passing them through zovviewerbox_setfont carries them on to the model and the component.
    if (msg == _sym_attr_modified && sender == x) {
        t_symbol *name = static_cast<t_symbol *>(object_method(data, gensym("getname")));
        if (name == gensym("fontname") || name == gensym("fontsize"))
            zovviewerbox_setfont(self, x->box.b_fontname, x->box.b_fontsize);
    }
    return jbox_notify(&x->box, s, msg, sender, data);
}

// Stripes go by the position in the shown list, so they keep alternating when a filter hides rows.
// Row 3 of kind 1 is odd and gets errorbg2, row 4 gets errorbg1. Kinds 2 and 3 share backgrounds
// and differ in text colour. A row number without a row counts as kind 0 and still gets the
// ordinary stripes.
t_zov_err row_colours(t_zovviewerbox *x, long row, t_jrgba *background, t_jrgba *text, t_jrgba *name,
                      t_jrgba *hilite)
{
    const Postrow *r = x->model->shownRow(static_cast<int>(row));
    const int kind = r ? r->kind : 0;
    const bool odd = row % 2 == 1;
    switch (kind) {
    case 1:
        *background = odd ? x->errorbg2 : x->errorbg1;
        *text = *name = x->errortext;
        break;
    case 2:
        *background = odd ? x->warnbg2 : x->warnbg1;
        *text = *name = x->warntext;
        break;
    case 3:
        *background = odd ? x->warnbg2 : x->warnbg1;
        *text = *name = x->bugtext;
        break;
    default:
        *background = odd ? x->stripe2 : x->bgcolor;
        *text = x->posttext;
        *name = x->postobject;
    }
    *hilite = x->hilitetext;
    return ERR_NONE;
}

// This and the two methods below ask row_colours for the full set and keep one part, so the rules
// stay in one place. The result pointer is tested first because row_colours writes through it
// unchecked.
t_zov_err background(t_zovviewerbox *x, long row, t_jrgba *out)
{
    t_jrgba text, name, hilite;
    if (!out)
        return ERR_FAILED;
    return row_colours(x, row, out, &text, &name, &hilite);
}

t_zov_err textcolor(t_zovviewerbox *x, long row, t_jrgba *out)
{
    t_jrgba bg, name, hilite;
    if (!out)
        return ERR_FAILED;
    return row_colours(x, row, &bg, out, &name, &hilite);
}

t_zov_err name_textcolor(t_zovviewerbox *x, long row, t_jrgba *out, t_jrgba *second)
{
    t_jrgba bg, text, hilite;
    if (!out)
        return ERR_FAILED;
    row_colours(x, row, &bg, &text, out, &hilite);
    // The highlight colour is optional; a null second just leaves it out.
    if (second)
        *second = hilite;
    return ERR_NONE;
}

// A double click on a number with no row behind it does nothing.
void rowdoubleclicked(t_zovviewerbox *x, long row)
{
    if (const Postrow *r = x->model->shownRow(static_cast<int>(row)))
        postrow_reveal(r);
}

void selectionchanged(t_zovviewerbox *x)
{
    if (x->controller)
        object_method(x->controller, gensym("refreshcommands"));
}

// Uses the same 1 and -1 as newpatcherview, and skips the costly update when the filter was
// already set that way.
void showonlyerrors(t_zovviewerbox *x, long flag)
{
    if (x->model->setKindFilter(flag ? 1 : -1))
        x->model->updateData();
}

// Clearing comes before adding, so one call can replace the list: a name with clear set leaves
// that name alone, and a null or empty name with clear set leaves no class at all. The shown rows
// stay as they are until the model's data is updated, for example by zovviewerbox_rebuild.
void classfilter(t_zovviewerbox *x, t_symbol *s, long clear)
{
    if (clear)
        x->model->classes.clear();
    if (s && *s->s_name)
        x->model->classes.push_back(s);
}

// With current set the patcher goes into a slot of its own instead of the list, and add 0 empties
// that slot. The clear flag touches only the list, and a null patcher ends the call after it. A
// patcher added twice is in the list twice, and one removal takes out one entry. As with
// classfilter, no update follows.
void patcherfilter(t_zovviewerbox *x, t_object *patcher, long add, long current, long clear)
{
    auto &list = x->model->patchers;
    if (clear)
        list.clear();
    if (!patcher)
        return;
    if (current) {
        x->model->currentPatcher = add ? patcher : nullptr;
    } else if (add) {
        list.push_back(patcher);
    } else if (auto it = std::find(list.begin(), list.end(), patcher); it != list.end()) {
        list.erase(it);
    }
}

void textfilter(t_zovviewerbox *x, const char *text)
{
    x->model->setTextFilter(juce::String::fromUTF8(text ? text : ""));
}

long performfilter(t_zovviewerbox *x, Postrow *row)
{
    return x->model->performFilter(row) ? 1 : 0;
}

// At most one object is tinged at a time. Asking for the one already tinged returns at once, and a
// null object fades the present tinge without starting another.
void tinge(t_zovviewerbox *x, t_object *obj)
{
    if (!x->controller)
        return;
    t_object *root = object_attr_getobj(x->controller, gensym("rootpatcherview"));
    if (!root || obj == x->tinged)
        return;
    auto *view = static_cast<t_object *>(object_method(root, gensym("currenttabpatcherview")));
    if (!view) {
        x->tinged = nullptr;
        return;
    }
    // The old tinge is faded before a new one starts, because only one handle is kept and the
    // earlier one would be lost.
    if (x->tingehandle)
        object_method(view, gensym("fadetinge"), x->tingehandle, reinterpret_cast<void *>(-1));
    x->tingehandle = nullptr;
    x->tinged = nullptr;
    // The object may have been freed since it posted, so it is checked before its patcher is asked
    // for. It must also be in the patcher the current tab shows. If either fails, tinged stays
    // null, and a later call with the same object tries again.
    if (obj && object_valid(obj) && object_patcher(obj) == object_attr_getobj(view, gensym("patcher"))) {
        x->tingehandle = static_cast<t_object *>(object_method(view, gensym("tinge"), obj, nullptr,
                                                               reinterpret_cast<void *>(0), reinterpret_cast<void *>(0),
                                                               reinterpret_cast<void *>(1)));
        x->tinged = obj;
    }
}

// Sent by the component's onFocusChange callback, like focuslost; the redraw lets the box show the
// new state.
void focusgained(t_zovviewerbox *x)
{
    x->focused = 1;
    jbox_redraw(&x->box);
}

void focuslost(t_zovviewerbox *x)
{
    x->focused = 0;
    jbox_redraw(&x->box);
}

// The length is in bytes, not characters, so text beyond ASCII is copied whole. Null or empty text
// leaves the clipboard as it was.
void copy_text(const char *text)
{
    if (text && *text)
        systemclip_puttext_open(text, static_cast<int32_t>(std::strlen(text)));
}

void delete_rows(t_zovviewerbox *x, const std::vector<Postrow *> &rows)
{
    if (!rows.empty())
        zovwindow_delete(x->console, rows.data(), static_cast<long>(rows.size()));
}

// Menu items and the order they come in.
enum menu_item {
    // The ids run on from 1, which makes item_showdevice 6 and item_copyselected 10. The menu's
    // result is matched against these names, so moving an entry changes the ids on both sides
    // together.
    item_show = 1,
    item_select,
    item_filter,
    item_copyobject,
    item_deleteobject,
    item_showdevice,
    item_filterdevice,
    item_copydevice,
    item_deletedevice,
    item_copyselected
};

// The menu has two forms: with a live object behind the row it offers actions on that object and
// perhaps its device, otherwise just the copying of selected text. If there is neither object nor
// text, no menu opens.
void contextmenu(t_zovviewerbox *x, Postrow *row, long sx, long sy)
{
    if (!x->showcontextmenu)
        return;
    auto *self = reinterpret_cast<t_object *>(x);
    std::vector<Postrow *> selected;
    zovviewerbox_makeselectedarray(self, selected);
    // This buffer belongs to the method and has to be freed on each way out, which is why
    // sysmem_freeptr stands before both early returns and at the end.
    char *text = zovwindow_gettext(selected.data(), static_cast<long>(selected.size()));
    const bool hastext = text && *text;
    t_object *referent = row ? postrow_validreferent(row) : nullptr;
    if (!referent && !hastext) {
        sysmem_freeptr(text);
        return;
    }
    t_jpopupmenu *menu = jpopupmenu_create();
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    const bool devices = zovwindow_dova11plus() && row && row->device;
    if (referent) {
        jpopupmenu_additem(menu, item_show, str_tr("Show This Object"), nullptr, 0, 0, nullptr);
        if (zovwindow_dova11plus())
            jpopupmenu_additem(menu, item_select, str_tr("Select This Object"), nullptr, 0, 0, nullptr);
        jpopupmenu_additem(menu, item_filter, str_tr("Filter By This Object"), nullptr, 0, 0, nullptr);
        jpopupmenu_additem(menu, item_copyobject, str_tr("Copy All Output By This Object"), nullptr, 0, 0, nullptr);
        jpopupmenu_additem(menu, item_deleteobject, str_tr("Delete All Output By This Object"), nullptr, 0, 0,
                           nullptr);
        if (devices) {
            jpopupmenu_additem(menu, item_showdevice, str_tr("Show This Zov for Dova Device"), nullptr, 0, 0, nullptr);
            jpopupmenu_additem(menu, item_filterdevice, str_tr("Filter By This Zov for Dova Device"), nullptr, 0, 0,
                               nullptr);
            jpopupmenu_additem(menu, item_copydevice, str_tr("Copy All Output By This Zov for Dova Device"), nullptr,
                               0, 0, nullptr);
            jpopupmenu_additem(menu, item_deletedevice, str_tr("Delete All Output By This Zov for Dova Device"),
                               nullptr, 0, 0, nullptr);
        }
        if (hastext)
            jpopupmenu_additem(menu, item_copyselected, str_tr("Copy Selected Text"), nullptr, 0, 0, nullptr);
    } else {
        // Without an object the one item carries the sixth id.
        jpopupmenu_additem(menu, item_showdevice, str_tr("Copy Selected Text"), nullptr, 0, 0, nullptr);
    }
    // A box of 10 by 10 whose lower edge lies at the given point: for sy 200 it spans 190 to 200,
    // so a menu placed below it opens at 200.
    t_rect below = {static_cast<double>(sx), static_cast<double>(sy - 10), 10, 10};
    const int chosen = jpopupmenu_popup_belowrect(menu, below, 0);
    jpopupmenu_destroy(menu);
    std::vector<Postrow *> rows;
    if (!referent) {
        if (chosen == item_showdevice)
            copy_text(text);
        sysmem_freeptr(text);
        return;
    }
    // The device actions run only with the host flag set, and selecting an object only without it.
    // Any other choice, or none, falls through to the release of the text.
    const bool host = host_mode();
    switch (chosen) {
    case item_show:
        postrow_reveal(row);
        break;
    case item_select:
        if (!host)
            postrow_select(row);
        break;
    case item_filter:
        if (x->controller)
            zovwindowcontroller_filter_helper(x->controller, 3, referent);
        break;
    case item_copyobject:
        // Rows are gathered from those shown at the moment, so output hidden by a filter is
        // neither copied nor, in the next case, deleted.
        zovviewerbox_selectbyreferent(self, referent, rows);
        zovviewerbox_copyfromrows(self, rows);
        break;
    case item_deleteobject:
        zovviewerbox_selectbyreferent(self, referent, rows);
        delete_rows(x, rows);
        break;
    case item_showdevice:
        if (host)
            object_method(row->device, gensym("revealdevice"));
        break;
    case item_filterdevice:
        if (host && x->controller)
            zovwindowcontroller_filter_helper(x->controller, 4, row->device);
        break;
    case item_copydevice:
        if (host) {
            zovviewerbox_selectbydevice(self, row->device, rows);
            zovviewerbox_copyfromrows(self, rows);
        }
        break;
    case item_deletedevice:
        if (host) {
            zovviewerbox_selectbydevice(self, row->device, rows);
            delete_rows(x, rows);
        }
        break;
    case item_copyselected:
        copy_text(text);
        break;
    default:
        break;
    }
    sysmem_freeptr(text);
}

// The text is given to the console, not to the model; the box shows it once the console's "add"
// has come back through notify.
void post(t_zovviewerbox *x, const std::string &text)
{
    zovwindow_poststring(x->console, nullptr, 0, kPostFlags, text.c_str());
}

// The buffer is allocated by atom_gettext, so it is copied into the string and then freed here. If
// no buffer comes back the result is empty.
std::string atoms_text(long ac, t_atom *av)
{
    long size = 0;
    char *text = nullptr;
    atom_gettext(ac, av, &size, &text, 0);
    std::string out = text ? text : "";
    sysmem_freeptr(text);
    return out;
}

void inlet_bang(t_zovviewerbox *x)
{
    post(x, "bang");
}

// Going through an atom gives a single number the same formatting it would have inside a list.
void inlet_int(t_zovviewerbox *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    post(x, atoms_text(1, &a));
}

void inlet_float(t_zovviewerbox *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    post(x, atoms_text(1, &a));
}

void inlet_list(t_zovviewerbox *x, t_symbol *, long ac, t_atom *av)
{
    post(x, atoms_text(ac, av));
}

void inlet_anything(t_zovviewerbox *x, t_symbol *s, long ac, t_atom *av)
{
    // The message name is put back in front of its arguments: foo with 1 and 2 posts "foo 1 2",
    // while foo alone posts "foo" with no space after it.
    post(x, ac > 0 ? std::string(s->s_name) + " " + atoms_text(ac, av) : std::string(s->s_name));
}

// Meant for char fields only, since the attribute is registered with the char type.
void add_char_attr(t_class *c, const char *name, size_t offset)
{
    class_addattr(c, attr_offset_new(name, _sym_char, 0, nullptr, nullptr, static_cast<long>(offset)));
}

}

extern "C" void zovviewerbox_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("zovviewerbox", fn_cast<method>(zovviewerbox_new), fn_cast<method>(zovviewerbox_free),
                           sizeof(t_zovviewerbox), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0x142000);
    // These messages are sent from code through object_method, with pointers and plain numbers as
    // arguments. The ones added after the loop are what the inlets receive, with typed or atom
    // arguments.
    const struct {
        const char *name;
        method fn;
        short type;
    } methods[] = {
        {"newpatcherview", fn_cast<method>(newpatcherview), ATOM_PRIVATE},
        {"patcherview_vis", fn_cast<method>(patcherview_vis), ATOM_PRIVATE},
        {"freepatcherview", fn_cast<method>(freepatcherview), ATOM_PRIVATE},
        {"rowdoubleclicked", fn_cast<method>(rowdoubleclicked), ATOM_PRIVATE},
        {"selectionchanged", fn_cast<method>(selectionchanged), ATOM_PRIVATE},
        {"background", fn_cast<method>(background), ATOM_PRIVATE},
        {"textcolor", fn_cast<method>(textcolor), ATOM_PRIVATE},
        {"name_textcolor", fn_cast<method>(name_textcolor), ATOM_PRIVATE},
        {"notify", fn_cast<method>(notify), ATOM_PRIVATE},
        {"showonlyerrors", fn_cast<method>(showonlyerrors), ATOM_PRIVATE},
        {"classfilter", fn_cast<method>(classfilter), ATOM_PRIVATE},
        {"patcherfilter", fn_cast<method>(patcherfilter), ATOM_PRIVATE},
        {"textfilter", fn_cast<method>(textfilter), ATOM_PRIVATE},
        {"contextmenu", fn_cast<method>(contextmenu), ATOM_PRIVATE},
        {"tinge", fn_cast<method>(tinge), ATOM_PRIVATE},
        {"performfilter", fn_cast<method>(performfilter), ATOM_PRIVATE},
        {"scrolltoend", fn_cast<method>(scrolltoend), ATOM_PRIVATE},
        {"focusgained", fn_cast<method>(focusgained), ATOM_PRIVATE},
        {"focuslost", fn_cast<method>(focuslost), ATOM_PRIVATE},
    };
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, m.type, 0);
    class_addmethod(c, fn_cast<method>(inlet_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(inlet_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(inlet_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(inlet_list), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(inlet_anything), "anything", ATOM_VARARGS, 0);
    class_attr_addattr_parse(c, _sym_patching_rect, "default", _sym_float64, 0, "0. 0. 200. 200.");
    class_attr_addattr_parse(c, gensym("fontname"), "default", _sym_symbol, 0, "Arial");
    class_attr_addattr_parse(c, gensym("fontsize"), "default", _sym_float64, 0, "10.");
    add_char_attr(c, "showcontextmenu", offsetof(t_zovviewerbox, showcontextmenu));
    add_char_attr(c, "globalzovwindow", offsetof(t_zovviewerbox, globalzovwindow));
    add_char_attr(c, "focused", offsetof(t_zovviewerbox, focused));
    add_char_attr(c, "autoscroll", offsetof(t_zovviewerbox, autoscroll));
    for (const colour_attr &col : kColours)
        zov_boxattr::add_rgba(c, col.name, col.offset);
    class_register(_sym_box, c);
    // Set last, once the class is complete and registered, so the test at the top stands for
    // finished work.
    s_class = c;
}

// A null name or a size of 0 or less keeps the present value, so either can be changed alone. The
// model gets the font before the component is told, as the component was built on that model.
void zovviewerbox_setfont(t_object *box, t_symbol *name, double size)
{
    t_zovviewerbox *x = viewer(box);
    if (!x)
        return;
    if (name)
        x->box.b_fontname = name;
    if (size > 0)
        x->box.b_fontsize = size;
    const auto points = static_cast<float>(x->box.b_fontsize);
    x->model->setFont(juce::Font(juce::String::fromUTF8(x->box.b_fontname->s_name), points, juce::Font::plain)
                          .withPointHeight(points));
    if (EventViewerComponent *c = component_of(x))
        c->fontChanged();
}

// A null viewer needs no test of its own because component_of accepts one. The component is
// refreshed from the model as it stands; nothing is filtered again.
void zovviewerbox_refresh(t_object *box)
{
    t_zovviewerbox *x = viewer(box);
    if (EventViewerComponent *c = component_of(x))
        c->refresh();
}

// The call to make after changing filters: it updates the model first and then refreshes, so the
// list doesn't show the old rows.
void zovviewerbox_rebuild(t_object *box)
{
    t_zovviewerbox *x = viewer(box);
    if (!x)
        return;
    x->model->updateData();
    zovviewerbox_refresh(box);
}

// Rows are added to the end of the given list, which isn't cleared, in order from top to bottom.
// Selected numbers that no longer have a row are skipped. Without a component there is no
// selection, and the list stays as it was.
void zovviewerbox_makeselectedarray(t_object *box, std::vector<Postrow *> &rows)
{
    t_zovviewerbox *x = viewer(box);
    EventViewerComponent *c = component_of(x);
    if (!c)
        return;
    const juce::SparseSet<int> selected = c->getList().getSelectedRows();
    for (int i = 0; i < selected.size(); ++i)
        if (Postrow *r = x->model->shownRow(selected[i]))
            rows.push_back(r);
}

void zovviewerbox_reveal(t_object *box)
{
    std::vector<Postrow *> rows;
    zovviewerbox_makeselectedarray(box, rows);
    // With several rows selected, the topmost one counts.
    if (!rows.empty())
        postrow_reveal(rows.front());
}

// Searches only the rows that pass the present filters, and adds to the list without clearing it.
void zovviewerbox_selectbyreferent(t_object *box, t_object *object, std::vector<Postrow *> &rows)
{
    if (t_zovviewerbox *x = viewer(box))
        for (Postrow *r : x->model->shownRows())
            if (postrow_validreferent(r) == object)
                rows.push_back(r);
}

// Devices are compared as plain pointers, so a null device would match the rows that have none;
// contextmenu offers its device items only when the row has one.
void zovviewerbox_selectbydevice(t_object *box, t_object *device, std::vector<Postrow *> &rows)
{
    if (t_zovviewerbox *x = viewer(box))
        for (Postrow *r : x->model->shownRows())
            if (r->device == device)
                rows.push_back(r);
}

// The text buffer comes from the console and is freed here after the copy. With no rows the
// clipboard keeps its content.
void zovviewerbox_copyfromrows(t_object *, const std::vector<Postrow *> &rows)
{
    if (rows.empty())
        return;
    char *text = zovwindow_gettext(rows.data(), static_cast<long>(rows.size()));
    copy_text(text);
    sysmem_freeptr(text);
}

// Empties the four lists but leaves the current patcher, the text and the errors-only setting in
// force. The shown rows change only with the next update.
void zovviewerbox_clearfilterlist(t_object *box)
{
    if (t_zovviewerbox *x = viewer(box)) {
        x->model->patchers.clear();
        x->model->classes.clear();
        x->model->objects.clear();
        x->model->devices.clear();
    }
}

// The model stays the box's property and goes away with it, so callers must not delete it or keep
// it longer.
ZovWindowEventViewerModel *zovviewerbox_model(t_object *box)
{
    t_zovviewerbox *x = viewer(box);
    return x ? x->model : nullptr;
}

// The result can turn null whenever the view closes, so ask for it again at each use instead of
// storing it.
EventViewerComponent *zovviewerbox_component(t_object *box)
{
    return component_of(viewer(box));
}

zovwindow *zovviewerbox_console(t_object *box)
{
    t_zovviewerbox *x = viewer(box);
    return x ? x->console : nullptr;
}

// Stores the pointer and nothing more: the controller's settings are not read until newpatcherview
// runs. Null is allowed and cuts the tie.
void zovviewerbox_setcontroller(t_object *box, t_object *controller)
{
    if (t_zovviewerbox *x = viewer(box))
        x->controller = controller;
}
