// A live object of a named class, found the way the object system finds a
// class: through the entry before the one the header points to.
#pragma once

#include "zov/class.h"
#include "zov/symbol.h"
#include "zov/types.h"

namespace zov_test {

struct fake_object {
    zovclass cls{};
    messlist entries[2]{};
    object ob{};

    explicit fake_object(const char *classname)
    {
        cls.c_sym = gensym(classname);
        entries[0].m_sym = reinterpret_cast<symbol *>(&cls);
        ob.o_messlist = &entries[1];
        ob.o_magic = OB_MAGIC;
    }
    void *ptr() { return &ob; }
    void break_magic() { ob.o_magic = 0x12345678; }
};

}
