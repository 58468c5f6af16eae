// The patcher list owner: builds its own body (sort and kind menus over a
// chooser list) and lists the target patcher's boxes by their summaries,
// keeping the list's and the view's selections in step.
#include "browsers/categories/patcherlist_categoryowner.h"

#include "app/prefs/simple_prefs.h"
#include "browsers/categories/categoryowner_helpers.h"
#include "core/object/messages/dispatch.h"
#include "ui/patcherview/boxmenus/post_circular_menu.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/jgraphics.h"
#include "zov/jpopupmenu.h"
#include "zov/object.h"
#include "zov/parameter_api.h"
#include "zov/parameter_map.h"
#include "zov/qelem.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Shows the boxes of one patcher as rows of text and keeps that list in step with the patcher
// view. rebuild walks the target patcher, filters and sorts its boxes, fills the chooser and
// records two tables that map rows to box ids and back; the other functions turn rows into boxes
// through those tables. Changes come in through patcherlist_notify, which rebuilds, moves a
// selection or rewrites one row. Selection runs both ways, so the updating flag stops one
// direction from setting off the other. The class must be registered before an owner can be made,
// and createobjects must run before there is a list to fill.
struct t_patcherlist_categoryowner {
    t_object ob;
    long rowheight, detailsheight;
    t_symbol *label, *description, *omnistring, *prefix, *results_classname, *kind;
    char multiselect, forcebrowserbar;
    t_object *windowpatcher;
    // Both are set by follow, which also attaches to them, and each is set to null in notify when
    // its object reports that it is being freed.
    t_object *targetview, *targetpatcher;
    t_symbol *classnamespace;
    t_object *list;
    t_object *sortcaption, *sortlabel, *sortclick;
    t_object *kindcaption, *kindlabel, *kindclick;
    // Box id by row, counting from 0 in the order the chooser shows them. rowtable is the inverse;
    // the two are cleared and filled together in rebuild.
    std::vector<t_symbol *> *rowids;
    std::map<t_symbol *, long> *rowtable;
    // What the view's "tinge" message returned for the hovered row; fade hands it back to the view
    // and clears it.
    void *tinge;
    // Holds at most 127 bytes of search text and the terminator. An empty text filters nothing.
    char filtertext[128];
    // Index into k_sortby, 0 to 11. kindfilter is likewise an index into k_kinds, 0 to 6; choose
    // checks the range before storing either.
    char sortmode;
    char kindfilter;
    // Set while select_rows changes the list, so that select_boxes ignores a "modified" notice
    // sent meanwhile.
    char updating;
    // Measured in cellpaint from the cell's height and read by the mouse handlers to tell the
    // arrow area from the text.
    double arrowwidth, cellheight;
    // Row numbers as the chooser's cell messages give them, counting from 1; -1 stands for no row.
    long hoverrow, arrowrow, clickrow;
    t_qelem *selectionqelem;
};

using owner = t_patcherlist_categoryowner;

// Also the mark that registration is done: initclass returns early once it is set, and new returns
// null until then.
t_class *s_class = nullptr;

// The order carries meaning. Entry i + 6 is the reverse of entry i, which is how sort_rows splits
// a mode into key and direction, and menu item n is entry n - 1. A new entry needs changes there,
// in the menu loop and in choose's count.
const char *const k_sortby[] = {"Front to Back", "Text (A-Z)",          "Class (A-Z)",   "Scripting Name (A-Z)",
                                "Left to Right", "Top to Bottom",       "Back to Front", "Text (Z-A)",
                                "Class (Z-A)",   "Scripting Name (Z-A)", "Right to Left", "Bottom to Top"};
// The index is the case number in kind_keeps, with 0 falling to its default. Keep the two in the
// same order.
const char *const k_kinds[] = {"All",
                               "UI Objects",
                               "Non-UI Objects",
                               "Parameter Enabled Objects",
                               "Visible to Mapping Objects",
                               "MIDI Mapped Objects",
                               "Keyboard Mapped Objects"};

// The symbols are compared by pointer throughout this code, so names to be compared must come from
// here or from the shared _sym_ symbols.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Copies the text out of the string object before freeing that object, as the pointer from
// string_getptr must not outlive it. A box that gives no summary yields an empty string, which
// rebuild treats as a reason to leave the box out.
std::string summary_of(t_object *box)
{
    t_object *s = nullptr;
    jbox_summary(reinterpret_cast<t_jbox *>(box), &s);
    std::string text = s ? string_getptr(reinterpret_cast<t_string *>(s)) : "";
    if (s)
        object_free(s);
    return text;
}

std::string lowered(std::string s)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 127 would be where char is signed.
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A null view reads as 0, so without a view the patcher counts as unlocked and not in presentation
// mode.
long view_long(t_object *view, const char *attr)
{
    return view ? static_cast<long>(object_attr_getlong(view, S(attr))) : 0;
}

// Uses the rectangle of the mode the view is in, so that sorting by position agrees with what is
// on screen.
t_rect box_rect(owner *x, t_object *box)
{
    t_rect r{};
    if (view_long(x->targetview, "presentation"))
        jbox_get_presentation_rect(box, &r);
    else
        jbox_get_patching_rect(box, &r);
    return r;
}

bool kind_keeps(owner *x, t_object *box)
{
    // For some boxes this is the box itself and for others a separate object held by the box;
    // cases 1 and 2 split the boxes on exactly that difference.
    t_object *object = jbox_get_object(box);
    switch (x->kindfilter) {
    case 1:
        return object == box;
    case 2:
        return object != box;
    case 3:
        // The null test comes first because a box may have no object to ask; such a box is left
        // out.
        return object && object_attr_getlong(object, S("parameter_enable"));
    case 4:
        return object && object_attr_getlong(object, S("parameter_mappable"));
    case 5:
    case 6: {
        // The patcher's mapping table is keyed by the parameter's name.
        t_symbol *name = parameter_api_getparamname(x->targetpatcher, box);
        // Case 5 looks under "midi" and case 6 under "key". A box without a parameter name cannot
        // be looked up and is left out.
        return name && parameter_map_ismapped(x->targetpatcher, S(x->kindfilter == 5 ? "midi" : "key"), name);
    }
    default:
        return true;
    }
}

// Keeps the summary beside the box, so that filtering, sorting and filling the list share one call
// of summary_of.
struct row {
    t_object *box;
    std::string summary;
};

// The sort key of a box: text, class, name or an edge.
void sort_rows(owner *x, std::vector<row> &rows)
{
    // Mode 8, for example, gives key 8 % 6 = 2, the class name, and is descending because 8 >= 6:
    // "Class (Z-A)".
    const long mode = x->sortmode % 6;
    const bool descending = x->sortmode >= 6;
    if (mode == 0) {
        // Front to back is the patcher's order reversed.
        if (!descending)
            std::reverse(rows.begin(), rows.end());
        return;
    }
    std::function<bool(const row &, const row &)> less;
    switch (mode) {
    case 1:
        less = [](const row &a, const row &b) {
            auto key = [](const row &r) {
                // A comment's key leaves out the first character of its summary, so a
                // five-character summary is sorted by its last four. The test for an empty text
                // matters because substr(1) on an empty string throws.
                const bool comment = object_classname(r.box) == S("comment");
                return lowered(comment && !r.summary.empty() ? r.summary.substr(1) : r.summary);
            };
            return key(a) < key(b);
        };
        break;
    case 2:
        less = [](const row &a, const row &b) {
            auto key = [](const row &r) {
                t_object *o = jbox_get_object(r.box);
                std::string name = o ? object_classname(o)->s_name : "";
                // Subpatchers have the class name "jpatcher" but are sorted as "patcher", so they
                // come among the names with p and not with j.
                return name == "jpatcher" ? std::string("patcher") : name;
            };
            // Unlike the text and name keys, this comparison is case-sensitive: by byte value,
            // capitals come before small letters.
            return std::strcmp(key(a).c_str(), key(b).c_str()) < 0;
        };
        break;
    case 3:
        less = [](const row &a, const row &b) {
            auto key = [](const row &r) {
                t_symbol *n = jbox_get_varname(r.box);
                // A box without a scripting name gets an empty key, so unnamed boxes come first in
                // ascending order and last in descending order.
                return lowered(n ? n->s_name : "");
            };
            return key(a) < key(b);
        };
        break;
    case 4:
        less = [x](const row &a, const row &b) { return box_rect(x, a.box).x < box_rect(x, b.box).x; };
        break;
    default:
        less = [x](const row &a, const row &b) { return box_rect(x, a.box).y < box_rect(x, b.box).y; };
        break;
    }
    // Descending order swaps the arguments instead of negating the result. A negated "less" would
    // be true for equal rows, which std::stable_sort does not allow. In both directions rows with
    // equal keys stay in patcher order.
    if (descending)
        std::stable_sort(rows.begin(), rows.end(), [&](const row &a, const row &b) { return less(b, a); });
    else
        std::stable_sort(rows.begin(), rows.end(), less);
}

// Turns a row counting from 0 into its box by searching the patcher for the stored id. Since ids
// and not box pointers are kept, a box deleted since the last rebuild gives null instead of a
// stale pointer. Callers with a cell message's row pass row - 1.
t_object *box_of(owner *x, long row)
{
    if (!x->targetpatcher || row < 0 || row >= static_cast<long>(x->rowids->size()))
        return nullptr;
    t_symbol *id = (*x->rowids)[static_cast<size_t>(row)];
    for (t_object *b = jpatcher_get_firstobject(x->targetpatcher); b; b = jbox_get_nextobject(b))
        if (jbox_get_id(b) == id)
            return b;
    return nullptr;
}

// Builds the list and both tables from nothing. Clearing comes before the patcher test so that
// losing the patcher leaves an empty list. The chooser's selection is not restored here, which is
// why the callers follow up with later_select.
void rebuild(owner *x)
{
    if (x->list)
        object_method(x->list, S("clear"));
    x->rowids->clear();
    x->rowtable->clear();
    if (!x->targetpatcher)
        return;
    const bool presentation = view_long(x->targetview, "presentation") != 0;
    std::vector<row> rows;
    for (t_object *b = jpatcher_get_firstobject(x->targetpatcher); b; b = jbox_get_nextobject(b)) {
        // In presentation mode, boxes that are not part of the presentation get no row.
        if (presentation && !jbox_get_presentation(b))
            continue;
        std::string summary = summary_of(b);
        if (summary.empty())
            continue;
        // The search is a case-sensitive substring match on the summary, not on the class or the
        // scripting name.
        if (*x->filtertext && summary.find(x->filtertext) == std::string::npos)
            continue;
        if (kind_keeps(x, b))
            rows.push_back({b, std::move(summary)});
    }
    sort_rows(x, rows);
    for (const row &r : rows) {
        if (x->list) {
            t_string *text = string_new(r.summary.c_str());
            object_method(x->list, S("appendstring"), text);
            object_free(text);
        }
        // The size before the push is the new row's index, so the third box gets 2. This line must
        // stay ahead of the push_back, and both must follow the order of the appended strings.
        x->rowtable->emplace(jbox_get_id(r.box), static_cast<long>(x->rowids->size()));
        x->rowids->push_back(jbox_get_id(r.box));
        // Attaching to objects that have a value lets the last part of notify hear their
        // "modified" message and refresh the row's text.
        if (t_object *o = jbox_get_object(r.box); o && zgetfn(o, _sym_getvalueof))
            object_attach_byptr(x, o);
    }
}

// View to list: the listed rows of the view's selection.
void select_rows(owner *x)
{
    if (!x->list || !x->targetview)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(x->targetview, S("selectedboxes"), &ac, &av);
    // From here to the reset below, select_boxes does nothing, so a selection coming from the view
    // is not written back to it.
    x->updating = 1;
    std::vector<t_atom> rows;
    for (long i = 0; i < ac; ++i) {
        auto *b = static_cast<t_object *>(atom_getobj(av + i));
        // Selected boxes that the filters keep out of the list have no entry and are passed over.
        const auto found = b ? x->rowtable->find(jbox_get_id(b)) : x->rowtable->end();
        if (found == x->rowtable->end())
            continue;
        t_atom a;
        atom_setlong(&a, found->second);
        rows.push_back(a);
    }
    // There are three outcomes. Listed boxes are selected; an empty view selection clears the
    // list's; and if boxes are selected but none is listed, the list's selection stays as it was.
    if (!rows.empty())
        object_method_typed(x->list, S("set"), static_cast<long>(rows.size()), rows.data(), nullptr);
    else if (ac == 0)
        object_method(x->list, S("deselect"));
    x->updating = 0;
    if (av)
        sysmem_freeptr(av);
}

// Queues select_rows, the function given to the qelem in new, rather than calling it on the spot.
// It is used after a rebuild, when the rows are new and the view's selection has to be shown on
// them again.
void later_select(owner *x)
{
    qelem_set(x->selectionqelem);
}

// List to view.
void select_boxes(owner *x)
{
    // A locked view keeps its selection whatever is chosen in the list.
    if (x->updating || !x->targetview || view_long(x->targetview, "locked"))
        return;
    long ac = 0;
    t_atom *av = nullptr;
    // These rows count from 0, unlike those of the cell messages, so they go to box_of unchanged.
    object_method(x->list, S("getselection"), &ac, &av);
    std::vector<t_atom> boxes;
    for (long i = 0; i < ac; ++i)
        if (t_object *b = box_of(x, static_cast<long>(atom_getlong(av + i)))) {
            t_atom a;
            atom_setobj(&a, b);
            boxes.push_back(a);
        }
    if (av)
        sysmem_freeptr(av);
    // With no rows chosen this passes a count of 0. If the view then reports its change, notify
    // calls select_rows, and the updating flag ends the round trip there.
    object_attr_setvalueof(x->targetview, S("selectedboxes"), static_cast<long>(boxes.size()), boxes.data());
}

// Shows the current choices, each followed by a small down-pointing triangle. A label that could
// not be created is skipped.
void write_labels(owner *x)
{
    const std::string sort = std::string(k_sortby[static_cast<int>(x->sortmode)]) + "  \u25BE";
    const std::string kind = std::string(k_kinds[static_cast<int>(x->kindfilter)]) + "  \u25BE";
    if (x->sortlabel)
        object_attr_setsym(x->sortlabel, S("text"), S(sort.c_str()));
    if (x->kindlabel)
        object_attr_setsym(x->kindlabel, S("text"), S(kind.c_str()));
}

// Moves the attachments from the old view and patcher to the new ones. Detaching has to come
// before the pointers are overwritten. A null view leaves both pointers null, which is how close
// lets go of everything it followed.
void follow(owner *x, t_object *view)
{
    if (x->targetview)
        object_detach_byptr(x, x->targetview);
    if (x->targetpatcher)
        object_detach_byptr(x, x->targetpatcher);
    x->targetview = view;
    x->targetpatcher = view ? patcherview_get_patcher(view) : nullptr;
    if (x->targetview)
        object_attach_byptr(x, x->targetview);
    if (x->targetpatcher)
        object_attach_byptr(x, x->targetpatcher);
}

// Boxes start as one unit square at -100, -100, out of sight until layout gives them a place.
t_object *comment_box(t_object *patcher, const char *text)
{
    t_symbol *font = preferences_getsystemfontname();
    // One quoting at a time: the quoted text lives in one shared buffer.
    const std::string fontname = quotestring(font ? font->s_name : "");
    t_object *b = newobject_sprintf(patcher, "@zovclass comment @fontsize 11 @fontname %s @text %s "
                                             "@patching_rect -100 -100 1 1",
                                    fontname.c_str(), quotestring(text));
    if (b)
        jcolor_linkcolor(b, S("zovwindow_posttext"), S("textcolor"));
    return b;
}

// The browser's result rows, striped and selected as the other categories
// show them: left to the style, the rows take the window's light background
// and the boxes' dark stripe under the boxes' light text.
void list_colours(t_object *list)
{
    jcolor_linkcolor(list, S("patcherbrowser_results_darkrowbg"), S("bgcolor"));
    jcolor_linkcolor(list, S("patcherbrowser_results_lightrowbg"), S("stripecolor"));
    jcolor_linkcolor(list, S("patcherbrowser_results_textcolor"), S("textcolor"));
    jcolor_linkcolor(list, S("patcherbrowser_results_selected"), S("selectioncolor"));
    object_attr_setchar(list, S("useselectioncolor"), 1);
}

// A clickscreen whose listener is this owner, so a press on it arrives as clickscreen_mousedown.
// Layout lays it exactly over its label.
t_object *click_box(owner *x, t_object *patcher)
{
    t_object *b = newobject_sprintf(patcher, "@zovclass clickscreen @patching_rect -100 -100 1 1");
    if (b)
        object_attr_setobj(b, S("listener"), &x->ob);
    return b;
}

// ---- messages

void patcherlist_createobjects(owner *x, t_object *windowpatcher, t_object *targetview, t_symbol *)
{
    x->windowpatcher = windowpatcher;
    // Must come before rebuild, which reads the target patcher set here.
    follow(x, targetview);
    t_symbol *font = preferences_getsystemfontname();
    x->list = newobject_sprintf(windowpatcher, "@zovclass chooser @multiselect 1 @fontname %s @fontsize 11 "
                                               "@margin 5 @enabledrag 0 @patching_rect -100 -100 1 1",
                                quotestring(font ? font->s_name : ""));
    if (x->list) {
        object_attr_setobj(x->list, S("listener"), &x->ob);
        // Needed to hear the list's "modified" message, which drives select_boxes, and its free
        // message, which clears the pointer.
        object_attach_byptr(x, x->list);
        list_colours(x->list);
    }
    x->sortcaption = comment_box(windowpatcher, gensym_tr("Sort by:")->s_name);
    x->kindcaption = comment_box(windowpatcher, gensym_tr("Include:")->s_name);
    x->sortlabel = comment_box(windowpatcher, "");
    x->kindlabel = comment_box(windowpatcher, "");
    x->sortclick = click_box(x, windowpatcher);
    x->kindclick = click_box(x, windowpatcher);
    write_labels(x);
    rebuild(x);
    later_select(x);
}

// Creating a box can fail, so a null box is accepted and ignored and layout needs no tests of its
// own.
void place(t_object *box, double x, double y, double w, double h)
{
    if (!box)
        return;
    const double r[4] = {x, y, w, h};
    object_attr_setdouble_array(box, S("patching_rect"), 4, r);
}

void patcherlist_layout(owner *x, t_object *, t_rect *rect)
{
    // Below 150 the labels go under their captions. With rect at 0, 0 and height 300, the narrow
    // form puts the sort label at 24, the kind label at 72 and the list at 104 with height 196;
    // the wide form puts them at 0, 24 and 56, with height 244.
    const bool narrow = rect->width < 150;
    place(x->sortcaption, rect->x, rect->y, 48, 24);
    const double lx = narrow ? rect->x : 48, ly = narrow ? rect->y + 24 : rect->y;
    place(x->sortlabel, lx, ly, 250, 24);
    place(x->sortclick, lx, ly, 250, 24);
    place(x->kindcaption, rect->x, ly + 24, 48, 24);
    const double ky = ly + 24 + (narrow ? 24 : 0), kx = narrow ? rect->x : 48;
    place(x->kindlabel, kx, ky, 250, 24);
    place(x->kindclick, kx, ky, 250, 24);
    place(x->list, rect->x, ky + 32, rect->width, rect->height - (ky + 32 - rect->y));
    write_labels(x);
}

// Nothing is rebuilt when the same view is reported again, so the list keeps its state.
void patcherlist_targetviewchanged(owner *x, t_object *view)
{
    if (view == x->targetview)
        return;
    follow(x, view);
    rebuild(x);
    later_select(x);
}

void patcherlist_searchtext(owner *x, t_symbol *text)
{
    // A longer search text is cut to the 127 bytes that fit; a null text clears the filter.
    std::snprintf(x->filtertext, sizeof x->filtertext, "%s", text ? text->s_name : "");
    rebuild(x);
    later_select(x);
}

void patcherlist_cellreturn(owner *x, long row)
{
    // The return key triggers an object only for an owner made with the class namespace "box";
    // other owners ignore it.
    if (x->classnamespace != S("box"))
        return;
    t_object *b = box_of(x, row - 1);
    t_object *o = b ? jbox_get_object(b) : nullptr;
    if (o && zgetfn(o, S("bang")))
        object_method(o, S("bang"));
}

void patcherlist_celldoubleclick(owner *x, t_symbol *, long row, t_pt pt, t_rect *)
{
    // The arrow area belongs to the message menu of cellclick, so a double click there must not
    // also open the object.
    if (pt.x < x->arrowwidth)
        return;
    t_object *b = box_of(x, row - 1);
    t_object *o = b ? jbox_get_object(b) : nullptr;
    if (o && zgetfn(o, S("dblclick")))
        object_method(o, S("dblclick"));
}

void patcherlist_cellenter(owner *x, t_symbol *, long row, t_pt pt)
{
    if (t_object *b = box_of(x, row - 1)) {
        // The view is asked to mark the box under the mouse, if it can. The result is kept because
        // fade needs it to end the marking.
        if (x->targetview && zgetfn(x->targetview, S("tinge")))
            x->tinge = object_method(x->targetview, S("tinge"), b);
        object_method(b, S("show_annotation"));
    }
    x->hoverrow = row;
    x->arrowrow = pt.x < x->arrowwidth ? row : -1;
}

t_jrgba theme(const char *id)
{
    // Opaque black is the starting value for both colours; the function returns the first one.
    t_jrgba on{0, 0, 0, 1}, off{0, 0, 0, 1};
    jcolor_getcolor(S(id), &on, &off);
    return on;
}

// The arrow area at the left of the cells; its circle where the mouse is.
void patcherlist_cellpaint(owner *x, t_symbol *, long row, t_jgraphics *g, double, double h, double *offset)
{
    // The sizes and the offset are set before the early return, so the mouse handlers have them
    // even for rows that draw no arrow. For a height of 20 the arrow area is 15 wide, the circle
    // 14 across and the mark starts at x = 5.
    x->arrowwidth = 0.75 * h;
    x->cellheight = h;
    if (offset)
        *offset = 0.75 * h;
    if (!g || !x->targetview || view_long(x->targetview, "locked") || (row != x->arrowrow && row != x->clickrow))
        return;
    t_jrgba fill = theme("patcher_circle_fill"), stroke = theme("toolbar_enabled_off");
    t_jrgba mark = theme("patcher_circle_outline");
    jgraphics_jrgba_darker(&mark, &mark, 0.4);
    jgraphics_ellipse(g, 2, 3, h - 6, h - 6);
    jgraphics_set_source_jrgba(g, &fill);
    // Preserving the path lets the stroke below outline the same circle without building it again.
    jgraphics_fill_preserve(g);
    jgraphics_set_source_jrgba(g, &stroke);
    jgraphics_set_line_width(g, 1);
    jgraphics_stroke(g);
    jgraphics_set_font_size(g, 27);
    jgraphics_set_source_jrgba(g, &mark);
    jgraphics_move_to(g, 0.2 * h + 1, h);
    jgraphics_show_text(g, "\u2023");
}

// A click on the arrow opens the box's message menu beside it.
void patcherlist_cellclick(owner *x, t_symbol *, long row, t_pt pt, t_rect *)
{
    if (pt.x >= x->arrowwidth || !x->targetview || view_long(x->targetview, "locked"))
        return;
    t_object *b = box_of(x, row - 1);
    t_object *first = x->windowpatcher ? jpatcher_get_firstview(x->windowpatcher) : nullptr;
    if (!b || !first || !x->list)
        return;
    // Keeps the circle drawn on this row while the menu is open, even when the mouse moves
    // elsewhere; it is reset once show returns.
    x->clickrow = row;
    t_rect r{};
    jbox_get_patching_rect(x->list, &r);
    long sx = 0, sy = 0;
    // The point within the cell is moved by the list's position to get canvas coordinates, which
    // the view turns into screen ones. If the view lacks the method, both stay 0.
    if (method m = zgetfn(first, S("canvastoscreen")))
        fn_cast<void (*)(t_object *, double, double, long *, long *)>(m)(first, r.x + pt.x + x->arrowwidth,
                                                                         r.y + pt.y, &sx, &sy);
    if (!view_long(x->targetview, "locked")) {
        // Text editing in the view is ended before the clicked box becomes its sole selection, so
        // the menu opens on a settled view.
        object_method(x->targetview, S("endeditbox"));
        t_atom a;
        atom_setobj(&a, b);
        object_attr_setvalueof(x->targetview, S("selectedboxes"), 1, &a);
    }
    PostCircularMenu::show(b, x->targetview, juce::Point<double>(static_cast<double>(sx), static_cast<double>(sy)));
    x->clickrow = -1;
}

void patcherlist_cellmoved(owner *x, t_symbol *, long row, t_pt pt)
{
    x->arrowrow = pt.x < x->arrowwidth ? row : -1;
}

// The kept value is dropped whether or not the view could still be told, so it is never passed
// twice.
void fade(owner *x)
{
    if (x->tinge && x->targetview && zgetfn(x->targetview, S("fadetinge")))
        object_method(x->targetview, S("fadetinge"), x->tinge, reinterpret_cast<void *>(-1L));
    x->tinge = nullptr;
}

void patcherlist_cellexit(owner *x, t_symbol *, long row, t_pt)
{
    if (t_object *b = box_of(x, row - 1)) {
        object_method(b, S("show_annotation"));
        fade(x);
    }
    x->hoverrow = x->arrowrow = -1;
}

// Sorts messages by sender: the view, the patcher, the list, and last the objects attached in
// rebuild. The first three branches return, so the search through the boxes runs only for other
// senders.
void patcherlist_notify(owner *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (sender && sender == x->targetview) {
        if (msg == S("attr_modified")) {
            t_symbol *name = data ? static_cast<t_symbol *>(object_method(data, S("getname"))) : nullptr;
            if (name == S("selectedboxes")) {
                select_rows(x);
            } else if (name == S("presentation")) {
                rebuild(x);
                later_select(x);
            }
        } else if (msg == S("endtransaction")) {
            rebuild(x);
            later_select(x);
        } else if (msg == _sym_free) {
            // Clearing the pointer here keeps a later follow from detaching from an object that is
            // gone.
            x->targetview = nullptr;
        }
        return;
    }
    if (sender && sender == x->targetpatcher) {
        if (msg == S("endtransaction")) {
            rebuild(x);
            later_select(x);
        } else if (msg == _sym_free) {
            x->targetpatcher = nullptr;
            // Without the patcher no id can be resolved, so the tables are emptied along with the
            // pointer.
            x->rowids->clear();
            x->rowtable->clear();
        }
        return;
    }
    if (sender && sender == x->list) {
        if (msg == _sym_free)
            x->list = nullptr;
        else if (msg == S("modified"))
            select_boxes(x);
        return;
    }
    if (msg == S("modified") && x->list && sender) {
        // A listed box's object changed its value: its row shows it.
        for (t_object *b = x->targetpatcher ? jpatcher_get_firstobject(x->targetpatcher) : nullptr; b;
             b = jbox_get_nextobject(b))
            if (jbox_get_object(b) == sender) {
                const auto found = x->rowtable->find(jbox_get_id(b));
                // The object's box may have no row, because of the filters, and then nothing is
                // written. A listed row gets new text but keeps its place; sorting happens again
                // at the next rebuild.
                if (found != x->rowtable->end()) {
                    t_string *text = string_new(summary_of(b).c_str());
                    object_method(x->list, S("setstring"), reinterpret_cast<void *>(found->second), text);
                    object_free(text);
                }
                break;
            }
    }
}

// The sort or kind menu below its label; a choice goes to the chooser.
void patcherlist_clickscreen_mousedown(owner *x, t_object *click, t_object *view, t_pt *, long)
{
    const long which = click == x->sortclick ? 0 : click == x->kindclick ? 1 : -1;
    if (which < 0)
        return;
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu)
        return;
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    // Menu items count from 1, so that a result of 0 can mean no choice. Sort mode 8 is therefore
    // marked as item 9.
    const long current = (which == 0 ? x->sortmode : x->kindfilter) + 1;
    if (which == 0) {
        for (int i = 1; i <= 12; ++i) {
            if (i == 1 || i == 7)
                jpopupmenu_addheader(menu, gensym_tr(i == 1 ? "Ascending" : "Descending")->s_name);
            jpopupmenu_additem(menu, i, gensym_tr(k_sortby[i - 1])->s_name, nullptr, i == current, 0, nullptr);
        }
    } else {
        for (int i = 1; i <= 7; ++i) {
            // The line separates the first four kinds from the three about mapping.
            if (i == 5)
                jpopupmenu_addseparator(menu);
            jpopupmenu_additem(menu, i, gensym_tr(k_kinds[i - 1])->s_name, nullptr, i == current, 0, nullptr);
        }
    }
    t_object *label = which == 0 ? x->sortlabel : x->kindlabel;
    t_rect r{};
    if (label)
        jbox_get_patching_rect(label, &r);
    long sx = 0, sy = 0;
    if (method m = view ? zgetfn(view, S("canvastoscreen")) : nullptr)
        fn_cast<void (*)(t_object *, double, double, long *, long *)>(m)(view, r.x, r.y, &sx, &sy);
    // The corner is in screen coordinates, while width and height come straight from the label's
    // patching rectangle.
    const t_rect screen{static_cast<double>(sx), static_cast<double>(sy), r.width, r.height};
    const int choice = jpopupmenu_popup_belowrect(menu, screen, static_cast<int>(current));
    jpopupmenu_destroy(menu);
    if (choice > 0)
        patcherlist_categoryowner_choose(&x->ob, which, choice);
}

void patcherlist_close(owner *x)
{
    // Has to come before follow, which clears the view that fade sends its message to.
    fade(x);
    follow(x, nullptr);
}

void patcherlist_free(owner *x)
{
    patcherlist_close(x);
    if (x->list)
        object_detach_byptr(x, x->list);
    // Freed before the tables, because the queued select_rows reads rowtable.
    qelem_free(x->selectionqelem);
    delete x->rowids;
    delete x->rowtable;
}

}

extern "C" {

void patcherlist_categoryowner_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("patcherlist_categoryowner", fn_cast<method>(patcherlist_categoryowner_new),
                           fn_cast<method>(patcherlist_free), sizeof(owner), nullptr, 0);
    categoryowner_addmethods(c, {{"createobjects", fn_cast<method>(patcherlist_createobjects)},
                                 {"layout", fn_cast<method>(patcherlist_layout)},
                                 {"targetviewchanged", fn_cast<method>(patcherlist_targetviewchanged)},
                                 {"searchtext", fn_cast<method>(patcherlist_searchtext)},
                                 {"chooser_cellenter", fn_cast<method>(patcherlist_cellenter)},
                                 {"chooser_cellexit", fn_cast<method>(patcherlist_cellexit)},
                                 {"chooser_cellmoved", fn_cast<method>(patcherlist_cellmoved)},
                                 {"chooser_cellpaint", fn_cast<method>(patcherlist_cellpaint)},
                                 {"chooser_cellclick", fn_cast<method>(patcherlist_cellclick)},
                                 {"chooser_celldoubleclick", fn_cast<method>(patcherlist_celldoubleclick)},
                                 {"notify", fn_cast<method>(patcherlist_notify)},
                                 {"clickscreen_mousedown", fn_cast<method>(patcherlist_clickscreen_mousedown)},
                                 {"close", fn_cast<method>(patcherlist_close)}});
    // Registered apart from the others because this message has a typed argument, the row as a
    // long.
    class_addmethod(c, fn_cast<method>(patcherlist_cellreturn), "chooser_cellreturn", ATOM_LONG, 0);
    categoryowner_addattr(c, "rowheight", _sym_long, offsetof(owner, rowheight));
    categoryowner_addattr(c, "detailsheight", _sym_long, offsetof(owner, detailsheight));
    for (auto [name, offset] : {std::pair{"label", offsetof(owner, label)},
                                {"description", offsetof(owner, description)},
                                {"omnistring", offsetof(owner, omnistring)}, {"prefix", offsetof(owner, prefix)},
                                {"results_classname", offsetof(owner, results_classname)},
                                {"kind", offsetof(owner, kind)}})
        categoryowner_addattr(c, name, _sym_symbol, offset);
    categoryowner_addattr(c, "multiselect", _sym_char, offsetof(owner, multiselect));
    categoryowner_addattr(c, "forcebrowserbar", _sym_char, offsetof(owner, forcebrowserbar));
    class_register(_sym_nobox, c);
    s_class = c;
    categoryowner_addcreator(S("browser_patcherlist"), patcherlist_categoryowner_new);
}

t_object *patcherlist_categoryowner_new(t_symbol *, t_symbol *classnamespace)
{
    if (!s_class)
        return nullptr;
    auto *x = static_cast<owner *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->rowheight = 20;
    x->label = gensym_tr("List");
    x->description = gensym_tr("Patcher List View");
    x->omnistring = x->prefix = x->kind = S("");
    x->forcebrowserbar = 1;
    x->classnamespace = classnamespace ? classnamespace : S("");
    x->rowids = new std::vector<t_symbol *>;
    x->rowtable = new std::map<t_symbol *, long>;
    // No row has the number -1, so no arrow is drawn before the mouse enters a cell.
    x->hoverrow = x->arrowrow = x->clickrow = -1;
    x->selectionqelem = qelem_new(x, fn_cast<method>(select_rows));
    return &x->ob;
}

}

// Stores the choice and refreshes all that depends on it. Items outside 1 to 12 for sorting, or 1
// to 7 for kinds, are ignored, which keeps the label and kind lookups within their arrays. Item 7
// of the kind menu, for example, stores 6, the keyboard mapped objects.
void patcherlist_categoryowner_choose(t_object *o, long which, long item)
{
    auto *x = reinterpret_cast<owner *>(o);
    const long count = which == 0 ? 12 : 7;
    if (!x || item < 1 || item > count)
        return;
    (which == 0 ? x->sortmode : x->kindfilter) = static_cast<char>(item - 1);
    rebuild(x);
    later_select(x);
    write_labels(x);
}
