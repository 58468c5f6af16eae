// The search row object: its boxes in the controller's patcher, its labels,
// its clicks and its layout. The menus are in searchrow_menus.cpp.
#include "ui/console/viewer/searchrow.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "ui/console/zovwindow.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"
#include "zov/tokenizer.h"
#include "zov/utils.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <set>
#include <string>

namespace {

// Set once by searchrow_initclass, where it also keeps the class from being registered again.
t_class *s_class = nullptr;
// Controllers with a row menu open: other clicks on their rows are dropped.
std::set<t_object *> s_busy;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The row is made the listener of the area, and the clickscreen methods tell the areas apart by
// comparing pointers. The size here only lasts until searchrow_resized places the box.
t_object *click_area(t_searchrow *x, t_object *patcher)
{
    t_object *b = newobject_sprintf(patcher, "@zovclass clickscreen @patching_rect 0. 0. 100. 100.");
    if (b)
        object_attr_setobj(b, S("listener"), &x->ob);
    return b;
}

t_object *label(t_object *patcher, bool is)
{
    // The font name is quoted where needed, so that a name with spaces stays one value in the text
    // that describes the box. Only the label between criterion and value gets its text here; the
    // other two are filled by searchrow_update.
    t_object *b = newobject_sprintf(patcher,
                                    "@zovclass comment @patching_rect 0. 0. 100. 100. @fontname %s @fontsize %.2f "
                                    "@textcolor 0.9 0.9 0.9 1 @bgcolor 0.8 0. 0. 0. 1 @fontface 1%s",
                                    mayquote(systemfontname()), 12.0, is ? " @text is" : "");
    if (b)
        jcolor_linkcolor(b, S("zovwindow_posttext"), S("textcolor"));
    return b;
}

void send_numbers(t_object *icon, const char *message, std::initializer_list<double> numbers)
{
    // Room for two colours of four numbers, the one to replace and then its replacement. Callers
    // must not pass more than eight numbers.
    t_atom av[8];
    long n = 0;
    for (double v : numbers)
        atom_setfloat(av + n++, v);
    object_method_typed(icon, S(message), n, av, nullptr);
}

// White becomes transparent, black the console's text colour.
void searchrow_remapicon(t_object *icon)
{
    if (!icon)
        return;
    send_numbers(icon, "remap_global", {1, 1, 1, 1, 1, 1, 1, 0});
    send_numbers(icon, "remap_off", {0, 0, 0, 1, 0.9, 0.9, 0.9, 1});
    send_numbers(icon, "remap_mouseover", {0, 0, 0, 1, 0.9, 0.9, 0.9, 1});
    jcolor_linkcolor(icon, S("zovwindow_posttext"), S("off_remap"));
    jcolor_linkcolor(icon, S("zovwindow_posttext"), S("mouseover_remap"));
}

// In this order: later boxes lie above earlier ones.
void searchrow_makeobjects(t_searchrow *x)
{
    t_object *p = x->controller ? object_attr_getobj(x->controller, S("patcher")) : nullptr;
    if (!p)
        return;
    x->criteriaclick = click_area(x, p);
    x->criterialabel = label(p, false);
    x->islabel = label(p, true);
    x->valueclick = click_area(x, p);
    x->valuelabel = label(p, false);
    x->deleteclick = click_area(x, p);
    x->deleteicon =
        newobject_sprintf(p, "@zovclass svgcolor @patching_rect -100 -100 1 1 @filename minus.svg @draggable 0");
    x->addclick = click_area(x, p);
    x->addicon = newobject_sprintf(p, "@zovclass svgcolor @patching_rect -100 -100 1 1 @filename plus.svg @draggable 0");
    x->separator = newobject_sprintf(p, "@zovclass dova.line @patching_rect 0 0 100. 100. @linecolor %.2f %.2f %.2f %.2f",
                                     0.5, 0.5, 0.5, 1.0);
    x->background = newobject_sprintf(
        p, "@zovclass panel @patching_rect 0. 0. 100. 100. @rounded 0 @bgcolor %.2f %.2f %.2f %.2f", 0.37, 0.38, 0.39,
        1.0);
    if (x->background) {
        jcolor_linkcolor(x->background, S("inspector_background"), S("bgcolor"));
        // Behind the labels and icons whatever the order the boxes lie in.
        jbox_set_background(x->background, 1);
    }
    searchrow_remapicon(x->deleteicon);
    searchrow_remapicon(x->addicon);
}

const char *type_name(long type)
{
    switch (type) {
    case SEARCHROW_CLASS:
        return str_tr("Class");
    case SEARCHROW_PATCHER:
        return str_tr("Patcher");
    case SEARCHROW_OBJECT:
        return str_tr("Object");
    case SEARCHROW_DEVICE:
        return str_tr("Zov for Dova Device");
    default:
        return "";
    }
}

std::string value_text(const t_searchrow *x)
{
    switch (atom_gettype(&x->value)) {
    case ATOM_SYMBOL:
        return atom_getsym(&x->value)->s_name;
    case ATOM_OBJECT: {
        // The stored object is a reference that is looked up again for each label. If it no longer
        // leads to an object, the label is empty.
        t_object *o = zovwindow_getpostreference(static_cast<t_object *>(atom_getobj(&x->value)));
        if (!o)
            return "";
        t_symbol *name = nullptr;
        // Patchers are shown by their own name and devices by their name attribute; other objects
        // are shown by their class.
        if (object_classname(o) == S("jpatcher"))
            name = jpatcher_get_name(o);
        else if (x->type == SEARCHROW_DEVICE)
            name = object_attr_getsym(o, _sym_name);
        else
            name = object_classname(o);
        return name ? name->s_name : "";
    }
    default:
        return str_tr("Any");
    }
}

// The text and the suffix fitted into the label's width less 4.
void set_truncated(t_object *label, const std::string &text)
{
    if (!label)
        return;
    // The width is read at this moment, so the text is fitted to the layout last given by
    // searchrow_resized.
    t_rect r{};
    jbox_get_patching_rect(label, &r);
    t_atom av[3];
    atom_setsym(av, gensym(text.c_str()));
    atom_setlong(av + 1, std::lround(r.width - 4));
    atom_setsym(av + 2, S("  \xe2\x96\xbe"));
    object_method_typed(label, S("setwithtruncation"), 3, av, nullptr);
}

// The label's rectangle on the screen, from the view's canvas.
t_rect screen_rect(t_object *label, t_object *view)
{
    t_rect r{};
    jbox_get_patching_rect(label, &r);
    // Without a view the rounded patcher coordinates serve as the screen position. The width and
    // height are passed on unconverted in both cases.
    long sx = std::lround(r.x), sy = std::lround(r.y);
    if (view)
        patcherview_canvas_to_screen(view, r.x, r.y, &sx, &sy);
    return {static_cast<double>(sx), static_cast<double>(sy), r.width, r.height};
}

void choose_criterion(t_searchrow *x, t_object *view)
{
    t_jpopupmenu *menu = searchrow_createcriteriamenu(x);
    if (!menu)
        return;
    const int chosen = jpopupmenu_popup_belowrect(menu, screen_rect(x->criterialabel, view), 0);
    jpopupmenu_destroy(menu);
    // The menu ids are the type values themselves, which leaves 0 for a menu closed without a
    // choice. Choosing the current type again returns here and so keeps the chosen value.
    if (chosen == 0 || chosen == x->type)
        return;
    x->type = chosen;
    // A value belongs to its criterion: a class picked earlier means nothing once patchers are
    // searched, so the search starts again from any.
    searchrow_setvalue_any(x);
    searchrow_update(x);
}

// The patcher of the front tab of the window whose sidebar holds the console.
t_object *current_patcher(t_searchrow *x)
{
    // The controller must not be null here, which clickscreen_mousedown has checked before the
    // menus open. The result may be null at any step of the way, and choose_value then passes null
    // to the menu.
    t_object *root = object_attr_getobj(x->controller, S("rootpatcherview"));
    auto *tab = root ? static_cast<t_object *>(object_method(root, S("currenttabpatcherview"))) : nullptr;
    return tab ? object_attr_getobj(tab, S("patcher")) : nullptr;
}

void choose_value(t_searchrow *x, t_object *view)
{
    // Filled along with the menu: id 1 stands for any, and id n from 2 on for values[n - 2]. With
    // three values, id 4 takes values[2], while 0 or 5 changes nothing. The chosen atom is copied
    // into the row, since the vector ends with this function.
    std::vector<t_atom> values;
    t_jpopupmenu *menu = searchrow_createvaluemenu(x, current_patcher(x), values);
    if (!menu)
        return;
    const int chosen = jpopupmenu_popup_belowrect(menu, screen_rect(x->valuelabel, view), 0);
    jpopupmenu_destroy(menu);
    if (chosen == 1) {
        searchrow_setvalue_any(x);
    } else if (chosen >= 2 && static_cast<size_t>(chosen - 2) < values.size()) {
        x->value = values[static_cast<size_t>(chosen - 2)];
    } else {
        return;
    }
    searchrow_update(x);
}

void clickscreen_mousedown(t_searchrow *x, t_object *clickscreen, t_object *view, t_pt, long)
{
    // Kept in a local variable, so that the entry removed at the end is the one added, even if the
    // row's controller changes while the menu is open. An entry left behind would block the
    // presses on all rows of that controller.
    t_object *c = x->controller;
    if (!c || s_busy.count(c))
        return;
    s_busy.insert(c);
    if (clickscreen == x->criteriaclick)
        choose_criterion(x, view);
    else if (clickscreen == x->valueclick)
        choose_value(x, view);
    s_busy.erase(c);
}

void searchrow_dodelete(t_searchrow *x, t_symbol *, long, t_atom *)
{
    // Runs later than the click that asked for it, so the controller is tested at this point.
    if (x->controller)
        object_method(x->controller, S("deletesearchrow"), x);
}

void clickscreen_mouseup(t_searchrow *x, t_object *clickscreen, t_object *, t_pt, long)
{
    // Deleting and adding wait for the button's release, while the menus open on the press. Both
    // messages carry the row, which tells the controller which one was clicked.
    if (clickscreen == x->deleteclick)
        // The click area goes with the row: not while it is still answering.
        defer_low(x, fn_cast<method>(searchrow_dodelete), nullptr, 0, nullptr);
    else if (clickscreen == x->addclick && x->controller)
        object_method(x->controller, S("insertsearchrow"), x);
}

// The boxes belong to the controller's patcher, which removes them.
void searchrow_free(t_searchrow *) {}

void place(t_object *box, double x, double y, double w, double h)
{
    if (!box)
        return;
    const t_rect r{x, y, w, h};
    jbox_set_patching_rect(box, &r);
}

}

extern "C" void searchrow_initclass(void)
{
    // Further calls do nothing, so searchrow_new can call this for each row without any set-up
    // elsewhere.
    if (s_class)
        return;
    t_class *c = class_new("searchrow", nullptr, fn_cast<method>(searchrow_free), sizeof(t_searchrow), nullptr, 0);
    class_addmethod(c, fn_cast<method>(clickscreen_mousedown), "clickscreen_mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(clickscreen_mouseup), "clickscreen_mouseup", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}

t_searchrow *searchrow_new(t_object *controller)
{
    searchrow_initclass();
    auto *x = static_cast<t_searchrow *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // The controller has to be set before the boxes are made, because they go into its patcher.
    // The labels have no text yet and the controller is not told of a search; both are left to
    // searchrow_update.
    x->controller = controller;
    x->type = SEARCHROW_CLASS;
    searchrow_setvalue_any(x);
    searchrow_makeobjects(x);
    return x;
}

void searchrow_freeboxes(t_searchrow *x)
{
    // For a row that goes while its patcher stays, as searchrow_free leaves the boxes alone. Each
    // pointer is cleared, so a second call frees nothing and a later layout skips the boxes. A box
    // added to the row has to be added to this list too.
    for (t_object **box : {&x->criteriaclick, &x->criterialabel, &x->islabel, &x->valueclick, &x->valuelabel,
                           &x->deleteclick, &x->deleteicon, &x->addclick, &x->addicon, &x->separator,
                           &x->background}) {
        if (*box)
            object_free(*box);
        *box = nullptr;
    }
}

void searchrow_setvalue_any(t_searchrow *x)
{
    // A whole number of -1 marks any value. Real choices are symbols or objects, and value_text
    // shows whatever is neither as "Any".
    atom_setlong(&x->value, -1);
}

bool searchrow_isany(const t_searchrow *x)
{
    // The type is tested first, so that the number is read only from an atom that holds one.
    return atom_gettype(&x->value) == ATOM_LONG && atom_getlong(&x->value) == -1;
}

void searchrow_update(t_searchrow *x)
{
    // The controller is handed the row itself, so the type and value must be final before this
    // function is called.
    if (x->controller)
        object_method(x->controller, S("searchchanged"), x);
    set_truncated(x->criterialabel, type_name(x->type));
    set_truncated(x->valuelabel, value_text(x));
}

std::vector<double> searchrow_layout_widths(double width, bool version11)
{
    const double criteria = version11 ? 150 : 100;
    // Each item gives its starting, least and greatest width, in the order criterion, gap, "is",
    // gap, value, gap, delete, gap, add. searchrow_resized reads the result by these positions.
    // The wide range of the third gap takes up the spare room, which pushes the two icons to the
    // right.
    const double items[9][3] = {
        {criteria, criteria, 150}, {5, 5, 5}, {12, 12, 12}, {5, 5, 5}, {100, 50, 150},
        {25, 4, 32768},            {14, 14, 14}, {8, 8, 8}, {14, 14, 14},
    };
    juce::StretchableObjectResizer resizer;
    for (const auto &item : items)
        resizer.addItem(item[0], item[1], item[2]);
    // Leaves 5 at each end. The least widths add up to 212, or 262 with the wider criterion, so
    // below a row width of 222 or 272 the items no longer fit and run past the edge.
    resizer.resizeToFit(width - 10);
    std::vector<double> widths;
    for (int i = 0; i < 9; ++i)
        widths.push_back(resizer.getItemSize(i));
    return widths;
}

void searchrow_resized(t_searchrow *x, long index, double width)
{
    const std::vector<double> w = searchrow_layout_widths(width, zovwindow_dova11plus());
    // Rows are 30 high and counted from 0: row 2 starts at y 60 and its separator lies at 89.
    const double y = 30.0 * static_cast<double>(index);
    place(x->background, 0, y, width, 30);
    place(x->separator, 0, y + 29, width, 1);
    place(x->criterialabel, 5, y + 4, w[0], 20);
    place(x->criteriaclick, 5, y + 4, w[0], 20);
    place(x->islabel, 5 + w[0] + w[1], y + 4, w[2], 20);
    // With the starting widths and a criterion of 100 the value begins at 5 + 100 + 5 + 12 + 5 =
    // 127. The delete icon is then at 127 + 100 + 25 = 252 and the add icon at 274, ending at 288
    // in a row 293 wide.
    const double xv = 5 + w[0] + w[1] + w[2] + w[3];
    place(x->valuelabel, xv, y + 4, w[4], 20);
    place(x->valueclick, xv, y + 4, w[4], 20);
    const double xd = xv + w[4] + w[5];
    place(x->deleteicon, xd, y + 8, w[6], 14);
    // A click area gets the same rectangle as the label or icon it serves. If one of the two is
    // moved alone, clicks miss what is seen.
    place(x->deleteclick, xd, y + 8, w[6], 14);
    place(x->addicon, xd + w[6] + w[7], y + 8, w[8], 14);
    place(x->addclick, xd + w[6] + w[7], y + 8, w[8], 14);
}
