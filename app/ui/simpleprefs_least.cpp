// The simple preferences' dictionary, until the preference store provides
// its own (which replaces this weak one): empty at first, never saved.
#include "app/ui/simpleprefs_least.h"

#include "zov/dictionary.h"

extern "C" __attribute__((weak)) t_dictionary *simpleprefs_dictionary(void)
{
    static t_dictionary *d = dictionary_new();
    return d;
}
