// The preset box: numbered slots of its patcher's objects' states, stored,
// recalled, mixed and saved as "preset_data". Made here; its messages,
// attributes, files, storage link and peers live in the files beside.
#include "parameters/preset/jpreset.h"

#include "core/object/messages/dispatch.h"
#include "parameters/preset/jpreset_class.h"
#include "patcher/boxes/jbox_save.h"
#include "patcher/documents/jpatcher_legacy.h"
#include "zov/atom.h"
#include "zov/attr_args.h"
#include "zov/registration.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

namespace {

t_class *s_class = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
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
    x->nodes = new std::vector<t_object *>;
    x->menus = new std::vector<t_object *>;
    x->old_slots = new std::vector<std::pair<long, std::vector<t_atom>>>;
    x->file_type = gensym("");
    x->storage_name = gensym("");
    x->embed = 1;
    x->bubblesize = 8;
    x->margin = 4;
    x->spacing = 4;
    if (jbox_new(&x->box, 0x1004F, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    // Right to left: outlet 0 ends up first.
    x->outlets[4] = outlet_new(x, nullptr);
    x->outlets[3] = intout(x);
    x->outlets[2] = outlet_new(x, "preset");
    x->outlets[1] = intout(x);
    x->outlets[0] = outlet_new(x, "preset");
    if (t_object *p = zov_preset::patcher_of(x))
        if (object_attach_byptr_register(x, p, _sym_nobox) == ERR_NONE)
            x->observed = p;
    adopt_old(x);
    jbox_processlegacydefaults(&x->box.b_ob, d, 0);
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

void jpreset_free(t_jpreset *x)
{
    // The cabled objects hear nothing more: the patcher may be freeing them.
    for (t_object *o : *x->nodes)
        object_detach_byptr(x, o);
    for (t_object *o : *x->menus)
        object_detach_byptr(x, o);
    x->nodes->clear();
    x->menus->clear();
    zov_preset::unlink(x);
    if (x->observed)
        object_detach_byptr(x, x->observed);
    jbox_free(&x->box);
    delete x->bank;
    delete x->old_slots;
    delete x->include_objects;
    delete x->exclude_objects;
    delete x->capture_objects;
    delete x->nodes;
    delete x->menus;
}

}

namespace zov_preset {

t_object *patcher_of(t_jpreset *x)
{
    t_object *p = nullptr;
    object_obex_lookup(&x->box.b_ob, sym("#P"), &p);
    return p ? p : x->box.b_patcher;
}

void redraw(t_jpreset *x)
{
    jbox_redraw(&x->box);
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
    jbox_initclass(c, JBOX_FONTATTR);
    zov_preset::add_messages(c);
    zov_preset::add_mouse(c);
    zov_preset::add_attributes(c);
    // The painting is the toolkit's: added by its hook when it is in.
    run_class_registration(c);
    class_register(_sym_box, c);
    s_class = c;
}

}
