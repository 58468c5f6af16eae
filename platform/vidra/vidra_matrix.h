// CPU matrices of the matrix engine layer: shape, cell memory and the
// converting copy. The "vdr_matrix" class answers its messages with these.
#pragma once

#include "zov/vidra.h"

struct vidra_matrix;

// Null when the info is not a valid shape.
vidra_matrix *vidra_matrix_new(const t_vdr_matrix_info *info);
void vidra_matrix_free(vidra_matrix *m);

void vidra_matrix_getinfo(const vidra_matrix *m, t_vdr_matrix_info *info);
// Packed strides are computed; the given ones are ignored. A bad shape
// leaves the matrix as it was. The cells are zeroed unless the shape is
// unchanged.
t_zov_err vidra_matrix_setinfo(vidra_matrix *m, const t_vdr_matrix_info *info);
// Like setinfo, but keeps the given byte strides (each at least the packed one).
t_zov_err vidra_matrix_setinfo_ex(vidra_matrix *m, const t_vdr_matrix_info *info);
// The first cell; null when the matrix has no cells.
void *vidra_matrix_getdata(vidra_matrix *m);
// Copies src's cells into m, converting the cell type; conv may be null
// (whole overlap, planes one to one).
t_zov_err vidra_matrix_frommatrix(vidra_matrix *m, const vidra_matrix *src, const t_vdr_matrix_conv_info *conv);

// The cell byte size of a type symbol, 0 when it names no cell type.
long vidra_matrix_cellsize(const t_symbol *type);
