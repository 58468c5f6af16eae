// The patcher list owner over a real patcher and a test view: its body and
// layout, rows by sort mode, kind, search text and presentation, the
// selections kept in step.
#include "browsers/categories/patcherlist_categoryowner.h"

#include "../chooser/chooser_fixture.h"
#include "app/prefs/simple_prefs.h"
#include "browsers/categories/categoryowner.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "platform/uiboxes/uiboxes.h"
#include "support/mapping_fixture.h"
#include "support/patcher_fixture.h"
#include "ui/newobj/jnewobj.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/common_symbols.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using texts = std::vector<std::string>;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The view the list follows: its patcher, mode, lock and selection.
struct test_view {
    // The header must come first for the cast from object_alloc. The selection is held by pointer
    // because that allocation runs no C++ constructor; SetUp creates the vector and TearDown
    // deletes it.
    t_object ob;
    t_object *patcher;
    long presentation;
    long locked;
    std::vector<t_object *> *selected;
};
t_class *s_view = nullptr;

// Hands out a newly allocated array that the caller frees with sysmem_freeptr. An empty selection
// gives a count of 0 and a null pointer, with no allocation.
t_zov_err selected_get(test_view *x, void *, long *ac, t_atom **av)
{
    *ac = static_cast<long>(x->selected->size());
    *av = *ac ? static_cast<t_atom *>(sysmem_newptr(*ac * sizeof(t_atom))) : nullptr;
    for (long i = 0; i < *ac; ++i)
        atom_setobj(*av + i, (*x->selected)[static_cast<size_t>(i)]);
    return ERR_NONE;
}

// Replaces the whole selection, so a count of 0 clears it. The boxes are only referred to, never
// owned.
t_zov_err selected_set(test_view *x, void *, long ac, t_atom *av)
{
    x->selected->clear();
    for (long i = 0; i < ac; ++i)
        x->selected->push_back(static_cast<t_object *>(atom_getobj(av + i)));
    return ERR_NONE;
}

// A box that is its own object and counts what reaches it.
long s_bangs = 0, s_dblclicks = 0;
void counted_bang(t_object *) { ++s_bangs; }
void counted_dblclick(t_object *) { ++s_dblclicks; }

class patcherlist_categoryowner_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The static's initialiser runs once per process, so the classes are not registered again
        // if the suite is set up a second time.
        static bool started = [] {
            // The kernel and the patcher come up before the classes. The chooser and comment
            // classes are needed for the body that the owner builds, and newobj for the boxes that
            // the tests put into the patcher.
            zov_test::kernel_init_editor();
            zov_patcher_init();
            jdataview_initclass();
            chooser_initclass();
            zov_uiboxes::comment_initclass();
            jnewobj_initclass();
            browsercategories_initclass();
            s_view = class_new("pltestview", nullptr, nullptr, sizeof(test_view), nullptr, 0);
            // The owner knows the view by its attributes, so these names are the contract with it.
            // The tests write the fields behind them directly, which announces nothing; they send
            // "notify" themselves when the owner should react.
            class_addattr(s_view, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr,
                                                  offsetof(test_view, patcher)));
            class_addattr(s_view, attr_offset_new("presentation", _sym_long, 0, nullptr, nullptr,
                                                  offsetof(test_view, presentation)));
            class_addattr(s_view, attr_offset_new("locked", _sym_long, 0, nullptr, nullptr,
                                                  offsetof(test_view, locked)));
            // A vector cannot be read at a fixed offset, so this attribute goes through its own
            // getter and setter.
            class_addattr(s_view, attribute_new("selectedboxes", _sym_atom, 0, fn_cast<method>(selected_get),
                                                fn_cast<method>(selected_set)));
            class_register(_sym_nobox, s_view);
            // This class provides a box whose object is the box itself, so a "bang" or "dblclick"
            // sent to the row's object lands in the counters above.
            t_class *counted = zov_test::test_box_class("plcountedbox", 0);
            class_addmethod(counted, fn_cast<method>(counted_bang), "bang", 0);
            class_addmethod(counted, fn_cast<method>(counted_dblclick), "dblclick", 0);
            return true;
        }();
        (void)started;
    }
    void SetUp() override
    {
        view = static_cast<test_view *>(object_alloc(s_view));
        view->patcher = target.patcher();
        view->selected = new std::vector<t_object *>;
    }
    // The owner goes first, while the view and its selection still exist. The two patchers are
    // members of the fixture and are destroyed only after this has run.
    void TearDown() override
    {
        if (owner)
            object_free(owner);
        delete view->selected;
        object_free(view);
    }
    // Makes a 60 by 20 box at the given place. The vertical position decides the two place-sorted
    // orders, and the presentation flag decides whether the box stays when the view shows its
    // presentation.
    t_object *box(const char *text, double x, double y, bool presentation = false)
    {
        t_dictionary *d = zov_test::box_dictionary(
            {{"zovclass", "newobj"}, {"text", text}, {"patching_rect", std::to_string(x) + " " + std::to_string(y) + " 60 20"},
             {"presentation", presentation ? "1" : "0"}});
        t_object *b = newobject_fromdictionary(target.patcher(), d);
        object_free(d);
        EXPECT_NE(b, nullptr) << text;
        return b;
    }
    // Boxes have to be in the target patcher before this call if the first rows are to include
    // them. The owner builds its body in the window patcher, and the chooser found there becomes
    // the list that the tests read.
    void open(const char *ns = "box")
    {
        owner = categoryowner_create(S("browser_patcherlist"), S(ns));
        ASSERT_NE(owner, nullptr);
        object_method(owner, S("createobjects"), window.patcher(), view, S(ns));
        for (t_object *b = jpatcher_get_firstobject(window.patcher()); b; b = jbox_get_nextobject(b))
            if (object_classname(b) == S("chooser"))
                list = b;
        ASSERT_NE(list, nullptr);
    }
    // The chooser keeps its items as one flat run of atoms with commas between rows. Reading
    // starts with one blank row, joins atoms with spaces and begins a new row at each comma:
    // metro, 100, comma, print gives "metro 100" and "print".
    texts rows() const
    {
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(list, S("items"), &ac, &av);
        texts out(1);
        for (long i = 0; i < ac; ++i) {
            if (atom_gettype(av + i) == ATOM_COMMA) {
                out.emplace_back();
                continue;
            }
            long n = 0;
            char *t = nullptr;
            atom_gettext(1, av + i, &n, &t, TEXTFLAG_SYMBOL_PLAIN);
            out.back() += (out.back().empty() ? "" : " ") + std::string(t ? t : "");
            if (t)
                sysmem_freeptr(t);
        }
        if (av)
            sysmem_freeptr(av);
        // An empty list still leaves one row, either blank or "<empty>". It is turned into no
        // rows, so tests can compare with an empty vector.
        if (out.size() == 1 && (out[0].empty() || out[0] == "<empty>"))
            out.clear();
        return out;
    }
    // The target holds the boxes being listed; the window holds the owner's own controls.
    zov_test::patcher_fixture target, window;
    test_view *view = nullptr;
    // TearDown frees whatever is set here, so a test that frees its owner early has to reset this
    // to nullptr.
    t_object *owner = nullptr;
    // Belongs to the window patcher and is not freed by the tests.
    t_object *list = nullptr;
};

TEST_F(patcherlist_categoryowner_test, rows_follow_order_kind_search_and_presentation)
{
    box("metro 100", 10, 200);
    box("print low", 30, 300, true);
    box("metro 5", 50, 50, true);
    open();
    EXPECT_EQ(object_attr_getlong(owner, S("forcebrowserbar")), 1);
    // Back to front is the patcher's order; front to back reverses it.
    patcherlist_categoryowner_choose(owner, 0, 7);
    // Kept as a reference instead of a fixed expectation, since the next check needs only that
    // item 1 is its exact reverse.
    const texts backtofront = rows();
    patcherlist_categoryowner_choose(owner, 0, 1);
    EXPECT_EQ(rows(), texts(backtofront.rbegin(), backtofront.rend()));
    // The first number picks the menu, 0 for the sort order and 1 for the kind; the second is the
    // item in it. Sort items six apart are opposites: 1 and 7, 2 and 8, 6 and 12. By place, the
    // boxes lie at heights 50, 200 and 300, so item 12 starts with "print low" at 300.
    patcherlist_categoryowner_choose(owner, 0, 12);
    EXPECT_EQ(rows(), (texts{"print low", "metro 100", "metro 5"})) << "bottom to top: the lowest box first";
    patcherlist_categoryowner_choose(owner, 0, 6);
    EXPECT_EQ(rows(), (texts{"metro 5", "metro 100", "print low"})) << "top to bottom: the lowest box last";
    patcherlist_categoryowner_choose(owner, 0, 2);
    // Names compare as text, not as numbers: "metro 100" comes before "metro 5" because "1" sorts
    // before "5".
    EXPECT_EQ(rows(), (texts{"metro 100", "metro 5", "print low"}));
    patcherlist_categoryowner_choose(owner, 0, 8);
    EXPECT_EQ(rows(), (texts{"print low", "metro 5", "metro 100"}));
    // Their classes are not loaded here, so each box is its own object:
    // all UI objects, none of the others.
    patcherlist_categoryowner_choose(owner, 1, 2);
    EXPECT_EQ(rows().size(), 3u);
    patcherlist_categoryowner_choose(owner, 1, 3);
    EXPECT_EQ(rows(), texts{});
    // Goes back to all kinds; with item 3 still chosen, every list below would be empty.
    patcherlist_categoryowner_choose(owner, 1, 1);

    patcherlist_categoryowner_choose(owner, 0, 6);
    object_method(owner, S("searchtext"), S("metro"));
    // The search narrows the rows but keeps the chosen order, top to bottom here. It respects
    // case, so "Metro" below finds nothing.
    EXPECT_EQ(rows(), (texts{"metro 5", "metro 100"}));
    object_method(owner, S("searchtext"), S("Metro"));
    EXPECT_EQ(rows(), texts{});
    object_method(owner, S("searchtext"), S(""));
    view->presentation = 1;
    // The field was written directly, so the owner is told by hand. The attribute object goes
    // along as the data that says which attribute changed. "metro 100" was made without the
    // presentation flag and drops out, while the sort order stays.
    object_method(owner, S("notify"), S("v"), S("attr_modified"), view, object_attr_get(view, S("presentation")));
    EXPECT_EQ(rows(), (texts{"metro 5", "print low"}));
}

// The captions show their words, in the interface font, whatever its name.
TEST_F(patcherlist_categoryowner_test, the_captions_read_sort_by_and_include)
{
    open();
    std::vector<std::string> captions;
    for (t_object *b = jpatcher_get_firstobject(window.patcher()); b; b = jbox_get_nextobject(b)) {
        if (object_classname(b) != S("comment"))
            continue;
        t_symbol *text = object_attr_getsym(b, S("text"));
        // Comments with the small down arrow in their text are left out of the captions; the
        // remaining two are what the test names. The font check below still covers them all.
        if (text && std::string(text->s_name).find("\u25BE") == std::string::npos)
            captions.push_back(text->s_name);
        t_symbol *font = object_attr_getsym(b, S("fontname"));
        t_symbol *system = preferences_getsystemfontname();
        EXPECT_EQ(font, system) << (font ? font->s_name : "none");
    }
    // Sorted because the order in which the patcher holds its boxes is not what is tested.
    std::sort(captions.begin(), captions.end());
    EXPECT_EQ(captions, (texts{"Include:", "Sort by:"}));
}

TEST_F(patcherlist_categoryowner_test, the_layout_stacks_the_menus_when_narrow)
{
    open();
    // Stacking the menus moves the list down by 48, from 64 to 112. The bottom edge stays where it
    // is: the area runs from 8 to 408, so the heights are 344 and 296, and 64 + 344 and 112 + 296
    // both give 408.
    struct {
        double width, listtop;
    } cases[] = {{300, 64}, {140, 112}};
    for (const auto &c : cases) {
        t_rect r{0, 8, c.width, 400};
        object_method(owner, S("layout"), nullptr, &r);
        t_rect at{};
        jbox_get_patching_rect(list, &at);
        EXPECT_DOUBLE_EQ(at.y, c.listtop) << c.width;
        EXPECT_DOUBLE_EQ(at.height, 400 - (c.listtop - 8)) << c.width;
    }
}

TEST_F(patcherlist_categoryowner_test, selections_and_keys_reach_the_boxes)
{
    t_object *a = box("metro 100", 10, 200);
    t_object *b = box("print", 30, 300);
    open();
    const texts shown = rows();
    ASSERT_EQ(shown.size(), 2u);
    // The starting sort order is not assumed, so the row of the first box is looked up. The other
    // box is then in row 1 - rowof_a.
    const long rowof_a = shown[0] == "metro 100" ? 0 : 1;
    // View to list.
    view->selected->assign({a});
    object_method(owner, S("notify"), S("v"), S("attr_modified"), view, object_attr_get(view, S("selectedboxes")));
    long ac = 0;
    t_atom *av = nullptr;
    object_method(list, S("getselection"), &ac, &av);
    ASSERT_EQ(ac, 1);
    // Selected rows count from 0 here, whereas the cell messages in the later tests count from 1.
    EXPECT_EQ(atom_getlong(av), rowof_a);
    // The list allocated the array for the caller.
    sysmem_freeptr(av);
    // List to view, not while locked.
    t_atom row;
    atom_setlong(&row, 1 - rowof_a);
    // Setting the row changes only the chooser; the "modified" notice that follows is what makes
    // the owner pass the choice on to the view.
    object_method_typed(list, S("set"), 1, &row, nullptr);
    object_method(owner, S("notify"), S("l"), S("modified"), list, nullptr);
    EXPECT_EQ(*view->selected, std::vector<t_object *>{b});
    // The list now moves to the first box while the view is locked. The view must keep the second
    // one, so an unchanged selection is the proof.
    view->locked = 1;
    atom_setlong(&row, rowof_a);
    object_method_typed(list, S("set"), 1, &row, nullptr);
    object_method(owner, S("notify"), S("l"), S("modified"), list, nullptr);
    EXPECT_EQ(*view->selected, std::vector<t_object *>{b});
}

TEST_F(patcherlist_categoryowner_test, return_bangs_only_in_the_box_name_space)
{
    target.make_at("plcountedbox", 10, 10);
    // Each round needs its own owner because the name space is fixed when the owner is created.
    for (const char *ns : {"box", "dsp.tarn"}) {
        s_bangs = s_dblclicks = 0;
        // open() overwrites the pointer, so the owner from the round before has to be freed here.
        if (owner)
            object_free(owner);
        // Cleared so that the null check in open() proves that a chooser was found in this round,
        // not left from the last.
        list = nullptr;
        open(ns);
        ASSERT_EQ(rows().size(), 1u) << ns;
        // Cells count from 1, so this is the single row.
        object_method_long(owner, S("chooser_cellreturn"), 1, nullptr);
        // Called as the chooser calls its listener.
        method m = zgetfn(owner, S("chooser_celldoubleclick"));
        ASSERT_NE(m, nullptr);
        // The point and the signature need a direct call: t_pt is a struct passed by value, which
        // the pointer-sized arguments of object_method cannot carry. An x of 30 lies to the right
        // of the arrow area.
        fn_cast<void (*)(t_object *, t_symbol *, long, t_pt, t_rect *)>(m)(owner, S("list"), 1, t_pt{30, 5}, nullptr);
        // Return and double click are both sent before counting. One "dblclick" is expected in
        // either name space, and a "bang" only in "box", so the double click itself must not bang.
        EXPECT_EQ(s_bangs, std::string(ns) == "box" ? 1 : 0) << ns;
        EXPECT_EQ(s_dblclicks, 1) << ns;
    }
}

TEST_F(patcherlist_categoryowner_test, the_arrow_area_takes_no_double_click_and_no_locked_click)
{
    target.make_at("plcountedbox", 10, 10);
    open();
    s_dblclicks = 0;
    // The cell is painted into an image of its own size, 200 by 20, so no window is needed.
    t_jsurface *surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 200, 20);
    t_jgraphics *g = jgraphics_create(surface);
    double offset = 0;
    method paint = zgetfn(owner, S("chooser_cellpaint"));
    ASSERT_NE(paint, nullptr);
    fn_cast<void (*)(t_object *, t_symbol *, long, t_jgraphics *, double, double, double *)>(paint)(
        owner, S("list"), 1, g, 200, 20, &offset);
    // Painting reports how far the cell's content is shifted to make room for the arrow. The
    // clicks below sit on either side of that edge: x 10 is inside the 15 units and x 16 is
    // outside.
    EXPECT_DOUBLE_EQ(offset, 15);
    // The drawing context goes before the surface it draws on.
    jgraphics_destroy(g);
    jgraphics_surface_destroy(surface);
    method dbl = zgetfn(owner, S("chooser_celldoubleclick"));
    fn_cast<void (*)(t_object *, t_symbol *, long, t_pt, t_rect *)>(dbl)(owner, S("list"), 1, t_pt{10, 5}, nullptr);
    EXPECT_EQ(s_dblclicks, 0) << "inside the arrow area";
    fn_cast<void (*)(t_object *, t_symbol *, long, t_pt, t_rect *)>(dbl)(owner, S("list"), 1, t_pt{16, 5}, nullptr);
    EXPECT_EQ(s_dblclicks, 1);
    // A locked view: the arrow opens nothing and selects nothing.
    view->locked = 1;
    method click = zgetfn(owner, S("chooser_cellclick"));
    fn_cast<void (*)(t_object *, t_symbol *, long, t_pt, t_rect *)>(click)(owner, S("list"), 1, t_pt{5, 5}, nullptr);
    EXPECT_TRUE(view->selected->empty());
}

TEST_F(patcherlist_categoryowner_test, the_mapped_kinds_list_the_boxes_whose_parameters_are_mapped)
{
    zov_test::mapping_patcher mapped;
    t_jbox *volbox = nullptr, *panbox = nullptr, *bothbox = nullptr, *nonebox = nullptr;
    mapped.add("vol", 0, 127, &volbox);
    mapped.add("pan", 0, 127, &panbox);
    mapped.add("both", 0, 127, &bothbox);
    mapped.add("none", 0, 127, &nonebox);
    // "both" is mapped from MIDI and from the keyboard and so belongs in both lists, while "none"
    // may show only when all kinds are listed.
    ASSERT_NE(mapped.map("midi", "7.ctrl.0.chan.midi", "vol"), nullptr);
    ASSERT_NE(mapped.map("midi", "8.ctrl.0.chan.midi", "both"), nullptr);
    ASSERT_NE(mapped.map("key", "97", "pan"), nullptr);
    ASSERT_NE(mapped.map("key", "98", "both"), nullptr);
    // The view is pointed at the mapped patcher before open(), because the owner builds its rows
    // from the view's patcher.
    view->patcher = mapped.p.patcher();
    open();
    // Each row's box, by the row's summary.
    const auto listed = [&] {
        std::vector<t_object *> out;
        for (const std::string &text : rows())
            for (t_jbox *b : {volbox, panbox, bothbox, nonebox}) {
                t_object *summary = nullptr;
                jbox_summary(b, &summary);
                if (summary && text == string_getptr(reinterpret_cast<t_string *>(summary)))
                    out.push_back(&b->b_ob);
                if (summary)
                    object_free(summary);
            }
        // Sorted by address, as in the helper below, so the comparison ignores the order of the
        // rows.
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto of = [](std::vector<t_jbox *> boxes) {
        std::vector<t_object *> out;
        for (t_jbox *b : boxes)
            out.push_back(&b->b_ob);
        std::sort(out.begin(), out.end());
        return out;
    };
    ASSERT_EQ(rows().size(), 4u);
    // Item 1 comes last to show that all four boxes return after the filtered lists.
    const struct {
        long item;
        std::vector<t_jbox *> boxes;
    } cases[] = {
        {6, {volbox, bothbox}}, // MIDI Mapped Objects
        {7, {panbox, bothbox}}, // Keyboard Mapped Objects
        {1, {volbox, panbox, bothbox, nonebox}},
    };
    for (const auto &c : cases) {
        patcherlist_categoryowner_choose(owner, 1, c.item);
        EXPECT_EQ(listed(), of(c.boxes)) << c.item;
    }
    // A mapping removed: the next rebuild leaves its box out.
    ASSERT_EQ(parameter_map_deletemap_forsource(mapped.p.patcher(), S("midi"), S("vol")), 0);
    // Choosing the item again is what rebuilds the rows. Only the mapping of "vol" was deleted, so
    // "both" remains through its own MIDI mapping.
    patcherlist_categoryowner_choose(owner, 1, 6);
    EXPECT_EQ(listed(), of({bothbox}));
    // The mapped patcher is local to this test and is gone before TearDown runs, so the owner that
    // follows it is freed here. Resetting the pointer keeps TearDown from freeing it twice.
    object_free(owner);
    owner = nullptr;
}

}
