/*
 * Keeps one shared palette of 56 colours in memory and moves it to and from a dictionary file in
 * the preferences folder. The palette starts from a built-in table, and the first
 * swatches_getcount puts saved colours over it when a file can be read. The other accessors work
 * on what is in memory at that moment, so swatches_getcount has to come before them: a load that
 * came later would overwrite colours already set. Setting a colour marks the store dirty, which is
 * what makes swatches_shutdown write the file.
 */
#include "graphics/colortools/swatches.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <array>
#include <cmath>

namespace {

struct builtin_swatch {
    double r, g, b;
};

// Whole numbers are bytes, fractions are the value itself.
constexpr builtin_swatch k_builtin[k_swatches_count] = {
    {0, 0, 0}, {255, 255, 255}, {219, 219, 219}, {211, 211, 211}, {177, 177, 177}, {137, 137, 137}, {92, 92, 92},
    {66, 66, 66}, {207, 95, 95}, {211, 93, 138}, {151, 71, 124}, {223, 64, 183}, {237, 92, 221}, {193, 84, 215},
    {37, 19, 96}, {157, 141, 211}, {103, 28, 179}, {82, 47, 116}, {21, 64, 110}, {21, 110, 105}, {128, 183, 195},
    {12, 233, 233}, {61, 164, 181}, {173, 209, 209}, {136, 191, 136}, {139, 217, 151}, {81, 181, 82},
    {122, 181, 81}, {172, 209, 146}, {195, 209, 146}, {213, 219, 138}, {234, 239, 171}, {215, 189, 110},
    {128, 92, 67}, {106, 61, 28}, {104, 92, 11}, {120, 29, 139}, {100, 71, 96}, {149, 103, 136},
    {0.513726, 111, 125}, {107, 111, 133}, {107, 133, 133}, {95, 112, 90}, {36, 64, 28}, {126, 108, 129},
    {237, 149, 255}, {90, 86, 133}, {241, 233, 104}, {255, 86, 158}, {54, 17, 32}, {49, 72, 25}, {54, 34, 17},
    {0.96, 0.44, 0.48}, {0.28, 0.92, 0.64}, {211, 188, 213}, {189, 47, 193},
};

// Turns a table entry into a 0..1 component, rounded to six decimals: 219 gives 219 / 255 =
// 0.858824, while 0.44 is returned untouched. A whole 1 counts as a byte and gives 0.003922, so
// full intensity must be entered as 255.
double builtin_component(double v)
{
    if (v != std::floor(v))
        return v;
    return std::round(v / 255.0 * 1e6) / 1e6;
}

struct store {
    std::array<t_jrgba, k_swatches_count> palette;
    bool dirty = false;
    bool loaded = false;
    int numberformat = 2;

    store() { reset(); }
    void reset()
    {
        for (int i = 0; i < k_swatches_count; ++i)
            palette[i] = {builtin_component(k_builtin[i].r), builtin_component(k_builtin[i].g),
                          builtin_component(k_builtin[i].b), 1.0};
        dirty = false;
        loaded = false;
        numberformat = 2;
    }
};

store &the_store()
{
    static store s;
    return s;
}

constexpr const char *k_file = "swatches.zovswatches";
constexpr const char *k_older_file = "swatches.zovpref";

void load_once()
{
    store &s = the_store();
    if (s.loaded)
        return;
    // Set before any file is tried, so a failed load is not repeated on each call; swatches_reset
    // clears it and so allows another load.
    s.loaded = true;
    short path = 0;
    if (preferences_path(nullptr, 1, &path))
        return;
    // A nonzero result means no usable array was found, and the older file name is tried just in
    // that case.
    if (swatches_read(k_file, path))
        swatches_read(k_older_file, path);
}

// Out-of-range indices land on the nearest end instead of failing: -3 becomes 0 and 56 becomes 55.
int clamp_index(int index)
{
    return index < 0 ? 0 : index >= k_swatches_count ? k_swatches_count - 1 : index;
}

}

extern "C" {

long swatches_read(const char *filename, short path)
{
    t_dictionary *d = nullptr;
    if (dictionary_read(filename, path, &d) || !d)
        return -1;
    long ac = 0;
    t_atom *av = nullptr;
    long result = -1;
    if (!dictionary_getatoms(d, gensym("swatches"), &ac, &av) && ac > 0) {
        store &s = the_store();
        for (long i = 0; i < ac && i < k_swatches_count; ++i) {
            // An entry that is no dictionary, or has fewer than four colour atoms, is skipped by
            // position: its slot keeps the colour it had, and later entries do not shift down.
            if (!atomisdictionary(av + i))
                continue;
            auto *entry = reinterpret_cast<t_dictionary *>(atom_getobj(av + i));
            long cc = 0;
            t_atom *cv = nullptr;
            if (dictionary_getatoms(entry, gensym("color"), &cc, &cv) || cc < 4)
                continue;
            s.palette[i] = {atom_getfloat(cv), atom_getfloat(cv + 1), atom_getfloat(cv + 2), atom_getfloat(cv + 3)};
        }
        result = 0;
    }
    // The palette holds plain copies of the numbers by now, so the dictionary and the entries
    // inside it can go.
    object_free(d);
    return result;
}

long swatches_write(const char *filename, short path)
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return 0;
    std::array<t_atom, k_swatches_count> entries;
    long made = 0;
    for (const t_jrgba &c : the_store().palette) {
        t_dictionary *entry = dictionary_new();
        if (!entry)
            break;
        t_atom color[4];
        atom_setfloat(color, c.red);
        atom_setfloat(color + 1, c.green);
        atom_setfloat(color + 2, c.blue);
        atom_setfloat(color + 3, c.alpha);
        dictionary_appendatoms(entry, gensym("color"), 4, color);
        atom_setobj(&entries[made++], entry);
    }
    // The flag hands the entry dictionaries to the list, and the list goes into d, so the one
    // object_free(d) below releases the whole tree.
    t_atomarray *list = atomarray_newflags(made, entries.data(), ATOMARRAY_FLAG_OWNED);
    if (list) {
        dictionary_appendatomarray(d, gensym("swatches"), reinterpret_cast<t_object *>(list));
        dictionary_write(d, filename, path);
    } else {
        // Without a list nothing else holds the entries, so they are freed one by one.
        for (long i = 0; i < made; ++i)
            object_free(atom_getobj(&entries[i]));
    }
    object_free(d);
    return 0;
}

void swatches_shutdown(void)
{
    if (!the_store().dirty)
        return;
    short path = 0;
    if (preferences_path(nullptr, 1, &path))
        return;
    swatches_write(k_file, path);
    the_store().dirty = false;
}

}

namespace zov_colortools {

int swatches_getcount()
{
    load_once();
    return k_swatches_count;
}

t_jrgba swatches_getcolor(int index)
{
    return the_store().palette[clamp_index(index)];
}

void swatches_setcolor(int index, const t_jrgba &c)
{
    the_store().palette[clamp_index(index)] = c;
    the_store().dirty = true;
}

void swatches_setdirty()
{
    the_store().dirty = true;
}

bool swatches_isdirty()
{
    return the_store().dirty;
}

int swatches_getnumberformat()
{
    return the_store().numberformat;
}

void swatches_setnumberformat(int format)
{
    // Any other value is ignored and the current format stays.
    if (format >= 1 && format <= 3)
        the_store().numberformat = format;
}

void swatches_reset()
{
    the_store().reset();
}

}
