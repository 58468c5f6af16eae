/*
 * Reads a grid cell's text into a caller's fixed buffer and drops a UTF-8 character that the
 * buffer's end cut in two.
 */
#include "ui/dataview/gui/cell_text.h"

#include <cstring>

void cell_text_trim(char *text)
{
    const std::size_t n = std::strlen(text);
    if (n == 0)
        return;
    // Back up over continuation bytes to the start of the last character.
    std::size_t start = n;
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80 && n - start < 4)
        --start;
    if (start == 0)
        return;
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    std::size_t want = 1;
    if ((lead & 0xE0) == 0xC0)
        want = 2;
    else if ((lead & 0xF0) == 0xE0)
        want = 3;
    else if ((lead & 0xF8) == 0xF0)
        want = 4;
    // A euro sign cut after two of its three bytes leaves lead 0xE2 with want 3 but 2 present, so
    // the text ends before it.
    if (lead >= 0x80 && n - (start - 1) < want)
        text[start - 1] = 0;
}

bool read_cell_text(t_jdataview *grid, t_symbol *column, t_rowref rr, char *text, std::size_t size)
{
    const long err = jdataview_getcelltext(grid, column, rr, text, static_cast<long>(size));
    text[size - 1] = 0;
    if (err)
        return false;
    cell_text_trim(text);
    return true;
}
