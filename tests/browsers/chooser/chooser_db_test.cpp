// The chooser filled from the file database by file kind or collection:
// the search text it makes and the rows it keeps.
#include "browsers/chooser/chooser.h"
#include "chooser_fixture.h"
#include "support/patcher_fixture.h"
#include "support/enumvals.h"
#include "support/zovdb_suite.h"

#include "browsers/search/collection.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/browsersearch.h"
#include "zov/db.h"
#include "zov/jdataview.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace zov_test;
using texts = std::vector<std::string>;

// Choosers are filled from a small file table, by kind or by collection, and their rows and
// attribute menus are compared with texts. The classes and the seeded rows are set up once for the
// suite, while each test gets a new patcher and makes its own box through make. Filling depends on
// attributes: autopopulate has to be on for a file kind to bring in rows. The collection menu
// depends on files in the user folder and is refreshed by reading the attribute, so that test
// reads it before looking at the menu.
class chooser_db : public zovdb_suite {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(start_suite());
        unibrowser_search_initclass();
        collection_initclass();
        zov_patcher_init();
        jdataview_initclass();
        chooser_initclass();
        // Among four audio files one is a dot file, so three show by default. dr.zovpat matches
        // the text "dr" but is of another kind, which tests that the kind limits the rows.
        struct thing {
            const char *filename, *name, *kind, *type;
        } things[] = {
            {"drum.wav", "drum", "audiofile", "WAVE"},     {"drone.aif", "drone", "audiofile", "AIFF"},
            {".dotdrum.wav", ".dotdrum", "audiofile", "WAVE"}, {"wave.wav", "wave", "audiofile", "WAVE"},
            {"dr.zovpat", "dr", "patcher", "JSON"},
        };
        for (const thing &t : things) {
            // The order must follow the column list of the statement, as values are bound by
            // position. The status is written as an empty text, not left null.
            const char *values[] = {t.filename, t.name, t.kind, t.type, "/u/a"};
            zovdb_query_bound(nullptr,
                              "INSERT INTO _things (_filename, _name, _kind, _type, _path, _status) "
                              "VALUES (?, ?, ?, ?, ?, '')",
                              5, values);
        }
    }
    static void TearDownTestSuite() { stop_suite(); }

    t_object *make(std::vector<std::pair<std::string, std::string>> attrs)
    {
        return make_chooser(patcher, std::move(attrs));
    }

    // Made anew for each test; the tests free their boxes before it goes.
    patcher_fixture patcher;
};

TEST_F(chooser_db, query_text_quotes_a_value_with_a_blank_and_adds_factory)
{
    t_object *box = make({});
    auto *x = reinterpret_cast<zov_chooser::t_chooser *>(box);
    // The blank in "my sounds" brings the quotes; a value of one word such as audiofile stays
    // bare.
    EXPECT_EQ(zov_chooser::chooser_query_text(x, "collection", "my sounds"), "collection:\"my sounds\"");
    EXPECT_EQ(zov_chooser::chooser_query_text(x, "kind", "audiofile"), "kind:audiofile");
    object_attr_setlong(box, gensym("factorycontent"), 1);
    EXPECT_EQ(zov_chooser::chooser_query_text(x, "collection", "my sounds"),
              "collection:\"my sounds\" factory:true");
    object_free(box);
}

TEST_F(chooser_db, file_kind_fill_passes_types_then_the_filter)
{
    // With type ".wav" and text "dr", drone.aif fails the type and wave.wav fails the text, which
    // leaves drum.wav. With "w" alone, drum.wav is out, since its w is not at the beginning.
    const struct {
        const char *what;
        std::vector<std::pair<std::string, std::string>> attrs;
        texts items;
    } cases[] = {
        {"every file of the kind but dot files", {}, {"drone.aif", "drum.wav", "wave.wav"}},
        {"dot files shown", {{"showdotfiles", "1"}}, {".dotdrum.wav", "drone.aif", "drum.wav", "wave.wav"}},
        {"types and a long filter must both pass", {{"types", ".wav"}, {"filtertext", "dr"}}, {"drum.wav"}},
        {"one character: the beginning", {{"filtertext", "w"}}, {"wave.wav"}},
    };
    for (const auto &c : cases) {
        auto attrs = c.attrs;
        attrs.push_back({"filekind", "audiofile"});
        attrs.push_back({"autopopulate", "1"});
        t_object *box = make(attrs);
        ASSERT_NE(box, nullptr);
        texts got = zov_chooser::chooser_texts(box);
        // Sorting takes the order of the database rows out of the comparison; the dot sorts before
        // the letters.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.items) << c.what;
        object_free(box);
    }
}

TEST_F(chooser_db, empty_file_kind_empties_without_refilling)
{
    t_object *box = make({{"filekind", "audiofile"}, {"autopopulate", "1"}});
    EXPECT_EQ(zov_chooser::chooser_texts(box).size(), 3u);
    t_atom none;
    atom_setsym(&none, gensym(""));
    // The attribute takes the empty value, but the three rows already in the box stay.
    object_attr_setvalueof(box, gensym("filekind"), 1, &none);
    EXPECT_EQ(object_attr_getsym(box, gensym("filekind")), gensym(""));
    EXPECT_EQ(zov_chooser::chooser_texts(box).size(), 3u) << "not refilled";
    // autopopulate is still 1, so a kind that is not empty fills at once and replaces the old
    // rows.
    object_attr_setsym(box, gensym("filekind"), gensym("patcher"));
    EXPECT_EQ(zov_chooser::chooser_texts(box), (texts{"dr.zovpat"}));
    object_free(box);
}

}

namespace {

TEST_F(chooser_db, the_file_kind_menu_offers_no_kind_then_every_kind)
{
    t_object *box = make({{"filekind", "patcher"}});
    const std::vector<std::string> menu = enumvals_texts(box, "filekind");
    // This must stop the test when it fails, because the lines below read the first entry and step
    // past it.
    ASSERT_GT(menu.size(), 2u);
    EXPECT_EQ(menu[0], "");
    EXPECT_NE(std::find(menu.begin(), menu.end(), "patcher"), menu.end());
    // The empty entry for no kind is pinned to the front, so the sorted part begins at the second.
    EXPECT_TRUE(std::is_sorted(menu.begin() + 1, menu.end()));
    object_free(box);
}

}

namespace {

void write_filelist(const char *name, short folder)
{
    // The collection has no members: the menu needs its name and its file, not its content.
    t_object *c = collection_new(gensym(name), COLLECTION_TYPE_FILELIST, 0, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(collection_write(c, folder), 0);
    object_free(c);
}

TEST_F(chooser_db, the_collection_menu_is_read_with_the_attribute_and_rebuilt_when_the_count_changes)
{
    const short user = collection_userfolder(true);
    ASSERT_NE(user, 0);
    t_object *box = make({});
    // The result is dropped on purpose. Reading the attribute is what makes the box look at the
    // collections and build its menu.
    object_attr_getsym(box, gensym("collection"));
    const texts none = enumvals_texts(box, "collection");
    EXPECT_TRUE(none.empty() || none == texts{"<failed>"}) << "no collections: no menu yet";
    write_filelist("Zeta", user);
    write_filelist("my sounds", user);
    object_attr_getsym(box, gensym("collection"));
    // Capitals sort before small letters, so Zeta comes ahead of "my sounds".
    EXPECT_EQ(enumvals_texts(box, "collection"), (texts{"", "Zeta", "my sounds"}));
    // Same count: the menu stays as it was built.
    char path[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_topathname(user, "Zeta.zovcoll", path), 0);
    // The volume's name comes first: "Volume:/folder/file".
    const char *colon = std::strchr(path, ':');
    // std::remove needs a plain file path, so the volume name and its colon are skipped when
    // present.
    ASSERT_EQ(std::remove(colon ? colon + 1 : path), 0);
    // Removing Zeta and adding Alpha takes the count from two to one and back to two. The
    // attribute must not be read in between, or the count of one would be noticed and the menu
    // rebuilt.
    write_filelist("Alpha", user);
    object_attr_getsym(box, gensym("collection"));
    EXPECT_EQ(enumvals_texts(box, "collection"), (texts{"", "Zeta", "my sounds"}));
    // The third file changes the count, so the next read rebuilds the menu: Zeta goes, and Alpha
    // and Beta appear together.
    write_filelist("Beta", user);
    object_attr_getsym(box, gensym("collection"));
    EXPECT_EQ(enumvals_texts(box, "collection"), (texts{"", "Alpha", "Beta", "my sounds"}));
    object_free(box);
}

}
