// The documentation browser's bridge: reference XML escaped for the pages,
// replies to the chosen page server, package information of a folder and
// the archives it packs.
#include "database/docs/unibrowser_communicator.h"

#include "database/packages/packages.h"
#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "support/search_path.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using namespace zov_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

std::string text(t_dictionary *d, const char *key)
{
    const char *t = packages_record_text(d, key);
    return t ? t : "<none>";
}

// All tests share one bridge and one temporary home, while the "pages" folder is emptied before
// each. Files written elsewhere in the home, such as on the desktop, stay until the suite ends.
class bridge_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Made before the kernel starts and deleted only after the bridge has shut down, so the
        // home exists for as long as either uses it.
        home = new temp_home;
        kernel_init_editor();
        unibrowser_communicator_initclass();
    }
    static void TearDownTestSuite()
    {
        unibrowser_communicator_shutdown();
        delete home;
    }
    void SetUp() override
    {
        g_received.clear();
        fs::remove_all(root());
        fs::create_directories(root());
        search_path_set({root()});
    }
    // Looks the bridge up through its symbol on each call, the way other code finds it, so nothing
    // here holds on to it after the shutdown.
    static t_object *bridge() { return static_cast<t_object *>(S("unibrowser_communicator")->s_thing); }
    static fs::path root() { return fs::path(home->path()) / "pages"; }
    // For the messages that take the dictionary itself as their only argument. Others, such as
    // "openfiles", are sent with the message name, a count and atoms instead. The answer is a
    // number carried in the returned pointer, hence the two casts.
    static long direct(const char *message, t_dictionary *d)
    {
        return static_cast<long>(reinterpret_cast<t_ptr_int>(object_method(bridge(), S(message), d)));
    }
    static inline temp_home *home = nullptr;
};

TEST_F(bridge_test, the_bridge_is_bound_once)
{
    ASSERT_NE(bridge(), nullptr);
    EXPECT_EQ(object_classname(bridge()), S("unibrowser_communicator"));
}

TEST_F(bridge_test, reference_xml_comes_escaped_and_a_missing_page_gives_an_empty_dictionary)
{
    std::ofstream(root() / "bridgetest.zovref.xml") << "<orvobject a=\"1\">back\\\"slash</orvobject>";
    t_atom name;
    atom_setsym(&name, S("bridgetest"));
    auto *d = static_cast<t_dictionary *>(object_method(bridge(), S("refxmlforobject"), S("refxmlforobject"), 1L, &name));
    ASSERT_NE(d, nullptr);
    // Each quote gains a backslash and each backslash is doubled. The file holds a backslash and a
    // quote between "back" and "slash"; these two characters become four, three backslashes and
    // the quote.
    EXPECT_EQ(text(d, "xml"), "<orvobject a=\\\"1\\\">back\\\\\\\"slash</orvobject>");
    object_free(d);
    atom_setsym(&name, S("nopagehere"));
    d = static_cast<t_dictionary *>(object_method(bridge(), S("refxmlforobject"), S("refxmlforobject"), 1L, &name));
    ASSERT_NE(d, nullptr);
    // A missing page is told by the lack of entries, not by a null result, so the dictionary has
    // to be freed here as well.
    EXPECT_EQ(dictionary_getentrycount(d), 0);
    object_free(d);
    for (const char *doc : {"plain.txt", "bridgetest.zovref.xml", "a.zovvig.xml"})
        EXPECT_EQ(unibrowser_communicator_dohtmlforxmldoc(doc), nullptr) << doc;
}

// Only the documentation server's name is bound here, so the reply can be received only there,
// although the request names another browser type. A missing file and an entry without a file name
// still give exactly one reply.
TEST_F(bridge_test, opened_files_go_to_the_documentation_server_when_the_chosen_one_is_unbound)
{
    named_receiver docs("##nesvara_docs##");
    t_dictionary *request = dictionary_fromjson(
        R"({"browsertype": "pman", "filelist": [{"filename": "missing.txt"}, {"nofilename": 1}]})");
    t_atom a;
    atom_setobj(&a, request);
    object_method(bridge(), S("openfiles"), S("openfiles"), 1L, &a);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0], "##nesvara_docs## opened_files o");
    object_free(request);
    // Without a file server "removefiles" does nothing.
    g_received.clear();
    request = dictionary_fromjson(R"({"filelist": [{"filename": "a", "path": "/tmp"}]})");
    atom_setobj(&a, request);
    object_method(bridge(), S("removefiles"), S("removefiles"), 1L, &a);
    EXPECT_TRUE(g_received.empty());
    object_free(request);
}

TEST_F(bridge_test, package_information_of_a_folder_and_its_archive)
{
    fs::create_directories(root() / "mypack/help");
    std::ofstream(root() / "mypack/help/x.zovhelp") << "{}";
    // This one dictionary serves all the calls: the first adds "info" to it, and the later ones
    // work from what it then holds.
    t_dictionary *request = dictionary_new();
    dictionary_appendstring(request, S("path"), (root() / "mypack").c_str());
    ASSERT_EQ(direct("package_getinfoforfolder", request), 0);
    t_object *o = nullptr;
    ASSERT_EQ(dictionary_getdictionary(request, S("info"), &o), 0);
    // Part of the request, not a copy: the changes made to it below are what the pack calls see.
    // It goes away with the request and is not freed separately.
    auto *info = reinterpret_cast<t_dictionary *>(o);
    EXPECT_EQ(text(info, "name"), "mypack");
    EXPECT_EQ(text(info, "author"), "<unknown>");
    EXPECT_EQ(text(info, "description"), "<none>");
    EXPECT_EQ(text(info, "version"), "0.0.0");
    EXPECT_TRUE(dictionary_hasentry(info, S("filelist")));
    ASSERT_EQ(direct("package_setinfoforfolder", request), 0);
    EXPECT_TRUE(fs::exists(root() / "mypack/package-info.json"));

    const fs::path desktop = fs::path(home->path()) / "Desktop";
    fs::create_directories(desktop);
    // Dots in the version become underscores in the archive's name and a suffix after a hyphen is
    // kept, so "1.2.3-beta" ends in "1_2_3-beta". A leading letter is refused with -1.
    const struct {
        const char *version;
        long answer;
        const char *archive;
    } cases[] = {{"1.2.3-beta", 0, "mypack_1_2_3-beta.zovpack"}, {"1.2.3", 0, "mypack_1_2_3.zovpack"},
                 {"v1.2.3", -1, nullptr}};
    for (const auto &c : cases) {
        // The old entry is removed first, so the appended version is the only one under that key.
        dictionary_deleteentry(info, S("version"));
        dictionary_appendstring(info, S("version"), c.version);
        EXPECT_EQ(direct("package_packfolder", request), c.answer) << c.version;
        if (c.archive) {
            EXPECT_TRUE(fs::exists(desktop / c.archive)) << c.archive;
        }
    }
    // A name from the page never leaves the desktop.
    dictionary_deleteentry(info, S("name"));
    dictionary_appendstring(info, S("name"), "../escaped");
    dictionary_deleteentry(info, S("version"));
    dictionary_appendstring(info, S("version"), "1.0.0");
    EXPECT_EQ(direct("package_packfolder", request), 0);
    // The slash becomes an underscore and the dots before it stay, which leaves "../escaped" as a
    // plain file name within the desktop folder.
    EXPECT_TRUE(fs::exists(desktop / ".._escaped_1_0_0.zovpack"));
    EXPECT_FALSE(fs::exists(fs::path(home->path()) / "escaped_1_0_0.zovpack"));
    object_free(request);

    t_dictionary *bad = dictionary_fromjson(R"({"path": "/no/such/folder/anywhere"})");
    EXPECT_EQ(direct("package_getinfoforfolder", bad), -1);
    EXPECT_EQ(direct("package_setdomain", bad), -1) << "no name";
    object_free(bad);
}

TEST_F(bridge_test, file_kinds_by_suffix)
{
    // The zeros are only there to give each suffix an entry. A known suffix has its value replaced
    // by the kind; an unknown one does not become a symbol, so reading it as one fails.
    t_dictionary *d = dictionary_fromjson(R"({".zovpat": 0, ".nothing-known": 0})");
    EXPECT_EQ(direct("packagemanager_getfiletypes", d), 0);
    t_symbol *kind = nullptr;
    EXPECT_EQ(dictionary_getsym(d, S(".zovpat"), &kind), 0);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind, S("patcher"));
    EXPECT_NE(dictionary_getsym(d, S(".nothing-known"), &kind), 0);
    object_free(d);
    t_dictionary *empty = dictionary_new();
    // With no suffix to look up the call answers -1 rather than reporting success.
    EXPECT_EQ(direct("packagemanager_getfiletypes", empty), -1);
    object_free(empty);
}

}
