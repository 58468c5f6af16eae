// The predefined static symbols, the common-symbols table and the patcher-model
// and kernel symbol variables.
#pragma once

#include "zov/common_symbols.h"

#include <cstddef>

// Two-field records present as data from process start; the empty name is the
// last one (ps_). The symbol table links them on its chains at mess_init,
// ahead of any name made at run time.
extern symbol s_predefined_symbols[];
extern const size_t s_predefined_symbol_count;

extern "C" {

// Builds the common-symbols table unless it exists.
void common_symbols_init_internal(void);
// Stores the table's address in _common_symbols; every call stores the same one.
void common_symbols_init(void);
// Points the eighteen hot globals (ps_int ... ps_) into the predefined array.
void symbols_init(void);
// Sets the patcher-model variables.
void jpatcher_syms_init(void);
// Sets the patcher-model variables, then the kernel variables and ps_All.
void jpatcher_kernel_syms_init(void);

#define ZOV_PATCHER_SYMBOL(var, text) extern t_symbol *var;
#define ZOV_KERNEL_SYMBOL(var, text) extern t_symbol *var;
#define ZOV_KERNEL_SYMBOL_TR(var, text) extern t_symbol *var;
#include "core/symbols/atoms/common_symbols_table.inc"

// The translated "All", a space and a small down-pointing triangle.
extern t_symbol *ps_All;

}
