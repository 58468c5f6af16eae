// The grid category owners (videos, images, snippets): the shared record's
// base pass, listing, tabs, details and drag names, the per-kind settings
// and the pictures of images and snippets. The video's moving preview and
// thumbnails are in grid_categoryowner_video.cpp.
#include "browsers/categories/grid_categoryowner.h"

#include "app/prefs/preferences.h"
#include "app/prefs/simple_prefs.h"
#include "browsers/categories/categoryowner_helpers.h"
#include "browsers/search/collection.h"
#include "ui/editing/gui/snippet_picture.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/clock.h"
#include "zov/dispatch.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"
#include "zov/zovcache.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Serves one browser category per owner from the _things table, with the differences between the
// kinds held in a table indexed by gridkind. register_kind must have run for a kind before
// grid_categoryowner_new can make its owner. A base pass fills two category lists that the filter
// tabs read, while grid_query and grid_filter build the listing and grid_supplyimage answers the
// pictures. The built-in content switch and the grid size are per-kind statics that owners point
// to, so owners of a kind see each other's changes. A collection change empties the category lists
// at once or at the next grid_close, depending on whether the browser was closed since the last
// base pass.
struct grid_kind {
    const char *classname;
    const char *command;
    const char *label;
    const char *description;
    const char *omnistring;
    const char *kind;
    const char *preference;
    const char *preferencelabel;
    const char *condition; // the fixed part of the kind condition
};

// The rows must stay in the order of e_grid_kind, because gridkind indexes this table and the
// three arrays below alike. A condition with an OR at its top level needs its own parentheses, as
// the image row has, so that it can be joined with AND.
const grid_kind k_kinds[] = {
    {"video_categoryowner", "browser_video", "Videos", "videos", "kind:video factory:true", "videofile",
     "videobrowser_factorycontent", "Video Browser Built-in Content", "_kind IS 'moviefile'"},
    {"image_categoryowner", "browser_images", "Images", "image files", "kind:image factory:true", "imagefile",
     "imagebrowser_factorycontent", "Image Browser Built-in Content",
     "(_kind IS 'imagefile' OR _kind IS 'vectorimagefile')"},
    {"snippet_categoryowner", "browser_snippet", "Snippets", "snippet files", "kind:snippet factory:true",
     "snippetfile", "snippetbrowser_factorycontent", "Snippet Browser Built-in Content",
     "_kind IS 'snippetfile' AND _path NOT LIKE 'ORV:/snippets/%'"},
};

// Shared by every owner of a kind: the last change in any browser holds.
char s_factorycontent[3] = {1, 1, 1};
// Written by the size slider through each owner's gridsize pointer; unlike the built-in content
// switch, register_kind ties no preference to it.
double s_size[3] = {0.0, 0.0, 0.0};
// Null until register_kind has run for the kind, which is also how a second registration and a too
// early owner are detected.
t_class *s_classes[3] = {nullptr, nullptr, nullptr};

using owner = _grid_categoryowner;

// The snippets a class name space's patchers take, by the code kind
// recorded in the snippet's metadata; plain patchers take those without.
const char *snippet_condition(t_symbol *classnamespace)
{
    // A missing name space is treated like a plain patcher and falls through to the last
    // condition.
    const char *ns = classnamespace ? classnamespace->s_name : "";
    // The pattern includes the colon and both quotes, so it matches the word only as a complete
    // quoted value, wherever that stands in the metadata text.
    if (!std::strcmp(ns, "dsp.tarn"))
        return "_meta LIKE '%: \"tarnaudio\"%'";
    if (!std::strcmp(ns, "vdr.tarn"))
        return "_meta LIKE '%: \"tarnvidra\"%'";
    if (!std::strcmp(ns, "pexo"))
        return "_meta LIKE '%: \"pexo\"%'";
    // Metadata may be NULL or an empty string, and both count as no code kind. The parentheses
    // keep the OR together when kind_condition puts AND in front of it.
    return "(_meta IS NULL OR _meta IS '')";
}

// The base pass, the listing and the kindcondition method all take their condition from here, so
// they agree on which files belong to the kind. The text can contain a top-level AND, so the
// queries put it in parentheses.
std::string kind_condition(const owner *x)
{
    std::string c = k_kinds[x->gridkind].condition;
    // For a "pexo" patcher the result is: _kind IS 'snippetfile' AND _path NOT LIKE
    // 'ORV:/snippets/%' AND _meta LIKE '%: "pexo"%'.
    if (x->gridkind == GRID_KIND_SNIPPET)
        c += std::string(" AND ") + x->snippetcondition;
    return c;
}

bool in_grid(const owner *x)
{
    // Symbols are unique per text, so comparing the pointers is enough.
    return x->results_classname == gensym("photogrid");
}

// The preference key is separate for each kind, such as "image_categoryowner_resultsclass", so
// images can stay in the grid while snippets stay in the list.
t_symbol *resultsclass_key(const owner *x)
{
    char key[256];
    std::snprintf(key, sizeof key, "%s_resultsclass", k_kinds[x->gridkind].classname);
    return gensym(key);
}

// Clearing basedone belongs with clearing the lists: grid_basequery gives no statement while it is
// set, and the tabs would stay empty.
void empty_categories(owner *x)
{
    linklist_clear(x->categories);
    linklist_clear(x->categorylabels);
    x->basedone = 0;
}

// Takes the field by reference and nulls it, so a second close does not free the box again and
// grid_notify no longer matches it as a sender.
void free_option(t_object *&box)
{
    if (box)
        object_free(box);
    box = nullptr;
}

// Splits "folder/name" into the folder's id and the name; false when the
// folder is not known.
bool split_path(const std::string &full, short *path, char *name)
{
    // An id of zero counts as an unknown folder even when the lookup itself reports success.
    return !full.empty() && path_frompathname(full.c_str(), path, name) == 0 && *path;
}

// ---- attributes

t_zov_err detailsheight_get(owner *x, void *, long *ac, t_atom **av)
{
    // Worked out from the present results class on each read instead of from the stored field, so
    // a switch between list and grid takes effect without updating anything else. The grid gets
    // 60, the list 100.
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) == ERR_NONE)
        atom_setlong(*av, in_grid(x) ? 60 : 100);
    return ERR_NONE;
}

t_zov_err detailsimage_get(owner *x, void *, long *ac, t_atom **av)
{
    // Follows the results class in the same way: 0 in the grid, where the tiles already show
    // pictures, and 1 in the list.
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) == ERR_NONE)
        atom_setlong(*av, in_grid(x) ? 0 : 1);
    return ERR_NONE;
}

t_zov_err resultsclass_set(owner *x, void *, long ac, t_atom *av)
{
    // Anything but a symbol is ignored without an error, and both the current class and the saved
    // one stay as they were.
    if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL)
        return ERR_NONE;
    x->results_classname = atom_getsym(av);
    if (t_dictionary *prefs = simpleprefs_dictionary()) {
        // The old entry is taken out first, so the key ends up with the new class alone.
        // grid_categoryowner_new reads it back for the next owner of this kind.
        dictionary_deleteentry(prefs, resultsclass_key(x));
        dictionary_appendsym(prefs, resultsclass_key(x), x->results_classname);
    }
    return ERR_NONE;
}

// ---- base pass

void *grid_basequery(owner *x, long step, categoryowner_statement *st)
{
    // The pass has a single step, and a null answer means there is nothing to run. While basedone
    // is set even step 0 answers null, so the gathered categories are used again.
    if (step != 0 || x->basedone)
        return nullptr;
    // grid_baseresult reads these columns by position: 0 is the file name and 2 the package.
    st->sql = "SELECT DISTINCT _filename, _path, _package FROM _things WHERE _status IS '' AND (" + kind_condition(x) +
              ")";
    st->values.clear();
    return st;
}

void grid_baseresult(owner *x, long step, long, long count, char **fields)
{
    if (step != 0 || count < 1 || !fields[0] || !*fields[0])
        return;
    // Made on the first usable row and kept in the owner, because rows arrive one call at a time
    // and the membership test needs the same table for the whole pass. grid_finalize frees it.
    if (!x->seen) {
        x->seen = hashtab_new(0);
        hashtab_flags(x->seen, CONTAINER_FLAG_DATA);
    }
    // A missing or NULL package column becomes the empty symbol, so the test does not receive a
    // null pointer.
    _membertest t = {x->categories, gensym(fields[0]), x->categorylabels,
                     gensym(count > 2 && fields[2] ? fields[2] : ""), x->seen};
    categoryowner_membertest(&t);
}

long grid_finalize(owner *x, long done)
{
    // A completed pass marks the lists as usable and the browser as open again, so that a later
    // collection change waits for grid_close. The seen table has served its purpose by then.
    if (done) {
        x->basedone = 1;
        x->closedsince = 0;
        if (x->seen)
            object_free(x->seen);
        x->seen = nullptr;
    } else if (x->basedone) {
        // An unfinished pass drops lists left from an earlier complete one, so the next pass fills
        // them from empty.
        empty_categories(x);
    }
    return 0;
}

void grid_filtertab(owner *x, t_dictionary **tabs)
{
    categoryowner_filtertab_list(reinterpret_cast<t_object *>(x), x->categorylabels, tabs);
}

// The tab number is resolved against categories, the list filled in the same base pass as the
// labels that grid_filtertab shows.
void grid_ouc_dictionary(owner *x, long tab, long, t_dictionary **filter)
{
    *filter = categoryowner_ouc_fromlist(tab, x->categories);
}

// Hands out the same condition the owner's own queries use; the caller supplies the string, and a
// null pointer is ignored.
void grid_kindcondition(owner *x, std::string *text)
{
    if (text)
        *text = kind_condition(x);
}

// ---- listing

void *grid_query(owner *x, t_symbol *text, t_dictionary *, categoryowner_statement *st)
{
    // Fetched once per query and then used by grid_filter for each row, so a query has to come
    // before its rows are filtered.
    x->recentdrags = categoryowner_getrecentdrags(x->cmd, x->classnamespace);
    st->values.clear();
    // grid_filter reads the columns by position: 0 file name, 1 path, 2 package, 3 kind. A column
    // added here belongs at the end.
    st->sql = "SELECT DISTINCT _filename, _path, _package, _kind FROM _things WHERE _filename IS NOT NULL AND "
              "_status IS '' AND _kind NOT IN ('folder', 'application') AND (" +
              kind_condition(x) + ")";
    // No search text is passed on as an empty string.
    categoryowner_addnamecondition(st, "_filename", text ? text->s_name : "");
    if (!*x->factorycontent)
        categoryowner_addfactoryexclusion(st);
    // Goes last, because the two helpers above add conditions to the statement and SQL does not
    // allow a WHERE condition after ORDER BY.
    st->sql += " ORDER BY _filename";
    return st;
}

void grid_filter(owner *x, long, long count, char **fields, t_dictionary *filter, char *displayname, char *skip,
                 t_dictionary **metadata, t_symbol **kind)
{
    // Columns that are missing and columns that are NULL both read as an empty string, so the
    // gensym calls below get valid text.
    auto field = [&](long i) { return i < count && fields[i] ? fields[i] : ""; };
    t_symbol *filename = gensym(field(0));
    // A skipped row returns before kind and metadata are written, so no dictionary is created for
    // it.
    if (!categoryowner_tabkeeps(filter, x->recentdrags, filename, filename, gensym(field(2)))) {
        *skip = 1;
        return;
    }
    std::snprintf(displayname, k_categoryowner_displayname_max, "%s",
                  categoryowner_withoutextension(field(0)).c_str());
    *kind = gensym(field(3));
    *metadata = dictionary_new();
    // grid_makedetails takes the path out of this dictionary again when the row's details are
    // shown.
    dictionary_appendsym(*metadata, gensym("path"), gensym(field(1)));
}

// ---- details, drags, pictures

void grid_makedetails(owner *, t_dictionary *result, char **text, char *mustfree)
{
    // Keys that the result does not have leave these null, and they turn into empty strings in the
    // details text.
    t_symbol *filename = nullptr, *path = nullptr;
    t_object *metadata = nullptr;
    dictionary_getsym(result, gensym("filename"), &filename);
    dictionary_getdictionary(result, gensym("metadata"), &metadata);
    auto *meta = reinterpret_cast<t_dictionary *>(metadata);
    char size[64] = "";
    if (meta) {
        dictionary_getsym(meta, gensym("path"), &path);
        long ac = 0;
        t_atom *av = nullptr;
        // Needs at least two atoms, width then height: 640 and 480 give "(640 x 480)". Otherwise
        // size stays empty.
        if (dictionary_getatoms(meta, gensym("dimensions"), &ac, &av) == ERR_NONE && ac >= 2)
            std::snprintf(size, sizeof size, "(%ld x %ld)", static_cast<long>(atom_getlong(av)),
                          static_cast<long>(atom_getlong(av + 1)));
    }
    *text = const_cast<char *>(categoryowner_makedetails(filename ? filename->s_name : "", path ? path->s_name : "", size));
    *mustfree = 0;
}

t_jsurface *image_picture(t_symbol *filename, short path)
{
    if (!filename)
        return nullptr;
    // Bitmap files are loaded straight into a surface; names containing ".svg" take the drawing
    // route below.
    if (!std::strstr(filename->s_name, ".svg"))
        return jgraphics_image_surface_create_from_file(filename->s_name, path);
    t_jsvg *svg = jsvg_create_from_file(filename->s_name, path);
    if (!svg)
        return nullptr;
    // A vector file has no pixels to load, so it is scaled into a fixed surface of 200 by 200 that
    // supports transparency.
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 200, 200);
    if (s) {
        t_jgraphics *g = jgraphics_create(s);
        t_rect whole = {0, 0, 200, 200};
        jgraphics_draw_jsvg(g, svg, &whole, 0, 1.0);
        jgraphics_destroy(g);
    }
    // The svg is released whether or not the surface could be made; the surface itself passes to
    // the caller.
    jsvg_destroy(svg);
    return s;
}

// The grid names a tile's file as text.
t_jsurface *grid_supplyimage(owner *x, long row, const char *filename, long path, t_jsurface **surface,
                             double *position)
{
    t_jsurface *s = nullptr;
    // Cleared up front because just the video branch can report a play position.
    if (position)
        *position = 0;
    // A missing or empty name becomes a null symbol, for which the image and snippet branches
    // answer no picture.
    t_symbol *file = filename && *filename ? gensym(filename) : nullptr;
    switch (x->gridkind) {
    case GRID_KIND_VIDEO:
        s = grid_video_supplyimage(x, row, file, path, position);
        break;
    case GRID_KIND_IMAGE:
        s = image_picture(file, static_cast<short>(path));
        break;
    default:
        s = file ? snippet_getimage(file->s_name, static_cast<short>(path)) : nullptr;
        break;
    }
    // The picture goes out both ways: grid_getdetailsimage reads it through the pointer, other
    // callers may use the return value.
    if (surface)
        *surface = s;
    return s;
}

void grid_getdetailsimage(owner *x, t_dictionary *result, t_jsurface **surface)
{
    *surface = nullptr;
    short path = 0;
    char name[MAX_PATH_CHARS] = "";
    // grid_supplyimage wants folder id and file name apart, so the full path is split first. If
    // the folder is not known, the surface stays null and the details have no picture.
    if (split_path(categoryowner_resultpath(result), &path, name))
        grid_supplyimage(x, 0, name, path, surface, nullptr);
}

// The browser given with the call is preferred; without one, the browser remembered by
// grid_option_layout is asked.
void grid_getname(owner *x, t_object *browser, long row, t_symbol *filename, t_symbol **name)
{
    *name = categoryowner_rowpathname(browser ? browser : x->browser, row, filename);
}

// ---- snippets

void snippet_getcontextmenu(owner *x, t_object *browser, long row, long *count, t_symbol ***items)
{
    *count = 0;
    *items = nullptr;
    t_symbol *name = nullptr;
    t_dictionary *result = categoryowner_rowresult(browser ? browser : x->browser, row);
    // Without a display name there is nothing to put in the entry, and the menu stays empty with a
    // count of zero.
    if (!result || dictionary_getsym(result, gensym("displayname"), &name) != ERR_NONE || !name)
        return;
    char text[1024];
    // A snippet shown as "loop" gives "Remove loop" when the text is not translated. The one-entry
    // array made below is handed to the caller.
    std::snprintf(text, sizeof text, gensym_tr("Remove %s")->s_name, name->s_name);
    *items = static_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *)));
    (*items)[0] = gensym(text);
    *count = 1;
}

// The last argument, the chosen entry, is not looked at because snippet_getcontextmenu offers a
// single one. The row is looked up again here, and its file is deleted if the folder is known.
void snippet_contextmenu(owner *x, t_object *browser, long row, long)
{
    short path = 0;
    char name[MAX_PATH_CHARS] = "";
    if (split_path(categoryowner_resultpath(categoryowner_rowresult(browser ? browser : x->browser, row)), &path, name))
        path_deletefile(name, path);
}

// ---- options

void set_value(t_object *box, double v)
{
    // A null box is passed over, so the layout can call this on fields that hold no control.
    if (box) {
        t_atom a;
        atom_setfloat(&a, v);
        object_method_typed(box, gensym("set"), 1, &a, nullptr);
    }
}

void grid_option_layout(owner *x, t_object *browser, t_object *patcher, t_object *, t_rect *r)
{
    if (!r)
        return;
    // Remembered because option_modified has to reach the browser later, when a control reports a
    // change without naming one.
    x->browser = browser;
    // The helpers work on a copy, so the caller's rectangle changes in nothing but its height.
    t_rect row = *r;
    categoryowner_layout_builtin_checkbox(&x->ob, patcher, &row, &x->builtincheck, &x->builtinlabel);
    // The control shows the shared setting, which another owner of the kind may have changed since
    // the last layout.
    set_value(x->builtincheck, *x->factorycontent);
    categoryowner_layout_size_slider(&x->ob, patcher, &row, in_grid(x), &x->sizeslider, &x->smallerlabel,
                                     &x->largerlabel);
    set_value(x->sizeslider, *x->gridsize);
    r->height = row.height;
}

// A control's first value; false when it answered none.
bool control_value(t_object *box, double *v)
{
    long ac = 0;
    t_atom *av = nullptr;
    object_getvalueof(box, &ac, &av);
    const bool got = ac > 0 && av;
    if (got)
        *v = atom_getfloat(av);
    // The atoms are released here even when the count was zero; the value was copied out before.
    if (av)
        sysmem_freeptr(av);
    return got;
}

// Called for two controls only, as grid_notify checks the sender, so whatever is not the checkbox
// is the size slider.
void option_modified(owner *x, t_object *from)
{
    double v = 0;
    if (!control_value(from, &v))
        return;
    if (from == x->builtincheck) {
        const char on = v != 0;
        // A report with the old value ends here and does not cause another query.
        if (on == *x->factorycontent)
            return;
        *x->factorycontent = on;
        // The switch is part of the statement grid_query builds, so the listing has to be asked
        // for again. Without a browser the setting is stored all the same.
        if (x->browser) {
            object_method(x->browser, gensym("updatefiltertabs"));
            object_method(x->browser, gensym("sendquery"));
        }
    } else {
        *x->gridsize = v;
        // A new size changes only how the grid draws its cells, so no query is sent.
        if (x->browser) {
            t_atom a;
            atom_setfloat(&a, v);
            object_method_typed(x->browser, gensym("setgridsize"), 1, &a, nullptr);
        }
    }
}

// ---- notifications and close

void grid_notify(owner *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    auto *from = static_cast<t_object *>(sender);
    // The sender must not be null: after grid_close the control fields are null too, and a null
    // sender would match them.
    if (msg == gensym("modified") && from && (from == x->builtincheck || from == x->sizeslider)) {
        option_modified(x, from);
        return;
    }
    if (sender == collection_manager()) {
        if (!data)
            return;
        categoryowner_discardcollections();
        categoryowner_setupcollections();
        // While the browser is open its category lists are left alone and only marked, and
        // grid_close empties them. After a close they are emptied at once, and the next base pass
        // gathers them again.
        if (!x->closedsince)
            x->categoriesstale = 1;
        else if (x->basedone)
            empty_categories(x);
        return;
    }
    // What is neither a control nor the collection manager can still be the movie box answering a
    // read.
    if (x->gridkind == GRID_KIND_VIDEO)
        grid_video_notify(x, msg, sender, data);
}

void grid_close(owner *x)
{
    if (x->gridkind == GRID_KIND_VIDEO)
        grid_video_close(x);
    x->closedsince = 1;
    // Carries out the emptying that grid_notify put off while the browser was open.
    if (x->categoriesstale) {
        x->categoriesstale = 0;
        if (x->basedone)
            empty_categories(x);
    }
    // The controls last for one opening of the browser; the cleared fields tell the next layout
    // that there are none.
    free_option(x->builtincheck);
    free_option(x->builtinlabel);
    free_option(x->sizeslider);
    free_option(x->smallerlabel);
    free_option(x->largerlabel);
}

void grid_free(owner *x)
{
    // Undoes the attachment made in grid_categoryowner_new, so the manager does not notify a freed
    // owner.
    object_detach_byptr(x, collection_manager());
    if (x->gridkind == GRID_KIND_VIDEO)
        grid_video_free(x);
    // Still present when a base pass was begun but never completed.
    if (x->seen)
        object_free(x->seen);
    object_free(x->categories);
    object_free(x->categorylabels);
}

// ---- registration


void register_kind(long which)
{
    if (s_classes[which])
        return;
    const grid_kind &k = k_kinds[which];
    t_class *c = class_new(k.classname, fn_cast<method>(grid_categoryowner_new), fn_cast<method>(grid_free),
                           sizeof(owner), nullptr, 0);
    categoryowner_addmethods(c, {
        {"filtertab", fn_cast<method>(grid_filtertab)},
        {"ouc_dictionary", fn_cast<method>(grid_ouc_dictionary)},
        {"basequery", fn_cast<method>(grid_basequery)},
        {"baseresult", fn_cast<method>(grid_baseresult)},
        {"finalize", fn_cast<method>(grid_finalize)},
        {"query", fn_cast<method>(grid_query)},
        {"filter", fn_cast<method>(grid_filter)},
        {"close", fn_cast<method>(grid_close)},
        {"option_layout", fn_cast<method>(grid_option_layout)},
        {"notify", fn_cast<method>(grid_notify)},
        {"makedetails", fn_cast<method>(grid_makedetails)},
        {"getdetailsimage", fn_cast<method>(grid_getdetailsimage)},
        {"getname", fn_cast<method>(grid_getname)},
        {"kindcondition", fn_cast<method>(grid_kindcondition)},
        {"supplyimage", fn_cast<method>(grid_supplyimage)},
                                });
    if (which == GRID_KIND_VIDEO)
        grid_video_addmethods(c);
    // The context menu can delete files, and only the snippet class gets it.
    if (which == GRID_KIND_SNIPPET) {
        class_addmethod(c, fn_cast<method>(snippet_getcontextmenu), "getcontextmenu", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(snippet_contextmenu), "contextmenu", ATOM_PRIVATE, 0);
    }
    categoryowner_addattr(c, "rowheight", _sym_long, offsetof(owner, rowheight));
    // This attribute and the next have getters that compute the answer, so the stored fields are
    // not what a reader of the attribute sees.
    categoryowner_addattr(c, "detailsheight", _sym_long, offsetof(owner, detailsheight), fn_cast<method>(detailsheight_get));
    categoryowner_addattr(c, "detailsimage", _sym_char, offsetof(owner, detailsimage), fn_cast<method>(detailsimage_get));
    categoryowner_addattr(c, "label", _sym_symbol, offsetof(owner, label));
    categoryowner_addattr(c, "description", _sym_symbol, offsetof(owner, description));
    categoryowner_addattr(c, "omnistring", _sym_symbol, offsetof(owner, omnistring));
    categoryowner_addattr(c, "prefix", _sym_symbol, offsetof(owner, prefix));
    // The setter also saves the choice, so setting this attribute changes what later owners of the
    // kind start with.
    categoryowner_addattr(c, "results_classname", _sym_symbol, offsetof(owner, results_classname), nullptr,
             fn_cast<method>(resultsclass_set));
    categoryowner_addattr(c, "kind", _sym_symbol, offsetof(owner, kind));
    categoryowner_addattr(c, "multiselect", _sym_char, offsetof(owner, multiselect));
    categoryowner_addattr(c, "hasviewcontrol", _sym_char, offsetof(owner, hasviewcontrol));
    class_register(_sym_nobox, c);
    // Filled in before the creator is added, because grid_categoryowner_new allocates from this
    // entry.
    s_classes[which] = c;
    // The preference is given the address of the shared switch, which therefore has to stay at a
    // fixed place for the life of the program.
    preferences_defineoption(k.preference, k.preferencelabel, "interface", &s_factorycontent[which], nullptr,
                             PREFERENCES_FLAG_HIDDEN);
    categoryowner_addcreator(gensym(k.command), grid_categoryowner_new);
}

}

extern "C" {

void video_categoryowner_initclass(void)
{
    register_kind(GRID_KIND_VIDEO);
}

void image_categoryowner_initclass(void)
{
    register_kind(GRID_KIND_IMAGE);
}

void snippet_categoryowner_initclass(void)
{
    register_kind(GRID_KIND_SNIPPET);
}

t_object *grid_categoryowner_new(t_symbol *command, t_symbol *classnamespace)
{
    long which = -1;
    for (long i = 0; i < 3; ++i)
        if (command == gensym(k_kinds[i].command))
            which = i;
    // An unknown command and a kind that is not yet registered both give no owner.
    if (which < 0 || !s_classes[which])
        return nullptr;
    auto *x = static_cast<owner *>(object_alloc(s_classes[which]));
    if (!x)
        return nullptr;
    const grid_kind &k = k_kinds[which];
    x->gridkind = which;
    x->cmd = command;
    x->classnamespace = classnamespace ? classnamespace : gensym("");
    x->label = gensym_tr(k.label);
    x->description = gensym_tr(k.description);
    x->omnistring = gensym(k.omnistring);
    x->kind = gensym(k.kind);
    x->prefix = gensym("");
    x->rowheight = 20;
    x->multiselect = 1;
    x->hasviewcontrol = 1;
    // Pointers into the shared arrays, not copies: a change through one owner is at once the value
    // of the others.
    x->factorycontent = &s_factorycontent[which];
    x->gridsize = &s_size[which];
    x->results_classname = gensym("results");
    t_symbol *saved = nullptr;
    // A class saved by resultsclass_set replaces the default list; a missing or empty entry leaves
    // "results" in place.
    if (t_dictionary *prefs = simpleprefs_dictionary())
        if (dictionary_getsym(prefs, resultsclass_key(x), &saved) == ERR_NONE && saved && *saved->s_name)
            x->results_classname = saved;
    x->cachepath = zovcache_getpath();
    x->categories = linklist_new();
    // The entries are symbols, so both lists are flagged as holding plain data, not objects.
    linklist_flags(x->categories, CONTAINER_FLAG_DATA);
    x->categorylabels = linklist_new();
    linklist_flags(x->categorylabels, CONTAINER_FLAG_DATA);
    // Settled once at creation, as the name space of an owner does not change; kind_condition
    // appends it to each snippet query.
    if (which == GRID_KIND_SNIPPET)
        std::snprintf(x->snippetcondition, sizeof x->snippetcondition, "%s", snippet_condition(classnamespace));
    x->previewrow = -1;
    if (which == GRID_KIND_VIDEO)
        grid_video_init(x);
    // From here on collection changes reach grid_notify; grid_free detaches again.
    object_attach_byptr(x, collection_manager());
    return &x->ob;
}

}
