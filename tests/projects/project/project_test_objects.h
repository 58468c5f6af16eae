// Small stand-ins the project tests share: a listener that counts the
// "free" notifications of the objects it is attached to, and a save dialog
// that answers one path and remembers what it was asked.
#pragma once

#include "app/platform/file_panels.h"
#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <string>

namespace zov_test {

struct free_listener {
    t_object ob;
    long freed;
};

inline void free_listener_notify(free_listener *x, t_symbol *, t_symbol *msg, void *, void *)
{
    if (msg == gensym("free"))
        ++x->freed;
}

inline free_listener *free_listener_new()
{
    static t_class *c = [] {
        t_class *made = class_new("projtestfreelistener", nullptr, nullptr, sizeof(free_listener), nullptr, 0);
        class_addmethod(made, fn_cast<method>(free_listener_notify), "notify", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return static_cast<free_listener *>(object_alloc(c));
}

// The save dialog answers `answer` (a full path) until the test sets
// another presenter; `asked` is the last request.
struct save_panel {
    static std::string &answer()
    {
        static std::string s;
        return s;
    }
    static panel_request &asked()
    {
        static panel_request r;
        return r;
    }
    static void answer_with(const std::string &path)
    {
        answer() = path;
        asked() = {};
        file_panels_setpresenter([](const panel_request &r) {
            asked() = r;
            return panel_answer{{answer()}, 0};
        });
    }
};

}
