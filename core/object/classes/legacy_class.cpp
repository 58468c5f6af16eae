/*
 * Turns the older way of defining a class into a registered class. c_setup pushes a record on a
 * stack, setup or c_new and the addmess and alias calls fill the top record, and c_install builds
 * the method list, registers the class with its aliases and pops the record. Each c_setup
 * therefore needs exactly one c_install, even when it ran out of memory. The finished method list
 * also serves as the class's handle: its first entry holds the class pointer, from which
 * c_newobject makes instances.
 */
#include "core/object/classes/legacy_class.h"

#include "core/object/classes/class.h"
#include "core/object/messages/dispatch.h"
#include "core/object/messages/dispatch_cache.h"
#include "core/object/instances/object.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/path/files/fileformat.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/external.h"
#include "zov/hashtab.h"
#include "zov/kernel.h"
#include "zov/linklist.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

#ifndef ZOV_VERSION
#define ZOV_VERSION "0.0.0"
#endif

long g_zov_memislow = 0;

namespace {

// Room grows ten entries at a time: the first handle holds 10, and the eleventh entry enlarges it
// to 20.
constexpr long kHandleRoom = 10;
constexpr int kMaxMethodTypes = 7;
constexpr int kMaxConstructorTypes = 6;
constexpr size_t kNameSize = 512;

struct alias_name {
    alias_name *next;
    t_symbol *name;
};

// One class installation in progress; the stack runs through prev.
struct install_record {
    t_handle entries; // messlist entries, room for capacity
    long capacity;
    long count;
    // The class being described; setup, c_new and class_setname write into it and install_legacy
    // makes the class from it.
    zovclass templ;
    messlist templ_newmess; // the template's constructor entry
    t_symbol *classname;
    t_symbol *filename;
    messlist *newmess; // the loader's new-object entry
    method newmess_fun; // copy of its function and types
    char newmess_type[8];
    short path;
    // The variable passed to setup; c_install uses it when its own argument is null.
    messlist **ident;
    alias_name *aliases;
    // Set by setup when it is given a menu function; c_install then discards the record and makes
    // no class.
    bool refused;
    install_record *prev;
};

// Touched only on the main thread, one installation at a time.
install_record *s_util_zov_install = nullptr;
// Openings that got no record: their closings must not pop an outer one.
long s_failed_setups = 0;

// One hexadecimal digit each for major, minor and fix.
constexpr long version_from_text(const char *text)
{
    long parts[3] = {0, 0, 0};
    int part = 0;
    for (const char *p = text; *p && part < 3; ++p) {
        if (*p == '.')
            ++part;
        else if (*p >= '0' && *p <= '9')
            parts[part] = parts[part] * 10 + (*p - '0');
    }
    // "1.2.3" gives 0x123. Each part keeps only its low four bits, so a part must stay within 0 to
    // 15.
    return (parts[0] & 0xf) << 8 | (parts[1] & 0xf) << 4 | (parts[2] & 0xf);
}

// Holds the built-in version until zovversion_set replaces it.
long s_zov_version = version_from_text(ZOV_VERSION);

// Selector symbols made on first use. The index comes from inlet_number and lies within 1 to 9, so
// slot 0 stays empty.
t_symbol *s_util_itab[10];
t_symbol *s_util_ftab[10];

// Prefix "in" with n 2 gives "in2". The table is indexed without a check, so callers pass n
// through inlet_number first.
t_symbol *inlet_selector(t_symbol **table, const char *prefix, short n)
{
    if (!table[n]) {
        char name[8];
        std::snprintf(name, sizeof name, "%s%d", prefix, n);
        table[n] = gensym(name);
    }
    return table[n];
}

// Gives an empty string for a null symbol or name, so the result can go straight into strcmp or a
// format.
const char *name_of(t_symbol *s)
{
    return s && s->s_name ? s->s_name : "";
}

// Reference pages are fetched only in an editor that has its database.
bool fetches_refpages()
{
    unsigned int flags = zov_target_flags_get();
    return (flags & ZOV_TARGET_EDITOR) && !(flags & ZOV_TARGET_EDITOR_NODB);
}

// Reports a description call made with no installation open; the callers then return without
// recording anything.
install_record *current_install()
{
    if (!s_util_zov_install)
        bug("extern class install: no newmess defined");
    return s_util_zov_install;
}

// If the handle cannot grow, the entry is dropped and count stays as it was: the class can still
// be installed, but lacks that message.
void append_entry(install_record *rec, const messlist &entry)
{
    if (rec->count >= rec->capacity) {
        long room = rec->count + kHandleRoom;
        if (sysmem_resizehandle(rec->entries, room * static_cast<t_ptr_size>(sizeof(messlist))) != 0) {
            cpost("out of memory while creating a class");
            return;
        }
        rec->capacity = room;
    }
    // The handle is dereferenced only now because resizing may have moved the block.
    reinterpret_cast<messlist *>(*rec->entries)[rec->count++] = entry;
}

// Reads type codes up to a zero or the seventh code. The cleared entry leaves the places after the
// last code zero.
void append_message(install_record *rec, method f, t_symbol *s, int type, va_list args)
{
    messlist entry;
    std::memset(&entry, 0, sizeof entry);
    entry.m_sym = s;
    entry.m_fun = f;
    for (int i = 0; i < kMaxMethodTypes && type; ++i) {
        entry.m_type[i] = static_cast<char>(type);
        // No argument is fetched after the seventh code, because a full list need not be followed
        // by a zero.
        if (i + 1 < kMaxMethodTypes)
            type = va_arg(args, int);
    }
    append_entry(rec, entry);
}

void append_simple(method f, t_symbol *s, int type)
{
    install_record *rec = current_install();
    if (!rec)
        return;
    messlist entry;
    std::memset(&entry, 0, sizeof entry);
    entry.m_sym = s;
    entry.m_fun = f;
    entry.m_type[0] = static_cast<char>(type);
    append_entry(rec, entry);
}

// A number such as 0 or 10 is reported and becomes 1, so the method is still added, for inlet 1.
short inlet_number(short n)
{
    if (n >= 1 && n <= 9)
        return n;
    object_error(nullptr, "inlet method out of range");
    return 1;
}

// Runs later from the low-priority queue; the class name is the first argument, and receiver and
// selector are ignored.
void refpage_lookup(void *, t_symbol *, long argc, t_atom *argv)
{
    if (argc > 0)
        zovcore_object_refpage_get_class_info_fromclassname(atom_getsym(argv));
}

// The application fetches a new class's reference page at idle time in
// editor targets. The name travels as an argument because a deferred call's
// receiver must be an object.
void request_refpage_info(t_symbol *classname)
{
    if (!classname || classname == ps_)
        return;
    t_atom a;
    atom_setsym(&a, classname);
    defer_low(nullptr, fn_cast<method>(refpage_lookup), gensym("idlepriority"), 1, &a);
}

// Object names that the class name table lists for a bundle become aliases.
void make_nametab_aliases(t_class * /*c*/, t_symbol *filename)
{
    if (!filename)
        return;
    t_linklist *entries = nametab_oblist(filename->s_name, nullptr);
    // A null list counts as empty, so a bundle without entries gets no aliases.
    for (t_atom_long i = 0, n = entries ? linklist_getsize(entries) : 0; i < n; ++i)
        nametab_makealias(static_cast<t_nametab_entry *>(linklist_getindex(entries, i)));
}

t_symbol *strip_external_suffix(const char *name)
{
    // The suffix is cut off in place, so this works on a copy and leaves the symbol's own text
    // alone. Names longer than 511 characters are truncated.
    char buf[kNameSize];
    std::snprintf(buf, sizeof buf, "%s", name);
    const uint32_t types[] = {FILETYPE_EXTERNAL};
    fileformat_stripsuffixnosub(buf, types, 1, 0);
    return gensym(buf);
}

// Adds at the front, so the newest alias comes first. Without memory the alias is left out and the
// installation goes on.
void push_alias(install_record *rec, t_symbol *name)
{
    auto *a = static_cast<alias_name *>(sysmem_newptr(sizeof(alias_name)));
    if (!a)
        return;
    a->name = name;
    a->next = rec->aliases;
    rec->aliases = a;
}

// Makes the enclosing installation current again, then frees the record with its entries and alias
// nodes. Nothing may use pointers into the record afterwards.
void pop_and_free(install_record *rec)
{
    s_util_zov_install = rec->prev;
    for (alias_name *a = rec->aliases; a;) {
        alias_name *next = a->next;
        sysmem_freeptr(a);
        a = next;
    }
    sysmem_freehandle(rec->entries);
    sysmem_freeptr(rec);
}

// Finds the message of g_zov_qnewobj named after the class, first in the method table, then by
// walking the list. The walk starts at entry 1 because entry 0 holds the class pointer, and ends
// at the entry without a symbol.
messlist *qnew_entry(t_symbol *classname)
{
    t_class *qnew = g_zov_qnewobj ? object_class(g_zov_qnewobj) : nullptr;
    if (!qnew || !qnew->c_messlist)
        return nullptr;
    if (messlist *m = class_methodtable_lookup(qnew, classname))
        return m;
    for (messlist *m = qnew->c_messlist + 1; m->m_sym; ++m) {
        if (m->m_sym == classname)
            return m;
    }
    return nullptr;
}

// The class made from a legacy description: its method list is the header,
// the recorded entries and a closing entry, stored in the caller's variable.
t_class *install_legacy(install_record *rec, messlist **ident)
{
    t_class *c = class_record_new(&rec->templ, rec->templ.c_newmess);
    if (!c) {
        // The second attempt runs with the low-memory flag raised, and the flag stays raised
        // afterwards.
        g_zov_memislow = 1;
        c = class_record_new(&rec->templ, rec->templ.c_newmess);
    }
    if (!c) {
        cpost("out of memory while creating a class");
        return nullptr;
    }
    bool from_file = rec->filename != nullptr;
    // A class from a file gets sendbox even if its box flag is not set yet, since it receives that
    // flag below. The entry must be added before the list is sized.
    if ((c->c_flags & CLASS_FLAG_BOX) || from_file) {
        messlist sendbox;
        std::memset(&sendbox, 0, sizeof sendbox);
        sendbox.m_sym = gensym("sendbox");
        sendbox.m_fun = fn_cast<method>(object_sendbox);
        sendbox.m_type[0] = ATOM_VARARGS;
        append_entry(rec, sendbox);
    }
    // One header and one closing entry are added. With addbang, addint and sendbox recorded, count
    // is 3 and n is 5: entries 1 to 3 are the messages, and entry 4 stays zero to end searches.
    long n = rec->count + 2;
    auto *list = static_cast<messlist *>(sysmem_newptrclear(n * static_cast<t_ptr_size>(sizeof(messlist))));
    if (!list) {
        cpost("out of memory while creating a class");
        sysmem_freeptr(c);
        return nullptr;
    }
    // The symbol field of entry 0 carries the class pointer; c_newobject casts it back.
    list[0].m_sym = reinterpret_cast<t_symbol *>(c);
    if (rec->count)
        std::memcpy(list + 1, *rec->entries, rec->count * sizeof(messlist));
    *ident = list;

    c->c_messlist = list;
    c->c_messcount = n;
    dispatch_cache_invalidate();
    // c_new gives the template no constructor entry, so c_newmess points to the list itself
    // instead of staying null.
    if (!c->c_newmess)
        c->c_newmess = list;

    // The path number is stored in the pointer itself, not as an object; the data flag marks it
    // so, and a reader must cast it back.
    class_extra_storeflags(c, gensym("filevolume"), reinterpret_cast<t_object *>(static_cast<t_ptr_int>(rec->path)),
                           CONTAINER_FLAG_DATA);
    if (from_file) {
        c->c_flags |= CLASS_FLAG_BOX;
        // Adds the file name as an alias if it differs from the class name. This needs the record
        // still on the stack, and c_install registers the alias afterwards.
        check_alias(rec->filename->s_name, name_of(c->c_sym));
    } else if (messlist *m = c->c_sym ? qnew_entry(c->c_sym) : nullptr) {
        // A class without a file is a box class if g_zov_qnewobj has a message of its name, and
        // that message becomes its constructor entry.
        c->c_flags |= CLASS_FLAG_BOX;
        c->c_newmess = m;
    }
    // A nameless class has nothing to be found by.
    if (c->c_sym)
        class_doregister(gensym((c->c_flags & CLASS_FLAG_BOX) ? "box" : "nobox"), c);
    return c;
}

// Each alias is a duplicate of the class under another name in the same name space. If a name
// cannot be registered, only that duplicate is freed.
void register_aliases(install_record *rec, t_class *c)
{
    t_symbol *name_space = class_namespace(c);
    // Without a name space of its own, the class uses the one install_legacy chose from the box
    // flag.
    if (name_space == ps_)
        name_space = gensym((c->c_flags & CLASS_FLAG_BOX) ? "box" : "nobox");
    for (alias_name *a = rec->aliases; a; a = a->next) {
        t_class *copy = class_duplicate(c, a->name);
        if (copy && class_doregister(name_space, copy) != ERR_NONE)
            class_free(copy);
    }
}


// Installs the class on first use through its set-up function, then makes
// an instance from its list.
void *make_installed(messlist **ident, method setupfn, bool box)
{
    if (!ident)
        return nullptr;
    // A filled variable means the class is already installed. After a failed installation it stays
    // null, so the next call tries again.
    if (!*ident) {
        c_setup(nullptr, nullptr, 0, nullptr);
        if (setupfn)
            setupfn(nullptr);
        // Set only after the set-up function has run, because setup and c_new both overwrite the
        // flags.
        if (box && s_util_zov_install)
            s_util_zov_install->templ.c_flags |= CLASS_FLAG_BOX;
        c_install(ident);
    }
    return c_newobject(*ident);
}
}

extern "C" {

// Opens an installation. A null newmess means the class must be described with c_new, since setup
// writes the constructor there; a filename marks a class loaded from a file.
void c_setup(messlist *newmess, t_symbol *classname, short path, t_symbol *filename)
{
    auto *rec = static_cast<install_record *>(sysmem_newptrclear(sizeof(install_record)));
    if (!rec) {
        ++s_failed_setups;
        return;
    }
    t_ptr_size requested = kHandleRoom * static_cast<t_ptr_size>(sizeof(messlist));
    rec->entries = sysmem_newhandle(requested);
    if (!rec->entries) {
        sysmem_freeptr(rec);
        ++s_failed_setups;
        return;
    }
    if (sysmem_handlesize(rec->entries) != requested)
        cpost("sysmem_newhandle: allocsize %lld is not equal to requested size %lld\n",
              static_cast<long long>(sysmem_handlesize(rec->entries)), static_cast<long long>(requested));
    rec->capacity = kHandleRoom;
    rec->newmess = newmess;
    rec->classname = classname;
    rec->filename = filename;
    rec->path = path;
    // The class name also stands in as the file name until setup, c_new or class_setname changes
    // it.
    rec->templ.c_sym = classname;
    rec->templ.c_filename = classname;
    rec->prev = s_util_zov_install;
    s_util_zov_install = rec;
}

// Adds no alias when the names match as they are or once the external suffix is removed.
void check_alias(const char *filename, const char *classname)
{
    install_record *rec = s_util_zov_install;
    if (!rec || !filename || !classname || std::strcmp(filename, classname) == 0)
        return;
    t_symbol *stripped = strip_external_suffix(filename);
    if (std::strcmp(stripped->s_name, classname) == 0)
        return;
    push_alias(rec, stripped);
}

// Returns the head of the alias list as it was before this call, null if there was none. The
// record owns the nodes, so the pointer is good only until c_install.
void *alias(const char *name)
{
    install_record *rec = s_util_zov_install;
    if (!rec)
        return nullptr;
    alias_name *previous = rec->aliases;
    // An empty name could not be told from no name at all.
    if (name && *name)
        push_alias(rec, gensym(name));
    return previous;
}

// Returns a class only if it was built here from a legacy description. Null can thus also mean
// that the file's class had registered itself and just received its aliases.
t_class *c_install(messlist **ident)
{
    // Failed openings are settled first: if an inner c_setup failed, its c_install lowers the
    // count from 1 to 0 and leaves the outer record for the outer c_install.
    if (s_failed_setups > 0) {
        --s_failed_setups;
        return nullptr;
    }
    install_record *rec = s_util_zov_install;
    if (!rec)
        return nullptr;
    if (rec->refused) {
        pop_and_free(rec);
        return nullptr;
    }
    t_class *made = nullptr;
    t_class *c = nullptr;
    messlist **variable = ident ? ident : rec->ident;
    if (variable) {
        made = c = install_legacy(rec, variable);
    } else if (rec->filename) {
        // With no variable there is no legacy description to build, so a class already registered
        // under the file's name without suffix is looked up.
        c = class_getifloaded(gensym("box"), strip_external_suffix(rec->filename->s_name));
        if (c)
            make_nametab_aliases(c, rec->filename);
    }
    if (c)
        register_aliases(rec, c);
    // Comes after register_aliases, which still reads the alias nodes freed here.
    pop_and_free(rec);
    return made;
}

// Looks at the innermost installation without closing it. With none open, the outputs become null
// and 0.
long c_install_current(t_symbol **filename, short *path)
{
    install_record *rec = s_util_zov_install;
    if (filename)
        *filename = rec ? rec->filename : nullptr;
    if (path)
        *path = rec ? rec->path : 0;
    return rec ? 1 : 0;
}

// Describes a class with a typed constructor. The type codes end with a zero, and at most six are
// read.
void setup(messlist **ident, method makefun, method freefun, t_ptr_int size, method menufun, short type, ...)
{
    install_record *rec = current_install();
    if (!rec)
        return;
    if (menufun) {
        object_error(nullptr, "%s: old user interface objects not supported", name_of(rec->templ.c_sym));
        rec->refused = true;
        return;
    }
    if (!rec->newmess) {
        bug("extern class install: no newmess defined");
        return;
    }
    messlist *m = rec->newmess;
    // Fills the loader's own entry, so the constructor and its types are visible there before
    // c_install runs.
    m->m_fun = makefun;
    std::memset(m->m_type, 0, sizeof m->m_type);
    va_list ap;
    va_start(ap, type);
    int code = type;
    for (int i = 0; i < kMaxConstructorTypes && code; ++i) {
        m->m_type[i] = static_cast<char>(code);
        if (i + 1 < kMaxConstructorTypes)
            code = va_arg(ap, int);
    }
    va_end(ap);
    rec->newmess_fun = m->m_fun;
    std::memcpy(rec->newmess_type, m->m_type, sizeof rec->newmess_type);

    zovclass &t = rec->templ;
    t.c_reserved = nullptr;
    t.c_freefun = freefun;
    t.c_size = size;
    t.c_small = 0;
    t.c_noinlet = 0;
    t.c_filename = t.c_sym;
    t.c_menufun = nullptr;
    t.c_flags = CLASS_FLAG_BOX | CLASS_FLAG_NOATTRIBUTES;
    // Zeroes everything from c_messcount to the end of the structure, so it depends on the field
    // order of zovclass. A field placed before c_messcount has to be set separately.
    std::memset(&t.c_messcount, 0,
                sizeof(zovclass) - offsetof(zovclass, c_messcount));
    rec->templ_newmess = *m;
    t.c_newmess = &rec->templ_newmess;
    rec->ident = ident;
    if (fetches_refpages())
        request_refpage_info(t.c_sym);
}

// Describes a class without a constructor entry. It records no variable, so c_install must be
// given one, and the flags start at 0 because box status is decided later.
void c_new(t_symbol *name, method freefun, t_ptr_int size, long compact, long noinlet)
{
    install_record *rec = current_install();
    if (!rec)
        return;
    zovclass &t = rec->templ;
    t.c_sym = name;
    t.c_filename = name;
    t.c_freefun = freefun;
    t.c_size = size;
    t.c_small = compact ? 1 : 0;
    t.c_noinlet = noinlet ? 1 : 0;
    t.c_menufun = nullptr;
    t.c_flags = 0;
    std::memset(&t.c_messcount, 0, sizeof(zovclass) - offsetof(zovclass, c_messcount));
    if (fetches_refpages())
        request_refpage_info(name);
}

// A null argument leaves that name unchanged. Call it after setup or c_new, since both reset the
// file name; the result is the file name's symbol, not the class's.
t_symbol *class_setname(const char *classname, const char *filename)
{
    install_record *rec = current_install();
    if (!rec)
        return nullptr;
    if (classname)
        rec->templ.c_sym = gensym(classname);
    if (filename)
        rec->templ.c_filename = gensym(filename);
    return rec->templ.c_filename;
}

// Further type codes follow as int arguments, ended by a zero unless all seven are given.
void addmess(method f, const char *s, short type, ...)
{
    install_record *rec = current_install();
    if (!rec || !s)
        return;
    va_list ap;
    va_start(ap, type);
    append_message(rec, f, gensym(s), type, ap);
    va_end(ap);
}

void c_addmess(method f, t_symbol *s, short type, ...)
{
    install_record *rec = current_install();
    if (!rec || !s)
        return;
    va_list ap;
    va_start(ap, type);
    append_message(rec, f, s, type, ap);
    va_end(ap);
}

void addbang(method f)
{
    append_simple(f, ps_bang, ATOM_NONE);
}

void addint(method f)
{
    append_simple(f, ps_int, ATOM_LONG);
}

void addfloat(method f)
{
    append_simple(f, ps_float, ATOM_FLOAT);
}

// Returns the selector under which the method was recorded, such as "in3" for n 3.
t_symbol *addinx(method f, short n)
{
    t_symbol *s = inlet_selector(s_util_itab, "in", inlet_number(n));
    append_simple(f, s, ATOM_LONG);
    return s;
}

t_symbol *addftx(method f, short n)
{
    t_symbol *s = inlet_selector(s_util_ftab, "ft", inlet_number(n));
    append_simple(f, s, ATOM_FLOAT);
    return s;
}

// Takes the address of the class variable, whereas class_setnoinlet takes the class itself; both
// accept null.
void class_noinlet(t_class **c)
{
    if (c && *c)
        (*c)->c_noinlet = 1;
}

void class_setnoinlet(t_class *c)
{
    if (c)
        c->c_noinlet = 1;
}

void *c_newobject(messlist *maclass)
{
    if (!maclass)
        return nullptr;
    auto *c = reinterpret_cast<t_class *>(maclass[0].m_sym);
    if (!c)
        return nullptr;
    if (c->c_messlist != maclass) {
        // Methods waiting in the old list get their objects from it first.
        class_extra_lookup(c, gensym("methods"));
        // The list passed in becomes the class's method list, and the dispatch cache is emptied so
        // that no lookup still points into the previous one.
        c->c_messlist = maclass;
        dispatch_cache_invalidate();
    }
    return object_alloc(c);
}

// A null list runs a complete, empty installation; if that fails, list stays null and so does the
// result.
void *newobject(messlist *maclass)
{
    if (maclass)
        return c_newobject(maclass);
    messlist *list = nullptr;
    c_setup(nullptr, nullptr, 0, nullptr);
    t_class *c = c_install(&list);
    void *x = c_newobject(list);
    // The empty class has no size, so no instance; nothing else refers to it.
    if (!x && c && !c->c_sym)
        class_free(c);
    return x;
}

// The caller keeps the variable between calls: the first call installs the class and later ones
// only make instances.
void *obj_new(messlist **ident, method setupfn)
{
    return make_installed(ident, setupfn, false);
}

void *box_obj_new(messlist **ident, method setupfn)
{
    return make_installed(ident, setupfn, true);
}

// Makes a box by sending the class name as a message to g_zov_qnewobj; null when it has no message
// of that name.
void *newinstance(t_symbol *s, short argc, t_atom *argv)
{
    if (!g_zov_qnewobj || !s)
        return nullptr;
    messlist *m = typedmess_lookup(g_zov_qnewobj, s, 0);
    if (!m)
        return nullptr;
    return typedmess_fun(g_zov_qnewobj, m, s, argc, argv);
}

short defvolume(void)
{
    return path_getdefault();
}

long zovversion(void)
{
    return s_zov_version;
}

// The value is stored unchanged, so it should have the same form as the built-in one, one
// hexadecimal digit per part.
void zovversion_set(long version)
{
    s_zov_version = version;
}

long within_freeobject(void)
{
    return object_freeobject_entercount();
}

}
