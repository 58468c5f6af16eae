// A stand-in for the application's shell object, bound to "zovapplication"
// while it lives: it counts the "quit" requests it is sent and keeps their
// flags.
#pragma once

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <vector>

namespace zov_test {

struct shell_recorder_ob {
    t_object ob;
};

// Kept outside the object because the quit method receives only the C struct; all recorders share
// this one list.
inline std::vector<t_atom_long> &shell_quits()
{
    static std::vector<t_atom_long> flags;
    return flags;
}

// Stores the flag and returns 0 without ending anything, so the test runs on.
inline t_atom_long shell_recorder_quit(shell_recorder_ob *, t_atom_long flag)
{
    shell_quits().push_back(flag);
    return 0;
}

class shell_recorder {
public:
    shell_recorder()
    {
        static t_class *c = [] {
            t_class *k = class_new("test_shell_recorder", nullptr, nullptr, sizeof(shell_recorder_ob), nullptr, 0);
            class_addmethod(k, fn_cast<method>(shell_recorder_quit), "quit", ATOM_PRIVATE, 0);
            class_register(_sym_nobox, k);
            return k;
        }();
        // The list outlives each recorder, so it is emptied here for the new one to start from
        // zero requests.
        shell_quits().clear();
        x_ = static_cast<t_object *>(object_alloc(c));
        gensym("zovapplication")->s_thing = x_;
    }
    shell_recorder(const shell_recorder &) = delete;
    shell_recorder &operator=(const shell_recorder &) = delete;
    ~shell_recorder()
    {
        // Unbound before the object is freed, so the symbol never points to freed memory.
        gensym("zovapplication")->s_thing = nullptr;
        object_free(x_);
    }
    // A reference to the shared list, not a copy: creating another recorder empties it.
    const std::vector<t_atom_long> &quits() const { return shell_quits(); }

private:
    t_object *x_ = nullptr;
};

}
