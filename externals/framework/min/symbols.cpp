#include "min/symbols.h"

#include "zov/symbol.h"

namespace orv::min {

#define ORV_MIN_DEFINE_SYMBOL(id, text) t_symbol *k_sym_##id = gensym(text);
ORV_MIN_SYMBOLS(ORV_MIN_DEFINE_SYMBOL)
#undef ORV_MIN_DEFINE_SYMBOL

void intern_symbols()
{
#define ORV_MIN_INTERN_SYMBOL(id, text) k_sym_##id = gensym(text);
    ORV_MIN_SYMBOLS(ORV_MIN_INTERN_SYMBOL)
#undef ORV_MIN_INTERN_SYMBOL
}

} // namespace orv::min
