// The harvests and the metadata pass over the fixture files: one crawl of
// every fixture folder, then the rows as SQLite holds them.
#include "database/index/zovdb.h"

#include "core/path/files/fileformat.h"
#include "database/index/zovdb_crawl.h"
#include "database/index/zovdb_harvest_json.h"
#include "database/index/zovdb_harvest_xml.h"
#include "support/path_helpers.h"
#include "support/search_path.h"
#include "support/sound_files.h"
#include "support/zovdb_suite.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

extern "C" void jsoundfile_initclass(void);

namespace {

using rows_t = std::vector<std::string>;

// A tag text as a set: the list keeps its tags in its dictionary's order.
std::set<std::string> tag_set(const std::string &text)
{
    // Cuts the text at its commas. For "alpha,beta" the first round inserts "alpha" and moves
    // start to 6; the second finds no comma, takes the end (10) instead, inserts "beta" and leaves
    // start at 11, which ends the loop.
    std::set<std::string> out;
    size_t start = 0;
    // The test for empty text makes "" an empty set rather than a set holding one empty tag. The
    // <= lets a trailing comma still yield an empty last tag, so "a," does not compare equal to
    // {"a"}.
    while (!text.empty() && start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        out.insert(text.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

// The suite shares one database, filled once in SetUpTestSuite, and its tests mostly just read
// rows from it. A test that changes rows or runs another update must leave the fixture rows as the
// others expect them.
class zovdb_harvest : public zov_test::zovdb_suite {
protected:
    // The order matters: the formats are handed to the start-up, the sound file and the object
    // rows are made, and only then is the search path set and crawled. A reference page can
    // describe an object row only if that row already exists when the page is harvested.
    static void SetUpTestSuite()
    {
        sounds = new zov_test::temp_folder;
        ASSERT_TRUE(start_suite([] {
            jsoundfile_initclass();
            struct format {
                const char *suffix, *type, *kind;
            };
            for (const format &f :
                 {format{".zovsnip", "JSON", "snippetfile"}, format{".zovproj", "JSON", "project"},
                  format{".zovref.xml", "mRef", "reffile"}, format{".zovtut", "mTut", "tutorial"},
                  format{".zovvig", "mVig", "vignette"}, format{".auinfo", "AUin", "audioplugin"},
                  format{".apcs", "aPcs", "audioplugin"}, format{".wav", "WAVE", "audiofile"}})
                fileformat_add(gensym(f.suffix), gensym(f.type), 0, gensym(""), gensym(f.kind));
        }));
        // 88200 frames at 44100 per second make two seconds, which the metadata test reads back as
        // a duration of 2000.0.
        ASSERT_TRUE(zov_test::write_sound_file(*sounds / "two.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100,
                                               88200));
        // Object rows the reference pages describe.
        for (const char *name : {"wobble~", "alias"}) {
            const char *values[] = {name};
            zovdb_query_bound(nullptr, "INSERT INTO _things (_name, _kind, _status) VALUES (?, 'object', '')", 1,
                              values);
            // The search row takes the thing's _id as its docid, so both tables know the object by
            // one number. Without this row the page's digest and full description would have no
            // search entry to be read back from.
            zovdb_query_bound(nullptr,
                              "INSERT INTO _search (docid, _name, _kind) SELECT _id, _name, _kind FROM _things "
                              "WHERE _name = ?",
                              1, values);
        }
        const fs::path root = zov_test::fixtures_root() / "database";
        std::vector<std::string> folders;
        for (const char *f : {"patchers", "refpages", "docs", "plugins", "plugins/Acme", "plugins/VSTplugs", "media"})
            folders.push_back(root / f);
        folders.push_back(sounds->path());
        // The list comes first, then the cache built from it, then the update that walks the
        // folders.
        zov_test::search_path_set(folders);
        path_buildcache();
        ASSERT_TRUE(update());
    }
    // The database is stopped before the sound folder goes, so nothing is still working on a
    // folder that is being removed.
    static void TearDownTestSuite()
    {
        stop_suite();
        delete sounds;
    }

    // One update over the search path, and the worker's queued folders, to their end.
    static bool update()
    {
        // The wait covers the update and the worker, since folders can be crawled by either. The
        // flush follows it and so takes in what both wrote; it also runs when the wait gives up,
        // and the caller then gets false.
        zovdb_update(nullptr);
        const bool done = zov_test::zovdb_wait([] { return !zovdb_update_running() && !zovdb_worker_running(); });
        zovdb_transaction_flush();
        return done;
    }
    static std::string one(const std::string &sql)
    {
        rows_t r = rows(sql);
        return r.empty() ? "<none>" : r.front();
    }
    // The pieces are joined into the SQL as they stand, so col may be any expression, but filename
    // must hold no single quote.
    static std::string column(const char *col, const char *filename)
    {
        return one(std::string("SELECT ") + col + " FROM _things WHERE _filename = '" + filename + "'");
    }

    // Made in SetUpTestSuite and deleted in TearDownTestSuite. It is also a writable folder for
    // tests that need a file of their own, as the fixture folders are shared input.
    static inline zov_test::temp_folder *sounds = nullptr;
};

TEST_F(zovdb_harvest, patcher_tags_come_from_its_objects_in_their_order)
{
    struct row {
        const char *file;
        std::set<std::string> tags;
    } cases[] = {
        // An inlet and a tilde object, beside the tags the author gave.
        {"abstraction.zovpat", {"alpha", "beta", "abstraction", "Sonra"}},
        {"spectral.zovpat", {"pfft"}},
        // "vdr." alone would say Vidra: the pixel objects say tarn and Vidra.
        {"pixels.zovpat", {"midi", "tarn", "Vidra"}},
        // Inlets of an embedded patcher make no abstraction.
        {"inner_io.zovpat", {}},
        // No dictionary: no flag, no tag.
        {"broken.zovpat", {}},
    };
    for (const row &c : cases)
        EXPECT_EQ(tag_set(column("_tags", c.file)), c.tags) << c.file;
}

// The box text is searched for pieces, since it holds more than the ones named here, while the
// comments and descriptions are compared whole.
TEST_F(zovdb_harvest, patcher_text_comments_and_description)
{
    const std::string text = column("_text", "abstraction.zovpat");
    EXPECT_NE(text.find("cycle~ 440"), std::string::npos) << text;
    EXPECT_NE(text.find("set 7"), std::string::npos) << text;
    // The content of a box is wanted without this class name: "set 7" must be there, the word
    // "message" must not.
    EXPECT_EQ(text.find("message"), std::string::npos) << text;
    EXPECT_NE(text.find("number  How loud"), std::string::npos) << text;
    EXPECT_NE(text.find("metro 100"), std::string::npos) << text;
    // This also keeps the comments' own words out of _text, since "Top comment" contains the
    // searched word. They belong in _filtertext, checked next.
    EXPECT_EQ(text.find("comment"), std::string::npos) << text;
    EXPECT_EQ(column("_filtertext", "abstraction.zovpat"), "Top comment Inner comment");
    EXPECT_EQ(column("_desc", "abstraction.zovpat"), "Adds 'warmth' to a signal");
    EXPECT_EQ(column("_desc", "pixels.zovpat"), "Pixel work");
    // The search table must carry the same comment text as the thing's own row.
    EXPECT_EQ(one("SELECT _filtertext FROM _search WHERE _name = 'abstraction'"), "Top comment Inner comment");
}

// A snippet's references read letter, name, count, as in "r:metro:1,", while a reference page's
// read name, letter, count, as in "metro:r:4,". Each entry ends with a comma, the last one too, so
// code that splits the text must expect an empty piece at the end.
TEST_F(zovdb_harvest, snippet_references_icon_and_type)
{
    EXPECT_EQ(column("_refs", "chord.zovsnip"), "r:metro:1,r:cycle~:1,");
    EXPECT_EQ(column("_icon", "chord.zovsnip"), "chord.png");
    EXPECT_EQ(column("_meta", "chord.zovsnip"), "{ \"type\" : \"basic\" }");
}

// With a single tag there is no order to vary, so _tags can be compared as plain text here.
TEST_F(zovdb_harvest, project_gives_its_browser_text_tags_and_cover)
{
    EXPECT_EQ(column("_desc", "song.zovproj"), "A song project");
    EXPECT_EQ(column("_icon", "song.zovproj"), "cover.png");
    EXPECT_EQ(column("_tags", "song.zovproj"), "demo");
}

// The page's own row is checked here; what the page does to the rows of the objects it describes
// is the next test's part.
TEST_F(zovdb_harvest, reference_page_tags_references_and_text)
{
    // Product words lead the category pieces away; the metadata tag follows.
    EXPECT_EQ(tag_set(column("_tags", "wobble~.zovref.xml")),
              (std::set<std::string>{"Signals", "Oscillators", "Shapes"}));
    // Its own name is no reference; metro counted three times, then the
    // see-also adds one; tutorials sort after every reference page.
    EXPECT_EQ(column("_refs", "wobble~.zovref.xml"), "metro:r:4,basics:t:1,");
    const std::string text = column("_filtertext", "wobble~.zovref.xml");
    EXPECT_NE(text.find("A 'wobbling' oscillator"), std::string::npos) << text;
    EXPECT_NE(text.find("bang Restarts the wobble"), std::string::npos) << text;
    EXPECT_EQ(text.find("TEXT_HERE"), std::string::npos) << text;
    // For a reference page both text columns hold the same text, unlike a patcher, whose comments
    // are kept apart from its box text.
    EXPECT_EQ(column("_text", "wobble~.zovref.xml"), text);
    EXPECT_EQ(column("_desc", "wobble~.zovref.xml"), "wobble~ Reference");
    // A reference page gets no rank row at all, where the tutorial further down gets one with the
    // factor 5.
    EXPECT_EQ(rows("SELECT count(*) FROM _rankFactors WHERE _id = (SELECT _id FROM _things WHERE _filename = "
                   "'wobble~.zovref.xml')"),
              rows_t{"0"});
}

// Relies on the two object rows inserted before the crawl. The short digest goes to _desc in
// _things and to _digest in _search, while _desc in _search takes the long description, so the
// same column name holds different texts in the two tables.
TEST_F(zovdb_harvest, reference_page_describes_its_object_rows)
{
    EXPECT_EQ(one("SELECT _desc FROM _things WHERE _name = 'wobble~' AND _kind = 'object'"),
              "A 'wobbling' oscillator");
    EXPECT_EQ(tag_set(one("SELECT _tags FROM _things WHERE _name = 'wobble~' AND _kind = 'object'")),
              (std::set<std::string>{"Signals", "Oscillators", "Shapes"}));
    EXPECT_EQ(one("SELECT _digest FROM _search WHERE _name = 'wobble~' AND _kind = 'object'"),
              "A 'wobbling' oscillator");
    // The full description; each text piece is its own part.
    const std::string full = one("SELECT _desc FROM _search WHERE _name = 'wobble~' AND _kind = 'object'");
    // Searching backwards from position 0 can match only at the very start, so this is a "begins
    // with" test: nothing, not even a space, may precede the first words.
    EXPECT_EQ(full.rfind("Makes a", 0), 0u) << full;
    EXPECT_NE(full.find("metro ticks."), std::string::npos) << full;
    // The root's name differs from the page's: the row becomes its alias.
    EXPECT_EQ(one("SELECT _aliasof || '|' || _desc FROM _things WHERE _name = 'alias' AND _kind = 'object'"),
              "realname|Alias page");
}

TEST_F(zovdb_harvest, private_page_is_not_harvested)
{
    EXPECT_EQ(column("_refs", "hidden.zovref.xml"), "<null>");
    EXPECT_EQ(column("_desc", "hidden.zovref.xml"), "");
}

// The vignette's _package is the name the page itself gives, and the tutorial's rank factor is
// stored in _rankFactors under the _id of its thing.
TEST_F(zovdb_harvest, tutorial_and_vignette_titles_ranks_and_packages)
{
    EXPECT_EQ(column("_desc", "basics.zovtut"), "Basics");
    EXPECT_EQ(one("SELECT _factor FROM _rankFactors WHERE _id = (SELECT _id FROM _things WHERE _filename = "
                  "'basics.zovtut')"),
              "5");
    EXPECT_EQ(column("_refs", "basics.zovtut"), "metro:r:1,");
    EXPECT_EQ(column("_desc", "intro.zovvig"), "Intro");
    EXPECT_EQ(column("_package", "intro.zovvig"), "OtherPkg");
    const std::string text = column("_text", "intro.zovvig");
    EXPECT_NE(text.find("width How wide"), std::string::npos) << text;
}

// The next start walks the page's folder again: its package is not installed.
TEST_F(zovdb_harvest, a_later_update_keeps_the_package_a_page_names)
{
    // A second full update must neither clear the package nor turn the row into an orphan, so both
    // the name and the empty status are checked.
    ASSERT_TRUE(update());
    EXPECT_EQ(column("_package", "intro.zovvig"), "OtherPkg");
    EXPECT_EQ(column("_status", "intro.zovvig"), "");
}

// The metadata lists the manufacturer first, but the search text puts the category first. A part
// that is absent leaves no gap: "effect" stands alone without a trailing space, and a plug-in with
// neither part keeps a null _meta.
TEST_F(zovdb_harvest, plugin_information_gives_category_and_manufacturer)
{
    EXPECT_EQ(column("_meta", "Synthy.auinfo"), "{ \"manufacturer\" : \"Acme Audio\", \"category\" : \"instrument\" }");
    EXPECT_EQ(one("SELECT _filtertext FROM _search WHERE _name = 'Synthy'"), "instrument Acme Audio");
    EXPECT_EQ(one("SELECT _filtertext FROM _search WHERE _name = 'Squash'"), "effect");
    EXPECT_EQ(column("_meta", "Tone.apcs"), "{ \"manufacturer\" : \"Acme\" }");
    EXPECT_EQ(column("_meta", "Other.apcs"), "<null>");
}

// The duration is in milliseconds: 88200 frames / 44100 = 2 s, written as 2000.0. The snapshot is
// only checked for having a "name" entry, and the apostrophe in the device's text must come
// through both tables unchanged.
TEST_F(zovdb_harvest, sound_snapshot_and_device_metadata)
{
    EXPECT_EQ(column("_meta", "two.wav"),
              "{ \"duration\" : 2000.0, \"channels\" : 2, \"format\" : \"WAVE\", \"sr\" : 44100 }");
    EXPECT_NE(column("_meta", "warm.zovsnap").find("\"name\""), std::string::npos) << column("_meta", "warm.zovsnap");
    EXPECT_EQ(column("_desc", "tool.zdev"), "It's the device's text");
    EXPECT_EQ(one("SELECT _desc FROM _search WHERE _name = 'tool'"), "It's the device's text");
}

TEST_F(zovdb_harvest, an_unchanged_file_is_not_harvested_again)
{
    const fs::path file = fs::path(sounds->path()) / "saved.zovpat";
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before the file is added.
    std::ofstream(file) << R"({ "patcher" : { "description" : "Saved once" } })";
    ASSERT_EQ(zovdb_addfile(file.c_str(), nullptr), 0);
    zovdb_transaction_flush();
    EXPECT_EQ(column("_desc", "saved.zovpat"), "Saved once");
    // A planted value shows whether the file is read again: a harvest would put "Saved once" back,
    // and skipping the file leaves "kept".
    zovdb_query_direct(nullptr, "UPDATE _things SET _desc = 'kept' WHERE _filename = 'saved.zovpat'");
    ASSERT_EQ(zovdb_addfile(file.c_str(), nullptr), 0);
    zovdb_transaction_flush();
    EXPECT_EQ(column("_desc", "saved.zovpat"), "kept");
    // The content stays the same and only the modification time moves, so the time alone must
    // bring on a new harvest. Five seconds is a visible step even where times are compared in
    // whole seconds.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    ASSERT_EQ(zovdb_addfile(file.c_str(), nullptr), 0);
    zovdb_transaction_flush();
    EXPECT_EQ(column("_desc", "saved.zovpat"), "Saved once");
}

// Runs of white space become one space, double quotes become single ones, and one space parts the
// new text from what is there. The limit counts the closing zero: with 6, "abc" plus "def" gives
// "abc d", five characters and the zero. With 4, three bytes would fit after "", but the third is
// the first half of a two-byte character, so "ab" remains.
TEST(zovdb_appendtostring, normal_form_and_limit)
{
    struct row {
        const char *before, *text;
        long limit;
        const char *after;
    } cases[] = {
        {"", "a \t\n\r  \"b\"", 64, "a 'b'"},
        {"x", "y", 64, "x y"},
        {"x", nullptr, 64, "x"},
        {"abc", "def", 6, "abc d"},
        {"abcde", "f", 6, "abcde"}, // at its limit: not even the space
        // A cut never leaves half a character.
        {"", "ab\xC3\xA9", 4, "ab"},
    };
    for (const row &c : cases) {
        // The limit is never more than 64 in the table, so this buffer holds the longest result
        // together with its closing zero.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s", c.before);
        zovdb_appendtostring(c.text, buffer, c.limit);
        EXPECT_STREQ(buffer, c.after) << c.before << " + " << (c.text ? c.text : "<null>");
    }
}

// Without a package the product words in front are stripped. With the package "Zov" the tag "Sonra
// Oscillators" stays whole, yet "Vidra" alone is dropped. The package name is matched without
// regard to case, as "Mine Extra" with "mine" shows, and a null result means that nothing of the
// tag is left to keep.
TEST(zovdb_strippackagetags, package_and_product_words)
{
    struct row {
        const char *tag, *package, *kept;
    } cases[] = {
        {"Zov Signals", nullptr, "Signals"},
        {"Sonra Oscillators", nullptr, "Oscillators"},
        {"Zov for Dova Devices", nullptr, "Devices"},
        {"Zovial", nullptr, "ial"}, // leading letters only, no word boundary
        {"Zov", nullptr, nullptr},
        {"Filters", nullptr, "Filters"},
        {"Zov Signals", "Zov", "Signals"},
        {"Sonra Oscillators", "Zov", "Sonra Oscillators"},
        {"zov", "Zov", nullptr},
        {"Vidra", "Zov", nullptr},
        {"Mine Extra", "mine", "Extra"},
        {"", nullptr, nullptr},
    };
    for (const row &c : cases) {
        // The function takes a writable text, so it gets a copy of the literal. The copy must
        // outlive kept, which may point into it.
        std::string tag = c.tag;
        const char *kept = zovdb_strippackagetags(tag.data(), c.package);
        // A null result is turned into "<drop>" so that it can be compared as text and does not
        // pass for an empty tag.
        EXPECT_EQ(kept ? std::string(kept) : "<drop>", c.kept ? c.kept : "<drop>") << c.tag;
    }
}

} // namespace
