// A data grid with a logging client and recording views, headless.
#pragma once

#include "support/kernel_fixture.h"
#include "ui/dataview/dataview_target.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace zov_test {

// A row of the test data: a text and a number.
struct grid_row {
    grid_row(std::string t = {}, double n = 0, std::string u = {}) : text(std::move(t)), number(n), unit(std::move(u))
    {
    }
    std::string text;
    double number;
    std::string unit; // when set, the value is the number and this unit
};

// The client logs every message but the cell questions, which it answers
// from the rows. The "full" class answers the optional messages too.
struct grid_client {
    t_object ob;
    // Owned: made in grid_client_new(), deleted in client_free().
    std::vector<std::string> *log;
    // How often the text and the value were asked for. These questions aren't logged, so a test
    // reads the counters instead.
    long textasks;
    long valueasks;
    long kind; // the "getcellcomponent" answer, with its flags
    long kindflags;
};

inline std::vector<std::string> &client_log(grid_client *c)
{
    return *c->log;
}

inline void client_note(grid_client *c, const std::string &s)
{
    c->log->push_back(s);
}

// The row pointer handed through the grid is the address of the test's grid_row; null reads as
// "none".
inline std::string row_name(void *row)
{
    return row ? static_cast<grid_row *>(row)->text : "none";
}

// Answers the "text" and "number" columns and gives any other column an empty string. The number
// is written with %g, so 3 reads "3" and 2.5 reads "2.5"; a text that doesn't fit in maxlen is
// cut, with the closing zero kept.
inline void client_getcelltext(grid_client *c, t_symbol *col, grid_row *row, char *text, long maxlen)
{
    ++c->textasks;
    std::string value;
    if (col == gensym("text"))
        value = row->text;
    else if (col == gensym("number")) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", row->number);
        value = buf;
    }
    std::snprintf(text, static_cast<size_t>(maxlen), "%s", value.c_str());
}

// When set, "getcellvalue" writes these atoms whatever room it is given,
// as colour clients do.
inline std::vector<t_atom> &client_value_atoms()
{
    // One vector for the whole program, as the function is inline. The fixture doesn't reset it,
    // so a test that fills it has to empty it again; the same holds for the other static lists in
    // this header.
    static std::vector<t_atom> atoms;
    return atoms;
}

// argc is the room on entry and the count on return. Number 5 with unit "ms" gives two atoms, 5
// and ms, when there is room for two or more; with room for one it gives 5 alone and a count of 1.
inline void client_getcellvalue(grid_client *c, t_symbol *, grid_row *row, long *argc, t_atom *argv)
{
    ++c->valueasks;
    if (!client_value_atoms().empty()) {
        std::copy(client_value_atoms().begin(), client_value_atoms().end(), argv);
        *argc = static_cast<long>(client_value_atoms().size());
        return;
    }
    atom_setfloat(argv, row->number);
    const bool unit = !row->unit.empty() && *argc > 1;
    if (unit)
        atom_setsym(argv + 1, gensym(row->unit.c_str()));
    *argc = unit ? 2 : 1;
}

// The units "getcellunitsyms" answers, in a block the caller frees.
inline std::vector<std::string> &client_unit_items()
{
    static std::vector<std::string> items;
    return items;
}

// Makes a new block on each call, which passes to the caller; with no units it answers null and 0,
// so there is nothing to free.
inline void client_getcellunitsyms(grid_client *, t_symbol *, grid_row *, long *argc, t_atom **argv)
{
    const std::vector<std::string> &units = client_unit_items();
    *argc = static_cast<long>(units.size());
    *argv = units.empty() ? nullptr : static_cast<t_atom *>(sysmem_newptr(units.size() * sizeof(t_atom)));
    for (size_t i = 0; i < units.size(); ++i)
        atom_setsym(*argv + i, gensym(units[i].c_str()));
}

// Logs the whole value as text; a string object shows as "string:" and its
// text, and is freed, as a client that takes it does.
inline void client_setatoms(grid_client *c, t_symbol *col, grid_row *row, long argc, t_atom *argv)
{
    std::string text;
    for (long i = 0; i < argc; ++i) {
        if (i)
            text += " ";
        // The object comes with the atom and is this client's to free. Its text is appended first,
        // because the pointer from string_getptr() belongs to the object.
        if (atom_gettype(argv + i) == ATOM_OBJECT) {
            auto *o = static_cast<t_object *>(atom_getobj(argv + i));
            text += std::string("string:") + string_getptr(reinterpret_cast<t_string *>(o));
            object_free(o);
            continue;
        }
        // A null pointer and size 0 make atom_gettext() allocate the text, which is freed once it
        // has been appended.
        long size = 0;
        char *t = nullptr;
        atom_gettext(1, argv + i, &size, &t, TEXTFLAG_SYMBOL_PLAIN);
        text += t ? t : "";
        sysmem_freeptr(t);
    }
    // Two atoms for row a read "setatoms number a 2 5 ms"; an empty value ends at the count,
    // "setatoms number a 0".
    client_note(c, "setatoms " + std::string(col->s_name) + " " + row_name(row) + " " + std::to_string(argc) +
                       (argc ? " " + text : ""));
}

inline void client_selected(grid_client *c, t_symbol *col, grid_row *row)
{
    client_note(c, "selected " + std::string(col->s_name) + " " + row_name(row));
}

inline void client_unselected(grid_client *c)
{
    client_note(c, "unselected");
}

inline void client_selectedrow(grid_client *c, grid_row *row)
{
    client_note(c, "selectedrow " + row_name(row));
}

inline void client_sortdata(grid_client *c, t_symbol *col, void *record)
{
    client_note(c, "sortdata " + std::string(col->s_name) + (record ? " record" : " none"));
}

// Sorts by the number, largest first: a custom comparison of two rows.
inline long client_bigfirst(grid_row *a, grid_row *b)
{
    // Nonzero means that a may stand before b: numbers 5 and 3 give 1, 3 and 5 give 0.
    return a->number >= b->number;
}

inline void client_getrowcolor(grid_client *, grid_row *, long odd, t_jrgba *c)
{
    *c = {odd ? 0.25 : 0.75, 0, 0, 1};
}

inline long client_getcelleditable(grid_client *, t_symbol *col, grid_row *)
{
    return col == gensym("text") ? 0 : 1;
}

inline void client_doubleclick(grid_client *c, t_symbol *col, grid_row *row, t_rect *, double x, double y)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, " %g %g", x, y);
    client_note(c, "doubleclick " + std::string(col->s_name) + " " + row_name(row) + buf);
}

// A negative number marks the clue as a message, which lets a test choose either kind by its data.
inline void client_clue(grid_client *, t_symbol *, grid_row *row, char **headline, char **text, char *ismessage,
                        char *textflag)
{
    // Static because the caller gets bare pointers into them; the texts hold until the next clue
    // is asked for.
    static std::string h;
    static std::string t;
    h = "clue " + row->text;
    t = "about " + row->text;
    *headline = h.data();
    *text = t.data();
    *ismessage = row->number < 0;
    *textflag = 1;
}

inline void client_enter(grid_client *c, t_symbol *col, grid_row *row, double x, double y)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, " %g %g", x, y);
    client_note(c, "enter " + std::string(col->s_name) + " " + row_name(row) + buf);
}

// Logs the count and the first atom as an integer, so it needs at least one atom;
// client_setfloatvalue() is the variant that keeps a fraction.
inline void client_setvalue(grid_client *c, t_symbol *col, grid_row *row, long argc, t_atom *argv)
{
    client_note(c, "setvalue " + std::string(col->s_name) + " " + row_name(row) + " " + std::to_string(argc) + " " +
                       std::to_string(atom_getlong(argv)));
}

// Logged, unlike the other questions, so a test can see whether the grid asked at all.
inline long client_indentlevel(grid_client *c, t_symbol *, grid_row *)
{
    client_note(c, "getcellindentlevel");
    return 3;
}

// Answers what the test put in the client's kind and kindflags; the last argument is left
// untouched.
inline void client_getcellcomponent(grid_client *c, t_symbol *, grid_row *, long *kind, long *flags, t_symbol **)
{
    *kind = c->kind;
    *flags = c->kindflags;
}

// The items "getcellmenu" answers and its selected index.
inline std::vector<std::string> &client_menu_items()
{
    static std::vector<std::string> items;
    return items;
}

inline long &client_menu_selected()
{
    static long selected = -1;
    return selected;
}

// Writes what fits, answers the whole count.
inline void client_getcellmenu(grid_client *, t_symbol *, grid_row *, long *argc, t_atom *argv, char **,
                               long *selected)
{
    // With three items and room for two, two atoms are written and the count says 3, which tells
    // the caller how much room to bring.
    const std::vector<std::string> &items = client_menu_items();
    for (size_t i = 0; i < items.size() && static_cast<long>(i) < *argc; ++i)
        atom_setsym(argv + i, gensym(items[i].c_str()));
    *argc = static_cast<long>(items.size());
    *selected = client_menu_selected();
}

// The column's header clue: its name, but "The number" for the number column.
inline void client_headerclue(grid_client *, t_object *col, void *, char **headline, char **, char *)
{
    // Static so that the headline pointer stays good after the return. The text and the message
    // mark aren't written.
    static std::string h;
    t_symbol *name = jcolumn_getname(reinterpret_cast<t_jcolumn *>(col));
    h = name == gensym("number") ? "The number" : name->s_name;
    *headline = h.data();
}

inline void client_beginchange(grid_client *c, t_symbol *col, grid_row *row)
{
    client_note(c, "begin " + std::string(col->s_name) + " " + row_name(row));
}

inline void client_endchange(grid_client *c, t_symbol *col, grid_row *row)
{
    client_note(c, "end " + std::string(col->s_name) + " " + row_name(row));
}

// Writes the same leading word as client_setvalue(), so in the log the two differ only in how the
// number reads: 2.5 stays 2.5 here.
inline void client_setfloatvalue(grid_client *c, t_symbol *col, grid_row *row, long argc, t_atom *argv)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, " %ld %g", argc, atom_getfloat(argv));
    client_note(c, "setvalue " + std::string(col->s_name) + " " + row_name(row) + buf);
}

// The logged word isn't the message's name: "rowmessage" is noted as "apply" and "cellmessage" as
// "applycell".
inline void client_rowmessage(grid_client *c, grid_row *row)
{
    client_note(c, "apply " + row_name(row));
}

inline void client_cellmessage(grid_client *c, t_symbol *col, grid_row *row)
{
    client_note(c, "applycell " + std::string(col->s_name) + " " + row_name(row));
}

// The characters a typed text may not hold.
inline t_symbol *client_getcellfilterval(grid_client *, t_symbol *, grid_row *)
{
    return gensym(",;");
}

// Keeps the first atom as the row's number, as a client that stores its values.
inline void client_storevalue(grid_client *c, t_symbol *col, grid_row *row, long argc, t_atom *argv)
{
    // An empty value changes nothing and leaves no line in the log.
    if (argc < 1)
        return;
    // Writes into the test's own row, so the next text or value question already gives the new
    // number.
    row->number = atom_getfloat(argv);
    char buf[64];
    std::snprintf(buf, sizeof buf, " %g", row->number);
    client_note(c, "store " + std::string(col->s_name) + " " + row_name(row) + buf);
}

// The icon "getcellicon" answers; none when null. The client keeps it.
inline t_jsurface *&client_icon()
{
    static t_jsurface *icon = nullptr;
    return icon;
}

inline void client_getcellicon(grid_client *, t_symbol *, grid_row *, t_jsurface **surface)
{
    *surface = client_icon();
}

// The column menu of a cell: its item texts and enabled flags, which stay the client's.
inline std::vector<t_atom> &client_column_menu()
{
    static std::vector<t_atom> items;
    return items;
}

inline std::vector<char> &client_column_menu_enabled()
{
    // Runs alongside client_column_menu(): entry i belongs to item i, so a filled list needs as
    // many entries. Empty, it is passed as null.
    static std::vector<char> enabled;
    return enabled;
}

// Passes pointers into the vectors, not a copy: the caller mustn't free them, and the vectors
// mustn't be resized while the menu is in use. client_getcellunitsyms() is the opposite case.
inline void client_columnmenu(grid_client *, t_symbol *, grid_row *, long *argc, t_atom **argv, char **enabled)
{
    *argc = static_cast<long>(client_column_menu().size());
    *argv = client_column_menu().empty() ? nullptr : client_column_menu().data();
    *enabled = client_column_menu_enabled().empty() ? nullptr : client_column_menu_enabled().data();
}

inline void client_columnmenuresult(grid_client *c, t_symbol *col, grid_row *row, void *id)
{
    client_note(c, "columnmenu " + std::string(col->s_name) + " " + row_name(row) + " " +
                       std::to_string(reinterpret_cast<t_atom_long>(id)));
}

// The object of each row, for drags; none when absent.
inline std::map<const grid_row *, t_object *> &client_row_objects()
{
    // Keyed by the row's address, so the rows must not move, as in a vector that grows, while
    // entries are here.
    static std::map<const grid_row *, t_object *> objects;
    return objects;
}

inline t_object *client_getrowobject(grid_client *, grid_row *row)
{
    // find() and not [], which would add an empty entry for each row asked about.
    auto it = client_row_objects().find(row);
    return it == client_row_objects().end() ? nullptr : it->second;
}

// Runs as the class's free method, so object_free() on the client also takes the log; a reference
// from client_log() ends there.
inline void client_free(grid_client *c)
{
    delete c->log;
}

inline t_class *grid_client_class(bool full)
{
    static t_class *classes[2] = {nullptr, nullptr};
    t_class *&c = classes[full ? 1 : 0];
    if (c)
        return c;
    c = class_new(full ? "zovtest_gridclient_full" : "zovtest_gridclient", nullptr, fn_cast<method>(client_free),
                  sizeof(grid_client), nullptr, 0, 0);
    class_addmethod(c, fn_cast<method>(client_getcelltext), "getcelltext", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(client_getcellvalue), "getcellvalue", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(client_rowmessage), "rowmessage", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(client_cellmessage), "cellmessage", ATOM_PRIVATE, 0);
    // Without these a client answers just cell text, cell value and the two plain messages, which
    // lets a test see how the grid does without the optional ones.
    if (full) {
        class_addmethod(c, fn_cast<method>(client_selected), "selected", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_unselected), "unselected", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_selectedrow), "selectedrow", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_sortdata), "sortdata", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_bigfirst), "bigfirst", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_getrowcolor), "getrowcolor", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_getcelleditable), "getcelleditable", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_doubleclick), "doubleclick", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_clue), "clue", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_enter), "enter", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_setvalue), "setvalue", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_indentlevel), "getcellindentlevel", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_getcellcomponent), "getcellcomponent", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_beginchange), "beginchange", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_getcellmenu), "getcellmenu", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_headerclue), "headerclue", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_endchange), "endchange", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_setfloatvalue), "setfloatvalue", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_getcellfilterval), "getcellfilterval", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_getcellunitsyms), "getcellunitsyms", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_setatoms), "setatoms", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_columnmenu), "columnmenu", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_storevalue), "storevalue", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_getcellicon), "getcellicon", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_columnmenuresult), "columnmenuresult", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(client_getrowobject), "getrowobject", ATOM_PRIVATE, 0);
    }
    class_register(gensym("nobox"), c);
    return c;
}

inline grid_client *grid_client_new(bool full)
{
    auto *c = static_cast<grid_client *>(object_alloc(grid_client_class(full)));
    // class_new() got no constructor, so the log is made here; client_note() needs it from the
    // first message on.
    c->log = new std::vector<std::string>;
    return c;
}

// A view that records what it is told and keeps a selection of rows.
class recording_grid_view : public DataViewTarget {
public:
    explicit recording_grid_view(t_object *pv = nullptr) : pv_(pv) {}

    // notes and notedata grow together: entry i of one belongs to entry i of the other. The data
    // pointers are kept but not followed, so they may be stale by the time a test compares them.
    std::vector<std::string> notes;
    std::vector<void *> notedata;
    std::vector<t_rowref> selection;
    std::vector<std::string> calls;
    std::vector<long> header_ids; // ids in header order; empty: none given

    void handleNotification(t_jdataview *, t_symbol *s, void *data) override
    {
        notes.emplace_back(s->s_name);
        notedata.push_back(data);
    }
    void patchervis(t_object *) override { calls.emplace_back("patchervis"); }
    void patcherinvis(t_object *) override { calls.emplace_back("patcherinvis"); }
    void obscuring(t_object *, long) override { calls.emplace_back("obscuring"); }
    void repaint() override { calls.emplace_back("repaint"); }
    t_object *patcherView() const override { return pv_; }
    void *component() override { return this; }

    // The caller owns the block, which ends in a zero entry; one extra cleared place is allocated
    // for it. An empty selection gives null, not a block holding the zero entry alone.
    t_rowref *getSelection() override
    {
        if (selection.empty())
            return nullptr;
        auto *out = static_cast<t_rowref *>(sysmem_newptrclear((selection.size() + 1) * sizeof(t_rowref)));
        std::copy(selection.begin(), selection.end(), out);
        return out;
    }
    long selectedRowCount() const override { return static_cast<long>(selection.size()); }
    bool hasSelection() const override { return !selection.empty(); }
    void deselect() override
    {
        selection.clear();
        calls.emplace_back("deselect");
    }
    // A null section is logged as "select -1", whatever the index; clearOthers adds " only". The
    // selection itself isn't changed.
    void selectRowInSection(t_jsection *section, long index, bool clearOthers) override
    {
        calls.push_back("select " + std::to_string(section ? index : -1) + (clearOthers ? " only" : ""));
    }
    // Also ends in a zero entry, but an empty section still gives a block, with a count of 0. Rows
    // come in the section's own order, index 0 first.
    t_rowref *getRowsForSection(t_jsection *section, long *count) override
    {
        // This view keeps no grid, so null is passed; the section has to be enough for these
        // calls.
        const long n = jdataview_section_getnumrows(nullptr, section);
        auto *out = static_cast<t_rowref *>(sysmem_newptrclear((n + 1) * sizeof(t_rowref)));
        for (long i = 0; i < n; ++i)
            out[i] = jdataview_id2row(nullptr, section, i);
        *count = n;
        return out;
    }
    long getColumnIdOfIndex(long index, bool) const override
    {
        // An index past either end gives 0, as does any index when the test set no ids.
        return index >= 0 && index < static_cast<long>(header_ids.size()) ? header_ids[index] : 0;
    }
    long getVisibleIndexOfColumn(t_jcolumn *) const override { return 0; }
    t_jcolumn *getSortColumn() const override { return nullptr; }
    // Writes one entry per pair in widths, with the column's name as the key.
    void appendColumnInfo(t_dictionary *d) override
    {
        for (auto &[name, width] : widths)
            dictionary_appendlong(d, gensym(name.c_str()), width);
    }
    bool getScrollValues(bool, double values[4]) const override
    {
        values[0] = 0;
        values[1] = 100;
        values[2] = 10;
        values[3] = 20;
        return true;
    }
    void setScrollValues(bool vertical, double start, double size) override
    {
        // Start and size are cut to whole numbers in the log, so 10.7 reads 10.
        calls.push_back(std::string(vertical ? "vscroll " : "hscroll ") + std::to_string(int(start)) + " " +
                        std::to_string(int(size)));
    }
    long setScrollVisible(long v, long h) override
    {
        calls.push_back("scrollvisible " + std::to_string(v) + " " + std::to_string(h));
        return 0;
    }
    void scrollToSection(t_jsection *) override { calls.emplace_back("scrolltosection"); }
    void forceCellVisible(t_jsection *, long index, long, bool withColumn) override
    {
        calls.push_back("visible " + std::to_string(index) + (withColumn ? " column" : ""));
    }
    long enableCellTextMenu(char) override { return 0; }
    void cellCut() override {}
    void cellCopy() override {}
    void cellPaste() override { calls.emplace_back("paste"); }

    std::vector<std::pair<std::string, long>> widths;

private:
    t_object *pv_;
};

// A grid with a client; views added by the test are detached at the end.
class grid_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before each test, so the calls have to stand repetition. The class must exist
        // before jdataview_new().
        kernel_init();
        jdataview_initclass();
        grid = jdataview_new();
        client = grid_client_new(true);
        jdataview_setclient(grid, &client->ob);
    }
    void TearDown() override
    {
        // The grid goes before the client it refers to. The views are members and so outlive both;
        // the grid can still reach them while it is freed.
        object_free(grid);
        object_free(client);
    }

    recording_grid_view &add_view(t_object *pv = nullptr)
    {
        // Held by unique_ptr so that the returned reference and the address given to the grid stay
        // good when the vector grows.
        views.push_back(std::make_unique<recording_grid_view>(pv));
        jdataview_attachview(grid, views.back().get(), nullptr, nullptr);
        return *views.back();
    }

    // The grid is given the address of each row, so data must not grow, move or go away while the
    // grid uses it.
    void add_rows(std::vector<grid_row> &data)
    {
        for (grid_row &r : data)
            jdataview_addrow(grid, &r);
    }

    // Follows the section's own order from position 0, so a change of order shows in the result.
    std::vector<std::string> first_section_texts()
    {
        std::vector<std::string> out;
        t_jsection *s = jdataview_getnthsection(grid, 0);
        for (long i = 0; i < jdataview_section_getnumrows(grid, s); ++i)
            out.push_back(row_name(jdataview_id2row(grid, s, i)));
        return out;
    }

    t_jdataview *grid = nullptr;
    grid_client *client = nullptr;
    std::vector<std::unique_ptr<recording_grid_view>> views;
};

}
