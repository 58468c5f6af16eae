/*
 * Talks to matrices purely by message: the engine's finder turns a name into an object, and one
 * helper sends it each request with a single argument.
 */
#include "graphics/scripted/matrix_exchange.h"

#include "core/object/interfaces/zov_core_init.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"

namespace zov_scripted {

namespace {

using findregistered_fn = void *(*)(t_symbol *, t_symbol *);

void *send(t_object *matrix, const char *message, void *argument)
{
    return object_method_imp(matrix, gensym(message), argument, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr);
}

}

t_object *matrix_find(t_symbol *name)
{
    if (!name || obex_vdr_init() != 1)
        return nullptr;
    auto find = reinterpret_cast<findregistered_fn>(obex_vdr_entry(VDR_OBJECT_FINDREGISTERED));
    return find ? static_cast<t_object *>(find(gensym("vidra"), name)) : nullptr;
}

// The reply to "lock" is the earlier state, kept for the destructor, so a nested lock hands back
// the outer one's state.
matrix_lock::matrix_lock(t_object *matrix) noexcept
    : matrix_(matrix), previous_(send(matrix, "lock", reinterpret_cast<void *>(1)))
{
}

matrix_lock::~matrix_lock()
{
    send(matrix_, "lock", previous_);
}

void matrix_getinfo(t_object *matrix, matrix_info *info)
{
    send(matrix, "getinfo", info);
}

void matrix_setinfo(t_object *matrix, matrix_info *info)
{
    send(matrix, "setinfo", info);
}

unsigned char *matrix_getdata(t_object *matrix)
{
    // The reply comes through this pointer, which stays null if nothing is written.
    unsigned char *data = nullptr;
    send(matrix, "getdata", &data);
    return data;
}

}
