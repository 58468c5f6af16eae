// A sidebar console's search rows: their boxes, layout, menus, clicks and
// the filters they make, and two rows as a view shows them.
#include "tests/ui/console/viewer/console_fixture.h"

#include "tests/graphics/draw/golden_compare.h"
#include "app/object/zov_handlers.h"
#include "graphics/colortools/clickscreen.h"
#include "platform/uiboxes/uiboxes.h"
#include "support/interface_colours.h"
#include "support/shipped_icons.h"
#include "support/patcher_fixture.h"
#include "ui/console/viewer/searchrow.h"
#include "ui/console/viewer/zovviewerbox.h"
#include "ui/console/viewer/zovwindow_event_viewer_model.h"
#include "ui/console/viewer/zovwindowcontroller.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "ui/toolbar/svgcolor.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class_commands.h"
#include "zov/fileformat.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpopupmenu.h"
#include "zov/kernel.h"

#include <filesystem>
#include <functional>

namespace {

using zov_test::console_test;
using strings = std::vector<std::string>;

// The row menus as the rows build them: their items, the item chosen, and
// what happens while one is open.
struct menu_record {
    // Id and text in the order added. Entries pile up over several menus until a test clears them.
    std::vector<std::pair<int, std::string>> items;
    // Counts the menus opened since SetUp.
    int shown = 0;
    // The id the next menu returns; 0 means nothing was chosen.
    int choose = 0;
    std::function<void()> while_open;
};
// Global because the two popup functions at the end of the file have no other way to reach the
// running test.
menu_record g_menu;

// A window's root view whose front tab shows `patcher`.
struct root_view {
    t_object ob;
    t_object *patcher;
    // Set on the root alone: it points to a second object of the same type, which plays the front
    // tab.
    root_view *tab;
};

void *root_view_currenttab(root_view *x)
{
    return x->tab;
}

// The class is made on the first call, when the kernel is already up, and the static keeps it from
// being registered twice.
t_class *root_view_class()
{
    static t_class *c = [] {
        t_class *k = class_new("searchrow_root_view", nullptr, nullptr, sizeof(root_view), nullptr, 0);
        class_addmethod(k, fn_cast<method>(root_view_currenttab), "currenttabpatcherview", ATOM_PRIVATE, 0);
        // The attribute reads the field directly by its offset, so asking the tab for "patcher"
        // gives whatever front_tab_shows stored there.
        class_addattr(k, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr, offsetof(root_view, patcher)));
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

// Works on a real controller: the controller gives its patcher, and the patcher gives the viewer
// box by name. Tests change rows by clicks, commands or direct writes, then compare the rows'
// boxes and the texts the viewer shows.
class searchrow_test : public console_test {
protected:
    static void SetUpTestSuite()
    {
        // The test's own icons, before the kernel looks for files.
        zov_test::copy_icons_beside_program("tests/ui/console/viewer/icons", {"minus.svg", "plus.svg"});
        console_test::SetUpTestSuite();
        zov_test::load_shipped_interface_colours();
        uiboxes_initclasses();
        clickscreen_initclass();
        svgcolor_initclass();
        patcherview_initclass();
        zov_test::register_svg_format();
    }
    void SetUp() override
    {
        console_test::SetUp();
        // Also drops a while_open left by an earlier test, which may hold a row that has since
        // been freed.
        g_menu = {};
        global = zovwindow_instance();
        ASSERT_NE(global, nullptr);
        // The global console is shared by all tests, so it is emptied here and again in TearDown;
        // otherwise posts of one test would show up in the next.
        zovwindow_clear(global);
        c = zovwindowcontroller_new(1);
        ASSERT_NE(c, nullptr);
        patcher_of = object_attr_getobj(c, gensym("patcher"));
        ASSERT_NE(patcher_of, nullptr);
        box = static_cast<t_object *>(object_method(patcher_of, gensym("getnamedbox"), gensym("thezovviewer")));
        ASSERT_NE(box, nullptr);
    }
    // The order matters: the view is detached and freed while the controller still lives, then the
    // patcher takes the controller with it, and the root view goes last because the controller was
    // given a pointer to it.
    void TearDown() override
    {
        if (view) {
            // The controller must not keep a pointer to the view that the next line frees.
            object_attr_setobj(c, gensym("patcherview"), nullptr);
            object_free(view);
        }
        object_free(patcher_of); // frees the controller
        zovwindow_clear(global);
        if (root) {
            // The tab is reached through the root, so it has to be freed first.
            object_free(root->tab);
            object_free(root);
        }
        console_test::TearDown();
    }
    // Posts with kind 0 and serves the console at once, so a test can read shown() straight
    // afterwards.
    void post_global(t_object *from, const char *text)
    {
        zovwindow_poststring(global, from, 0, 7, text);
        serve();
    }
    strings shown() { return texts(zovviewerbox_model(box)->shownRows()); }
    // This is the controller's current list, top row first. Positions shift when rows are added or
    // deleted, so ask again after such a step.
    const std::vector<t_searchrow *> &rows() { return zovwindowcontroller_searchrows(c); }
    // The command puts the new row at the top, hence front(). Null means that there are no rows at
    // all.
    t_searchrow *add_row()
    {
        object_handlecommand(c, gensym("addsearchrow"), 0, nullptr, nullptr);
        return rows().empty() ? nullptr : rows().front();
    }
    // A missing label or text gives "(none)", so a comparison fails with a readable message
    // instead of crashing.
    static std::string text_of(t_object *label)
    {
        t_symbol *s = label ? object_attr_getsym(label, gensym("text")) : nullptr;
        return s ? s->s_name : "(none)";
    }
    // Returned as a vector so that one EXPECT_EQ compares x, y, width and height and prints them
    // on failure.
    static std::vector<double> rect_of(t_object *b)
    {
        t_rect r{};
        jbox_get_patching_rect(b, &r);
        return {r.x, r.y, r.width, r.height};
    }
    // A press or release on a click area, as its view hands it over.
    static void mouse(const char *what, t_object *area)
    {
        // A null area or an unknown message ends in the assertion. That leaves this helper but not
        // the calling test, which goes on with the failure recorded.
        method m = area ? zgetfn(area, gensym(what)) : nullptr;
        ASSERT_NE(m, nullptr) << what;
        fn_cast<void (*)(t_object *, t_object *, t_pt, long)>(m)(area, nullptr, t_pt{1, 1}, 0);
    }
    // The patcher's front tab shows p.
    void front_tab_shows(t_object *p)
    {
        // Two objects are needed: the controller gets the root, the root answers
        // "currenttabpatcherview" with the tab, and the tab's "patcher" is p. TearDown frees both
        // through root.
        root = static_cast<root_view *>(object_alloc(root_view_class()));
        root->tab = static_cast<root_view *>(object_alloc(root_view_class()));
        root->tab->patcher = p;
        object_attr_setobj(c, gensym("rootpatcherview"), &root->ob);
    }
    // The items of the value menu of a row of the type.
    std::vector<std::string> value_items(t_searchrow *row, long type)
    {
        // The type is written straight into the row, so the menu is built for it without a trip
        // through the criteria menu. The label is not touched here.
        row->type = type;
        // Without this the list would still hold the entries of the menus opened before.
        g_menu.items.clear();
        // Nothing is chosen, so listing the items does not pick a value.
        g_menu.choose = 0;
        mouse("mousedown", row->valueclick);
        std::vector<std::string> out;
        // The pair (2, "metro") becomes "2 metro", so one comparison covers ids, texts and order.
        for (const auto &[id, text] : g_menu.items)
            out.push_back(std::to_string(id) + " " + text);
        return out;
    }
    t_object *named_patcher(const char *name)
    {
        t_object *p = patcher();
        object_attr_setsym(p, gensym("name"), gensym(name));
        return p;
    }

    zovwindow *global = nullptr;
    t_object *c = nullptr;
    // Owns the controller: freeing this patcher frees c as well, so c must not be used afterwards.
    t_object *patcher_of = nullptr;
    t_object *box = nullptr;
    // Set just by the test that paints; TearDown skips it when null.
    t_object *view = nullptr;
    root_view *root = nullptr;
};

// Two spaces and one character of three UTF-8 bytes, which follow the text on the criteria and
// value labels but not on "is".
const std::string k_suffix = "  \xe2\x96\xbe";

TEST_F(searchrow_test, a_new_row_makes_its_boxes_in_order_and_reads_class_is_any)
{
    // Other boxes are in the patcher already, so the check is on the difference: the 11 boxes in
    // the table below.
    const long before = jpatcher_get_count(patcher_of);
    t_searchrow *row = add_row();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(jpatcher_get_count(patcher_of), before + 11);
    // Made in this order; each new box goes behind those before it.
    const std::vector<std::pair<t_object *, const char *>> order = {
        {row->criteriaclick, "clickscreen"}, {row->criterialabel, "comment"}, {row->islabel, "comment"},
        {row->valueclick, "clickscreen"},    {row->valuelabel, "comment"},    {row->deleteclick, "clickscreen"},
        {row->deleteicon, "svgcolor"},       {row->addclick, "clickscreen"},  {row->addicon, "svgcolor"},
        {row->separator, "dova.line"},       {row->background, "panel"},
    };
    std::vector<t_object *> boxes;
    // The walk starts with the rearmost box, so the row's boxes come up in reverse: the panel,
    // made last, is boxes[0], and the criteria click area, made first, is boxes[10].
    for (t_object *b = jpatcher_get_firstobject(patcher_of); b; b = jbox_get_nextobject(b))
        boxes.push_back(b);
    ASSERT_GE(boxes.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i].second);
        EXPECT_EQ(boxes[order.size() - 1 - i], order[i].first);
        EXPECT_EQ(object_classname(order[i].first), gensym(order[i].second));
    }
    // The row listens to its four click areas, which is how a press on one of them reaches it.
    for (t_object *area : {row->criteriaclick, row->valueclick, row->deleteclick, row->addclick})
        EXPECT_EQ(object_attr_getobj(area, gensym("listener")), &row->ob);
    EXPECT_EQ(object_attr_getsym(row->deleteicon, gensym("filename")), gensym("minus.svg"));
    EXPECT_EQ(object_attr_getsym(row->addicon, gensym("filename")), gensym("plus.svg"));
    EXPECT_EQ(jbox_get_background(row->background), 1) << "behind the labels whatever the order";
    EXPECT_EQ(text_of(row->islabel), "is");
    EXPECT_EQ(text_of(row->criterialabel), "Class" + k_suffix);
    EXPECT_EQ(text_of(row->valuelabel), "Any" + k_suffix);
    EXPECT_EQ(row->type, SEARCHROW_CLASS);
    EXPECT_TRUE(searchrow_isany(row));
}

TEST_F(searchrow_test, rows_lie_thirty_pixels_apart_and_fit_the_view)
{
    t_searchrow *row = add_row();
    ASSERT_NE(row, nullptr);
    // The 293 pixels add up as 5 + 100 + 5 + 12 + 5 + 100, then a stretch of 25, then 14 + 8 + 14
    // + 5. At 220 there are 73 fewer: the value gives up 50, the stretch 21 and the right margin
    // 2, so the add icon ends at 217.
    const struct {
        double width;
        long index;
        std::vector<double> criteria, is, value, remove, add;
    } cases[] = {
        // Just the items' own sizes.
        {293, 0, {5, 4, 100, 20}, {110, 4, 12, 20}, {127, 4, 100, 20}, {252, 8, 14, 14}, {274, 8, 14, 14}},
        // Narrower: the value and the stretch give way, the criteria do not.
        {220, 1, {5, 34, 100, 20}, {110, 34, 12, 20}, {127, 34, 50, 20}, {181, 38, 14, 14}, {203, 38, 14, 14}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.width);
        // The index moves the row down in steps of 30: labels sit 4 pixels and icons 8 pixels
        // below its top, so index 1 gives 34 and 38.
        searchrow_resized(row, k.index, k.width);
        EXPECT_EQ(rect_of(row->criterialabel), k.criteria);
        EXPECT_EQ(rect_of(row->criteriaclick), k.criteria);
        EXPECT_EQ(rect_of(row->islabel), k.is);
        EXPECT_EQ(rect_of(row->valuelabel), k.value);
        EXPECT_EQ(rect_of(row->valueclick), k.value);
        EXPECT_EQ(rect_of(row->deleteicon), k.remove);
        EXPECT_EQ(rect_of(row->deleteclick), k.remove);
        EXPECT_EQ(rect_of(row->addicon), k.add);
        EXPECT_EQ(rect_of(row->addclick), k.add);
        const double y = 30.0 * static_cast<double>(k.index);
        EXPECT_EQ(rect_of(row->background), (std::vector<double>{0, y, k.width, 30}));
        // The line takes the last of the row's 30 pixels: for index 1 that is y 59, just above the
        // next row at 60.
        EXPECT_EQ(rect_of(row->separator), (std::vector<double>{0, y + 29, k.width, 1}));
    }
    // A wide view: the columns stay within their largest, the icons keep
    // their size, and the add icon ends 5 pixels from the edge.
    searchrow_resized(row, 0, 1000);
    // Element 2 of a rectangle is its width.
    for (t_object *column : {row->criterialabel, row->valuelabel}) {
        EXPECT_GE(rect_of(column)[2], 100);
        EXPECT_LE(rect_of(column)[2], 150);
    }
    const std::vector<double> add = rect_of(row->addicon);
    EXPECT_EQ(add[2], 14);
    EXPECT_NEAR(add[0] + add[2], 995, 1e-9);
    // With a host of version 11 the criteria column never shrinks below 150.
    EXPECT_EQ(searchrow_layout_widths(220, true)[0], 150);
    EXPECT_EQ(searchrow_layout_widths(220, false)[0], 100);
}

TEST_F(searchrow_test, rows_of_one_criterion_are_alternatives_and_criteria_all_apply)
{
    t_object *p = patcher();
    // The three posters differ so that class and patcher each single out a different pair: two are
    // of class metro, and two live in p.
    t_object *metro_in = poster("metro", p), *metro_out = poster("metro"), *counter_in = poster("counter", p);
    post_global(metro_in, "metro in p");
    post_global(metro_out, "metro elsewhere");
    post_global(counter_in, "counter in p");
    t_searchrow *first = add_row();
    t_searchrow *second = add_row();
    ASSERT_TRUE(first && second);
    // Writing into the atom tells nobody, so "searchchanged" has to follow before the filter takes
    // the new value.
    atom_setsym(&first->value, gensym("metro"));
    atom_setsym(&second->value, gensym("counter"));
    object_method(c, gensym("searchchanged"));
    EXPECT_EQ(shown(), (strings{"metro in p", "metro elsewhere", "counter in p"}));
    // Two different criteria now: class metro leaves the first two posts, patcher p leaves the
    // first and third, and both together leave the first.
    second->type = SEARCHROW_PATCHER;
    atom_setobj(&second->value, p);
    object_method(c, gensym("searchchanged"));
    EXPECT_EQ(shown(), (strings{"metro in p"}));
    searchrow_setvalue_any(first);
    object_method(c, gensym("searchchanged"));
    EXPECT_EQ(shown(), (strings{"metro in p", "counter in p"})) << "a row for Any filters nothing";
    // The empty class name adds nothing.
    second->type = SEARCHROW_CLASS;
    atom_setsym(&second->value, gensym(""));
    object_method(c, gensym("searchchanged"));
    // The first row is still Any and the second has no usable class, so no filter is left and all
    // three posts return.
    EXPECT_EQ(shown().size(), 3u);
}

TEST_F(searchrow_test, the_menus_list_criteria_and_the_consoles_posting_objects)
{
    // Two named patchers let the same class appear twice, which separates the class menu, where
    // metro is listed once, from the object menu, where it is listed for each patcher.
    t_object *p = named_patcher("main");
    t_object *q = named_patcher("other");
    t_object *m1 = poster("metro", p), *m2 = poster("metro", q);
    t_object *gone = poster("counter", p);
    post_global(m1, "row");
    post_global(m2, "row");
    // Print boxes post through objects of the class "printobj" (the print
    // objects are not loaded in this program: a poster stands in).
    ASSERT_EQ(class_findbyname(_sym_nobox, gensym("printobj")), nullptr);
    post_global(poster("printobj", q), "row");
    post_global(gone, "row");
    object_free(gone); // freed posters offer nothing
    // The list of posters still holds the freed pointer, so it has to come out of there too.
    made.erase(std::find(made.begin(), made.end(), gone));
    // This makes p the current patcher, which is what puts "(this patcher)" after its name in the
    // menu.
    front_tab_shows(p);
    t_searchrow *row = add_row();
    ASSERT_NE(row, nullptr);

    mouse("mousedown", row->criteriaclick);
    EXPECT_EQ(g_menu.items, (std::vector<std::pair<int, std::string>>{{1, "Class"}, {2, "Patcher"}, {3, "Object"}}))
        << "no host of version 11: three criteria";
    // Ids start at 1 with Any. Both metro objects share one entry, "printobj" reads "print", and
    // the freed counter is missing though its post remains.
    EXPECT_EQ(value_items(row, SEARCHROW_CLASS), (strings{"1 Any", "2 metro", "3 print"}));
    EXPECT_EQ(value_items(row, SEARCHROW_PATCHER), (strings{"1 Any", "2 main (this patcher)", "3 other"}));
    EXPECT_EQ(value_items(row, SEARCHROW_OBJECT),
              (strings{"1 Any", "2 metro (in main)", "3 metro (in other)", "4 print (in other)"}));
    EXPECT_EQ(value_items(row, SEARCHROW_DEVICE), (strings{"1 Any"})) << "devices only in the host";
    // One criteria menu and four value menus, so even the list with just Any was opened.
    EXPECT_EQ(g_menu.shown, 5);
}

TEST_F(searchrow_test, choosing_in_the_menus_sets_the_row_and_the_filter)
{
    t_object *p = named_patcher("main");
    t_object *a = poster("metro", p), *b = poster("counter", p);
    post_global(a, "from a");
    post_global(b, "from b");
    t_searchrow *row = add_row();
    ASSERT_NE(row, nullptr);

    // Id 3 of the criteria menu is "Object".
    g_menu.choose = 3;
    // The popup returns its choice within the click, so the row can be checked on the next line.
    mouse("mousedown", row->criteriaclick);
    EXPECT_EQ(row->type, SEARCHROW_OBJECT);
    EXPECT_EQ(text_of(row->criterialabel), "Object" + k_suffix);
    // Id 1 is Any, so the objects start at 2: a is 2 and b is 3.
    g_menu.choose = 3; // the second object: b
    mouse("mousedown", row->valueclick);
    EXPECT_EQ(atom_getobj(&row->value), b);
    // The label shows the class alone, without the "(in main)" of the menu entry.
    EXPECT_EQ(text_of(row->valuelabel), "counter" + k_suffix);
    // No "searchchanged" is sent here: a choice in the menu updates the filter by itself.
    EXPECT_EQ(shown(), (strings{"from b"}));

    // The cases build on each other: the row still holds object b through the first three, and the
    // last one clears it. Choice 9 is past a menu of three items.
    const struct {
        const char *what;
        t_object *area;
        int choose;
        bool any;
    } cases[] = {
        {"the same criterion keeps the value", row->criteriaclick, 3, false},
        {"nothing chosen keeps the value", row->valueclick, 0, false},
        {"an item past the list keeps the value", row->valueclick, 9, false},
        {"Any", row->valueclick, 1, true},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        g_menu.choose = k.choose;
        mouse("mousedown", k.area);
        EXPECT_EQ(searchrow_isany(row), k.any);
    }
    EXPECT_EQ(text_of(row->valuelabel), "Any" + k_suffix);
    EXPECT_EQ(shown(), (strings{"from a", "from b"}));
    // Another criterion starts at Any again.
    g_menu.choose = 2;
    // Picks object a first, so that the change of criterion has a value to drop.
    mouse("mousedown", row->valueclick);
    g_menu.choose = 1;
    mouse("mousedown", row->criteriaclick);
    EXPECT_EQ(row->type, SEARCHROW_CLASS);
    EXPECT_TRUE(searchrow_isany(row));
}

TEST_F(searchrow_test, clicks_while_a_menu_is_open_are_dropped)
{
    t_searchrow *row = add_row();
    ASSERT_NE(row, nullptr);
    g_menu.while_open = [row] {
        g_menu.while_open = nullptr;
        mouse("mousedown", row->valueclick);
    };
    mouse("mousedown", row->criteriaclick);
    // The second click came before the first menu had returned, and the count shows that it opened
    // nothing.
    EXPECT_EQ(g_menu.shown, 1);
    mouse("mousedown", row->valueclick);
    EXPECT_EQ(g_menu.shown, 2) << "and taken again once it closed";
}

TEST_F(searchrow_test, the_icons_add_a_row_below_and_delete_their_own_later)
{
    t_searchrow *top = add_row();
    // The names run against the list: the second row lands at index 0, so bottom is rows()[0] and
    // top is rows()[1].
    t_searchrow *bottom = add_row(); // "addsearchrow" puts it at the top
    ASSERT_TRUE(top && bottom);
    EXPECT_EQ(rows(), (std::vector<t_searchrow *>{bottom, top}));
    // The add icon acts on the release and puts the new row right after its own, giving bottom,
    // the new row, top.
    mouse("mouseup", bottom->addclick);
    ASSERT_EQ(rows().size(), 3u);
    EXPECT_EQ(rows()[0], bottom);
    EXPECT_EQ(rows()[2], top);
    t_searchrow *middle = rows()[1];

    const long count = jpatcher_get_count(patcher_of);
    mouse("mouseup", middle->deleteclick);
    EXPECT_EQ(rows().size(), 3u) << "not while its icon answers the click";
    // The deletion waits in the low priority queue, so the row and its boxes are still there until
    // the queue runs.
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(rows(), (std::vector<t_searchrow *>{bottom, top}));
    EXPECT_EQ(jpatcher_get_count(patcher_of), count - 11) << "its boxes went with it";
    // The controller answers -1 for a row it does not have; the number comes back as a pointer,
    // hence the cast.
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(c, gensym("deletesearchrow"), middle)), -1)
        << "no longer one of the console's rows";
}

TEST_F(searchrow_test, filtering_by_one_object_or_patcher_leaves_one_row_showing_it)
{
    t_object *p = named_patcher("main");
    t_object *a = poster("metro", p), *b = poster("counter");
    post_global(a, "from a");
    post_global(b, "from b");
    // Two rows for Any come first, to show that the filter helper replaces them and does not add a
    // third.
    add_row();
    add_row();
    const struct {
        long type;
        t_object *value;
        const char *criterion, *label;
        strings shown;
    } cases[] = {
        {SEARCHROW_OBJECT, b, "Object", "counter", {"from b"}},
        {SEARCHROW_PATCHER, p, "Patcher", "main", {"from a"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.criterion);
        // Each call drops the rows present and makes one of the given type and value, so the
        // second case does not inherit the object filter of the first.
        zovwindowcontroller_filter_helper(c, k.type, k.value);
        ASSERT_EQ(rows().size(), 1u);
        EXPECT_EQ(text_of(rows()[0]->criterialabel), k.criterion + k_suffix);
        EXPECT_EQ(text_of(rows()[0]->valuelabel), k.label + k_suffix);
        EXPECT_EQ(shown(), k.shown);
    }
    // The filter is built anew from the rows, which proves that the remaining row really holds the
    // patcher and does not merely show its name.
    object_method(c, gensym("searchchanged"));
    EXPECT_EQ(shown(), (strings{"from a"})) << "the row stays in force";
}

TEST_F(searchrow_test, long_menu_texts_are_cut_at_a_whole_character)
{
    std::string name;
    for (int i = 0; i < 300; ++i)
        name += "\xc3\xa9"; // 600 bytes
    t_object *p = named_patcher(name.c_str());
    post_global(poster("metro", p), "row");
    t_searchrow *row = add_row();
    ASSERT_NE(row, nullptr);
    for (long type : {SEARCHROW_PATCHER, SEARCHROW_OBJECT}) {
        SCOPED_TRACE(type);
        const strings items = value_items(row, type);
        ASSERT_EQ(items.size(), 2u);
        // Drops the leading "2 ", which value_items added and the menu text does not have.
        const std::string text = items[1].substr(2);
        // Each character of the name has two bytes. A plain cut at 511 would split one in both
        // cases: the patcher text has 511 bytes of name, and the object text has 501 after the 10
        // of "metro (in ".
        EXPECT_LE(text.size(), 511u);
        // The lower bound makes sure the cut drops no more than it has to.
        EXPECT_GE(text.size(), 500u);
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(text.c_str(), static_cast<int>(text.size()))) << text;
    }
}

TEST_F(searchrow_test, two_rows_in_a_view)
{
    t_atom av[2];
    atom_setobj(av, patcher_of);
    atom_setsym(av + 1, gensym(""));
    // Kept in the fixture's field, so TearDown detaches and frees it even when an assertion ends
    // the test early.
    view = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
    ASSERT_NE(view, nullptr);
    PatcherComponent *pc = reinterpret_cast<t_patcherview *>(view)->patchercomponent;
    ASSERT_NE(pc, nullptr);
    pc->setBounds(0, 0, 400, 200);
    reinterpret_cast<t_patcherview *>(view)->patchingmargin = 0;
    pc->doUpdateBounds(true, false);
    object_attr_setobj(c, gensym("patcherview"), view);

    t_object *p = named_patcher("main");
    t_object *m = poster("metro", p);
    post_global(m, "tick");
    zovwindowcontroller_filter_helper(c, SEARCHROW_OBJECT, m);
    // The new row goes on top, so the picture shows a row for Any above the one for the metro
    // object.
    object_handlecommand(c, gensym("addsearchrow"), 0, nullptr, nullptr);
    ASSERT_EQ(rows().size(), 2u);
    // Two rows of 30 pixels each.
    EXPECT_EQ(rect_of(box)[1], 60) << "the viewer starts below the rows";
    // The rows have added and moved boxes since the first update, so the bounds are worked out
    // once more before the picture is taken.
    pc->doUpdateBounds(true, false);
    // Gives messages already queued 20 milliseconds to be handled before the snapshot.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    // Takes the top 60 pixels, which are the two rows, and leaves out the viewer's list below
    // them.
    const juce::Image picture = pc->createComponentSnapshot({0, 0, 400, 60}, false);
    zov_test::expect_matches_golden(picture, zov_test::source_folder("tests/ui/console/viewer/golden"),
                                    "search_rows");
}

}

// Defined here with C linkage, so the menus the rows build end up in g_menu. The text is copied,
// so the caller may reuse its buffer for the next item.
extern "C" void jpopupmenu_additem(t_jpopupmenu *, int itemid, const char *text, t_jrgba *, int, int,
                                   struct _jsurface *)
{
    g_menu.items.emplace_back(itemid, text);
}

// Returns at once with the prepared choice instead of waiting for a user. while_open runs before
// the return, so a click it sends arrives while the row still counts its menu as open.
extern "C" int jpopupmenu_popup_belowrect(t_jpopupmenu *, t_rect, int)
{
    ++g_menu.shown;
    if (g_menu.while_open)
        g_menu.while_open();
    return g_menu.choose;
}
