// For preference tests: a loader that runs a message file (each message to
// the object its first word names) and a stand-in application object bound
// to "zov" that records what it is sent and hands the search-path messages
// to the path system.
#pragma once

#include "core/object/messages/dispatch.h"
#include "support/forwarding_core_interface.h"
#include "support/log_files.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>
#include <string>
#include <vector>

namespace zov_test {

struct zov_stand_in {
    t_object ob;
};

inline std::vector<std::string> &zov_received()
{
    static std::vector<std::string> messages;
    return messages;
}

inline void zov_stand_in_anything(zov_stand_in *, t_symbol *s, long ac, t_atom *av)
{
    std::string line = s->s_name;
    for (long i = 0; i < ac; ++i) {
        line += " ";
        if (av[i].a_type == ATOM_LONG)
            line += std::to_string(av[i].a_w.w_long);
        else if (av[i].a_type == ATOM_SYMBOL)
            line += av[i].a_w.w_sym->s_name;
        else
            line += "?";
    }
    zov_received().push_back(line);
    if (!std::strcmp(s->s_name, "setsearchpath") || !std::strcmp(s->s_name, "setsearchpath_nonrecursive"))
        path_setsearchpath(ac, av, s->s_name[13] == 0);
    if (!std::strcmp(s->s_name, "defaultfolder") && ac == 1 && av[0].a_type == ATOM_LONG)
        path_setdefault(static_cast<short>(av[0].a_w.w_long), 0);
}

// Binds the stand-in to "zov" for the life of the object; the loader runs
// files by evaluating their text.
class zov_stand_in_scope : public forwarding_core_interface {
public:
    zov_stand_in_scope()
    {
        static t_class *c = [] {
            t_class *made = class_new("zovstandin", nullptr, nullptr, sizeof(zov_stand_in), nullptr, 0);
            class_addmethod(made, fn_cast<method>(zov_stand_in_anything), "anything", ATOM_VARARGS, 0);
            class_register(gensym("nobox"), made);
            return made;
        }();
        x_ = static_cast<t_object *>(object_alloc(c));
        old_ = gensym("zov")->s_thing;
        gensym("zov")->s_thing = x_;
        zov_received().clear();
    }
    ~zov_stand_in_scope() override
    {
        gensym("zov")->s_thing = old_;
        object_free(x_);
    }

    t_object *primload(const char *name, short path) override
    {
        char posix[MAX_PATH_CHARS];
        if (path_toabsolutesystempath(path, name, posix))
            return nullptr;
        std::string text = read_file(posix);
        t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(text.size()));
        std::memcpy(*h, text.data(), text.size());
        t_binbuf *b = binbuf_new();
        binbuf_text(b, h, static_cast<long>(text.size()));
        binbuf_eval(b, 0, nullptr, nullptr);
        object_free(b);
        sysmem_freehandle(h);
        ++loads;
        return nullptr;
    }
    long loader_setdisablesetoldreadatom(long way) override
    {
        long old = oldread;
        oldread = way;
        return old;
    }

    int loads = 0;
    long oldread = 0;

private:
    t_object *x_;
    void *old_;
};

}
