// The "querylist" box over a test query class that answers a few names per
// category: the thirteen shared categories, their kinds, the name filters,
// the selection, the double-click's drag for dependents and a picture of
// the headers.
#include "ui/sidebars/gui/querylist.h"
#include "ui/sidebars/gui/querylist_model.h"

#include "core/object/messages/dispatch.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/sidebars/gui/sidebar_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Runs the querylist box against a small table of known names instead of a real database. A test
// class registered as "querykind" answers the query for each category, and the box sorts the
// answers into sections that its component's model shows. The tests send the box filter messages
// and the model clicks, then read back rows, attributes and notifications. The categories are
// shared between boxes and outlive them, so the tests are not fully independent: the first must
// run first, and changes to a section can be seen later.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// What the test database knows, by category.
const std::map<std::string, std::vector<std::pair<const char *, const char *>>> k_known = {
    {"objects", {{"plus", "object"}, {"minus", "object"}, {"zl", "object"}}},
    {"abstractions", {{"myabs", "patcher"}}},
    {"pfft abstractions", {{"spectral", "patcher"}}},
    {"poly abstractions", {{"voice", "patcher"}}},
};

struct test_query {
    t_object ob;
    // The category's name, used as the key into the table of known names.
    t_symbol *kind;
};
t_class *s_query = nullptr;

void *query_new(t_symbol *kind)
{
    auto *x = static_cast<test_query *>(object_alloc(s_query));
    x->kind = kind;
    return x;
}

// Hands back two parallel arrays, names and kinds, in memory the caller takes over. A category
// missing from the table, such as "midi", gives a count of 0. One slot more than needed is
// requested, so even then the size is not zero: three objects take four slots, none takes one.
void *query_execute(test_query *x, long *count, t_symbol ***names, t_symbol ***kinds)
{
    auto found = k_known.find(x->kind->s_name);
    *count = found == k_known.end() ? 0 : static_cast<long>(found->second.size());
    *names = static_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *) * static_cast<size_t>(*count + 1)));
    *kinds = static_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *) * static_cast<size_t>(*count + 1)));
    for (long i = 0; i < *count; ++i) {
        (*names)[i] = S(found->second[static_cast<size_t>(i)].first);
        (*kinds)[i] = S(found->second[static_cast<size_t>(i)].second);
    }
    return nullptr;
}

struct test_listener {
    t_object ob;
    // A pointer to the test's own vector, because object_alloc runs no C++ constructor and a
    // vector held here by value would never be set up.
    std::vector<std::string> *heard;
};
t_class *s_listener = nullptr;

// Keeps "fakedrag" alone and lets other notifications pass, so the expected list does not depend
// on them. It also records whether a drag came with the message.
void listener_notify(test_listener *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg == S("fakedrag"))
        x->heard->push_back(std::string("fakedrag") + (data ? " with a drag" : ""));
}

class querylist_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::sidebar_suite_init();
        // Registers the two classes once, even if the suite is set up again in the same process.
        // The query class has to exist before the first box, which builds the categories from its
        // answers.
        if (!s_query) {
            s_query = class_new("querykind", fn_cast<method>(query_new), nullptr, sizeof(test_query), nullptr,
                                ATOM_PRIVATE, 0);
            class_addmethod(s_query, fn_cast<method>(query_execute), "execute", ATOM_PRIVATE, 0);
            class_register(_sym_nobox, s_query);
            s_listener = class_new("qltest_listener", nullptr, nullptr, sizeof(test_listener), nullptr, 0, 0);
            class_addmethod(s_listener, fn_cast<method>(listener_notify), "notify", ATOM_PRIVATE, 0);
        }
        querylist_initclass();
    }
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        view = zov_test::component_view_new();
    }
    // The box goes before the patcher it was made in. The component is deleted here by hand, ahead
    // of the view that points to it.
    void TearDown() override
    {
        if (box)
            object_free(box);
        delete view->component;
        object_free(view);
        object_free(patcher);
    }
    t_object *make()
    {
        t_dictionary *d = dictionary_new();
        // The box finds its patcher under "#P". Stored as a reference, the patcher survives the
        // freeing of the dictionary and stays the fixture's to free.
        dictionary_appendobject_flags(d, S("#P"), patcher, CONTAINER_FLAG_REF);
        t_atom a;
        atom_setobj(&a, d);
        box = static_cast<t_object *>(object_new_typed(_sym_box, S("querylist"), 1, &a));
        object_free(d);
        return box;
    }
    // Needs make() first. The box answers the message by putting its component into the view,
    // which is then given 260 by 132, the height of six rows of 22.
    QueryListComponent &show()
    {
        object_method(box, S("newpatcherview"), view);
        auto *c = dynamic_cast<QueryListComponent *>(view->component);
        EXPECT_NE(c, nullptr);
        c->setBounds(0, 0, 260, 22 * 6);
        return *c;
    }
    std::vector<std::string> categories()
    {
        // Starts at -1, so if the message were not answered the loop would not run and the list
        // would come out empty.
        long n = -1;
        t_symbol **names = nullptr;
        object_method(box, S("getcategories"), &n, &names);
        std::vector<std::string> out;
        for (long i = 0; i < n; ++i)
            out.push_back(names[i]->s_name);
        // The array belongs to the caller; the names were copied into strings before this.
        sysmem_freeptr(names);
        return out;
    }
    // Each shown category's rows, "category: name name".
    std::vector<std::string> shown(QueryList &m)
    {
        std::vector<std::string> out;
        for (int i = 0; i < m.getNumSections(); ++i) {
            void *s = m.getSectionAtIndex(i);
            // Sections the filter has emptied are left out, so a test sees exactly the headers a
            // user would.
            if (!m.isSectionHeaderVisible(s))
                continue;
            std::string line = m.getSectionHeaderName(s).toStdString() + ":";
            for (int r = 0; r < m.getNumRowsForSection(s); ++r) {
                juce::Image icon;
                juce::String text, detail;
                m.getSectionItem(s, r, icon, nullptr, text, detail);
                line += " " + text.toStdString();
            }
            out.push_back(line);
        }
        return out;
    }
    t_object *patcher = nullptr;
    t_object *box = nullptr;
    zov_test::component_view *view = nullptr;
};

// Before any box the categories do not exist (this suite's first test).
TEST_F(querylist_test, a_first_box_builds_thirteen_shared_categories)
{
    EXPECT_EQ(querylist_categories(), nullptr);
    make();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(categories(), (std::vector<std::string>{"objects", "abstractions", "dsp code generator",
                                                      "vidra code generator", "vidra abstractions",
                                                      "sonra abstractions", "poly abstractions",
                                                      "pfft abstractions", "clippings", "patchers", "dova", "midi",
                                                      "audio"}));
    const reflist::Sections &c = *querylist_categories();
    EXPECT_EQ(c[0].items.size(), 3u);
    EXPECT_EQ(c[0].items[0]->kind, S("object"));
    // The query said "patcher" for this entry too. The list changes the kind for the poly and pfft
    // categories, and plain abstractions keep it.
    EXPECT_EQ(c[6].items[0]->kind, S("poly_patcher"));
    EXPECT_EQ(c[7].items[0]->kind, S("pfft_patcher"));
    EXPECT_EQ(c[1].items[0]->kind, S("patcher"));
    EXPECT_EQ(c[0].open, 0);
}

TEST_F(querylist_test, filters_look_at_names_and_hide_empty_categories)
{
    make();
    QueryListComponent &c = show();
    (*querylist_categories())[0].items[0]->digest = S("Add numbers");
    // An empty pattern lets every name through and leaves the four categories that have entries.
    // "i" is found in "minus" and "voice" only. "lus" is inside "plus" but does not begin it, so
    // the last row is empty.
    struct {
        const char *message;
        const char *pattern;
        std::vector<std::string> rows;
    } cases[] = {
        {"perform_filter_startswith", "", {"objects: plus minus zl", "abstractions: myabs", "poly abstractions: voice",
                                           "pfft abstractions: spectral"}},
        {"perform_filter_contains", "i", {"objects: minus", "poly abstractions: voice"}},
        {"perform_filter_contains", "Add", {}}, // digests are not searched
        {"perform_filter_startswith", "m", {"objects: minus", "abstractions: myabs"}},
        {"perform_filter_startswith", "lus", {}},
    };
    for (const auto &k : cases) {
        t_atom a;
        atom_setsym(&a, S(k.pattern));
        // Each message replaces the filter before it: after "Add" has hidden everything, "m"
        // brings rows back.
        object_method_typed(box, S(k.message), 1, &a, nullptr);
        EXPECT_EQ(shown(c.getModel()), k.rows) << k.message << " " << k.pattern;
    }
}

TEST_F(querylist_test, a_click_names_the_entry_and_a_double_click_tells_the_dependents)
{
    make();
    QueryListComponent &c = show();
    // Sent without an argument, it lists everything, so the row numbers used below match the known
    // names.
    object_method_typed(box, S("perform_filter_startswith"), 0, nullptr, nullptr);
    QueryList &m = c.getModel();
    const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &c, &c, {}, {},
                             {}, 1, false);
    // Rows count from 0 in the order plus, minus, zl, so row 2 is "zl".
    m.sectionItemClicked(m.getSectionAtIndex(0), 2, e);
    EXPECT_EQ(object_attr_getsym(box, S("selectedname")), S("zl"));
    std::vector<std::string> heard;
    auto *listener = static_cast<test_listener *>(object_alloc(s_listener));
    listener->heard = &heard;
    // Attached after the single click, so the list holds only what the double click sends.
    object_attach_byptr_register(listener, box, _sym_box);
    // Row 1 is "minus", yet the selected name stays "zl": a double click alone does not move the
    // selection.
    m.sectionItemDoubleClicked(m.getSectionAtIndex(0), 1, e);
    EXPECT_EQ(heard, std::vector<std::string>{"fakedrag with a drag"});
    EXPECT_EQ(object_attr_getsym(box, S("selectedname")), S("zl")); // nothing else
    // Detached before it is freed, so the box has no listener left that is gone, and while the
    // vector it writes to still exists.
    object_detach_byptr(listener, box);
    object_free(listener);
}

TEST_F(querylist_test, picture_of_category_headers)
{
    make();
    QueryListComponent &c = show();
    (*querylist_categories())[0].items[0]->digest = S("Add numbers");
    object_method_typed(box, S("perform_filter_startswith"), 0, nullptr, nullptr);
    // Opened so the picture has the rows of the first category as well as the closed headers.
    c.getList().setHeaderOpen(c.getModel().getSectionAtIndex(0), true);
    zov_test::expect_matches_golden(zov_test::picture_on_white(c), zov_test::source_folder("tests/ui/sidebars/gui/golden"),
                                    "query_list");
    // Closed again because the categories outlive this box, and the first test expects this one to
    // be closed.
    c.getList().setHeaderOpen(c.getModel().getSectionAtIndex(0), false);
}

}
