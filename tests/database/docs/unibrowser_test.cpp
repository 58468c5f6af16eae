// The documentation browser's configurations: nothing without the page
// server class; with it four loopback page servers on their fixed ports,
// bound to their receive names, and the base addresses found in the
// "Updates" folder of the preferences.
#include "database/docs/unibrowser.h"

#include "platform/oscquery/nesvara.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the documentation browser's setup twice in one process, with a temporary home and an editor
// kernel shared by the tests. The first test works while the page server class is not registered
// and sees port 0, an unbound receive name and an output pointer left alone. The second writes
// updated pages, resets the module, registers the page server class and initialises again before
// it checks ports and addresses. Nothing here unregisters that class, so the first test relies on
// running before the second.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Whether something listens on the port of that IPv4 address.
bool listening(const char *address, long port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address, &a.sin_addr);
    // Only a completed TCP connection counts as listening; a refused one makes connect return -1
    // and the answer false.
    const bool ok = connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

class unibrowser_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = new zov_test::temp_home;
        zov_test::kernel_init_editor();
    }
    static void TearDownTestSuite()
    {
        unibrowser_reset();
        delete home;
    }
    static inline zov_test::temp_home *home = nullptr;
};

TEST_F(unibrowser_test, without_the_page_server_class_nothing_is_made)
{
    unibrowser_initclass();
    EXPECT_EQ(unibrowser_config_port(S("docs")), 0);
    EXPECT_EQ(S("##nesvara_docs##")->s_thing, nullptr);
    t_symbol *url = S("untouched");
    unibrowser_section_getlasturl(S("reference"), &url);
    EXPECT_EQ(url, S("untouched"));
    EXPECT_EQ(object_new_typed(S("nobox"), S("unibrowser"), 0, nullptr), nullptr) << "no browser window";
}

TEST_F(unibrowser_test, four_loopback_page_servers_and_the_updated_pages)
{
    const fs::path pages = fs::path(home->settings()) / "Updates/9.0.9/unibrowser";
    fs::create_directories(pages / "docs");
    std::ofstream(pages / "docs/index.html") << "<html/>";
    fs::create_directories(pages / "package/docs");
    std::ofstream(pages / "package/docs/index.html") << "<html/>";
    // The configurations from a run without the page server class are dropped first, so the
    // initialisation below starts over with that class present.
    unibrowser_reset();
    nesvara_initclass();
    unibrowser_initclass();
    const struct {
        const char *name, *receive;
        long port;
    } cases[] = {{"docs", "##nesvara_docs##", 17474},
                 {"pman", "##nesvara_pman##", 17478},
                 {"file", "##nesvara_file##", 17476},
                 {"odoc", "##nesvara_odoc##", 17480}};
    for (const auto &c : cases) {
        EXPECT_EQ(unibrowser_config_port(S(c.name)), c.port) << c.name;
        auto *server = static_cast<t_object *>(S(c.receive)->s_thing);
        ASSERT_NE(server, nullptr) << c.name;
        EXPECT_EQ(object_attr_getlong(server, S("port")), c.port) << c.name;
        EXPECT_TRUE(listening("127.0.0.1", c.port)) << c.name;
    }
    // The documentation's base address: the file URL of the updated page,
    // its blanks encoded.
    const std::string docs = unibrowser_config_basepath(S("docs"));
    // A search backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(docs.rfind("file://", 0), 0u) << docs;
    EXPECT_NE(docs.find("docs/index.html"), std::string::npos) << docs;
    EXPECT_EQ(docs.find(' '), std::string::npos) << docs;
    EXPECT_NE(std::string(unibrowser_config_basepath(S("pman"))).find("package/docs/index.html"), std::string::npos);
    // No page was written for this configuration. Its address must be an empty string and not
    // null, which EXPECT_STREQ would tell apart.
    EXPECT_STREQ(unibrowser_config_basepath(S("file")), "");
    t_symbol *url = nullptr;
    unibrowser_section_getlasturl(S("userguide"), &url);
    ASSERT_NE(url, nullptr);
    // A section is the base address with the section's name as a fragment, here ending in
    // #/userguide.
    EXPECT_EQ(std::string(url->s_name), docs + "#/userguide");
    // Nothing is checked afterwards; the call only has to return.
    unibrowser_newbrowser(nullptr, S("pman"));
}

}
