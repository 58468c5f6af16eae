// Colour palettes of the colour popup: one class-wide list (three user
// palettes kept in the simple preferences, palettes found in "palettes"
// folders, the host colour pages and the global style's colours), the
// current palette every popup shares, its menu with import and export, and
// storing a colour into a user palette.
#pragma once

#include "zov/jgraphics.h"
#include "zov/object.h"

#include <string>
#include <vector>

struct dictionary;
struct linklist;

namespace zov_colortools {

constexpr long k_palette_cells = 30;
// The 'zvPL' type of imported and exported palette files.
constexpr uint32_t k_palette_filetype = 0x7a76504c;

// Builds the list once (the colour popup's class registration calls it).
void colorpalettes_init();
// Frees the list and forgets the current palette (fresh preferences).
void colorpalettes_reset();

long colorpalettes_count();
// The palette at index (null past the end), owned by the list.
dictionary *colorpalettes_get(long index);
// "label", else "filename", else the empty symbol.
t_symbol *colorpalettes_name(dictionary *palette);
bool colorpalettes_editable(dictionary *palette);

// The current palette; palette 0 when none was chosen.
dictionary *colorpalettes_current(long *index = nullptr);
void colorpalettes_setcurrent(long index);

struct palette_menu_item {
    long id = 0; // 0 for the separator
    std::string text;
    bool ticked = false;
};
// Palette names 1..n, a separator, "Import..." (n + 1) and, for an editable
// current palette, "Export <name>..." (n + 2).
std::vector<palette_menu_item> colorpalettes_menu();
// A choice of the menu: 1..n makes that palette current, n + 1 imports,
// n + 2 exports; anything else (a dismissed menu) changes nothing.
void colorpalettes_handlemenu(long id);

// Appends the palette file (JSON with "usercolors"); 0, or -1 when skipped.
long colorpalettes_importfile(const char *name, short path);
// The palette the user chose to import: added when it has colours, and
// copied into the user's palette folder (when given) for the next reading;
// one chosen from that folder itself is ignored (-1).
long colorpalettes_importpalette(const char *name, short path, short userfolder);
// Writes a copy of the current palette labelled with name; 0 or -1.
long colorpalettes_exportfile(const char *name, short path);

// "colorstored" of cell index from the palette grid: asks it "getcolorinfo"
// and stores the answer into the current palette. True when a user palette
// changed (the popup then writes them back when it is freed).
bool colorpalettes_storecolor(t_object *grid, long index);
// A copy of the user palettes into the simple preferences' "userpalettes".
void colorpalettes_writeback();

// Builds the 11-atom "colorinfo" of a colour: the colour twice, the
// transform, step 0, amount 0.0. av holds 11 atoms.
void colorpalettes_colorinfo(const t_jrgba &c, t_symbol *transform, t_atom *av);

}
