// Reading a cell's text into a fixed buffer on the stack.
#pragma once

#include "zov/jdataview.h"

#include <cstddef>

// Painting and sizing read up to 2,047 bytes; measuring for the info button 1,023.
constexpr std::size_t kCellTextPaintSize = 2048;
constexpr std::size_t kCellTextMeasureSize = 1024;
// A menu cell shows up to 511.
constexpr std::size_t kCellTextMenuSize = 512;

/** The cell's text, never ending inside a character; false when the grid answers an error. */
bool read_cell_text(t_jdataview *grid, t_symbol *column, t_rowref rr, char *text, std::size_t size);

/** Drops a character split by the end of the text. */
void cell_text_trim(char *text);
