// The Parameter Banks window of a hub: a locked patcher holding a tab box
// (Encoders, Buttons) and a "param_banks_windata" box whose grid shows one
// row per bank, its name and eight slots. Edits go back to the hub as a
// changed copy of the bank; the hub's bank model tells the window of each
// change. The rectangle and the tab are kept for the run.
#include "parameters/window/gui/param_banks_window.h"
#include "parameters/window/gui/param_window_common.h"
#include "parameters/window/param_banks_cells.h"
#include "ui/inspector/gui/tables/table_window.h"

#include "core/object/messages/dispatch.h"
#include "parameters/hub/param_hub.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jdataview.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/param_banks.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systemfont.h"
#include "zov/tokenizer.h"
#include "zov/utils.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace cells = param_banks_window_cells;

// The box of the grid. The jbox must stay the first member, because the window and the box code
// cast between the two.
struct t_param_banks_windata {
    t_jbox box;
    // Owned: made in windata_new and freed in windata_free. Null if the grid could not be made.
    t_jdataview *dv;
    t_jrgba brgba, frgba, selectcolor;
    double rowheight;
    // The window, set by window_new after the box has been created. Until then it is null, so
    // window_of may answer null.
    t_object *owner;
    // Set while an edit is being reported, so that a second one arriving in between is dropped.
    char busy;
    // 0 shows the encoder slots, 1 the button slots. The cell functions read this copy, so it has
    // to follow the window's mode.
    char mode;
};

// The window frees only its patcher, which holds the tab and the grid box. The other pointers are
// watched through notifications and set to null when their object goes away.
struct t_param_banks_window {
    t_object ob;
    t_object *patcher;
    t_object *view;
    t_object *gridbox;
    t_object *hub;
    t_object *tab;
    long mode;
};

namespace {

t_class *s_window_class = nullptr;
t_class *s_grid_class = nullptr;
// Position and size for the next window, overwritten when one closes.
t_rect s_rect{50, 100, 1050, 330};
// 0 for Encoders, 1 for Buttons, 2 when neither name was active at closing.
long s_tab = 0;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// A row reference is the bank pointer that was given to the grid, not a copy, so a bank must
// outlive its row.
auto *bank_of(t_rowref rr)
{
    return static_cast<t_param_bank_info *>(rr);
}

t_param_banks_windata *grid_box(t_param_banks_window *x)
{
    return reinterpret_cast<t_param_banks_windata *>(x->gridbox);
}

t_param_banks_window *window_of(t_param_banks_windata *x)
{
    return reinterpret_cast<t_param_banks_window *>(x->owner);
}

// Slots count from 1, so the names start at "param1". windata_getcellmenu recognises slot columns
// by this prefix.
t_symbol *slot_column(long n)
{
    char name[32];
    std::snprintf(name, sizeof name, "param%ld", n);
    return S(name);
}

void label_slots(t_param_banks_windata *x)
{
    // Heads the slot columns E1, E2 and so on for encoders, or B1, B2 for buttons. Runs at
    // creation and again at each change of tab.
    if (!x->dv)
        return;
    for (long n = 1; n <= PARAM_BANK_SLOTS; ++n) {
        char header[32];
        std::snprintf(header, sizeof header, "%s%ld", x->mode ? "B" : "E", n);
        if (t_jcolumn *col = jdataview_getnamedcolumn(x->dv, slot_column(n))) {
            jcolumn_setlabel(col, S(header));
            jcolumn_update(col, S("label"));
        }
    }
}

// The grid box.

void *windata_new(t_symbol *, long argc, t_atom *argv)
{
    // The box is only made from a dictionary, which the class flag set in
    // param_banks_window_initclass provides.
    if (!object_dictionaryarg(argc, argv))
        return nullptr;
    auto *x = static_cast<t_param_banks_windata *>(zov_uiboxes::box_alloc(s_grid_class, 71, argc, argv));
    if (!x)
        return nullptr;
    // The defaults come before attr_dictionary_process, so that values in the dictionary replace
    // them. Set afterwards, they would undo the row height, colour and mode that window_new
    // passes.
    x->dv = nullptr;
    x->brgba = {1, 1, 1, 1};
    x->frgba = {0.95, 0.95, 0.95, 1};
    x->selectcolor = {0.57, 0.54, 0.31, 1};
    x->rowheight = 18;
    x->owner = nullptr;
    x->busy = 0;
    x->mode = 0;
    attr_dictionary_process(x, object_dictionaryarg(argc, argv));
    t_jdataview *dv = param_window_gui::new_grid(x);
    x->dv = dv;
    if (dv) {
        // Column 0 is the bank's name, the others are its slots. The slot headers stay blank here
        // and are filled by label_slots, which knows the mode.
        for (long n = 0; n <= PARAM_BANK_SLOTS; ++n) {
            t_jcolumn *col = jdataview_addcolumn(dv, n ? slot_column(n) : S("bankname"), nullptr, 1);
            if (!col)
                continue;
            jcolumn_setlabel(col, S(n ? "" : "Name"));
            // The grid calls the box back by these message names, so they must match those
            // registered in param_banks_window_initclass.
            jcolumn_setrowcomponentmsg(col, S("banks_rowcomponent"));
            jcolumn_setvaluemsg(col, S("banks_setvalue"), nullptr, nullptr);
            jcolumn_setcelltextcolormsg(col, S("getcelltextcolor"));
            jcolumn_setwidth(col, 100);
            jcolumn_setsortable(col, 1);
            jcolumn_setdraggable(col, 0);
        }
        label_slots(x);
    }
    // Comes last, when the grid and all fields are in place.
    jbox_ready(&x->box);
    return x;
}

void windata_free(t_param_banks_windata *x)
{
    if (x->dv) {
        // Detached before it is freed, so the box is not notified about a grid it is releasing
        // itself.
        object_detach_byptr(x, x->dv);
        object_free(x->dv);
        x->dv = nullptr;
    }
    jbox_free(&x->box);
}

void windata_getcelltext(t_param_banks_windata *x, t_symbol *col, t_rowref rr, char *text, long maxlen)
{
    // A text longer than the grid's buffer is cut to fit and still terminated.
    if (text && maxlen > 0 && col)
        std::snprintf(text, static_cast<size_t>(maxlen), "%s", cells::cell_text(bank_of(rr), col->s_name, x->mode).c_str());
}

void windata_getcellvalue(t_param_banks_windata *x, t_symbol *col, t_rowref rr, long *argc, t_atom *argv)
{
    // The caller gives the room in argc; one atom is enough, and the count is set to 1 on return.
    if (!argc || !argv || *argc < 1 || !col)
        return;
    t_jcolumn *c = x->dv ? jdataview_getnamedcolumn(x->dv, col) : nullptr;
    argv[0] = cells::cell_value(bank_of(rr), col->s_name, c && jcolumn_getnumeric(c), x->mode);
    *argc = 1;
}

void windata_getcellmenu(t_param_banks_windata *x, t_symbol *col, t_rowref, long *argc, t_atom *argv,
                         char **enabled, long *)
{
    // Only slot columns offer a menu; the bank name is typed.
    if (!argc || !col || std::strncmp(col->s_name, "param", 5) != 0)
        return;
    t_param_banks_window *w = window_of(x);
    const std::vector<std::string> items = cells::slot_menu(w ? w->hub : nullptr);
    // On entry argc is the room in argv, on return the number of items written. With 40 items and
    // room for 32, the first 32 are given; without argv the room is 0 and the answer is 0 items.
    const long room = argv ? *argc : 0;
    const long n = static_cast<long>(items.size()) < room ? static_cast<long>(items.size()) : room;
    for (long i = 0; i < n; ++i)
        atom_setsym(argv + i, S(items[static_cast<size_t>(i)].c_str()));
    *argc = n;
    // The caller frees the flags.
    if (enabled && n > 0 && (*enabled = static_cast<char *>(sysmem_newptr(n))))
        std::memset(*enabled, 1, static_cast<size_t>(n));
}

long windata_getcelleditable(t_param_banks_windata *, t_symbol *, t_rowref)
{
    return 1;
}

void windata_getcelltextcolor(t_param_banks_windata *, t_symbol *, t_rowref rr, t_jrgba *c)
{
    // Placeholder banks are greyed; for the others the colour that the grid passed in is left
    // alone.
    if (c && bank_of(rr) && bank_of(rr)->placeholder)
        jcolor_getcolor(S("inspector_disabled_text"), c, nullptr);
}

void *windata_getrowobject(t_param_banks_windata *, t_rowref rr)
{
    return rr;
}

void windata_rowcomponent(t_param_banks_windata *, t_symbol *col, t_rowref, long *kind, long *options, t_symbol **)
{
    // The name is edited as text, a slot is chosen from the menu that windata_getcellmenu fills.
    const bool name = col == S("bankname");
    if (kind)
        *kind = name ? JCOLUMN_COMPONENT_TEXTEDITOR : JCOLUMN_COMPONENT_MENU;
    if (options)
        *options = 0;
}

void windata_setvalue(t_param_banks_windata *x, t_symbol *col, t_rowref rr, long argc, t_atom *argv)
{
    // The bank in the row is not changed here. The edit goes into this copy, which lives on the
    // stack, so a listener must take what it needs during the notification.
    t_param_bank_info copy{};
    if (!bank_of(rr) || x->busy || !col || !cells::edited(bank_of(rr), col->s_name, x->mode, argc, argv, &copy))
        return;
    x->busy = 1;
    // Goes to the objects attached to this box, among them the window, whose window_notify passes
    // it on. No notice is sent when cells::edited reports no change.
    object_notify(x, S("bankschanged"), &copy);
    x->busy = 0;
}

void invalidate_toolbar(t_param_banks_windata *x)
{
    // The selection may change before the owner is set or after the view has gone, hence both
    // tests. The toolbar is redrawn because the state of "removebank" depends on the selection.
    t_param_banks_window *w = window_of(x);
    if (w && w->view)
        object_method(w->view, S("invalidatetoolbar"));
}

void windata_selectedrow(t_param_banks_windata *x, t_rowref)
{
    invalidate_toolbar(x);
}

void windata_unselected(t_param_banks_windata *x)
{
    invalidate_toolbar(x);
}

void *windata_notify(t_param_banks_windata *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    if (msg == _sym_free && sender && sender == x->dv) {
        object_detach_byptr(x, sender);
        return nullptr;
    }
    return jbox_notify(&x->box, s, msg, sender, data);
}

// The window.

void make_patcher(t_param_banks_window *x)
{
    // The name in the title is that of the hub's patcher, or else that of its device, or else
    // "[unknown]".
    t_object *hubpatcher = x->hub ? static_cast<t_object *>(object_method(x->hub, S("getowner"))) : nullptr;
    t_symbol *name = hubpatcher ? object_attr_getsym(hubpatcher, S("name")) : nullptr;
    if (!name || !*name->s_name) {
        t_object *device = x->hub ? reinterpret_cast<t_param_hub *>(x->hub)->plug_device : nullptr;
        name = device ? object_attr_getsym(device, S("name")) : nullptr;
    }
    if (!name || !*name->s_name)
        name = S("[unknown]");
    char title[256];
    // The quotes are put round the pattern before the name is filled in, so the finished title,
    // spaces included, reads as one value in the attribute text below.
    std::snprintf(title, sizeof title, mayquote(str_tr("Parameter Banks in %s")), name->s_name);
    // White is used if the theme colour cannot be read.
    t_jrgba bg{1, 1, 1, 1};
    jcolor_getcolor(S("inspector_background"), &bg, nullptr);
    char text[512];
    std::snprintf(text, sizeof text,
                  "@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @noedit 1 "
                  "@toolbarid %s",
                  s_rect.x, s_rect.y, s_rect.width, s_rect.height, title, bg.red, bg.green, bg.blue, bg.alpha,
                  mayquote("parameterbankswindow"));
    x->patcher = param_window_gui::make_patcher(text);
}

void make_tab(t_param_banks_window *x)
{
    // A hub without button support gets the Encoders tab alone, and an empty annotation, since
    // there is nothing to switch.
    const bool buttons = x->hub && dova_has_buttonsupport(x->hub);
    std::string tabs = mayquote("Encoders");
    if (buttons)
        tabs += std::string(" ") + mayquote("Buttons");
    std::string text = "@zovclass tab @patching_rect 0. 0. " + std::to_string(s_rect.width) +
                       " 30. @fontsize 11.6 @fontname " + mayquote(systemfontname()) +
                       " @fontface 1 @tabs " + tabs +
                       " @mode 1 @valign 1 @segmented 1 @colorselectedtext 1 @annotation_name " +
                       mayquote(str_tr("View Selector")) + " @annotation " +
                       (buttons ? std::string(mayquote(str_tr("Switch the view between Encoders and Buttons")))
                                : std::string("\"\""));
    x->tab = newobject_sprintf(x->patcher, "%s", text.c_str());
    // The window goes on without a tab; later uses test for null or pass it on as it is.
    if (!x->tab)
        return;
    jcolor_linkcolor(x->tab, S("toolbar_enabled_off"), S("tabcolor"));
    jcolor_linkcolor(x->tab, S("inspector_tab"), S("htabcolor"));
    // Brings the tab's attribute changes to window_notify, which is how a click on a tab reaches
    // the grid.
    object_attach_byptr_register(&x->ob, x->tab, _sym_nobox);
}

void *window_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_param_banks_window *>(object_alloc(s_window_class));
    if (!x)
        return nullptr;
    // Cleared before anything is made, since window_free looks at each of them even if creation
    // stops halfway.
    x->patcher = x->view = x->gridbox = x->tab = nullptr;
    x->hub = argc > 0 && atom_gettype(argv) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
    x->mode = s_tab;
    make_patcher(x);
    // The object is still returned, but without parts; grid_of then answers null and the row
    // messages do nothing.
    if (!x->patcher)
        return x;
    object_attach_byptr_register(&x->ob, x->patcher, _sym_nobox);
    make_tab(x);
    // The remembered tab may not exist for this hub, so the mode actually chosen is taken over. A
    // negative answer keeps the remembered one.
    const long mode = param_banks_window_setactivetabidx(x->tab, x->mode, x->hub && dova_has_buttonsupport(x->hub));
    if (mode >= 0)
        x->mode = mode;
    // The mode goes in with the creation text, so windata_new labels the columns correctly from
    // the start. The box begins at 30, just below the tab, and its height is reduced by the same
    // amount.
    x->gridbox = newobject_sprintf(x->patcher,
                                   "@zovclass param_banks_windata @patching_rect 0. 30. %.6f %.6f @fontname Arial "
                                   "@fontsize 12 @rowheight 18 @selectcolor 0.57 0.54 0.31 1 @mode %d",
                                   s_rect.width, s_rect.height - 30, x->mode ? 1 : 0);
    if (x->gridbox)
        object_attach_byptr_register(&x->ob, x->gridbox, _sym_nobox);
    object_method(x->patcher, _sym_vis);
    // Asked for after the patcher has been made visible, since a patcher that is not shown may
    // have no view yet.
    x->view = jpatcher_get_firstview(x->patcher);
    // From here on the box can reach the window, and through it the hub for its slot menus.
    if (x->gridbox)
        grid_box(x)->owner = &x->ob;
    if (x->view) {
        object_attr_setobj(x->view, S("owner"), &x->ob);
        object_attach_byptr_register(&x->ob, x->view, _sym_nobox);
    }
    if (x->hub)
        object_attach_byptr_register(&x->ob, x->hub, _sym_nobox);
    return x;
}

void window_free(t_param_banks_window *x)
{
    // All parts are detached before the patcher is freed. Freeing it also frees the tab and the
    // grid box, and their notices would otherwise arrive at a window that is itself being freed.
    for (t_object *part : {x->gridbox, x->view, x->tab, x->hub})
        if (part)
            object_detach_byptr(x, part);
    // Cleared only if the view still names this window.
    if (x->view && object_attr_getobj(x->view, S("owner")) == &x->ob)
        object_attr_setobj(x->view, S("owner"), nullptr);
    if (t_object *p = x->patcher) {
        // Set to null before the patcher is freed, so no code running meanwhile finds the old
        // pointer. After closed() it is null already and this block is skipped.
        x->patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
}

t_jdataview *grid_of(t_param_banks_window *x)
{
    return x->gridbox ? grid_box(x)->dv : nullptr;
}

void window_clear(t_param_banks_window *x)
{
    if (t_jdataview *dv = grid_of(x))
        jdataview_clear(dv);
}

void window_addsomerows(t_param_banks_window *x, t_linklist *list)
{
    t_jdataview *dv = grid_of(x);
    if (!dv)
        return;
    // The list replaces the rows; a null or empty list leaves the grid empty. Null entries are
    // passed over.
    jdataview_clear(dv);
    const t_atom_long n = list ? linklist_getsize(list) : 0;
    for (t_atom_long i = 0; i < n; ++i)
        if (void *b = linklist_getindex(list, static_cast<long>(i)))
            jdataview_addrow(dv, b);
}

void window_newbank(t_param_banks_window *x, long index, t_param_bank_info *bank)
{
    if (t_jdataview *dv = grid_of(x); dv && bank)
        jdataview_insertrow(dv, index, bank);
}

void window_deletebank(t_param_banks_window *x, long index)
{
    t_jdataview *dv = grid_of(x);
    if (!dv)
        return;
    // Checked against the rows really shown, so an index the grid does not have changes nothing.
    const long n = jdataview_getnumrows(dv);
    if (index < 0 || index >= n)
        return;
    // The last remaining row is removed by clearing the grid.
    if (n == 1) {
        jdataview_clear(dv);
        return;
    }
    // The index counts within the first section and has to be turned into a row reference before
    // the deletion.
    if (t_rowref rr = jdataview_id2row(dv, jdataview_getnthsection(dv, 0), index))
        jdataview_deleterow(dv, rr);
}

void window_editbank(t_param_banks_window *x, long index, t_param_bank_info *bank)
{
    // Replaces the row, so that it refers to the bank passed in. For index 2, row 2 goes, the
    // later rows move up, and the bank is inserted at 2 again.
    window_deletebank(x, index);
    window_newbank(x, index, bank);
}

void closed(t_param_banks_window *x)
{
    // Runs while the patcher is being freed. The rectangle and the tab are read first, as long as
    // the window still holds them.
    if (x->view)
        patcherview_get_rect(x->view, &s_rect);
    if (x->hub && dova_has_buttonsupport(x->hub)) {
        t_symbol *active = x->tab ? object_attr_getsym(x->tab, S("activetabname")) : nullptr;
        // The names are compared as symbols, with the same spelling that make_tab uses. A missing
        // tab gives 2.
        s_tab = active == S("Encoders") ? 0 : active == S("Buttons") ? 1 : 2;
    } else {
        s_tab = 0;
    }
    // The patcher is already on its way out: detaching and clearing it keeps window_free from
    // freeing it a second time.
    object_detach_byptr(x, x->patcher);
    x->patcher = nullptr;
    object_free(x);
}

void *window_notify(t_param_banks_window *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    // An edit reported by the grid box is passed on to the window's own listeners, with the same
    // temporary copy.
    if (msg == S("bankschanged")) {
        object_notify(x, msg, data);
        return nullptr;
    }
    if (!sender)
        return nullptr;
    if (msg == _sym_free) {
        // Losing the patcher or the hub ends the window; losing another part only clears its
        // pointer. In the first two cases x is freed on return, so nothing below may touch it, and
        // the function leaves at once.
        if (sender == x->patcher) {
            closed(x);
        } else if (sender == x->hub) {
            // Cleared first, so window_free does not try to detach from a hub that is going away.
            object_detach_byptr(x, x->hub);
            x->hub = nullptr;
            object_free(x);
        } else if (sender == x->view) {
            x->view = nullptr;
        } else if (sender == x->gridbox) {
            x->gridbox = nullptr;
        } else if (sender == x->tab) {
            x->tab = nullptr;
        }
        return nullptr;
    }
    // The data is the attribute that changed; only a change of the active tab matters here.
    if (msg == _sym_attr_modified && sender == x->tab && data &&
        static_cast<t_symbol *>(object_method(data, _sym_getname)) == S("activetab")) {
        x->mode = object_attr_getlong(x->tab, S("activetab")) ? 1 : 0;
        // The notice can come while window_new is still choosing the tab, before the grid box
        // exists; then only the window's mode changes. Otherwise the box gets the mode before the
        // labels and cells are redrawn, as both read it from there.
        if (t_param_banks_windata *g = grid_box(x)) {
            g->mode = static_cast<char>(x->mode);
            label_slots(g);
            if (g->dv)
                jdataview_redrawcolumn(g->dv, nullptr);
        }
    }
    return nullptr;
}

// The selected rows' banks, in selection order.
std::vector<t_param_bank_info *> selected(t_param_banks_window *x)
{
    std::vector<t_param_bank_info *> out;
    t_jdataview *dv = grid_of(x);
    const long n = dv ? jdataview_selectedrowcount(dv) : 0;
    // The array is allocated for the caller and freed below; the banks its entries point to are
    // not.
    t_rowref *rows = n > 0 ? jdataview_getselectedrows(dv) : nullptr;
    for (long i = 0; rows && i < n; ++i)
        out.push_back(bank_of(rows[i]));
    sysmem_freeptr(rows);
    return out;
}

long always(t_param_banks_window *, t_symbol *)
{
    return 1;
}

long has_selection(t_param_banks_window *x, t_symbol *)
{
    t_jdataview *dv = grid_of(x);
    return dv && jdataview_has_selection(dv) ? 1 : 0;
}

t_object *hub_view(t_param_banks_window *x)
{
    t_object *p = x->hub ? static_cast<t_object *>(object_method(x->hub, S("getowner"))) : nullptr;
    // The hub's owner need not be a patcher, and only a patcher has a view to ask.
    return p && object_classname(p) == S("jpatcher") ? jpatcher_get_firstview(p) : nullptr;
}

long view_enabled(t_param_banks_window *x, t_symbol *cmd)
{
    t_object *v = hub_view(x);
    // Undo and redo belong to the hub's patcher, so its view decides whether they are available.
    return v && object_commandenabled(v, cmd) ? 1 : 0;
}

long addbank(t_param_banks_window *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (!x->hub)
        return 0;
    const std::vector<t_param_bank_info *> sel = selected(x);
    // The new bank goes after the first selected one: with bank 2 selected the index is 3. Without
    // a selection -1 is passed. The grid is not touched here; its row comes with the "newbank"
    // message.
    const long index = sel.empty() || !sel.front() ? -1 : sel.front()->index + 1;
    param_banks_newbank(x->hub, nullptr, index, S(""), 0, nullptr);
    return 0;
}

long removebank(t_param_banks_window *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (!x->hub)
        return 0;
    // The numbers are collected before the first deletion, because a deletion can change the rows
    // and banks that the selection points to.
    std::vector<long> indices;
    for (t_param_bank_info *b : selected(x))
        if (b)
            indices.push_back(b->index);
    for (long index : indices)
        param_banks_deletebank(x->hub, nullptr, index);
    return 0;
}

long forward_view(t_param_banks_window *x, t_symbol *cmd, long ac, t_atom *av, t_atom *)
{
    // Passes the command on under its own name, so one function serves both undo and redo.
    if (t_object *v = hub_view(x))
        object_method_typed(v, cmd, ac, av, nullptr);
    return 0;
}

} // namespace

extern "C" {

void param_banks_window_initclass(void)
{
    using messages_of = param_window_gui::window_messages<t_param_banks_window>;
    using viewer = table_window::viewer_methods<t_param_banks_windata>;
    // The window class is stored last, so this test means that both classes are registered.
    if (s_window_class)
        return;
    t_class *g = class_new("param_banks_windata", fn_cast<method>(windata_new), fn_cast<method>(windata_free),
                           sizeof(t_param_banks_windata), nullptr, ATOM_VARARGS, 0);
    // Makes the box receive its creation arguments as a dictionary, without which windata_new
    // returns null.
    g->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(g, 8192);
    // The grid and its columns call these by name. The three column messages,
    // "banks_rowcomponent", "banks_setvalue" and "getcelltextcolor", are the ones that windata_new
    // sets.
    const struct {
        method m;
        const char *name;
    } grid_messages[] = {
        {fn_cast<method>(&viewer::newpatcherview), "newpatcherview"},
        {fn_cast<method>(&viewer::freepatcherview), "freepatcherview"},
        {fn_cast<method>(&viewer::containersizechange), "containersizechange"},
        {fn_cast<method>(windata_notify), "notify"},
        {fn_cast<method>(&viewer::paint), "paint"},
        {fn_cast<method>(windata_getcelltext), "getcelltext"},
        {fn_cast<method>(windata_getcellmenu), "getcellmenu"},
        {fn_cast<method>(windata_getcellvalue), "getcellvalue"},
        {fn_cast<method>(windata_getcelleditable), "getcelleditable"},
        {fn_cast<method>(windata_getcelltextcolor), "getcelltextcolor"},
        {fn_cast<method>(windata_getrowobject), "getrowobject"},
        {fn_cast<method>(windata_rowcomponent), "banks_rowcomponent"},
        {fn_cast<method>(windata_setvalue), "banks_setvalue"},
        {fn_cast<method>(windata_selectedrow), "selectedrow"},
        {fn_cast<method>(windata_unselected), "unselected"},
    };
    for (const auto &m : grid_messages)
        class_addmethod(g, m.m, m.name, ATOM_PRIVATE, 0);
    param_window_gui::add_grid_attributes<t_param_banks_windata>(g);
    // Has to be an attribute so that the "@mode" in window_new's creation text reaches the field.
    class_addattr(g, attr_offset_new("mode", _sym_char, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_param_banks_windata, mode))));
    // Registered as a box, so newobject_sprintf can place it in a patcher; the window class below
    // is not a box.
    class_register(_sym_box, g);
    s_grid_class = g;

    t_class *c = class_new("param_banks_window", fn_cast<method>(window_new), fn_cast<method>(window_free),
                           sizeof(t_param_banks_window), nullptr, ATOM_VARARGS, 0);
    // The row messages are how the bank model keeps the grid in step; "notify" brings in edits,
    // tab changes and freed parts.
    const struct {
        method m;
        const char *name;
    } messages[] = {
        {fn_cast<method>(window_addsomerows), "addsomerows"}, {fn_cast<method>(window_clear), "clear"},
        {fn_cast<method>(window_newbank), "newbank"},         {fn_cast<method>(window_deletebank), "deletebank"},
        {fn_cast<method>(window_editbank), "editbank"},       {fn_cast<method>(window_notify), "notify"},
        {fn_cast<method>(&messages_of::getviewer), "getviewer"},
        {fn_cast<method>(&messages_of::getpatcherview), "getpatcherview"},
        {fn_cast<method>(&messages_of::updatecommand), "updatecommand"},
    };
    for (const auto &m : messages)
        class_addmethod(c, m.m, m.name, ATOM_PRIVATE, 0);
    // The first function carries out the command and the second tells whether it is available:
    // adding is always offered, removing needs a selection.
    class_addcommand(c, fn_cast<method>(addbank), fn_cast<method>(always), nullptr, "addbank");
    class_addcommand(c, fn_cast<method>(removebank), fn_cast<method>(has_selection), nullptr, "removebank");
    class_addcommand(c, fn_cast<method>(forward_view), fn_cast<method>(view_enabled), nullptr, "undo");
    class_addcommand(c, fn_cast<method>(forward_view), fn_cast<method>(view_enabled), nullptr, "redo");
    class_register(_sym_nobox, c);
    s_window_class = c;
}

}
