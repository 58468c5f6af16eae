// The hint calls and the clue texts they look keys up in. The clue window
// lives with the application (ui/clue/window/) and hears every hint through
// its hook.
#include "ui/clue/jclue.h"

#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

constexpr unsigned kEmbedding = 16;

zov_clue::last_clue s_last;
zov_clue::last_clear s_cleared;
// Two levels deep: a group holds keys, and a key holds the strings "head" and "text". Null until a
// file was read.
t_dictionary *s_texts = nullptr;
zov_clue::window_hook s_window = nullptr;

bool embedding()
{
    return (zov_target_flags_get() & kEmbedding) != 0;
}

// The view of the application's active window, when that window is active.
t_object *active_view()
{
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    t_object *window = app ? object_attr_getobj(app, gensym("activewindow")) : nullptr;
    if (!window || !object_attr_getlong(window, gensym("active")))
        return nullptr;
    return static_cast<t_object *>(object_method(window, gensym("getassoc")));
}

const char *entry_string(t_dictionary *entry, const char *key)
{
    const char *s = nullptr;
    return dictionary_getstring(entry, gensym(key), &s) == ERR_NONE ? s : nullptr;
}

// Null when the texts, the group or the key is missing, so callers need only this one test.
t_dictionary *entry_of(t_symbol *group, t_symbol *key)
{
    t_object *g = nullptr;
    t_object *e = nullptr;
    if (!s_texts || !group || !key || dictionary_getdictionary(s_texts, group, &g) != ERR_NONE || !g ||
        dictionary_getdictionary(reinterpret_cast<t_dictionary *>(g), key, &e) != ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_dictionary *>(e);
}

}

const zov_clue::last_clue &zov_clue::last()
{
    return s_last;
}

const zov_clue::last_clear &zov_clue::last_cleared()
{
    return s_cleared;
}

void zov_clue::load_texts(const char *filename, short path)
{
    if (s_texts)
        object_free(s_texts);
    // Cleared before the read, so a file that cannot be read leaves null and not the freed
    // dictionary.
    s_texts = nullptr;
    t_dictionary *d = nullptr;
    if (dictionary_read(filename, path, &d) == ERR_NONE)
        s_texts = d;
}

void zov_clue::set_window_hook(window_hook hook)
{
    s_window = hook;
}

void zov_clue::show_last()
{
    // Copies: the call stores what it is given.
    const std::string headline = s_last.headline;
    const std::string text = s_last.text;
    jclue_writetext(s_last.flag, nullptr, headline.c_str(), text.c_str());
}

extern "C" {

// The information bar gets value as given, while the clue window gets the stored flag. With flag 1
// stored, a value of -1 reaches the bar as -1 and the window as 1.
void jclue_writetext(long value, void *extra, const char *headline, const char *text)
{
    if (embedding())
        return;
    // Two empty strings are not sent to the bar, but they are still stored and passed to the
    // window, which then shows nothing.
    if (headline && text && (*headline || *text)) {
        if (t_object *view = active_view())
            object_method(view, gensym("writeinfo"), reinterpret_cast<void *>(value), extra, headline, text);
    }
    // The caller may hand back the stored strings themselves.
    if (headline != s_last.headline.c_str())
        s_last.headline = headline ? headline : "";
    // Compares addresses, not contents: a different string with equal text is simply assigned
    // again.
    if (text != s_last.text.c_str())
        s_last.text = text ? text : "";
    if (value >= 0)
        s_last.flag = value;
    if (s_window)
        s_window(s_last.flag, s_last.headline.c_str(), s_last.text.c_str());
}

void jclue_writemessage(t_symbol *group, t_symbol *key)
{
    if (embedding())
        return;
    // Recorded before the lookup, so last() also names a message that has no entry.
    s_last.message_class = group ? group->s_name : "";
    s_last.message_key = key ? key->s_name : "";
    t_dictionary *entry = entry_of(group, key);
    const char *head = entry ? entry_string(entry, "head") : nullptr;
    const char *text = entry ? entry_string(entry, "text") : nullptr;
    // An entry that lacks either string writes nothing, and the previous headline and text stay. A
    // found message is written with value 0, as a system hint.
    if (head && text)
        jclue_writetext(0, nullptr, head, text);
}

// The outputs point at the loaded texts and are not copies: the caller must not free or change
// them, nor keep them past the next load_texts. Either output may be null.
void jclue_getmessage(t_symbol *group, t_symbol *key, char **headline, char **text)
{
    if (embedding())
        return;
    t_dictionary *entry = entry_of(group, key);
    const char *head = entry ? entry_string(entry, "head") : nullptr;
    const char *body = entry ? entry_string(entry, "text") : nullptr;
    if (!head || !body)
        return;
    if (headline)
        *headline = const_cast<char *>(head);
    if (text)
        *text = const_cast<char *>(body);
}

void jclue_clear(long kind, long extra)
{
    // In the embedding mode the stored hint stands in for the host's display.
    s_last = {};
    // Stored before the mode is tested, so last_cleared is current in both modes. The window hook
    // is not called, so an open clue window keeps its hint.
    s_cleared = {kind, extra};
    if (embedding())
        return;
    if (t_object *view = active_view())
        object_method(view, gensym("clearinfo"), reinterpret_cast<void *>(kind), reinterpret_cast<void *>(extra));
}

}
