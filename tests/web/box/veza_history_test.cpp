// The web-view box's history list: newest first, one entry per address, its
// size bounds, naming and renaming the dictionary, and gotohistory's indexes.
#include "web/box/veza_history.h"

#include "support/kernel_fixture.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zov_test {
namespace {

class veza_history : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_init(); }
    // The history is freed in whatever state a test leaves it. The sizes test gives it no name, so
    // this also runs on a history without a dictionary.
    void TearDown() override { cweb_history_free(&h); }

    // "url|title" per entry, as the named dictionary holds them.
    static std::vector<std::string> listed(t_symbol *name)
    {
        std::vector<std::string> out;
        // The lookup takes a reference that dictobj_release gives back at the end. The early
        // return has nothing to release.
        t_dictionary *d = dictobj_findregistered_retain(name);
        if (!d)
            return {"(no dictionary)"};
        t_object *array = nullptr;
        // If the key is absent the result stays empty, which differs from "(no dictionary)". Tests
        // can therefore tell an empty history from a name that is not registered.
        if (dictionary_getatomarray(d, gensym("history"), &array) == ERR_NONE) {
            auto *list = reinterpret_cast<t_atomarray *>(array);
            for (t_atom_long i = 0; i < atomarray_getsize(list); ++i) {
                t_atom a;
                atomarray_getindex(list, i, &a);
                auto *entry = static_cast<t_dictionary *>(atom_getobj(&a));
                // Both start as null so that a key missing from an entry shows up as "?" in the
                // text instead of a stale pointer from the entry before.
                t_symbol *url = nullptr, *title = nullptr;
                dictionary_getsym(entry, gensym("url"), &url);
                dictionary_getsym(entry, gensym("title"), &title);
                out.push_back(std::string(url ? url->s_name : "?") + "|" + (title ? title->s_name : "?"));
            }
        }
        dictobj_release(d);
        return out;
    }
    void visit(const char *address, const char *title) { cweb_history_add(&h, gensym(address), gensym(title)); }

    cweb_history h;
};

TEST_F(veza_history, visits_are_listed_newest_first_and_kept_to_the_size)
{
    cweb_history_setname(&h, gensym("veza_history_size"));
    ASSERT_TRUE(cweb_history_setsize(&h, 3));
    for (const char *a : {"http://a", "http://b", "http://c", "http://d", "http://e"})
        visit(a, (std::string("T") + (a + 7)).c_str());
    EXPECT_EQ(listed(gensym("veza_history_size")),
              (std::vector<std::string>{"http://e|Te", "http://d|Td", "http://c|Tc"}));

    // A revisit moves to the front with its new title, the list keeps its length.
    visit("http://c", "again");
    // The entry for c moves from last to first and is not added a second time; a duplicate would
    // have pushed d out of the three places.
    EXPECT_EQ(listed(gensym("veza_history_size")),
              (std::vector<std::string>{"http://c|again", "http://e|Te", "http://d|Td"}));

    // A smaller size drops the oldest.
    ASSERT_TRUE(cweb_history_setsize(&h, 1));
    EXPECT_EQ(listed(gensym("veza_history_size")), (std::vector<std::string>{"http://c|again"}));
}

TEST_F(veza_history, sizes_outside_one_to_999_and_the_current_one_are_ignored)
{
    // The rows run in order on one history, so each "after" value builds on the rows before it.
    // The size starts at 25, which is why setting 25 is refused as no change. 999 is taken the
    // first time and refused the second time for the same reason.
    const struct {
        t_atom_long size;
        bool taken;
        t_atom_long after;
    } rows[] = {
        {0, false, 25}, {1000, false, 25}, {-3, false, 25}, {25, false, 25},
        {1, true, 1},   {999, true, 999},  {999, false, 999},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(cweb_history_setsize(&h, r.size), r.taken) << r.size;
        EXPECT_EQ(h.size, r.after) << r.size;
    }
}

TEST_F(veza_history, nothing_is_kept_without_a_name_or_an_address)
{
    // This visit comes before any name is set, so there is no dictionary to hold it, and it does
    // not turn up once the history gets its name below.
    visit("http://a", "A");
    EXPECT_EQ(h.dict, nullptr);
    cweb_history_setname(&h, gensym("veza_history_noaddress"));
    cweb_history_add(&h, nullptr, gensym("title"));
    cweb_history_add(&h, gensym(""), gensym("title"));
    // The dictionary exists by now, so the expected result is an empty list and not "(no
    // dictionary)". Index 0 of an empty history has no address either.
    EXPECT_EQ(listed(gensym("veza_history_noaddress")), std::vector<std::string>{});
    EXPECT_EQ(cweb_history_url(&h, 0), nullptr);
}

TEST_F(veza_history, a_new_name_makes_a_new_empty_dictionary_and_the_same_name_does_nothing)
{
    t_symbol *name = gensym("veza_history_named");
    cweb_history_setname(&h, name);
    // Held only to compare pointers: setting the same name again must keep this very dictionary,
    // along with the visit already in it.
    t_dictionary *first = h.dict;
    ASSERT_NE(first, nullptr);
    visit("http://a", "A");
    cweb_history_setname(&h, name);
    EXPECT_EQ(h.dict, first);
    EXPECT_EQ(listed(name), std::vector<std::string>{"http://a|A"});

    // An empty name leaves the history without a dictionary and frees the old name, so the lookup
    // by that name finds nothing.
    cweb_history_setname(&h, gensym(""));
    EXPECT_EQ(h.dict, nullptr);
    EXPECT_EQ(h.name, gensym(""));
    EXPECT_EQ(dictobj_findregistered_retain(name), nullptr);
    cweb_history_setname(&h, name);
    ASSERT_NE(h.dict, nullptr);
    EXPECT_EQ(listed(name), std::vector<std::string>{});

    // Going straight from one name to another, with no empty name between, must also unregister
    // the old one.
    cweb_history_setname(&h, gensym("veza_history_other"));
    EXPECT_EQ(dictobj_findregistered_retain(name), nullptr);
    EXPECT_EQ(listed(gensym("veza_history_other")), std::vector<std::string>{});
}

TEST_F(veza_history, gotohistory_takes_indexes_inside_the_list_only)
{
    cweb_history_setname(&h, gensym("veza_history_goto"));
    visit("http://old", "O");
    visit("http://new", "N");
    // Index 0 is the newest visit. With two entries the valid indexes are 0 and 1, so 2 is the
    // first one past the end and gives null, as do -1 and 1000.
    const struct {
        t_atom_long index;
        const char *url; // null: nothing
    } rows[] = {{0, "http://new"}, {1, "http://old"}, {-1, nullptr}, {2, nullptr}, {1000, nullptr}};
    for (const auto &r : rows) {
        t_symbol *url = cweb_history_url(&h, r.index);
        if (r.url)
            EXPECT_EQ(url, gensym(r.url)) << r.index;
        else
            EXPECT_EQ(url, nullptr) << r.index;
    }
}

}
}
