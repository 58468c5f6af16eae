// The chooser's file attributes: a folder walked to a depth, the filters
// that pick its entries, and the path forms an item's output takes.
#include "browsers/chooser/chooser.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/fileformat.h"
#include "zov/outlet.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cstring>
#include <string>

namespace zov_chooser {

namespace {

// Turns the file attributes into a list, and list items into output. The setters store their value
// and then call chooser_repopulate, which does nothing while autopopulate is off. dopopulate picks
// the source: a folder walk when neither collection nor kind is set, a database search otherwise.
// The output functions build names from the item's own folder id, or from the chooser's pathid
// when the item has none. chooser_files_init must run before the setters, since the symbols it
// fills in are later read without a null check.
constexpr uint32_t type_folder = 0x666f6c64; // 'fold'

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Lists one folder, recurses into its sub-folders and returns the number of items added in the
// whole subtree. The chosen folder is level 0: with depth 1 the walk lists levels 0 and 1, and a
// call for level 2 returns at the first test.
long pathpopulate(t_chooser *x, const std::string &folder, long level, short path)
{
    if (x->depth < level)
        return 0;
    t_folderstate *state = path_openfolder(path);
    if (!state) {
        object_error(x, "no folder");
        return 0;
    }
    long added = 0;
    char name[MAX_PATH_CHARS];
    uint32_t type = 0;
    while (path_foldernextfile(state, &type, name, 0)) {
        const bool dot = name[0] == '.';
        bool listed = !(dot && !x->showdotfiles);
        if (listed) {
            // A filter text replaces the type filter here; the types count only when no text is
            // set.
            if (x->filtertext != _sym_nothing) {
                listed = chooser_filter_matches(x->filtertext, name);
            } else if (x->typelist.ftl_count > 0) {
                // Type 0 means that the listing gave no type, so the file itself is asked. The
                // type found also serves the sub-folder test below.
                if (type == 0) {
                    t_fileinfo info{};
                    if (path_extendedfileinfo(name, path, &info, nullptr, 0, 1) == 0)
                        type = info.type;
                }
                listed = filetypelist_file_matches(&x->typelist, name, type, nullptr) != 0;
            }
        }
        if (listed) {
            chooser_additem(x, item{name, path, false});
            ++added;
        }
        // Sub-folders are walked even when their own entry is hidden.
        if (type == type_folder && x->depth != 0) {
            std::string sub = folder;
            const char sep = path_getseparator(folder.c_str());
            // Adds a separator only where one is missing, so "Disk:/Loops" and "Disk:/Loops/" both
            // lead to "Disk:/Loops/Drums/" for an entry named Drums.
            if (sub.empty() || sub.back() != sep)
                sub += sep;
            sub += name;
            sub += sep;
            short subpath = 0;
            char file[MAX_FILENAME_CHARS] = "";
            // A sub-folder that does not resolve to a path id is skipped and the walk goes on.
            if (path_frompathname(sub.c_str(), &subpath, file) == 0 && subpath)
                added += pathpopulate(x, sub, level + 1, subpath);
        }
    }
    // Each level of the recursion holds its own open folder, so a new early return inside the loop
    // would have to close it too.
    path_closefolder(state);
    chooser_schedule_update(x);
    return added;
}

void clear_items(t_chooser *x)
{
    object_method(x, S("clear"));
}

void dopopulate(t_chooser *x)
{
    long added = 0;
    if (x->collection == _sym_nothing && x->filekind == _sym_nothing) {
        clear_items(x);
        // Without a folder the list stays empty and no populate message is sent.
        if (!x->pathid)
            return;
        added = pathpopulate(x, x->prefix->s_name, 0, x->pathid);
    } else {
        added = chooser_dbpopulate(x);
    }
    // The count goes out of the dump outlet even when it is 0.
    t_atom a;
    atom_setlong(&a, added);
    outlet_anything(x->dumpoutlet, S("populate"), 1, &a);
}

void repopulate(t_chooser *x)
{
    chooser_repopulate(x);
}

t_zov_err autopopulate_set(t_chooser *x, void *, long ac, t_atom *av)
{
    // Stored before the call because chooser_repopulate tests it. Switching off leaves the list as
    // it is; sending 1 again refills it.
    x->autopopulate = ac > 0 && av && atom_getlong(av) != 0 ? 1 : 0;
    repopulate(x);
    return ERR_NONE;
}

t_zov_err prefix_set(t_chooser *x, void *, long ac, t_atom *av)
{
    // Both fields are reset first, so the early returns leave pathid at 0 and no folder is walked
    // by mistake.
    x->prefix = _sym_nothing;
    x->pathid = 0;
    t_symbol *name = ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : _sym_nothing;
    if (name == _sym_nothing)
        return ERR_NONE;
    char found[MAX_PATH_CHARS];
    // locatefile_extended writes the name it found back into its argument, so it gets a copy.
    // strncpy adds no terminator when the name fills the buffer; the next line does.
    std::strncpy(found, name->s_name, sizeof found - 1);
    found[sizeof found - 1] = 0;
    short vol = 0;
    uint32_t outtype = 0;
    const uint32_t fold = type_folder;
    char full[MAX_PATH_CHARS];
    // The name as given remains when the search does not find the folder, and is then tried as a
    // path.
    x->prefix = name;
    if (locatefile_extended(found, &vol, &outtype, &fold, 1) == 0 && path_topathname(vol, found, full) == 0)
        x->prefix = S(full);
    short path = 0;
    char file[MAX_FILENAME_CHARS] = "";
    if (path_frompathname(x->prefix->s_name, &path, file) != 0 || !path)
        return ERR_NONE;
    std::string text = x->prefix->s_name;
    const char sep = path_getseparator(text.c_str());
    // The stored prefix ends in a separator, so "Disk:/Loops" becomes "Disk:/Loops/".
    if (text.empty() || text.back() != sep)
        x->prefix = S((text + sep).c_str());
    // Set before repopulating, since dopopulate gives up when pathid is 0.
    x->pathid = path;
    if (x->collection != _sym_nothing) {
        x->collection = _sym_nothing;
        object_notify(x, _sym_attr_modified, object_attr_get(x, S("collection")));
    }
    repopulate(x);
    return ERR_NONE;
}

t_zov_err depth_set(t_chooser *x, void *, long ac, t_atom *av)
{
    const long d = ac > 0 && av ? static_cast<long>(atom_getlong(av)) : 0;
    // A negative depth is ignored and the old one stays. A missing argument counts as 0, the
    // chosen folder alone.
    if (d < 0 || d == x->depth)
        return ERR_NONE;
    x->depth = d;
    repopulate(x);
    return ERR_NONE;
}

t_zov_err showdotfiles_set(t_chooser *x, void *, long ac, t_atom *av)
{
    const char on = ac > 0 && av && atom_getlong(av) != 0 ? 1 : 0;
    if (on == x->showdotfiles)
        return ERR_NONE;
    x->showdotfiles = on;
    repopulate(x);
    return ERR_NONE;
}

t_zov_err filtertext_set(t_chooser *x, void *, long ac, t_atom *av)
{
    t_symbol *s = ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : _sym_nothing;
    if (s == x->filtertext)
        return ERR_NONE;
    x->filtertext = s;
    repopulate(x);
    return ERR_NONE;
}

t_zov_err types_set(t_chooser *x, void *, long ac, t_atom *av)
{
    // The new types are not compared with the old ones, so a rebuild follows even when nothing
    // changed.
    filetypelist_addtypes(&x->typelist, ac, av, 1);
    repopulate(x);
    return ERR_NONE;
}

t_zov_err types_get(t_chooser *x, void *, long *ac, t_atom **av)
{
    const long n = static_cast<long>(x->typelist.ftl_count);
    char alloc = 0;
    // At least one atom is requested even for an empty list, whose count is still reported as 0.
    if (atom_alloc_array(n > 0 ? n : 1, ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    for (long i = 0; i < n; ++i) {
        t_symbol *s = filetype_getsym(&x->typelist.ftl_entries[i]);
        std::string text = s ? s->s_name : "";
        // Shorter types are padded with spaces to four characters; "TXT " is reported as "TXT".
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        atom_setsym(*av + i, S(text.c_str()));
    }
    *ac = n;
    return ERR_NONE;
}

}

void chooser_add_file_attr(t_class *c, const char *name, t_symbol *type, long offset, method set,
                           const char *label, const char *style, method get)
{
    // The getter goes before the setter here, the reverse of this function's own parameters. A
    // null accessor leaves that access to the default handling of the field at offset.
    class_addattr(c, attr_offset_new(name, type, 0, get, set, offset));
    t_atom a;
    atom_setsym(&a, S(label));
    // Passed as one finished symbol, so a label with spaces is not split into several atoms.
    class_attr_addattr_atoms(c, S(name), "label", _sym_symbol, 0, 1, &a);
    class_attr_addattr_parse(c, S(name), "category", _sym_symbol, 0, "Files");
    if (style)
        class_attr_addattr_parse(c, S(name), "style", _sym_symbol, 0, style);
    // Has the attribute's value saved with the box.
    class_attr_addattr_parse(c, S(name), "save", _sym_long, 0, "1");
}

namespace {

// An empty file name gives the path of the folder itself. If no path can be built, the file name
// comes back unchanged.
std::string path_name(short path, const char *file)
{
    char out[MAX_PATH_CHARS] = "";
    if (path_topathname(path, file, out) != 0)
        return file;
    return out;
}

}

// A filter of one character is compared with the first letter only, a longer one is searched for
// anywhere, both case-sensitively: "a" accepts "audio.wav" but not "drama.aif", while "am" accepts
// "drama.aif". Callers test for _sym_nothing first.
bool chooser_filter_matches(t_symbol *filter, const char *name)
{
    const char *f = filter->s_name;
    if (!f[1])
        return name[0] == f[0];
    return std::strstr(name, f) != nullptr;
}

void chooser_repopulate(t_chooser *x)
{
    if (x->autopopulate)
        dopopulate(x);
}

void chooser_files_addattributes(t_class *c)
{
#define OFS(f) static_cast<long>(offsetof(t_chooser, f))
    // The order matters on load: the folder and its filters are applied
    // before autopopulate fills the list.
    chooser_add_file_attr(c, "prefix", _sym_symbol, OFS(prefix), fn_cast<method>(prefix_set), "Prefix or Folder",
                  "filefolder");
    // The offset 0 stands for no field: types_set and types_get work on typelist themselves.
    chooser_add_file_attr(c, "types", _sym_atom, 0, fn_cast<method>(types_set), "File Types", "text_large",
                  fn_cast<method>(types_get));
    chooser_add_file_attr(c, "depth", _sym_long, OFS(depth), fn_cast<method>(depth_set), "Folder Depth", nullptr);
    chooser_add_file_attr(c, "showdotfiles", _sym_char, OFS(showdotfiles), fn_cast<method>(showdotfiles_set),
                  "Show Dot Files", "onoff");
    chooser_add_file_attr(c, "filtertext", _sym_symbol, OFS(filtertext), fn_cast<method>(filtertext_set), "Filter Text",
                  "text_onesymbol");
    chooser_db_addattributes(c);
    chooser_add_file_attr(c, "autopopulate", _sym_char, OFS(autopopulate), fn_cast<method>(autopopulate_set),
                  " Auto-Populate", "onoff");
#undef OFS
}

void chooser_files_init(t_chooser *x)
{
    x->prefix = _sym_nothing;
    x->filtertext = _sym_nothing;
    x->typelist.ftl_count = 0;
    x->collection = _sym_nothing;
    x->filekind = _sym_nothing;
}

// Fills in the message for an item; arg needs room for one atom. In folder "Disk:/Loops/", the
// item kick.wav gives the full path as selector in mode 0, the folder as selector with kick.wav as
// argument in mode 1, and kick.wav alone in other modes or without a folder.
void chooser_item_message(t_chooser *x, const item &it, t_symbol **selector, t_atom *arg, short *argc)
{
    *argc = 0;
    *selector = S(it.text.c_str());
    if (!x->pathid)
        return;
    const short folder = it.path ? it.path : x->pathid;
    if (x->prefix_mode == 0) {
        *selector = S(path_name(folder, it.text.c_str()).c_str());
    } else if (x->prefix_mode == 1) {
        std::string name = path_name(folder, "");
        const char sep = path_getseparator(name.c_str());
        if (name.empty() || name.back() != sep)
            name += sep;
        *selector = S(name.c_str());
        atom_setsym(arg, S(it.text.c_str()));
        *argc = 1;
    }
}

// The single-symbol form has no place for a separate folder, so mode 1 gives the bare name here.
t_symbol *chooser_item_symbol(t_chooser *x, const item &it)
{
    if (x->pathid && x->prefix_mode == 0)
        return S(path_name(it.path ? it.path : x->pathid, it.text.c_str()).c_str());
    return S(it.text.c_str());
}

}
