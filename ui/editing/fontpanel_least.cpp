// The least font panel object: it keeps what it is set to and counts how
// often it was asked to show itself.
#include "ui/editing/fontpanel_least.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/jgraphics.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

// The drawing library answers it; kernel-only programs leave it out.
#pragma weak jfont_isfixedwidth

namespace {

t_class *s_class = nullptr;
t_object *s_instance = nullptr;
zov_fontpanel_least::state s_state;
t_dictionary *s_recent = nullptr;
t_dictionary *s_fixedRecent = nullptr;
t_dictionary *s_favorites = nullptr;

// Takes the static pointer by reference so the dictionary made on first use is stored there; after
// a reset the next call makes a new one.
t_dictionary *list(t_dictionary *&d)
{
    if (!d)
        d = dictionary_new();
    return d;
}

void panel_set(t_object *, long count, t_atom *targets, t_object *view)
{
    // A null array or a count of 0 or less gives an empty range, which clears the earlier targets.
    s_state.targets.assign(targets, targets + (targets && count > 0 ? count : 0));
    s_state.view = view;
}

void panel_show(t_object *)
{
    ++s_state.shows;
}

}

const zov_fontpanel_least::state &zov_fontpanel_least::current()
{
    return s_state;
}

// The class and the instance stay, so the panel object remains valid. Dictionaries handed out
// earlier are freed and must not be used afterwards.
void zov_fontpanel_least::reset()
{
    s_state = {};
    for (t_dictionary **d : {&s_recent, &s_fixedRecent, &s_favorites})
        if (*d) {
            object_free(*d);
            *d = nullptr;
        }
}

// Weak, so an ordinary definition elsewhere in the program takes its place at link time. The class
// is registered once, ahead of the single instance allocated from it.
extern "C" __attribute__((weak)) t_object *fontpanel_getinstance(void)
{
    if (!s_class) {
        s_class = class_new("fontpanel", nullptr, nullptr, sizeof(t_object), nullptr, 0, 0);
        class_addmethod(s_class, fn_cast<method>(panel_set), "set", ATOM_PRIVATE, 0);
        class_addmethod(s_class, fn_cast<method>(panel_show), "show", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), s_class);
    }
    if (!s_instance)
        s_instance = static_cast<t_object *>(object_alloc(s_class));
    return s_instance;
}

// Without the flag the caller gets the live list. With it the copy is rebuilt on each call and the
// previous one freed, so a caller must not hold it across calls.
extern "C" __attribute__((weak)) t_dictionary *fontpanel_getrecent(long fixedwidth)
{
    t_dictionary *recent = list(s_recent);
    if (!fixedwidth)
        return recent;
    if (s_fixedRecent)
        object_free(s_fixedRecent);
    s_fixedRecent = dictionary_new();
    long count = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(recent, &count, &keys);
    for (long i = 0; i < count; ++i)
        if (jfont_isfixedwidth && jfont_isfixedwidth(keys[i]->s_name))
            dictionary_appendlong(s_fixedRecent, keys[i], 1);
    dictionary_freekeys(recent, count, keys);
    return s_fixedRecent;
}

extern "C" __attribute__((weak)) t_dictionary *fontpanel_getfavorites(void)
{
    return list(s_favorites);
}

extern "C" __attribute__((weak)) void fontpanel_addfavorite(t_symbol *name)
{
    // The test for an existing entry also creates the list, so s_favorites is set by the time the
    // name is appended.
    if (!name || !name->s_name[0] || dictionary_hasentry(list(s_favorites), name))
        return;
    dictionary_appendlong(s_favorites, name, 1);
}
