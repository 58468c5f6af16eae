// Named matrices of the matrix engine, which lies outside: found through
// the engine's lookup once the kernel has bound it, and asked by message.
#pragma once

#include "zov/types.h"

#include <cstdint>

namespace zov_scripted {

// The matrix information record, 552 bytes.
struct matrix_info {
    t_atom_long size;
    t_symbol *type;
    t_atom_long flags;
    t_atom_long dimcount;
    t_atom_long dim[32];
    t_atom_long dimstride[32];
    t_atom_long planecount;
};
static_assert(sizeof(matrix_info) == 552, "the engine's information record");

/** The matrix registered under the name in "vidra", or null (also while no engine is bound). */
t_object *matrix_find(t_symbol *name);

// Locks a matrix for one operation and gives back its lock state after.
class matrix_lock {
public:
    explicit matrix_lock(t_object *matrix) noexcept;
    ~matrix_lock();
    matrix_lock(const matrix_lock &) = delete;
    matrix_lock &operator=(const matrix_lock &) = delete;

private:
    t_object *matrix_;
    void *previous_;
};

void matrix_getinfo(t_object *matrix, matrix_info *info);
void matrix_setinfo(t_object *matrix, matrix_info *info);
/** The first cell, or null. */
unsigned char *matrix_getdata(t_object *matrix);

}
