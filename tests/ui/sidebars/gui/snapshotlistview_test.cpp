// The snapshot list box against a test snapshot object that logs each call
// with the event context it came in, and a test side bar that logs what the
// list forwards: rows, icons, clicks, keys, the selection's rules, drags,
// renaming, the popup menu and a picture of the list.
#include "ui/sidebars/gui/snapshotlist_component.h"
#include "ui/sidebars/gui/snapshotlistview.h"

#include "app/ui/theme_colour.h"
#include "graphics/draw/jgraphics_juce.h"
#include "app/ui/zov_look_and_feel.h"
#include "core/object/messages/dispatch.h"
#include "support/interface_colours.h"
#include "tests/graphics/colortools/popup_fixture.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/sidebars/gui/sidebar_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/eventcontext.h"
#include "zov/jcolor.h"
#include "zov/jmenu.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Runs the snapshot list box without a real side bar or snapshot store: one fake object answers
// its questions about names and flags, another notes the actions it passes on. Tests push events
// in at three levels, namely the model's callbacks, the component's mouse handlers and the box's
// messages and attributes, then read the shared log, the box's fields or the drawn images. The
// fixture builds a fresh box for each test, but the component exists only after show(), which also
// empties the log. Snapshot rows count from 0 while list rows count the header first, so snapshot
// 2 is list row 3. The fake store logs changes without carrying them out, so its names and flags
// keep their values across a test's cases.
t_symbol *S(const char *s)
{
    return gensym(s);
}

std::vector<std::string> g_log;
// Filled by the popup function at the end, which appends; a test that opens a second menu has to
// clear it to see that menu alone.
std::vector<std::string> g_menu;
// The answer the next popup gives, as an index from 0; -1 stands for closing the menu without a
// choice.
t_atom_long g_menu_choice = -1;

// Gives an empty string when no event context is in force, so an expected line without brackets
// also asserts that the call came outside one. With class 2, variant 772 and flags 0 it gives " [2
// 772 0]".
std::string context()
{
    t_eventcontext *ec = eventcontext_get();
    if (!ec)
        return "";
    return " [" + std::to_string(ec->ec_class) + " " + std::to_string(ec->ec_variant) + " " +
           std::to_string(ec->ec_flags) + "]";
}

// The snapshot client interface over a list of names and embed flags.
struct test_snapshots {
    t_object ob;
    // Held by pointer because object_alloc hands out raw memory and runs no constructors; SetUp
    // makes both vectors and TearDown deletes them.
    std::vector<std::string> *names;
    // Needs one entry per name: getembedsnapshot checks the row against the number of names, not
    // against this vector's own length.
    std::vector<long> *embedded;
    long current;
    long valid;
};
t_class *s_snapshots = nullptr;

long count_of(test_snapshots *x)
{
    return static_cast<long>(x->names->size());
}

void *getnumsnapshots(test_snapshots *x)
{
    // Untyped method calls return a pointer-sized value, so the count travels inside the pointer.
    return reinterpret_cast<void *>(static_cast<intptr_t>(count_of(x)));
}

void *getcurrentsnapshot(test_snapshots *x)
{
    return reinterpret_cast<void *>(static_cast<intptr_t>(x->current));
}

void *getsnapshotname(test_snapshots *x, long row)
{
    // A row outside the list gives the empty symbol; with four names, that covers row 4, the
    // "New..." row.
    return row >= 0 && row < count_of(x) ? gensym((*x->names)[static_cast<size_t>(row)].c_str()) : gensym("");
}

void *getembedsnapshot(test_snapshots *x, long row)
{
    const long e = row >= 0 && row < count_of(x) ? (*x->embedded)[static_cast<size_t>(row)] : 0;
    return reinterpret_cast<void *>(static_cast<intptr_t>(e));
}

long getfileinfo(test_snapshots *, long row, t_symbol **, short *)
{
    // Leaves both outputs untouched and reports failure, so choosing the menu's last item ends
    // with this log line.
    g_log.push_back("getfileinfo " + std::to_string(row));
    return -1;
}

std::string atoms_text(long ac, t_atom *av)
{
    std::string out;
    for (long i = 0; i < ac; ++i)
        out += " " + (atom_gettype(av + i) == ATOM_SYMBOL ? std::string(atom_getsym(av + i)->s_name)
                                                          : std::to_string(atom_getlong(av + i)));
    return out;
}

// One method for the three messages that change snapshots. Being typed, it gets its selector and
// arguments, and it adds the event context last, as in "movesnapshot 1 2 [2 772 0]".
void logged(t_object *, t_symbol *s, long ac, t_atom *av)
{
    g_log.push_back(std::string(s->s_name) + atoms_text(ac, av) + context());
}

// The side bar: logs what the list forwards; has a "patcherview".
struct test_owner {
    t_object ob;
    // Null until a test sets it; without it, a right click opens no popup.
    t_object *patcherview;
};
t_class *s_owner = nullptr;

// The side bar's messages come in untyped and carry no selector, so the name is compiled in and
// each name gets its own function.
template <const char *Name>
void owner_heard(test_owner *)
{
    g_log.push_back(std::string("owner ") + Name);
}

// Named arrays with static storage, because a string literal cannot be a template argument.
constexpr char k_doubleclicked[] = "doubleclicked";
constexpr char k_delete[] = "deleteselectedsnapshot";
constexpr char k_capture[] = "snapshotwindowsnapshot";
constexpr char k_add[] = "snapshotwindowaddsnapshot";
constexpr char k_edit[] = "snapshotwindoweditsnapshot";
constexpr char k_embed[] = "snapshotwindowtoggleembedsnapshot";
constexpr char k_refresh[] = "refreshcommands";

void register_classes()
{
    // The class pointers outlive the suite, so a second set-up has nothing left to register.
    if (s_snapshots)
        return;
    s_snapshots = class_new("sltest_snapshots", nullptr, nullptr, sizeof(test_snapshots), nullptr, 0, 0);
    // ATOM_PRIVATE methods are called with plain C arguments, so a parameter such as the row has
    // to match what the caller passes.
    class_addmethod(s_snapshots, fn_cast<method>(getnumsnapshots), "getnumsnapshots", ATOM_PRIVATE, 0);
    class_addmethod(s_snapshots, fn_cast<method>(getcurrentsnapshot), "getcurrentsnapshot", ATOM_PRIVATE, 0);
    class_addmethod(s_snapshots, fn_cast<method>(getsnapshotname), "getsnapshotname", ATOM_PRIVATE, 0);
    class_addmethod(s_snapshots, fn_cast<method>(getembedsnapshot), "getembedsnapshot", ATOM_PRIVATE, 0);
    class_addmethod(s_snapshots, fn_cast<method>(getfileinfo), "getfileinfo", ATOM_PRIVATE, 0);
    for (const char *m : {"setembedsnapshot", "setsnapshotname", "movesnapshot"})
        class_addmethod(s_snapshots, fn_cast<method>(logged), m, ATOM_VARARGS, 0);
    // Bound to the field by offset, so a test that writes snapshots->valid directly changes what
    // the list reads.
    class_addattr(s_snapshots, attr_offset_new("snapshotvalid", _sym_long, 0, nullptr, nullptr,
                                               static_cast<long>(offsetof(test_snapshots, valid))));
    s_owner = class_new("sltest_owner", nullptr, nullptr, sizeof(test_owner), nullptr, 0, 0);
    class_addmethod(s_owner, fn_cast<method>(owner_heard<k_doubleclicked>), k_doubleclicked, ATOM_PRIVATE, 0);
    class_addmethod(s_owner, fn_cast<method>(owner_heard<k_delete>), k_delete, ATOM_PRIVATE, 0);
    class_addmethod(s_owner, fn_cast<method>(owner_heard<k_capture>), k_capture, ATOM_PRIVATE, 0);
    class_addmethod(s_owner, fn_cast<method>(owner_heard<k_add>), k_add, ATOM_PRIVATE, 0);
    class_addmethod(s_owner, fn_cast<method>(owner_heard<k_edit>), k_edit, ATOM_PRIVATE, 0);
    class_addmethod(s_owner, fn_cast<method>(owner_heard<k_embed>), k_embed, ATOM_PRIVATE, 0);
    class_addmethod(s_owner, fn_cast<method>(owner_heard<k_refresh>), k_refresh, ATOM_PRIVATE, 0);
    class_addattr(s_owner, attr_offset_new("patcherview", _sym_object, 0, nullptr, nullptr,
                                           static_cast<long>(offsetof(test_owner, patcherview))));
}

class snapshotlistview_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::sidebar_suite_init();
        register_classes();
        snapshotlistview_initclass();
    }
    void SetUp() override
    {
        g_log.clear();
        g_menu.clear();
        g_menu_choice = -1;
        snapshots = static_cast<test_snapshots *>(object_alloc(s_snapshots));
        snapshots->names = new std::vector<std::string>{"alpha", "beta", "gamma", "delta"};
        snapshots->embedded = new std::vector<long>{1, 0, 1, 0};
        snapshots->current = 1;
        snapshots->valid = 1;
        owner = static_cast<test_owner *>(object_alloc(s_owner));
        owner->patcherview = nullptr;
        view = zov_test::component_view_new();
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        t_dictionary *d = dictionary_new();
        // Added by reference, so freeing the dictionary below leaves the patcher alive for
        // TearDown to free.
        dictionary_appendobject_flags(d, S("#P"), patcher, CONTAINER_FLAG_REF);
        t_atom a;
        atom_setobj(&a, d);
        box = static_cast<t_object *>(object_new_typed(_sym_box, S("snapshotlistview"), 1, &a));
        object_free(d);
        // Stops the set-up here on failure, which is why TearDown tests box before freeing it.
        ASSERT_NE(box, nullptr);
        object_attr_setobj(box, S("owner"), &owner->ob);
    }
    void TearDown() override
    {
        // The box goes first, while the owner, the view and the snapshots it was given still
        // exist.
        if (box)
            object_free(box);
        // Deleted through the view's record, so this has to come before the record itself is
        // freed.
        delete view->component;
        object_free(view);
        object_free(owner);
        delete snapshots->names;
        delete snapshots->embedded;
        object_free(snapshots);
        object_free(patcher);
    }
    // Shows the list for the snapshots, 250 wide and rows for all.
    snapshotlistviewComponent &show(bool withSnapshots = true)
    {
        // Makes the box build its component, which is then picked up from the view's record.
        object_method(box, S("newpatcherview"), view);
        auto *c = dynamic_cast<snapshotlistviewComponent *>(view->component);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method has to
        // return a reference.
        EXPECT_NE(c, nullptr);
        // Seven rows of 24 make 168: the header, four snapshots and "New..." fill 144, which
        // leaves a free strip below the last row for the drop past the end.
        c->setBounds(0, 0, 250, 24 * 7);
        if (withSnapshots)
            object_attr_setobj(box, S("refobject"), &snapshots->ob);
        // Drops what attaching the snapshots logged, so a test starts from an empty log.
        g_log.clear();
        return *c;
    }
    // Reaches fields directly, such as draggedrow and insertionindex, and relies on the box being
    // this record.
    t_snapshotlistview *record() { return reinterpret_cast<t_snapshotlistview *>(box); }
    long selected() { return static_cast<long>(object_attr_getlong(box, S("selectedsnapshot"))); }
    // Takes a snapshot row, not a list row.
    void select(long row) { object_attr_setlong(box, S("selectedsnapshot"), row); }
    // A mouse event at x within the list row of a snapshot row.
    juce::MouseEvent event_at(snapshotlistviewComponent &c, float x, float y,
                              juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
        // The press and the current position are the same point, with one click and no movement,
        // so the event alone never looks like a drag.
        return juce::MouseEvent(source, {x, y}, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(),
                                {x, y}, juce::Time::getCurrentTime(), 1, false);
    }
    void click(snapshotlistviewComponent &c, int row, float x,
               juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // Goes straight to the model and past the list's row components, so the list does not
        // first select the row as it would for a real click. The y of 12 is the middle of a 24
        // pixel row.
        c.getModel().sectionItemClicked(S("Snapshots"), row, event_at(c, x, 12, mods));
    }
    test_snapshots *snapshots = nullptr;
    test_owner *owner = nullptr;
    zov_test::component_view *view = nullptr;
    t_object *patcher = nullptr;
    t_object *box = nullptr;
};

TEST_F(snapshotlistview_test, needs_a_box_dictionary)
{
    EXPECT_EQ(object_new_typed(_sym_box, S("snapshotlistview"), 0, nullptr), nullptr);
}

TEST_F(snapshotlistview_test, lists_each_snapshot_and_a_last_new_row)
{
    snapshotlistviewComponent &c = show(false);
    SnapshotListBoxModel &m = c.getModel();
    EXPECT_EQ(m.getNumRowsForSection(S("Snapshots")), 0);
    object_attr_setobj(box, S("refobject"), &snapshots->ob);
    // Four snapshots and the "New..." row; without a snapshot object there were no rows at all,
    // not even that one.
    EXPECT_EQ(m.getNumRowsForSection(S("Snapshots")), 5);
    EXPECT_EQ(c.getList().getNumRows(), 6); // with the header
    juce::Image first, second;
    juce::String text, detail;
    // "New..." comes back in the text and has no markers, whereas a snapshot's name comes back in
    // the detail and leaves the text empty.
    m.getSectionItem(S("Snapshots"), 4, first, &second, text, detail);
    EXPECT_EQ(text, "New...");
    EXPECT_FALSE(first.isValid());
    EXPECT_FALSE(second.isValid());
    m.getSectionItem(S("Snapshots"), 2, first, &second, text, detail);
    EXPECT_EQ(text, "");
    EXPECT_EQ(detail, "gamma");
}

// Which marker each row shows: the current row's by its validity, the embed
// marker by the row's flag and stripe.
TEST_F(snapshotlistview_test, markers_show_the_current_row_and_embedding)
{
    snapshotlistviewComponent &c = show();
    SnapshotListBoxModel &m = c.getModel();
    for (size_t i = 0; i < 7; ++i)
        ASSERT_TRUE(m.icon(i).isValid()) << i;
    // The first marker is 0 for the current row, 2 when it is no longer valid and 1 for other
    // rows. The second is 3 for an embedded even row, and 6 for an odd row that is not embedded.
    struct {
        long valid;
        int row;
        size_t first, second;
    } cases[] = {
        {1, 1, 0, 6}, // current and valid; not embedded, odd row
        {0, 1, 2, 6}, // current, no longer valid
        {1, 0, 1, 3}, // not current; embedded, even row
        {1, 2, 1, 3},
        {1, 3, 1, 6},
    };
    for (const auto &k : cases) {
        snapshots->valid = k.valid;
        juce::Image first, second;
        juce::String text, detail;
        m.getSectionItem(S("Snapshots"), k.row, first, &second, text, detail);
        // Compares the shared pixel storage, not the colours: the model must hand out the very
        // image it keeps, and a lookalike would fail.
        EXPECT_EQ(first.getPixelData(), m.icon(k.first).getPixelData()) << k.row << " valid " << k.valid;
        EXPECT_EQ(second.getPixelData(), m.icon(k.second).getPixelData()) << k.row;
    }
    // The same odd row once embedded: its second marker goes from 6 to 4.
    snapshots->embedded->at(1) = 1;
    juce::Image first, second;
    juce::String text, detail;
    m.getSectionItem(S("Snapshots"), 1, first, &second, text, detail);
    EXPECT_EQ(second.getPixelData(), m.icon(4).getPixelData());
}

// Triangles are 10 pixels square at (7, 3), circles 8 at (8, 4), in the
// theme's text colour.
TEST_F(snapshotlistview_test, icons_are_drawn_into_their_squares_in_theme_colours)
{
    snapshotlistviewComponent &c = show();
    const juce::Image &triangle = c.getModel().icon(0);
    const juce::Image &circle = c.getModel().icon(3);
    ASSERT_EQ(triangle.getWidth(), 24);
    // Finds the smallest rectangle around the pixels that are more than half opaque, so the faint
    // fringe of smoothed edges does not count.
    auto covered = [](const juce::Image &img) {
        juce::Rectangle<int> r;
        bool any = false;
        for (int y = 0; y < img.getHeight(); ++y)
            for (int x = 0; x < img.getWidth(); ++x)
                if (img.getPixelAt(x, y).getAlpha() > 127) {
                    r = any ? r.getUnion({x, y, 1, 1}) : juce::Rectangle<int>(x, y, 1, 1);
                    any = true;
                }
        return r;
    };
    EXPECT_TRUE(juce::Rectangle<int>(7, 3, 10, 10).contains(covered(triangle))) << covered(triangle).toString();
    // Containment alone would also accept a speck, so the width shows that the shape fills most of
    // its ten pixels.
    EXPECT_GE(covered(triangle).getWidth(), 8);
    EXPECT_TRUE(juce::Rectangle<int>(8, 4, 8, 8).contains(covered(circle))) << covered(circle).toString();
    const juce::Colour text = theme_colour("zovwindow_posttext");
    // (12, 8) is the middle of the ten pixel square at (7, 3). Alpha is set to 1 on both sides, so
    // the colour alone is compared.
    EXPECT_EQ(triangle.getPixelAt(12, 8).withAlpha(1.0f), text.withAlpha(1.0f));
}

// What the side bar hears besides the requests to refresh its commands,
// which every change of the selection or the list sends.
std::vector<std::string> without_refresh(std::vector<std::string> log)
{
    // Works on a copy, so the caller's g_log keeps its refresh lines.
    std::erase(log, "owner refreshcommands");
    return log;
}

TEST_F(snapshotlistview_test, a_click_restores_toggles_embedding_or_selects_by_its_x)
{
    snapshotlistviewComponent &c = show();
    // The pairs sit on either side of the limits: up to 41 restores, 42 to 53 toggles embedding,
    // and from 54 on the click just selects. The toggle sends the opposite of the present flag, so
    // row 2, embedded, gets 0 and row 1 gets 1. On "New..." the x makes no difference.
    struct {
        float x;
        int row;
        std::vector<std::string> heard;
    } cases[] = {
        {41, 2, {"owner doubleclicked"}},
        {42, 2, {"setembedsnapshot 2 0"}},
        {53, 1, {"setembedsnapshot 1 1"}},
        {54, 1, {"owner refreshcommands"}}, // a rename in progress ends
        {54, 4, {"owner snapshotwindowaddsnapshot"}}, // "New..."
        {10, 4, {"owner snapshotwindowaddsnapshot"}},
    };
    for (const auto &k : cases) {
        g_log.clear();
        // Pretends a rename is under way on another row, so that every case starts from the same
        // state and the plain click has something to end.
        record()->rowtoedit = 3;
        click(c, k.row, k.x);
        // The last line is compared with refreshes included, since the case at x 54 expects
        // nothing but a refresh.
        EXPECT_EQ(g_log.back(), k.heard.back()) << "x " << k.x << " row " << k.row;
        EXPECT_EQ(without_refresh(g_log), without_refresh(k.heard)) << "x " << k.x << " row " << k.row;
    }
    record()->rowtoedit = 3;
    click(c, 1, 60);
    EXPECT_EQ(record()->rowtoedit, -1);
    EXPECT_EQ(record()->lastselectedrow, 1);
}

// The same clicks through the list's own rows: the row is selected first,
// then the click acts by its x; the mouse-up fixes the selection.
TEST_F(snapshotlistview_test, clicks_on_the_list_rows_select_and_act)
{
    snapshotlistviewComponent &c = show();
    // listRow counts the header, so 2 is snapshot 1, while the expected selection is a snapshot
    // row.
    struct {
        int listRow;
        float x;
        std::vector<std::string> heard;
        long selected;
    } cases[] = {
        {2, 30, {"owner doubleclicked"}, 1},
        {3, 45, {"setembedsnapshot 2 0"}, 2},
        {4, 100, {}, 3},
        {5, 100, {"owner snapshotwindowaddsnapshot"}, 3}, // "New...": the selection stays off it
    };
    for (const auto &k : cases) {
        juce::Component *rows = c.getList().getViewport()->getViewedComponent();
        // Coordinates are those of the scrolled content: list row 2 is looked up at 2 * 24 + 12 =
        // 60, the middle of that row.
        juce::Component *row = rows ? rows->getComponentAt(static_cast<int>(k.x), k.listRow * 24 + 12) : nullptr;
        ASSERT_NE(row, nullptr) << k.listRow;
        const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), {k.x, 12},
                                 juce::ModifierKeys::leftButtonModifier, 0, 0, 0, 0, 0, row, row,
                                 juce::Time::getCurrentTime(), {k.x, 12}, juce::Time::getCurrentTime(), 1, false);
        g_log.clear();
        // Sent to the row component itself, so the list's own selection code runs before the model
        // hears of the click.
        row->mouseDown(e);
        row->mouseUp(e);
        c.mouseUp(e.getEventRelativeTo(&c)); // the component hears its children's mouse too
        EXPECT_EQ(without_refresh(g_log), k.heard) << "row " << k.listRow << " x " << k.x;
        EXPECT_EQ(selected(), k.selected) << "row " << k.listRow;
    }
}

TEST_F(snapshotlistview_test, keys_act_on_the_selected_row)
{
    snapshotlistviewComponent &c = show();
    SnapshotListBoxModel &m = c.getModel();
    // On "New...", row 4, Return adds a snapshot and Delete does nothing, as there is no snapshot
    // behind it.
    struct {
        bool del;
        int row;
        std::vector<std::string> heard;
    } cases[] = {
        {false, 1, {"owner doubleclicked"}},
        {false, 4, {"owner snapshotwindowaddsnapshot"}},
        {true, 1, {"owner deleteselectedsnapshot"}},
        {true, 4, {}},
    };
    for (const auto &k : cases) {
        g_log.clear();
        if (k.del)
            m.deleteKeyPressed(S("Snapshots"), k.row);
        else
            m.returnKeyPressed(S("Snapshots"), k.row);
        EXPECT_EQ(g_log, k.heard) << k.del << " " << k.row;
    }
    g_log.clear();
    // A double click on "New..." must stay silent; on a real row it asks the side bar to start a
    // rename.
    m.sectionItemDoubleClicked(S("Snapshots"), 4, event_at(c, 60, 12));
    EXPECT_TRUE(g_log.empty());
    m.sectionItemDoubleClicked(S("Snapshots"), 0, event_at(c, 60, 12));
    EXPECT_EQ(g_log, (std::vector<std::string>{"owner snapshotwindoweditsnapshot"}));
}

TEST_F(snapshotlistview_test, the_box_forwards_its_actions_to_the_side_bar)
{
    show();
    // Some messages change their name on the way to the side bar, so both names are listed.
    const char *pairs[][2] = {
        {"doubleclicked", "owner doubleclicked"},
        {"deleteselectedsnapshot", "owner deleteselectedsnapshot"},
        {"snapshotselected", "owner snapshotwindowsnapshot"},
        {"addsnapshot", "owner snapshotwindowaddsnapshot"},
        {"renameselectedsnapshot", "owner snapshotwindoweditsnapshot"},
        {"toggleembedsnapshot", "owner snapshotwindowtoggleembedsnapshot"},
    };
    for (const auto &p : pairs) {
        g_log.clear();
        object_method(box, S(p[0]));
        EXPECT_EQ(g_log, std::vector<std::string>{p[1]}) << p[0];
    }
    // With no owner the message is dropped quietly.
    object_attr_setobj(box, S("owner"), nullptr);
    g_log.clear();
    object_method(box, S("addsnapshot"));
    EXPECT_TRUE(g_log.empty());
}

// List row 0 is the header: snapshot n is list row n + 1; the selection
// never rests on "New...".
TEST_F(snapshotlistview_test, the_selection_never_rests_on_the_new_row)
{
    snapshotlistviewComponent &c = show();
    EXPECT_EQ(selected(), -1);
    select(2);
    EXPECT_EQ(c.getList().getSelectedRow(), 3);
    EXPECT_EQ(selected(), 2);
    // Row 4 is "New...", so the selection falls back to the last snapshot, 3.
    select(4);
    EXPECT_EQ(selected(), 3);
    // The next list row would be "New...", so the selection stays where it is.
    c.getList().selectNext();
    EXPECT_EQ(selected(), 3);
    c.getList().selectPrevious();
    EXPECT_EQ(selected(), 2);
    // List row 0 is the header, which reads as no selection.
    c.getList().selectRow(0);
    EXPECT_EQ(selected(), -1);
    snapshots->names->clear();
    snapshots->embedded->clear();
    // The vectors were emptied behind the box's back; giving it the object again makes it count
    // the rows anew. That leaves "New..." as row 0, which cannot be selected either.
    object_attr_setobj(box, S("refobject"), &snapshots->ob);
    select(0);
    EXPECT_EQ(selected(), -1);
    EXPECT_EQ(c.getList().getSelectedRow(), -1);
}

TEST_F(snapshotlistview_test, a_drag_moves_the_snapshot_inside_an_undoable_context)
{
    snapshotlistviewComponent &c = show();
    const int rowY = 24; // list row 1 is snapshot 0
    // The number sent is the place after the dragged row has been taken out. Snapshot 1 dropped at
    // y 98, the top of snapshot 3, goes to 2, because the rows after it move up by one. Moving
    // upwards needs no such correction: 3 dropped before 1 goes to 1.
    struct {
        int dragged;
        float y; // of the drop
        std::string heard;
    } cases[] = {
        {1, rowY * 4 + 2, "movesnapshot 1 2 [2 772 0]"},       // before snapshot 3
        {3, rowY * 2 + 2, "movesnapshot 3 1 [2 772 0]"},       // before snapshot 1
        {2, 2, "movesnapshot 2 0 [2 772 0]"},                  // above the first: the top
        {0, rowY * 6 + 20, "movesnapshot 0 3 [2 772 0]"},      // past the end: the last place
    };
    for (const auto &k : cases) {
        g_log.clear();
        juce::SparseSet<int> rows;
        // The range leaves out its end, so this holds the single dragged snapshot row.
        rows.addRange({k.dragged, k.dragged + 1});
        // Asking for the description is also what marks the row as dragged; without it the drag
        // and the mouse-up below would have nothing to move.
        EXPECT_FALSE(c.getModel().getSectionDragSourceDescription(S("Snapshots"), rows).isEmpty());
        EXPECT_EQ(record()->draggedrow, k.dragged);
        c.mouseDrag(event_at(c, 100, k.y));
        EXPECT_GE(record()->insertionindex, -1);
        c.mouseUp(event_at(c, 100, k.y));
        EXPECT_EQ(without_refresh(g_log), std::vector<std::string>{k.heard}) << k.dragged << " to y " << k.y;
        EXPECT_EQ(record()->draggedrow, -1);
        EXPECT_EQ(record()->insertionindex, -1);
    }
    g_log.clear();
    // With draggedrow back at -1, a mouse-up must not move anything.
    c.mouseUp(event_at(c, 100, 30)); // no drag
    EXPECT_TRUE(without_refresh(g_log).empty());
}

// The rename shows the label over the selected row; Return and Escape both
// end it, and the name the label holds is stored.
TEST_F(snapshotlistview_test, renaming_stores_the_edited_or_the_unchanged_name)
{
    snapshotlistviewComponent &c = show();
    c.addToDesktop(0); // the editor takes the keyboard focus
    c.setVisible(true);
    struct {
        bool escape;
        const char *typed;
        std::string heard;
    } cases[] = {
        {false, "renamed", "setsnapshotname 1 renamed [2 772 0]"},
        {true, "dropped", "setsnapshotname 1 beta [2 772 0]"},
    };
    for (const auto &k : cases) {
        // Has to come before the edit is asked for, since a row is edited only while it is
        // selected.
        select(1);
        object_attr_setlong(box, S("rowtoedit"), 1);
        SnapshotLabel *label = c.getModel().label();
        ASSERT_NE(label, nullptr);
        ASSERT_NE(label->getParentComponent(), nullptr);
        EXPECT_EQ(c.getModel().editingRow(), 1);
        // "beta" in the second case too, because the fake store logged the first rename without
        // applying it.
        EXPECT_EQ(label->getText(), "beta");
        // The label starts 54 pixels in, the same x from which a click no longer toggles
        // embedding.
        EXPECT_EQ(label->getX(), label->getParentComponent()->getX() + 54);
        juce::TextEditor *editor = label->getCurrentTextEditor();
        ASSERT_NE(editor, nullptr);
        editor->setText(k.typed, false);
        g_log.clear();
        editor->keyPressed(juce::KeyPress(k.escape ? juce::KeyPress::escapeKey : juce::KeyPress::returnKey));
        zov_test::pump_for(20); // the editor posts its keys
        EXPECT_EQ(without_refresh(g_log), std::vector<std::string>{k.heard});
        EXPECT_EQ(record()->rowtoedit, -1);
        EXPECT_EQ(c.getModel().editingRow(), -1);
        EXPECT_EQ(label->getParentComponent(), nullptr);
    }
    // Only the selected row is edited.
    select(2);
    // Row 2 is selected, so asking to edit row 1 must not bring up the label.
    object_attr_setlong(box, S("rowtoedit"), 1);
    EXPECT_EQ(c.getModel().label()->getParentComponent(), nullptr);
}

TEST_F(snapshotlistview_test, the_popup_offers_seven_items_and_runs_the_chosen_one)
{
    snapshotlistviewComponent &c = show();
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    click(c, 1, 100, right);
    EXPECT_TRUE(g_menu.empty()); // the side bar has no view
    owner->patcherview = &view->ob;
    const std::vector<std::string> embedded = {"Restore Snapshot", "Snapshot",        "Add Snapshot",
                                               "Unembed Snapshot", "Rename Snapshot", "Delete Snapshot",
                                               "Show in Finder"};
    // Row 0 is embedded, so its fourth item offers to unembed.
    click(c, 0, 100, right);
    EXPECT_EQ(g_menu, embedded);
    g_menu.clear();
    // A left click with this modifier opens the same menu as a right click. Row 1 is not embedded,
    // so only the wording of the fourth item differs.
    click(c, 1, 100, juce::ModifierKeys(juce::ModifierKeys::superModifier | juce::ModifierKeys::leftButtonModifier));
    ASSERT_EQ(g_menu.size(), 7u);
    EXPECT_EQ(g_menu[3], "Embed Snapshot");
    // The choices are indexes into the seven items above; a closed menu, -1, must do nothing.
    struct {
        t_atom_long choice;
        std::vector<std::string> heard;
    } cases[] = {
        {0, {"owner doubleclicked"}},
        {1, {"owner snapshotwindowsnapshot"}},
        {2, {"owner snapshotwindowaddsnapshot"}},
        {3, {"owner snapshotwindowtoggleembedsnapshot"}},
        {4, {"owner snapshotwindoweditsnapshot"}},
        {5, {"owner deleteselectedsnapshot"}},
        {6, {"getfileinfo 1"}}, // no file: nothing to reveal
        {-1, {}},
    };
    for (const auto &k : cases) {
        g_log.clear();
        g_menu_choice = k.choice;
        click(c, 1, 100, right);
        // Compared without filtering, so opening the menu on row 1 must not send a refresh request
        // either.
        EXPECT_EQ(g_log, k.heard) << k.choice;
    }
}

TEST_F(snapshotlistview_test, rows_take_stripes_and_a_half_strong_selection_without_focus)
{
    snapshotlistviewComponent &c = show();
    SnapshotListBoxModel &m = c.getModel();
    const juce::Colour selection = theme_colour("inspector_selectedrow");
    object_method(box, S("focusgained"), view);
    EXPECT_EQ(m.getSectionItemBackgroundColour(S("Snapshots"), 1, true), selection);
    object_method(box, S("focuslost"), view);
    // Losing the focus halves the opacity and keeps the colour.
    EXPECT_EQ(m.getSectionItemBackgroundColour(S("Snapshots"), 1, true), selection.withAlpha(0.5f));
    // Unselected rows alternate: odd ones take the plain background and even ones the stripe.
    EXPECT_EQ(m.getSectionItemBackgroundColour(S("Snapshots"), 1, false),
              theme_colour("inspector_background"));
    EXPECT_EQ(m.getSectionItemBackgroundColour(S("Snapshots"), 2, false),
              theme_colour("refbar_stripe2"));
}

TEST_F(snapshotlistview_test, a_theme_change_redraws_the_icons_in_the_new_colours)
{
    snapshotlistviewComponent &c = show();
    // Read by value before the change, at a point inside the triangle, so it stays comparable once
    // the icon is redrawn.
    const juce::Colour before = c.getModel().icon(0).getPixelAt(12, 8);
    t_jrgba red{1, 0, 0, 1};
    jcolor_setcolor(S("zovwindow_posttext"), &red, &red);
    const juce::Colour after = c.getModel().icon(0).getPixelAt(12, 8);
    // The colours are shared by the process, so the shipped ones are loaded again for the tests
    // that follow.
    zov_test::load_shipped_interface_colours();
    EXPECT_NE(before, after);
    EXPECT_EQ(after, juce::Colours::red);
}

TEST_F(snapshotlistview_test, picture_of_markers_stripes_selection_and_insertion_line)
{
    snapshotlistviewComponent &c = show();
    select(2);
    // The drag state is written straight into the record, so the insertion line is drawn without
    // any mouse events and the picture does not depend on them.
    record()->draggedrow = 0;
    record()->insertionindex = 3;
    zov_test::expect_matches_golden(zov_test::picture_on_white(c), zov_test::source_folder("tests/ui/sidebars/gui/golden"), "snapshot_list");
}

}

// The popup is answered here: its items are logged, the test's choice returned.
extern "C" t_atom_long jmenu_proxy_popup(long count, t_symbol **names, t_object *, long, long)
{
    // Appends in menu order, so an item's position in g_menu is also the index that chooses it.
    for (long i = 0; i < count; ++i)
        g_menu.push_back(names[i]->s_name);
    // Returns at once without showing anything, so a click that opens the menu has run the chosen
    // action by the time it returns.
    return g_menu_choice;
}
