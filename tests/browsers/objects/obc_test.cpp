// The object browser box in a patcher view: its sections from the category
// data's filter, headers and counts, section states kept across refreshes
// and boxes, the category messages, clicks, and a row dragged into a
// patcher making its class.
#include "browsers/objects/obc.h"
#include "browsers/objects/obc_component.h"
#include "browsers/objects/objdata.h"
#include "tests/ui/patcherview/view_drawing_support.h"

#include "core/object/messages/dispatch.h"
#include "objects/control/common/internals.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/temp_home.h"
#include "ui/dragdrop/jdrag.h"
#include "ui/editing/boxmessages/box_text.h"
#include "ui/editing/gui/patcher_drag.h"
#include "ui/newobj/jnewobj.h"
#include "zov/jdrag.h"
#include "zov/jpatcher_api.h"
#include "zov/path.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using texts = std::vector<std::string>;

// A filter function gets its data pointer, the class name, the digest, the flags and the kind; a
// nonzero result keeps the class.
long keep_all(void *, t_symbol *, t_symbol *, long, t_symbol *)
{
    return 1;
}

// Refuses every class, which leaves no category with a member.
long keep_none(void *, t_symbol *, t_symbol *, long, t_symbol *)
{
    return 0;
}

// What the box tells its listeners: "message" or "message data".
struct heard_box {
    // The texts are held by pointer because object_alloc runs no C++ constructor. listen() makes
    // them with new and TearDown deletes them.
    t_object ob;
    texts *heard;
};

void *heard_notify(heard_box *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    // The data is read as a symbol for these three messages alone, since another message may carry
    // something else. Without data only the message name is kept; with it the two are joined, as
    // in "iconaltclicked math102".
    if (msg == gensym("countchanged") || msg == gensym("action") || msg == gensym("iconaltclicked"))
        x->heard->push_back(std::string(msg->s_name) +
                            (data ? std::string(" ") + static_cast<t_symbol *>(data)->s_name : ""));
    return nullptr;
}

t_class *heard_class()
{
    static t_class *c = [] {
        t_class *k = class_new("obc_test_listener", nullptr, nullptr, sizeof(heard_box), nullptr, 0);
        class_addmethod(k, fn_cast<method>(heard_notify), "notify", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Gives Basic 2 classes, Lists 8, Math 25 and Timing 2, with metro in both Basic and Timing. Math
// is large enough to be cut to ten rows, and Lists is below that limit. The counts expected in the
// tests come from these numbers.
std::string data_file()
{
    std::string text = "{\n";
    text += R"("metro": {"category": ["Basic", "Timing"], "digest": "Bang at intervals"},)"
            "\n";
    text += R"("toggle": {"category": ["Basic"]},)"
            "\n";
    // Starting at 100 keeps all the numbers at three digits, so name order equals number order and
    // row 2 of Math is math102.
    for (int i = 0; i < 25; ++i)
        text += "\"math" + std::to_string(100 + i) + "\": {\"category\": [\"Math\"]},\n";
    for (int i = 0; i < 8; ++i)
        text += "\"list" + std::to_string(i) + "\": {\"category\": [\"Lists\"]},\n";
    // The last entry stands apart from the loops because JSON allows no comma after it.
    text += R"("zz": {"category": ["Timing"]})"
            "\n}\n";
    return text;
}

// The category data is loaded once and shared by all the tests. The open and show-all states of
// sections also outlive a box, so a test that closes a section should open it again before it
// ends. The tests fill a box with filter() and then work on its list model or send it messages.
class obc_test : public zov_test::view_drawing_test {
protected:
    static void SetUpTestSuite()
    {
        home = new zov_test::temp_home;
        view_drawing_test::SetUpTestSuite();
        zov_internals_init();
        zov_patcher_internals_init();
        jnewobj_initclass();
        obc_initclass();
        // The process number keeps two runs at the same time out of each other's folder.
        const fs::path folder = fs::temp_directory_path() / ("obc_test_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // The unnamed stream is closed at the end of this statement, so the whole file is on disk
        // before objdata_load reads it.
        std::ofstream(folder / "obj-qlookup.json") << data_file();
        short id = 0;
        char name[MAX_PATH_CHARS] = "";
        ASSERT_EQ(path_frompathname(folder.c_str(), &id, name), 0);
        // The path call may answer with the parent folder and leave the last part in name. The
        // second call then turns the two into the folder's own id.
        if (name[0]) {
            ASSERT_EQ(path_getpath(id, name, &id), 0);
        }
        ASSERT_EQ(zov_browsers::objdata_load(id, nullptr, 0), 0);
    }
    static void TearDownTestSuite()
    {
        zov_browsers::objdata_reset();
        delete home;
    }
    void TearDown() override
    {
        for (heard_box *l : listeners) {
            // object_free knows nothing of the C++ vector, so it is deleted by hand while the
            // listener still holds the pointer.
            delete l->heard;
            object_free(l);
        }
        view_drawing_test::TearDown();
    }

    // A box in a locked view of its own.
    t_obc *obc(const char *rect = "0 0 300 400")
    {
        t_dictionary *d = zov_test::box_dictionary({{"zovclass", "obc"}, {"patching_rect", rect}});
        t_object *b = newobject_fromdictionary(patcher.patcher(), d);
        object_free(d);
        // The tests reach the list through x->component, so the box is shown before it is handed
        // out. The view is kept for the snapshot of the picture test.
        last_view = view(true, 300, 400);
        return reinterpret_cast<t_obc *>(b);
    }
    static void filter(t_obc *x, objdata_filterfn fn = keep_all)
    {
        // The arguments follow objdata_performfilter: function, data, flags, item count and items.
        // The zeros are cast to pointers so that each argument of the untyped call has full
        // pointer width.
        object_method(x, gensym("performfilter"), reinterpret_cast<void *>(fn), nullptr, reinterpret_cast<void *>(0L),
                      reinterpret_cast<void *>(0L), nullptr);
    }
    static texts categories(t_obc *x)
    {
        // Starts at -1, so a message that leaves the count alone isn't taken for an answer of no
        // categories.
        long n = -1;
        t_symbol **names = nullptr;
        object_method(x, gensym("getcategories"), &n, &names);
        texts out;
        for (long i = 0; i < n; ++i)
            out.emplace_back(names[i]->s_name);
        if (n == 0) {
            EXPECT_EQ(names, nullptr);
        }
        // The box allocates the array for the caller, who frees it. The names in it are symbols
        // and stay.
        sysmem_freeptr(names);
        return out;
    }
    static long count(t_obc *x)
    {
        // The message returns its number in the pointer itself, so the pointer is cast and not
        // followed.
        return static_cast<long>(reinterpret_cast<t_atom_long>(object_method(x, gensym("count"))));
    }
    // The tests call the model's own methods, so no row has to be hit with a mouse position.
    static ObjectsByCategory &model(t_obc *x)
    {
        return *dynamic_cast<ObjectsByCategory *>(x->component->getList().getModel());
    }
    // The result points into the box's own container, and filling the box again may replace what
    // is there. The tests therefore look a section up anew after a filter. An unknown name gives
    // null.
    static zov_browsers::obc_section *section(t_obc *x, const char *name)
    {
        for (auto &s : *x->categories)
            if (s.name == gensym(name))
                return &s;
        return nullptr;
    }
    // The returned reference stays good until TearDown, because the list is on the heap and the
    // listener is freed only there.
    texts &listen(t_obc *x)
    {
        auto *l = static_cast<heard_box *>(object_alloc(heard_class()));
        l->heard = new texts;
        object_attach_byptr(l, x);
        listeners.push_back(l);
        return *l->heard;
    }
    // Makes a click with chosen modifiers and click count. It names no component, and its position
    // of 5, 5 says nothing about the row, which the tests pass to the model separately.
    static juce::MouseEvent event(juce::ModifierKeys mods, int clicks = 1)
    {
        const juce::Time now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5, 5}, mods,
                                juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, nullptr, nullptr, now, {5, 5},
                                now, clicks, false);
    }

    static inline zov_test::temp_home *home = nullptr;
    std::vector<heard_box *> listeners;
    t_object *last_view = nullptr;
};

TEST_F(obc_test, no_categories_leave_the_list_empty)
{
    t_obc *x = obc();
    ASSERT_NE(x->component, nullptr);
    filter(x, keep_none);
    EXPECT_TRUE(categories(x).empty());
    EXPECT_EQ(x->component->getList().getNumRows(), 0);
    EXPECT_EQ(count(x), 0);
}

TEST_F(obc_test, sections_come_basic_first_with_rows_of_22_and_show_less_counts_ten)
{
    t_obc *x = obc();
    texts &heard = listen(x);
    filter(x);
    EXPECT_EQ(categories(x), (texts{"Basic", "Lists", "Math", "Timing"}));
    EXPECT_EQ(x->component->getList().getRowHeight(), 22);
    // That makes 37, with metro counted twice because it has a row in Basic and one in Timing.
    EXPECT_EQ(count(x), 2 + 8 + 25 + 2) << "rows without the headers";
    ObjectsByCategory &m = model(x);
    EXPECT_EQ(m.headerText(section(x, "Math")), "Math (25)");
    EXPECT_TRUE(m.sectionShowsMoreOrLess(section(x, "Math")));
    EXPECT_FALSE(m.sectionShowsMoreOrLess(section(x, "Lists"))) << "8 rows never offer Show More";
    heard.clear();
    m.sectionSetShowsAll(section(x, "Math"), false);
    EXPECT_EQ(heard, (texts{"countchanged"}));
    // The list works with its own rows, so it is brought up to date before the header and the
    // count are read.
    x->component->getList().updateContent();
    EXPECT_EQ(m.headerText(section(x, "Math")), "Math (10 of 25)");
    EXPECT_EQ(count(x), 2 + 8 + 10 + 2);
    heard.clear();
    m.sectionSetOpen(section(x, "Lists"), false);
    EXPECT_EQ(heard, (texts{"countchanged"}));
    x->component->getList().updateContent();
    // Closing Lists takes its 8 rows out of the count, while Math still shows ten: 2 + 10 + 2 =
    // 14.
    EXPECT_EQ(count(x), 2 + 10 + 2);
    m.sectionSetOpen(section(x, "Lists"), true); // the states outlive the box
}

TEST_F(obc_test, a_closed_section_stays_closed_after_a_refresh_and_in_another_box)
{
    t_obc *x = obc();
    filter(x);
    model(x).sectionSetOpen(section(x, "Math"), false);
    // The second filter fills the sections again, so the closed state has to come from what is
    // remembered for the name.
    filter(x);
    ASSERT_NE(section(x, "Math"), nullptr);
    EXPECT_EQ(section(x, "Math")->open, 0);
    EXPECT_EQ(section(x, "Basic")->open, 1);
    // Nothing was ever closed in this box. Math starts closed in it because the state belongs to
    // the category and not to the box.
    t_obc *other = obc("0 0 300 400");
    filter(other);
    EXPECT_EQ(section(other, "Math")->open, 0);
    EXPECT_EQ(section(other, "Lists")->open, 1);
    // Opens Math again for the tests that run later in this process.
    model(x).sectionSetOpen(section(x, "Math"), true);
    filter(x);
}

TEST_F(obc_test, disclosecategory_opens_one_and_closes_the_rest_or_opens_all)
{
    t_obc *x = obc();
    filter(x);
    // Reads the flags from the sections themselves, so the result doesn't depend on the list
    // having been redrawn.
    auto open_ones = [&] {
        texts out;
        for (auto &s : *x->categories)
            if (s.open)
                out.emplace_back(s.name->s_name);
        return out;
    };
    object_method(x, gensym("disclosecategory"), gensym("Math"));
    EXPECT_EQ(open_ones(), (texts{"Math"}));
    object_method(x, gensym("disclosecategory"), gensym("Nothing Like It"));
    EXPECT_EQ(open_ones(), (texts{"Math"})) << "no such section: nothing changes";
    // This also leaves the four sections open for later tests.
    object_method(x, gensym("disclosecategory"), gensym(""));
    EXPECT_EQ(open_ones(), (texts{"Basic", "Lists", "Math", "Timing"}));
}

TEST_F(obc_test, scrolltocategory_brings_the_sections_header_into_view)
{
    t_obc *x = obc();
    filter(x);
    HierarchicalListBox &list = x->component->getList();
    // At 22 pixels a row, 100 pixels hold about four and a half rows. Timing is the last section,
    // so its header can't be in view before the list scrolls.
    list.setBounds(0, 0, 300, 100);
    object_method(x, gensym("scrolltocategory"), gensym("Nothing Like It"));
    EXPECT_EQ(list.getViewport()->getViewPositionY(), 0) << "no such section";
    object_method(x, gensym("scrolltocategory"), gensym("Timing"));
    int row = 0;
    // Row -1 stands for the section's header.
    list.sectionAndRowToRow(section(x, "Timing"), -1, row);
    EXPECT_GT(list.getViewport()->getViewPositionY(), 0);
    // These limits let the header sit anywhere in the view as long as all of it shows. For a
    // header in row 38, whose pixels run from 836 to 858, the view may start anywhere from 758 to
    // 836.
    EXPECT_LE(list.getViewport()->getViewPositionY(), row * 22);
    EXPECT_GE(list.getViewport()->getViewPositionY() + 100, (row + 1) * 22) << "the header shows";
}

TEST_F(obc_test, clicks_select_alt_clicks_report_and_double_clicks_ask_for_one)
{
    t_obc *x = obc();
    texts &heard = listen(x);
    filter(x);
    heard.clear(); // the sections' restored states
    ObjectsByCategory &m = model(x);
    // Basic holds metro and toggle in name order, so row 1 is toggle.
    m.sectionItemClicked(section(x, "Basic"), 1, event({}));
    EXPECT_EQ(object_attr_getsym(x, gensym("selectedname")), gensym("toggle"));
    t_symbol *name = nullptr;
    object_method(x, gensym("getname"), &name);
    EXPECT_EQ(name, gensym("toggle"));
    // A plain click changes the selection and sends none of the messages the listener records.
    EXPECT_TRUE(heard.empty());
    // An alt click does both: it selects the row and reports its name.
    m.sectionItemClicked(section(x, "Math"), 2, event(juce::ModifierKeys::altModifier));
    EXPECT_EQ(object_attr_getsym(x, gensym("selectedname")), gensym("math102"));
    EXPECT_EQ(heard, (texts{"iconaltclicked math102"}));
    heard.clear();
    m.sectionItemDoubleClicked(section(x, "Math"), 2, event({}, 2));
    // The message says what to do and not which class; the class is the one selected by the click
    // before.
    EXPECT_EQ(heard, (texts{"action makeone"}));
    juce::Image icon;
    juce::String text, detail;
    m.getSectionItem(section(x, "Basic"), 0, icon, nullptr, text, detail);
    EXPECT_EQ(text, "metro");
    EXPECT_EQ(detail, "Bang at intervals");
}

TEST_F(obc_test, a_drag_without_selection_carries_the_first_row_and_makes_its_class_in_a_patcher)
{
    t_obc *x = obc();
    filter(x);
    // The empty set of rows means nothing is selected. The description then falls back to the
    // first row of the section, which is metro.
    const juce::String description = model(x).getSectionDragSourceDescription(section(x, "Timing"), {});
    t_object *drag = jdrag_fromstring(description.toRawUTF8());
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(jdrag_matchdragrole(drag, gensym("object"), 0), 1);
    t_object *target = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    // The target is unlocked before it is asked whether it takes the drag.
    object_attr_setlong(target, _sym_locked, 0);
    t_atom av[2];
    atom_setobj(av, target);
    atom_setsym(av + 1, gensym(""));
    auto *tv = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
    ASSERT_EQ(jpatcher_acceptsdrag(target, drag, tv), 1);
    // The coordinates are cast to t_atom_long because an untyped call can't convert a plain int to
    // the width the method reads.
    object_method(target, gensym("dragdrop"), drag, tv, nullptr, t_atom_long(10), t_atom_long(10));
    // The target patcher starts empty, so its first object is the one the drop made.
    t_object *made = jpatcher_get_firstobject(target);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(zov_editing::box_text(made), "metro") << "the first row of Timing";
    // The view goes before the patcher it shows.
    object_free(tv);
    object_free(target);
}

TEST_F(obc_test, the_picture_of_headers_with_counts_and_rows)
{
    t_obc *x = obc();
    filter(x);
    // Cutting Math to ten rows and closing Lists puts a shortened section, a closed one and
    // ordinary open ones into a single picture.
    model(x).sectionSetShowsAll(section(x, "Math"), false);
    model(x).sectionSetOpen(section(x, "Lists"), false);
    x->component->getList().updateContent();
    pump(200);
    zov_test::expect_matches_golden(snapshot(last_view), zov_test::source_folder("tests/browsers/objects/golden"),
                                    "obc_sections");
    // The closed state would otherwise carry over to the next box with a Lists section.
    model(x).sectionSetOpen(section(x, "Lists"), true);
}

}
