/*
 * Loads a dictionary from a JSON file, or starts with an empty one, and writes it back after a
 * top-level entry is added. simpleprefs_init attaches a watcher to the dictionary's hash table;
 * the watcher's notify method only sets a qelem, whose task simpleprefs_watcher_qfn does the
 * writing. Dictionary and watcher are state shared by the whole file.
 */
#include "app/prefs/simple_prefs.h"
#include "app/prefs/prefs_files.h"

#include "core/object/messages/dispatch.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/qelem.h"
#include "zov/registration.h"
#include "zov/symbol.h"

namespace {

constexpr const char *kFileName = "zovsimplepreferences.json";

struct watcher {
    t_object ob;
    t_qelem *qelem;
};

t_dictionary *s_dictionary = nullptr;
watcher *s_watcher = nullptr;

// A new or replaced top-level entry; nested stores say nothing.
void watcher_notify(watcher *x, t_symbol *, t_symbol *msg, void *, void *)
{
    if (msg == gensym("hashtab_entry_new"))
        qelem_set(x->qelem);
}

}

extern "C" {

void simpleprefs_watcher_qfn(void *)
{
    // Under either flag the dictionary still works in memory; only the write is skipped.
    if (!s_dictionary || (zov_target_flags_get() & (ZOV_TARGET_ZFD | ZOV_TARGET_EDITOR_NODB)))
        return;
    short path = 0;
    if (preferences_path("", 1, &path) == 0)
        prefs_write_dictionary(s_dictionary, path, kFileName);
}

void simpleprefs_init(void)
{
    if (s_dictionary)
        return;
    t_class *c = class_new("simpleprefs_watcher", nullptr, nullptr, sizeof(watcher), nullptr, 0);
    class_addmethod(c, fn_cast<method>(watcher_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    short path = 0;
    if (preferences_path("", 1, &path) != 0 || dictionary_read(kFileName, path, &s_dictionary) != ERR_NONE)
        s_dictionary = nullptr;
    if (!s_dictionary)
        s_dictionary = dictionary_new();
    s_watcher = static_cast<watcher *>(object_alloc(c));
    if (!s_watcher || !s_dictionary)
        return;
    // The qelem is made before the watcher is attached because watcher_notify uses it unchecked.
    // Attaching after the file is read keeps the loaded entries from causing a write.
    s_watcher->qelem = qelem_new(s_watcher, fn_cast<method>(simpleprefs_watcher_qfn));
    // The table of entries tells of every new top-level entry.
    object_attach_byptr_register(s_watcher, s_dictionary->d_hashtab, _sym_nobox);
}

t_dictionary *simpleprefs_dictionary(void)
{
    return s_dictionary;
}

}
