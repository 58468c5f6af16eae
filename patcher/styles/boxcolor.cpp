// Legacy box colours: the user's box colour table, the constant palette and
// the fixed drawing colours that old colour numbers stand for.
#include "zov/boxcolor.h"

#include "patcher/styles/boxcolor_table.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/textpreferences.h"

namespace {

// Entry 0 is fixed; the application's "boxcolor" message changes the others
// on the main thread.
t_boxrgb s_boxcolors[BOXCOLOR_COUNT] = {
    {0xaaaa, 0xaaaa, 0xaaaa}, {0xcccc, 0x9c28, 0x6147}, {0xffff, 0xbd6f, 0x9c28}, {0xcccc, 0x8ccc, 0x8ccc},
    {0xffff, 0x9c28, 0x9c28}, {0xffff, 0xe3d6, 0x170a}, {0x28f5, 0xcccc, 0x8ccc}, {0x4a3d, 0x9c28, 0x6147},
    {0x6147, 0x9c28, 0x9c28}, {0x9c28, 0xb332, 0xffff}, {0xc28e, 0xb5c1, 0xcf5b}, {0x9999, 0x9999, 0xffff},
    {0x6666, 0x6666, 0xcccc}, {0x9999, 0x6666, 0x9999}, {0xffff, 0x5c28, 0xae13}, {0xffff, 0x8a3c, 0xd709},
};

// Read-only counterpart of s_boxcolors, with 16 bits per component; palette_getcolor hands out
// copies.
constexpr t_boxrgb kPalette[PALETTE_COUNT] = {
    {0xffff, 0xffff, 0xffff}, {0x0000, 0x0000, 0x0000}, {0xce00, 0x9c00, 0x6300}, {0xffff, 0x6666, 0x3333},
    {0x2900, 0xcc00, 0x8d00}, {0x0000, 0xbbbb, 0x0000}, {0x3100, 0x9c00, 0x6300}, {0x3333, 0x6666, 0x6666},
    {0x9999, 0xffff, 0xffff}, {0x0000, 0x9999, 0xffff}, {0x0000, 0x0000, 0xdddd}, {0x3333, 0x0000, 0x9999},
    {0xc300, 0xb600, 0xd100}, {0x9999, 0x9999, 0xffff}, {0x6666, 0x6666, 0xcccc}, {0x3333, 0x3333, 0x6666},
    {0xffff, 0x5d00, 0xd700}, {0x9999, 0x0000, 0x6666}, {0x9999, 0x6666, 0x9999}, {0xffff, 0xffff, 0xcccc},
    {0xeeee, 0xeeee, 0xeeee}, {0xdddd, 0xdddd, 0xdddd}, {0xcccc, 0xcccc, 0xcccc}, {0xbbbb, 0xbbbb, 0xbbbb},
    {0xaaaa, 0xaaaa, 0xaaaa}, {0x8888, 0x8888, 0x8888}, {0x7777, 0x7777, 0x7777}, {0x5555, 0x5555, 0x5555},
    {0x4444, 0x4444, 0x4444}, {0x2222, 0x2222, 0x2222}, {0x1111, 0x1111, 0x1111}, {0xffff, 0xbe00, 0x9d00},
    {0xffff, 0xe500, 0x1800}, {0xdddd, 0x0000, 0x0000}, {0xffff, 0x9999, 0x9999}, {0x9c00, 0xb500, 0xffff},
    {0xffff, 0x8b00, 0xd700}, {0x6300, 0x9c00, 0x9c00}, {0xce00, 0x8e00, 0x8e00}, {0x7000, 0x1c69, 0x4d6b},
    {0x8000, 0x3f6e, 0x394f}, {0x7657, 0x8ddd, 0x6c79}, {0x534f, 0x5900, 0x2ab8}, {0x5586, 0x8653, 0x9000},
    {0xd000, 0x8f22, 0x26b0}, {0x8e00, 0x6dbf, 0xcddd}, {0xbddd, 0xa37c, 0xb0c9}, {0x5eb3, 0xcddd, 0xcddd},
};

// The fixed drawing palette of old colour numbers, in 8-bit components.
constexpr unsigned char kBoxPalette[kBoxPaletteCount][3] = {
    {255, 255, 255}, {204, 156, 97}, {255, 189, 156}, {204, 140, 140}, {255, 156, 156}, {255, 227, 23},
    {40, 204, 140},  {74, 156, 97},  {97, 156, 156},  {156, 179, 255}, {194, 181, 207}, {153, 153, 255},
    {102, 102, 204}, {153, 102, 153}, {255, 92, 174}, {255, 138, 215},
};


}

t_jrgba jbox_palette_entry(long n)
{
    if (n < 0 || n >= kBoxPaletteCount)
        n = 0;
    // Bytes become fractions of 1, so 204 gives 0.8, and alpha is fixed at 1.
    return {kBoxPalette[n][0] / 255.0, kBoxPalette[n][1] / 255.0, kBoxPalette[n][2] / 255.0, 1.0};
}

extern "C" {

// Each line of the file is a "boxcolor" message to the application object
// with a save flag of 0, so reading never writes the file again.
void boxcolor_init(void)
{
    textpreferences_read("zovboxcolors.txt", 0, 0);
}

// Writes the whole table as "boxcolor" messages, one per entry, in the form boxcolor_init reads
// back.
void boxcolor_saveprefs(void)
{
    short prefs = 0;
    // A nonzero result means the preferences folder could not be had; the save is then skipped
    // silently.
    if (preferences_path(nullptr, 1, &prefs))
        return;
    t_binbuf *b = textpreferences_open();
    for (int i = 0; i < BOXCOLOR_COUNT; ++i) {
        const t_boxrgb &c = s_boxcolors[i];
        // The file keeps the high byte of each component: 0x9c28 is written as 156 and its low
        // byte is lost. The final 0 is the save flag.
        textpreferences_add(b, "slllll", gensym("boxcolor"), i, c.red >> 8, c.green >> 8, c.blue >> 8, 0);
    }
    textpreferences_close(b, "zovboxcolors.txt", prefs);
}

void boxcolor_setcolor(long index, const t_boxrgb *c, short save)
{
    // Index 0 is refused along with out-of-range ones, which keeps the fixed entry unchanged.
    if (index < 1 || index >= BOXCOLOR_COUNT || !c)
        return;
    s_boxcolors[index] = *c;
    // Saving rewrites the whole file, so a caller changing several colours can pass 0 until the
    // last one.
    if (save)
        boxcolor_saveprefs();
}

void box_getcolor(void *, long index, t_boxrgb *c)
{
    bug("box_getcolor: we need a simple way to do this.");
    // A bad index leaves *c as the caller had it, so it should be initialised beforehand.
    if (index >= 0 && index < BOXCOLOR_COUNT && c)
        *c = s_boxcolors[index];
}

void palette_getcolor(void *, long index, t_boxrgb *c)
{
    // As in box_getcolor, an index outside the table leaves *c untouched.
    if (index >= 0 && index < PALETTE_COUNT && c)
        *c = kPalette[index];
}

// Compares all 16 bits of the three components, so a colour one step off is not found. If two
// entries are equal, the lower index is given.
long boxcolor_rgb2index(const t_boxrgb *c)
{
    if (!c)
        return -1;
    for (long i = 0; i < BOXCOLOR_COUNT; ++i) {
        const t_boxrgb &e = s_boxcolors[i];
        if (e.red == c->red && e.green == c->green && e.blue == c->blue)
            return i;
    }
    return -1;
}

void set_jrgba_from_boxcolor_index(long index, t_jrgba *c)
{
    if (!c)
        return;
    // Indexes are 1-based here and cut to 16 bits first: 2 gives entry 1, 16 gives entry 15, and 0
    // or 17 give entry 0. A negative index such as -1 becomes 65535 and also gives entry 0.
    auto i = static_cast<unsigned short>(index);
    *c = jbox_palette_entry(i >= 1 && i <= kBoxPaletteCount ? i - 1 : 0);
}

}
