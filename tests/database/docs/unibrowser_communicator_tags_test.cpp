// The bridge's "tagfiles" over a started file database: the page's folder
// path in its native form finds the index row, the tags are set and the
// request goes back to the page server with the result.
#include "database/docs/unibrowser_communicator.h"

#include "database/index/zovdb.h"
#include "database/packages/packages.h"
#include "support/message_receiver.h"
#include "support/temp_home.h"
#include "support/zovdb_suite.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zov_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

class bridge_tags_test : public zovdb_suite {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(start_suite());
        unibrowser_communicator_initclass();
    }
    static void TearDownTestSuite()
    {
        unibrowser_communicator_shutdown();
        stop_suite();
    }
    static t_object *bridge() { return static_cast<t_object *>(S("unibrowser_communicator")->s_thing); }
    // Sends the request (and gives it back); the replies are in g_received.
    static t_dictionary *send(t_dictionary *request)
    {
        g_received.clear();
        t_atom a;
        atom_setobj(&a, request);
        object_method(bridge(), S("tagfiles"), S("tagfiles"), 1L, &a);
        return request;
    }
    static std::string text(t_dictionary *d, const char *key)
    {
        const char *t = packages_record_text(d, key);
        return t ? t : "<none>";
    }
};

TEST_F(bridge_tags_test, a_native_folder_path_finds_the_row_and_the_reply_carries_the_tags)
{
    const std::string folder = home->path() + "/Documents/tagme";
    char stored[MAX_PATH_CHARS];
    ASSERT_EQ(path_nameconform(folder.c_str(), stored, 0, 10), 0);
    const char *row[] = {"song", "song.zovpat", stored};
    zovdb_query_bound(nullptr,
                      "INSERT INTO _things (_name, _filename, _path, _kind, _package, _tags, _status) VALUES (?, ?, "
                      "?, 'patcher', '', 'old', '')",
                      3, row);
    named_receiver docs("##nesvara_docs##");
    // The native form and the stored form both find the row.
    for (const std::string &path : {folder, std::string(stored)}) {
        SCOPED_TRACE(path);
        const std::string json = R"({"tags": "live, Drums", "filelist": [{"filename": "song.zovpat", "path": ")" +
                                 path + R"("}]})";
        t_dictionary *request = send(dictionary_fromjson(json.c_str()));
        ASSERT_EQ(g_received.size(), 1u);
        EXPECT_EQ(g_received[0], "##nesvara_docs## tagged_files o");
        t_atom_long tagged = -1;
        dictionary_getlong(request, S("tagged"), &tagged);
        EXPECT_EQ(tagged, 1);
        // The reply's tags are the text the index now holds.
        const std::vector<std::string> stored_tags =
            rows("SELECT _tags FROM _things WHERE _filename = 'song.zovpat'");
        ASSERT_EQ(stored_tags.size(), 1u);
        EXPECT_EQ(text(request, "tags"), stored_tags[0]);
        EXPECT_TRUE(stored_tags[0] == "live,Drums" || stored_tags[0] == "Drums,live") << stored_tags[0];
        // The page's own entry is handed back as it sent it.
        t_object *list = nullptr;
        long n = 0;
        t_atom *entries = nullptr;
        ASSERT_EQ(dictionary_getatomarray(request, S("filelist"), &list), ERR_NONE);
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(list), &n, &entries);
        ASSERT_EQ(n, 1);
        EXPECT_EQ(text(reinterpret_cast<t_dictionary *>(atom_getobj(entries)), "path"), path);
        object_free(request);
        // Set again from the other form: reset what the first pass wrote.
        zovdb_query_bound(nullptr, "UPDATE _things SET _tags = 'old' WHERE _filename = ?", 1, row + 1);
    }
}

TEST_F(bridge_tags_test, an_unknown_file_is_not_tagged_and_an_incomplete_request_does_nothing)
{
    named_receiver docs("##nesvara_docs##");
    t_dictionary *request =
        send(dictionary_fromjson(R"({"tags": "x", "filelist": [{"filename": "none.zovpat", "path": "/nowhere"}]})"));
    ASSERT_EQ(g_received.size(), 1u);
    t_atom_long tagged = -1;
    dictionary_getlong(request, S("tagged"), &tagged);
    EXPECT_EQ(tagged, 0);
    EXPECT_EQ(text(request, "tags"), "x");
    object_free(request);
    for (const char *json : {R"({"filelist": [{"filename": "a", "path": "/tmp"}]})", R"({"tags": "x"})"}) {
        request = send(dictionary_fromjson(json));
        EXPECT_TRUE(g_received.empty()) << json;
        object_free(request);
    }
}

}
