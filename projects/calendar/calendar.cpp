/*
 * Keeps an in-memory record of which files were used on which day and mirrors it to a JSON file.
 * Events come from calendar_addevent or, at opening, from the file through
 * calendar_fromdictionary; both fill one map from date text to that day's events.
 * calendar_autosave writes the whole map back after an addition. Queries turn a date or a range
 * name into map keys and look the days up. Times are universal in memory and local in the file,
 * converted on the way in and out. Without an open calendar, queries find nothing, while
 * calendar_addevent tries to open one itself.
 */
#include "projects/calendar/calendar.h"

#include "projects/calendar/calendarwindow.h"
#include "projects/calendar/saveastemplate.h"

#include "app/services/recent_items.h"
#include "core/path/files/fileformat.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/fileformat.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using day_list = std::vector<std::unique_ptr<t_datedevent>>;

// Days keyed by their date text: the map's order is the date order.
struct t_calendar {
    t_object ob;
    // Held by pointer because object_alloc hands out raw memory and runs no C++ constructors:
    // calendar_new_object creates the map and calendar_free_object deletes it.
    std::map<std::string, day_list> *events;
    // Set when an event is added and cleared by calendar_autosave, which does nothing while it is
    // 0.
    char modified;
};

// Which days a range names: `count` days from `first` days back.
struct range_days {
    const char *name;
    int first;
    int count;
};

// Offsets count back from today: "last2weeks" covers the days 7 to 13 back and "last30days" the
// days 14 to 29 back, so neither includes the most recent week.
constexpr range_days k_ranges[] = {
    {"today", 0, 1},       {"yesterday", 1, 1},  {"2daysago", 2, 1}, {"3daysago", 3, 1},
    {"4daysago", 4, 1},    {"5daysago", 5, 1},   {"6daysago", 6, 1}, {"7daysago", 7, 1},
    {"last2weeks", 7, 7},  {"last30days", 14, 16},
};
constexpr size_t k_rangecount = sizeof k_ranges / sizeof k_ranges[0];

const char *const k_filename = "zovcalendar.json";
constexpr int64_t k_day = 86400;

t_class *s_class = nullptr;
// The one calendar that queries consult. calendar_open sets it, and freeing the object clears it.
t_calendar *s_calendar_instance = nullptr;
// True only while the file is being turned into events; calendar_addevent then skips its save, so
// a half-read calendar cannot overwrite the file.
bool s_calendar_reading = false;
// A fixed "now" in seconds; 0 means the system clock is used.
uint64_t s_now = 0;
// Runs parallel to k_ranges: the symbol at index i is the name of range i.
t_symbol *s_rangesyms[k_rangecount] = {};
t_symbol *s_completed = nullptr;

template <typename F>
method M(F f)
{
    return fn_cast<method>(f);
}

// Accepts only the current calendar, compared by address. Null, another object or a calendar
// already closed gives null, and the range queries then report nothing.
t_calendar *as_calendar(t_object *x)
{
    return x && s_calendar_instance && x == &s_calendar_instance->ob ? s_calendar_instance : nullptr;
}

void intern_symbols()
{
    // s_completed is assigned last and so marks the whole set as done; later calls return here.
    if (s_completed)
        return;
    for (size_t i = 0; i < k_rangecount; ++i)
        s_rangesyms[i] = gensym(k_ranges[i].name);
    s_completed = gensym("completed_lesson");
}

// Compares symbols by address, which works because gensym returns the same symbol for the same
// text. An unknown name gives null.
const range_days *range_of(t_symbol *name)
{
    intern_symbols();
    for (size_t i = 0; i < k_rangecount; ++i)
        if (s_rangesyms[i] == name)
            return &k_ranges[i];
    return nullptr;
}

std::string key_of(long year, long month, long day)
{
    char key[32];
    // Month and day are padded to two digits so that text order is date order: "2021-03-09" sorts
    // before "2021-10-01", which "2021-3-9" would not.
    std::snprintf(key, sizeof key, "%ld-%02ld-%02ld", year, month, day);
    return key;
}

std::string key_of(const t_datetime &d)
{
    return key_of(d.year, d.month, d.day);
}

short preferences_folder(short create)
{
    short folder = 0;
    // Folder 0 stands for failure, whether the call failed or gave no folder. A nonzero create
    // asks for the folder to be made.
    if (preferences_path("", create, &folder) != 0 || !folder)
        return 0;
    return folder;
}

// The local time of noon of the day a key names.
int64_t noon_of_key(const std::string &key)
{
    t_datetime d{};
    // The parts are read from fixed positions, as key_of writes them. The length tests matter
    // because substr throws when its start lies past the end of a short key; a missing month or
    // day becomes 0.
    d.year = static_cast<uint32_t>(std::atoi(key.substr(0, 4).c_str()));
    d.month = static_cast<uint32_t>(key.size() >= 7 ? std::atoi(key.substr(5, 2).c_str()) : 0);
    d.day = static_cast<uint32_t>(key.size() >= 10 ? std::atoi(key.substr(8, 2).c_str()) : 0);
    d.hour = 12;
    // Given in local seconds, the same scale as the times in the file, so event_fromdictionary can
    // convert either with one call.
    return static_cast<int64_t>(systime_seconds_to_localseconds(systime_datetoseconds(&d)));
}

const char *text_of(t_dictionary *d, const char *key)
{
    const char *s = nullptr;
    if (dictionary_getstring(d, gensym(key), &s) != ERR_NONE || !s)
        return nullptr;
    return s;
}

t_symbol *symbol_of(t_dictionary *d, const char *key)
{
    // Never null: a missing entry becomes the empty symbol, so kind and type can be compared and
    // saved without a check.
    const char *s = text_of(d, key);
    return gensym(s ? s : "");
}

// The file of a path name: its folder and kind; false when it does not
// resolve.
bool resolve(const char *pathname, t_symbol **filekind)
{
    short folder = 0;
    char filename[MAX_PATH_CHARS] = "";
    // Null and empty names are rejected before the path is looked up, so calendar_addevent can
    // pass its argument straight on.
    if (!pathname || !pathname[0] || path_frompathname(pathname, &folder, filename) != 0)
        return false;
    t_symbol *kind = nullptr;
    filekind_getname(filename, folder, &kind);
    *filekind = kind ? kind : gensym("");
    return true;
}

// Builds one event from its saved form, or gives null when its file no longer resolves. Such an
// event is dropped from memory and is therefore missing from the file after the next save.
std::unique_ptr<t_datedevent> event_fromdictionary(t_dictionary *d, const std::string &key)
{
    t_atom_long t = 0;
    if (dictionary_hasentry(d, gensym("time")))
        dictionary_getlong(d, gensym("time"), &t);
    // The text form wins over a numeric "time" entry when both are present; the calendar itself
    // writes only the text form.
    if (const char *ts = text_of(d, "timestring"))
        t = std::strtoll(ts, nullptr, 10);
    // Covers a missing time as well as text without a number, for which strtoll returns 0. The
    // event then lands at midday of the day it is filed under.
    if (t <= 0)
        t = noon_of_key(key);
    auto e = std::make_unique<t_datedevent>();
    e->time = static_cast<int64_t>(systime_localseconds_to_seconds(static_cast<uint64_t>(t)));
    const char *pathname = text_of(d, "pathname");
    const char *name = text_of(d, "name");
    e->pathname = pathname ? pathname : "";
    e->name = name ? name : "";
    e->kind = symbol_of(d, "kind");
    e->type = symbol_of(d, "type");
    if (!resolve(e->pathname.c_str(), &e->filekind))
        return nullptr;
    return e;
}

// The objects of an array value, or the one object of a plain value.
std::vector<t_dictionary *> dictionaries_of(t_dictionary *d, t_symbol *key)
{
    std::vector<t_dictionary *> out;
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, key, &ac, &av) != ERR_NONE)
        return out;
    // Entries that are not dictionaries are passed over. The pointers still belong to d, so they
    // must be used before d is freed.
    for (long i = 0; i < ac; ++i)
        if (atom_gettype(av + i) == ATOM_OBJECT && object_classname_compare(atom_getobj(av + i), gensym("dictionary")))
            out.push_back(static_cast<t_dictionary *>(atom_getobj(av + i)));
    return out;
}

void calendar_fromdictionary(t_calendar *x, t_dictionary *d)
{
    s_calendar_reading = true;
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys(d, &n, &keys);
    for (long i = 0; i < n; ++i) {
        const std::string key = keys[i]->s_name;
        day_list day;
        for (t_dictionary *e : dictionaries_of(d, keys[i]))
            if (auto event = event_fromdictionary(e, key))
                day.push_back(std::move(event));
        // A day with no usable events gets no entry. The key is taken from the file as it stands,
        // so a day is found again only if the key has the form key_of makes.
        if (!day.empty())
            (*x->events)[key] = std::move(day);
    }
    // The key array was allocated by dictionary_getkeys and must be given back to the same
    // dictionary.
    if (keys)
        dictionary_freekeys(d, n, keys);
    s_calendar_reading = false;
}

// The caller frees the result. The kind name of the file is not written, since reading works it
// out again from the path.
t_dictionary *calendar_todictionary(t_calendar *x)
{
    t_dictionary *d = dictionary_new();
    for (const auto &[key, day] : *x->events) {
        t_atomarray *events = atomarray_new(0, nullptr);
        for (const auto &e : day) {
            t_dictionary *ed = dictionary_new();
            char ts[32];
            // Stored as decimal text in local time, the reverse of the conversion in
            // event_fromdictionary, so a time survives saving and reading.
            std::snprintf(ts, sizeof ts, "%" PRId64,
                          static_cast<int64_t>(systime_seconds_to_localseconds(static_cast<uint64_t>(e->time))));
            dictionary_appendstring(ed, gensym("timestring"), ts);
            dictionary_appendstring(ed, gensym("pathname"), e->pathname.c_str());
            dictionary_appendstring(ed, gensym("name"), e->name.c_str());
            dictionary_appendsym(ed, gensym("kind"), e->kind);
            dictionary_appendsym(ed, gensym("type"), e->type);
            t_atom a;
            atom_setobj(&a, ed);
            atomarray_appendatom(events, &a);
        }
        // Makes the array own its event dictionaries, so that freeing the outer dictionary
        // releases the whole tree.
        atomarray_flags(events, ATOMARRAY_FLAG_OWNED);
        dictionary_appendatomarray(d, gensym(key.c_str()), reinterpret_cast<t_object *>(events));
    }
    return d;
}

const day_list *day_of(const std::string &key)
{
    if (!s_calendar_instance)
        return nullptr;
    // Uses find rather than the [] operator, which would add an empty day for every date asked
    // about. The pointer leads into the map and must not be kept past calendar_close.
    auto it = s_calendar_instance->events->find(key);
    return it == s_calendar_instance->events->end() ? nullptr : &it->second;
}

// Keys come nearest day first. "last2weeks" on 2021-03-20 starts with "2021-03-13" and ends with
// "2021-03-07"; an unknown range gives no keys.
std::vector<std::string> range_keys(t_symbol *range)
{
    std::vector<std::string> keys;
    const range_days *r = range_of(range);
    if (!r)
        return keys;
    const auto now = static_cast<int64_t>(calendar_now());
    for (int i = 0; i < r->count; ++i) {
        t_datetime d{};
        systime_secondstodate(static_cast<uint64_t>(now - (r->first + i) * k_day), &d);
        keys.push_back(key_of(d));
    }
    return keys;
}

void *calendar_new_object()
{
    auto *x = static_cast<t_calendar *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->events = new std::map<std::string, day_list>;
    x->modified = 0;
    return x;
}

void calendar_free_object(t_calendar *x)
{
    // Clears the shared pointer first, so that queries cannot reach a calendar whose map is gone.
    if (x == s_calendar_instance)
        s_calendar_instance = nullptr;
    delete x->events;
    x->events = nullptr;
}

long numitemsinrange_method(t_object *x, t_symbol *range)
{
    return calendar_numitemsinrange(x, range);
}

void getnthiteminrange_method(t_object *x, t_symbol *range, long n, t_datedevent **out)
{
    calendar_getnthiteminrange(x, range, n, out);
}

void register_class()
{
    if (s_class)
        return;
    t_class *c = class_new("calendar", M(calendar_new_object), M(calendar_free_object), sizeof(t_calendar), nullptr,
                           0);
    // These methods let other code query the calendar by message; they pass straight on to the
    // exported functions.
    class_addmethod(c, M(numitemsinrange_method), "numitemsinrange", ATOM_PRIVATE, 0);
    class_addmethod(c, M(getnthiteminrange_method), "getnthiteminrange", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    s_class = c;
}

} // namespace

extern "C" {

void calendar_init(void)
{
    // The class must exist before calendar_open makes an object of it, so opening comes last.
    register_class();
    calendarwindow_initclass();
    saveastemplatewindow_initclass();
    intern_symbols();
    calendar_open();
}

void calendar_open(void)
{
    if (s_calendar_instance)
        return;
    const short folder = preferences_folder(1);
    // Without a folder no calendar is made, and the next calendar_addevent tries again.
    if (!folder)
        return;
    register_class();
    auto *x = static_cast<t_calendar *>(object_new(gensym("nobox"), gensym("calendar")));
    if (!x)
        return;
    object_register(gensym("nobox"), symbol_unique(), x);
    // Set before the file is read: a missing or unreadable file still leaves an open, empty
    // calendar.
    s_calendar_instance = x;
    t_dictionary *d = nullptr;
    if (dictionary_read(k_filename, folder, &d) != ERR_NONE || !d)
        return;
    calendar_fromdictionary(x, d);
    object_free(d);
}

t_object *calendar_get(void)
{
    return s_calendar_instance ? &s_calendar_instance->ob : nullptr;
}

void calendar_addevent(const char *pathname, const char *name, t_symbol *type, t_symbol *kind)
{
    // Not while the recent items are being read: their lines reopen files.
    if (recent_reading())
        return;
    if (!s_calendar_instance)
        calendar_open();
    t_calendar *x = s_calendar_instance;
    if (!x)
        return;
    const uint64_t now = calendar_now();
    t_datetime today{};
    systime_secondstodate(now, &today);
    auto e = std::make_unique<t_datedevent>();
    // Resolved before the map is touched, so a file that cannot be found neither creates an empty
    // day nor replaces an earlier event.
    if (!resolve(pathname, &e->filekind))
        return;
    e->time = static_cast<int64_t>(now);
    e->pathname = pathname;
    e->name = name ? name : "";
    e->kind = kind ? kind : gensym("");
    e->type = type ? type : gensym("");
    // One event per file and type a day: the newer one, at the end.
    day_list &day = (*x->events)[key_of(today)];
    // Must run before the new event is moved into the list, because the comparison reads e. Using
    // a file at 9:00 and again at 15:00 with the same type leaves one event, at 15:00, even if its
    // kind differs.
    day.erase(std::remove_if(day.begin(), day.end(),
                             [&](const std::unique_ptr<t_datedevent> &o) {
                                 return o->pathname == e->pathname && o->type == e->type;
                             }),
              day.end());
    day.push_back(std::move(e));
    if (!s_calendar_reading) {
        x->modified = 1;
        calendar_autosave();
    }
}

void calendar_autosave(void)
{
    t_calendar *x = s_calendar_instance;
    if (!x || !x->modified)
        return;
    t_dictionary *d = calendar_todictionary(x);
    // A failed write is not reported: the events stay in memory.
    if (const short folder = preferences_folder(1))
        dictionary_write(d, k_filename, folder);
    x->modified = 0;
    // Tells whoever listens to the calendar that its events changed. It comes after the flag is
    // cleared, so a listener that calls calendar_autosave does not start a second write.
    object_notify(x, gensym("modified"), nullptr);
    object_free(d);
}

void calendar_rangetodatetimes(t_object *, t_symbol *range, long *count, t_datetime **dates)
{
    *count = 0;
    *dates = nullptr;
    const range_days *r = range_of(range);
    if (!r)
        return;
    // One entry per day, nearest first, in the same order as range_keys: "yesterday" gives one
    // date and "last30days" gives 16.
    auto *out = static_cast<t_datetime *>(sysmem_newptrclear(static_cast<long>(sizeof(t_datetime)) * r->count));
    const auto now = static_cast<int64_t>(calendar_now());
    for (int i = 0; i < r->count; ++i)
        systime_secondstodate(static_cast<uint64_t>(now - (r->first + i) * k_day), out + i);
    *count = r->count;
    *dates = out;
}

long calendar_numitemsinrange(t_object *calendar, t_symbol *range)
{
    // Only the current calendar is counted; null or any other object gives 0, as does an unknown
    // range.
    if (!as_calendar(calendar))
        return 0;
    long n = 0;
    for (const std::string &key : range_keys(range))
        if (const day_list *day = day_of(key))
            n += static_cast<long>(day->size());
    return n;
}

void calendar_getnthiteminrange(t_object *calendar, t_symbol *range, long n, t_datedevent **out)
{
    if (!as_calendar(calendar) || n < 0)
        return;
    for (const std::string &key : range_keys(range)) {
        const day_list *day = day_of(key);
        if (!day)
            continue;
        // n is an index into the days laid end to end, nearest day first. With days of 2 and 3
        // events, n = 3 passes the first day, becomes 1 and picks the second event of the next
        // day. The event handed out still belongs to the calendar.
        if (n < static_cast<long>(day->size())) {
            *out = (*day)[static_cast<size_t>(n)].get();
            return;
        }
        n -= static_cast<long>(day->size());
    }
}

void calendarwindow_getdaystate(t_object *, long year, long month, long day, long *state)
{
    intern_symbols();
    *state = 0;
    const day_list *events = day_of(key_of(year, month, day));
    if (!events || events->empty())
        return;
    *state = 1;
    // One completed lesson is enough to lift the whole day from 1 to 2, wherever it stands in the
    // list.
    for (const auto &e : *events)
        if (e->kind == s_completed)
            *state = 2;
}

long calendar_todayisspecial(void)
{
    t_datetime today{};
    systime_secondstodate(calendar_now(), &today);
    long state = 0;
    // The receiver may be null here because calendarwindow_getdaystate does not use it.
    calendarwindow_getdaystate(nullptr, today.year, today.month, today.day, &state);
    return state;
}

void calendar_search(const char *filename, t_symbol *type, long flags, t_datetime *date, t_symbol **kind)
{
    // kind is both input and output, so the wanted kind has to be read before the line below
    // clears it.
    t_symbol *wanted = (flags & CALENDAR_SEARCH_WANTKIND) ? *kind : nullptr;
    *kind = nullptr;
    if (date)
        *date = t_datetime{};
    if (!s_calendar_instance || !filename)
        return;
    const auto match = [&](const t_datedevent &e) {
        if (e.type != type)
            return false;
        char folder[MAX_PATH_CHARS] = "", name[MAX_PATH_CHARS] = "";
        // Only the last part of the path is compared, so a file moved to another folder is still
        // matched by its name.
        path_splitnames(e.pathname.c_str(), folder, name);
        return std::string(name) == filename;
    };
    const auto visit = [&](const day_list &day) {
        for (const auto &e : day) {
            if (!match(*e))
                continue;
            if (date)
                systime_secondstodate(static_cast<uint64_t>(e->time), date);
            *kind = e->kind;
            // Returning true ends the walk. Without a wanted kind the first match does so;
            // otherwise a match of another kind lets the walk go on.
            return !wanted || e->kind == wanted;
        }
        return false;
    };
    const auto &events = *s_calendar_instance->events;
    if (flags & CALENDAR_SEARCH_OLDEST) {
        for (auto it = events.begin(); it != events.end(); ++it)
            if (visit(it->second))
                return;
    } else {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (visit(it->second))
                return;
    }
}

t_symbol *calendar_datekey(long year, long month, long day)
{
    return gensym(key_of(year, month, day).c_str());
}

void calendar_setnow(uint64_t seconds)
{
    s_now = seconds;
}

uint64_t calendar_now(void)
{
    // Because 0 means "not fixed", the moment 0 itself cannot be set as a test time.
    return s_now ? s_now : systime_seconds();
}

void calendar_close(void)
{
    // Freeing runs calendar_free_object, which deletes all events; pointers from
    // calendar_dayevents or calendar_getnthiteminrange are invalid afterwards. Nothing is saved
    // here.
    if (s_calendar_instance)
        object_free(s_calendar_instance);
    s_calendar_instance = nullptr;
}

}

// The pointers are borrowed: adding the same file and type again on that day deletes the event
// they point to, so callers should not hold them for long.
std::vector<t_datedevent *> calendar_dayevents(long year, long month, long day)
{
    std::vector<t_datedevent *> out;
    if (const day_list *events = day_of(key_of(year, month, day)))
        for (const auto &e : *events)
            out.push_back(e.get());
    return out;
}

void calendar_openevent(const t_datedevent *e)
{
    if (!e)
        return;
    uint32_t type = 0;
    fileformat_symtofiletype(e->type, &type);
    short folder = 0;
    char filename[MAX_PATH_CHARS] = "";
    // An empty file name means the path led to a folder and left no file to open, so nothing
    // happens.
    if (path_frompathname(e->pathname.c_str(), &folder, filename) != 0 || !filename[0])
        return;
    recent_openfile(filename, folder, type);
}
