// An object that records the notifications it hears: message name and the
// data pointer, in order. Attach it with object_attach_byptr.
#pragma once

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <string>
#include <utility>
#include <vector>

namespace zov_test {

struct notify_listener {
    t_object ob;
    std::vector<std::pair<std::string, void *>> *heard;
};

inline void notify_listener_notify(notify_listener *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    x->heard->emplace_back(msg->s_name, data);
}

inline void notify_listener_free(notify_listener *x)
{
    delete x->heard;
}

inline notify_listener *notify_listener_new()
{
    static t_class *c = [] {
        t_class *k = class_new("zovtest_notifylistener", nullptr, fn_cast<method>(notify_listener_free),
                               sizeof(notify_listener), nullptr, 0);
        class_addmethod(k, fn_cast<method>(notify_listener_notify), "notify", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<notify_listener *>(object_alloc(c));
    x->heard = new std::vector<std::pair<std::string, void *>>;
    return x;
}

// How many times the message was heard.
inline long notify_count(const notify_listener *x, const char *msg)
{
    long n = 0;
    for (const auto &h : *x->heard)
        n += h.first == msg ? 1 : 0;
    return n;
}

}
