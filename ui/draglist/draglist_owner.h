// Calls to the owner of a draglist: a missing method answers a zero value.
#pragma once

#include "core/object/messages/dispatch.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"

#include <type_traits>

template <typename R, typename... Args>
R draglist_ask(t_object *owner, const char *message, Args... args)
{
    t_symbol *s = gensym(message);
    method m = owner ? object_method_direct_getmethod(owner, s) : nullptr;
    if (!m) {
        if constexpr (std::is_void_v<R>)
            return;
        else
            return R{};
    }
    auto *target = object_method_direct_getobject(owner, s);
    return fn_cast<R (*)(void *, Args...)>(m)(target, args...);
}
