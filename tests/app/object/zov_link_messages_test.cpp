// Links out of the program: the browser through the desktop opener,
// reference pages, project downloads through the URL object, and files
// revealed in the desktop's file browser.
#include "app/object/zov_link_messages.h"
#include "app/object/zov_object.h"

#include "core/object/messages/dispatch.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/message_receiver.h"
#include "support/opener_record.h"
#include "support/path_helpers.h"
#include "support/search_path.h"
#include "support/temp_home.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using zov_test::L;
using zov_test::S;

namespace {

// The URL object stands in for downloads: it keeps the dictionary's text
// entries and the file name it was told, and answers through the
// completion with the result the test sets.
struct fake_url {
    // Has to come first, so that a pointer to the instance is also a pointer to its object header.
    t_object ob;
};

// Holds copies as strings, so the entries can be read after the request's dictionary is gone. A
// key the request lacked reads as an empty string.
std::map<std::string, std::string> g_request;
std::string g_request_name;
int g_requests = 0;
// Owned by the test that sets it. While it is null, the completion is called with a null result.
t_dictionary *g_result = nullptr;

// Calls the completion before it returns, so a test can check the posts straight after its send,
// with no queue to run. The request map is cleared first; entries of an earlier request can't pass
// for those of this one.
void fake_url_set_dictionary(fake_url *, t_dictionary *d, void *completion, t_symbol *name)
{
    ++g_requests;
    g_request.clear();
    for (const char *key : {"http_method", "url", "filename_out"}) {
        t_symbol *value = nullptr;
        if (dictionary_getsym(d, gensym(key), &value) == ERR_NONE)
            g_request[key] = value->s_name;
    }
    t_atom_long overwrite = 0;
    if (dictionary_getlong(d, gensym("overwrite_output_file"), &overwrite) == ERR_NONE)
        g_request["overwrite_output_file"] = std::to_string(overwrite);
    g_request_name = name ? name->s_name : "";
    if (completion)
        fn_cast<zov_urlcompletion>(completion)(nullptr, g_result, name);
}

void *fake_url_new()
{
    // Looked up once, when the first instance is made. Instances are created through the
    // registered class, so by then the lookup can find it.
    static t_class *c = class_findbyname(_sym_box, gensym("zovurl"));
    return object_alloc(c);
}

// Registers the class under the name zovurl in the box namespace, once per process: if the name is
// taken, the class that has it stays.
void register_fake_url()
{
    if (class_findbyname(_sym_box, gensym("zovurl")))
        return;
    t_class *c = class_new("zovurl", fn_cast<method>(fake_url_new), nullptr, sizeof(fake_url), nullptr, 0);
    class_addmethod(c, fn_cast<method>(fake_url_set_dictionary), "set_dictionary", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
}

// The search path and the home directory are set up per test by those that need them, and the path
// is emptied after each one. Typed messages go to the application object; what reaches the desktop
// opener is read back through the opener member.
class zov_link_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The kernel comes up before the application object and the class registration, both of
        // which build on its symbols and classes.
        zov_test::kernel_init_editor();
        m_obj_init();
        register_fake_url();
    }
    void SetUp() override
    {
        g_requests = 0;
        g_request.clear();
    }
    void TearDown() override { zov_test::search_path_set({}); }
    static t_object *app() { return static_cast<t_object *>(gensym("zov")->s_thing); }
    static void send(const char *selector, std::vector<t_atom> args = {})
    {
        object_method_typed(app(), gensym(selector), static_cast<long>(args.size()), args.data(), nullptr);
    }

    zov_test::temp_home home;
    zov_test::opener_record opener;
};

TEST_F(zov_link_test, launchbrowser_hands_the_url_to_the_opener_as_one_argument)
{
    zov_test::console_capture console;
    // The space and the semicolon would split the text if a shell read it. The record shows it
    // arriving whole.
    send("launchbrowser", {S("https://example.org/a b;c")});
    EXPECT_EQ(opener.take(), "https://example.org/a b;c|1\n");
    send("launch_browser", {S("https://example.org/two")});
    EXPECT_EQ(opener.take(), "https://example.org/two|1\n");
    // A number is not an address; it is ignored without a message.
    send("launchbrowser", {L(3)});
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
}

TEST_F(zov_link_test, launchbrowser_opens_web_addresses_only)
{
    zov_test::console_capture console;
    // A file URL, an option, a bare path and a script scheme: each is refused with its own post,
    // hence four equal lines below.
    for (const char *url : {"file:///usr/share/applications/x.desktop", "--help", "/bin/sh", "javascript:x"})
        send("launchbrowser", {S(url)});
    // The scheme is compared without regard to case, and the address is passed on as written.
    // Since take returns this one line only, the four refused texts never reached the opener.
    send("launchbrowser", {S("HTTPS://example.org/upper")});
    EXPECT_EQ(opener.take(), "HTTPS://example.org/upper|1\n");
    EXPECT_EQ(console.texts(), std::vector<std::string>(4, "Zov could not launch URL. err = 22"));
}

TEST_F(zov_link_test, an_opener_that_cannot_start_reports_its_error_number)
{
    // Points the opener at a path in the new home where no file was made, for the length of this
    // test. The 2 in the message is ENOENT, the error number for a path that doesn't exist.
    zov_test::scoped_env missing("ZOV_DESKTOP_OPENER", (home / "no-such-opener").c_str());
    zov_test::console_capture console;
    send("launchbrowser", {S("https://example.org/")});
    EXPECT_EQ(console.texts(), std::vector<std::string>{"Zov could not launch URL. err = 2"});
}

TEST_F(zov_link_test, htmlref_without_a_reference_page_posts_three_lines)
{
    zov_test::console_capture console;
    send("htmlref", {S("h49nothing")});
    // A number names no page and posts nothing, so the three lines all belong to the first
    // request.
    send("html_ref", {L(5)});
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"Zov could not locate h49nothing.zovref.xml",
                                                          "Please make sure that the xml object ",
                                                          "reference is in the Zov search path."}));
}

TEST_F(zov_link_test, htmlref_with_a_reference_page_posts_nothing)
{
    // The file name is the object's name with .zovref.xml added. Being found on the search path is
    // enough here; the page holds just one empty element.
    zov_test::write_file(home / "refs/h49page.zovref.xml", "<zovobject/>");
    zov_test::search_path_set({zov_test::disk(home / "refs")});
    zov_test::console_capture console;
    send("htmlref", {S("h49page")});
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
}

// The archive name is what follows the last slash. Three atoms "https:", "example.org" and
// "sub/demo.zovzip" are joined with slashes into https:/example.org/sub/demo.zovzip, which gives
// demo.zovzip. An empty name, "." and ".." are refused because joined to the temporary folder they
// would name that folder or its parent, and the long name of 607 characters is refused as well.
TEST_F(zov_link_test, openprojecturl_refuses_urls_whose_archive_name_leaves_the_temporary_folder)
{
    const struct {
        std::vector<t_atom> args;
        const char *archive; // null: malformed
        // Left at its default in the malformed rows, which end before it is compared.
        const char *url = "";
    } rows[] = {
        {{S("https://example.org/p/demo.zovzip")}, "demo.zovzip", "https://example.org/p/demo.zovzip"},
        {{S("https:"), S("example.org"), S("sub/demo.zovzip")}, "demo.zovzip", "https:/example.org/sub/demo.zovzip"},
        {{S("ftp://example.org/demo.zovzip")}, nullptr},
        {{L(4)}, nullptr},
        {{}, nullptr},
        {{S("https://example.org/")}, nullptr},
        {{S("https://example.org/..")}, nullptr},
        {{S("https://example.org/.")}, nullptr},
        {{S("https:"), S("example.org"), S("..")}, nullptr},
        {{S("https:"), S("example.org"), S("x/...zovzip/..")}, nullptr},
        {{S(("https://example.org/" + std::string(600, 'a') + ".zovzip").c_str())}, nullptr},
    };
    for (const auto &r : rows) {
        // The row without arguments has no first atom to print, so it gets a label of its own.
        SCOPED_TRACE(r.args.empty() ? std::string("(none)") : zov_test::atom_text_of(r.args[0]));
        g_requests = 0;
        zov_test::console_capture console;
        send("openprojecturl", r.args);
        if (!r.archive) {
            EXPECT_EQ(console.texts(), std::vector<std::string>{"openprojecturl: malformed URL"});
            // A refused URL must not start a request at all, besides posting its message.
            EXPECT_EQ(g_requests, 0);
            continue;
        }
        EXPECT_EQ(console.texts(), std::vector<std::string>{});
        ASSERT_EQ(g_requests, 1);
        EXPECT_EQ(g_request_name, r.archive);
        EXPECT_EQ(g_request["url"], r.url);
        EXPECT_EQ(g_request["http_method"], "get");
        EXPECT_EQ(g_request["overwrite_output_file"], "1");
        char expected[MAX_PATH_CHARS];
        // Builds the expected path from the temporary folder and the archive name, so the test
        // doesn't depend on where that folder lies.
        ASSERT_EQ(path_topotentialname(path_tempfolder(), r.archive, expected, 0), 0);
        EXPECT_EQ(g_request["filename_out"], expected);
    }
}

// A post needs both an error status and a body entry: status 404 with a body posts its line, the
// same status without one is quiet. An empty result and the statuses 200 and 304 are quiet too.
TEST_F(zov_link_test, a_download_answered_with_an_error_status_posts_it)
{
    const struct {
        std::vector<std::pair<const char *, t_atom_long>> entries;
        bool body;
        std::vector<std::string> posts;
    } rows[] = {
        {{{"status", 404}}, true, {"url: status reponse 404"}},
        {{{"status", 500}}, true, {"url: status reponse 500"}},
        {{{"status", 404}}, false, {}}, // no body: nothing happened
        {{}, true, {}},
        {{{"status", 200}, {"content_length_download", 0}}, true, {}},
        {{{"status", 304}, {"content_length_download", 12}}, true, {}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.posts.empty() ? "quiet" : r.posts[0]);
        // Set before the send, because the completion runs inside it.
        g_result = dictionary_new();
        for (const auto &[key, value] : r.entries)
            dictionary_appendlong(g_result, gensym(key), value);
        if (r.body)
            dictionary_appendstring(g_result, gensym("body"), "");
        zov_test::console_capture console;
        send("openprojecturl", {S("https://example.org/demo.zovzip")});
        EXPECT_EQ(console.texts(), r.posts);
        // The test owns the result. Clearing the pointer after the free keeps a later request from
        // answering with a freed dictionary.
        object_free(g_result);
        g_result = nullptr;
    }
}

TEST_F(zov_link_test, reveal_opens_the_folder_of_a_located_file_or_warns)
{
    zov_test::write_file(home / "docs/shown.txt", "x");
    zov_test::search_path_set({zov_test::disk(home / "docs")});
    zov_test::console_capture console;
    send("reveal", {S("shown.txt")});
    // The opener gets the folder, not the file in it. The expected path is made canonical because
    // the home may be reached through a symbolic link.
    EXPECT_EQ(opener.take(), std::filesystem::canonical(home / "docs").string() + "|1\n");
    send("reveal", {S("h49_nowhere.txt")});
    const std::vector<zov_test::console_row> rows = console.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "Could not locate file at path h49_nowhere.txt");
    EXPECT_EQ(rows[0].kind, 2);
    // The warning is tied to the application object, not posted without a source.
    EXPECT_EQ(rows[0].object, app());
}

}
