#include "app/interface/key_commands.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unordered_map>
#include <vector>

namespace {

// Main thread only: no locks.
using t_keytable = std::unordered_map<t_symbol *, t_atomarray *>;
std::unordered_map<t_symbol *, t_keytable> s_interface_cmdtab;
// By record: a redefined key starts without instructions.
std::unordered_map<t_atomarray *, t_symbol *> s_interface_cmdinstructionstab;
std::unordered_map<t_symbol *, t_symbol *> s_interface_insertobjtab;
long s_interface_keycount = 0;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Keys and contexts given as numbers stand for their text.
t_symbol *as_symbol(const t_atom *a)
{
    char text[64];
    switch (atom_gettype(a)) {
    case ATOM_SYMBOL:
        return atom_getsym(a);
    case ATOM_LONG:
        std::snprintf(text, sizeof text, "%" PRId64, static_cast<int64_t>(atom_getlong(a)));
        return sym(text);
    case ATOM_FLOAT:
        std::snprintf(text, sizeof text, "%g", atom_getfloat(a));
        return sym(text);
    default:
        return _sym_nothing;
    }
}

t_atomarray *find_record(t_symbol *context, t_symbol *key)
{
    auto table = s_interface_cmdtab.find(context);
    if (table == s_interface_cmdtab.end())
        return nullptr;
    auto record = table->second.find(key);
    return record == table->second.end() ? nullptr : record->second;
}

t_symbol *record_message(t_atomarray *record)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (!record || atomarray_getatoms(record, &ac, &av) || ac < 3 || atom_gettype(av + 2) != ATOM_SYMBOL)
        return nullptr;
    return atom_getsym(av + 2);
}

t_symbol *record_firstextra(t_atomarray *record)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (!record || atomarray_getatoms(record, &ac, &av) || ac < 4)
        return nullptr;
    return as_symbol(av + 3);
}

t_symbol *instructions_of(t_atomarray *record)
{
    auto it = s_interface_cmdinstructionstab.find(record);
    return it == s_interface_cmdinstructionstab.end() ? _sym_nothing : it->second;
}

long zov_definecommand(t_object *, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 3 || !argv)
        return 0;
    t_symbol *key = as_symbol(argv);
    t_symbol *context = as_symbol(argv + 1);
    t_symbol *message = as_symbol(argv + 2);
    const long extras = argc - 3;
    std::vector<t_atom> atoms(static_cast<size_t>(argc));
    atom_setlong(&atoms[0], extras);
    atom_setlong(&atoms[1], 0);
    atom_setsym(&atoms[2], message);
    std::copy(argv + 3, argv + argc, atoms.begin() + 3);
    t_atomarray *record = atomarray_new(argc, atoms.data());
    if (!record)
        return 0;
    t_atomarray *&slot = s_interface_cmdtab[context][key];
    if (t_atomarray *old = slot) {
        // The old entry goes before its record: a later record may take the
        // freed block and must not find the old text.
        s_interface_cmdinstructionstab.erase(old);
        object_free(old);
    }
    slot = record;
    if (message == sym("insertobj") && extras > 0)
        s_interface_insertobjtab[as_symbol(argv + 3)] = key;
    return 0;
}

t_zov_err zov_lookupcommand(t_object *, t_symbol *, long argc, t_atom *argv, t_atom *rv)
{
    t_atomarray *record = argc >= 2 && argv ? find_record(as_symbol(argv), as_symbol(argv + 1)) : nullptr;
    if (!rv)
        return ERR_NONE;
    if (record)
        atom_setobj(rv, record);
    else
        atom_setsym(rv, _sym_nothing);
    return ERR_NONE;
}

long zov_definecommandinstructions(t_object *, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 3 || !argv)
        return 0;
    if (t_atomarray *record = find_record(as_symbol(argv), as_symbol(argv + 1)))
        s_interface_cmdinstructionstab[record] = as_symbol(argv + 2);
    return 0;
}

t_zov_err zov_lookupcommandinstructions(t_object *, t_symbol *, long argc, t_atom *argv, t_atom *rv)
{
    t_atomarray *record = argc >= 2 && argv ? find_record(as_symbol(argv), as_symbol(argv + 1)) : nullptr;
    if (rv)
        atom_setsym(rv, record ? instructions_of(record) : _sym_nothing);
    return ERR_NONE;
}

// The context's keys, case-insensitively ascending; ties in byte order.
std::vector<t_symbol *> interface_getkeys_cb(const t_keytable &table)
{
    std::vector<t_symbol *> keys;
    keys.reserve(table.size());
    for (const auto &entry : table)
        keys.push_back(entry.first);
    s_interface_keycount = static_cast<long>(keys.size());
    return keys;
}

bool interface_sortkeys_cb(const t_symbol *a, const t_symbol *b)
{
    const int folded = strcasecmp(a->s_name, b->s_name);
    return folded ? folded < 0 : std::strcmp(a->s_name, b->s_name) < 0;
}

}

void interface_addkeycommandmessages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(zov_definecommand), "definecommand", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(zov_lookupcommand), "lookupcommand", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(zov_definecommandinstructions), "definecommandinstructions", ATOM_VARARGS,
                    0);
    class_addmethod(c, fn_cast<method>(zov_lookupcommandinstructions), "lookupcommandinstructions",
                    ATOM_VARARGS_RESULT, 0);
}

extern "C" {

t_symbol *interface_lookupinsertobj(t_symbol *classname)
{
    auto it = s_interface_insertobjtab.find(classname);
    return it == s_interface_insertobjtab.end() ? nullptr : it->second;
}

t_object *interface_lookupkeycommand(t_symbol *context, t_symbol *key, long *ac, t_atom **av)
{
    t_atomarray *record = find_record(context, key);
    long n = 0;
    t_atom *atoms = nullptr;
    if (!record || !record_message(record) || atomarray_getatoms(record, &n, &atoms))
        return nullptr;
    if (ac)
        *ac = n;
    if (av)
        *av = atoms;
    return reinterpret_cast<t_object *>(record);
}

long interface_keycommand_enabled(t_object *record, t_symbol *name_space)
{
    auto *r = reinterpret_cast<t_atomarray *>(record);
    t_symbol *message = record_message(r);
    if (message == sym("keycommandmenu") || message == sym("zoomkey") || name_space == _sym_box)
        return 1;
    if (message != sym("insertobj"))
        return 0;
    t_symbol *classname = record_firstextra(r);
    return classname && name_space && class_findbyname(name_space, classname) ? 1 : 0;
}

void interface_getkeycommands(t_symbol *name_space, t_symbol *context, long *count, t_symbol ***keys,
                              t_symbol ***instructions)
{
    if (count)
        *count = 0;
    if (keys)
        *keys = nullptr;
    if (instructions)
        *instructions = nullptr;
    auto table = s_interface_cmdtab.find(context);
    if (table == s_interface_cmdtab.end() || table->second.empty())
        return;
    std::vector<t_symbol *> sorted = interface_getkeys_cb(table->second);
    std::sort(sorted.begin(), sorted.end(), interface_sortkeys_cb);
    std::vector<t_symbol *> listed, texts;
    for (t_symbol *key : sorted) {
        t_atomarray *record = table->second.at(key);
        if (!interface_keycommand_enabled(reinterpret_cast<t_object *>(record), name_space))
            continue;
        listed.push_back(key);
        texts.push_back(instructions_of(record));
    }
    if (listed.empty())
        return;
    const size_t bytes = listed.size() * sizeof(t_symbol *);
    auto *outkeys = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(bytes)));
    auto *outtexts = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(bytes)));
    if (!outkeys || !outtexts) {
        sysmem_freeptr(outkeys);
        sysmem_freeptr(outtexts);
        return;
    }
    std::copy(listed.begin(), listed.end(), outkeys);
    std::copy(texts.begin(), texts.end(), outtexts);
    if (keys)
        *keys = outkeys;
    else
        sysmem_freeptr(outkeys);
    if (instructions)
        *instructions = outtexts;
    else
        sysmem_freeptr(outtexts);
    if (count)
        *count = static_cast<long>(listed.size());
}
}
