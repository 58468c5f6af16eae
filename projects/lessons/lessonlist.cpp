/*
 * Collects the lesson files found in the packages' "lessons" folders into one sorted list, with
 * their covers and a mark for those not seen before. A search empties the old collection, reads
 * the known ids from the preferences, then walks the folders and adds each lesson. The ids are
 * written back at quit, so a lesson counts as new until a later search reads them again.
 */
#include "projects/lessons/lessonlist.h"

#include "app/prefs/simple_prefs.h"
#include "database/packages/packages_paths.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/jgraphics.h"
#include "zov/linklist.h"
#include "zov/path.h"
#include "zov/zovcache.h"
#include "zov/quittask.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {

// Each collected lesson is held once by the list; a lesson window holds its
// own reference, so a lesson shown while the list is renewed lives on.
std::vector<t_lesson *> &collected()
{
    static std::vector<t_lesson *> list;
    return list;
}

std::set<t_symbol *> &known()
{
    static std::set<t_symbol *> ids;
    return ids;
}

bool s_quittask = false;
constexpr uint32_t k_folder_type = 0x666f6c64; // 'fold'

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The collected lessons' cover pictures, owned here.
std::map<const t_lesson *, t_jsurface *> &covers()
{
    static std::map<const t_lesson *, t_jsurface *> map;
    return map;
}

// Covers are found by name with the file cache as the default folder, where
// downloaded pictures are kept.
void load_cover(const t_lesson *x)
{
    // The length test makes room for the closing zero, which the strcpy below relies on.
    if (!x->coverimage || !x->coverimage->s_name[0] || std::strlen(x->coverimage->s_name) >= MAX_PATH_CHARS)
        return;
    // The default folder is shared by the whole program, so it is put back at the end whether or
    // not a picture was found.
    const short previous = path_getdefault();
    path_setdefault(zovcache_getpath(), 0);
    char name[MAX_PATH_CHARS];
    std::strcpy(name, x->coverimage->s_name);
    short folder = 0;
    uint32_t type = 0;
    if (locatefile_extended(name, &folder, &type, nullptr, 0) == 0)
        if (t_jsurface *picture = jgraphics_image_surface_create_from_file(name, folder))
            covers()[x] = picture;
    path_setdefault(previous, 0);
}

void read_known()
{
    // Cleared first: with no stored entry the set stays empty, and every lesson that has an id
    // then counts as new.
    known().clear();
    t_dictionary *prefs = simpleprefs_dictionary();
    t_object *d = nullptr;
    if (!prefs || dictionary_getdictionary(prefs, S("knownlessons"), &d) != ERR_NONE || !d)
        return;
    long n = 0;
    t_symbol **keys = nullptr;
    auto *dict = reinterpret_cast<t_dictionary *>(d);
    dictionary_getkeys(dict, &n, &keys);
    for (long i = 0; i < n; ++i)
        known().insert(keys[i]);
    if (keys)
        dictionary_freekeys(dict, n, keys);
}

void quit_save(void *)
{
    lessonbrowser_saveknownlessons();
}

void harvest_now(t_object *, t_symbol *, long, t_atom *)
{
    lessonbrowser_findlessons();
    lesson_notifychanged(nullptr);
}

} // namespace

extern "C" {

// A sequence of -1 means unnumbered. Numbered lessons come first in rising order, the rest follow
// by title without regard to case: 2, 5, "alpha", "Beta". Equal lessons give false both ways, as
// the sort requires.
bool lessonbrowser_sort(const t_lesson *a, const t_lesson *b)
{
    if (a->sequence != -1)
        return b->sequence != -1 && a->sequence < b->sequence;
    if (b->sequence != -1)
        return true;
    return juce::String::fromUTF8(a->title->s_name).compareIgnoreCase(juce::String::fromUTF8(b->title->s_name)) < 0;
}

void lessonbrowserglobal_cleanup(void)
{
    for (const auto &[lesson, picture] : covers())
        jgraphics_surface_destroy(picture);
    covers().clear();
    std::vector<t_lesson *> old;
    // The list is emptied before the first lesson is freed, so code that runs during the freeing
    // finds no dying lessons in it.
    old.swap(collected());
    for (t_lesson *x : old)
        object_free(x);
}

t_jsurface *lessonbrowser_cover(const t_lesson *x)
{
    auto it = covers().find(x);
    return it == covers().end() ? nullptr : it->second;
}

// Takes over the caller's reference, which lessonbrowserglobal_cleanup releases later. Null is
// ignored, so a failed lesson_open can be passed straight in. A lesson with an empty id is never
// marked as new.
void lesson_add(t_lesson *x)
{
    if (!x)
        return;
    x->isnew = x->id->s_name[0] && !known().count(x->id);
    collected().push_back(x);
    load_cover(x);
    // Sorting after each addition keeps the list in order at all times; being stable, it leaves
    // equal lessons in the order they were found.
    std::stable_sort(collected().begin(), collected().end(), lessonbrowser_sort);
}

void lesson_checkfolder(short folder)
{
    t_folderstate *state = path_openfolder(folder);
    if (!state)
        return;
    // The names are gathered and the folder closed before going deeper, so that only one folder is
    // open at a time however deep the tree is.
    std::vector<std::pair<std::string, uint32_t>> entries;
    char name[MAX_PATH_CHARS] = "";
    uint32_t type = 0;
    while (path_foldernextfile(state, &type, name, 0))
        entries.emplace_back(name, type);
    path_closefolder(state);
    for (const auto &[file, filetype] : entries) {
        if (filetype == k_folder_type) {
            short sub = 0;
            if (path_getpath(folder, file.c_str(), &sub) == 0 && sub)
                lesson_checkfolder(sub);
        } else if (file.find(".zovlesson") != std::string::npos) {
            lesson_add(lesson_open(file.c_str(), folder, 0));
        }
    }
}

// The order matters: the known ids have to be read before any lesson_add, which looks them up to
// set isnew.
void lessonbrowser_findlessons(void)
{
    lessonbrowserglobal_cleanup();
    read_known();
    if (!s_quittask) {
        quittask_install(fn_cast<method>(quit_save), nullptr);
        s_quittask = true;
    }
    linklist *folders = packages_createsubpathlist("lessons", 0);
    if (!folders)
        return;
    // The list's items are folder numbers stored in pointers, not objects.
    for (long i = 0; i < linklist_getsize(folders); ++i)
        lesson_checkfolder(static_cast<short>(reinterpret_cast<t_atom_long>(linklist_getindex(folders, i))));
    object_free(folders);
}

void lessonbrowser_harvestlessons(void)
{
    defer(nullptr, fn_cast<method>(harvest_now), nullptr, 0, nullptr);
}

// Writes the ids known before together with those collected now, so a lesson whose package is
// absent today is still known later. The known() set itself is left as it was, and lessons keep
// their new mark for this session.
void lessonbrowser_saveknownlessons(void)
{
    t_dictionary *prefs = simpleprefs_dictionary();
    if (!prefs)
        return;
    t_dictionary *d = dictionary_new();
    for (t_symbol *id : known())
        dictionary_appendlong(d, id, 1);
    for (const t_lesson *x : collected())
        if (x->id->s_name[0] && !dictionary_hasentry(d, x->id))
            dictionary_appendlong(d, x->id, 1);
    dictionary_deleteentry(prefs, S("knownlessons"));
    dictionary_appenddictionary(prefs, S("knownlessons"), reinterpret_cast<t_object *>(d));
    simpleprefs_watcher_qfn(nullptr);
}

}

const std::vector<t_lesson *> &lessonbrowser_lessons()
{
    return collected();
}

// Answers from the ids read at the last search, so a lesson found for the first time is not yet
// known here.
bool lessonbrowser_isknown(t_symbol *id)
{
    return known().count(id) != 0;
}
