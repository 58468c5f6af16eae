#include "objects/midi/sysmidi.h"

#include "zov/class.h"
#include "zov/symbol.h"

namespace {

t_class *s_sysmidi_class = nullptr;

}

extern "C" {

void sysmidi_initclass(void)
{
    if (s_sysmidi_class)
        return;
    t_class *c = class_new("sysmidi", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    if (c && class_register(gensym("nobox"), c) == ERR_NONE)
        s_sysmidi_class = c;
    else if (c)
        class_free(c);
}

}
