// What the project view asks the project: the categories (referred to by
// their name symbols), their items and flags, path names for display, file
// drops and item drags, the contextual menu of an item and its actions,
// and the marks of an item's dependents.
#include "projects/project/project_record.h"

#include "app/platform/workspace.h"
#include "core/path/files/locatefile.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/fileformat.h"
#include "zov/jdrag.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// The longest menu getcontextualmenu builds has exactly this many entries. Its put lambda does no
// bounds check, so a ninth entry needs a larger value here and a matching case in
// contextualmenuresult, which picks its action by position.
constexpr long k_menu_size = 8;

// One buffer for every project: valid until the next call.
char s_pathname[2048];

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The cast erases the handler's signature, so the compiler can't compare it with what a sender
// passes. A changed parameter list must be matched by hand wherever the message is sent.
template <typename F>
method M(F f)
{
    return fn_cast<method>(f);
}

// The category of a reference; -1 with the system message for a bad one.
int category_of_ref(t_symbol *cat)
{
    const int c = project_category_named(cat);
    if (c < 0)
        cpost("dictionary: bad catagory requested (%s)\n", cat ? cat->s_name : "");
    return c;
}

// Quiet lookup: an unknown category, a null name or an unlisted item all give null without a
// console message, unlike category_of_ref. Most handlers below start here and treat null as
// nothing to do.
t_dataspec *item_of(t_project *x, t_symbol *cat, t_symbol *name)
{
    return project_category_named(cat) >= 0 && name ? project_spec_from_cat_item_impl(x, cat, name, 0) : nullptr;
}

bool is_patcher_kind(const t_dataspec *item)
{
    return item->kind == S("patcher") || item->kind == S("helpfile");
}

long getnumcategories(t_project *)
{
    return k_project_categories;
}

t_symbol *getcategoryreference(t_project *, long index)
{
    return project_category_name(static_cast<int>(index));
}

long getnumitemsforcategory(t_project *x, t_symbol *cat)
{
    const int c = category_of_ref(cat);
    return c < 0 ? 0 : static_cast<long>(project_category_items(x, c).size());
}

// On success the caller owns the returned atom array. It is sized for the whole category even when
// only explicit items are wanted: with five items of which two are explicit, there is room for
// five atoms and count is 2. A category with only implicit items still returns 0, with a count of
// 0 and a non-null array, while an empty or unknown category returns -1 and a null one.
long list_items(t_project *x, t_symbol *cat, long *count, t_atom **av, bool explicit_only)
{
    *count = 0;
    *av = nullptr;
    const int c = category_of_ref(cat);
    if (c < 0 || project_category_items(x, c).empty())
        return -1;
    const auto &items = project_category_items(x, c);
    t_atom *out = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_atom) * items.size())));
    if (!out)
        return -1;
    long n = 0;
    for (t_dataspec *d : items)
        if (!explicit_only || d->explicit_)
            atom_setsym(out + n++, d->name);
    *count = n;
    *av = out;
    return 0;
}

long getitemsforcategory(t_project *x, t_symbol *cat, long *count, t_atom **av)
{
    return list_items(x, cat, count, av, false);
}

long getexplicititemsforcategory(t_project *x, t_symbol *cat, long *count, t_atom **av)
{
    return list_items(x, cat, count, av, true);
}

// Finds the implicit items, in whatever category, whose dependents include the given name. Only
// category 0 may be asked, and no match gives -1 rather than an empty list. The caller receives
// two levels of memory: the atom array and one separately allocated reference per atom.
long getimplicititemsforcategoryitem(t_project *x, t_symbol *cat, t_symbol *name, long *count, t_atom **av)
{
    *count = 0;
    *av = nullptr;
    if (project_category_named(cat) != 0 || !name)
        return -1;
    // The matches aren't known yet, so the array is sized for the worst case, in which every item
    // of every category qualifies.
    size_t total = 0;
    for (int c = 0; c < k_project_categories; ++c)
        total += project_category_items(x, c).size();
    if (!total)
        return -1;
    t_atom *out = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_atom) * total)));
    if (!out)
        return -4;
    long n = 0;
    for (int c = 0; c < k_project_categories; ++c)
        for (t_dataspec *d : project_category_items(x, c))
            if (!d->explicit_ && d->dependents && d->dependents->count(name)) {
                auto *ref = static_cast<t_project_itemref *>(sysmem_newptr(sizeof(t_project_itemref)));
                ref->category = project_category_name(c);
                ref->name = d->name;
                atom_setobj(out + n++, ref);
            }
    // With no match no reference was allocated either, so freeing the array releases everything.
    if (!n) {
        sysmem_freeptr(out);
        return -1;
    }
    *count = n;
    *av = out;
    return 0;
}

// The three outputs are optional and are left untouched when the item isn't found, so a caller
// should test the returned pointer before reading them.
t_dataspec *getitemincategory(t_project *x, t_symbol *cat, t_symbol *name, t_symbol **nametext, t_symbol **kind,
                              long *flags)
{
    t_dataspec *item = item_of(x, cat, name);
    if (!item)
        return nullptr;
    if (nametext)
        *nametext = item->name;
    if (kind)
        *kind = item->kind;
    if (flags)
        *flags = project_dataspec_flags(item);
    return item;
}

// The caller's buffer must hold 256 bytes. The first letter is raised and the rest lowered, so a
// category named "some Files" is shown as "Some files".
void getcategoryheadername(t_project *, t_symbol *cat, char *text)
{
    if (!text)
        return;
    text[0] = 0;
    if (!cat)
        return;
    // Works on a copy because the symbol's own text is shared by all who hold the symbol. The
    // casts to unsigned char matter as well, since toupper and tolower are undefined for negative
    // values, which bytes of non-ASCII text can be.
    std::string n = cat->s_name;
    for (size_t i = 0; i < n.size(); ++i)
        n[i] = static_cast<char>(i ? std::tolower(static_cast<unsigned char>(n[i]))
                                   : std::toupper(static_cast<unsigned char>(n[i])));
    std::snprintf(text, 256, "%s", n.c_str());
}

void getcategoryheadericon(t_project *, char *text)
{
    if (text)
        text[0] = 0;
}

// Stands in for both click messages, so a single click is accepted without effect; selection and
// double click have their own handlers.
void nothing(t_project *)
{
}

long categoryitemdoubleclicked(t_project *x, t_symbol *cat, t_symbol *name)
{
    t_dataspec *item = item_of(x, cat, name);
    return item ? project_open_dataspec_vis(x, item, 1) : 0;
}

// The return value is 0 on each path and tells nothing; the answer is the text. It is empty for an
// unknown item, the bare name for one that is missing or has no folder, a message if the file
// can't be located, and otherwise the path.
long getitempathname(t_project *x, t_symbol *cat, t_symbol *name, char **text)
{
    s_pathname[0] = 0;
    if (text)
        *text = s_pathname;
    t_dataspec *item = item_of(x, cat, name);
    if (!item)
        return 0;
    if (item->missing || item->path == k_project_nofolder) {
        std::snprintf(s_pathname, sizeof s_pathname, "%s", item->name->s_name);
        return 0;
    }
    char found[MAX_PATH_CHARS];
    short folder = 0;
    long local = item->local;
    char full[MAX_PATH_CHARS] = "";
    if (project_locate_dataspec(x, item, found, &folder, &local) != 0 ||
        path_topathname(folder, found, full) != 0) {
        std::snprintf(s_pathname, sizeof s_pathname, gensym_tr("unable to locate %s")->s_name, item->name->s_name);
        return 0;
    }
    // If the conversion to the slash style fails, the unconverted path is shown rather than
    // nothing.
    if (path_nameconform(full, s_pathname, pathstyle_slash, pathform_boot) != 0)
        std::snprintf(s_pathname, sizeof s_pathname, "%s", full);
    return 0;
}

// A path name split into its folder and file name; an empty file name for
// a folder.
bool split_path(t_symbol *pathname, short *folder, char *file)
{
    // Cleared first so that a null path name also leaves a terminated, empty string.
    file[0] = 0;
    return pathname && path_frompathname(pathname->s_name, folder, file) == 0;
}

// All or nothing: a single file whose kind is unreadable or belongs to another category refuses
// the whole drop. When the category isn't known, kinds aren't examined and a non-empty first name
// is enough.
long candropfiles(t_project *, t_symbol *cat, t_symbol *first, long count, t_atom *names)
{
    const int c = project_category_named(cat);
    if (c < 0)
        return first && first->s_name[0] ? 1 : 0;
    for (long i = 0; i < count; ++i) {
        short folder = 0;
        char file[MAX_PATH_CHARS];
        t_symbol *kind = nullptr;
        if (!split_path(atom_getsym(names + i), &folder, file) || filekind_getname(file, folder, &kind) != 0 ||
            project_category_of_kind(kind) != c)
            return 0;
    }
    return 1;
}

// Unlike candropfiles this works file by file: a path that can't be split is skipped and the
// others are still added. The result is 1 as soon as one addition succeeded, not the number added.
long dropfiles(t_project *x, t_symbol *cat, t_symbol *before, long count, t_atom *names)
{
    const bool incategory = project_category_named(cat) >= 0;
    long added = 0;
    for (long i = 0; i < count; ++i) {
        short folder = 0;
        char file[MAX_PATH_CHARS];
        if (!split_path(atom_getsym(names + i), &folder, file))
            continue;
        if (!file[0]) {
            // The folder number travels in the pointer argument, and a null result is the one
            // counted as success.
            if (object_method(x, S("addfolder"), reinterpret_cast<void *>(static_cast<t_ptr_int>(folder))) ==
                nullptr)
                added = 1;
            continue;
        }
        if (project_add_file(x, gensym(file), folder, incategory ? before : nullptr, nullptr))
            added = 1;
    }
    // Queued once after the loop, so a drop of many files asks for a single refresh here, and a
    // drop that added nothing asks for none.
    if (added)
        qelem_set(x->updateqelem);
    return added;
}

// Whether a drag may land on the category, by the kinds it takes.
bool category_accepts(int c, t_object *drag)
{
    const std::vector<t_symbol *> kinds = project_category_kinds(c);
    if (c < k_project_categories - 1) {
        for (t_symbol *k : kinds)
            if (jdrag_matchdragrole(drag, k, 0))
                return true;
        return false;
    }
    // The last category takes what the others do not.
    for (int other = 0; other < k_project_categories - 1; ++other)
        for (t_symbol *k : project_category_kinds(other))
            if (jdrag_matchdragrole(drag, k, 0))
                return false;
    return true;
}

int accepting_category(t_symbol *cat, t_object *drag)
{
    if (cat)
        return category_accepts(project_category_named(cat), drag) ? project_category_named(cat) : -1;
    // With no category given, this loop finds one for any drag: if no earlier category matches a
    // kind, the last one takes it. The order matters only when a drag matches several, where the
    // lowest index wins.
    for (int c = 0; c < k_project_categories; ++c)
        if (category_accepts(c, drag))
            return c;
    return -1;
}

// The object of the drag's first item: the project's view itself for a
// drag inside the view.
t_object *drag_source(t_object *drag)
{
    return drag ? jdrag_getobject(drag, 0) : nullptr;
}

long item_acceptsdrag(t_project *x, t_symbol *cat, t_symbol *, t_object *drag)
{
    if (!drag)
        return 0;
    if (x->sortmode != 0 && x->view && drag_source(drag) == x->view)
        return 0; // items are reordered only in manual order
    // A category that is named but unknown has no valid index to test kinds with, so it is turned
    // away before accepting_category is asked.
    if (cat && project_category_named(cat) < 0)
        return 0;
    return accepting_category(cat, drag) >= 0 ? 1 : 0;
}

// Handles both a reorder inside the view and a drop from elsewhere. Entries with the dropped name,
// compared without case, are first taken out; then the reused or newly created item is appended
// and, if there is a target, moved before it. A return of 1 means the drop was dealt with, even if
// it carried no text.
long item_dragdrop(t_project *x, t_symbol *cat, t_symbol *before, t_object *drag)
{
    const int c = accepting_category(cat, drag);
    if (c < 0)
        return 0;
    // A position has meaning only within the category it was given for; here the category was
    // chosen from the drag, so the item goes to the end.
    if (!cat)
        before = nullptr;
    t_object *source = drag_source(drag);
    const char *text = jdrag_getitemstring(drag, 0, 0, 0);
    if (!text || !text[0])
        return 1;
    t_symbol *name = gensym(text);
    const bool reorder = x->view && source == x->view;
    auto &items = project_category_items(x, c);
    // Must be settled before the loop, which may remove the very entry that before names.
    const bool target_known =
        before && std::any_of(items.begin(), items.end(), [&](t_dataspec *d) { return d->name == before; });
    // The entry after the one taken out keeps the place of a drop on itself.
    t_symbol *anchor = before;
    t_dataspec *taken = nullptr;
    for (size_t i = 0; i < items.size();) {
        if (strcasecmp(items[i]->name->s_name, name->s_name) != 0) {
            ++i;
            continue;
        }
        // Example: in A, B, C, dropping B on itself moves the anchor to C. B is taken out, leaving
        // A, C, then appended as A, C, B and finally moved to index 1, its old place. If B was the
        // last entry the anchor becomes null and B simply stays at the end.
        if (items[i]->name == anchor || (anchor && !strcasecmp(anchor->s_name, items[i]->name->s_name)))
            anchor = i + 1 < items.size() ? items[i + 1]->name : nullptr;
        // On a reorder the first match is kept alive, so its flags and dependents survive the
        // move. From here until it is pushed back, taken is the only pointer this method has to
        // it. Further matches, and all matches of an outside drop, are freed.
        if (reorder && !taken) {
            taken = items[i];
            items.erase(items.begin() + static_cast<long>(i));
            continue;
        }
        t_dataspec *gone = items[i];
        items.erase(items.begin() + static_cast<long>(i));
        project_free_dataspec(x, gone);
    }
    t_dataspec *item = taken;
    if (!item) {
        t_symbol *role = source ? object_attr_getsym(source, S("dragrole")) : nullptr;
        item = project_create_dataspec(x, name, role && role->s_name[0] ? role : nullptr, 1, 0,
                                       c == 0 && items.empty() ? 1 : 0, 0);
        if (!item)
            return 1;
    }
    // The item has to be in the list before project_reorderitem is asked to move it. Being last,
    // it doesn't shift the index found for the anchor.
    items.push_back(item);
    if (target_known && anchor) {
        auto at = std::find_if(items.begin(), items.end(), [&](t_dataspec *d) { return d->name == anchor; });
        if (at != items.end())
            project_reorderitem(x, project_category_name(c), item->name, static_cast<long>(at - items.begin()));
    }
    project_watch_dataspec_forfile(x, item, 0);
    project_changed(x);
    qelem_set(x->updateqelem);
    return 1;
}

// Implicit items give 0 and so offer no drag description; only items held explicitly do.
long getdragdescription(t_project *x, t_symbol *cat, t_symbol *name, t_symbol **outname, t_symbol **role)
{
    t_dataspec *item = item_of(x, cat, name);
    if (!item || !item->explicit_)
        return 0;
    if (outname)
        *outname = item->name;
    if (role)
        *role = item->kind;
    return 1;
}

// Tells a file found somewhere beneath the project's own folder from one found only through its
// search path. A project without a folder contains nothing.
bool inside_project(t_project *x, const char *name)
{
    const short root = project_getprojectpath(x);
    short found = 0;
    return root && project_path_resolvefile_recursive(name, root, &found) == 0 && found;
}

// Positions are a contract with contextualmenuresult: entries that don't apply are put in a
// parenthesised form instead of being left out, so later ones keep their index. The caller owns
// the array; an unknown item leaves count 0 and the pointer null.
void getcontextualmenu(t_project *x, t_symbol *cat, t_symbol *name, long *count, t_symbol ***entries)
{
    *count = 0;
    *entries = nullptr;
    t_dataspec *item = item_of(x, cat, name);
    if (!item)
        return;
    auto **out = static_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *) * k_menu_size));
    if (!out)
        return;
    auto put = [&](const char *text) { out[(*count)++] = gensym_tr(text); };
    const bool inmemory = item->path == k_project_nofolder;
    const bool valid = project_has_path(x) != 0;
    if (inmemory && (project_is_device(x) || project_in_device_load())) {
        put("Open");
    } else if (!valid || item->missing || inmemory) {
        // A shortened menu that still keeps the separator at 2 and the removal at 3, the index its
        // action is handled under.
        for (const char *t : {"(Open", "(Reveal in Finder", "-", "Remove From Project"})
            put(t);
    } else {
        put("Open");
        put("Reveal in Finder");
        put("-");
        put(item->explicit_ ? "Remove From Project" : "Include in Project");
        if (item->explicit_ && is_patcher_kind(item))
            put(item->toplevel ? "Don't Open on Project Load" : "Open on Project Load");
        else
            put("(Open on Project Load");
        char found[MAX_PATH_CHARS];
        std::snprintf(found, sizeof found, "%s", item->name->s_name);
        const bool inside = inside_project(x, found);
        // Entry 5 switches the item between its global and its project version, and entry 6 copies
        // into the project folder. The labels depend on which version is in use now and on whether
        // the other one can be found.
        if (item->local) {
            short global = 0;
            uint32_t type = 0;
            const bool globally = locatefile_extended_flags_internal(found, &global, &type, nullptr, 0, 8) == 0;
            put(globally ? "Use Global Version" : "(Use Global Version");
            put(!item->missing && !inside ? "Copy to Project Folder" : "(Copy to Project Folder, Overwriting Existing");
        } else {
            short own = 0;
            const bool held = project_doresolvefile(x, item->name->s_name, &own, 1) == 0;
            // For a global item: with no project version, entry 5 copies the file and entry 6 is
            // parenthesised. With one in the project folder, 5 uses it and 6 overwrites it. With
            // one elsewhere on the search path, 5 uses it and 6 makes a copy in the folder.
            put(!held ? "Copy To Project Folder"
                      : inside ? "Use Version in Project Folder" : "Use Version in Project Search Path");
            put(held && inside ? "Copy to Project Folder, Overwriting Existing"
                : held         ? "Copy To Project Folder"
                               : "(Copy To Project Folder, Overwriting Existing");
        }
        put(is_patcher_kind(item) ? "Update Dependencies" : "(Update Dependencies");
    }
    *entries = out;
}

long itfn_updatepaths(t_project *x, t_dataspec *item, t_symbol *, void *)
{
    char name[MAX_PATH_CHARS];
    short found = 0;
    if (project_locate_dataspec(x, item, name, &found, nullptr) == 0 && found)
        project_watch_dataspec_forfile(x, item, found);
    return 0;
}

// Shared ending of the two location commands. After the changed item is announced and watched, the
// iteration watches the project's items again at the places where they are now found.
void finish_location(t_project *x, t_dataspec *item, short folder)
{
    project_item_notify(x, "modified", item->name->s_name, folder);
    project_watch_dataspec_forfile(x, item, folder);
    qelem_set(x->updateqelem);
    project_iterate_specs(x, itfn_updatepaths, nullptr);
}

// The index is the position in the menu from getcontextualmenu. Position 2 is the separator and
// falls through to the default.
void contextualmenuresult(t_project *x, t_symbol *cat, t_symbol *name, long index)
{
    t_dataspec *item = item_of(x, cat, name);
    if (!item)
        return;
    const int c = project_category_named(cat);
    switch (index) {
    case 0:
        project_open_dataspec_vis(x, item, 1);
        break;
    case 1: {
        char found[MAX_PATH_CHARS];
        short folder = 0;
        long local = item->local;
        if (project_locate_dataspec(x, item, found, &folder, &local) == 0 && folder)
            workspace_reveal(folder, found);
        break;
    }
    case 3:
        // The view lets go of its selection while the item still exists; the deletion that may
        // follow would otherwise leave it selecting a removed entry.
        if (x->view)
            object_method(x->view, S("deselect"));
        // One position, two meanings: an explicit item is removed, an implicit one becomes
        // explicit. The item must not be used after project_delete_dataspec, and the lines below
        // touch only the project.
        if (item->explicit_)
            project_delete_dataspec(x, item, 1);
        else
            item->explicit_ = 1;
        project_changed(x);
        qelem_set(x->updateqelem);
        break;
    case 4:
        item->toplevel = item->toplevel ? 0 : 1;
        project_changed(x);
        qelem_set(x->updateqelem);
        break;
    case 5: {
        char found[MAX_PATH_CHARS];
        std::snprintf(found, sizeof found, "%s", item->name->s_name);
        short folder = 0;
        uint32_t type = 0;
        // Asks for the side the item isn't on now. For a global item local goes in as 1; if it
        // comes back 0, only a global file was found, so that file is copied into the project
        // before the flag is flipped.
        long local = item->local ? 0 : 1;
        const bool located = project_locatefile_flags(x, found, &folder, &type, nullptr, 0, &local, 0) == 0;
        if (located && !item->local && !local) {
            project_copylocalfile(x, project_category_name(c), found, folder, &folder);
            item->path = 0;
        }
        item->local = item->local ? 0 : 1;
        project_changed(x);
        finish_location(x, item, located ? folder : 0);
        break;
    }
    case 6: {
        char found[MAX_PATH_CHARS];
        std::snprintf(found, sizeof found, "%s", item->name->s_name);
        short folder = 0;
        uint32_t type = 0;
        long local = item->local;
        if (project_locatefile_flags(x, found, &folder, &type, nullptr, 0, &local, 0) != 0)
            break;
        const short target = project_getpathforcategory(x, project_category_name(c));
        if (target) {
            // When the file already sits in the target folder, source and destination would be the
            // same file, so the copy is skipped.
            if (target != folder)
                path_copyfile(folder, found, target, found);
            // Rebuilt before finish_location, whose lookups should already see the new copy.
            project_pathcache_rebuild(x);
        }
        item->local = 1;
        item->path = 0;
        project_changed(x);
        finish_location(x, item, target);
        break;
    }
    case 7:
        if (is_patcher_kind(item)) {
            project_item_update_dependencies(x, item);
            qelem_set(x->updateqelem);
        }
        break;
    default:
        break;
    }
}

long clearmarks(t_project *, t_dataspec *item, t_symbol *, void *)
{
    item->mark = 0;
    return 0;
}

t_dataspec *view_selection(t_project *x)
{
    if (!x->view)
        return nullptr;
    t_symbol *cat = nullptr, *name = nullptr;
    // Both symbols start null, so a view that reports no selection leads item_of to return null.
    object_method(x->view, S("getselection"), &cat, &name);
    return item_of(x, cat, name);
}

// A piece of details text with its name or path escaped by the box.
std::string escaped_piece(t_object *box, const char *format, const char *text)
{
    char *out = nullptr;
    object_method(box, S("escapedtext"), text, &out);
    char piece[2048];
    std::snprintf(piece, sizeof piece, format, out ? out : "");
    if (out)
        sysmem_freeptr(out);
    return piece;
}

// Without a details box this does nothing. The box is made to send its link clicks to the project
// as linkaction, is emptied, and then receives the whole text at once. A null item shows just the
// category's name.
void set_details(t_project *x, t_symbol *category, t_dataspec *item)
{
    t_object *box = x->detailsbox;
    if (!box)
        return;
    object_attr_setobj(box, S("listener"), &x->ob);
    object_attr_setsym(box, S("listenermessage"), S("linkaction"));
    object_attr_setsym(box, S("text"), S(""));
    std::string text;
    if (!item) {
        text = escaped_piece(box, "%s", category ? category->s_name : "");
    } else {
        text += escaped_piece(box, "<b>%s</b><br />", item->name->s_name);
        text += escaped_piece(box, "Kind: <i>%s</i><br />", item->kind ? item->kind->s_name : "");
        char found[MAX_PATH_CHARS], full[MAX_PATH_CHARS] = "", shown[MAX_PATH_CHARS] = "";
        short folder = 0;
        long local = item->local;
        // The order of the tests counts: each call uses what the one before it filled in, and the
        // first failure ends in the missing line.
        if (item->missing || project_locate_dataspec(x, item, found, &folder, &local) != 0 ||
            path_topathname(folder, found, full) != 0 ||
            path_nameconform(full, shown, pathstyle_default, pathform_database) != 0) {
            text += "Path: <i><b>missing</b></i><br />";
        } else {
            const char *place = !local                       ? "global"
                                : inside_project(x, found) ? "project folder"
                                                           : "project search path";
            const char *note = !item->localchanged ? "" : local ? " [expected global]" : " [expected project-managed]";
            char piece[2048];
            // Formatted in two passes. The doubled percent sign survives this one as %s, giving
            // for example "Path: <i>%s</i> (global)<br />", and escaped_piece then fills in the
            // path. Place and note must therefore never contain a percent sign.
            std::snprintf(piece, sizeof piece, "Path: <i>%%s</i> (%s)%s<br />", place, note);
            text += escaped_piece(box, piece, shown);
        }
        if (item->dependents && !item->dependents->empty()) {
            char piece[2048];
            std::snprintf(piece, sizeof piece,
                          "<i>%s</i> dependency [<showparents>show parent(s)</showparents>]<br />",
                          item->explicit_ ? "Explicit" : "Implicit");
            text += piece;
        }
        if (is_patcher_kind(item)) {
            char piece[2048];
            std::snprintf(piece, sizeof piece, "Is%s opened on project load%s<br />", item->toplevel ? "" : " <i>not</i>",
                          item->openobject ? " (currently open)" : "");
            text += piece;
        }
    }
    if (text.size() > 4095)
        text.resize(4095);
    object_method(box, S("prepend2"), text.c_str());
}

void headeritemselected(t_project *x, t_symbol *category)
{
    set_details(x, category, nullptr);
}

void categoryitemselected(t_project *x, t_symbol *category, t_symbol *name)
{
    // Choosing another item ends the highlighting of parents set by linkaction. While a selection
    // is cached for a view rebuild the marks are left alone.
    if (!x->selectioncache)
        project_iterate_specs(x, clearmarks, nullptr);
    if (t_dataspec *item = item_of(x, category, name))
        set_details(x, category, item);
}

// First half of a pair around a rebuild of the view. The pointer is borrowed, so the item has to
// stay alive until regenerate_restoreselection uses it.
t_dataspec *regenerate_cacheselection(t_project *x, t_symbol *cat, t_symbol *name)
{
    x->selectioncache = item_of(x, cat, name);
    return x->selectioncache;
}

void *regenerate_restoreselection(t_project *x)
{
    t_dataspec *cached = x->selectioncache;
    // Cleared before the early return, so the cached state ends even when there is no view to
    // restore into.
    x->selectioncache = nullptr;
    if (!cached || !x->view)
        return nullptr;
    return object_method(x->view, S("restoreselection"), project_category_name(project_category_of_kind(cached->kind)),
                         cached->name);
}

// Answers the showparents link that set_details writes for an item with dependents. Dependents are
// kept as names, so all categories are searched for items bearing them. The marks stay until
// categoryitemselected clears them.
void linkaction(t_project *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || atom_getsym(av) != S("showparents") || !x->view)
        return;
    t_dataspec *selected = view_selection(x);
    if (!selected || !selected->dependents)
        return;
    for (int c = 0; c < k_project_categories; ++c)
        for (t_dataspec *d : project_category_items(x, c))
            if (selected->dependents->count(d->name))
                d->mark = 1;
    qelem_set(x->updateqelem);
}

} // namespace

void project_viewmodel_install(t_class *c)
{
    const struct {
        method m;
        const char *name;
    } rows[] = {
        {M(getnumcategories), "getnumcategories"},
        {M(getcategoryreference), "getcategoryreference"},
        {M(getnumitemsforcategory), "getnumitemsforcategory"},
        {M(getitemsforcategory), "getitemsforcategory"},
        {M(getexplicititemsforcategory), "getexplicititemsforcategory"},
        {M(getimplicititemsforcategoryitem), "getimplicititemsforcategoryitem"},
        {M(getitemincategory), "getitemincategory"},
        {M(getcategoryheadername), "getcategoryheadername"},
        {M(getcategoryheadericon), "getcategoryheadericon"},
        {M(nothing), "categoryitemclicked"},
        {M(categoryitemdoubleclicked), "categoryitemdoubleclicked"},
        {M(getitempathname), "getitempathname"},
        {M(candropfiles), "candropfiles"},
        {M(dropfiles), "dropfiles"},
        {M(item_acceptsdrag), "item_acceptsdrag"},
        {M(item_dragdrop), "item_dragdrop"},
        {M(getdragdescription), "getdragdescription"},
        {M(getcontextualmenu), "getcontextualmenu"},
        {M(contextualmenuresult), "contextualmenuresult"},
        {M(nothing), "headeritemclicked"},
        {M(headeritemselected), "headeritemselected"},
        {M(categoryitemselected), "categoryitemselected"},
        {M(regenerate_cacheselection), "regenerate_cacheselection"},
        {M(regenerate_restoreselection), "regenerate_restoreselection"},
    };
    for (const auto &r : rows)
        project_class_addmessage(c, r.m, r.name);
    // Registered apart from the table because it takes a selector and a list of atoms, while the
    // handlers in the rows take typed arguments.
    class_addmethod(c, M(linkaction), "linkaction", ATOM_VARARGS, 0);
}
