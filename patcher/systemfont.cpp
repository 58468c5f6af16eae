// The interface font's name. Until the application's preferences answer it,
// it is the interface font the project installs.
#include "zov/systemfont.h"

#include "zov/symbol.h"
#include "zov/zstring.h"

extern "C" {

t_symbol *systemfontsym(void)
{
    return gensym("Lato Regular");
}

// Kept as a symbol: quotestring answers in a buffer the next call reuses.
const char *systemfontname(void)
{
    return gensym(quotestring(systemfontsym()->s_name))->s_name;
}

}
