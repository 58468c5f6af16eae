// The web-view box's file URLs: percent-decoding by bytes, the portable form
// for files beside the patcher or on the search path, and the full URL a
// portable one loads as.
#include "web/box/veza_paths.h"

#include "support/kernel_fixture.h"
#include "support/search_path.h"

#include "zov/path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zov_test {
namespace {

class veza_paths : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_init(); }
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/zov-veza-paths-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        // The folders come first because fopen in touch creates a file but not the folder it lies
        // in.
        for (const char *sub : {"patcher", "search", "elsewhere"})
            std::filesystem::create_directories(m_dir + "/" + sub);
        touch("patcher/beside.html");
        touch("search/found.html");
        touch("search/page one.html");
        touch("elsewhere/away.html");
        // Comes last, so that the cache is built with the files already in place.
        search_path(m_dir + "/search");
    }
    void TearDown() override
    {
        // The list is emptied and the cache rebuilt before the files go, so that later tests in
        // the same program do not look in a deleted folder.
        search_path_set({});
        path_buildcache();
        std::filesystem::remove_all(m_dir);
    }
    // The list and the cache built from it, as start-up leaves them.
    static void search_path(const std::string &folder)
    {
        search_path_set({folder});
        path_buildcache();
    }
    void touch(const std::string &rel) { std::fclose(std::fopen((m_dir + "/" + rel).c_str(), "w")); }
    // Gives the numeric folder id that cweb_fileurl_portable takes for the patcher's folder. The
    // name buffer is required by path_frompathname, but its content is not used here.
    short folder(const std::string &rel)
    {
        short id = 0;
        char name[MAX_PATH_CHARS];
        EXPECT_EQ(path_frompathname((m_dir + "/" + rel).c_str(), &id, name), 0) << rel;
        return id;
    }
    std::string m_dir;
};

TEST_F(veza_paths, escapes_decode_byte_by_byte_and_leave_the_rest)
{
    // A plus sign stays a plus sign and is not read as a space. "%zz" has no hex digits and "%4"
    // has too few, so both stay as they are. Hex digits work in either case, and "%e2%82%ac"
    // becomes the three bytes of one UTF-8 character.
    const struct {
        const char *in, *out;
    } rows[] = {
        {"plain+text", "plain+text"},
        {"a%20b", "a b"},
        {"%41%42%43", "ABC"},
        {"%2541", "%41"}, // a decoded byte is not looked at again
        {"%zz%4", "%zz%4"},
        {"100%", "100%"},
        {"%e2%82%ac", "\xE2\x82\xAC"},
        {"%2B+", "++"},
        {"", ""},
    };
    for (const auto &r : rows)
        EXPECT_EQ(cwebRemoveEscapeChars(r.in), r.out) << r.in;
}

TEST_F(veza_paths, files_beside_the_patcher_or_on_the_search_path_keep_their_bare_name)
{
    const short patcher = folder("patcher");
    // A folder id of 0 stands for no patcher folder: beside.html then keeps its full URL, while a
    // file on the search path is still shortened. The stored name is the decoded one, so
    // "page%20one.html" is kept with a real space. Files in other folders, missing files and http
    // addresses come back unchanged.
    const struct {
        std::string url;
        short patcherfolder;
        std::string stored;
    } rows[] = {
        {"file://" + m_dir + "/patcher/beside.html", patcher, "file://beside.html"},
        {"file://" + m_dir + "/search/found.html", patcher, "file://found.html"},
        {"file://" + m_dir + "/search/page%20one.html", 0, "file://page one.html"},
        {"file://" + m_dir + "/patcher/beside.html", 0, "file://" + m_dir + "/patcher/beside.html"},
        {"file://" + m_dir + "/elsewhere/away.html", patcher, "file://" + m_dir + "/elsewhere/away.html"},
        {"file://" + m_dir + "/missing/x.html", patcher, "file://" + m_dir + "/missing/x.html"},
        {"http://127.0.0.1/search/found.html", patcher, "http://127.0.0.1/search/found.html"},
        {"", patcher, ""},
    };
    for (const auto &r : rows)
        EXPECT_STREQ(cweb_fileurl_portable(gensym(r.url.c_str()), r.patcherfolder)->s_name, r.stored.c_str()) << r.url;
}

TEST_F(veza_paths, a_bare_name_loads_as_its_full_path_when_found)
{
    // away.html exists, but its folder is not on the search path, so its URL stays bare just like
    // that of a file that does not exist. The escaped and the plain spelling of "page one.html"
    // lead to the same file.
    const struct {
        std::string url, loaded;
    } rows[] = {
        {"file://found.html", "file://" + m_dir + "/search/found.html"},
        {"file://page%20one.html", "file://" + m_dir + "/search/page one.html"},
        {"file://page one.html", "file://" + m_dir + "/search/page one.html"},
        {"file://notthere.html", "file://notthere.html"},
        {"file://away.html", "file://away.html"},
        {"file:///etc/hostname", "file:///etc/hostname"},
        {"https://127.0.0.1/found.html", "https://127.0.0.1/found.html"},
        {"", ""},
    };
    for (const auto &r : rows)
        EXPECT_EQ(cweb_fileurl_resolve(r.url.c_str()), r.loaded) << r.url;
}

TEST_F(veza_paths, a_stored_name_still_loads_after_its_folder_moves)
{
    const std::string stored = cweb_fileurl_portable(gensym(("file://" + m_dir + "/search/found.html").c_str()), 0)->s_name;
    ASSERT_EQ(stored, "file://found.html");
    std::filesystem::rename(m_dir + "/search", m_dir + "/moved");
    // The list must name the new folder before the lookup. The stored text itself is not touched;
    // only what it resolves to changes, from search/found.html to moved/found.html.
    search_path(m_dir + "/moved");
    EXPECT_EQ(cweb_fileurl_resolve(stored.c_str()), "file://" + m_dir + "/moved/found.html");
}

}
}
