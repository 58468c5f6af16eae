// The reference search's rewrite of a file page's URL, its percent-escaping,
// the result file's name and the error when the page's folder is unknown.
#include "web/schemes/zov_percent_escape.h"
#include "web/schemes/zov_refsearch.h"

#include "support/message_receiver.h"

#include "zov/path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zov_test {
namespace {

// Checks how a search from a file page becomes a URL that the page can be read with again. A test
// builds on a temporary folder holding docs/ref/index.html, because the path to the result file is
// worked out relative to the page's folder, which has to exist. The escaping and the rewrite are
// tested as plain functions first, then cweb_dorefwindowsearch as a whole, which sends the box a
// read message or prints an error. TearDown removes the folder with all that is in it.
class refsearch : public evaluation_fixture {
protected:
    void SetUp() override
    {
        evaluation_fixture::SetUp();
        // An array and not a pointer to a literal, since mkdtemp writes the folder's final name
        // over the X characters.
        char tmpl[] = "/tmp/zov-refsearch-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        std::filesystem::create_directories(m_dir + "/docs/ref");
        // Opening for writing creates an empty file; closing it at once is enough, as its content
        // isn't used.
        std::fclose(std::fopen((m_dir + "/docs/ref/index.html").c_str(), "w"));
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_dir);
        evaluation_fixture::TearDown();
    }
    std::string m_dir;
};

TEST_F(refsearch, percent_escaping_keeps_only_the_unreserved_characters)
{
    // Escaping works byte by byte with capital hex digits: é is the two bytes C3 A9 and becomes
    // %C3%A9. A slash is escaped too, since the text goes into a query value.
    const struct {
        std::string in, out;
    } rows[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"../x/y.json", "..%2Fx%2Fy.json"},
        {"?&=#%+:", "%3F%26%3D%23%25%2B%3A"},
        {"\xC3\xA9", "%C3%A9"},
        {std::string("\x01\x7F\xFF", 3), "%01%7F%FF"},
        {"", ""},
    };
    for (const auto &r : rows)
        EXPECT_EQ(zov_url_percentescape(r.in), r.out) << r.in;
}

TEST_F(refsearch, a_file_page_gets_the_result_file_and_the_query)
{
    const std::string page = "file://" + m_dir + "/docs/ref/index.html";
    // The page lies in docs/ref and the result in docs/results, so the relative path is
    // ../results/abc.json, escaped as ..%2Fresults%2Fabc.json.
    const std::string result = m_dir + "/docs/results/abc.json";
    // The request's path may start with two slashes or none. On a refusal the rewritten URL stays
    // empty.
    const struct {
        std::string url, path;
        cweb_refsearch_result answer;
        std::string rewritten;
    } rows[] = {
        {page, "//db.refwindowsearch/metro", cweb_refsearch_rewritten,
         page + "?search_results=..%2Fresults%2Fabc.json&query=metro"},
        // An earlier search's query is replaced.
        {page + "?search_results=old&query=x", "db.refwindowsearch/a b", cweb_refsearch_rewritten,
         page + "?search_results=..%2Fresults%2Fabc.json&query=a%20b"},
        {page, "db.refwindowsearch/", cweb_refsearch_rewritten, page + "?search_results=..%2Fresults%2Fabc.json&query="},
        {"http://127.0.0.1/ref.html", "db.refwindowsearch/x", cweb_refsearch_notfile, ""},
        {"", "db.refwindowsearch/x", cweb_refsearch_notfile, ""},
        {"file://" + m_dir + "/missing/index.html", "db.refwindowsearch/x", cweb_refsearch_nofolder, ""},
    };
    for (const auto &r : rows) {
        std::string out;
        EXPECT_EQ(cweb_refsearch_rewrite(r.url.c_str(), r.path.c_str(), result, out), r.answer) << r.url;
        EXPECT_EQ(out, r.rewritten) << r.url;
    }
}

TEST_F(refsearch, a_long_page_url_is_bounded)
{
    const std::string page = "file://" + m_dir + "/docs/ref/index.html";
    // The URL before the query takes 91 characters here: 52 for the page and 39 for the
    // parameters. With the limit of 2047, 1956 of the 2100 letters remain.
    const std::string query(2100, 'q');
    std::string out;
    ASSERT_EQ(cweb_refsearch_rewrite(page.c_str(), ("db.refwindowsearch/" + query).c_str(), m_dir + "/r.json", out),
              cweb_refsearch_rewritten);
    EXPECT_EQ(out.size(), 2047u);
    const std::string head = page + "?search_results=..%2F..%2Fr.json&query=";
    EXPECT_EQ(out, head + query.substr(0, 2047 - head.size()));
}

TEST_F(refsearch, the_result_file_lies_in_the_temporary_folder_with_letters_for_digits)
{
    char folder[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_toabsolutesystempath(path_tempfolder(), nullptr, folder), 0);
    const std::string a = cweb_refsearch_resultfile(), b = cweb_refsearch_resultfile();
    EXPECT_NE(a, b);
    for (const std::string &f : {a, b}) {
        EXPECT_EQ(std::filesystem::path(f).parent_path(), std::filesystem::path(folder)) << f;
        const std::string name = std::filesystem::path(f).filename().string();
        // Must hold before the substr calls below, whose start would wrap around for a name
        // shorter than five characters.
        ASSERT_GT(name.size(), 5u);
        EXPECT_EQ(name.substr(name.size() - 5), ".json");
        // The five characters of the extension are left out, so the rule covers the name proper.
        EXPECT_EQ(name.substr(0, name.size() - 5).find_first_of("0123456789"), std::string::npos) << name;
    }
}

TEST_F(refsearch, the_box_reads_the_rewritten_url_or_hears_why_not)
{
    named_receiver box("box");
    const std::string page = "file://" + m_dir + "/docs/ref/index.html";
    cweb_dorefwindowsearch(static_cast<t_object *>(box.ptr()), page.c_str(), "//db.refwindowsearch/line");
    ASSERT_EQ(g_received.size(), 1u);
    // The result file has a new name at each search, so the message is compared up to that name
    // and then searched for its end.
    const std::string prefix = "box read s:" + page + "?search_results=";
    EXPECT_EQ(g_received[0].compare(0, prefix.size(), prefix), 0) << g_received[0];
    EXPECT_NE(g_received[0].find(".json&query=line"), std::string::npos) << g_received[0];

    g_received.clear();
    // Capturing has to begin before the calls, and covers both of them.
    console_capture console;
    const std::string missing = "file://" + m_dir + "/gone/index.html";
    cweb_dorefwindowsearch(static_cast<t_object *>(box.ptr()), missing.c_str(), "db.refwindowsearch/x");
    cweb_dorefwindowsearch(static_cast<t_object *>(box.ptr()), "https://example.org/", "db.refwindowsearch/x");
    EXPECT_EQ(g_received, std::vector<std::string>{});
    // Two refusals but one line: the missing folder is reported, while a page that isn't a file is
    // passed over silently.
    EXPECT_EQ(console.texts(), std::vector<std::string>{"could not rewrite URL for search"});
}

}
}
