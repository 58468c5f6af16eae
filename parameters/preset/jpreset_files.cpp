// Preset files: "read" and "write" of ".zovpresets", a JSON dictionary with
// the box's "preset_data", all slots or one.
#include "parameters/preset/jpreset_box.h"

#include "core/object/interfaces/dialog_interface.h"
#include "core/path/files/locatefile.h"
#include "zov/atom.h"
#include "zov/external.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/fileformat.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Loads and saves a box's own slots as JSON dictionaries. Both directions parse their arguments
// with read_args and open a dialog when no file is named. They hold the wanted slot in
// x->single_slot while load_preset_data or save_slots runs, and put it back to 0 afterwards,
// because that field is shared state of the box.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Packs the four letters into one 32-bit type code, the first letter in the highest byte.
constexpr uint32_t k_json = (uint32_t('J') << 24) | (uint32_t('S') << 16) | (uint32_t('O') << 8) | 'N';

// "read" and "write": a slot and a file name, in either order.
void read_args(long ac, t_atom *av, long *slot, t_symbol **file)
{
    *slot = 0;
    *file = sym("");
    // The type of an atom decides, not its place: "3 foo" and "foo 3" both give slot 3 and file
    // foo. Of two numbers the last wins, and atoms after the second are not looked at.
    for (long i = 0; i < ac && i < 2; ++i) {
        if (atom_gettype(av + i) == ATOM_LONG)
            *slot = static_cast<long>(atom_getlong(av + i));
        else if (atom_gettype(av + i) == ATOM_SYMBOL)
            *file = atom_getsym(av + i);
    }
}

}

void jpreset_doread(t_jpreset *x, t_symbol *, long ac, t_atom *av)
{
    long slot = 0;
    t_symbol *file = nullptr;
    read_args(ac, av, &slot, &file);
    // Zero and negative numbers pass and mean all slots; a number above the limit ends the read
    // silently.
    if (slot > zov_preset::k_slot_limit)
        return;
    uint32_t types[32] = {};
    short ntypes = 0;
    if (x->file_type && *x->file_type->s_name) {
        // The code needs exactly four characters: "abc" is padded with a space and "abcdef" is cut
        // to "abcd".
        char four[5] = "    ";
        for (int i = 0; i < 4 && x->file_type->s_name[i]; ++i)
            four[i] = x->file_type->s_name[i];
        fileformat_cstrtofiletype(four, types);
        ntypes = 1;
    } else {
        typelist_make(types, 1, &ntypes);
    }
    char name[2048] = "";
    short path = 0;
    uint32_t type = 0;
    if (*file->s_name) {
        snprintf(name, sizeof name, "%s", file->s_name);
        if (locatefile_extended(name, &path, &type, types, ntypes) != 0) {
            object_error(&x->box.b_ob, "file %s not found", file->s_name);
            return;
        }
    } else if (interface_open_dialog(name, &path, &type, types, ntypes) != 0) {
        return;
    }
    char full[2048] = "";
    path_topathname(path, name, full);
    if (type != k_json) {
        object_error(&x->box.b_ob, "%s: not a preset file", full);
        return;
    }
    // Set after the last early return, so that each path from here on reaches the reset at the
    // end.
    x->single_slot = slot > 0 ? slot : 0;
    t_dictionary *d = nullptr;
    long count = 0;
    t_atom *data = nullptr;
    if (dictionary_read(name, path, &d) != ERR_NONE || !d)
        object_error(&x->box.b_ob, "%s: error reading file", full);
    else if (!dictionary_entryisatomarray(d, sym("preset_data")) ||
             dictionary_getatoms(d, sym("preset_data"), &count, &data) != ERR_NONE)
        object_error(&x->box.b_ob, "%s: does not contain preset data", full);
    else {
        zov_preset::load_preset_data(x, count, data);
        // Loaded entries are bound before the peers and the drawing are brought up to date with
        // them.
        zov_preset::settle(x);
        zov_preset::refresh_peers(x);
        zov_preset::redraw(x);
    }
    // Freed only after its atoms have been loaded, and also when the entry was missing.
    if (d)
        object_free(d);
    x->single_slot = 0;
}

void jpreset_dowrite(t_jpreset *x, t_symbol *, long ac, t_atom *av)
{
    long slot = 0;
    t_symbol *file = nullptr;
    read_args(ac, av, &slot, &file);
    char name[2048] = "";
    short path = 0;
    if (*file->s_name) {
        snprintf(name, sizeof name, "%s", file->s_name);
        // A typed name carries no folder, so the default path is used; the dialog fills in its
        // own.
        path = path_getdefault();
    } else {
        snprintf(name, sizeof name, "untitled.zovpresets");
        uint32_t type = k_json;
        if (interface_saveasdialog_extended(name, &path, &type, &k_json, 1) != 0)
            return;
    }
    std::string n = name;
    // Whatever follows the last dot is replaced: "a" and "a.json" both become "a.zovpresets", and
    // "my.set.1" becomes "my.set.zovpresets".
    size_t dot = n.rfind('.');
    if (dot == std::string::npos || n.substr(dot) != ".zovpresets")
        n = (dot == std::string::npos ? n : n.substr(0, dot)) + ".zovpresets";
    x->single_slot = slot > 0 ? slot : 0;
    t_dictionary *d = dictionary_new();
    zov_preset::save_slots(x, d);
    // The file is to carry slots, not the link's name.
    dictionary_deleteentry(d, sym("pattrstorage"));
    if (dictionary_write(d, n.c_str(), path) != ERR_NONE)
        object_error(&x->box.b_ob, "%s: error writing file", n.c_str());
    object_free(d);
    x->single_slot = 0;
}

