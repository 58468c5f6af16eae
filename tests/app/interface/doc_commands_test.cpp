// The Help menu: documentation pages open in the browser with their
// fragments, reference files become object pages, web addresses go to the
// system browser, and the web page window takes its address whole.
#include "app/interface/doc_commands.h"
#include "app/object/zov_object.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/opener_record.h"
#include "support/search_path.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/sysmem.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using zov_test::L;
using zov_test::S;

namespace {

// The t_object header must be the first and here sole field, because browser_new uses the memory
// from object_alloc directly as a t_object.
struct fake_browser {
    t_object ob;
};

// Each browser construction adds one line in the form page|section|newwindow. SetUp empties the
// list, and the tests empty it again between rows so that one row's openings are not counted in
// the next.
std::vector<std::string> g_opened;
// Keeps the instances made by browser_new so that TearDown can free them.
std::vector<t_object *> g_browsers;

// Takes the place of the browser's constructor and writes its arguments down as text. A null page
// becomes "?" and a null section becomes "null", so a null page can be told from an empty one: an
// empty page with no section gives "|null|0".
void *browser_new(t_symbol *page, t_symbol *section, void *newwindow)
{
    // The third argument is a number carried in a pointer, so it is cast back to an integer and
    // never dereferenced.
    g_opened.push_back(std::string(page ? page->s_name : "?") + "|" + (section ? section->s_name : "null") + "|" +
                       std::to_string(reinterpret_cast<intptr_t>(newwindow)));
    // The lookup runs once, at the first opening, so register_browser must have registered the
    // class by then.
    static t_class *c = class_findbyname(_sym_nobox, gensym("unibrowser"));
    auto *x = static_cast<t_object *>(object_alloc(c));
    g_browsers.push_back(x);
    return x;
}

void register_browser()
{
    // A registered class stays for the whole process, so a repeated call must not register the
    // name a second time.
    if (class_findbyname(_sym_nobox, gensym("unibrowser")))
        return;
    t_class *c = class_new("unibrowser", fn_cast<method>(browser_new), nullptr, sizeof(fake_browser), nullptr,
                           ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
}

// The classes are set up once for the suite, while the records, the search path and the
// documentation binding are put back for each test. Tests can therefore run in any order.
class doc_commands_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The kernel has to be up before register_browser looks up and registers a class.
        zov_test::kernel_init_editor();
        m_obj_init();
        zov_patcher_init();
        jbogus_initclass();
        register_browser();
    }
    void SetUp() override { g_opened.clear(); }
    void TearDown() override
    {
        for (t_object *b : g_browsers)
            object_free(b);
        g_browsers.clear();
        // One test binds this symbol to a local variable. Without the reset, later tests would
        // find a pointer to a dead stack frame.
        gensym("##nesvara_docs##")->s_thing = nullptr;
        // The search path may still name a folder inside this test's temporary home.
        zov_test::search_path_set({});
    }
    static t_object *app() { return static_cast<t_object *>(gensym("zov")->s_thing); }
    // The arguments come by value because object_method_typed wants atoms it may write to, and a
    // const vector could not give them. The method's own result is dropped; what comes back is the
    // error code of the call.
    static t_zov_err send(const char *selector, std::vector<t_atom> args = {})
    {
        return object_method_typed(app(), gensym(selector), static_cast<long>(args.size()), args.data(), nullptr);
    }

    zov_test::temp_home home;
    zov_test::opener_record opener;
};

TEST_F(doc_commands_test, menu_pages_open_the_browser_at_their_fragments)
{
    // The last part of the expected text is the newwindow number. It is what separates
    // showunibrowser from openunibrowser, and showdoc from opendoc: the same "#/x" gives
    // "#/x|null|0" and "#/x|null|1".
    const struct {
        const char *selector;
        std::vector<t_atom> args;
        const char *opened;
    } rows[] = {
        {"showlastrefpage", {}, "#/reference|reference|0"},
        {"reference", {}, "#/reference|reference|0"},
        {"showlastuserguidepage", {}, "#/userguide|userguide|0"},
        {"documentation", {}, "#/userguide|userguide|0"},
        {"onlinedocsbrowser", {S("#/learn")}, "#/learn|odoc|0"},
        {"onlinedocsbrowser", {}, "|odoc|0"},
        {"showuserguide", {S("patching")}, "#/userguide/patching|null|0"},
        {"showunibrowser", {S("#/x")}, "#/x|null|0"},
        {"openunibrowser", {S("#/x")}, "#/x|null|1"},
        {"openunibrowser", {}, "|null|1"},
        {"docintro", {}, "|null|0"},
        {"shortcuts", {}, "#documentation/shortcuts.zovvig.xml|null|0"},
        {"zovindex", {}, "#documentation/zovindex.zovtut.xml|null|0"},
        {"showdoc", {S("/userguide/intro")}, "#/userguide/intro|null|0"},
        {"opendoc", {S("/userguide/intro")}, "#/userguide/intro|null|1"},
    };
    for (const auto &r : rows) {
        g_opened.clear();
        send(r.selector, r.args);
        // The whole list is compared, so a message that opens two browsers fails just like one
        // that opens none.
        EXPECT_EQ(g_opened, std::vector<std::string>{r.opened}) << r.selector;
    }
    // Without its page argument showuserguide opens nothing, whereas openunibrowser without one
    // opens an empty page.
    g_opened.clear();
    send("showuserguide");
    EXPECT_EQ(g_opened, std::vector<std::string>{});
}

TEST_F(doc_commands_test, showdoc_finds_files_and_hands_web_addresses_on)
{
    zov_test::write_file(home / "docs/patcher.zovref.xml", "<x/>");
    zov_test::write_file(home / "docs/tutorial.html", "<x/>");
    // The messages below give bare file names, which can be found only through this folder.
    zov_test::search_path_set({home / "docs"});
    // Found, but without the documentation bridge nothing opens.
    send("showdoc", {S("tutorial.html")});
    EXPECT_EQ(g_opened, std::vector<std::string>{});
    int bridge = 0;
    // The bridge is the address of a plain int, so the command may test whether the symbol is
    // bound but must not use what it points to as an object.
    gensym("##nesvara_docs##")->s_thing = reinterpret_cast<t_object *>(&bridge);
    // The file's kind decides the page: tutorial.html keeps its name under "#documentation/",
    // while patcher.zovref.xml loses its ending and becomes "#zovobject/patcher". The third
    // argument is added as a fragment, giving "#zovobject/patcher#inlets".
    const struct {
        std::vector<t_atom> args;
        const char *opened;
    } rows[] = {
        {{S("tutorial.html")}, "#documentation/tutorial.html|null|0"},
        {{S("patcher.zovref.xml")}, "#zovobject/patcher|null|0"},
        {{S("patcher.zovref.xml"), L(0), S("inlets")}, "#zovobject/patcher#inlets|null|0"},
    };
    for (const auto &r : rows) {
        g_opened.clear();
        send("showdoc", r.args);
        EXPECT_EQ(g_opened, std::vector<std::string>{r.opened});
    }
    g_opened.clear();
    // The function is called directly here because send drops the method's result, and the -1 for
    // a missing argument or an unknown file would not be seen.
    EXPECT_EQ(zov_showdoc(app(), gensym("showdoc"), 0, nullptr), -1);
    t_atom missing = S("nowhere.html");
    EXPECT_EQ(zov_showdoc(app(), gensym("showdoc"), 1, &missing), -1);
    EXPECT_EQ(g_opened, std::vector<std::string>{});
    send("showdoc", {S("https://example.org/page")});
    EXPECT_EQ(opener.take(), "https://example.org/page|1\n");
}

TEST_F(doc_commands_test, missing_arguments_post_their_errors)
{
    zov_test::console_capture console;
    send("showdoc");
    send("openweb");
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"zov showdoc needs URL/filename and optional style arg",
                                                         "zov showweb needs URL/filename"}));
}

// Joins an attribute's values with single spaces, so that a rectangle reads "50. 50. 600. 700.".
// Text that contains a space comes back in quotes, hence the quoted title in the rows below.
std::string attr_text(t_object *x, const char *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    // A zero count and a null pointer ask the call to allocate the atoms, which this function must
    // then free. The text of each atom below is handled the same way.
    object_attr_getvalueof(x, gensym(name), &ac, &av);
    std::string out;
    for (long i = 0; i < ac; ++i) {
        char *text = nullptr;
        long size = 0;
        atom_gettext(1, av + i, &size, &text, 0);
        out += (i ? " " : "") + std::string(text ? text : "");
        sysmem_freeptr(text);
    }
    sysmem_freeptr(av);
    return out;
}

TEST_F(doc_commands_test, the_web_page_window_gets_its_settings_and_one_box_with_the_address)
{
    // The address contains a space and something that looks like an attribute. It must not be
    // taken apart: the title is expected to stay "Web Page" and not become x.
    t_object *patcher = zov_makewebpatcher(gensym("https://example.org/a b @title x"));
    ASSERT_NE(patcher, nullptr);
    const struct {
        const char *attribute;
        const char *expected;
    } rows[] = {
        {"defrect", "50. 50. 600. 700."},
        {"title", "\"Web Page\""},
        {"locked_bgcolor", "1. 1. 1. 1."},
        {"noedit", "1"},
        {"workspacedisabled", "1"},
        {"lefttoolbarpinned", "2"},
        {"bottomtoolbarpinned", "2"},
        {"locked", "1"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(attr_text(patcher, r.attribute), r.expected) << r.attribute;
    t_object *box = jpatcher_get_firstobject(patcher);
    ASSERT_NE(box, nullptr);
    // No second object may follow, as it would if the words of the address became boxes of their
    // own.
    EXPECT_EQ(jbox_get_nextobject(box), nullptr);
    EXPECT_EQ(attr_text(box, "patching_rect"), "0. 0. 600. 700.");
    // Without the web view class the box stands in for it under its name.
    EXPECT_EQ(attr_text(jbox_get_object(box), "realclass"), "veza");
    // TearDown frees just what g_browsers holds, so the patcher has to be freed here.
    object_free(patcher);
}

TEST_F(doc_commands_test, unset_web_addresses_do_nothing)
{
    zov_test::console_capture console;
    // Each selector must still be understood by the application object: an unknown message would
    // not return ERR_NONE.
    for (const char *selector : {"doctesting", "supportpage", "learnpage", "showwelcomescreen", "checkforupdates"})
        EXPECT_EQ(send(selector), ERR_NONE) << selector;
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
}

}
