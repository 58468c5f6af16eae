// The "refbar" box: its sections from the class's reference or from given
// categories, the filters through its messages, the selection, opening an
// entry by its kind (a test application object and help opener log what is
// asked), and a picture of headers and rows.
#include "ui/sidebars/gui/refbar.h"
#include "ui/sidebars/gui/refbar_entries.h"
#include "ui/sidebars/gui/refbar_model.h"

#include "app/ui/zov_look_and_feel.h"
#include "core/object/messages/dispatch.h"
#include "database/help_open.h"
#include "database/refpage.h"
#include "graphics/draw/jgraphics_juce.h"
#include "objects/control/system/patcher_control.h"
#include "patcher/record/jpatcher.h"
#include "support/interface_colours.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/sidebars/gui/sidebar_fixture.h"
#include "tests/ui/ui_services_fixture.h"
#include "support/x_errors.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/eventcontext.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The test application and the help opener both append to this log, so its order is the order of
// the requests. It is cleared in SetUp and again before each case of a table.
std::vector<std::string> g_log;

// The entries add up to eight rows: one inlet, two outlets, three messages, one attribute and one
// related object. The filter test counts on that sum.
const char *k_info = R"({
    "digest" : "Route messages",
    "inlets" : { "0" : { "digest" : "Messages in" } },
    "outlets" : { "0" : { "digest" : "Matches" }, "1" : { "digest" : "The rest" } },
    "methods" : {
        "set" : { "digest" : "Set without output" },
        "bang" : { "digest" : "Output the value" },
        "list" : { "digest" : "Route by the first item" }
    },
    "attributes" : { "size" : { "digest" : "How many", "option" : 0 } },
    "seealsos" : { "object" : { "gate" : { "digest" : "Pass or block" } } }
})";

// The application object: the documents, pages and guides it is asked for.
struct test_app {
    // The object header comes first, so a pointer to the struct is also a valid object pointer for
    // the kernel.
    t_object ob;
};
t_class *s_app = nullptr;

// One handler serves each message registered for it and logs the message's name, a space and its
// first argument. Without arguments the line still ends in the space.
void app_heard(test_app *, t_symbol *s, long ac, t_atom *av)
{
    g_log.push_back(std::string(s->s_name) + " " + (ac > 0 ? atom_getsym(av)->s_name : ""));
}

class refbar_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The initialiser of a static local runs once per program, so the test class is not
        // registered a second time if the suite is set up again.
        static bool started = [] {
            zov_test::sidebar_suite_init();
            s_app = class_new("rbtest_app", nullptr, nullptr, sizeof(test_app), nullptr, 0, 0);
            for (const char *m : {"showdoc", "launchbrowser", "showuserguide"})
                class_addmethod(s_app, fn_cast<method>(app_heard), m, ATOM_VARARGS, 0);
            return true;
        }();
        (void)started;
        refbar_initclass();
        // Registered under the name space "box" and the class name "rbtest_route", this dictionary
        // is what a box made with that object name finds.
        object_refpage_register_class_info(S("box"), S("rbtest_route"), dictionary_fromjson(k_info));
    }
    void SetUp() override
    {
        g_log.clear();
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        view = zov_test::component_view_new();
        app = static_cast<test_app *>(object_alloc(s_app));
        // The application is reached through the symbol "zov", so the test object takes its place
        // there and the previous one is kept for TearDown.
        saved_app = S("zov")->s_thing;
        S("zov")->s_thing = &app->ob;
    }
    void TearDown() override
    {
        // The box goes first, while its patcher, view and component still exist. Tests that never
        // call show leave the component null, and deleting null does nothing.
        if (box)
            object_free(box);
        delete view->component;
        object_free(view);
        // The symbol gets its old object back before the test application is freed, so it does not
        // point at freed memory.
        S("zov")->s_thing = saved_app;
        object_free(app);
        object_free(patcher);
    }
    // The box takes one argument, a dictionary with its settings. The patcher goes in by
    // reference, so freeing the dictionary leaves it for TearDown to free. The fixture holds a
    // single box: call this once per test.
    t_refbar *make(const char *name, const char *ns = "")
    {
        t_dictionary *d = dictionary_new();
        dictionary_appendobject_flags(d, S("#P"), patcher, CONTAINER_FLAG_REF);
        dictionary_appendsym(d, S("objectname"), S(name));
        dictionary_appendsym(d, S("classnamespace"), S(ns));
        t_atom a;
        atom_setobj(&a, d);
        box = static_cast<t_object *>(object_new_typed(_sym_box, S("refbar"), 1, &a));
        object_free(d);
        return reinterpret_cast<t_refbar *>(box);
    }
    // Needs make first. The "newpatcherview" message has the box create its component and hand it
    // to the view, where it is picked up; the fixed bounds of 280 by 336 keep the picture the same
    // from run to run.
    refbarComponent &show()
    {
        object_method(box, S("newpatcherview"), view);
        auto *c = dynamic_cast<refbarComponent *>(view->component);
        EXPECT_NE(c, nullptr);
        c->setBounds(0, 0, 280, 24 * 14);
        return *c;
    }
    // The box returns an array that the caller frees; the symbols in it are not freed. If n stays
    // at -1, the loop does not run and the result is empty.
    std::vector<std::string> categories()
    {
        long n = -1;
        t_symbol **keys = nullptr;
        object_method(box, S("getcategories"), &n, &keys);
        std::vector<std::string> out;
        for (long i = 0; i < n; ++i)
            out.push_back(keys[i]->s_name);
        sysmem_freeptr(keys);
        return out;
    }
    t_object *patcher = nullptr;
    t_object *box = nullptr;
    zov_test::component_view *view = nullptr;
    test_app *app = nullptr;
    void *saved_app = nullptr;
};

TEST_F(refbar_test, a_box_needs_its_dictionary_and_takes_the_box_name_space)
{
    EXPECT_EQ(object_new_typed(_sym_box, S("refbar"), 0, nullptr), nullptr);
    t_refbar *x = make("nothing known");
    ASSERT_NE(x, nullptr);
    // The empty name space passed by make turns into "box", so the box looks up its class there by
    // default.
    EXPECT_EQ(x->classnamespace, S("box"));
    EXPECT_TRUE(categories().empty());
}

TEST_F(refbar_test, a_documented_class_gets_its_ten_sections)
{
    make("rbtest_route");
    EXPECT_EQ(categories(), (std::vector<std::string>{"inlets", "outlets", "objargs", "methods", "attributes",
                                                      "attributes", "examples", "seealsos", "tags",
                                                      "constructors"}));
}

TEST_F(refbar_test, given_categories_replace_the_sections_with_objects)
{
    t_refbar *x = make("rbtest_route");
    t_dictionary *d = dictionary_fromjson(R"({ "Math" : { "plus" : { }, "minus" : { } }, "Lists" : { "zl" : { } } })");
    // The dictionary is freed right after the message, and the checks below read the sections
    // afterwards, so the entries must not depend on it.
    object_method(box, S("dictionary_categories"), d);
    object_free(d);
    EXPECT_EQ(categories(), (std::vector<std::string>{"Math", "Lists"}));
    ASSERT_EQ((*x->sections)[0].items.size(), 2u);
    EXPECT_EQ((*x->sections)[0].items[1]->kind, S("object"));
}

TEST_F(refbar_test, filters_show_only_matching_rows_and_hide_empty_headers)
{
    make("rbtest_route");
    refbarComponent &c = show();
    refbar &m = c.getModel();
    // Reads the model the way a list would: it skips sections whose header is hidden and gathers
    // the texts of the remaining rows, so row numbers count visible entries only.
    auto rows = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < m.getNumSections(); ++i) {
            void *s = m.getSectionAtIndex(i);
            if (!m.isSectionHeaderVisible(s))
                continue;
            for (int r = 0; r < m.getNumRowsForSection(s); ++r) {
                juce::Image icon;
                juce::String text, detail;
                m.getSectionItem(s, r, icon, nullptr, text, detail);
                out.push_back(text.toStdString());
            }
        }
        return out;
    };
    EXPECT_EQ(rows().size(), 8u); // shown: all
    t_atom a;
    atom_setsym(&a, S("set"));
    object_method_typed(box, S("perform_filter_contains"), 1, &a, nullptr);
    EXPECT_EQ(rows(), std::vector<std::string>{"set"});
    EXPECT_FALSE(m.isSectionHeaderVisible(m.getSectionAtIndex(0))); // no inlet matches
    // Matches "Route by the first item". The class's own digest, "Route messages", is no entry and
    // so adds no row.
    atom_setsym(&a, S("Route"));
    object_method_typed(box, S("perform_filter_contains"), 1, &a, nullptr);
    EXPECT_EQ(rows(), std::vector<std::string>{"list"}); // by its digest
    // Without an argument the filter takes an empty pattern, which matches everything and brings
    // back the eight rows.
    object_method_typed(box, S("perform_filter_startswith"), 0, nullptr, nullptr);
    EXPECT_EQ(rows().size(), 8u);
}

TEST_F(refbar_test, selecting_a_row_names_the_section_key_and_entry)
{
    make("rbtest_route");
    refbarComponent &c = show();
    // Section 3 holds the methods "set", "bang" and "list", so row 1 is "bang".
    c.getModel().selectedRowsChangedInSection(c.getModel().getSectionAtIndex(3), 1);
    long n = 0;
    t_atom *av = nullptr;
    // With a null pointer passed in, the attribute's getter allocates the atoms, and the caller
    // frees them below.
    object_attr_getvalueof(box, S("selecteditem"), &n, &av);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(atom_getsym(av), S("methods"));
    EXPECT_EQ(atom_getsym(av + 1), S("bang"));
    sysmem_freeptr(av);
    EXPECT_EQ(object_attr_getsym(box, S("selectedname")), S("bang"));
}

// What opening an entry asks for, by kind; only entries of no name space,
// "box" or "pexo" open on a double-click.
TEST_F(refbar_test, entries_open_by_their_kind)
{
    // Help opens under the display name, "Gate" for "gate", but "pexo_gate" keeps its own name
    // although it has the same display name. A url with an empty link asks for nothing, and
    // neither does a message.
    struct {
        const char *kind;
        const char *name;
        const char *displayname;
        const char *link;
        std::vector<std::string> heard;
    } cases[] = {
        {"tutorial", "basics", nullptr, nullptr, {"showdoc basics.zovtut.xml"}},
        {"vignette", "timing", nullptr, nullptr, {"showdoc timing.zovvig.xml"}},
        {"topic", "midi", nullptr, nullptr, {"showdoc midi.zovvig.xml"}},
        {"object", "gate", "Gate", nullptr, {"help Gate [12]"}},
        {"object", "pexo_gate", "Gate", nullptr, {"help pexo_gate [12]"}},
        {"url", "site", nullptr, "https://example.org/", {"launchbrowser https://example.org/"}},
        {"url", "site", nullptr, "", {}},
        {"userguide", "patching", nullptr, nullptr, {"showuserguide patching"}},
        {"message", "bang", nullptr, nullptr, {}},
    };
    for (const auto &k : cases) {
        g_log.clear();
        // These entries belong to no section, so the test frees each one itself.
        t_objectinfo *e = objectinfo_new(S(k.name), nullptr, S(k.kind));
        if (k.displayname)
            e->displayname = S(k.displayname);
        if (k.link)
            e->link = S(k.link);
        objectinfo_open(e);
        EXPECT_EQ(g_log, k.heard) << k.kind << " " << k.name;
        object_free(e);
    }
    // A double-click opens nothing of another name space.
    t_refbar *x = make("rbtest_route");
    refbarComponent &c = show();
    // Section 7 holds the related items. The entry is changed in place and stays the section's
    // property, so it is not freed here.
    t_objectinfo *gate = (*x->sections)[7].items[0];
    struct {
        const char *ns;
        bool opens;
    } spaces[] = {{nullptr, true}, {"box", true}, {"pexo", true}, {"tarn_dsp", false}};
    for (const auto &k : spaces) {
        g_log.clear();
        // As a tutorial the entry opens through the application, so an opened entry leaves exactly
        // one line in the log and a refused one leaves none.
        gate->kind = S("tutorial");
        gate->name_space = k.ns ? S(k.ns) : nullptr;
        c.getModel().sectionItemDoubleClicked(c.getModel().getSectionAtIndex(7), 0,
                                              juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(),
                                                               {}, {}, 0, 0, 0, 0, 0, &c, &c, {}, {}, {}, 2, false));
        EXPECT_EQ(g_log.size(), k.opens ? 1u : 0u) << (k.ns ? k.ns : "none");
    }
}

TEST_F(refbar_test, picture_of_headers_and_rows)
{
    make("rbtest_route");
    refbarComponent &c = show();
    // One row is selected so that the picture shows a selected row beside plain ones.
    c.getList().selectRow(7);
    zov_test::expect_matches_golden(zov_test::picture_on_white(c), zov_test::source_folder("tests/ui/sidebars/gui/golden"), "reference_bar");
}

}

// The help opener: what is opened and in which event context.
extern "C" long classname_openhelp(const char *classname)
{
    t_eventcontext *ec = eventcontext_get();
    // The bracketed number appears only if an event context is set during the call, so "help Gate
    // [12]" checks both the name and the context. With no context the line ends after the name.
    g_log.push_back(std::string("help ") + classname + (ec ? " [" + std::to_string(ec->ec_class) + "]" : ""));
    return -1;
}
