// The results list's box: its attributes, its messages and the requests it
// sends its controller. The rows themselves live in ResultsComponent.
#include "browsers/window/results.h"
#include "browsers/window/results_component.h"

#include "core/object/messages/dispatch.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace {

constexpr long k_box_flags = 67;

// Set as the last step of results_initclass, whose guard tests it; results_new allocates from it.
t_class *s_class = nullptr;

// The presets must be in place before box_finish, which is handed the creation arguments and would
// otherwise have its results overwritten.
void *results_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_results *>(zov_uiboxes::box_alloc(s_class, k_box_flags, argc, argv));
    if (!x)
        return nullptr;
    x->component = nullptr;
    x->controller = nullptr;
    x->selectors = nullptr;
    x->prefix = gensym("results");
    x->kind = gensym("");
    x->controllername = nullptr;
    x->multiselect = 0;
    x->indent = 5;
    zov_uiboxes::box_finish(x, argc, argv);
    // controllername is null until box_finish has run, so the lookup can't come earlier. The
    // binding is made once: a name that has no object yet leaves the box without a controller, and
    // its requests then give their presets.
    if (x->controllername && x->controllername->s_thing)
        x->controller = static_cast<t_object *>(x->controllername->s_thing);
    return x;
}

// The component may outlive the box, so its back pointer is cleared first; its methods test that
// pointer before asking the controller anything.
void results_free(t_results *x)
{
    if (x->component)
        x->component->box = nullptr;
    jbox_free(&x->box);
    if (x->selectors)
        object_free(x->selectors);
}

void results_newpatcherview(t_results *x, t_object *view)
{
    if (!view)
        return;
    auto *c = new ResultsComponent(x);
    c->setVisible(true);
    // From here on, messages to the box reach this component, even if an earlier view's component
    // still exists.
    x->component = c;
    // The view takes the component.
    object_method(view, _sym_setcontainedcomponent, x, static_cast<juce::Component *>(c));
}

// Accepts the view messages that need no work here.
void results_nothing(t_results *, t_object *)
{
}

// The notification goes out even when no view has been made.
void results_refresh(t_results *x)
{
    if (x->component)
        x->component->refresh();
    object_notify(x, gensym("results_refreshed"), nullptr);
}

void results_repaintrow(t_results *x, long row)
{
    if (x->component)
        x->component->repaintRow(static_cast<int>(row));
}

// The selector arrives already prefixed, so it is looked up as it is. The rectangle lives on this
// stack frame and is valid only during the call; without a component it is all zeros.
void results_popup(t_results *x, t_symbol *selector, long row)
{
    if (!x->controller || !selector || !zgetfn(x->controller, selector))
        return;
    t_rect screen{0, 0, 0, 0};
    if (x->component)
        screen = x->component->rowScreenRect(static_cast<int>(row));
    object_method(x->controller, selector, reinterpret_cast<void *>(row), &screen);
}

void results_setactivepreviewprogress(t_results *x, double progress)
{
    if (x->component)
        x->component->setActivePreviewProgress(progress);
}

// A negative row leaves no row active.
void results_setactivepreviewrow(t_results *x, long row, long playing)
{
    if (x->component)
        x->component->setActivePreviewRow(row, playing != 0);
}

void results_autopreview(t_results *x, long row)
{
    results_setactivepreviewrow(x, row, 1);
}

void results_int(t_results *x, long row)
{
    if (x->component)
        x->component->selectOnly(row);
}

// The box keeps no copy of the selection; it lives in the component's list box, so without a
// component there is none to report. An empty selection sets the count to 0 and leaves *av
// untouched.
t_zov_err selected_get(t_results *x, t_object *, long *ac, t_atom **av)
{
    std::vector<long> rows;
    if (x->component)
        rows = x->component->selectedRows();
    if (rows.empty()) {
        *ac = 0;
        return ERR_NONE;
    }
    char alloc = 0;
    if (atom_alloc_array(static_cast<long>(rows.size()), ac, av, &alloc))
        return -1;
    for (size_t i = 0; i < rows.size(); ++i)
        atom_setlong(*av + i, rows[i]);
    *ac = static_cast<long>(rows.size());
    return ERR_NONE;
}

// Without a component the rows are dropped, not kept for a later view.
t_zov_err selected_set(t_results *x, t_object *, long ac, t_atom *av)
{
    std::vector<long> rows;
    for (long i = 0; i < ac; ++i)
        rows.push_back(static_cast<long>(atom_getlong(av + i)));
    if (x->component)
        x->component->selectRows(rows);
    return ERR_NONE;
}

t_zov_err bgcolor_set(t_results *x, t_object *, long ac, t_atom *av)
{
    // Walks the colour as an array, so t_jrgba must keep its four doubles adjacent. Fewer than
    // four atoms leave the remaining components as they were.
    double *c = &x->bgcolor.red;
    for (long i = 0; i < ac && i < 4; ++i)
        c[i] = atom_getfloat(av + i);
    if (x->component)
        x->component->repaint();
    return ERR_NONE;
}

void results_notify(t_results *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    jbox_notify(&x->box, s, msg, sender, data);
}

}

namespace zov_browsers {

// With the prefix "results", "count" becomes "results_count". The result is stored under the bare
// name, so a prefix set later affects only names not asked for before. The text is cut at 255
// characters.
t_symbol *results_selector(t_results *x, const char *name)
{
    t_symbol *key = gensym(name);
    if (!x->selectors) {
        x->selectors = hashtab_new(0);
        hashtab_flags(x->selectors, CONTAINER_FLAG_DATA);
    }
    void *found = nullptr;
    if (hashtab_lookup(x->selectors, key, &found) == ERR_NONE && found)
        return static_cast<t_symbol *>(found);
    char text[256];
    std::snprintf(text, sizeof text, "%s_%s", x->prefix ? x->prefix->s_name : "", name);
    t_symbol *selector = gensym(text);
    hashtab_store(x->selectors, key, selector);
    return selector;
}

bool results_answers(t_results *x, const char *name)
{
    return x->controller && zgetfn(x->controller, results_selector(x, name));
}

// A negative row means the request takes no row, and the controller gets the answer pointer alone;
// otherwise the row comes first. The call is untyped, so this shape must match the controller's
// method exactly. A controller that writes nothing leaves the preset standing.
long results_asklong(t_results *x, const char *name, long preset, long row)
{
    long answer = preset;
    if (!results_answers(x, name))
        return answer;
    t_symbol *s = results_selector(x, name);
    if (row < 0)
        object_method(x->controller, s, &answer);
    else
        object_method(x->controller, s, reinterpret_cast<void *>(row), &answer);
    return answer;
}

bool results_askflag(t_results *x, const char *name)
{
    // The controller writes through a char pointer, so this must stay a char.
    char flag = 0;
    if (results_answers(x, name))
        object_method(x->controller, results_selector(x, name), x, &flag);
    return flag != 0;
}

// The text is copied before it is freed, so the caller never holds the controller's memory. The
// null pointers are the filename and info, which this caller doesn't want, so a controller must
// accept null there.
std::string results_itemtext(t_results *x, long row, bool selected)
{
    if (!results_answers(x, "getitem"))
        return {};
    char *text = nullptr;
    char mustfree = 0;
    object_method(x->controller, results_selector(x, "getitem"), reinterpret_cast<void *>(row),
                  reinterpret_cast<void *>(static_cast<long>(selected)), &text, nullptr, nullptr, &mustfree);
    std::string out = text ? text : "";
    if (text && mustfree)
        sysmem_freeptr(text);
    return out;
}

// Each position weighs a hundredth of the one before, so among letters the earlier ones decide:
// "BA" scores 0.02 against "BC" but 1 against "CA". Comparison stops at the shorter string, so
// missing or extra characters cost nothing.
double results_typescore(const std::string &typed, const std::string &name)
{
    double score = 0, weight = 1;
    for (size_t i = 0; i < typed.size() && i < name.size(); ++i) {
        const int d = static_cast<unsigned char>(typed[i]) - static_cast<unsigned char>(name[i]);
        score += (d < 0 ? -d : d) * weight;
        weight *= 0.01;
    }
    return score;
}

// Asks the controller for the text of every row on each call, so the cost grows with the list. The
// strict comparison keeps the first of equally good rows.
long results_typesearch(t_results *x, const std::string &typed)
{
    std::string upper = typed;
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char. It
    // works byte by byte, not on whole UTF-8 characters.
    for (char &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const long rows = results_asklong(x, "count", 0);
    long best = -1;
    // Far above any possible score (under 258), so the first row always replaces it.
    double bestscore = 10000000;
    for (long row = 0; row < rows; ++row) {
        std::string name = results_itemtext(x, row, false);
        for (char &c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const double score = results_typescore(upper, name);
        if (score < bestscore) {
            bestscore = score;
            best = row;
        }
    }
    return best;
}

}

void results_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("results", fn_cast<method>(results_new), fn_cast<method>(results_free),
                           sizeof(t_results), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, JBOX_FONTATTR);
    class_addmethod(c, fn_cast<method>(results_notify), "notify", ATOM_VARARGS, 0);
    for (const char *name : {"patcherview_vis", "patcherview_invis", "freepatcherview"})
        class_addmethod(c, fn_cast<method>(results_nothing), name, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(results_newpatcherview), "newpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(results_refresh), "refresh", 0);
    class_addmethod(c, fn_cast<method>(results_repaintrow), "repaintrow", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(results_popup), "popup", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(results_setactivepreviewprogress), "setactivepreviewprogress", ATOM_FLOAT,
                    0);
    class_addmethod(c, fn_cast<method>(results_setactivepreviewrow), "setactivepreviewrow", ATOM_LONG, ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(results_autopreview), "autopreview", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(results_int), "int", ATOM_LONG, 0);
    // These attributes have no accessors, so values go straight into the struct at the given
    // offset, and setting one repaints nothing.
    for (const auto &[name, offset] : {std::pair<const char *, size_t>{"prefix", offsetof(t_results, prefix)},
                                       {"kind", offsetof(t_results, kind)},
                                       {"controllername", offsetof(t_results, controllername)}})
        class_addattr(c, attr_offset_new(name, _sym_symbol, 0, nullptr, nullptr, static_cast<long>(offset)));
    // The attribute type must match the field's width, here a char. The value is read when a
    // view's component is built.
    class_addattr(c, attr_offset_new("multiselect", _sym_char, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_results, multiselect))));
    class_addattr(c, attr_offset_new("indent", _sym_long, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_results, indent))));
    // The setter is custom so that a new colour repaints the list.
    class_addattr(c, attr_offset_array_new("bgcolor", _sym_float64, 4, 0, nullptr, fn_cast<method>(bgcolor_set), 0,
                                           static_cast<long>(offsetof(t_results, bgcolor))));
    // No field backs this attribute, so it needs both accessors.
    class_addattr(c, attribute_new("selected", _sym_long, 0, fn_cast<method>(selected_get),
                                   fn_cast<method>(selected_set)));
    class_attr_addattr_parse(c, gensym("patching_rect"), "default", _sym_float64, 0, "0. 0. 100. 100.");
    class_register(_sym_box, c);
    s_class = c;
}
