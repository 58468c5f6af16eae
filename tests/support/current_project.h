// A stand-in project made current for the life of the object: it answers
// "getpathlist" and "getsearchpath" with the folders it is given, and
// "getpathforfilekind" with the folder set for a kind, as the project
// manager's projects do.
#pragma once

#include "core/object/messages/dispatch.h"
#include "support/forwarding_core_interface.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <map>
#include <new>
#include <vector>

namespace zov_test {

class current_project : public forwarding_core_interface {
public:
    explicit current_project(std::vector<short> folders)
    {
        self_ = static_cast<standin *>(object_alloc(standin_class()));
        // object_alloc runs no C++ constructors, so both containers are built in place before
        // anything touches them; free_standin is the matching teardown.
        new (&self_->folders) std::vector<short>(std::move(folders));
        new (&self_->kinds) std::map<t_symbol *, short>();
    }
    ~current_project() override { object_free(&self_->ob); }
    current_project(const current_project &) = delete;
    current_project &operator=(const current_project &) = delete;

    t_object *event_getproject(t_object **p) override
    {
        // The project goes out both ways, through the optional out pointer and as the result.
        if (p)
            *p = &self_->ob;
        return &self_->ob;
    }
    t_object *object() const { return &self_->ob; }
    // The key is the interned symbol, so lookups compare addresses; a second call for the same
    // kind replaces its folder.
    void set_kind_folder(const char *kind, short folder) { self_->kinds[gensym(kind)] = folder; }

private:
    struct standin {
        t_object ob;
        std::vector<short> folders;
        std::map<t_symbol *, short> kinds;
    };

    static void *getpathforfilekind(standin *x, t_symbol *kind)
    {
        auto it = x->kinds.find(kind);
        // The folder number itself travels in the pointer result, not an address. A kind that was
        // never set gives 0, which the caller sees as null.
        return reinterpret_cast<void *>(t_ptr_int{it == x->kinds.end() ? short{0} : it->second});
    }

    static t_object *getpathlist(standin *x)
    {
        linklist *list = linklist_new();
        // The entries are folder numbers cast to pointers, so the list must hold them as plain
        // references and not free them as objects. Each call makes a new list and keeps no pointer
        // to it.
        linklist_flags(list, CONTAINER_FLAG_REF);
        for (short f : x->folders)
            linklist_append(list, reinterpret_cast<void *>(t_ptr_int{f}));
        return reinterpret_cast<t_object *>(list);
    }
    static long getsearchpath(standin *x, long *count, short **paths)
    {
        *count = static_cast<long>(x->folders.size());
        *paths = nullptr;
        // With no folders the count is 0 and the path pointer null, and nothing is allocated.
        if (x->folders.empty())
            return 0;
        *paths = static_cast<short *>(sysmem_newptr(static_cast<long>(x->folders.size() * sizeof(short))));
        // The block is a copy handed over to the caller. With folders 3, 8 and 9 it holds three
        // shorts, and both the count and the result are 3.
        for (size_t i = 0; i < x->folders.size(); ++i)
            (*paths)[i] = x->folders[i];
        return *count;
    }
    static void free_standin(standin *x)
    {
        // Runs as the class's free method, where the members need explicit destructor calls, since
        // releasing the object's memory would not run them.
        x->folders.~vector();
        x->kinds.~map();
    }
    static t_class *standin_class()
    {
        static t_class *c = [] {
            t_class *k = class_new("project_standin", nullptr, fn_cast<method>(free_standin),
                                   sizeof(standin), nullptr, 0);
            class_addmethod(k, fn_cast<method>(getpathlist), "getpathlist", ATOM_PRIVATE, 0);
            class_addmethod(k, fn_cast<method>(getsearchpath), "getsearchpath", ATOM_PRIVATE, 0);
            class_addmethod(k, fn_cast<method>(getpathforfilekind), "getpathforfilekind", ATOM_PRIVATE, 0);
            class_register(_sym_nobox, k);
            return k;
        }();
        return c;
    }

    standin *self_ = nullptr;
};

}
