// Object-system start-up: the class name spaces, the container classes
// first, the registry tables, the basic classes, and the new-object
// receiver "#N".
#include "core/object/instances/obex_init.h"

#include "core/containers/hashtab.h"
#include "core/containers/linklist.h"
#include "core/containers/multigraph.h"
#include "core/object/classes/class.h"
#include "core/object/messages/dispatch.h"
#include "core/object/instances/obex.h"
#include "core/object/instances/registration.h"
#include "core/object/instances/weakptr.h"
#include "core/sched/timing/scheduler.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/zstring.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/quickmap.h"
#include "zov/rand.h"
#include "zov/symbol.h"
#include "zov/symobject.h"

#include <initializer_list>

extern "C" {
long _obex_init = 0;
long _obex_init_complete = 0;
}

namespace {

void intern_kernel_symbols()
{
    for (const char *name : {"default", "object_clone", "methods", "stdargs", "all", "time", "#S", "stylenames",
                             "parentstyle", "##fresh_#B##"})
        gensym(name);
}

void register_container_classes()
{
    t_symbol *nobox = gensym("nobox");
    for (t_class *c : {linklist_getclass(), hashtab_getclass(), hashtab_entry_getclass()})
        if (c)
            class_register(nobox, c);
}

}

extern "C" {

// Until the name spaces exist nothing can be registered: the container
// classes are made first, as plain class records, and registered as soon
// as there is a name space to hold them.
long obex_init(void)
{
    if (_obex_init)
        return 0;
    _obex_init = 1;

    rand_setseed(0);
    rerand();
    dispatch_init();
    intern_kernel_symbols();

    linklist_initclass();
    hashtab_initclass();
    if (class_namespace_init() != 0) {
        object_error(nullptr, "couldn't make class namespace");
        return -1;
    }
    register_container_classes();

    if (reg_object_registry_init() != 0)
        return -1;

    method_object_initclass();
    obex_initclasses();

    atomarray_init();
    attr_init();
    scheduler_initclass();
    reg_object_init();

    object_reference_initclass();
    string_initclass();
    dictionary_initclass();
    quickmap_initclass();
    symobject_initclass();
    multinode_init();
    multigraph_initclass();

    _obex_init_complete = 1;
    return 0;
}

void qnew_init(void)
{
    if (g_zov_qnewobj)
        return;
    t_class *c = class_new("#N", nullptr, nullptr, sizeof(t_object), nullptr, ATOM_PRIVATE, 0);
    if (!c)
        return;
    run_class_registration(c);
    class_register(gensym("nobox"), c);
    g_zov_qnewobj = static_cast<t_object *>(object_alloc(c));
    // Old-format text addresses its "#N" records to the receiver by name.
    gensym("#N")->s_thing = g_zov_qnewobj;
}

}
