// The workspace store. Its data lives for the run only: nothing is written
// to disk, so a stored workspace file never needs removing either.
#include "app/services/zovworkspace.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/quittask.h"
#include "zov/symbol.h"

#include <cstdint>
#include <string>

// The object header must stay first: object_alloc's result is cast to this type, and the code
// passes &x->ob where an object is wanted.
struct _zovworkspace {
    t_object ob;
    t_dictionary *data;
    linklist *clients; // the registered views, not owned (none in this design)
    int32_t restoring; // above 0 while a restore runs
};

namespace {

t_class *s_zovworkspace_class = nullptr;
// Cleared by zovworkspace_free, so it does not dangle whichever caller frees the instance.
t_zovworkspace *s_global_zovworkspace = nullptr;
bool s_quittask_installed = false;

t_object *application()
{
    return static_cast<t_object *>(gensym("zov")->s_thing);
}

// The whole name: keys are never cut, so two long names sharing a beginning
// do not share one entry.
t_symbol *data_key(t_symbol *name)
{
    // A name "intro" gives "zovworkspacedata-intro". A null name gives the bare prefix, so
    // nameless callers share one entry.
    std::string key = "zovworkspacedata-";
    key += name && name->s_name ? name->s_name : "";
    return gensym(key.c_str());
}

void *workspace_new()
{
    return zovworkspace_new();
}

void workspace_free(t_zovworkspace *x)
{
    zovworkspace_free(x);
}

void register_class()
{
    t_class *c = class_new("zovworkspace", fn_cast<method>(workspace_new), fn_cast<method>(workspace_free),
                           sizeof(t_zovworkspace), nullptr, 0, 0);
    // Registered outside the box namespace, so the class cannot be created by typing its name in
    // an object box.
    class_register(_sym_nobox, c);
    s_zovworkspace_class = c;
}

void shutdown_task(void *)
{
    zovworkspace_shutdown();
}

} // namespace

extern "C" {

t_zovworkspace *zovworkspace_getglobal(void)
{
    if (!s_zovworkspace_class)
        register_class();
    // Tracked apart from the instance: if the workspace is freed and made again by a later call,
    // the quit task is not installed twice.
    if (!s_quittask_installed) {
        s_quittask_installed = true;
        quittask_install(fn_cast<method>(shutdown_task), nullptr);
    }
    if (!s_global_zovworkspace) {
        s_global_zovworkspace = zovworkspace_new();
        if (s_global_zovworkspace)
            if (t_object *app = application())
                object_obex_storeflags(app, gensym("workspace"), &s_global_zovworkspace->ob, CONTAINER_FLAG_REF);
    }
    return s_global_zovworkspace;
}

void zovworkspace_init(void)
{
    zovworkspace_getglobal();
}

void zovworkspace_shutdown(void)
{
    // The pointer is not reset here because object_free runs zovworkspace_free, which does it. A
    // second call then finds null and does nothing.
    if (s_global_zovworkspace)
        object_free(s_global_zovworkspace);
}

t_zovworkspace *zovworkspace_new(void)
{
    // This can be called before zovworkspace_getglobal, so it registers the class itself when
    // needed.
    if (!s_zovworkspace_class)
        register_class();
    auto *x = static_cast<t_zovworkspace *>(object_alloc(s_zovworkspace_class));
    if (!x)
        return nullptr;
    x->data = dictionary_new();
    x->clients = linklist_new();
    // Without this flag, freeing the list would also free the views in it, which belong to others.
    linklist_flags(x->clients, CONTAINER_FLAG_REF);
    x->restoring = 0;
    return x;
}

// The class's free method: reached through object_free only.
void zovworkspace_free(t_zovworkspace *x)
{
    if (!x)
        return;
    if (x->data)
        object_free(x->data);
    if (x->clients)
        object_free(x->clients);
    x->data = nullptr;
    x->clients = nullptr;
    // Freeing any other instance leaves the global pointer and the application's entry alone.
    if (s_global_zovworkspace == x) {
        s_global_zovworkspace = nullptr;
        // The application object would otherwise hand out a freed workspace.
        t_object *app = application();
        t_object *stored = nullptr;
        // The entry is removed only if it still points to this workspace, so an object stored
        // there since then stays.
        if (app && object_obex_lookup(app, gensym("workspace"), &stored) == ERR_NONE && stored == &x->ob)
            object_obex_chuck(app, gensym("workspace"));
    }
}

t_zov_err zovworkspace_adddata(t_zovworkspace *x, t_symbol *name, t_dictionary *d)
{
    // On this return the dictionary has not been taken over, so it is still the caller's to free.
    if (!x || !x->data)
        return ERR_BAD_POINTER;
    return dictionary_appenddictionary(x->data, data_key(name), reinterpret_cast<t_object *>(d));
}

t_zov_err zovworkspace_getdata(t_zovworkspace *x, t_symbol *name, t_dictionary **d)
{
    if (!d)
        return -1;
    *d = nullptr;
    if (!x || !x->data)
        return ERR_BAD_POINTER;
    t_object *found = nullptr;
    const t_zov_err err = dictionary_getdictionary(x->data, data_key(name), &found);
    // The lookup writes to a local first, so after an error the caller's output stays null
    // whatever the lookup left behind.
    if (err == ERR_NONE)
        *d = reinterpret_cast<t_dictionary *>(found);
    return err;
}

void zovworkspace_removedata(t_zovworkspace *x, t_symbol *name)
{
    // The workspace owns the entry's dictionary, so a pointer obtained earlier from
    // zovworkspace_getdata must not be used after this.
    if (x && x->data)
        dictionary_deleteentry(x->data, data_key(name));
}

void zovworkspace_set_inside_restore(t_zovworkspace *x, long on)
{
    // Any non-zero value counts as one step. On, on, off goes 1, 2, 1, so the outer restore still
    // counts as running; the last off brings it to 0. An unmatched off would make it -1, and the
    // next restore would go unseen.
    if (x)
        x->restoring += on ? 1 : -1;
}

long zovworkspace_inside_restore(t_zovworkspace *x, long *flag)
{
    if (flag)
        *flag = 0;
    return x && x->restoring > 0 ? 1 : 0;
}

long zovworkspace_addclient(t_zovworkspace *, t_object *)
{
    return 0;
}

void zovworkspace_removeclient(t_zovworkspace *, t_object *)
{
}

void zovworkspace_removeclient_sync(t_zovworkspace *, t_object *)
{
}

void zovworkspace_notifychange(t_zovworkspace *, t_object *)
{
}

long zovworkspace_hasclient(t_zovworkspace *x, t_object *view)
{
    // Index 0 is a valid position, hence the test for at least 0. As zovworkspace_addclient adds
    // nothing, the list stays empty and the answer is 0.
    return x && x->clients && view && linklist_objptr2index(x->clients, view) >= 0 ? 1 : 0;
}

void zovworkspace_notifymightquit(t_zovworkspace *)
{
}

void zovworkspace_notifywillquit(t_zovworkspace *)
{
}

void zovworkspace_notifyquitcancelled(t_zovworkspace *)
{
}

}
