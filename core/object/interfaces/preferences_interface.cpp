#include "core/object/interfaces/preferences_interface.h"

#include "zov/symbol.h"

extern "C" {

t_symbol *interface_preferences_getsystemfontname(void)
{
    static t_symbol *name = gensym("Lato Regular");
    return name;
}

}
