/*
 * Keeps one ordered list of colour palettes, gathered from the preferences, palette folders, the
 * host's default colours and the global style, together with the index of the current one.
 * Initialisation fills the list; the menu, import, export and colour storing then work on it by
 * index. The list only refers to its dictionaries: the user palettes are owned by one preferences
 * copy and the others are freed one by one on reset. Edits stay in memory until the write-back
 * puts a fresh copy into the preferences.
 */
#include "graphics/colortools/colorpalettes.h"

#include "app/dialogs/file_dialogs.h"
#include "app/plugin/plugin_build.h"
#include "app/prefs/simple_prefs.h"
#include "database/packages/startup_doload.h"
#include "patcher/record/jpatcher.h"
#include "patcher/styles/style.h"
#include "core/object/classes/object_attr.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/kernel.h"
#include "zov/linklist.h"
#include "zov/param_global.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>

// The switch lives in the application library, above this one.
#pragma weak zov_plugin_build

namespace {

// Palette dictionaries, never freed while the process runs.
linklist *s_palettes = nullptr;
// The dictionary stored under "userpalettes": its palettes are in the list.
t_dictionary *s_userpalettes = nullptr;
// Points into a symbol's name, so it needs no freeing. It is set together with the index, and the
// menu uses it to tick the current palette.
const char *s_currentname = nullptr;
// -1 means nothing chosen yet; colorpalettes_current then picks palette 0.
long s_currentindex = -1;

t_symbol *sym_usercolors() { return gensym("usercolors"); }
t_symbol *sym_colorinfo() { return gensym("colorinfo"); }
t_symbol *sym_readonly() { return gensym("readonly"); }

// Makes a full row of cells, each an empty dictionary owned by the array. A cell without
// "colorinfo" is an empty one, so a colour can be stored at any index without growing the array.
t_atomarray *empty_cells()
{
    t_atomarray *cells = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    for (long i = 0; cells && i < zov_colortools::k_palette_cells; ++i) {
        t_atom a;
        atom_setobj(&a, dictionary_new());
        atomarray_appendatom(cells, &a);
    }
    return cells;
}

// The result still belongs to the palette. Null for palettes that carry a flat "colors" list
// instead of cells, such as patcher palettes and host pages.
t_atomarray *cells_of(t_dictionary *palette)
{
    t_object *cells = nullptr;
    if (!palette || dictionary_getatomarray(palette, sym_usercolors(), &cells))
        return nullptr;
    return reinterpret_cast<t_atomarray *>(cells);
}

// Builds the starting set, "user palette 1" to "user palette 3". Ownership is nested: the outer
// dictionary holds the array, the array its palettes and each palette its cells, so freeing the
// outer one frees them all.
t_dictionary *new_user_palettes()
{
    t_dictionary *d = dictionary_new();
    t_atomarray *list = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    for (long i = 1; i <= 3; ++i) {
        t_dictionary *p = dictionary_new();
        char label[64];
        std::snprintf(label, sizeof label, "user palette %ld", i);
        dictionary_appendsym(p, gensym("label"), gensym(label));
        dictionary_appendatomarray(p, sym_usercolors(), reinterpret_cast<t_object *>(empty_cells()));
        t_atom a;
        atom_setobj(&a, p);
        atomarray_appendatom(list, &a);
    }
    dictionary_appendatomarray(d, gensym("palettes"), reinterpret_cast<t_object *>(list));
    return d;
}

void add_user_palettes()
{
    t_dictionary *prefs = simpleprefs_dictionary();
    t_object *stored = nullptr;
    // A clone is used so that edits do not reach the preferences before colorpalettes_writeback.
    if (prefs && !dictionary_getdictionary(prefs, gensym("userpalettes"), &stored) && stored)
        s_userpalettes = dictionary_clone(reinterpret_cast<t_dictionary *>(stored));
    if (!s_userpalettes)
        s_userpalettes = new_user_palettes();
    t_object *list = nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatomarray(s_userpalettes, gensym("palettes"), &list) ||
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(list), &ac, &av))
        return;
    for (long i = 0; i < ac; ++i) {
        // The list gets the same dictionary that the array owns, so a colour stored through the
        // list is also in s_userpalettes when that is written back.
        if (atom_gettype(av + i) == ATOM_OBJECT && object_classname_compare(atom_getobj(av + i), gensym("dictionary")))
            linklist_append(s_palettes, atom_getobj(av + i));
    }
}

// Checks both the atom's type and the object's class, because these arrays come from files and may
// hold anything. Null means the entry should be skipped.
t_dictionary *dictionary_at(t_atom *a)
{
    if (atom_gettype(a) != ATOM_OBJECT || !object_classname_compare(atom_getobj(a), gensym("dictionary")))
        return nullptr;
    return static_cast<t_dictionary *>(atom_getobj(a));
}

void append_colour(std::vector<t_atom> &colors, const t_jrgba &c)
{
    t_atom four[4];
    jrgba_to_atoms(&c, four);
    colors.insert(colors.end(), four, four + 4);
}

// A patcher file: one colour per box with "bgcolor", named by its "label" box.
void read_patcher_palette(const char *name, short folder)
{
    t_dictionary *file = nullptr;
    if (dictionary_read(name, folder, &file) || !file)
        return;
    t_object *patcher = nullptr, *boxes = nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    // Whichever of these steps fails, only the file needs freeing, since the patcher and its boxes
    // are parts of it.
    if (dictionary_getdictionary(file, gensym("patcher"), &patcher) || !patcher ||
        dictionary_getatomarray(reinterpret_cast<t_dictionary *>(patcher), gensym("boxes"), &boxes) || !boxes ||
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(boxes), &ac, &av)) {
        object_free(file);
        return;
    }
    t_dictionary *palette = dictionary_new();
    std::vector<t_atom> colors;
    for (long i = 0; i < ac; ++i) {
        t_dictionary *entry = dictionary_at(av + i);
        t_object *box = nullptr;
        if (!entry || dictionary_getdictionary(entry, gensym("box"), &box) || !box)
            continue;
        auto *b = reinterpret_cast<t_dictionary *>(box);
        if (dictionary_hasentry(b, gensym("bgcolor"))) {
            long n = 0;
            t_atom *c = nullptr;
            // A "bgcolor" that cannot be read or has fewer than four numbers counts as opaque
            // white, so the box still takes its place in the palette.
            t_jrgba rgba{1, 1, 1, 1};
            if (!dictionary_getatoms(b, gensym("bgcolor"), &n, &c) && n >= 4)
                rgba = {atom_getfloat(c), atom_getfloat(c + 1), atom_getfloat(c + 2), atom_getfloat(c + 3)};
            append_colour(colors, rgba);
            // A box with a background colour is taken as a swatch only, so it is not considered as
            // the label, whatever its "varname".
            continue;
        }
        t_symbol *varname = nullptr;
        if (!dictionary_getsym(b, gensym("varname"), &varname) && varname == gensym("label")) {
            t_symbol *text = nullptr;
            if (dictionary_getsym(b, gensym("text"), &text) || !text)
                text = symbol_unique();
            // Removing the earlier entry first makes the last label box win.
            dictionary_deleteentry(palette, gensym("label"));
            dictionary_appendsym(palette, gensym("label"), text);
        }
    }
    object_free(file);
    dictionary_appendatoms(palette, gensym("colors"), static_cast<long>(colors.size()), colors.data());
    // Counted in colours, not atoms: 12 atoms make 3 colours.
    dictionary_appendlong(palette, gensym("count"), static_cast<t_atom_long>(colors.size() / 4));
    // colorpalettes_name falls back on this when the patcher had no label box.
    dictionary_appendsym(palette, gensym("filename"), gensym(name));
    dictionary_appendlong(palette, sym_readonly(), 1);
    linklist_append(s_palettes, palette);
}

// Adds a palette file to the list as it was read. The dictionary then stays alive until
// colorpalettes_reset frees it; a file without "usercolors" is freed here and gives -1.
long append_palette_file(const char *name, short folder)
{
    t_dictionary *d = nullptr;
    if (dictionary_read(name, folder, &d) || !d)
        return -1;
    if (!dictionary_hasentry(d, sym_usercolors())) {
        object_free(d);
        return -1;
    }
    linklist_append(s_palettes, d);
    return 0;
}

void read_palette_folder(short folder)
{
    if (!folder)
        return;
    t_folderstate *state = path_openfolder(folder);
    if (!state)
        return;
    uint32_t type = 0;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfile(state, &type, name, 0)) {
        // Neither extension contains the other, so the order of the two tests does not matter.
        // Files with other names are passed over.
        if (std::strstr(name, ".zovpat"))
            read_patcher_palette(name, folder);
        else if (std::strstr(name, ".zovpalette"))
            append_palette_file(name, folder);
    }
    path_closefolder(state);
}

bool in_host()
{
    // The function is a weak symbol, null when the library that defines it is absent, so its
    // address is tested before the call.
    return zov_plugin_build && zov_plugin_build();
}

// Inside a host the user's palettes live in "Palettes" in the user's folder.
short user_palette_folder()
{
    short folder = 0;
    const short user = path_userzovfolder();
    return user && path_createfolder(user, "Palettes", &folder) == 0 ? folder : 0;
}

void add_folder_palettes()
{
    // In safe mode or in the runtime no palette folders are read here; the user palettes, host
    // pages and style colours are still added.
    if (g_zov_safemode || (zov_target_flags_get() & ZOV_TARGET_RUNTIME))
        return;
    short found = 0;
    // The user's folder is on the search path and among the packages' folders:
    // inside a host its palettes come last, once.
    const short user = in_host() ? user_palette_folder() : 0;
    if (path_sysnameinpath("palettes", &found) == 0 && (!user || found != user))
        read_palette_folder(found);
    linklist *records = nullptr;
    if (linklist *folders = packages_createsubpathlist_ext("palettes", 1, &records)) {
        for (t_atom_long i = 0, n = linklist_getsize(folders); i < n; ++i) {
            // The list carries folder numbers in its pointer slots, so they are cast back and
            // never followed as pointers.
            const auto folder = static_cast<short>(reinterpret_cast<t_ptr_int>(linklist_getindex(folders, i)));
            if (!user || folder != user)
                read_palette_folder(folder);
        }
        object_free(folders);
    }
    if (records)
        object_free(records);
}

void add_host_pages()
{
    const long n = dova_default_color_count();
    // The last page is filled up with transparent black: with two and a half pages of colours,
    // pages 0, 1 and 2 are made and the second half of page 2 is padding. Each page thus has the
    // same "count".
    for (long page = 0; page <= n / zov_colortools::k_palette_cells; ++page) {
        std::vector<t_atom> colors;
        for (long k = 0; k < zov_colortools::k_palette_cells; ++k) {
            const long index = page * zov_colortools::k_palette_cells + k;
            append_colour(colors, index < n ? dova_default_color_rgba(index) : t_jrgba{0, 0, 0, 0});
        }
        char label[128];
        std::snprintf(label, sizeof label, str_tr("Dova Colors %d"), static_cast<int>(page));
        t_dictionary *p = dictionary_new();
        dictionary_appendsym(p, gensym("label"), gensym(label));
        dictionary_appendlong(p, gensym("count"), zov_colortools::k_palette_cells);
        dictionary_appendatoms(p, gensym("colors"), static_cast<long>(colors.size()), colors.data());
        dictionary_appendlong(p, sym_readonly(), 1);
        linklist_append(s_palettes, p);
    }
}

void add_style_palette()
{
    t_dictionary *p = dictionary_new();
    dictionary_appendsym(p, gensym("label"), gensym("Style Colors"));
    t_atomarray *cells = empty_cells();
    // The palette now owns the cells; the pointer is kept only to fill them below.
    dictionary_appendatomarray(p, sym_usercolors(), reinterpret_cast<t_object *>(cells));
    dictionary_appendlong(p, sym_readonly(), 1);
    // Listed before it is filled, so a missing style still leaves an empty "Style Colors" palette
    // in its place.
    linklist_append(s_palettes, p);

    t_object *style = style_getglobal();
    long count = 0;
    t_symbol **names = nullptr;
    if (!style || object_attr_getnames(style, &count, &names) || !names)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(cells, &ac, &av);
    long k = 0;
    for (long i = 0; i < count && k < ac; ++i) {
        // Other attributes of the style, such as those that are not colours, are left out.
        if (object_attr_attr_getsym(style, names[i], gensym("style")) != gensym("rgba"))
            continue;
        t_jrgba c{};
        if (object_attr_getjrgba(style, names[i], &c))
            continue;
        t_atom info[11];
        zov_colortools::colorpalettes_colorinfo(c, gensym("mix with black"), info);
        // The cell number moves on only for a colour that was read, so skipped attributes leave no
        // gaps. The loop ends when the cells run out, even if more colours remain.
        if (t_dictionary *cell = dictionary_at(av + k++))
            dictionary_appendatoms(cell, sym_colorinfo(), 11, info);
    }
    sysmem_freeptr(names);
}

void show_import()
{
    // Outside a host this is 0, which tells colorpalettes_importpalette not to keep a copy of the
    // file.
    const short user = in_host() ? user_palette_folder() : 0;
    char name[MAX_PATH_CHARS] = "";
    short folder = 0;
    uint32_t type = 0;
    const uint32_t types[] = {zov_colortools::k_palette_filetype};
    // Zero means the user chose a file; on cancel nothing is imported.
    if (open_dialog(name, &folder, &type, types, 1) == 0)
        zov_colortools::colorpalettes_importpalette(name, folder, user);
}

void show_export()
{
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", str_tr("untitled"));
    short folder = 0;
    uint32_t type = zov_colortools::k_palette_filetype;
    const uint32_t types[] = {zov_colortools::k_palette_filetype};
    if (saveasdialog_extended(name, &folder, &type, types, 1) == 0)
        zov_colortools::colorpalettes_exportfile(name, folder);
}

}

namespace zov_colortools {

// Runs once until a reset. The order of the calls is the order in the menu and of the indexes:
// user palettes come first, so palette 0, the default choice, is normally an editable one. Inside
// a host the user's own folder is read last, having been left out by add_folder_palettes.
void colorpalettes_init()
{
    if (s_palettes)
        return;
    s_palettes = linklist_new();
    // With this flag, freeing the list does not free the palettes, which colorpalettes_reset
    // counts on.
    linklist_flags(s_palettes, CONTAINER_FLAG_REF);
    add_user_palettes();
    add_folder_palettes();
    add_host_pages();
    add_style_palette();
    if (in_host())
        read_palette_folder(user_palette_folder());
}

void colorpalettes_reset()
{
    if (!s_palettes)
        return;
    // User palettes belong to the user-palette dictionary; the rest to the list.
    for (t_atom_long i = 0, n = linklist_getsize(s_palettes); i < n; ++i) {
        auto *p = static_cast<t_dictionary *>(linklist_getindex(s_palettes, i));
        bool user = false;
        t_object *list = nullptr;
        long ac = 0;
        t_atom *av = nullptr;
        if (!dictionary_getatomarray(s_userpalettes, gensym("palettes"), &list) &&
            !atomarray_getatoms(reinterpret_cast<t_atomarray *>(list), &ac, &av))
            for (long k = 0; k < ac && !user; ++k)
                user = atom_getobj(av + k) == p;
        if (!user)
            object_free(p);
    }
    object_free(s_palettes);
    object_free(s_userpalettes);
    // The null list lets colorpalettes_init build everything again, and the current choice must go
    // too, as its index refers to the old list.
    s_palettes = nullptr;
    s_userpalettes = nullptr;
    s_currentname = nullptr;
    s_currentindex = -1;
}

long colorpalettes_count()
{
    return s_palettes ? static_cast<long>(linklist_getsize(s_palettes)) : 0;
}

// Null for an index out of range or before initialisation. The palette stays owned by this module,
// and the pointer ends with the next reset.
dictionary *colorpalettes_get(long index)
{
    if (!s_palettes || index < 0 || index >= colorpalettes_count())
        return nullptr;
    return static_cast<t_dictionary *>(linklist_getindex(s_palettes, index));
}

// Prefers the label, then the file name, then an empty symbol, so callers can read s_name without
// a null test.
t_symbol *colorpalettes_name(dictionary *palette)
{
    t_symbol *name = nullptr;
    if (palette && !dictionary_getsym(palette, gensym("label"), &name) && name)
        return name;
    if (palette && !dictionary_getsym(palette, gensym("filename"), &name) && name)
        return name;
    return gensym("");
}

bool colorpalettes_editable(dictionary *palette)
{
    t_atom_long readonly = 0;
    // A palette without a "readonly" entry is editable, as the user palettes are; null is not.
    return palette && (dictionary_getlong(palette, sym_readonly(), &readonly) || readonly == 0);
}

dictionary *colorpalettes_current(long *index)
{
    // Falls back to palette 0 when nothing is chosen or the index no longer fits. With an empty
    // list the index stays as it was and the result is null.
    if (s_currentindex < 0 || !colorpalettes_get(s_currentindex))
        colorpalettes_setcurrent(0);
    if (index)
        *index = s_currentindex;
    return colorpalettes_get(s_currentindex);
}

void colorpalettes_setcurrent(long index)
{
    t_dictionary *p = colorpalettes_get(index);
    // An invalid index leaves the present choice in place.
    if (!p)
        return;
    s_currentindex = index;
    s_currentname = colorpalettes_name(p)->s_name;
}

// Item ids are positions that colorpalettes_handlemenu decodes, so the two must change together.
// With 5 palettes, ids 1 to 5 choose one, 6 imports and 7 exports; the export item appears only
// when the current palette is editable.
std::vector<palette_menu_item> colorpalettes_menu()
{
    std::vector<palette_menu_item> items;
    // Asked for first, because this may choose palette 0 and so set the name that the loop
    // compares with.
    t_dictionary *current = colorpalettes_current();
    const long n = colorpalettes_count();
    for (long i = 0; i < n; ++i) {
        const char *name = colorpalettes_name(colorpalettes_get(i))->s_name;
        items.push_back({i + 1, name, s_currentname && std::strcmp(name, s_currentname) == 0});
    }
    items.push_back({0, "", false});
    items.push_back({n + 1, str_tr("Import..."), false});
    if (colorpalettes_editable(current)) {
        char text[512];
        std::snprintf(text, sizeof text, str_tr("Export %s..."), colorpalettes_name(current)->s_name);
        items.push_back({n + 2, text, false});
    }
    return items;
}

void colorpalettes_handlemenu(long id)
{
    // The ids depend on the count, so the list must not change between building the menu and
    // handling the choice.
    const long n = colorpalettes_count();
    if (id >= 1 && id <= n)
        colorpalettes_setcurrent(id - 1);
    else if (id == n + 1)
        show_import();
    else if (id == n + 2 && colorpalettes_editable(colorpalettes_current()))
        show_export();
}

long colorpalettes_importfile(const char *name, short path)
{
    if (!s_palettes || !name || !*name)
        return -1;
    return append_palette_file(name, path);
}

long colorpalettes_importpalette(const char *name, short path, short userfolder)
{
    // One of the user's own palettes is already read.
    if (userfolder && path == userfolder)
        return -1;
    if (!s_palettes || !name || !*name)
        return -1;
    t_dictionary *d = nullptr;
    if (dictionary_read(name, path, &d) || !d)
        return -1;
    long r = -1;
    if (dictionary_hasentry(d, sym_usercolors())) {
        // The list gets a clone, which leaves the original free to be written to the user's folder
        // and released below.
        linklist_append(s_palettes, dictionary_clone(d));
        r = 0;
    }
    // Kept for the next time palettes are read.
    if (userfolder)
        dictionary_write(d, name, userfolder);
    object_free(d);
    return r;
}

long colorpalettes_exportfile(const char *name, short path)
{
    t_dictionary *current = colorpalettes_current();
    if (!current || !name || !*name)
        return -1;
    const char *slash = std::strrchr(name, '/');
    // The part after the last slash serves as both file name and label: "a/b/warm" is saved as
    // "warm" and labelled "warm".
    const char *base = slash ? slash + 1 : name;
    t_dictionary *copy = dictionary_clone(current);
    if (!copy)
        return -1;
    // Only the copy is renamed, so the palette keeps its label in the menu.
    dictionary_deleteentry(copy, gensym("label"));
    dictionary_appendsym(copy, gensym("label"), gensym(base));
    long result = dictionary_write(copy, base, path) ? -1 : 0;
    object_free(copy);
    return result;
}

// Copies the colour info that the grid holds at an index into the same cell of the current
// palette. Returns false, with nothing changed, when the palette is read-only or has no cells, or
// when the index is outside them.
bool colorpalettes_storecolor(t_object *grid, long index)
{
    if (!grid)
        return false;
    long ac = 0;
    t_atom *av = nullptr;
    object_method(grid, gensym("getcolorinfo"), reinterpret_cast<void *>(static_cast<t_ptr_int>(index)), &ac, &av);
    bool stored = false;
    t_dictionary *current = colorpalettes_current();
    long n = 0;
    t_atom *cells = nullptr;
    t_atomarray *array = colorpalettes_editable(current) ? cells_of(current) : nullptr;
    if (array && !atomarray_getatoms(array, &n, &cells) && index >= 0 && index < n) {
        if (t_dictionary *cell = dictionary_at(cells + index)) {
            // The old info goes first, so an empty answer from the grid clears the cell, and that
            // also counts as stored.
            dictionary_deleteentry(cell, sym_colorinfo());
            if (ac > 0 && av)
                dictionary_appendatoms(cell, sym_colorinfo(), ac, av);
            stored = true;
        }
    }
    // The atoms filled in by the grid are freed here whether or not they were stored.
    if (av)
        sysmem_freeptr(av);
    return stored;
}

void colorpalettes_writeback()
{
    t_dictionary *prefs = simpleprefs_dictionary();
    if (!prefs || !s_userpalettes)
        return;
    // Cloned before the old entry is deleted, so a failed clone leaves the preferences as they
    // were. The preferences get their own copy, and s_userpalettes can be edited further.
    t_dictionary *copy = dictionary_clone(s_userpalettes);
    if (!copy)
        return;
    dictionary_deleteentry(prefs, gensym("userpalettes"));
    dictionary_appenddictionary(prefs, gensym("userpalettes"), reinterpret_cast<t_object *>(copy));
}

// Fills 11 atoms, which the caller must provide: 0 to 3 the colour, 4 to 7 the same colour again,
// 8 the transform's name, 9 the integer 0 and 10 the float 0.0.
void colorpalettes_colorinfo(const t_jrgba &c, t_symbol *transform, t_atom *av)
{
    jrgba_to_atoms(&c, av);
    jrgba_to_atoms(&c, av + 4);
    atom_setsym(av + 8, transform);
    atom_setlong(av + 9, 0);
    atom_setfloat(av + 10, 0.0);
}

}
