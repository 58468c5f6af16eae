// The object search as a results list asks it: three rows made from the
// search text, their colours, and a refresh of the list on a new text.
#include "browsers/objects/objectsearch.h"

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "zov/class.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sends an object search the messages a results list would send, and checks the rows and colours
// it writes through the pointers it is given. This type plays two parts: as the list it counts the
// refreshes it is told to do, and as the source it sends out the search text. A notification from
// the source changes the text, and the search then tells the list to refresh. Each test starts
// with a new search object.
struct counter {
    t_object ob;
    long refreshes;
};

// The static local builds and registers the class on the first call only; later calls return the
// same class.
t_class *counter_class()
{
    static t_class *c = [] {
        t_class *k = class_new("objectsearch_testlist", nullptr, nullptr, sizeof(counter), nullptr, 0);
        struct m {
            static void refresh(counter *x) { ++x->refreshes; }
        };
        class_addmethod(k, fn_cast<method>(m::refresh), "refresh", 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

class objectsearch_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
        objectsearch_initclass();
    }
    void SetUp() override
    {
        search = static_cast<t_object *>(object_new(gensym("nobox"), gensym("objectsearch")));
        ASSERT_NE(search, nullptr);
    }
    void TearDown() override { object_free(search); }

    // Asks for one row and returns a copy of its text. File and info start as null, so the search
    // must set both to an empty string for the checks to pass. The 7 is a marker: it must survive
    // the call, and the text is accordingly not freed here.
    std::string row(long n)
    {
        char *text = nullptr, *file = nullptr, *info = nullptr;
        long mustfree = 7;
        object_method(search, gensym("results_getitem"), reinterpret_cast<void *>(n), reinterpret_cast<void *>(0),
                      &text, &file, &info, &mustfree);
        EXPECT_STREQ(file, "");
        EXPECT_STREQ(info, "");
        EXPECT_EQ(mustfree, 7) << "left as the caller set it";
        return text ? text : "<none>";
    }

    t_object *search = nullptr;
};

TEST_F(objectsearch_test, three_rows_of_a_name_and_the_search_text)
{
    long count = 0, height = 0;
    object_method(search, gensym("results_count"), &count);
    object_method(search, gensym("results_getrowheight"), &height);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(height, 22);
    // With no search text yet, a row is its name and the underscore alone.
    EXPECT_EQ(row(0), "huey_");
    auto *list = static_cast<counter *>(object_alloc(counter_class()));
    list->refreshes = 0;
    t_object *source = static_cast<t_object *>(object_alloc(counter_class()));
    object_method(search, gensym("setresults"), list);
    object_method(search, gensym("setsource"), source);
    object_notify(source, gensym("searchtext"), gensym("metro"));
    EXPECT_EQ(list->refreshes, 1);
    EXPECT_EQ(row(0), "huey_metro");
    EXPECT_EQ(row(1), "dewey_metro");
    EXPECT_EQ(row(2), "louie_metro");
    // A row past the three gets a text of its own, not a null pointer.
    EXPECT_EQ(row(5), "quack_metro");
    object_notify(source, gensym("attr_modified"), nullptr);
    EXPECT_EQ(list->refreshes, 1) << "other notifications are ignored";
    // A source freed elsewhere is forgotten, not freed again.
    object_free(source);
    object_free(search);
    // TearDown frees whatever search points at, so the freed object is replaced by a new one.
    search = static_cast<t_object *>(object_new(gensym("nobox"), gensym("objectsearch")));
    object_free(list);
}

TEST_F(objectsearch_test, rows_alternate_theme_backgrounds_and_selection_uses_the_box_selection)
{
    const t_jrgba light{0.9, 0.9, 0.9, 1}, dark{0.7, 0.7, 0.7, 1}, text{0.1, 0.2, 0.3, 1}, sel{0.2, 0.4, 0.9, 1};
    jcolor_initclass();
    const struct {
        const char *name;
        const t_jrgba *c;
    } themes[] = {{"objectsearch_results_lightrowbg", &light},
                  {"objectsearch_results_darkrowbg", &dark},
                  {"objectsearch_results_textcolor", &text},
                  {"patcher_box_selection", &sel}};
    // Colours are looked up by name and may already exist, so each is either created or
    // overwritten.
    for (const auto &t : themes)
        if (!jcolor_lookup(gensym(t.name)))
            jcolor_new(gensym(t.name), t.c, t.c, 0, nullptr, nullptr, nullptr);
        else
            jcolor_setcolor(gensym(t.name), t.c, t.c);
    const struct {
        long row, selected;
        const t_jrgba *background, *selection;
    } cases[] = {{0, 0, &light, nullptr}, {1, 0, &dark, nullptr}, {2, 1, &light, &sel}};
    for (const auto &c : cases) {
        // The selection starts as opaque white, so an unselected row passes only if the search
        // clears it to all zeros. Row 2 is selected and still keeps its light background.
        t_jrgba bg{}, selection{1, 1, 1, 1}, fg{};
        object_method(search, gensym("results_itemcolors"), reinterpret_cast<void *>(c.row),
                      reinterpret_cast<void *>(c.selected), &bg, &selection, &fg);
        const t_jrgba none{0, 0, 0, 0};
        EXPECT_EQ(jrgba_compare(&bg, c.background), 1) << c.row;
        EXPECT_EQ(jrgba_compare(&selection, c.selection ? c.selection : &none), 1) << c.row;
        EXPECT_EQ(jrgba_compare(&fg, &text), 1) << c.row;
    }
}

}
