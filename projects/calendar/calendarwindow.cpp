/*
 * Toggles a 240 by 270 popup over an owner view that shows either a month grid or an event stream.
 * calendarwindow_show frees the window already kept in s_instances, or builds a patcher, its view
 * and its boxes, stores the new window there and adds it to the root view's click screen. From
 * then on messages drive it: presses on the two header halves flip the shared s_viewtype, the grid
 * asks its model for day states and menus, and a chosen menu id is looked up in the map filled
 * when that menu was built. Closing always goes through calendarwindow_free.
 */
#include "projects/calendar/calendarwindow.h"

#include "patcher/documents/jpatcher_newobject.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"
#include "zov/utils.h"

#include <juce_core/juce_core.h>

#include <string>

namespace {

// ob has to stay the first member, since the window and its t_object are cast into each other. The
// map behind menuitems is created in calendarwindow_show and deleted with the window; the events
// it points to are not.
struct t_calendarwindow {
    t_object ob;
    t_object *patcher; // owned
    t_object *view;
    t_object *ownerview;
    t_object *grid;
    t_object *stream;
    t_object *gridclick, *streamclick;
    t_object *gridlabel, *streamlabel;
    t_object *gridicon, *streamicon;
    std::map<long, t_datedevent *> *menuitems; // not owned
    char freeing;
};

t_class *s_class = nullptr;
// Owner view -> its window.
std::map<t_object *, t_calendarwindow *> s_instances;
// 0 the grid, 1 the stream; kept for later windows.
char s_viewtype = 0;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Prepares a value for the attribute text given to newobject_sprintf and dictionary_sprintf, where
// a blank would end the value. Arial passes unchanged, Lucida Grande comes back in quotes, and
// empty text becomes a pair of quotes so that the attribute still has a value.
std::string quoted(const std::string &t)
{
    if (!t.empty() && t.find_first_of(" \t\"") == std::string::npos)
        return t;
    return "\"" + t + "\"";
}

// Gives null for a null box, so callers can test the result alone when a box could not be created.
t_object *inner(t_object *box)
{
    return box ? jbox_get_object(box) : nullptr;
}

void place(t_object *box, double x, double y, double w, double h)
{
    if (!box)
        return;
    const t_rect r{x, y, w, h};
    jbox_set_patching_rect(box, &r);
}

void remap(t_object *icon, const char *message, const char *colour)
{
    t_object *o = inner(icon);
    if (!o)
        return;
    t_jrgba c{0, 0, 0, 1};
    jcolor_getcolor(S(colour), &c, nullptr);
    t_atom av[8];
    // Opaque black followed by the theme colour, four components each. c starts as opaque black
    // too, so a lookup that writes nothing would map black to itself.
    const double v[8] = {0, 0, 0, 1, c.red, c.green, c.blue, c.alpha};
    for (int i = 0; i < 8; ++i)
        atom_setfloat(av + i, v[i]);
    object_method_typed(o, S(message), 8, av, nullptr);
}

void label_colour(t_object *label, const char *colour)
{
    // Linked by name, where the icons get resolved colour values; updateviewtype calls this again
    // whenever the active half changes.
    if (t_object *o = inner(label))
        jcolor_linkcolor(o, S(colour), S("textcolor"));
}

// Brings the boxes in line with s_viewtype and changes no state itself. With s_viewtype 0 the grid
// gets hidden 0 and the stream hidden 1, the grid icon gets 1 and the stream icon 0, and the grid
// label takes the active colour; with 1 all of this is reversed. A box that is null is passed
// over.
void updateviewtype(t_calendarwindow *x)
{
    if (t_object *g = inner(x->grid))
        object_attr_setlong(g, S("hidden"), s_viewtype);
    if (x->grid)
        object_attr_setlong(x->grid, S("hidden"), s_viewtype);
    if (x->stream)
        object_attr_setlong(x->stream, S("hidden"), !s_viewtype);
    if (t_object *i = inner(x->gridicon))
        object_method_long(i, S("int"), s_viewtype ? 0 : 1, nullptr);
    if (t_object *i = inner(x->streamicon))
        object_method_long(i, S("int"), s_viewtype ? 1 : 0, nullptr);
    label_colour(x->gridlabel, s_viewtype ? "zovwindow_posttext" : "toolbar_active_unique");
    label_colour(x->streamlabel, s_viewtype ? "toolbar_active_unique" : "zovwindow_posttext");
}

// The numbers have to add up to the 240 by 270 asked for in calendarwindow_show: a header 30 high
// above a 240 square that grid and stream share, one of them hidden. The header is cut into halves
// 120 wide, so each stream item sits 120 to the right of its grid counterpart (icons at 7 and 127,
// labels at 22 and 142).
void layout(t_calendarwindow *x)
{
    place(x->grid, 0, 30, 240, 240);
    place(x->stream, 0, 30, 240, 240);
    place(x->gridlabel, 22, 6, 98, 24);
    place(x->streamlabel, 142, 6, 98, 24);
    place(x->gridicon, 7, 10, 12, 12);
    place(x->streamicon, 127, 10, 12, 12);
    place(x->gridclick, 0, 0, 120, 30);
    place(x->streamclick, 120, 0, 120, 30);
}

// Creates the boxes at throwaway positions that layout replaces, so x->patcher must already be
// set.
void constructobjects(t_calendarwindow *x)
{
    const std::string font = quoted(systemfontname());
    x->gridclick = newobject_sprintf(x->patcher, "@zovclass clickscreen @patching_rect -100 -100 1 1");
    x->streamclick = newobject_sprintf(x->patcher, "@zovclass clickscreen @patching_rect -100 -100 1 1");
    // With the window as listener, a press on either half arrives at
    // calendarwindow_clickscreen_mousedown.
    for (t_object *c : {x->gridclick, x->streamclick})
        if (t_object *o = inner(c))
            object_attr_setobj(o, S("listener"), &x->ob);
    const auto label = [&](const char *text) {
        t_object *b = newobject_sprintf(x->patcher,
                                        "@zovclass comment @patching_rect -100 -100 1 1 @fontsize 11 @fontname %s "
                                        "@text %s",
                                        font.c_str(), quoted(str_tr(text)).c_str());
        label_colour(b, "zovwindow_posttext");
        return b;
    };
    x->gridlabel = label("Grid View");
    x->streamlabel = label("Stream View");
    x->gridicon = newobject_sprintf(x->patcher, "@zovclass svgcolor @patching_rect -100 -100 1 1 @filename "
                                                "viewbygrid.svg @draggable 0 @togglemode 1");
    x->streamicon = newobject_sprintf(x->patcher, "@zovclass svgcolor @patching_rect -100 -100 1 1 @filename "
                                                  "viewbylist.svg @draggable 0 @togglemode 1");
    x->grid = newobject_sprintf(x->patcher, "@zovclass calendargrid @patching_rect -10 -10 100 100 @fontname %s",
                                font.c_str());
    // As the grid's model the window has to answer getdaystate, calendarmenu and menuresult, which
    // calendarwindow_initclass adds.
    if (t_object *g = inner(x->grid))
        object_attr_setobj(g, S("model"), &x->ob);
    // The calendar is bound to this symbol only while the stream box is being created, then
    // unbound so that later code does not find it there. The finished box is handed the calendar
    // through its attribute below.
    S("##calhack##")->s_thing = calendar_get();
    x->stream = newobject_sprintf(x->patcher, "@zovclass calendarstream @patching_rect -10 -10 100 100");
    S("##calhack##")->s_thing = nullptr;
    if (t_object *st = inner(x->stream))
        object_attr_setobj(st, S("calendar"), calendar_get());
    for (t_object *icon : {x->gridicon, x->streamicon}) {
        remap(icon, "remap_on", "toolbar_active_unique");
        remap(icon, "remap_off", "zovwindow_posttext");
    }
    // Comes last because it needs the icons, the labels and both content boxes to exist.
    updateviewtype(x);
}

t_object *root_of(t_object *view)
{
    t_object *root = nullptr;
    object_method(view, S("rootpatcherview"), &root);
    return root;
}

void calendarwindow_free(t_calendarwindow *x)
{
    // Set before anything else, because a message sent back here during the teardown would
    // otherwise make notify or clickinscreen free the window a second time.
    x->freeing = 1;
    // Skipped when notify has cleared ownerview, in which case it has already erased the map
    // entry.
    if (x->ownerview) {
        if (t_object *root = root_of(x->ownerview))
            object_method(root, S("removeclickscreen"), &x->ob);
        object_detach_byptr(x, x->ownerview);
        s_instances.erase(x->ownerview);
    }
    // Takes the window out of the popup's view while that view still exists, before the patcher
    // goes.
    if (x->view)
        object_attr_setobj(x->view, S("owner"), nullptr);
    // Cleared and detached before it is freed, so that the patcher's own free notice does not come
    // back to this window.
    if (t_object *p = x->patcher) {
        x->patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
    delete x->menuitems;
    x->menuitems = nullptr;
}

// The window is attached to its patcher as well as to the owner view, so notices from any other
// sender are dropped here.
void calendarwindow_notify(t_calendarwindow *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (sender != x->ownerview || x->freeing)
        return;
    if (msg == _sym_free) {
        // The dying view is asked nothing more, but its entry goes: a later
        // view at the same address would find this window.
        s_instances.erase(x->ownerview);
        x->ownerview = nullptr;
        object_free(x);
    } else if (msg == S("attr_modified") && data &&
               static_cast<t_symbol *>(object_method(data, _sym_getname)) == S("locked")) {
        // The new value is not looked at: locking and unlocking the owner view both close the
        // window.
        object_free(x);
    }
}

void calendarwindow_clickinscreen(t_calendarwindow *x)
{
    if (!x->freeing)
        object_free(x);
}

// box is the object inside a click box, hence the comparison with inner(). Only a press on the
// inactive half has an effect: with s_viewtype 0, a press on the grid half matches neither branch
// and returns before the boxes are touched.
void calendarwindow_clickscreen_mousedown(t_calendarwindow *x, t_object *box)
{
    if (box == inner(x->gridclick) && s_viewtype == 1)
        s_viewtype = 0;
    else if (box == inner(x->streamclick) && s_viewtype == 0)
        s_viewtype = 1;
    else
        return;
    updateviewtype(x);
}

void calendarwindow_getdaystate_method(t_calendarwindow *x, long year, long month, long day, long *state)
{
    calendarwindow_getdaystate(&x->ob, year, month, day, state);
}

// The ids go into the window's own map, which calendarwindow_menuresult reads once the user has
// chosen, so only ids of the latest menu can be resolved. A null date gives no menu and leaves the
// map as it was.
void calendarwindow_calendarmenu_method(t_calendarwindow *x, t_datetime *date, t_jpopupmenu **menu)
{
    *menu = date ? calendarwindow_calendarmenu(date->year, date->month, date->day, *x->menuitems) : nullptr;
}

// Menu ids start at 1, so 0, or an id the latest menu did not use, finds no entry and opens
// nothing.
void calendarwindow_menuresult(t_calendarwindow *x, long id)
{
    auto it = x->menuitems->find(id);
    if (it != x->menuitems->end())
        calendar_openevent(it->second);
}

} // namespace

extern "C" void calendarwindow_initclass(void)
{
    if (s_class)
        return;
    // No constructor is given: instances come from object_alloc in calendarwindow_show, which
    // fills them in.
    t_class *c = class_new("calendarwindow", nullptr, fn_cast<method>(calendarwindow_free), sizeof(t_calendarwindow),
                           nullptr, 0);
    const struct {
        method fn;
        const char *name;
    } methods[] = {{fn_cast<method>(calendarwindow_notify), "notify"},
                   {fn_cast<method>(calendarwindow_clickinscreen), "clickinscreen"},
                   {fn_cast<method>(calendarwindow_clickscreen_mousedown), "clickscreen_mousedown"},
                   {fn_cast<method>(calendarwindow_getdaystate_method), "getdaystate"},
                   {fn_cast<method>(calendarwindow_calendarmenu_method), "calendarmenu"},
                   {fn_cast<method>(calendarwindow_menuresult), "menuresult"}};
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
    s_class = c;
}

// A null owner or a failed allocation also answers 0, so 0 means that no window is open for the
// view afterwards, not that one was closed.
extern "C" long calendarwindow_show(t_object *owner)
{
    if (!owner)
        return 0;
    auto it = s_instances.find(owner);
    if (it != s_instances.end()) {
        // calendarwindow_free erases the map entry, so the iterator must not be used after this
        // call.
        object_free(it->second);
        return 0;
    }
    calendarwindow_initclass();
    auto *x = static_cast<t_calendarwindow *>(object_alloc(s_class));
    if (!x)
        return 0;
    x->menuitems = new std::map<long, t_datedevent *>;
    x->ownerview = owner;
    t_rect r{};
    object_attr_get_rect(owner, S("rect"), &r);
    t_jrgba bg{0.9, 0.9, 0.9, 1};
    jcolor_getcolor(S("browser_background"), &bg, nullptr);
    // Aligned with the owner view's right edge and 35 below its top: a view at x 100 and y 50 that
    // is 800 wide puts the window at x 660 and y 85, ending at 900.
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f "
                                         "@presentation 0 @toolbarvisible 0 @noedit 1",
                                         r.x + r.width - 240, r.y + 35, 240.0, 270.0,
                                         quoted(str_tr("Palette")).c_str(), bg.red, bg.green,
                                         bg.blue, bg.alpha);
    t_atom a;
    atom_setobj(&a, d);
    x->patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 1, &a));
    object_free(d);
    if (x->patcher) {
        jpatcher_set_locked(x->patcher, 1);
        object_attr_setlong(x->patcher, S("enablehscroll"), 0);
        object_attr_setlong(x->patcher, S("enablevscroll"), 0);
        object_attach_byptr_register(x, x->patcher, _sym_nobox);
        t_dictionary *opts = dictionary_fromtext(
            "@followownerview 1 @bordercolor 0.85 0.85 0.85 1.0 @borderthickness 0 @bordercornersize 0 "
            "@candragbackground 0 @toolbaroffset 0 @animationtime 500 @animationgrowpos 1 "
            "@positioninsidetoolbar 1 @followedges 6 ");
        // Entered as a reference, because opts is freed a few lines down and the owner view has to
        // outlive it.
        dictionary_appendobject_flags(opts, S("ownerview"), owner, CONTAINER_FLAG_REF);
        t_atom av[3];
        atom_setobj(av, x->patcher);
        atom_setsym(av + 1, S("jpopupholder"));
        atom_setobj(av + 2, opts);
        x->view = static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 3, av));
        object_free(opts);
        if (x->view)
            object_attr_setobj(x->view, S("owner"), &x->ob);
        constructobjects(x);
        if (x->view)
            object_attr_setlong(x->view, S("visible"), 1);
        layout(x);
    }
    // Attaching needs a registered object; if the owner is not registered yet, the second call
    // registers it and attaches. Without this link calendarwindow_notify would not hear of the
    // view being freed or its lock changing.
    if (object_attach_byptr(x, owner) != ERR_NONE)
        object_attach_byptr_register(x, owner, _sym_nobox);
    s_instances[owner] = x;
    if (t_object *root = root_of(owner))
        object_method(root, S("addclickscreen"), &x->ob, reinterpret_cast<void *>(1));
    return 1;
}

extern "C" long calendarwindow_isshowing(t_object *owner)
{
    return s_instances.count(owner) ? 1 : 0;
}

// For tests: the window of an owner view and its parts.
t_object *calendarwindow_of(t_object *owner)
{
    auto it = s_instances.find(owner);
    return it == s_instances.end() ? nullptr : &it->second->ob;
}

t_object *calendarwindow_patcher(t_object *window)
{
    return window ? reinterpret_cast<t_calendarwindow *>(window)->patcher : nullptr;
}

char calendarwindow_viewtype(void)
{
    return s_viewtype;
}

// Walks the day's events once per group, so the table sets the order of the groups, and within a
// group the events keep the order of calendar_dayevents. One lesson and two documents give a
// header with id 0, the lesson with 1, a header with 0, and the documents with 2 and 3.
std::vector<t_calendarmenuline> calendarwindow_menulines(long year, long month, long day)
{
    static const struct {
        const char *kind;
        const char *header;
    } groups[] = {{"completed_lesson", "Completed Lessons"},
                  {"lesson", "Lessons"},
                  {"document", "Documents"},
                  {"project", "Projects"},
                  {"helpfile", "Help Files"}};
    std::vector<t_calendarmenuline> lines;
    const std::vector<t_datedevent *> events = calendar_dayevents(year, month, day);
    long id = 0;
    for (const auto &g : groups) {
        t_symbol *kind = gensym(g.kind);
        bool headed = false;
        for (t_datedevent *e : events) {
            // Symbols are interned, so comparing the pointers compares the names.
            if (e->kind != kind)
                continue;
            // The header waits for the first event of its kind, so a group without events leaves
            // no bare header.
            if (!headed) {
                lines.push_back({str_tr(g.header), nullptr, 0});
                headed = true;
            }
            lines.push_back({e->name, e, ++id});
        }
    }
    return lines;
}

t_jpopupmenu *calendarwindow_calendarmenu(long year, long month, long day, std::map<long, t_datedevent *> &items)
{
    // Cleared before the early return, so that a day without events leaves no ids of the former
    // menu behind either.
    items.clear();
    const std::vector<t_calendarmenuline> lines = calendarwindow_menulines(year, month, day);
    if (lines.empty())
        return nullptr;
    // The menu passes to the caller; nothing here frees it.
    t_jpopupmenu *menu = jpopupmenu_create();
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    // These values stand if the colour lookups write nothing.
    t_jrgba header{0.5, 0.5, 0.5, 1}, success{0, 0.6, 0, 1};
    jcolor_getcolor(gensym("patcher_circle_fill"), &header, nullptr);
    jcolor_getcolor(gensym("calendar_success"), &success, nullptr);
    jpopupmenu_setheadercolor(menu, header);
    for (const t_calendarmenuline &l : lines) {
        // A null event marks a header, which cannot be chosen and so gets no entry in items.
        if (!l.event) {
            jpopupmenu_addheader(menu, l.text.c_str());
            continue;
        }
        const bool completed = l.event->kind == gensym("completed_lesson");
        jpopupmenu_additem(menu, static_cast<int>(l.id), l.text.c_str(), completed ? &success : nullptr, 0, 0,
                           nullptr);
        items[l.id] = l.event;
    }
    return menu;
}
