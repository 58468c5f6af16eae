// The preset box: numbered slots of its patcher's objects' states, stored,
// recalled, mixed and saved as "preset_data".
#include "parameters/preset/jpreset.h"

#include "core/object/interfaces/dialog_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/locatefile.h"
#include "parameters/preset/preset_slots.h"
#include "patcher/documents/jpatcher_legacy.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_traverse.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/sysmem.h"
#include "zov/atomarray.h"
#include "zov/linklist.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/external.h"
#include "zov/fileformat.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct t_jpreset {
    t_jbox box;
    zov_preset::bank *bank;
    std::vector<t_object *> *include_objects; // connected to outlet 0
    std::vector<t_object *> *exclude_objects; // connected to outlet 2
    std::vector<t_object *> *capture_objects; // connected to outlet 4
    void *outlets[5];
    // Old-format slot atoms adopted from the loader, converted once the
    // patcher's boxes exist: slot number to atoms.
    std::vector<std::pair<long, std::vector<t_atom>>> *old_slots;
    long single_slot; // while a file of one slot is read or written
    t_symbol *file_type;
    char embed;
    char dirty;
    char paramonly;
    char needs_resolve;
};

t_class *s_class = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_object *patcher_of(t_jpreset *x)
{
    t_object *p = nullptr;
    object_obex_lookup(&x->box.b_ob, sym("#P"), &p);
    return p ? p : x->box.b_patcher;
}

bool listed(const std::vector<t_object *> *v, t_object *o)
{
    return std::find(v->begin(), v->end(), o) != v->end();
}

// Old records: object number, three dropped atoms, selector, arguments,
// ended by ";". Each becomes a saved record naming the numbered box.
void convert_old(t_jpreset *x)
{
    if (!x->old_slots || x->old_slots->empty())
        return;
    t_object *patcher = patcher_of(x);
    for (auto &[number, atoms] : *x->old_slots) {
        std::vector<t_atom> records;
        size_t i = 0;
        while (i < atoms.size()) {
            size_t end = i;
            while (end < atoms.size() &&
                   !(atom_gettype(&atoms[end]) == ATOM_SYMBOL && atom_getsym(&atoms[end]) == sym(";")) &&
                   atoms[end].a_type != ATOM_SEMICOLON)
                ++end;
            if (end - i >= 5) {
                t_object *box = patcher ? jpatcher_getnthobject(patcher, static_cast<long>(atom_getlong(&atoms[i])))
                                        : nullptr;
                t_atom head[4];
                atom_setlong(head, static_cast<t_atom_long>(end - i - 1));
                atom_setsym(head + 1, box ? jbox_get_id(box) : sym(""));
                t_object *o = box ? jbox_getobject(box) : nullptr;
                atom_setsym(head + 2, box ? object_classname(o ? o : box) : sym("<invalid>"));
                head[3] = atoms[i + 4];
                records.insert(records.end(), head, head + 4);
                records.insert(records.end(), atoms.begin() + static_cast<std::ptrdiff_t>(i + 5),
                               atoms.begin() + static_cast<std::ptrdiff_t>(end));
            }
            i = end + 1;
        }
        x->bank->load(number, static_cast<long>(records.size()), records.data(), nullptr);
    }
    x->old_slots->clear();
    x->needs_resolve = 1;
}

// Binds saved entries to the boxes of their ids.
void resolve(t_jpreset *x)
{
    convert_old(x);
    if (!x->needs_resolve)
        return;
    x->needs_resolve = 0;
    t_object *patcher = patcher_of(x);
    if (!patcher)
        return;
    x->bank->resolve([patcher](t_symbol *id, t_symbol *classname) -> t_object * {
        if (!id || !*id->s_name)
            return nullptr;
        t_object *box = jpatcher_getboxfromid(patcher, id);
        if (!box)
            return nullptr;
        t_object *o = jbox_getobject(box);
        if (!o)
            o = box;
        return object_classname(o) == classname || object_classname(box) == classname ? o : nullptr;
    });
}

// The attributes of an object connected to outlet 4, as messages that set
// them again: one entry, or one "list" entry for several.
zov_preset::entry capture_attributes(t_jpreset *x, t_object *o)
{
    zov_preset::entry group;
    group.object = o;
    group.classname = object_classname(o);
    t_object *box = nullptr;
    object_obex_lookup(o, sym("#B"), &box);
    group.id = box ? jbox_get_id(box) : sym("");
    linklist *names = nullptr;
    bool ui = zgetfn(o, sym("paint")) != nullptr;
    object_getattrlist(o, (x->paramonly ? 2 : 0) | (ui ? 0 : 1), &names);
    long n = names ? static_cast<long>(linklist_getsize(names)) : 0;
    for (long i = 0; i < n; ++i) {
        auto *attr = static_cast<t_symbol *>(linklist_getindex(names, i));
        long ac = 0;
        t_atom *av = nullptr;
        if (!attr || object_attr_getvalueof(o, attr, &ac, &av) != ERR_NONE)
            continue;
        if (ac > 0 && !(atom_gettype(av) == ATOM_SYMBOL && symbol_is_unique(atom_getsym(av)))) {
            zov_preset::entry e;
            e.object = o;
            e.id = group.id;
            e.classname = group.classname;
            e.message = attr;
            e.args.assign(av, av + ac);
            group.list.push_back(std::move(e));
        }
        if (av)
            sysmem_freeptr(av);
    }
    if (names)
        object_free(names);
    if (group.list.size() == 1)
        return group.list.front();
    return group;
}

void store(t_jpreset *x, long n, t_symbol *name)
{
    if (n < 0 || n > zov_preset::k_slot_limit || x->bank->busy)
        return;
    resolve(x);
    if (n == 0)
        n = x->bank->current > 0 ? x->bank->current : 1;
    std::vector<t_object *> objects;
    bool include = !x->include_objects->empty() || !x->capture_objects->empty();
    if (!include) {
        bool exclude = !x->exclude_objects->empty();
        t_object *patcher = patcher_of(x);
        for (t_object *b = patcher ? jpatcher_get_firstobject(patcher) : nullptr; b; b = jbox_get_nextobject(b)) {
            if (object_classname(b) == sym("newobj"))
                continue;
            t_object *o = jbox_getobject(b);
            if (!o)
                o = b;
            if (o == &x->box.b_ob || object_classname(o) == sym("jpatcher") || !zgetfn(o, sym("preset")))
                continue;
            if (exclude && listed(x->exclude_objects, o))
                continue;
            objects.push_back(o);
        }
    }
    if (!x->bank->store(n, objects, name))
        return;
    if (!x->include_objects->empty())
        x->bank->append(n, zov_preset::capture_with(
                               [x] { outlet_anything_exact(x->outlets[0], sym("preset"), 0, nullptr); }));
    for (t_object *o : *x->capture_objects) {
        zov_preset::entry e = capture_attributes(x, o);
        if (e.message || !e.list.empty()) {
            std::vector<zov_preset::entry> one;
            one.push_back(std::move(e));
            x->bank->append(n, std::move(one));
        }
    }
    if (x->bank->current <= 0)
        x->bank->current = n;
    if (x->embed && x->dirty)
        if (t_object *p = patcher_of(x))
            jpatcher_set_dirty(p, 1);
}

// Only a recall asked for by number reports the number; "bang" recalls
// what is current already and says nothing.
void recall(t_jpreset *x, long n, bool report = true)
{
    resolve(x);
    zov_preset::slot *s = x->bank->at(n);
    if (n <= 0 || !s || !s->stored || x->bank->busy)
        return;
    x->bank->recall(n);
    if (report)
        outlet_int(x->outlets[1], n);
}

void jpreset_bang(t_jpreset *x)
{
    if (x->bank->current > 0)
        recall(x, x->bank->current, false);
}

void jpreset_int(t_jpreset *x, t_atom_long n)
{
    recall(x, static_cast<long>(n));
}

void jpreset_float(t_jpreset *x, double v)
{
    double whole = std::trunc(v);
    if (v - whole == 0) {
        recall(x, static_cast<long>(whole));
        return;
    }
    resolve(x);
    x->bank->interpolate(static_cast<long>(whole), static_cast<long>(std::trunc(v + 1)), v - whole);
}

void jpreset_recallmulti(t_jpreset *x, t_symbol *, long ac, t_atom *av)
{
    resolve(x);
    x->bank->recall_multi(ac, av);
}

void jpreset_store(t_jpreset *x, t_symbol *, long ac, t_atom *av)
{
    long n = ac > 0 ? static_cast<long>(atom_getlong(av)) : 0;
    t_symbol *name = ac > 1 && atom_gettype(av + 1) == ATOM_SYMBOL ? atom_getsym(av + 1) : nullptr;
    store(x, n, name);
}

void jpreset_clear(t_jpreset *x, t_symbol *, long ac, t_atom *av)
{
    long n = ac > 0 ? static_cast<long>(atom_getlong(av)) : 0;
    if (n < -1 || n > zov_preset::k_slot_limit || x->bank->busy)
        return;
    if (n == 0)
        n = x->bank->current > 0 ? x->bank->current : 1;
    x->bank->clear(n);
    if (n == -1 || n == x->bank->current)
        x->bank->current = 0;
}

void jpreset_clearall(t_jpreset *x)
{
    if (x->bank->busy)
        return;
    x->bank->clear(0);
    x->bank->current = 0;
}

void jpreset_setname(t_jpreset *x, t_symbol *, long ac, t_atom *av)
{
    if (ac != 2 || atom_gettype(av) != ATOM_LONG || atom_gettype(av + 1) != ATOM_SYMBOL)
        return;
    long n = static_cast<long>(atom_getlong(av));
    if (n < -1 || n > zov_preset::k_slot_limit)
        return;
    if (n == 0)
        n = x->bank->current > 0 ? x->bank->current : 1;
    if (zov_preset::slot *s = x->bank->at(n))
        s->name = atom_getsym(av + 1);
}

void jpreset_anything(t_jpreset *x, t_symbol *s, long, t_atom *)
{
    for (long n = 1; n <= x->bank->count(); ++n)
        if (x->bank->at(n)->name == s) {
            recall(x, n);
            return;
        }
}

void jpreset_loadbang(t_jpreset *x)
{
    resolve(x);
}

// "preset_data": one dictionary per stored slot with records.
void jpreset_jsave(t_jpreset *x, t_dictionary *d)
{
    resolve(x);
    std::vector<t_atom> slots;
    for (long n = 1; n <= x->bank->count(); ++n) {
        zov_preset::slot *s = x->bank->at(n);
        if (!s->stored || (x->single_slot > 0 && n != x->single_slot))
            continue;
        std::vector<t_atom> records = x->bank->records(n);
        if (records.empty())
            continue;
        t_dictionary *one = dictionary_new();
        dictionary_appendlong(one, sym("number"), n);
        if (s->name && *s->name->s_name)
            dictionary_appendsym(one, sym("name"), s->name);
        dictionary_appendatoms(one, sym("data"), static_cast<long>(records.size()), records.data());
        t_atom a;
        atom_setobj(&a, one);
        slots.push_back(a);
    }
    if (!slots.empty())
        dictionary_appendatoms(d, sym("preset_data"), static_cast<long>(slots.size()), slots.data());
}

void load_preset_data(t_jpreset *x, long ac, t_atom *av)
{
    // One slot of a file: the dictionary of that number, else the first.
    if (x->single_slot > 0) {
        t_dictionary *chosen = nullptr;
        for (long i = 0; i < ac; ++i) {
            auto *one = static_cast<t_dictionary *>(atom_getobj(av + i));
            if (!one || object_classname(one) != sym("dictionary"))
                continue;
            t_atom_long number = 0;
            dictionary_getlong(one, sym("number"), &number);
            if (!chosen || number == x->single_slot)
                chosen = one;
            if (number == x->single_slot)
                break;
        }
        long count = 0;
        t_atom *data = nullptr;
        if (chosen && dictionary_getatoms(chosen, sym("data"), &count, &data) == ERR_NONE) {
            t_symbol *name = nullptr;
            dictionary_getsym(chosen, sym("name"), &name);
            x->bank->load(x->single_slot, count, data, name);
            x->needs_resolve = 1;
        }
        return;
    }
    for (long i = 0; i < ac; ++i) {
        auto *one = static_cast<t_dictionary *>(atom_getobj(av + i));
        if (!one || object_classname(one) != sym("dictionary"))
            continue;
        t_atom_long number = 0;
        long count = 0;
        t_atom *data = nullptr;
        if (dictionary_getlong(one, sym("number"), &number) != ERR_NONE || number < 1 ||
            number > zov_preset::k_slot_limit ||
            dictionary_getatoms(one, sym("data"), &count, &data) != ERR_NONE)
            continue;
        t_symbol *name = nullptr;
        dictionary_getsym(one, sym("name"), &name);
        x->bank->load(static_cast<long>(number), count, data, name);
        x->needs_resolve = 1;
    }
}

constexpr uint32_t k_json = (uint32_t('J') << 24) | (uint32_t('S') << 16) | (uint32_t('O') << 8) | 'N';

// "read" and "write": a slot and a file name, in either order.
void read_args(long ac, t_atom *av, long *slot, t_symbol **file)
{
    *slot = 0;
    *file = sym("");
    for (long i = 0; i < ac && i < 2; ++i) {
        if (atom_gettype(av + i) == ATOM_LONG)
            *slot = static_cast<long>(atom_getlong(av + i));
        else if (atom_gettype(av + i) == ATOM_SYMBOL)
            *file = atom_getsym(av + i);
    }
}

void doread(t_jpreset *x, t_symbol *, long ac, t_atom *av)
{
    long slot = 0;
    t_symbol *file = nullptr;
    read_args(ac, av, &slot, &file);
    if (slot > zov_preset::k_slot_limit)
        return;
    uint32_t types[32] = {};
    short ntypes = 0;
    if (x->file_type && *x->file_type->s_name) {
        char four[5] = "    ";
        for (int i = 0; i < 4 && x->file_type->s_name[i]; ++i)
            four[i] = x->file_type->s_name[i];
        fileformat_cstrtofiletype(four, types);
        ntypes = 1;
    } else {
        typelist_make(types, 1, &ntypes);
    }
    char name[2048] = "";
    short path = 0;
    uint32_t type = 0;
    if (*file->s_name) {
        snprintf(name, sizeof name, "%s", file->s_name);
        if (locatefile_extended(name, &path, &type, types, ntypes) != 0) {
            object_error(&x->box.b_ob, "file %s not found", file->s_name);
            return;
        }
    } else if (interface_open_dialog(name, &path, &type, types, ntypes) != 0) {
        return;
    }
    char full[2048] = "";
    path_topathname(path, name, full);
    if (type != k_json) {
        object_error(&x->box.b_ob, "%s: not a preset file", full);
        return;
    }
    x->single_slot = slot > 0 ? slot : 0;
    t_dictionary *d = nullptr;
    long count = 0;
    t_atom *data = nullptr;
    if (dictionary_read(name, path, &d) != ERR_NONE || !d)
        object_error(&x->box.b_ob, "%s: error reading file", full);
    else if (!dictionary_entryisatomarray(d, sym("preset_data")) ||
             dictionary_getatoms(d, sym("preset_data"), &count, &data) != ERR_NONE)
        object_error(&x->box.b_ob, "%s: does not contain preset data", full);
    else {
        load_preset_data(x, count, data);
        resolve(x);
    }
    if (d)
        object_free(d);
    x->single_slot = 0;
}

void dowrite(t_jpreset *x, t_symbol *, long ac, t_atom *av)
{
    long slot = 0;
    t_symbol *file = nullptr;
    read_args(ac, av, &slot, &file);
    char name[2048] = "";
    short path = 0;
    if (*file->s_name) {
        snprintf(name, sizeof name, "%s", file->s_name);
        path = path_getdefault();
    } else {
        snprintf(name, sizeof name, "untitled.zovpresets");
        uint32_t type = k_json;
        if (interface_saveasdialog_extended(name, &path, &type, &k_json, 1) != 0)
            return;
    }
    std::string n = name;
    size_t dot = n.rfind('.');
    if (dot == std::string::npos || n.substr(dot) != ".zovpresets")
        n = (dot == std::string::npos ? n : n.substr(0, dot)) + ".zovpresets";
    x->single_slot = slot > 0 ? slot : 0;
    t_dictionary *d = dictionary_new();
    jpreset_jsave(x, d);
    if (dictionary_write(d, n.c_str(), path) != ERR_NONE)
        object_error(&x->box.b_ob, "%s: error writing file", n.c_str());
    object_free(d);
    x->single_slot = 0;
}

void jpreset_read(t_jpreset *x, t_symbol *s, long ac, t_atom *av)
{
    defer(x, fn_cast<method>(doread), s, static_cast<short>(ac), av);
}

void jpreset_write(t_jpreset *x, t_symbol *s, long ac, t_atom *av)
{
    defer(x, fn_cast<method>(dowrite), s, static_cast<short>(ac), av);
}

void jpreset_name(t_jpreset *x, t_symbol *s)
{
    x->file_type = s;
}

void jpreset_patchlineupdate(t_jpreset *x, t_object *, long change, t_object *src, long outlet, t_object *dst,
                             long)
{
    if (src != &x->box.b_ob)
        return;
    t_object *o = dst ? jbox_getobject(dst) : nullptr;
    if (!o)
        o = dst;
    std::vector<t_object *> *list = outlet == 0   ? x->include_objects
                                    : outlet == 2 ? x->exclude_objects
                                    : outlet == 4 ? x->capture_objects
                                                  : nullptr;
    if (!list || !o)
        return;
    auto it = std::find(list->begin(), list->end(), o);
    if (change && it == list->end())
        list->push_back(o);
    else if (!change && it != list->end())
        list->erase(it);
}

// The old-format loader collects a preset's data in a "vpreset" bound to
// "#X": the box takes its slots' atoms out, then frees it.
void adopt_old(t_jpreset *x)
{
    auto *holder = reinterpret_cast<t_object *>(sym("#X")->s_thing);
    if (!holder || object_classname(holder) != sym("vpreset"))
        return;
    auto *v = reinterpret_cast<t_vpreset *>(holder);
    long n = v->records ? static_cast<long>(linklist_getsize(v->records)) : 0;
    for (long i = 0; i < n; ++i) {
        auto *record = static_cast<t_preobj *>(linklist_getindex(v->records, i));
        long ac = 0;
        t_atom *av = nullptr;
        if (!record || !record->used || atomarray_getatoms(record->atoms, &ac, &av) != ERR_NONE || ac == 0)
            continue;
        x->old_slots->emplace_back(i + 1, std::vector<t_atom>(av, av + ac));
    }
    object_free(holder);
    sym("#X")->s_thing = nullptr;
}

void *jpreset_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = static_cast<t_jpreset *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->bank = new zov_preset::bank;
    x->include_objects = new std::vector<t_object *>;
    x->exclude_objects = new std::vector<t_object *>;
    x->capture_objects = new std::vector<t_object *>;
    x->old_slots = new std::vector<std::pair<long, std::vector<t_atom>>>;
    x->single_slot = 0;
    x->file_type = sym("");
    x->embed = 1;
    x->dirty = 0;
    x->needs_resolve = 0;
    if (jbox_new(&x->box, 0x1004F, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    x->outlets[0] = outlet_append(x, nullptr, sym("preset"));
    x->outlets[1] = outlet_append(x, nullptr, sym("int"));
    x->outlets[2] = outlet_append(x, nullptr, sym("preset"));
    x->outlets[3] = outlet_append(x, nullptr, sym("int"));
    x->outlets[4] = outlet_append(x, nullptr, nullptr);
    t_atom_long flag = 1;
    if (dictionary_getlong(d, sym("embed"), &flag) == ERR_NONE)
        x->embed = flag ? 1 : 0;
    if (dictionary_getlong(d, sym("dirty"), &flag) == ERR_NONE)
        x->dirty = flag ? 1 : 0;
    x->paramonly = 0;
    if (dictionary_getlong(d, sym("paramonly"), &flag) == ERR_NONE)
        x->paramonly = flag ? 1 : 0;
    adopt_old(x);
    long count = 0;
    t_atom *data = nullptr;
    if (dictionary_getatoms(d, sym("preset_data"), &count, &data) == ERR_NONE)
        load_preset_data(x, count, data);
    jbox_ready(&x->box);
    return x;
}

void jpreset_free(t_jpreset *x)
{
    jbox_free(&x->box);
    delete x->bank;
    delete x->old_slots;
    delete x->include_objects;
    delete x->exclude_objects;
    delete x->capture_objects;
}

}

extern "C" {

void jpreset_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("preset", fn_cast<method>(jpreset_new), fn_cast<method>(jpreset_free), sizeof(t_jpreset),
                           nullptr, ATOM_VARARGS, 0);
    c->c_flags |= 4;
    jbox_initclass(c, 0x40000);
    class_addmethod(c, fn_cast<method>(jpreset_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(jpreset_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(jpreset_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(jpreset_recallmulti), "recallmulti", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpreset_store), "store", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpreset_clear), "clear", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpreset_clearall), "clearall", 0);
    class_addmethod(c, fn_cast<method>(jpreset_setname), "setname", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpreset_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpreset_loadbang), "loadbang", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpreset_jsave), "jsave", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpreset_read), "read", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpreset_write), "write", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpreset_name), "name", ATOM_DEFAULT_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(jpreset_patchlineupdate), "patchlineupdate", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
    s_class = c;
}

}
