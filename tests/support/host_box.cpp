/*
 * Builds a box class whose instances own a second object made from the box's text, and small
 * classes that log the messages they get. host_box packs patcher and text into two atoms;
 * host_box_new unpacks them, fills in arguments, creates the hosted object and gives the box its
 * ports. host_box_free undoes this in an order that keeps the shared ports from being freed twice.
 * The pass classes write to one log shared by the whole process.
 */
#include "support/host_box.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace zov_test {

namespace {

// The box comes first, so a t_jbox pointer and a pointer to this record can be cast into each
// other.
struct host_box_record {
    t_jbox box;
    t_object *hosted;
    long issubpatcher;
};

t_class *s_host_class = nullptr;

// "#1" to "#9" become the patcher's arguments, as in an object box.
void substitute_arguments(t_object *patcher, long ac, t_atom *av)
{
    long n = 0;
    t_atom *args = nullptr;
    if (!patcher || object_attr_getvalueof(patcher, gensym("arguments"), &n, &args) != ERR_NONE)
        return;
    for (long i = 0; i < ac; ++i) {
        const char *text = av[i].a_type == ATOM_SYMBOL ? atom_getsym(av + i)->s_name : "";
        // The digit is used directly as the index: with n at 3, "#2" takes args[2] and "#3" stays
        // as text. Longer text such as "#12" is left alone, and so are atoms that aren't symbols.
        if (text[0] == '#' && text[1] >= '1' && text[1] <= '9' && !text[2] && text[1] - '0' < n)
            av[i] = args[text[1] - '0'];
    }
    if (args)
        sysmem_freeptr(args);
}

void *host_box_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<host_box_record *>(object_alloc(s_host_class));
    if (!x)
        return nullptr;
    // Cleared before jbox_new, because its failure path frees the object and host_box_free tests
    // this field.
    x->hosted = nullptr;
    x->issubpatcher = 0;
    if (jbox_new(&x->box, 0, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    // argv[0] is the patcher, so the dictionary is looked for from the second atom on.
    t_dictionary *d = argc > 1 ? object_dictionaryarg(argc - 1, argv + 1) : nullptr;
    const char *text = nullptr;
    if (d)
        dictionary_getstring(d, gensym("text"), &text);
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text ? text : "");
    substitute_arguments(x->box.b_patcher, ac, av);
    // The patcher and the box are bound to these symbols while the hosted object is made, so its
    // constructor can find them. The old values are put back afterwards, because creations can
    // nest when a hosted object makes boxes itself.
    t_symbol *poundp = gensym("#P"), *poundb = gensym("#B");
    void *savedp = poundp->s_thing, *savedb = poundb->s_thing;
    poundp->s_thing = x->box.b_patcher;
    poundb->s_thing = &x->box.b_ob;
    if (ac > 0 && atom_getsym(av) == gensym("p")) {
        x->hosted = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        x->issubpatcher = 1;
    } else if (ac > 0) {
        // The first atom is the class name and the rest are arguments: "passobj a 1" gives ac 3,
        // so two atoms are passed on. Empty text hosts nothing.
        x->hosted = static_cast<t_object *>(typedmess(g_zov_qnewobj, atom_getsym(av), static_cast<short>(ac - 1), av + 1));
    }
    poundp->s_thing = static_cast<t_object *>(savedp);
    poundb->s_thing = static_cast<t_object *>(savedb);
    sysmem_freeptr(av);
    // As an object box does: its ports become the hosted object's, and a
    // hosted patcher is placed in it.
    jbox_setinlet(&x->box, x->hosted);
    jbox_ready(&x->box);
    return x;
}

void host_box_free(host_box_record *x)
{
    // The box's "free" takes its name and cords while their ports exist.
    if (x->box.b_patcher)
        jpatcher_boxnotify(x->box.b_patcher, &x->box.b_ob, gensym("free"));
    if (x->hosted)
        object_free(x->hosted);
    x->hosted = nullptr;
    // The box's port lists were the hosted object's, freed with it.
    x->box.b_firstin = nullptr;
    x->box.b_ob.o_inlet = nullptr;
    x->box.b_ob.o_outlet = nullptr;
    // Runs last, with the port pointers null, so it can't reach the lists that went with the
    // hosted object.
    jbox_free(&x->box);
}

struct pass_object {
    t_object ob;
    t_symbol *name;
};

void log_pass(pass_object *x, const char *what)
{
    pass_log().push_back(std::string(x->name->s_name) + ":" + what);
}

void *pass_new(t_symbol *s, long argc, t_atom *argv)
{
    // One constructor serves all the pass classes, so the class is looked up by the name the
    // object was made under. "passobj a" logs as "a:bang", while "preset" without arguments logs
    // as "preset:bang".
    t_class *c = class_findbyname(_sym_box, s);
    auto *x = c ? static_cast<pass_object *>(object_alloc(c)) : nullptr;
    if (x)
        x->name = argc > 0 ? atom_getsym(argv) : s;
    return x;
}

}

void host_box_init()
{
    kernel_init();
    // Registers once per process; later calls keep the class that host_box_new allocates from.
    if (!s_host_class) {
        t_class *c = class_new("testhostbox", fn_cast<method>(host_box_new), fn_cast<method>(host_box_free),
                               sizeof(host_box_record), nullptr, ATOM_VARARGS, 0);
        jbox_initclass(c, 0);
        class_register(_sym_box, c);
        s_host_class = c;
    }
}

t_jbox *host_box(t_object *patcher, const char *text)
{
    host_box_init();
    t_dictionary *d = dictionary_new();
    dictionary_appendstring(d, gensym("text"), text);
    t_atom av[2];
    atom_setobj(av, patcher);
    atom_setobj(av + 1, d);
    auto *b = static_cast<t_jbox *>(object_new_typed(_sym_box, gensym("testhostbox"), 2, av));
    // The constructor has already parsed the text into atoms, so the dictionary is no longer
    // needed, even when b is null.
    object_free(d);
    return b;
}

t_object *host_box_object(t_jbox *box)
{
    // The cast isn't checked: the box must come from host_box or be a "testhostbox" from a file.
    return box ? reinterpret_cast<host_box_record *>(box)->hosted : nullptr;
}

t_object *host_box_subpatcher(t_jbox *box)
{
    auto *x = reinterpret_cast<host_box_record *>(box);
    return x && x->issubpatcher ? x->hosted : nullptr;
}

void pass_classes_init()
{
    kernel_init();
    for (const char *name : {"passobj", "preset", "loadmess", "patcherargs"}) {
        // A class already registered under the name is kept as it is, so repeated calls do no
        // harm, but a class from elsewhere gets no logging.
        if (class_findbyname(_sym_box, gensym(name)))
            continue;
        t_class *c = class_new(name, fn_cast<method>(pass_new), nullptr, sizeof(pass_object), nullptr, ATOM_VARARGS, 0);
        // The plus sign turns the lambda into a plain function pointer, which can then be cast to
        // a method.
        class_addmethod(c, fn_cast<method>(+[](pass_object *x) { log_pass(x, "loadbang"); }), "loadbang", 0);
        class_addmethod(c, fn_cast<method>(+[](pass_object *x) { log_pass(x, "closebang"); }), "closebang", 0);
        class_addmethod(c, fn_cast<method>(+[](pass_object *x) { log_pass(x, "bang"); }), "bang", 0);
        class_addmethod(c, fn_cast<method>(+[](pass_object *x) { log_pass(x, "freebang"); }), "freebang", 0);
        class_addmethod(c, fn_cast<method>(+[](pass_object *x) { log_pass(x, "savebang"); }), "savebang", 0);
        class_addmethod(c, fn_cast<method>(+[](pass_object *x) { log_pass(x, "aftersnapshotrestore"); }),
                        "aftersnapshotrestore", 0);
        class_register(_sym_box, c);
    }
}

std::vector<std::string> &pass_log()
{
    // Nothing here empties the log, so entries carry over until a test clears it.
    static std::vector<std::string> log;
    return log;
}

}
