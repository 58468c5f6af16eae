// What the Watchpoints window's grid shows of each watchpoint: its texts,
// its action, its menus and the coloured number of its id.
#include "ui/watchpoints/tapwindow.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/message_debug.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systemfont.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>

namespace {

using tapwindow::tap_of;

// An entry's position in the table is its menu index, and flags is the value stored in the
// watchpoint.
struct action_spec {
    const char *name;
    long flags;
};

// Index and flags agree up to 3 but not at the end, where index 4 stands for flags 5, so
// conversions have to go through action_index and action_flags.
constexpr action_spec actions[] = {{"none", 0}, {"watch", 1}, {"break", 2}, {"break/watch", 3}, {"print", 5}};
constexpr long action_count = sizeof actions / sizeof actions[0];

// The row menu of the number column, by item index.
enum row_item { item_remove, item_show, item_reset, item_separator, item_history, item_clear, item_open };
// Relies on item_open being last. tapviewer_number_setvalue switches on these positions as plain
// numbers, so a reordered or inserted item must be changed there too, and in the two arrays of
// tapviewer_getcellmenu.
constexpr long row_item_count = item_open + 1;

// Components run from 0 to 255; set_colour divides them down to the 0 to 1 range.
struct rgb {
    double r, g, b;
};
constexpr rgb print_colour{95, 173, 210}, watch_colour{235, 161, 88}, break_colour{221, 70, 82},
    none_colour{204, 219, 204};

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Joins atoms into one text. With size 0 and a null pointer atom_gettext allocates the buffer
// itself, so the text is copied out before the buffer is freed. No atoms or a failed conversion
// give an empty string.
std::string atoms_text(long ac, const t_atom *av)
{
    long size = 0;
    char *text = nullptr;
    std::string out;
    if (ac > 0 && av && atom_gettext(ac, av, &size, &text, 0) == ERR_NONE && text)
        out = text;
    sysmem_freeptr(text);
    return out;
}

// Asks through the attribute, with a null pointer so that the getter allocates the atoms; they are
// ours to free once they have been turned into text.
std::string lastmessage_text(t_wiretap *tap)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::string out;
    if (object_attr_getvalueof(tap, S("lastmessage"), &ac, &av) == ERR_NONE)
        out = atoms_text(ac, av);
    sysmem_freeptr(av);
    return out;
}

// A patcher loading has no name yet when its watchpoints' rows are made:
// the row keeps the title it was given only until the patcher has one.
t_symbol *patcher_title(t_tapdisplay *row)
{
    // The title is read again on each call, so a renamed patcher shows its new name. When the
    // patcher is null or its title empty, the last title kept in the row is returned.
    t_symbol *now = row->tap->w_patcher ? jpatcher_get_title(row->tap->w_patcher) : nullptr;
    if (now && *now->s_name)
        row->title = now;
    return row->title;
}

// Writes at most maxlen bytes, terminator included, so long texts are cut. Columns are compared by
// pointer, which works because gensym gives one symbol per name. The "number" and "action" columns
// leave the buffer untouched.
void tapviewer_getcelltext(t_tapviewer *, t_symbol *col, t_rowref rr, char *text, long maxlen)
{
    t_wiretap *tap = tap_of(rr);
    if (!tap || !col || !text || maxlen <= 0)
        return;
    const auto size = static_cast<size_t>(maxlen);
    if (col == S("classname"))
        std::snprintf(text, size, "%s", tap->w_srcclass ? tap->w_srcclass->s_name : "");
    else if (col == S("value"))
        std::snprintf(text, size, "%s", lastmessage_text(tap).c_str());
    else if (col == S("patchername"))
        std::snprintf(text, size, "%s", patcher_title(static_cast<t_tapdisplay *>(rr))->s_name);
    else if (col == S("count"))
        std::snprintf(text, size, "%ld", static_cast<long>(tap->w_count));
    else if (col == S("history"))
        std::snprintf(text, size, "%s", tapwindow::history_cell_text(tap->w_history).c_str());
}

// Answers for the action column alone, with the menu index and not the flags: a "print"
// watchpoint, flags 5, gives 4. In other cases argc and argv stay as they came.
void tapviewer_getcellvalue(t_tapviewer *, t_symbol *col, t_rowref rr, long *argc, t_atom *argv)
{
    t_wiretap *tap = tap_of(rr);
    if (!argc || !argv || *argc < 1 || !tap || col != S("action"))
        return;
    atom_setlong(argv, tapwindow::action_index(tap->w_flags));
    *argc = 1;
}

// On entry argc holds the room in argv, on return the number of items written: room for 4 of 7
// items gives the first 4.
void fill_menu(const char *const *items, const char *enabled, long n, long *argc, t_atom *argv, char **flags)
{
    const long room = *argc < n ? *argc : n;
    // The "-" of a separator is kept as it is, while the other items are looked up for
    // translation.
    for (long i = 0; i < room; ++i)
        atom_setsym(argv + i, std::strcmp(items[i], "-") ? gensym_tr(items[i]) : S("-"));
    *argc = room;
    // The caller frees the flags.
    if (flags && room > 0 && (*flags = static_cast<char *>(sysmem_newptr(room))))
        std::memcpy(*flags, enabled, static_cast<size_t>(room));
}

// The item and flag arrays are locals, which is enough because fill_menu turns the names into
// symbols and copies the flags before it returns.
void tapviewer_getcellmenu(t_tapviewer *, t_symbol *col, t_rowref rr, long *argc, t_atom *argv, char **enabled,
                           long *current)
{
    t_wiretap *tap = tap_of(rr);
    if (!argc || !argv || !tap)
        return;
    if (col == S("number")) {
        // One stored message is enough to clear or open the history, although the history cell
        // stays empty until there are two.
        const bool held = tap->w_history && tap->w_history->h_count > 0;
        const char *items[row_item_count] = {"Remove Watchpoint", "Show in Patcher", "Reset Count", "-",
                                             tap->w_historyon ? "Disable History" : "Enable History",
                                             "Clear History", "Open History in Text Window"};
        // One flag per item, in the same order as items. Removal is disabled while
        // msg_debug_intraceloop() holds, and the separator cannot be chosen.
        const char flags[row_item_count] = {static_cast<char>(msg_debug_intraceloop() ? 0 : 1), 1, 1, 0, 1,
                                            static_cast<char>(held), static_cast<char>(held)};
        fill_menu(items, flags, row_item_count, argc, argv, enabled);
        // This menu holds commands, not a state, so no item is marked as current.
        if (current)
            *current = -1;
    } else if (col == S("action")) {
        const char *items[action_count];
        char flags[action_count];
        for (long i = 0; i < action_count; ++i) {
            items[i] = actions[i].name;
            flags[i] = 1;
        }
        fill_menu(items, flags, action_count, argc, argv, enabled);
        if (current)
            *current = tapwindow::action_index(tap->w_flags);
    } else {
        *argc = 0;
    }
}

void menu_component(long *kind, long *options, long value)
{
    if (kind)
        *kind = JCOLUMN_COMPONENT_MENU;
    if (options)
        *options = value;
}

// A menu of item indexes, drawn by the column's own paint.
void tapviewer_number_rowcomponent(t_tapviewer *, t_symbol *, t_rowref, long *kind, long *options, t_symbol **)
{
    menu_component(kind, options, 13);
}

void tapviewer_action_rowcomponent(t_tapviewer *, t_symbol *, t_rowref, long *kind, long *options, t_symbol **)
{
    menu_component(kind, options, 9);
}

void set_colour(t_jgraphics *g, const rgb &c, double alpha)
{
    jgraphics_set_source_rgba(g, c.r / 255, c.g / 255, c.b / 255, alpha);
}

// Paints a disc whose colour tells the action, with the id on top. Watch is tested first: with
// print it takes the print colour, without it the watch colour. Break decides only when watch is
// absent.
void tapviewer_number_paint(t_tapviewer *, t_object *pv, t_symbol *, t_rowref rr, long, long, double width,
                            double height)
{
    t_wiretap *tap = tap_of(rr);
    t_jgraphics *g = pv ? patcherview_get_jgraphics(pv) : nullptr;
    if (!tap || !g)
        return;
    const long flags = tap->w_flags;
    const rgb &colour = (flags & WIRETAP_WATCH) ? ((flags & WIRETAP_PRINT) ? print_colour : watch_colour)
                        : (flags & WIRETAP_BREAK) ? break_colour
                                                  : none_colour;
    const double cx = width / 2, cy = height / 2;
    set_colour(g, colour, 1);
    // The ellipse takes its left, top, width and height, so half of 16 is subtracted to centre it:
    // in a cell 22 wide, cx is 11 and the disc runs from 3 to 19.
    jgraphics_ellipse(g, cx - 8, cy - 8, 16, 16);
    jgraphics_fill(g);
    // Break together with watch shows as a smaller dot in the break colour on the watch disc. The
    // test is for equality, so a further flag leaves the dot out.
    if (flags == (WIRETAP_WATCH | WIRETAP_BREAK)) {
        // The dot is opaque while tracing is on and paler otherwise. A relaxed load will do, as
        // the value decides nothing but this alpha.
        set_colour(g, break_colour, g_zov_trace.load(std::memory_order_relaxed) ? 1 : 0.68);
        jgraphics_ellipse(g, cx - 4.5, cy - 4.5, 9, 9);
        jgraphics_fill(g);
    }
    // Large enough for any 64-bit number: at most 20 characters and the terminator.
    char id[32];
    std::snprintf(id, sizeof id, "%ld", static_cast<long>(tap->w_id));
    // A transparent background keeps the text layout from covering the disc.
    const t_jrgba clear{0, 0, 0, 0};
    t_jtextlayout *layout = jtextlayout_withbgcolor(g, &clear);
    t_jfont *font =
        jfont_create(systemfontsym()->s_name, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 11.5);
    if (layout && font) {
        jtextlayout_set(layout, id, font, 0, 0, width, height, JGRAPHICS_TEXT_JUSTIFICATION_CENTERED,
                        JGRAPHICS_TEXTLAYOUT_NOWRAP);
        // White reads well on the strong colours; the pale disc of "none" needs black.
        const t_jrgba text = flags ? t_jrgba{1, 1, 1, 1} : t_jrgba{0, 0, 0, 1};
        jtextlayout_settextcolor(layout, &text);
        jtextlayout_draw(layout, g);
    }
    // Either of the two may have failed on its own, so each is released by its own test.
    if (font)
        jfont_destroy(font);
    if (layout)
        jtextlayout_destroy(layout);
}

} // namespace

namespace tapwindow {

// Flags that match no entry give 0 and so show as "none", which is why the search can start at 1.
// Flags 5 give 4, while flags 4 are not in the table and give 0.
long action_index(long flags)
{
    for (long i = 1; i < action_count; ++i)
        if (actions[i].flags == flags)
            return i;
    return 0;
}

// No entry has negative flags, so -1 cannot be mistaken for an action.
long action_flags(long index)
{
    return index >= 0 && index < action_count ? actions[index].flags : -1;
}

// The ring's oldest atom is at h_start and its newest at h_start + h_count - 1, modulo the
// capacity. With start 3, count 5 and capacity 5 the newest is at slot 2, and slots 1, 0 and 4 are
// picked.
std::string history_cell_text(const t_history *h)
{
    // Fewer than two entries means nothing older than the newest, and a capacity of zero would
    // make the modulo below divide by zero.
    if (!h || !h->h_atoms || h->h_count < 2 || h->h_capacity <= 0)
        return {};
    t_atom picked[3];
    long n = 0;
    for (long i = h->h_count - 2; i >= 0 && n < 3; --i)
        picked[n++] = h->h_atoms[(h->h_start + i) % h->h_capacity];
    return atoms_text(n, picked);
}

// The grid calls these by name: the "get" names are fixed by the grid, the others are the ones
// add_columns sets on its columns.
void tapviewer_addcellmethods(t_class *c)
{
    const struct {
        method m;
        const char *name;
    } cells[] = {
        {fn_cast<method>(tapviewer_getcelltext), "getcelltext"},
        {fn_cast<method>(tapviewer_getcellvalue), "getcellvalue"},
        {fn_cast<method>(tapviewer_getcellmenu), "getcellmenu"},
        {fn_cast<method>(tapviewer_number_paint), "number_paint"},
        {fn_cast<method>(tapviewer_number_rowcomponent), "number_rowcomponent"},
        {fn_cast<method>(tapviewer_action_rowcomponent), "action_rowcomponent"},
    };
    for (const auto &m : cells)
        class_addmethod(c, m.m, m.name, ATOM_PRIVATE, 0);
}

}
