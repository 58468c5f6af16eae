// The interface font's name, as the interface preferences answer it.
#include "zov/systemfont.h"

#include "core/object/interfaces/preferences_interface.h"

#include "zov/symbol.h"
#include "zov/zstring.h"

extern "C" {

t_symbol *systemfontsym(void)
{
    return interface_preferences_getsystemfontname();
}

// Kept as a symbol: quotestring answers in a buffer the next call reuses.
const char *systemfontname(void)
{
    return gensym(quotestring(systemfontsym()->s_name))->s_name;
}

}
