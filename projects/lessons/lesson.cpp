/*
 * Reads lesson files into t_lesson objects, indexes them by topic and opens the patcher a lesson
 * is worked in. lesson_open reads the dictionary and lesson_fromdictionary spreads it over the
 * fields, the topic index and the steps; when asked to show, lesson_show then records a calendar
 * event, sends a notice through the headmaster object and builds the work patcher. Progress is not
 * stored in the lesson: lesson_status derives it from workpatcher and a calendar search. The topic
 * index and the opened list hold plain pointers, so lesson_free_object has to take a lesson out of
 * both.
 */
#include "projects/lessons/lesson.h"

#include "projects/calendar/calendar.h"
#include "projects/lessons/lessonwindow.h"

#include "core/object/messages/dispatch.h"
#include "graphics/draw/desktop_state.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/loader.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

t_class *s_lesson_class = nullptr;
t_class *s_headmaster_class = nullptr;
// Has no data of its own. lesson_notifychanged sends its notices through it, so a listener
// attaches to this one object instead of to every lesson.
t_object *s_headmaster = nullptr;
// A width of 0 means not measured yet; measure_display then tries again at the next call.
t_rect s_lesson_displayrect = {};
long s_lesson_drawerwidth = 0;

// The desktop's work area, measured when a lesson first needs it: the
// headless program has no desktop, and asking for one would open a display.
void measure_display()
{
    if (s_lesson_displayrect.width > 0 || !jgraphics_desktop_running())
        return;
    jmonitor_getdisplayrect(1, 0, &s_lesson_displayrect);
    // 38 percent of the display width, cut to a whole number and capped at 500: a width of 1280
    // gives 486, and 1920 would give 729 and so becomes 500.
    s_lesson_drawerwidth = std::min(500L, static_cast<long>(0.38 * s_lesson_displayrect.width));
}

template <typename F>
method M(F f)
{
    return fn_cast<method>(f);
}

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Topic -> the lessons that list it, in reading order. The index does not
// own them: a lesson leaves every list as it is freed.
std::vector<std::pair<t_symbol *, std::vector<t_lesson *>>> &topics()
{
    static std::vector<std::pair<t_symbol *, std::vector<t_lesson *>>> index;
    return index;
}

// The pointer returned leads into the index and is good only until a new topic is added, which may
// move all the lists; use it at once. Without make, an unknown topic gives null and the index
// stays unchanged.
std::vector<t_lesson *> *topic_list(t_symbol *topic, bool make)
{
    for (auto &[name, lessons] : topics())
        if (name == topic)
            return &lessons;
    if (!make)
        return nullptr;
    topics().emplace_back(topic, std::vector<t_lesson *>{});
    return &topics().back().second;
}

// Lessons opened and shown from a menu, a recent item, a drop or
// "openlesson": kept for the rest of the run, so the list is never
// destroyed (a lesson freed at exit would find it gone).
std::vector<t_lesson *> &opened()
{
    static auto *lessons = new std::vector<t_lesson *>;
    return *lessons;
}

// Removes every occurrence, as a lesson naming a topic twice is listed twice. A list that becomes
// empty keeps its topic entry, which is why lesson_gettopics skips empty ones.
void topics_forget(t_lesson *x)
{
    for (auto &entry : topics())
        entry.second.erase(std::remove(entry.second.begin(), entry.second.end(), x), entry.second.end());
}

void *lesson_new_object()
{
    auto *x = static_cast<t_lesson *>(object_alloc(s_lesson_class));
    if (!x)
        return nullptr;
    // The C++ members are held by pointer because object_alloc runs no constructors;
    // lesson_free_object deletes them.
    x->steps = new std::vector<t_lessonstep>;
    x->description = new std::string;
    // Empty symbols instead of null, so s_name can be read even if the file lacks these entries.
    x->filename = x->id = x->title = x->movie = x->htmlfolder = x->htmlintro = S("");
    return x;
}

// Leaves both lists first, so that neither holds a pointer to a freed lesson, then undoes the two
// attachments made by lesson_makeworkpatcher. The work patcher itself is not freed and stays open.
void lesson_free_object(t_lesson *x)
{
    topics_forget(x);
    std::erase(opened(), x);
    if (x->workview)
        object_detach_byptr(x, x->workview);
    if (x->workpatcher)
        object_detach_byptr(x, x->workpatcher);
    delete x->steps;
    delete x->description;
    x->steps = nullptr;
    x->description = nullptr;
}

void *headmaster_new_object()
{
    return object_alloc(s_headmaster_class);
}

t_dictionary *sub_dictionary(t_dictionary *d, const char *key)
{
    t_object *o = nullptr;
    // The class is checked before the cast, so an entry holding some other object counts as
    // missing.
    if (dictionary_getdictionary(d, S(key), &o) != ERR_NONE || !o ||
        !object_classname_compare(o, S("dictionary")))
        return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}

// A null dictionary, a missing key and an unreadable entry all give empty text. The result is a
// copy, so it outlives the dictionary.
std::string text_of(t_dictionary *d, const char *key)
{
    const char *s = nullptr;
    if (!d || dictionary_getstring(d, S(key), &s) != ERR_NONE || !s)
        return "";
    return s;
}

// A symbol member, or `none` when absent.
t_symbol *symbol_of(t_dictionary *d, const char *key, t_symbol *none)
{
    // Only a missing key gives none. A key that is present but not readable as a string gives the
    // empty symbol, so callers that pass null for none can still get an empty name.
    if (!d || !dictionary_hasentry(d, S(key)))
        return none;
    return S(text_of(d, key).c_str());
}

// Floats are cut toward zero, so 12.9 gives 12; a missing entry or one of another type gives 0.
long long_of(t_dictionary *d, const char *key)
{
    t_atom a;
    if (!d || dictionary_getatom(d, S(key), &a) != ERR_NONE)
        return 0;
    if (atom_gettype(&a) == ATOM_LONG)
        return static_cast<long>(atom_getlong(&a));
    if (atom_gettype(&a) == ATOM_FLOAT)
        return static_cast<long>(atom_getfloat(&a));
    return 0;
}

long level_of(const std::string &name)
{
    if (name == "intermediate")
        return 1;
    if (name == "advanced")
        return 2;
    // Any other name, also a missing one, counts as the lowest level.
    return 0;
}

// Rebuilds the steps from the file's list; x->hasmovie must be set before, as it decides whether
// names are read. A step without a stop ends where the next one starts, and the last gets -1:
// starts of 0:00 and 0:30 with no stops give 0 to 30000 and 30000 to -1.
void read_steps(t_lesson *x, t_dictionary *d)
{
    long ac = 0;
    t_atom *av = nullptr;
    x->steps->clear();
    if (dictionary_getatoms(d, S("steps"), &ac, &av) != ERR_NONE)
        ac = 0;
    // Filtered first, so that a stray atom in the list does not come between a step and the one
    // whose start ends it.
    std::vector<t_dictionary *> steps;
    for (long i = 0; i < ac; ++i)
        if (atom_gettype(av + i) == ATOM_OBJECT && object_classname_compare(atom_getobj(av + i), S("dictionary")))
            steps.push_back(static_cast<t_dictionary *>(atom_getobj(av + i)));
    for (size_t i = 0; i < steps.size(); ++i) {
        t_lessonstep s{};
        s.start = lesson_gettime(steps[i], S("start"));
        if (dictionary_hasentry(steps[i], S("stop")))
            s.stop = lesson_gettime(steps[i], S("stop"));
        else
            s.stop = i + 1 < steps.size() ? lesson_gettime(steps[i + 1], S("start")) : -1;
        s.description = text_of(steps[i], "description");
        s.comment = text_of(steps[i], "comment");
        s.name = x->hasmovie ? S("") : S(text_of(steps[i], "name").c_str());
        x->steps->push_back(std::move(s));
    }
    x->stepcount = static_cast<long>(x->steps->size());
}

} // namespace

extern "C" {

void lesson_initclass(void)
{
    if (s_lesson_class)
        return;
    s_lesson_class = class_new("lesson", M(lesson_new_object), M(lesson_free_object), sizeof(t_lesson), nullptr, 0);
    class_register(S("nobox"), s_lesson_class);
    s_headmaster_class = class_new("headmaster", M(headmaster_new_object), nullptr, sizeof(t_object), nullptr, 0);
    class_register(S("nobox"), s_headmaster_class);
    s_headmaster = static_cast<t_object *>(object_new(S("nobox"), S("headmaster")));
    // Registered under a unique name, as object_notify reaches only listeners attached to a
    // registered object.
    object_register(S("nobox"), symbol_unique(), s_headmaster);
}

// Returns null, with an error posted, if the file cannot be read. A lesson opened with show is
// also kept in opened(); without it the caller holds the only reference besides the topic index.
t_lesson *lesson_open(const char *filename, short path, long show)
{
    if (!s_lesson_class)
        lesson_initclass();
    t_dictionary *d = nullptr;
    if (!filename || dictionary_read(filename, path, &d) != ERR_NONE || !d) {
        object_error(nullptr, "lesson %s: can't open", filename ? filename : "");
        return nullptr;
    }
    auto *x = static_cast<t_lesson *>(object_new(S("nobox"), S("lesson")));
    if (!x) {
        object_free(d);
        return nullptr;
    }
    // File name and path are set before lesson_show, which builds the calendar event's pathname
    // from them.
    x->filename = S(filename);
    x->path = path;
    lesson_fromdictionary(x, d);
    object_free(d);
    if (show) {
        opened().push_back(x);
        lesson_show(x);
    }
    return x;
}

// A missing section leaves its fields as they were. The caller keeps d and may free it afterwards,
// since the fields hold symbols, numbers and copied text.
void lesson_fromdictionary(t_lesson *x, t_dictionary *d)
{
    if (t_dictionary *meta = sub_dictionary(d, "metadata")) {
        x->title = symbol_of(meta, "title", S(""));
        x->estimatedtime = long_of(meta, "estimated_time");
        *x->description = text_of(meta, "description");
        x->level = level_of(text_of(meta, "level"));
        x->sequence = long_of(meta, "sequence");
        long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(meta, S("topics"), &ac, &av) == ERR_NONE)
            lesson_addtopics(x, ac, av);
        x->id = symbol_of(meta, "id", S(""));
        x->minwidth = long_of(meta, "minwidth");
        x->maxwidth = long_of(meta, "maxwidth");
    }
    if (t_dictionary *files = sub_dictionary(d, "files")) {
        // Null stands for no such file here, while the movie and html names fall back to the empty
        // symbol.
        x->startpatcher = symbol_of(files, "start_patcher", nullptr);
        x->endpatcher = symbol_of(files, "end_patcher", nullptr);
        x->movie = symbol_of(files, "movie", S(""));
        x->coverimage = symbol_of(files, "coverimage", nullptr);
        x->htmlfolder = symbol_of(files, "html", S(""));
        x->htmlintro = symbol_of(files, "htmlintro", S(""));
    }
    // Has to come after the files section and before read_steps, which leaves step names empty
    // when there is a movie.
    x->hasmovie = x->movie && x->movie->s_name[0];
    read_steps(x, d);
}

// A lesson that already has a work patcher is only brought up again, so no second calendar event
// is recorded for it.
void lesson_show(t_lesson *x)
{
    if (x->workpatcher) {
        object_method(x->workpatcher, S("vis"));
        return;
    }
    calendar_addevent(lesson_pathname(x).c_str(), x->title->s_name, S("lesson"), S("lesson"));
    lesson_notifychanged(x);
    lesson_makeworkpatcher(x);
}

// Returns early, leaving workpatcher null, when the lesson names no start patcher or it fails to
// load; the next lesson_show then tries again.
void lesson_makeworkpatcher(t_lesson *x)
{
    if (!x->startpatcher)
        return;
    char name[512];
    // nameload gets a local buffer instead of the symbol's own text, which every user of the
    // symbol shares. Names over 511 characters are cut.
    std::snprintf(name, sizeof name, "%s", x->startpatcher->s_name);
    t_atom args[10];
    crosshatch(args);
    auto *patcher = static_cast<t_object *>(nameload(name, 10, args, 0));
    if (!patcher)
        return;
    object_attr_setsym(patcher, S("lesson"), x->filename);
    // Renamed, unlocked and given its rectangle before it is made visible.
    lesson_makeuntitled(x, patcher);
    object_method(patcher, S("vis"));
    t_object *view = jpatcher_get_firstview(patcher);
    if (view) {
        x->window = lessonwindow_new(x, view);
        t_rect r = {};
        object_attr_get_rect(view, S("rect"), &r);
        measure_display();
        const long spare = static_cast<long>(s_lesson_displayrect.width - r.width);
        long drawer = s_lesson_drawerwidth;
        if (x->minwidth && x->minwidth > spare) {
            r.width = static_cast<double>(x->minwidth - spare);
            object_attr_set_rect(view, S("rect"), &r);
            drawer = x->minwidth;
        }
        // Zero, which long_of also gives for a missing entry, means that no maximum is set.
        if (x->maxwidth && x->maxwidth < spare)
            drawer = x->maxwidth;
        // The width goes in before the drawer is opened, so that it opens at that size.
        object_attr_setlong(view, S("drawerwidth"), drawer);
        if (x->window)
            object_method(view, S("opendrawerwithpatcherview"), object_attr_getobj(x->window, S("view")));
        x->workview = view;
        object_attach_byptr_register(x, view, S("nobox"));
    }
    object_attach_byptr_register(x, patcher, S("nobox"));
    // lesson_show and lesson_status both test this pointer: from here on the lesson counts as in
    // progress.
    x->workpatcher = patcher;
}

// Turns the loaded start patcher into a fresh untitled one: without a file name a save does not go
// to the start patcher's file, and with dirty cleared the renaming does not count as an edit.
void lesson_makeuntitled(t_lesson *x, t_object *patcher)
{
    object_method(patcher, S("filename"), S(""));
    char name[1024];
    std::snprintf(name, sizeof name, "%s %s", str_tr("lesson"), x->title->s_name);
    object_attr_setsym(patcher, S("name"), S(name));
    object_attr_setlong(patcher, S("dirty"), 0);
    object_attr_setlong(patcher, S("locked"), 0);
    measure_display();
    // 64 less than the work area each way: 1440 by 900 gives 1376 by 836.
    t_rect r = {0, 0, s_lesson_displayrect.width - 64, s_lesson_displayrect.height - 64};
    object_attr_set_rect(patcher, S("defrect"), &r);
    object_method(patcher, S("includetoolbaritem"), S("audiomute"));
}

// True means that a calendar record was found, so date is of use only then; an open work patcher
// decides the state without a search and answers false.
bool lesson_status(t_lesson *x, t_datetime *date, long *state)
{
    if (x->workpatcher) {
        *state = LESSON_INPROGRESS;
        return false;
    }
    // Goes in as the kind wanted and is read afterwards as the kind found. Null counts as no
    // record, and any kind but completed_lesson counts as started.
    t_symbol *kind = S("completed_lesson");
    calendar_search(x->filename->s_name, S("lesson"), CALENDAR_SEARCH_WANTKIND, date, &kind);
    if (kind) {
        *state = kind == S("completed_lesson") ? LESSON_COMPLETED : LESSON_STARTED;
        return true;
    }
    *state = LESSON_NOTSTARTED;
    return false;
}

void lesson_colorforstate(long state, t_jrgba *color)
{
    // Kept for lessons not started and for any state not listed below.
    const char *name = "lesson_todo";
    if (state == LESSON_STARTED)
        name = "lesson_step_circle";
    else if (state == LESSON_COMPLETED)
        name = "calendar_success";
    else if (state == LESSON_INPROGRESS)
        name = "lesson_inprogress";
    jcolor_getcolor(S(name), color, nullptr);
}

// Times are in milliseconds. Numbers are taken as they are, while symbols are read as
// minutes:seconds:hundredths, so 1:30:50 gives 60000 + 30000 + 500 = 90500. A missing or
// unreadable entry gives 0, the same as a time of zero.
double lesson_gettime(t_dictionary *d, t_symbol *key)
{
    t_atom a;
    if (!d || dictionary_getatom(d, key, &a) != ERR_NONE)
        return 0;
    if (atom_gettype(&a) == ATOM_LONG)
        return static_cast<double>(atom_getlong(&a));
    if (atom_gettype(&a) == ATOM_FLOAT)
        return atom_getfloat(&a);
    if (atom_gettype(&a) != ATOM_SYMBOL)
        return 0;
    int minutes = 0, seconds = 0, hundredths = 0;
    // One field is enough and the rest stay 0, so a symbol of 2 means two minutes, 120000. The sum
    // below is made in unsigned numbers because large fields then wrap instead of overflowing a
    // signed int.
    if (std::sscanf(atom_getsym(&a)->s_name, "%d:%d:%d", &minutes, &seconds, &hundredths) < 1)
        return 0;
    // In 32-bit integers, as the file format counts.
    const int32_t ms = static_cast<int32_t>(static_cast<uint32_t>(minutes) * 60000u +
                                            static_cast<uint32_t>(seconds) * 1000u +
                                            static_cast<uint32_t>(hundredths) * 10u);
    return ms;
}

// Appends, so the lessons of a topic stay in the order they were read. Atoms that are not symbols
// are skipped.
void lesson_addtopics(t_lesson *x, long argc, t_atom *argv)
{
    for (long i = 0; i < argc; ++i)
        if (atom_gettype(argv + i) == ATOM_SYMBOL)
            topic_list(atom_getsym(argv + i), true)->push_back(x);
}

// Hands out a sorted array that the caller must free with sysmem_freeptr, or null with a count of
// 0 when no topic has a lesson.
void lesson_gettopics(long *count, t_symbol ***out)
{
    *count = 0;
    *out = nullptr;
    long n = 0;
    // Counted by the same test as the filling loop below, so the array has exactly the size
    // needed.
    for (const auto &entry : topics())
        n += entry.second.empty() ? 0 : 1;
    if (!n)
        return;
    auto **syms = static_cast<t_symbol **>(sysmem_newptr(static_cast<long>(sizeof(t_symbol *)) * n));
    long i = 0;
    for (const auto &entry : topics())
        if (!entry.second.empty())
            syms[i++] = entry.first;
    symbolarray_sort(n, syms);
    *count = n;
    *out = syms;
}

// Looks up without make, so asking about an unknown topic does not add it.
bool lesson_hastopic(t_lesson *x, t_symbol *topic)
{
    const std::vector<t_lesson *> *l = topic_list(topic, false);
    return l && std::find(l->begin(), l->end(), x) != l->end();
}

t_object *lesson_getheadmaster(void)
{
    return s_headmaster;
}

void lesson_notifychanged(t_lesson *x)
{
    // Null until lesson_initclass has run; a change before that is not announced.
    if (s_headmaster)
        object_notify(s_headmaster, S("lesson_status_changed"), x);
}

// Stays 0 as long as no desktop is running.
long lesson_drawerwidth(void)
{
    measure_display();
    return s_lesson_drawerwidth;
}

}

// A copy, so the index may change while the caller walks through the lessons.
std::vector<t_lesson *> lesson_topiclessons(t_symbol *topic)
{
    const std::vector<t_lesson *> *l = topic_list(topic, false);
    return l ? *l : std::vector<t_lesson *>{};
}

// Empty if no full path can be made from the file name and path.
std::string lesson_pathname(const t_lesson *x)
{
    char name[MAX_PATH_CHARS] = "";
    if (path_topathname(x->path, x->filename->s_name, name) != 0)
        return "";
    return name;
}
