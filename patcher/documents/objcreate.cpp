// Object creation from box text: the new-object receiver's "anything". A
// name resolves to a registered class, a class loaded from an external
// file, an alias of the object-name table, or a file on the search path
// (an external or a patcher used as an abstraction), in that order.
#include "patcher/documents/loader_globals.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/documents/jpatcher_legacy.h"

#include "core/object/messages/dispatch.h"
#include "core/object/classes/external_load.h"
#include "core/object/classes/legacy_class.h"
#include "core/object/interfaces/zovpatcher_interface.h"
#include "core/path/files/fileformat.h"
#include "core/path/files/locatefile.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/external.h"
#include "zov/fileformat.h"
#include "zov/loader.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns the name and arguments typed in a box into an object, trying the cheapest sources first.
// newload is the entry; newload_internal asks the class table, then loads an external for the name
// and asks again, then resolves aliases and makes up to two file searches with different type
// lists. An external goes through extload and back to the class table, while a patcher file goes
// through load_abstraction. A location left by loader_setpath replaces the first file search and
// is used up by one creation. When every source fails, the box gets an error and possibly a
// package or deprecation hint.
short s_usepath = 0;
// A preset location counts as present only when s_usepath is nonzero; the type here is read
// together with it.
uint32_t s_usetype = 0;
t_dictionary *s_deprecated = nullptr;

constexpr uint32_t kTEXT = 0x54455854; // 'TEXT'
// The name is handed to the file search, which may lengthen it.
constexpr size_t kNameBytes = 2048;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Expands TYPELIST_ flags into the array form the file search takes. With an empty list, has is
// false for each type, whatever typelist_included answers.
struct type_list {
    uint32_t types[TYPELIST_MAXTYPES];
    short count = 0;
    explicit type_list(long flags) { typelist_make(types, flags, &count); }
    bool has(uint32_t type) const { return typelist_included(type, types, count) && count > 0; }
};

// The one-shot location and "#P" are put back on every way out.
class creation_scope {
public:
    // Made for every object a box text names: the name is looked up once.
    creation_scope() : poundp_(pound_p()), saved_(poundp_->s_thing) {}
    ~creation_scope()
    {
        s_usepath = 0;
        s_usetype = 0;
        poundp_->s_thing = static_cast<t_object *>(saved_);
    }
    creation_scope(const creation_scope &) = delete;
    creation_scope &operator=(const creation_scope &) = delete;

private:
    static t_symbol *pound_p()
    {
        static t_symbol *const s = gensym("#P");
        return s;
    }

    t_symbol *poundp_;
    void *saved_;
};

// Null gives false, so a failed load can be tested directly.
bool is_patcher(void *o)
{
    return o && jpatcher_cast(static_cast<t_object *>(o));
}

// Clears the pointer after freeing, so dropping the same result twice on one route through
// newload_internal does no harm.
void drop(void **kept)
{
    if (*kept)
        object_free(*kept);
    *kept = nullptr;
}

// A text file is an abstraction only when its kind is "patcher".
bool text_is_patcher(const char *name, short path)
{
    t_symbol *kind = nullptr;
    return filekind_getname(name, path, &kind) == 0 && kind == sym("patcher");
}

void *load_abstraction(const char *name, short path, uint32_t type, long argc, t_atom *argv, long setclass)
{
    // The box arguments are passed on in the padded form argpad builds, with the count it reports
    // rather than argc.
    t_atom padded[10];
    long count = 0;
    argpad(argc, argv, &count, padded);
    void *result = lowload_type(name, path, type, count, padded, 0);
    // Only a patcher that has a "setclass" method gets the message, and only when the caller asked
    // for it; other results come back unchanged.
    if (setclass && is_patcher(result) && zgetfn(result, sym("setclass")))
        object_method(result, sym("setclass"));
    return result;
}

bool locate(char *buf, const char *original, short *path, uint32_t *type, const type_list &list)
{
    // Each search starts from the unaltered name, because an earlier one may have rewritten buf.
    // The buffer must hold kNameBytes.
    std::snprintf(buf, kNameBytes, "%s", original);
    return locatefile_extended(buf, path, type, list.types, list.count) == 0;
}

void post_package_hint_or_deprecation(t_object *box, t_symbol *name)
{
    // The package service's installed or known packages, when it has any.
    if (auto *packages = static_cast<t_dictionary *>(zovpatcher_packages_getserverpackages())) {
        long n = 0;
        t_symbol **keys = nullptr;
        dictionary_getkeys(packages, &n, &keys);
        for (long i = 0; i < n; ++i) {
            t_object *package = nullptr, *filelist = nullptr;
            // A package without a usable "filelist" is skipped, and the remaining packages are
            // still examined.
            if (dictionary_getdictionary(packages, keys[i], &package) != ERR_NONE || !package ||
                dictionary_getdictionary(reinterpret_cast<t_dictionary *>(package), sym("filelist"), &filelist) !=
                    ERR_NONE ||
                !filelist)
                continue;
            long ac = 0;
            t_atom *av = nullptr;
            if (dictionary_getatoms(reinterpret_cast<t_dictionary *>(filelist), sym("externals"), &ac, &av) !=
                ERR_NONE)
                continue;
            for (long j = 0; j < ac; ++j) {
                char base[kNameBytes];
                std::snprintf(base, sizeof(base), "%s", atom_getsym(av + j)->s_name);
                // Only the last suffix is cut before the comparison, so "a.b.ext" is compared as
                // "a.b".
                if (char *dot = std::strrchr(base, '.'))
                    *dot = 0;
                if (std::strcmp(base, name->s_name) == 0) {
                    object_bug(box, "%s: object is available in the %s package", name->s_name, keys[i]->s_name);
                    // The key array is released on this early way out as well as after the loop;
                    // the message above still reads keys[i], so the release comes after it.
                    if (keys)
                        sysmem_freeptr(keys);
                    return;
                }
            }
        }
        if (keys)
            sysmem_freeptr(keys);
    }
    // The table is loaded at the first failed name. While it can't be loaded s_deprecated stays
    // null, so the next failure tries again.
    if (!s_deprecated)
        loader_initdeprecated();
    t_object *entry = nullptr;
    if (!s_deprecated || dictionary_getdictionary(s_deprecated, name, &entry) != ERR_NONE || !entry)
        return;
    object_error(box, "%s is no longer supported", name->s_name);
    t_symbol *version = nullptr;
    if (dictionary_getsym(reinterpret_cast<t_dictionary *>(entry), sym("version"), &version) == ERR_NONE && version)
        object_error(box, "the last version containing %s is %s", name->s_name, version->s_name);
}

}

extern "C" {

void *newload(t_symbol *name, long argc, t_atom *argv)
{
    void *result = newload_internal(name, argc, argv, 1);
    // A null name returns from newload_internal before its creation_scope exists, so the one-shot
    // location is cleared here too.
    s_usepath = 0;
    s_usetype = 0;
    return result;
}

void *newload_internal(t_symbol *name, long argc, t_atom *argv, long setclass)
{
    if (!name)
        return nullptr;
    creation_scope scope;

    // A null object with found set means the class table answered for this name without giving an
    // object. The search ends there instead of going on to a file of the same name.
    long found = 0;
    if (void *o = auxtable_search(&found, name, argc, argv))
        return o;
    if (found || g_zov_memislow)
        return nullptr;
    // Stays 1 unless the class load reports otherwise. A zero skips the first file search only,
    // since the second uses another type list.
    long located = 1;
    if (class_load_located(name, &located) == 0) {
        if (void *o = auxtable_search(&found, name, argc, argv))
            return o;
        if (found || g_zov_memislow)
            return nullptr;
    }

    char original[kNameBytes];
    long isalias = nametab_filename(original, name);
    // An alias may name a message of the receiver instead of a file, so that method is tried
    // before any file search.
    if (isalias && g_zov_qnewobj) {
        t_symbol *filename = sym(original);
        messlist *m = class_fastmess(object_class(g_zov_qnewobj), filename);
        // The entry is accepted only when its selector is exactly the file name, so whatever else
        // class_fastmess may return is not called.
        if (m && m->m_sym == filename)
            return typedmess(g_zov_qnewobj, filename, static_cast<short>(argc), argv);
    }

    const type_list externs(TYPELIST_EXTERNS);
    bool usepath = s_usepath != 0;
    short path = 0;
    uint32_t type = s_usetype;
    bool patcher_allowed = true;
    void *kept = nullptr;
    char buf[kNameBytes];
    // With a preset location locate is not called, so buf must already hold the name.
    std::snprintf(buf, sizeof(buf), "%s", original);

    // First attempt: with external priority only externals, else both. The
    // class load searched for the same name and types just now: a file it
    // did not find is not looked for again.
    const type_list first(g_zov_externalpriority ? TYPELIST_EXTERNS : TYPELIST_EXTERNS | TYPELIST_ZOVFILES);
    if (usepath || (located && locate(buf, original, &path, &type, first))) {
        // The located name may belong to a class that is already registered, in which case nothing
        // is loaded. Aliases skip this check.
        if (!isalias && externs.has(type))
            if (void *o = auxtable_checkname(buf, argc, argv))
                return o;
        // The location is moved to locals and cleared before anything loads. Objects created while
        // an abstraction loads come through this code too and would otherwise take it for their
        // own.
        if (usepath) {
            path = s_usepath;
            type = s_usetype;
            s_usepath = 0;
            s_usetype = 0;
            usepath = false;
        }
        if (externs.has(type))
            return extload(buf, path, name, argc, argv, nullptr);
        // A text file of another kind also rules out loading a patcher in the second attempt,
        // which can then only yield an external.
        if (type == kTEXT && !text_is_patcher(buf, path)) {
            patcher_allowed = false;
        } else if (!g_zov_memislow) {
            kept = load_abstraction(buf, path, type, argc, argv, setclass);
            // A result that is not a patcher is held as a fallback while the second attempt looks
            // for something better.
            if (is_patcher(kept))
                return kept;
        }
    }

    // Second attempt, in the other search order.
    const type_list second(g_zov_externalpriority ? TYPELIST_EXTERNS | TYPELIST_ZOVFILES : TYPELIST_EXTERNS);
    if (usepath || locate(buf, original, &path, &type, second)) {
        if (!isalias && externs.has(type)) {
            if (void *o = auxtable_checkname(buf, argc, argv)) {
                // The fallback is freed before another object is returned, because the caller
                // receives just one.
                drop(&kept);
                return o;
            }
            drop(&kept);
        }
        if (usepath) {
            path = s_usepath;
            type = s_usetype;
            s_usepath = 0;
            s_usetype = 0;
        }
        if (externs.has(type)) {
            drop(&kept);
            return extload(buf, path, name, argc, argv, nullptr);
        }
        // The text check is repeated, since this search may have found a different file from the
        // first.
        if (patcher_allowed && !(type == kTEXT && !text_is_patcher(buf, path))) {
            drop(&kept);
            if (!g_zov_memislow)
                kept = load_abstraction(buf, path, type, argc, argv, setclass);
        }
    }
    // Reached when the second attempt found nothing to replace the fallback, or when its own load
    // produced this object.
    if (kept)
        return kept;

    // The errors are attached to the object bound to "#B".
    auto *box = static_cast<t_object *>(sym("#B")->s_thing);
    object_error(box, "%s: %s", name->s_name, str_tr("No such object"));
    post_package_hint_or_deprecation(box, name);
    return nullptr;
}

void *extload(const char *filename, short path, t_symbol *name, long argc, t_atom *argv, void *)
{
    // Loads the external, then creates the object through the class table, first under the name
    // from the box and then under the file name without its suffix.
    if (g_zov_memislow || !filename || !name)
        return nullptr;
    char copy[512];
    std::snprintf(copy, sizeof(copy), "%s", filename);
    if (external_load(copy, path, name) != 0)
        return nullptr;
    char base[512];
    std::snprintf(base, sizeof(base), "%s", copy);
    const uint32_t external = FILETYPE_EXTERNAL;
    fileformat_stripsuffixnosub(base, &external, 1, 0);
    long found = 0;
    void *o = auxtable_search(&found, name, argc, argv);
    // The second lookup is for a class registered under its file name. It is skipped when the
    // first lookup found the class, even if that gave no object.
    if (!o && !found && std::strcmp(copy, name->s_name) != 0)
        o = auxtable_search(&found, sym(base), argc, argv);
    return o;
}

// Applies to the next creation only. A path of 0 is the same as setting nothing.
void loader_setpath(uint32_t type, short path)
{
    s_usetype = type;
    s_usepath = path;
}

void loader_initdeprecated(void)
{
    if (s_deprecated)
        return;
    char name[kNameBytes] = "zovdeprecated.json";
    short path = 0;
    uint32_t type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0)
        return;
    t_dictionary *d = nullptr;
    if (dictionary_read(name, path, &d) != ERR_NONE || !d)
        return;
    t_object *table = nullptr;
    if (dictionary_getdictionary(d, sym("deprecated"), &table) == ERR_NONE && table) {
        // Detached from d first, because d is freed below and s_deprecated goes on using the
        // table.
        dictionary_chuckentry(d, sym("deprecated"));
        s_deprecated = reinterpret_cast<t_dictionary *>(table);
    }
    object_free(d);
}

void qnew_register_zovpatcher(t_class *c)
{
    // The receiver's typed methods are called as constructors, without it.
    class_addmethod(c, fn_cast<method>(newload), "anything", ATOM_VARARGS, 0);
    zov_patcher_register_legacy_constructors(c);
}

}

namespace {

// Initialising this constant registers the hook while static objects are set up, so no other code
// has to call it.
const bool s_hooked = [] {
    register_class_registration_hook("#N", qnew_register_zovpatcher);
    return true;
}();

}
