// The main search over a small tree that the file database crawled: audio,
// video, image, snippet and patcher files and a reference page, each search
// compared with the rows a condition written here selects.
#include "core/path/files/fileformat.h"
#include "database/index/zovdb_crawl.h"
#include "support/file_tree.h"
#include "support/zovdb_suite.h"
#include "zov/atom.h"
#include "zov/browsersearch.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using names = std::vector<std::string>;

// Here the rows come from the crawler and not from an insert, so kinds and names are what the
// index derived from real files. Crawling runs beside the test, which is why the setup has to wait
// for it.
class search_tree : public zov_test::zovdb_suite {
protected:
    static void SetUpTestSuite()
    {
        tree = new zov_test::temp_folder;
        // The formats are registered in a callback given to start_suite. Without them the files
        // would lack the kinds, such as audiofile or moviefile, that the conditions below select
        // by.
        ASSERT_TRUE(start_suite([] {
            struct format {
                const char *suffix, *type, *kind;
            };
            for (const format &f : {format{".zovsnip", "JSON", "snippetfile"}, format{".zovref.xml", "mRef", "reffile"},
                                    format{".wav", "WAVE", "audiofile"}, format{".mov", "MooV", "moviefile"},
                                    format{".png", "PNG ", "imagefile"}})
                fileformat_add(gensym(f.suffix), gensym(f.type), 0, gensym(""), gensym(f.kind));
        }));
        unibrowser_search_initclass();
        // The contents are only stubs, but the names overlap on purpose of the cases: "drum"
        // occurs in three folders, and drama.mov shares just "dr" with them.
        const struct {
            const char *file, *bytes;
        } files[] = {
            {"audio/drum loop.wav", "RIFF"},
            {"audio/bass_line.wav", "RIFF"},
            {"video/drama.mov", "moov"},
            {"images/sunset.png", "png"},
            {"snippets/noise gate.zovsnip", R"({"patcher": {"snippetinfo": {}}})"},
            {"patchers/drum kit.zovpat", R"({"patcher": {"boxes": []}})"},
            {"docs/drumset.zovref.xml", R"(<?xml version="1.0"?><orvobject name="drumset"><digest>d</digest></orvobject>)"},
        };
        // The files must be on disk before their folders are queued, or a crawl could pass over a
        // folder that is still empty.
        for (const auto &f : files)
            zov_test::write_file(*tree / f.file, f.bytes);
        // Each folder queued, as the path cache queues them.
        for (const char *folder : {"audio", "video", "images", "snippets", "patchers", "docs"}) {
            // The queue takes a path id, so the native name is converted first; the file part in
            // name is not used.
            short path = 0;
            char name[MAX_PATH_CHARS];
            ASSERT_EQ(path_frompathname((*tree / folder).c_str(), &path, name), 0);
            zovdb_addfolder(path);
        }
        // Both conditions are needed. An idle worker may simply not have begun, and the four rows
        // may be there while it is still busy. The count arrives as text, hence "4". On failure
        // the message lists the rows that were indexed.
        ASSERT_TRUE(zov_test::zovdb_wait([] {
            return !zovdb_worker_running() && rows("SELECT count(*) FROM _things WHERE _filename IN ('drum loop.wav', "
                                                   "'drumset.zovref.xml', 'drum kit.zovpat', 'sunset.png')") ==
                                                  names{"4"};
        })) << ::testing::PrintToString(rows("SELECT _filename || ':' || _kind FROM _things"));
    }
    static void TearDownTestSuite()
    {
        // The database is stopped while the tree still exists, the reverse of the order in the
        // setup.
        stop_suite();
        delete tree;
    }
    // Reference pages are not filtered here, so a case in which the search hides them has to leave
    // them out of its own condition, as "drum" does with drumset.zovref.xml.
    static names where(const std::string &condition)
    {
        names out = rows("SELECT DISTINCT _filename FROM _things WHERE _status = '' AND _kind NOT IN ('folder', "
                         "'application') AND " + condition);
        std::sort(out.begin(), out.end());
        return out;
    }
    static names search(const char *text)
    {
        t_dictionary *d = dictionary_new();
        names out;
        // A non-zero answer leaves the list empty, just like a search without results.
        if (unibrowser_search_dosearch(text, d) == 0) {
            long ac = 0;
            t_atom *av = nullptr;
            dictionary_getatoms(d, gensym("sqlresult"), &ac, &av);
            for (long i = 0; i < ac; ++i) {
                t_symbol *s = nullptr;
                dictionary_getsym(static_cast<t_dictionary *>(atom_getobj(av + i)), gensym("_filename"), &s);
                out.emplace_back(s ? s->s_name : "");
            }
        }
        object_free(d);
        std::sort(out.begin(), out.end());
        return out;
    }
    // A pointer, because the folder must appear and disappear with the suite, not with the
    // program's static objects.
    static inline zov_test::temp_folder *tree = nullptr;
};

TEST_F(search_tree, searches_over_the_crawled_tree)
{
    // "path:images" matches the folder and not the file name, and "kind:snippet" shows that the
    // short kind words work on crawled rows too. "drum" alone finds two files, and adding
    // kind:reffile turns the result into the page.
    const struct {
        const char *text;
        const char *where;
    } cases[] = {
        {"drum", "_filename IN ('drum loop.wav', 'drum kit.zovpat')"},
        {"drum kind:reffile", "_filename = 'drumset.zovref.xml'"},
        {"kind:audio OR kind:video", "_kind IN ('audiofile', 'moviefile')"},
        {"kind:image", "_kind = 'imagefile'"},
        // Any kind term keeps reference pages findable.
        {"NOT kind:audio dr", "_filename IN ('drum kit.zovpat', 'drama.mov', 'drumset.zovref.xml')"},
        {"kind:snippet gate", "_filename = 'noise gate.zovsnip'"},
        {"bass_", "_filename = 'bass_line.wav'"},
        {"path:images", "_filename = 'sunset.png'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(search(c.text), where(c.where)) << c.text;
    // If the page had not been indexed, search and condition would both be empty and agree, so the
    // reffile case would pass without testing anything. This check rules that out.
    EXPECT_FALSE(where("_kind = 'reffile'").empty());
}

} // namespace
