// Least forms of functions that neighbouring modules own: each does only
// what the box and dictionary code relies on until its module arrives.
#include "patcher/jpatcher_pending_hooks.h"

#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/jpatchline.h"
#include "zov/atom.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/sysmem.h"

#include <unordered_set>
#include <vector>

namespace {

long s_loadbang_suspended = 0;

}

extern "C" {

long loadbang_suspend(void)
{
    return ++s_loadbang_suspended;
}

long loadbang_resume(void)
{
    if (s_loadbang_suspended > 0)
        --s_loadbang_suspended;
    return s_loadbang_suspended;
}

void jpatcher_doboxnotify(t_object *patcher, t_object *box, t_symbol *what)
{
    jpatcher_boxnotify(patcher, box, what);
}

long jpatcher_getsemiconnectedlines(t_object *patcher, long setcount, t_atom *set, long *count, t_atom **atoms)
{
    if (!count || !atoms)
        return -1;
    *count = 0;
    *atoms = nullptr;
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !x->p_lines)
        return 0;
    std::unordered_set<t_object *> members;
    for (long i = 0; i < setcount && set; ++i)
        if (t_object *b = jpatcher_boxfromatom(patcher, set + i))
            members.insert(b);
    std::vector<t_object *> found;
    long n = static_cast<long>(linklist_getsize(x->p_lines));
    for (long i = 0; i < n; ++i) {
        t_jpatchline *l = jpatchline_cast(static_cast<t_object *>(linklist_getindex(x->p_lines, i)));
        if (l && (members.count(l->l_box1) || members.count(l->l_box2)))
            found.push_back(&l->l_ob);
    }
    if (found.empty())
        return 0;
    auto *av = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(found.size() * sizeof(t_atom))));
    if (!av)
        return -1;
    for (size_t i = 0; i < found.size(); ++i)
        atom_setobj(av + i, found[i]);
    *count = static_cast<long>(found.size());
    *atoms = av;
    return 0;
}

t_object *parameter_get_hub_for_patcher(t_object *patcher, long)
{
    t_object *hub = nullptr;
    if (patcher)
        object_obex_lookup(patcher, gensym("##parameterhub##"), &hub);
    return hub;
}

void jpatcher_snapshot_appendtodictionary(t_object *, t_dictionary *) {}

void jpatcher_filename(t_object *patcher, t_symbol *name, short path)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return;
    x->p_filename = name ? name : gensym("");
    x->p_path = path;
}

}
