#include "min/symbols.h"

#include "zov/symbol.h"

namespace orv::min {

#define ORV_MIN_DEFINE_SYMBOL(id, text) t_symbol *k_sym_##id = gensym(text);
ORV_MIN_SYMBOLS(ORV_MIN_DEFINE_SYMBOL)
#undef ORV_MIN_DEFINE_SYMBOL

} // namespace orv::min
