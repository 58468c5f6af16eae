// The lesson browser object: which lessons the panel's level bars and list
// box show, where its boxes go, and what a click or a status change does.
// The panel's patcher and boxes are given to it; it keeps no lesson itself
// beyond the collected list's hold.
#include "projects/lessons/lessonbrowser.h"

#include "projects/lessons/lessonbrowser_rows.h"
#include "projects/lessons/lessonbubble.h"
#include "projects/lessons/lessonlist.h"
#include "projects/lessons/lessonlistbox.h"

#include "core/object/messages/dispatch.h"
#include "graphics/rectbar/rectbar.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "ui/patcherview/patcherview.h"

#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/quittask.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systemfont.h"
#include "zov/utils.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// The level number indexes levelheader, levellist, levelbar and k_levelheader alike, so a further
// level needs its header text as well as a larger count here.
constexpr long k_levels = 3;
// A level bar has room for this many segments.
constexpr long k_maxsegments = RECTBAR_MAXUSED;

// Allocated through object_alloc, which runs no C++ constructors, so the vectors are held by
// pointer: lessonbrowser_new creates them and browser_free deletes them. The lesson pointers in
// them are borrowed; the browser never frees a lesson.
struct t_lessonbrowser {
    t_object ob;
    // The lessons that pass the current topic, rewritten in place by browser_filter. The vector
    // itself stays the same until the browser is freed.
    std::vector<t_lesson *> *shown;
    t_object *patcher;
    t_object *view;
    // The view's last known rect. browser_resized reads it afresh while there is a view and
    // otherwise lays out with the stored one.
    t_rect rect;
    t_object *levelheader[k_levels];
    std::vector<t_lesson *> *levellist[k_levels];
    // Holds the object inside the box where there is one, not the box, because notifications name
    // that object as their sender.
    t_object *levelbar[k_levels];
    t_object *topiclabel;
    t_object *topicmenu;
    t_object *lessonlist;
    // Filled from outside through the "ownerpatcherview" attribute; browser_closesidebar does
    // nothing with it while it is null.
    t_object *ownerview;
    // The empty symbol stands for all topics. Symbols are unique per text, so topics are compared
    // by pointer.
    t_symbol *topic;
    juce::Component *bubble; // owned
};

t_class *s_class = nullptr;
const char *const k_levelheader[k_levels] = {"\"Getting Started wth Zov\"", "\"Building Projects\"",
                                             "\"Specialized Topics\""};

t_symbol *S(const char *s)
{
    return gensym(s);
}

void *as_ptr(t_atom_long v)
{
    return reinterpret_cast<void *>(v);
}

void browser_filter(t_lessonbrowser *x)
{
    *x->shown = lessonbrowser_filter(x->topic);
}

// Rebuilds the level's list and then gives its bar one segment per lesson. The list is renewed
// even without a bar, so lessonbrowser_level and the layout still have current data.
void browser_updatelevel(t_lessonbrowser *x, long k)
{
    *x->levellist[k] = lessonbrowser_levellessons(k);
    if (!x->levelbar[k])
        return;
    const long n = static_cast<long>(x->levellist[k]->size());
    // Both limits count: lessons beyond k_maxsegments stay in levellist but get no segment.
    for (long i = 0; i < n && i < k_maxsegments; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%ld", i);
        t_datetime date{};
        long state = 0;
        lesson_status((*x->levellist[k])[static_cast<std::size_t>(i)], &date, &state);
        t_atom a[4];
        atom_setsym(a, S(name));
        // Segments are 16 wide on a pitch of 21, leaving a gap of 5: segment 2 runs from 42 to 58.
        // browser_track repeats this pitch to find a segment's middle, so the two must change
        // together.
        atom_setfloat(a + 1, static_cast<double>(i * 21));
        atom_setfloat(a + 2, static_cast<double>(i * 21 + 16));
        atom_setlong(a + 3, -1);
        object_method_typed(x->levelbar[k], S("addrect"), 4, a, nullptr);
        // The same atom array serves both messages: a[0] still holds the segment's name. Lesson
        // states 0 to 3 are sent as 1 to 4, the same shift browser_getstate applies.
        atom_setlong(a + 1, state + 1);
        object_method_typed(x->levelbar[k], S("set"), 2, a, nullptr);
    }
}

// Sets the patching and the presentation rectangle alike, so the layout holds in either mode, and
// undoes an earlier hide. A null box is skipped, which lets the layout run when a box could not be
// made.
void place(t_object *box, double x, double y, double w, double h)
{
    if (!box)
        return;
    const t_rect r{x, y, w, h};
    jbox_set_patching_rect(box, &r);
    jbox_set_presentation_rect(box, &r);
    jbox_set_hidden(box, 0);
}

void hide(t_object *box)
{
    if (box)
        jbox_set_hidden(box, 1);
}

// The header as its comment shows it, measured in the 14-point system font.
double header_width(t_lessonbrowser *x, long k)
{
    t_object *o = x->levelheader[k] ? jbox_get_object(x->levelheader[k]) : nullptr;
    t_symbol *text = o ? object_attr_getsym(o, S("text")) : nullptr;
    t_symbol *font = systemfontsym();
    const juce::Font f(juce::String::fromUTF8(font ? font->s_name : ""), 14.0f, juce::Font::plain);
    return f.getStringWidthFloat(juce::String::fromUTF8(text ? text->s_name : ""));
}

// Refills the topic menu and reports the number of topics, which browser_resized uses to decide
// whether the menu is shown at all. The count is set even when there is no menu.
void browser_listtopics(t_lessonbrowser *x, long *count)
{
    long n = 0;
    t_symbol **topics = nullptr;
    lesson_gettopics(&n, &topics);
    *count = n;
    if (!x->topicmenu) {
        sysmem_freeptr(topics);
        return;
    }
    object_method_typed(x->topicmenu, S("clear"), 0, nullptr, nullptr);
    t_atom a;
    atom_setsym(&a, S(str_tr("All")));
    object_method_typed(x->topicmenu, S("append"), 1, &a, nullptr);
    // Entry 0 is "All", so topic i sits at menu entry i + 1: a match at i = 1 selects entry 2.
    // With no match, as for the empty topic, "All" is selected.
    long shown = 0;
    for (long i = 0; i < n; ++i) {
        atom_setsym(&a, topics[i]);
        object_method_typed(x->topicmenu, S("append"), 1, &a, nullptr);
        if (topics[i] == x->topic)
            shown = i + 1;
    }
    // The block belongs to this function, so each way out frees it. The symbols it pointed to are
    // not freed with it.
    sysmem_freeptr(topics);
    // Refilling forgets the menu's choice: show the topic the list keeps.
    atom_setlong(&a, shown);
    object_method_typed(x->topicmenu, S("set"), 1, &a, nullptr);
}

// Stacks the panel from the top: a header and bar for each level that has lessons, the topic row
// if there are topics, and the list box in the remaining height. It relies on levellist being
// current, so browser_refresh updates the levels first.
void browser_resized(t_lessonbrowser *x)
{
    if (x->view)
        object_attr_get_rect(x->view, S("rect"), &x->rect);
    const double W = x->rect.width, H = x->rect.height;
    double y = 6;
    for (long k = 0; k < k_levels; ++k) {
        // An empty level is hidden and leaves y alone, so the next level moves up into its place.
        if (x->levellist[k]->empty()) {
            hide(x->levelheader[k]);
            hide(x->levelbar[k]);
            continue;
        }
        place(x->levelheader[k], 15, y, header_width(x, k) + 5, 27);
        place(x->levelbar[k], 20, y + 27, W - 20, 16);
        // Header 27 plus bar 16 plus a gap of 3. With all three levels filled y ends at 6 + 3 * 46
        // = 144, which puts the menu at 167 and the list at 208, or the list at 168 when there are
        // no topics.
        y += 46;
    }
    long topics = 0;
    browser_listtopics(x, &topics);
    double t = y + 24;
    if (topics > 0) {
        place(x->topiclabel, 15, y + 24, 95, 20);
        place(x->topicmenu, 110, y + 23, 150, 20);
        t = y + 64;
    } else {
        hide(x->topiclabel);
        hide(x->topicmenu);
    }
    place(x->lessonlist, 0, t, W, H - t);
}

void browser_refreshlist(t_lessonbrowser *x)
{
    if (!x->lessonlist)
        return;
    object_method(x->lessonlist, S("refresh"));
    jbox_redraw(reinterpret_cast<t_jbox *>(x->lessonlist));
}

void browser_refresh(t_lessonbrowser *x)
{
    for (long k = 0; k < k_levels; ++k)
        browser_updatelevel(x, k);
    browser_resized(x);
    browser_refreshlist(x);
}

// Turns the sender of a bar's message into its level, or -1 for a sender that is none of the bars.
// The null test keeps a missing bar from matching a null sender.
long level_of(t_lessonbrowser *x, void *sender)
{
    for (long k = 0; k < k_levels; ++k)
        if (x->levelbar[k] && x->levelbar[k] == sender)
            return k;
    return -1;
}

// The lesson behind a segment, or null for an index outside the list, including the -1 a bar
// reports when no segment is under the mouse. It does not check k against k_levels; callers pass a
// level from level_of or one they have checked.
t_lesson *level_lesson(t_lessonbrowser *x, long k, t_atom_long i)
{
    if (k < 0 || i < 0 || i >= static_cast<t_atom_long>(x->levellist[k]->size()))
        return nullptr;
    return (*x->levellist[k])[static_cast<std::size_t>(i)];
}

// Clearing the pointer after the free lets this be called again at any time, as browser_track and
// browser_free do.
void browser_hidebubble(t_lessonbrowser *x)
{
    lessonbubble_free(x->bubble);
    x->bubble = nullptr;
}

// The bubble below the index-th segment of the level's bar.
void browser_track(t_lessonbrowser *x, t_object *view, long k, t_atom_long index, t_lesson *l)
{
    browser_hidebubble(x);
    t_rect bar{};
    jbox_get_patching_rect(x->levelbar[k], &bar);
    long sx = 0, sy = 0;
    // The middle of the segment at the bar's lower edge: index 2 gives 2 * 21 + 8 = 50 from the
    // bar's left, halfway between 42 and 58. The point is in canvas coordinates, so the view has
    // to convert it; without that method the bubble is placed at 0, 0.
    const double cx = bar.x + static_cast<double>(index) * 21 + 8, cy = bar.y + bar.height;
    typedef void (*fn_canvastoscreen)(t_object *, double, double, long *, long *);
    if (method m = view ? zgetfn(view, S("canvastoscreen")) : nullptr)
        fn_cast<fn_canvastoscreen>(m)(view, cx, cy, &sx, &sy);
    x->bubble = lessonbubble_show(l, static_cast<int>(sx), static_cast<int>(sy));
}

// Everything the browser attached to reports here: the headmaster, its patcher and view, the bars
// and the topic menu. Senders are compared with the stored pointers, so those must be the very
// objects that were registered.
void browser_notify(t_lessonbrowser *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (msg == S("lesson_status_changed")) {
        browser_filter(x);
        browser_refresh(x);
    } else if (msg == _sym_free && sender && sender == x->patcher) {
        // The patcher is already being freed, so the browser lets go of it and the view and clears
        // both pointers before freeing itself. Otherwise browser_free would free the patcher a
        // second time. Nothing may use x after the object_free.
        object_detach_byptr(x, x->patcher);
        if (x->view)
            object_detach_byptr(x, x->view);
        x->patcher = x->view = nullptr;
        object_free(x);
    } else if (msg == _sym_attr_modified && sender && sender == x->view) {
        t_symbol *name = static_cast<t_symbol *>(object_method(data, _sym_getname));
        if (name == S("rect") || name == S("visible"))
            browser_resized(x);
        // Becoming visible renews the filtered list, while being hidden only repeats the layout.
        if (name == S("visible") && object_attr_getlong(x->view, S("visible"))) {
            browser_filter(x);
            browser_refreshlist(x);
        }
    } else if (msg == S("modified") && sender && sender == x->topicmenu) {
        t_symbol *name = object_attr_getsym(x->topicmenu, S("activename"));
        // The menu's first entry is recognised by its translated text, the same str_tr("All") that
        // browser_listtopics appended. It becomes the empty topic, as does a menu with no active
        // name.
        if (!name || std::strcmp(str_tr("All"), name->s_name) == 0)
            name = S("");
        x->topic = name;
        browser_filter(x);
        browser_refreshlist(x);
    } else if (msg == S("rectbar_track")) {
        const long k = level_of(x, sender);
        if (k < 0)
            return;
        const t_atom_long i = object_attr_getlong(x->levelbar[k], S("mouseover"));
        // Only -1 takes the bubble away. For a track message the data is the view in which the
        // mouse moved, needed to place the bubble on the screen.
        if (i == -1)
            browser_hidebubble(x);
        else if (t_lesson *l = level_lesson(x, k, i))
            browser_track(x, static_cast<t_object *>(data), k, i, l);
    } else if (msg == S("rectbar_click")) {
        const long k = level_of(x, sender);
        if (k >= 0)
            if (t_lesson *l = level_lesson(x, k, object_attr_getlong(x->levelbar[k], S("mouseover"))))
                lesson_show(l);
    }
}

// Answers with a small integer carried in a pointer, not with an address: the lesson's state plus
// one. A bad level or index gives 1, the same as a lesson that has not been started.
void *browser_getstate(t_lessonbrowser *x, t_atom_long level, t_atom_long index)
{
    if (level < 0 || level >= k_levels)
        return as_ptr(1);
    t_lesson *l = level_lesson(x, static_cast<long>(level), index);
    if (!l)
        return as_ptr(1);
    t_datetime date{};
    long state = 0;
    lesson_status(l, &date, &state);
    return as_ptr(state + 1);
}

t_object *box_object(t_object *box)
{
    return box ? jbox_get_object(box) : nullptr;
}

// A label of the panel: a "comment" in the 14-point system font. The text
// is message text: the header texts are quoted to stay one word, and the
// comment shows the word without its quotes.
t_object *make_label(t_lessonbrowser *x, const juce::String &text)
{
    t_object *box = newobject_sprintf(x->patcher, "@zovclass comment @patching_rect -100 -100 1 1 @fontsize 14");
    if (t_object *o = box_object(box)) {
        long ac = 0;
        t_atom *av = nullptr;
        // The parsed atoms are allocated here and freed once "set" has been sent. Without quotes,
        // a header of two words would arrive as two atoms.
        atom_setparse(&ac, &av, text.toRawUTF8());
        object_method_typed(o, S("set"), ac, av, nullptr);
        sysmem_freeptr(av);
        if (t_symbol *font = systemfontsym())
            object_attr_setsym(o, S("fontname"), font);
        jcolor_linkcolor(o, S("zovwindow_posttext"), S("textcolor"));
    }
    return box;
}

// The panel: its patcher with the level headers and bars and the list box;
// the browser hears the bars' clicks and tracks.
void browser_makepanel(t_lessonbrowser *x)
{
    t_jrgba bg{0.2, 0.2, 0.2, 1};
    jcolor_getcolor(S("browser_background"), &bg, nullptr);
    t_dictionary *d = dictionary_sprintf("@defrect 600 100 300 600 @title Lessons @bgcolor %.6f %.6f %.6f %.6f "
                                         "@presentation 0 @noedit 1 @toolbarid lessonbrowser",
                                         bg.red, bg.green, bg.blue, bg.alpha);
    t_atom a;
    atom_setobj(&a, d);
    x->patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 1, &a));
    // The atom only lends the dictionary to the constructor, so it is freed here whether or not a
    // patcher was made.
    object_free(d);
    if (!x->patcher)
        return;
    jpatcher_set_locked(x->patcher, 1);
    object_attr_setlong(x->patcher, S("enablehscroll"), 0);
    object_attr_setlong(x->patcher, S("enablevscroll"), 0);
    // From here the patcher's freeing reaches browser_notify, which then frees the browser: the
    // panel's life decides the browser's.
    object_attach_byptr_register(x, x->patcher, _sym_nobox);
    for (long k = 0; k < k_levels; ++k) {
        x->levelheader[k] = make_label(x, juce::String::fromUTF8(str_tr(k_levelheader[k])));
        // Boxes start outside the visible area at -100, -100 and stay there until browser_resized
        // places them.
        x->levelbar[k] = newobject_sprintf(x->patcher, "@zovclass rectbar @patching_rect -100 -100 1 16 @id %ld", k);
        if (t_object *o = box_object(x->levelbar[k])) {
            object_attr_setobj(o, S("statesupplier"), &x->ob);
            object_attach_byptr_register(x, o, _sym_nobox);
            // Registration was on the inner object, so that is what level_of must compare with the
            // sender. The topic menu below is swapped for the same reason.
            x->levelbar[k] = o;
        }
    }
    x->topiclabel = make_label(x, juce::String::fromUTF8(str_tr("Topic")));
    x->topicmenu = newobject_sprintf(x->patcher, "@zovclass umenu @patching_rect -100 -100 1 20 @fontsize 12");
    if (t_object *o = box_object(x->topicmenu)) {
        if (t_symbol *font = systemfontsym())
            object_attr_setsym(o, S("fontname"), font);
        object_attach_byptr_register(x, o, _sym_nobox);
        x->topicmenu = o;
    }
    x->lessonlist = newobject_sprintf(x->patcher, "@zovclass lessonlist @patching_rect 0 0 100 100");
    if (t_object *o = box_object(x->lessonlist)) {
        object_attr_setobj(o, S("browser"), &x->ob);
        x->lessonlist = o;
    }
}

// Keeps one view at a time: an earlier view is detached but not freed. The new one is attached
// before the refresh, which reads its rect to lay out the panel. Null when there is no patcher or
// the view cannot be made.
void *browser_makepatcherview(t_lessonbrowser *x, t_symbol *)
{
    if (x->view) {
        object_detach_byptr(x, x->view);
        x->view = nullptr;
    }
    if (!x->patcher)
        return nullptr;
    x->view = patcherview_new_of(x->patcher, true);
    if (!x->view)
        return nullptr;
    object_attach_byptr_register(x, x->view, _sym_nobox);
    object_attr_setobj(x->view, S("owner"), &x->ob);
    browser_refresh(x);
    return x->view;
}

long browser_updatecommand(t_lessonbrowser *x, t_symbol *command, long *enabled)
{
    if (enabled)
        *enabled = 1;
    return object_commandenabled(x, command);
}

long always(t_lessonbrowser *, t_symbol *)
{
    return 1;
}

long browser_closesidebar(t_lessonbrowser *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (x->ownerview)
        object_method(x->ownerview, S("closesidebar"));
    return 1;
}

// The package manager's search for lessons; the browser window keeps itself.
long browser_searchlessons(t_lessonbrowser *, t_symbol *, long, t_atom *, t_atom *)
{
    // The class is looked up first, so without a registered "unibrowser" the command does nothing
    // yet still returns 1.
    if (class_findbyname(_sym_nobox, S("unibrowser")))
        object_new(_sym_nobox, S("unibrowser"), S("#store/search/categories%3Alessons"), S("pman"));
    return 1;
}

// Commands the side bar sends every panel; these have nothing to do.
long browser_ignorecommand(t_lessonbrowser *, t_symbol *, long, t_atom *, t_atom *)
{
    return 0;
}

// Serves two routes. When the patcher's freeing led here, x->patcher is already null and only the
// lists and bubble remain; otherwise the browser must take its panel down itself.
void browser_free(t_lessonbrowser *x)
{
    object_detach_byptr(x, lesson_getheadmaster());
    browser_hidebubble(x);
    // Freed while its panel lives (its view could not be made): the panel
    // goes too, no longer telling the browser.
    if (t_object *panel = x->patcher) {
        // Cleared and detached before the free, so that the panel's own free notice cannot come
        // back to browser_notify and free the browser again.
        x->patcher = nullptr;
        if (x->view)
            object_detach_byptr(x, x->view);
        x->view = nullptr;
        object_detach_byptr(x, panel);
        object_free(panel);
    }
    delete x->shown;
    for (auto *&list : x->levellist)
        delete list;
}

void cleanup_at_quit()
{
    lessonbrowserglobal_cleanup();
}

} // namespace

t_object *lessonbrowser_new(void)
{
    if (!s_class)
        return nullptr;
    // The lessons are searched for only while none are known, so later browsers share the first
    // one's result.
    if (lessonbrowser_lessons().empty())
        lessonbrowser_findlessons();
    auto *x = static_cast<t_lessonbrowser *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->shown = new std::vector<t_lesson *>(lessonbrowser_filter(nullptr));
    for (auto *&list : x->levellist)
        list = new std::vector<t_lesson *>();
    x->topic = S("");
    x->bubble = nullptr;
    for (long k = 0; k < k_levels; ++k)
        *x->levellist[k] = lessonbrowser_levellessons(k);
    // Attached last: a status change makes browser_notify write through shown and levellist, which
    // must exist by then.
    object_attach_byptr_register(x, lesson_getheadmaster(), _sym_nobox);
    return &x->ob;
}

// The browser is returned even if its patcher could not be made; browser_makepatcherview then
// answers null.
t_object *lessonbrowser_newpanel(void)
{
    t_object *o = lessonbrowser_new();
    if (o)
        browser_makepanel(reinterpret_cast<t_lessonbrowser *>(o));
    return o;
}

// Returns the browser's own vector, not a copy. The caller must not delete it, and its contents
// change with the next filter.
const std::vector<t_lesson *> *lessonbrowser_shown(t_object *browser)
{
    return browser && object_class(browser) == s_class ? reinterpret_cast<t_lessonbrowser *>(browser)->shown
                                                      : nullptr;
}

const std::vector<t_lesson *> *lessonbrowser_level(t_object *browser, long level)
{
    if (!browser || level < 0 || level >= k_levels)
        return nullptr;
    return reinterpret_cast<t_lessonbrowser *>(browser)->levellist[level];
}

// May be called repeatedly; only the first call registers the class. Until then s_class is null
// and lessonbrowser_new returns null.
extern "C" void lessonbrowser_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("lessonbrowser", nullptr, fn_cast<method>(browser_free), sizeof(t_lessonbrowser),
                           nullptr, 0);
    class_addmethod(c, fn_cast<method>(browser_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(browser_updatecommand), "updatecommand", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(browser_getstate), "getstate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(browser_refresh), "refresh", 0);
    class_addcommand(c, fn_cast<method>(browser_closesidebar), fn_cast<method>(always), nullptr, "closesidebar");
    class_addcommand(c, fn_cast<method>(browser_searchlessons), fn_cast<method>(always), nullptr, "searchlessons");
    for (const char *command : {"sidebarsearchbarenabler", "titleenabler"})
        class_addcommand(c, fn_cast<method>(browser_ignorecommand), fn_cast<method>(always), nullptr, command);
    class_addmethod(c, fn_cast<method>(browser_makepatcherview), "makepatcherview", ATOM_PRIVATE, 0);
    // These attributes read and write the struct's fields directly by offset, so changing a
    // field's type means changing its attribute too.
    class_addattr(c, attr_offset_new("view", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_lessonbrowser, view))));
    class_addattr(c, attr_offset_new("ownerpatcherview", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_lessonbrowser, ownerview))));
    class_register(_sym_nobox, c);
    s_class = c;
    lessonlist_initclass();
    quittask_install(fn_cast<method>(cleanup_at_quit), nullptr);
}
