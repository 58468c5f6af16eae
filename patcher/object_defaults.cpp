/*
 * Supplies a registry object for defaults that holds no values, and a mutex-guarded list of
 * waiting patchers. The two parts share no state. The list ignores null and duplicates and keeps
 * bare pointers, so a patcher has to be deleted from it before it is freed.
 */
#include "patcher/object_defaults.h"

#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

std::mutex s_queue_lock;
std::vector<t_object *> &queue()
{
    static std::vector<t_object *> q;
    return q;
}

}

extern "C" {

t_object *defaults_getinstance(void)
{
    // The static initialiser runs once, even with several threads calling, so the class and the
    // named registry object are created on first use only.
    static t_object *instance = [] {
        t_class *c = class_new("defaults", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_register(_sym_nobox, c);
        auto *x = static_cast<t_object *>(object_alloc(c));
        object_register(_sym_nobox, gensym("__defaults_registry__"), x);
        return x;
    }();
    return instance;
}

t_zov_err defaults_attr_getvalueof(t_object *, t_symbol *, long *ac, t_atom **, char *alloc)
{
    // The outputs are cleared although the call fails, so a caller sees zero atoms and nothing to
    // release.
    if (ac)
        *ac = 0;
    if (alloc)
        *alloc = 0;
    return ERR_FAILED;
}

long defaults_comparevalue(t_object *, t_symbol *)
{
    return 0;
}

void loadbang_queueobject(t_object *patcher)
{
    std::lock_guard<std::mutex> lock(s_queue_lock);
    if (patcher && std::find(queue().begin(), queue().end(), patcher) == queue().end())
        queue().push_back(patcher);
}

void loadbang_deleteobject(t_object *patcher)
{
    std::lock_guard<std::mutex> lock(s_queue_lock);
    std::erase(queue(), patcher);
}

long loadbang_isqueued(t_object *patcher)
{
    std::lock_guard<std::mutex> lock(s_queue_lock);
    return std::find(queue().begin(), queue().end(), patcher) != queue().end() ? 1 : 0;
}

}
