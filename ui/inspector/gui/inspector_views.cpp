// The inspector's views: which rows each tab and the search text show, in
// which sections and order, and the view each class and object remembers.
#include "ui/inspector/gui/inspector_box.h"
#include "ui/inspector/gui/inspector_model.h"

#include "core/object/classes/attr_args.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/locatefile.h"
#include "zov/jgraphics.h"
#include "zov/path.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/symobject.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using row_filter = long (*)(t_jinspector *, t_attreditor *);

// The sort record the data view hands over while it sorts; null: ascending.
t_jdv_sortrecord *s_sortrecord = nullptr;
// The view last chosen for each class, by class name. It is shared by all inspectors in the
// process and made on first use by class_tabs.
hashtab *s_classtabs = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Category icons by name, rendered once; a file that cannot be read
// stays without one.
// Kept for the life of the process, freed at its end before the drawing
// library's own clean-up.
std::unordered_map<t_symbol *, t_jsurface *> s_icons;

// Null surfaces are failed renders kept in the cache and have nothing to destroy.
void free_icons()
{
    for (auto &[name, surface] : s_icons)
        if (surface)
            jgraphics_surface_destroy(surface);
    s_icons.clear();
}

t_jsurface *render_icon(t_symbol *category)
{
    // The lookup works on a writable buffer, and the same buffer then names the file to load
    // together with the path it found. A longer name is cut to fit.
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", category->s_name);
    short path = 0;
    uint32_t type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0)
        return nullptr;
    t_jsvg *svg = jsvg_create_from_file(name, path);
    if (!svg)
        return nullptr;
    double w = 0, h = 0;
    jsvg_get_size(svg, &w, &h);
    // A drawing smaller than one unit would become a surface of 0 pixels when cast to int, so it
    // counts as having no icon.
    t_jsurface *surface = w >= 1 && h >= 1 ? jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32,
                                                                            static_cast<int>(w), static_cast<int>(h))
                                           : nullptr;
    if (surface) {
        t_jgraphics *g = jgraphics_create(surface);
        jsvg_render(svg, g);
        // The drawing context goes first; the surface outlives both it and the SVG and passes to
        // the cache.
        jgraphics_destroy(g);
    }
    jsvg_destroy(svg);
    return surface;
}

}

// Only a category whose name contains ".svg" has an icon. The surface returned stays with the
// cache and must not be destroyed by the caller.
t_jsurface *jinspector_categoryicon(t_symbol *category)
{
    if (!std::strstr(category->s_name, ".svg"))
        return nullptr;
    // An empty cache means that nothing has been stored yet, so the clean-up is registered just
    // before the first icon goes in.
    if (s_icons.empty())
        std::atexit(free_icons);
    auto it = s_icons.find(category);
    if (it == s_icons.end())
        it = s_icons.emplace(category, render_icon(category)).first;
    return it->second;
}

namespace {

hashtab *class_tabs()
{
    if (!s_classtabs) {
        s_classtabs = hashtab_new(0);
        // The values are symbols, not objects of the table's own, hence the data flag.
        hashtab_flags(s_classtabs, CONTAINER_FLAG_DATA);
    }
    return s_classtabs;
}

// Null for an unknown category and also before jinspector_initialize has made the table, so
// callers check the result.
t_jinspector_category *category_record(t_jinspector *x, t_symbol *name)
{
    void *found = nullptr;
    if (!x->categories || hashtab_lookup(x->categories, name, &found) != ERR_NONE)
        return nullptr;
    return static_cast<t_jinspector_category *>(found);
}

t_object *first_object(t_attreditor *row)
{
    return objectlist_getfirst(row->objects);
}

// The parameter question takes a linked list whose first object decides.
// Asked of every row of a view: one list, made once and emptied after each
// question (main thread only).
bool purgeable(t_attreditor *row)
{
    static t_linklist *const list = [] {
        t_linklist *l = linklist_new();
        // The list only refers to the objects, so that clearing it does not free an inspected one.
        linklist_flags(l, CONTAINER_FLAG_REF);
        return l;
    }();
    linklist_append(list, first_object(row));
    const bool result = objectlist_params_purgeable(list, row->name) != 0;
    // Without this the first row ever asked about would stay at the head of the list and decide
    // for all later ones.
    linklist_clear(list);
    return result;
}

// Never null: without a controller or an answer the result is the empty symbol, which
// jinspector_selectview tests for.
t_symbol *controller_answer(t_jinspector *x, const char *message, long index)
{
    if (!x->controller)
        return S("");
    auto *s = static_cast<t_symbol *>(object_method(x->controller, S(message), reinterpret_cast<void *>(index)));
    return s ? s : S("");
}

// The index is the tab number, already brought into 0 to 4 by jinspector_selectview. For the
// common tab a controller may supply a filter of its own.
row_filter filter_for(t_jinspector *x, long index)
{
    switch (index) {
    case 0:
        return jinspector_basic_filter;
    case 1:
        if (x->controller)
            if (auto f = reinterpret_cast<row_filter>(object_method(x->controller, S("getcommontabfiltermethod"))))
                return f;
        return jinspector_common_filter;
    case 2:
        return jinspector_recent_filter;
    case 3:
        return jinspector_all_filter;
    default:
        return jinspector_category_filter;
    }
}

// An empty search text passes every row. The label is read from the attribute's own attributes and
// may be missing, in which case only the name, and in some views the category, is searched.
bool passes_text(t_jinspector *x, t_attreditor *row, t_symbol *category)
{
    if (!x->filtertext || !*x->filtertext->s_name)
        return true;
    t_symbol *label = object_attr_attr_getsym(first_object(row), row->name, S("label"));
    const jinspector_filterrow f{row->name->s_name, label ? label->s_name : nullptr, category->s_name};
    return jinspector_textfilter_match(x->filtertext->s_name, f, jinspector_view_matchescategory(x->currentview));
}

// Keeps the view in two places: for the class when all inspectees share one, and on the object
// itself when there is just one. Two objects of one class update the first only; two of different
// classes update neither.
void remember_view(t_jinspector *x, t_symbol *view)
{
    if (!x->inspectees || !objectlist_count(x->inspectees))
        return;
    if (objectlist_sameclass(x->inspectees))
        hashtab_store(class_tabs(), object_classname(objectlist_getfirst(x->inspectees)), view);
    if (objectlist_count(x->inspectees) == 1) {
        t_symobject *holder = symobject_new(view);
        object_obex_store(objectlist_getfirst(x->inspectees), S("inspector_tab"), &holder->obj);
    }
}

// Empties the data view and fills it with the rows the view's filter and the
// search text pass, one section per category.
void rebuild(t_jinspector *x, row_filter filter)
{
    // Clearing, sectioning and adding rows happen between this and the matching end call, with the
    // data view's notifications held back; the sorting waits until after the end.
    jdataview_init_nonotify_begin(x->dv);
    jdataview_clear(x->dv);
    std::vector<t_attreditor *> rows = jinspector_rows(x);
    // Each row's category record, looked up once for the marks.
    std::vector<t_jinspector_category *> records;
    records.reserve(rows.size());
    for (t_attreditor *r : rows) {
        r->shown = 0;
        t_jinspector_category *c = category_record(x, attreditor_category(r));
        // The sections went with the clear above, so the old pointers must not be left for
        // jinspector_sectionfromattreditor to return.
        if (c)
            c->marked = 0, c->section = nullptr;
        records.push_back(c);
    }
    std::vector<t_symbol *> marked;
    for (size_t i = 0; i < rows.size(); ++i) {
        t_attreditor *r = rows[i];
        t_symbol *category = attreditor_category(r);
        // The text test comes second, so labels are fetched only for rows the view itself would
        // show.
        r->shown = filter(x, r) && passes_text(x, r, category) ? 1 : 0;
        if (!r->shown)
            continue;
        // The mark lets each category into the list once, however many rows it has; categories
        // with no row shown get no section.
        if (t_jinspector_category *c = records[i]; c && !c->marked) {
            c->marked = 1;
            marked.push_back(category);
        }
    }
    std::sort(marked.begin(), marked.end(), [](t_symbol *a, t_symbol *b) {
        return jinspector_category_compare(a->s_name, b->s_name) < 0;
    });
    // Sections are made after sorting the names, so they are added in the order of
    // jinspector_category_compare.
    for (t_symbol *name : marked)
        category_record(x, name)->section =
            jdataview_newsection(x->dv, jinspector_category_title(name)->s_name, name, jinspector_categoryicon(name), 1, 1);
    // This reorders rows, after which records no longer matches it by index. That is why the loop
    // below looks each category up again.
    attreditor_sortrows(rows);
    for (t_attreditor *r : rows)
        if (r->shown)
            if (t_jinspector_category *c = category_record(x, attreditor_category(r)); c && c->section)
                jdataview_addrowtosection(x->dv, c->section, r);
    jdataview_init_nonotify_end(x->dv);
    jdataview_resort(x->dv);
    jdataview_scrolltotop(x->dv);
}

// The record stays the data view's own; it is only pointed to while name_sort is being called.
void sortdata(t_jinspector *, t_symbol *, t_jdv_sortrecord *record)
{
    s_sortrecord = record;
}

// The row's key, read once: every sort and view asks each row for it.
const t_attreditor &row_key(t_attreditor *r)
{
    // The cached key lasts until attreditor_forgetkey clears the flag, which jinspector_notify
    // does when an attribute is added or deleted or an object is freed. A row whose list has
    // become empty falls back to order 0 and its name.
    if (!r->keyed) {
        static t_symbol *const ps_order = S("order");
        t_object *first = objectlist_getfirst(r->objects);
        r->keyorder = first ? object_attr_attr_getlong(first, r->name, ps_order) : 0;
        r->keylabel = first ? jinspector_attrlabel(first, r->name) : r->name;
        r->keycategory = jinspector_rowcategory(r->objects, r->name);
        r->keyed = 1;
    }
    return *r;
}

// Called by the data view with two rows: non-zero when a goes first.
long name_sort(t_attreditor *a, t_attreditor *b)
{
    const bool ascending = !s_sortrecord || s_sortrecord->direction;
    // One function serves both name columns: sorted by "attrname" the attribute's name is
    // compared, otherwise the label shown to the user.
    const bool byname = s_sortrecord && s_sortrecord->column && jcolumn_getname(s_sortrecord->column) == S("attrname");
    const t_attreditor &sa = row_key(a);
    const jinspector_sortkey ka{sa.keyorder, (byname ? sa.name : sa.keylabel)->s_name};
    const t_attreditor &sb = row_key(b);
    const jinspector_sortkey kb{sb.keyorder, (byname ? sb.name : sb.keylabel)->s_name};
    return jinspector_roworder_compare(ka, kb, ascending) < 0;
}

}

// Sorts by order and label, always ascending, whatever column the user has picked in the data
// view. Rows that compare equal keep their places.
void attreditor_sortrows(std::vector<t_attreditor *> &rows)
{
    // Each row's key is read once, so the sort itself only compares.
    struct keyed {
        jinspector_sortkey key;
        t_attreditor *row;
    };
    std::vector<keyed> keyed_rows;
    keyed_rows.reserve(rows.size());
    for (t_attreditor *r : rows) {
        const t_attreditor &k = row_key(r);
        keyed_rows.push_back({{k.keyorder, k.keylabel->s_name}, r});
    }
    std::stable_sort(keyed_rows.begin(), keyed_rows.end(), [](const keyed &a, const keyed &b) {
        return jinspector_roworder_compare(a.key, b.key, true) < 0;
    });
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = keyed_rows[i].row;
}

// Answers for the default order, ascending by label. The data view's sort record is set aside for
// the one comparison and put back, so a sort direction in force is not lost.
bool attreditor_before(t_attreditor *a, t_attreditor *b)
{
    t_jdv_sortrecord *kept = s_sortrecord;
    s_sortrecord = nullptr;
    const bool before = name_sort(a, b) != 0;
    s_sortrecord = kept;
    return before;
}

// The vector is a fresh copy in the table's order, not sorted, and its rows still belong to
// x->rows. Before the table exists it is empty.
std::vector<t_attreditor *> jinspector_rows(t_jinspector *x)
{
    std::vector<t_attreditor *> rows;
    long count = 0;
    t_symbol **keys = nullptr;
    if (x->rows)
        hashtab_getkeys(x->rows, &count, &keys);
    for (long i = 0; i < count; ++i) {
        void *found = nullptr;
        if (hashtab_lookup(x->rows, keys[i], &found) == ERR_NONE && found)
            rows.push_back(static_cast<t_attreditor *>(found));
    }
    sysmem_freeptr(keys);
    return rows;
}

t_symbol *attreditor_category(t_attreditor *row)
{
    return row_key(row).keycategory;
}

void attreditor_forgetkey(t_attreditor *row)
{
    if (row)
        row->keyed = 0;
}

long jinspector_basic_filter(t_jinspector *, t_attreditor *row)
{
    return row->basic != 0;
}

// Box attributes, less four that are left out by name. The symbols are interned, so comparing
// pointers compares names.
long jinspector_common_filter(t_jinspector *, t_attreditor *row)
{
    t_symbol *n = row->name;
    return row->boxattr && n != S("ignoreclick") && n != S("varname") && n != S("hint") && n != S("annotation");
}

long jinspector_color_filter(t_jinspector *, t_attreditor *row)
{
    return object_attr_geteditortype(first_object(row), row->name) == S("rgba");
}

long jinspector_recent_filter(t_jinspector *, t_attreditor *row)
{
    return jinspector_isrecent(object_classname(first_object(row)), row->name, row->boxattr);
}

long jinspector_all_filter(t_jinspector *, t_attreditor *row)
{
    return !purgeable(row);
}

// Purgeable parameter attributes are ruled out first, whichever view is asked for. "Color" then
// goes by editor type, so a colour attribute appears there even if its category is another one.
long jinspector_category_filter(t_jinspector *x, t_attreditor *row)
{
    if (purgeable(row))
        return 0;
    if (x->currentview == S("Color"))
        return jinspector_color_filter(x, row);
    // The translated "All" of a category list (a preferences window's) shows
    // every row, as the all-tab does; the rows are then sorted by name.
    if (attreditor_category(row) == x->currentview || x->currentview == jinspector_alltablabel() ||
        x->currentview == gensym_tr("All"))
        return 1;
    // What remains is a view named after a class: it shows its rows when all inspectees are of
    // that class.
    return objectlist_sameclass(row->objects) && object_classname(first_object(row)) == x->currentview;
}

// Settles the index and the name against each other, then rebuilds. An index of 9 becomes 4 and is
// treated as a category; a name meaning "All" turns any index into 3, so the all filter is used.
void jinspector_selectview(t_jinspector *x, long index, t_symbol *name)
{
    if (!x->dv)
        return;
    // Past the named categories there is nothing else to show: as a category.
    index = std::clamp<long>(index, 0, 4);
    if (!name || name == S("")) {
        switch (index) {
        case 0: name = S("Basic"); break;
        case 1: name = controller_answer(x, "getcommontabname", 0); break;
        case 2: name = S("Recent"); break;
        case 3: name = jinspector_alltablabel(); break;
        default: name = controller_answer(x, "viewnameforindex", index); break;
        }
    } else if (name == jinspector_alltablabel() || name == gensym_tr("All")) {
        index = 3;
    }
    // The controller may have had no name for the common tab either, so it is asked once more, by
    // index.
    if (name == S(""))
        name = controller_answer(x, "viewnameforindex", index);
    // Must be set before the rebuild: the category filter and the text filter both read it.
    x->currentview = name;
    rebuild(x, filter_for(x, index));
    // Index 4 is not remembered from here; jinspector_selectcategory remembers the categories it
    // shows itself.
    if (index != 4)
        remember_view(x, name);
}

// The names of the four fixed tabs go to jinspector_selectview with their index, so those views
// use their own filters. Other names are rebuilt with the category filter.
void jinspector_selectcategory(t_jinspector *x, t_symbol *name)
{
    if (name == S("Basic"))
        return jinspector_selectview(x, 0, nullptr);
    if (name == S("Common"))
        return jinspector_selectview(x, 1, nullptr);
    if (name == S("Recent"))
        return jinspector_selectview(x, 2, nullptr);
    if (name == jinspector_alltablabel())
        return jinspector_selectview(x, 3, nullptr);
    // Set even without a data view, so the choice is recorded though nothing can be shown or
    // remembered yet.
    x->currentview = name;
    if (!x->dv)
        return;
    rebuild(x, jinspector_category_filter);
    // The plain "All" of a category list is put in ascending order by name; other categories keep
    // the sorting in force.
    if (name == gensym_tr("All"))
        jdataview_sort(x->dv, S("name"), 1);
    else
        jdataview_resort(x->dv);
    remember_view(x, name);
}

t_jsection *jinspector_sectionfromattreditor(t_jinspector *x, t_attreditor *row)
{
    // A hidden row has no place in the data view, though its category may still have a section for
    // other rows.
    if (!row || !row->shown)
        return nullptr;
    t_jinspector_category *c = category_record(x, attreditor_category(row));
    return c ? c->section : nullptr;
}

// Null means that no view has been stored for this class in this process.
t_symbol *jinspector_classtab(t_symbol *classname)
{
    void *found = nullptr;
    if (!classname || hashtab_lookup(class_tabs(), classname, &found) != ERR_NONE)
        return nullptr;
    return static_cast<t_symbol *>(found);
}

void jinspector_addviewmethods(t_class *c)
{
    // The data view reaches both by message name; "name_sort" is the name jinspector_makedataview
    // gives the columns as their custom sort.
    class_addmethod(c, fn_cast<method>(sortdata), "sortdata", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(name_sort), "name_sort", ATOM_PRIVATE, 0);
}
