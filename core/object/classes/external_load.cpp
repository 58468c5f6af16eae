#include "core/object/classes/external_load.h"

#include "core/object/classes/class.h"
#include "core/object/classes/class_stubs.h"
#include "core/object/classes/external_bundle_check.h"
#include "core/object/messages/dispatch.h"
#include "core/object/classes/legacy_class.h"
#include "core/object/instances/object.h"
#include "core/object/instances/table_read.h"
#include "core/object/interfaces/xpcoll_interface.h"
#include "core/object/interfaces/zov_core_init.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/object/interfaces/jpatcher_interface.h"
#include "core/path/files/fileformat.h"
#include "core/path/files/locatefile.h"
#include "core/sched/timing/sched_poll.h"
#include "platform/bundle/bundle.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/kernel.h"
#include "zov/nametab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/platform.h"
#include "zov/post.h"
#include "zov/qelem.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <strings.h>
#include <vector>

long g_zov_externalpriority = 1;

// The file database's bundle records, in the application: programs without
// it check no bundle, record none and show no error bar.
#pragma weak external_bundleload_checkvalid
#pragma weak external_bundleload_markaschecked
#pragma weak external_bundleload_obtrusiveerror

namespace {

constexpr size_t kNameSize = 512;      // file and class names searched
constexpr size_t kClassNameSize = 256; // the class name a bundle loads as
constexpr size_t kPathNameSize = 2048;
constexpr size_t kPropertyKeySize = 256;
constexpr size_t kPropertyValueSize = 512;
constexpr size_t kVersionSize = 64;
constexpr const char *kBundleSuffix = ".zvo";

constexpr uint32_t fourcc(const char (&s)[5])
{
    return static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8 | static_cast<unsigned char>(s[3]);
}

struct typelist_group {
    long flag;
    uint32_t codes[8];
    short count;
};

// In the order the groups are appended.
const typelist_group s_typelist_groups[] = {
    {TYPELIST_EXTERNS, {fourcc("iLaX")}, 1},
    {TYPELIST_ZOVFILES,
     {fourcc("JSON"), fourcc("zovb"), fourcc("TEXT"), fourcc("TrnX"), fourcc("zPrj"), fourcc("zZip"),
      fourcc("zLsn"), fourcc("zPak")},
     8},
    {TYPELIST_COLLECTIVES, {fourcc("zv@c")}, 1},
    {TYPELIST_DEVICES, {fourcc("zdev")}, 1},
    {TYPELIST_SNAPSHOTS, {fourcc("zv@s")}, 1},
    {TYPELIST_GENPATCHERS, {fourcc("tDSP"), fourcc("tVDR")}, 2},
    {TYPELIST_SNIPPETS, {fourcc("zSnp")}, 1},
};

// Full path names of bundles that failed, emptied by the next run of the
// low-priority queue after a failure.
hashtab *s_external_loadfailhash = nullptr;
// File name -> table of property key -> value, read once per file.
hashtab *s_property_hashtabs = nullptr;
// One bar for a burst of security refusals.
t_qelem *s_security_notifier = nullptr;
// Loaded bundles are never unloaded; their records last as long, past
// static destruction.
std::vector<platform_bundle *> &loaded_bundles()
{
    static auto *bundles = new std::vector<platform_bundle *>;
    return *bundles;
}

struct class_ref_loader {
    t_object ob;
    t_qelem *qelem;
    t_linklist *pending; // class-name symbols
};
t_class *s_class_ref_loader_class = nullptr;
class_ref_loader *s_class_ref_loader = nullptr;

t_symbol *strip_external_suffix(t_symbol *name)
{
    char buf[kNameSize];
    std::snprintf(buf, sizeof buf, "%s", name->s_name);
    const uint32_t types[] = {FILETYPE_EXTERNAL};
    fileformat_stripsuffixnosub(buf, types, 1, 0);
    return std::strcmp(buf, name->s_name) == 0 ? name : gensym(buf);
}

t_class *lookup(hashtab *table, t_symbol *name)
{
    void *c = nullptr;
    if (!table_read(table, name, &c))
        return nullptr;
    if (class_stub_is(c))
        return class_stub_resolve(table, name, c);
    return static_cast<t_class *>(c);
}

long entry_key_is_cb(void *item, void *text)
{
    auto *e = static_cast<hashtab_entry *>(item);
    return e && e->he_key && e->he_key->s_name && strcasecmp(e->he_key->s_name, static_cast<const char *>(text)) == 0;
}

// Names no class of a table matches without regard to case, per thread. A
// miss stays one until a class is registered (taking one out makes no new
// match): a box of a missing class asks several times, each a walk of the
// whole table.
struct casefree_misses {
    t_atom_long registrations = -1;
    std::set<std::pair<const hashtab *, const t_symbol *>> names;
};
thread_local casefree_misses t_casefree_misses;

// Slot by slot, in each slot's order.
t_class *lookup_casefree(hashtab *table, t_symbol *name)
{
    casefree_misses &misses = t_casefree_misses;
    const t_atom_long registrations = g_class_registrations.load(std::memory_order_acquire);
    if (misses.registrations != registrations) {
        misses.names.clear();
        misses.registrations = registrations;
    }
    if (misses.names.count({table, name}))
        return nullptr;
    for (t_atom_long i = 0; table->h_slots && i < table->h_slotcount; ++i) {
        linklist *slot = table->h_slots[i];
        void *found = nullptr;
        if (slot && linklist_findfirst(slot, &found, fn_cast<method>(entry_key_is_cb),
                                       const_cast<char *>(name->s_name)) >= 0 &&
            found) {
            auto *e = static_cast<hashtab_entry *>(found);
            if (class_stub_is(e->he_value))
                return class_stub_resolve(table, e->he_key, e->he_value);
            return static_cast<t_class *>(e->he_value);
        }
    }
    misses.names.insert({table, name});
    return nullptr;
}

hashtab *class_table(t_symbol *name_space)
{
    return class_namespace_table(name_space ? name_space : gensym("nobox"));
}

// class_getifloaded_casefree's lookups after the exact one of name missed:
// without the external suffix, then without regard to case.
t_class *lookup_after_exact(hashtab *table, t_symbol *name)
{
    t_symbol *stripped = strip_external_suffix(name);
    if (stripped != name)
        if (t_class *c = lookup(table, stripped))
            return c;
    if (t_class *c = lookup_casefree(table, name))
        return c;
    return stripped != name ? lookup_casefree(table, stripped) : nullptr;
}

// Asked twice for every object a box text makes: the common table's entry
// once it exists.
t_symbol *box_symbol()
{
    return _common_symbols ? _sym_box : gensym("box");
}

// The top-level patcher of the innermost event context that concerns a
// patcher: a user-interface event, a patcher being loaded, or kind 17.
t_object *context_toplevel_patcher()
{
    t_symbol *jpatcher = gensym("jpatcher");
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous) {
        if (ec->ec_class != EVENTCONTEXT_CLASS_UI && ec->ec_class != EVENTCONTEXT_CLASS_LOADING &&
            ec->ec_class != 17)
            continue;
        // A bad object is reported by the class-name query and passed over.
        if (!ec->ec_object || object_classname(ec->ec_object) != jpatcher)
            continue;
        if (t_object *top = interface_jpatcher_get_toppatcher(ec->ec_object))
            return top;
    }
    return nullptr;
}

void loadfailclear_deferred(void *, t_symbol *, long, t_atom *)
{
    external_loadfailclear();
}

void security_notifier_fn(void *)
{
    if (external_bundleload_obtrusiveerror)
        external_bundleload_obtrusiveerror();
}

void security_notify()
{
    if (!s_security_notifier)
        s_security_notifier = qelem_new(nullptr, fn_cast<method>(security_notifier_fn));
    if (s_security_notifier)
        qelem_set(s_security_notifier);
}

long fail_record(short path, const char *filename)
{
    external_loadfailset(path, filename);
    return -1;
}

// The folder of a bundle named with or without its suffix.
bool bundle_folder(const char *filename, short path, std::string *folder)
{
    char full[kPathNameSize];
    char ext[256];
    uint32_t type = 0;
    if (fileformat_ispkg(filename, path, ext, &type) && path_toabsoluteplatformpath(path, filename, full, 0) == 0) {
        *folder = full;
        return true;
    }
    std::string with_suffix = std::string(filename) + kBundleSuffix;
    if (fileformat_ispkg(with_suffix.c_str(), path, ext, &type) &&
        path_toabsoluteplatformpath(path, with_suffix.c_str(), full, 0) == 0) {
        *folder = full;
        return true;
    }
    return false;
}

// Cut at a character boundary below size bytes.
std::string utf8_prefix(const std::string &text, size_t size)
{
    if (text.size() < size)
        return text;
    size_t n = size - 1;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xc0) == 0x80)
        --n;
    return text.substr(0, n);
}

struct version3 {
    int major = 0, minor = 0, patch = 0;
};

version3 version_of(const char *text)
{
    version3 v;
    if (text)
        std::sscanf(text, "%d.%d.%d", &v.major, &v.minor, &v.patch);
    return v;
}

int compare_versions(const version3 &a, const version3 &b)
{
    if (a.major != b.major)
        return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor)
        return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch)
        return a.patch < b.patch ? -1 : 1;
    return 0;
}

// An external stored in an open collective: the path is its volume id.
short collective_extload(const char *filename, t_symbol *classname, short path)
{
    return path > 0 ? interface_xpcoll_extload(filename, classname, path) : -1;
}

void refloader_qfn_thunk(void *x)
{
    class_ref_loader_qfn(static_cast<t_object *>(x));
}

}

extern "C" {

t_class *class_getifloaded(t_symbol *name_space, t_symbol *classname)
{
    if (!classname)
        return nullptr;
    hashtab *table = class_table(name_space);
    if (!table)
        return nullptr;
    if (t_class *c = lookup(table, classname))
        return c;
    t_symbol *stripped = strip_external_suffix(classname);
    return stripped != classname ? lookup(table, stripped) : nullptr;
}

t_class *class_getifloaded_casefree(t_symbol *name_space, t_symbol *classname)
{
    hashtab *table = classname ? class_table(name_space) : nullptr;
    if (!table)
        return nullptr;
    if (t_class *c = lookup(table, classname))
        return c;
    return lookup_after_exact(table, classname);
}

t_class *class_findbyname_casefree(t_symbol *name_space, t_symbol *classname)
{
    if (t_class *c = class_getifloaded_casefree(name_space, classname))
        return c;
    if (classname && class_should_check_externals(name_space, classname) && class_load(classname) == 0)
        return class_getifloaded_casefree(name_space, classname);
    return nullptr;
}

long class_should_check_externals(t_symbol *name_space, t_symbol *classname)
{
    if (name_space && name_space != box_symbol())
        return 1;
    if (!classname)
        return 0;
    if (classname == gensym("patcher") || classname == gensym("p"))
        return 0;
    // The legacy receiver answers the names of the older built-in boxes.
    t_object *receiver = g_zov_qnewobj;
    if (!receiver)
        return 1;
    if (!object_valid(receiver)) {
        bug("zgetfn (%s): corrupt object", classname->s_name);
        return 0;
    }
    method fn = zgetfn(receiver, classname);
    return fn && fn != fn_cast<method>(method_false) ? 0 : 1;
}

long class_load(t_symbol *classname)
{
    return class_load_located(classname, nullptr);
}

long class_load_located(t_symbol *classname, long *located)
{
    if (located)
        *located = 0;
    if (!classname)
        return -1;
    uint32_t types[TYPELIST_MAXTYPES];
    short numtypes = 0;
    typelist_make(types, g_zov_externalpriority ? TYPELIST_EXTERNS : TYPELIST_EXTERNS | TYPELIST_ZOVFILES,
                  &numtypes);
    char filename[MAX_PATH_CHARS]; // in and out: the search may lengthen it
    nametab_filename(filename, classname);
    short path = 0;
    uint32_t type = 0;
    if (locatefile_extended(filename, &path, &type, types, numtypes) != 0)
        return -1;
    if (located)
        *located = 1;

    t_symbol *loadas = nullptr;
    t_linklist *objects = nametab_oblist(filename, &loadas);
    if (objects && linklist_getsize(objects) > 0)
        if (auto *first = static_cast<t_nametab_entry *>(linklist_getindex(objects, 0)); first && first->objectname)
            loadas = first->objectname;
    if (!loadas)
        loadas = classname;

    if (!g_zov_externalpriority && type != FILETYPE_EXTERNAL)
        return -1;
    return zovcore_external_load(filename, path, loadas) == 0 ? 0 : -1;
}

short typelist_make(uint32_t *types, long flags, short *numtypes)
{
    short n = 0;
    for (const typelist_group &g : s_typelist_groups) {
        if (!(flags & g.flag))
            continue;
        for (short i = 0; i < g.count; ++i) {
            if (types)
                types[n] = g.codes[i];
            ++n;
        }
    }
    if (numtypes)
        *numtypes = n;
    return n;
}

long typelist_included(uint32_t type, const uint32_t *types, short numtypes)
{
    if (numtypes <= 0)
        return 1;
    for (short i = 0; types && i < numtypes; ++i)
        if (types[i] == type)
            return 1;
    return 0;
}

short external_load(const char *filename, short path, t_symbol *classname)
{
    if (!filename || !*filename)
        return -1;
    if (collective_extload(filename, classname, path) == 0)
        return 0;
    char ext[256];
    uint32_t type = 0;
    if (!fileformat_ispkg(filename, path, ext, &type) ||
        (type != FILETYPE_EXTERNAL && std::strcmp(ext, kBundleSuffix) != 0))
        return -1;
    return external_bundleload(nullptr, filename, classname, path) == 0 ? 0 : -1;
}

long external_bundleload(void *image, const char *filename, t_symbol *classname, short path)
{
    char name[kClassNameSize];
    std::snprintf(name, sizeof name, "%s", classname && classname->s_name ? classname->s_name : "");
    if (image) {
        object_error(nullptr, "can't load extern %s from memory", filename ? filename : "");
        return -1;
    }
    if (!filename || !*filename)
        return -1;

    char url[kPathNameSize];
    long archfail = 0;
    if (long err = external_bundleload_preload(filename, path, url, &archfail)) {
        if (archfail) {
            long first = 0;
            external_log_loadfail_to_toplevel_patcher(gensym("failedexternals_arch"), gensym(name),
                                                      gensym("could not load due to incorrect architecture"),
                                                      &first);
            if (first)
                object_error(nullptr, "%s: could not load due to incorrect architecture", name);
            return -1;
        }
        return err;
    }

    unsigned int flags = zov_target_flags_get();
    bool policy = !((flags & ZOV_TARGET_RUNTIME) && !(flags & ZOV_TARGET_ZFD));
    if (policy && external_bundleload_checkvalid && external_bundleload_checkvalid(path, filename)) {
        // Nothing is ever quarantined here, so there is no quarantine to offer
        // to remove: an invalid bundle is refused at once.
        long quarantined = 0;
        if (!external_bundleload_isvalid(url, &quarantined)) {
            security_notify();
            object_error(nullptr, "%s: cannot be loaded due to system security policy", name);
            return fail_record(path, filename);
        }
        if (external_bundleload_markaschecked)
            external_bundleload_markaschecked(path, filename);
    }

    platform_bundle *bundle = platform_bundle_create(url);
    if (!bundle) {
        object_error(nullptr, "%s: unable to create object bundle", name);
        return fail_record(path, filename);
    }

    // What the loader writes to standard error while the executable loads is
    // shown only when loading fails.
    t_redirect *capture = (flags & ZOV_TARGET_RUNTIME) ? nullptr : redirect_open(REDIRECT_STDERR);
    std::string why;
    if (!platform_bundle_load(bundle, &why)) {
        platform_bundle_release(bundle);
        object_error(nullptr, "%s: unable to load object bundle executable", name);
        if (capture) {
            std::fprintf(stderr, "%s\n", why.c_str());
            redirect_close_and_post(capture, nullptr, 0);
        } else {
            object_error(nullptr, " %s", why.c_str());
        }
        return fail_record(path, filename);
    }
    if (capture)
        redirect_close(capture, nullptr);
    loaded_bundles().push_back(bundle);

    void *entry = platform_bundle_function(bundle, "ext_main");
    if (!entry)
        entry = platform_bundle_function(bundle, "main");
    if (!entry) {
        object_error(nullptr, "%s: unable to load extern, object has no function named 'ext_main' or 'main'",
                     name);
        external_loadfailset(path, filename);
        return -1;
    }

    auto *newmess = static_cast<messlist *>(sysmem_newptrclear(sizeof(messlist)));
    if (!newmess)
        return -1;
    newmess->m_sym = gensym(name);
    // While the entry point runs, "#I" names the class being loaded; an
    // installation that an entry point causes puts the outer name back.
    t_symbol *loading = gensym("#I");
    void *outer = loading->s_thing;
    loading->s_thing = newmess->m_sym;
    c_setup(newmess, newmess->m_sym, path, gensym(filename));
    reinterpret_cast<void (*)(void *)>(entry)(bundle);
    c_install(nullptr);
    loading->s_thing = outer;
    sysmem_freeptr(newmess);
    return 0;
}

long external_bundleload_preload(const char *filename, short path, char *url, long *archfail)
{
    if (archfail)
        *archfail = 0;
    char full[kPathNameSize];
    if (!filename || path_toabsoluteplatformpath(path, filename, full, 0) != 0)
        return -1;
    if (s_external_loadfailhash && hashtab_hasentry(s_external_loadfailhash, gensym(full)))
        return -1;
    if (!external_bundleload_contains_valid_architecture(full)) {
        if (archfail)
            *archfail = 1;
        return -1;
    }
    if (url)
        std::strcpy(url, full);
    return 0;
}

long external_bundleload_contains_valid_architecture(const char *url)
{
    return url && platform_bundle_architecture(url) >= 0 ? 1 : 0;
}

long external_bundleload_isvalid(const char *url, long *quarantined)
{
    return url ? platform_bundle_trusted(url, quarantined) : 0;
}

void external_log_loadfail_to_toplevel_patcher(t_symbol *key, t_symbol *classname, t_symbol *reason, long *first)
{
    if (first)
        *first = 0;
    if (!key || !classname)
        return;
    t_object *top = context_toplevel_patcher();
    if (!top)
        return;
    t_object *value = nullptr;
    hashtab *log = nullptr;
    if (object_obex_lookup(top, key, &value) == ERR_NONE && value) {
        log = reinterpret_cast<hashtab *>(value);
    } else {
        log = hashtab_new(0);
        if (!log)
            return;
        // The patcher's extension owns the log and frees it with the patcher.
        if (object_obex_store(top, key, &log->h_ob) != ERR_NONE) {
            object_free(log);
            return;
        }
    }
    if (first && !hashtab_hasentry(log, classname))
        *first = 1;
    hashtab_storeflags(log, classname, reason, CONTAINER_FLAG_DATA);
}

void external_loadfailset(short path, const char *filename)
{
    if (!s_external_loadfailhash)
        s_external_loadfailhash = hashtab_new(0);
    char full[kPathNameSize];
    if (s_external_loadfailhash && filename && path_toabsoluteplatformpath(path, filename, full, 0) == 0)
        hashtab_storeflags(s_external_loadfailhash, gensym(full), reinterpret_cast<void *>(1), CONTAINER_FLAG_DATA);
    defer_low(nullptr, fn_cast<method>(loadfailclear_deferred), nullptr, 0, nullptr);
}

void external_loadfailclear(void)
{
    if (s_external_loadfailhash)
        hashtab_clear(s_external_loadfailhash);
}

long force_install(void)
{
    bug("force_install: no longer supported");
    return 0;
}

void *auxtable_search(long *found, t_symbol *classname, long argc, t_atom *argv)
{
    if (found)
        *found = 0;
    if (g_zov_memislow) {
        if (found)
            *found = 1;
        return nullptr;
    }
    hashtab *table = classname ? class_table(box_symbol()) : nullptr;
    if (!table)
        return nullptr;
    t_class *c = lookup(table, classname);
    // Found under its own name: the constructor's lookup of that name is
    // the one just made.
    bool own_name = c && c->c_sym == classname;
    if (!c)
        c = lookup_after_exact(table, classname);
    if (!c)
        return nullptr;
    if (found)
        *found = 1;
    if (own_name)
        return object_new_typed_class(c, argc, argv, 0);
    return object_new_typed_flags(box_symbol(), c->c_sym, argc, argv, 0);
}

void *auxtable_checkname(const char *classname, long argc, t_atom *argv)
{
    if (!classname)
        return nullptr;
    t_class *c = class_findbyname_casefree(box_symbol(), gensym(classname));
    return c ? object_new_typed_flags(box_symbol(), c->c_sym, argc, argv, 0) : nullptr;
}

t_symbol *auxtable_checksym(t_symbol *classname)
{
    t_class *c = class_findbyname_casefree(box_symbol(), classname);
    return c ? c->c_sym : nullptr;
}

t_zov_err class_setpath(t_class *c, short path)
{
    if (!c)
        return ERR_FAILED;
    class_extra_storeflags(c, gensym("filevolume"), reinterpret_cast<t_object *>(static_cast<t_ptr_int>(path)),
                           CONTAINER_FLAG_DATA);
    return ERR_NONE;
}

short class_getpath(t_class *c)
{
    return c ? static_cast<short>(reinterpret_cast<t_ptr_int>(class_extra_lookup(c, gensym("filevolume")))) : 0;
}

long classname_isexternal(t_symbol *classname)
{
    t_class *c = class_getifloaded(box_symbol(), classname);
    return c && class_getpath(c) != 0 ? 1 : 0;
}

t_symbol *class_getproperty(t_class *c, t_symbol *key)
{
    if (!c || !c->c_filename)
        return nullptr;
    return classfilename_getproperty_forfile(c->c_filename, class_getpath(c), key);
}

t_symbol *classfilename_getproperty(t_symbol *filename, t_symbol *key)
{
    return classfilename_getproperty_forfile(filename, 0, key);
}

t_symbol *classfilename_getproperty_forfile(t_symbol *filename, short path, t_symbol *key)
{
    if (!filename || !key)
        return nullptr;
    if (!s_property_hashtabs && !(s_property_hashtabs = hashtab_new(0)))
        return nullptr;
    void *found = nullptr;
    hashtab *table = nullptr;
    if (hashtab_lookup(s_property_hashtabs, filename, &found) == ERR_NONE && found) {
        table = static_cast<hashtab *>(found);
    } else {
        // Entered before it is read, so a file that cannot be read is not
        // read again.
        table = hashtab_new(0);
        if (!table)
            return nullptr;
        hashtab_storeflags(s_property_hashtabs, filename, table, CONTAINER_FLAG_OBJ);
        if (path) {
            classfilename_doreadproperties(filename->s_name, path, table);
        } else {
            char name[MAX_PATH_CHARS];
            std::snprintf(name, sizeof name, "%s", filename->s_name);
            const uint32_t types[] = {FILETYPE_EXTERNAL};
            short found_path = 0;
            uint32_t type = 0;
            if (locatefile_extended(name, &found_path, &type, types, 1) == 0)
                classfilename_doreadproperties(name, found_path, table);
        }
    }
    t_symbol *value = nullptr;
    if (hashtab_lookupsym(table, key, &value) != ERR_NONE)
        return nullptr;
    return value;
}

long classfilename_doreadproperties(const char *filename, short path, hashtab *table)
{
    std::string folder;
    if (!filename || !table || !bundle_folder(filename, path, &folder))
        return -1;
    platform_bundle *bundle = platform_bundle_create(folder);
    if (!bundle)
        return -1;
    if (const plist_value *properties = bundle->info.find("ORVObjectProperties")) {
        for (const auto &[key, value] : properties->entries) {
            if (value.kind != plist_value::string)
                continue;
            hashtab_storesym(table, gensym(utf8_prefix(key, kPropertyKeySize).c_str()),
                             gensym(utf8_prefix(value.text, kPropertyValueSize).c_str()));
        }
    }
    platform_bundle_release(bundle);
    return 0;
}

long classfilename_verify_version(const char *filename, short path, t_symbol *classname, long post)
{
    if (!path || !filename)
        return 0;
    if (classfilename_getproperty_forfile(gensym(filename), path, gensym("orvfactoryexternal")) != gensym("yes")) {
        char url[kPathNameSize];
        long archfail = 0;
        return external_bundleload_preload(filename, path, url, &archfail) == 0 ? 0 : -1;
    }
    std::string folder;
    platform_bundle *bundle = bundle_folder(filename, path, &folder) ? platform_bundle_create(folder) : nullptr;
    if (!bundle)
        return 0;
    const std::string *text = bundle->info.find_string("CFBundleShortVersionString");
    std::string version = text ? utf8_prefix(*text, kVersionSize) : "";
    platform_bundle_release(bundle);

    version3 mine = version_of(version.c_str());
    version3 app = version_of(zov_core_version_text());
    // Compared part by part: packing the parts into one number makes a
    // minor or patch number above 15 spill into the next part.
    int order = compare_versions(mine, app);
    if (order == 0)
        return 0;
    if (post) {
        bug("You are using %s version of '%s' (%d.%d.%d) than was shipped with Zov %d.%d.%d.",
            order > 0 ? "a newer" : "an older", classname && classname->s_name ? classname->s_name : "",
            mine.major, mine.minor, mine.patch, app.major, app.minor, app.patch);
        bug("Please verify your installation and your search paths.");
    }
    return order > 0 ? 1 : -1;
}

void *class_ref_loader_new(void)
{
    auto *x = static_cast<class_ref_loader *>(object_alloc(s_class_ref_loader_class));
    if (!x)
        return nullptr;
    x->pending = linklist_new();
    if (x->pending)
        linklist_flags(x->pending, CONTAINER_FLAG_DATA);
    x->qelem = qelem_new(x, fn_cast<method>(refloader_qfn_thunk));
    return x;
}

void class_ref_loader_free(t_object *o)
{
    auto *x = reinterpret_cast<class_ref_loader *>(o);
    if (x->qelem)
        qelem_free(x->qelem);
    if (x->pending)
        object_free(x->pending);
}

// A slice per run, as long as the low-priority queue's own.
void class_ref_loader_qfn(t_object *o)
{
    auto *x = reinterpret_cast<class_ref_loader *>(o);
    if (!x->pending)
        return;
    long budget = s_sched_qthrottle > 0 ? s_sched_qthrottle : 1;
    for (long done = 0; done < budget && linklist_getsize(x->pending) > 0; ++done) {
        auto *name = static_cast<t_symbol *>(linklist_getindex(x->pending, 0));
        linklist_chuckindex(x->pending, 0);
        zovcore_object_refpage_get_class_info_fromclassname(name);
    }
    if (linklist_getsize(x->pending) > 0 && x->qelem)
        qelem_set(x->qelem);
}

void class_ref_loader_enqueue(t_class *c)
{
    if (c)
        class_ref_loader_enqueue_name(c->c_sym);
}

void class_ref_loader_enqueue_name(t_symbol *name)
{
    if (!s_class_ref_loader_class) {
        t_class *lc = class_new("class_ref_loader", fn_cast<method>(class_ref_loader_new),
                                fn_cast<method>(class_ref_loader_free), sizeof(class_ref_loader), nullptr, 0);
        if (!lc || class_register(gensym("nobox"), lc) != ERR_NONE) {
            if (lc)
                class_free(lc);
            return;
        }
        s_class_ref_loader_class = lc;
    }
    if (!s_class_ref_loader && !(s_class_ref_loader = static_cast<class_ref_loader *>(class_ref_loader_new())))
        return;
    unsigned int flags = zov_target_flags_get();
    if ((flags & ZOV_TARGET_EDITOR_NODB) || !(flags & ZOV_TARGET_EDITOR))
        return;
    if (!name || name == ps_ || !s_class_ref_loader->pending)
        return;
    linklist_append(s_class_ref_loader->pending, name);
    if (s_class_ref_loader->qelem)
        qelem_set(s_class_ref_loader->qelem);
}

long class_ref_loader_shutdown(void)
{
    if (!s_class_ref_loader)
        return 0;
    object_free(s_class_ref_loader);
    s_class_ref_loader = nullptr;
    return 1;
}

}
