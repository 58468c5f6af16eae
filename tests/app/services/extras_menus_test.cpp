// The Examples and Extras menus list what their filters keep, and their
// items open the files behind them.
#include "app/services/extras_menus.h"

#include "app/interface/jmenu_records.h"
#include "core/object/interfaces/zov_core_init.h"
#include "support/app_patchers.h"
#include "support/atom_builders.h"
#include "support/file_tree.h"
#include "support/path_helpers.h"
#include "support/search_path.h"
#include "support/temp_home.h"
#include "ui/menu/jm_menu.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jmenu.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using zov_test::L;
using zov_test::S;

namespace {

constexpr uint32_t kFolder = 0x666f6c64; // 'fold'
constexpr uint32_t kJson = 0x4a534f4e;   // 'JSON'

// An empty patcher, but a complete one: some of the files written with it are opened later, not
// just listed.
const char *const kPatcher = R"({"patcher": {"fileversion": 1, "rect": [0, 0, 200, 200], "boxes": []}})";

// A filter answers 0 to keep an entry and 1 to leave it out. "lib" is matched as a whole name, so
// the folder "library" stays. The file called "lib" is dropped for its missing suffix, not by the
// folder rule.
TEST(examples_filter, keeps_patchers_help_files_and_devices_and_folders_but_lib)
{
    const struct {
        uint32_t type;
        const char *name;
        long left_out;
    } rows[] = {
        {kJson, "synth.zovpat", 0}, {kJson, "osc.zovhelp", 0},  {kJson, "bass.zdev", 0},
        {kJson, "notes.txt", 1},    {kJson, "picture.png", 1},  {kFolder, "lib", 1},
        {kFolder, "library", 0},    {kFolder, "audio", 0},      {kJson, "lib", 1},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(examples_filter(r.type, r.name, 0), r.left_out);
    }
    // The Extras filter is narrower: it drops help files and folders that the Examples filter
    // would keep.
    EXPECT_EQ(extras_filter(kJson, "Quickrecord.zovpat", 0), 0);
    EXPECT_EQ(extras_filter(kJson, "Quickrecord.zovhelp", 0), 1);
    EXPECT_EQ(extras_filter(kFolder, "sub", 0), 1);
}

// The Extras folder is looked up once per process, on the first fill.
class extras_menus_test : public ::testing::Test {
protected:
    // The whole tree and the search path are in place before any test fills a menu. Since the
    // lookup happens only once, an Extras folder set up in a single test could come too late.
    static void SetUpTestSuite()
    {
        s_home = new zov_test::temp_home;
        zov_test::app_patchers_init();
        jmenu_init();
        // The user's folder stands in for the packages: its "extras" folder.
        const std::string user = *s_home / (std::string("Documents/") + path_userzovfoldername());
        // One file that belongs in the package menu and one that does not; the same pairing is
        // used for the folders below.
        zov_test::write_file(user + "/extras/Pkg.zovpat", kPatcher);
        zov_test::write_file(user + "/extras/no.txt", "");
        s_root = new zov_test::temp_folder;
        zov_test::write_file(*s_root / "extras/Alpha.zovpat", kPatcher);
        zov_test::write_file(*s_root / "extras/Gamma.zovpat", kPatcher);
        zov_test::write_file(*s_root / "extras/readme.txt", "not listed");
        zov_test::write_file(*s_root / "examples/lib/hidden.zovpat", kPatcher);
        zov_test::write_file(*s_root / "examples/First.zovpat", kPatcher);
        zov_test::write_file(*s_root / "examples/First.txt", "not listed");
        zov_test::write_file(*s_root / "examples/more/Second.zovhelp", kPatcher);
        // Both folders go on the search path themselves, not through their common root.
        zov_test::search_path_set({zov_test::disk(*s_root / "extras"), zov_test::disk(*s_root / "examples")});
    }
    static void TearDownTestSuite()
    {
        // The search path is emptied before the folders are deleted, so that it does not keep
        // naming folders that are gone.
        zov_test::search_path_set({});
        delete s_root;
        s_root = nullptr;
        delete s_home;
        s_home = nullptr;
    }

    // The application is the object bound to the symbol "zov"; the commands and messages of these
    // tests go to it.
    static t_object *app() { return static_cast<t_object *>(gensym("zov")->s_thing); }

    static void send(const char *selector, std::vector<t_atom> args)
    {
        object_method_typed(app(), gensym(selector), static_cast<long>(args.size()), args.data(), nullptr);
    }

    // Builds a menu with one command in it, whose enumeration message makes the application supply
    // the real items. The command is named after the id, so each call needs an id of its own, or
    // two menus would share a command. The caller frees the menu.
    static t_jmenu *filled(const char *id, const char *enummsg)
    {
        const std::string command = std::string(id) + "_command";
        jcommand_new(gensym(command.c_str()), gensym(command.c_str()), gensym("zov"), gensym("zov"),
                     gensym(enummsg), nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, 0, nullptr);
        t_atom item = S(command.c_str());
        return jmenu_new(gensym(id), gensym(id), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 1,
                         &item);
    }

    // Item names without suffixes; a submenu as "name: items".
    static std::vector<std::string> names(t_jmenu *m)
    {
        // Sorted at the end, so the tests do not depend on the order in which a folder is read.
        std::vector<std::string> out;
        for (t_jmenuitem *item : *m->items) {
            jm_itemstate st;
            // The text is taken from the native menu, which is what a user would see, not from the
            // item's record.
            jm_getitemstate(m->native, item->nativeindex, &st);
            const std::string text = st.text;
            // Cuts at the first dot: "First.zovpat" becomes "First". A name without a dot, such as
            // the folder "more", is kept whole, because the search then gives the largest possible
            // length.
            std::string line = text.substr(0, text.find('.'));
            // A submenu is listed by the same function, and its entries are appended to its own
            // line: "more" holding Second.zovhelp becomes "more: Second".
            if (item->kind == JMENUITEM_SUBMENU && item->submenu)
                for (const std::string &sub : names(item->submenu))
                    line += ": " + sub;
            out.push_back(line);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    static zov_test::temp_folder *s_root;
    static zov_test::temp_home *s_home;
};

zov_test::temp_folder *extras_menus_test::s_root = nullptr;
zov_test::temp_home *extras_menus_test::s_home = nullptr;

TEST_F(extras_menus_test, the_examples_menu_leaves_out_lib_and_other_files)
{
    t_jmenu *m = filled("em_examples", "listexamples");
    // "First" appears once, although First.txt lies beside the patcher, and nothing of the folder
    // lib shows, not even as an empty submenu.
    EXPECT_EQ(names(m), (std::vector<std::string>{"First", "more: Second"}));
    object_free(m);
}

TEST_F(extras_menus_test, the_extras_menu_lists_patchers_and_opens_them_by_name)
{
    t_jmenu *m = filled("em_extras", "listextras");
    EXPECT_EQ(names(m), (std::vector<std::string>{"Alpha", "Gamma"}));
    // Filling again replaces the items and the table.
    jmenu_command_invalidate(gensym("em_extras_command"), nullptr, nullptr);
    EXPECT_EQ(names(m), (std::vector<std::string>{"Alpha", "Gamma"}));

    // Counted from here rather than from zero, since patchers opened by one test may still be open
    // in the next. Gamma, opened below, is itself left open.
    const long before = zov_test::top_patchers();
    send("extrabyname", {S("Gamma.zovpat")});
    EXPECT_EQ(zov_test::top_patchers(), before + 1);
    // An unknown name has to leave the count as it was, so it opens no empty patcher in place of
    // the file.
    send("extrabyname", {S("Missing.zovpat")});
    EXPECT_EQ(zov_test::top_patchers(), before + 1);
    object_free(m);
}

TEST_F(extras_menus_test, the_package_extras_list_and_open_by_name)
{
    t_jmenu *m = filled("em_packages", "listextras_packages");
    EXPECT_EQ(names(m), (std::vector<std::string>{"Pkg"}));
    const long before = zov_test::top_patchers();
    send("extrabyname", {S("Pkg.zovpat")}); // not an application extra: the package's
    EXPECT_EQ(zov_test::top_patchers(), before + 1);
    object_free(m);
}

TEST_F(extras_menus_test, one_copy_loads_a_patcher_and_answers_null_for_a_missing_file)
{
    short folder = zov_test::folder_id(*s_root / "extras");
    const long before = zov_test::top_patchers();
    auto *p = static_cast<t_object *>(onecopy_fileload("Alpha.zovpat", folder));
    // An assertion, because the next line asks the result for its class.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(object_classname(p), _sym_jpatcher);
    EXPECT_EQ(zov_test::top_patchers(), before + 1);
    EXPECT_EQ(onecopy_fileload("Nothing.zovpat", folder), nullptr);
    // The loaded patcher is the test's to free, and doing so keeps it from staying open for later
    // tests.
    object_free(p);
}

// Only an English interface has an Extras folder: a fresh process whose
// translation is another language lists none, the package extras still.
TEST_F(extras_menus_test, another_translation_has_no_extras)
{
    // In this style the child process runs the test program again from its start, and only this
    // test. A plain fork would inherit an Extras folder already looked up by an earlier test, and
    // the new translation would change nothing.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child sets the translation before its first fill, adding the attribute if the
    // application has none. It exits with 0 only if the extras menu is empty and the package menu
    // still lists Pkg; the second half shows that an empty menu is not just a failure to fill any.
    EXPECT_EXIT(
        {
            t_atom german = S("Deutsch (de)");
            if (object_attr_get(app(), gensym("translation")))
                object_attr_setvalueof(app(), gensym("translation"), 1, &german);
            else
                object_addattr_atoms(app(), "translation", _sym_symbol, 0, 1, &german);
            t_jmenu *m = filled("em_extras_de", "listextras");
            t_jmenu *packages = filled("em_packages_de", "listextras_packages");
            std::exit(names(m).empty() && names(packages) == std::vector<std::string>{"Pkg"} ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Inside a host (the embedding bit) the menus' items open nothing; the
// same items open their files without it.
class extras_menus_host_test : public extras_menus_test {
protected:
    // 0 when that holds; in a process of its own, since it sets the bit.
    static int choose_items_with_and_without_the_bit()
    {
        // The menus are filled before the bit is set, so both passes choose the very same items
        // and only the bit differs between them.
        t_jmenu *extras = filled("em_extras_host", "listextras");
        t_jmenu *packages = filled("em_packages_host", "listextras_packages");
        t_jmenu *examples = filled("em_examples_host", "listexamples");
        // Each menu has its own message, because an item's number only has meaning within the list
        // its menu was filled from.
        const struct {
            const char *selector;
            t_jmenu *menu;
        } menus[] = {{"extra", extras}, {"extrapackage", packages}, {"example", examples}};
        auto choose_every_item = [&] {
            // Sends what choosing an item sends: the message's own name first, then the item's
            // command number.
            for (const auto &m : menus)
                for (t_jmenuitem *item : *m.menu->items)
                    send(m.selector, {S(m.selector), L(item->cmdid)});
        };
        const long before = zov_test::top_patchers();
        // Sets this one bit and leaves the other target flags alone; the fetch_and below takes
        // away the same bit only.
        s_zov_target_flags.fetch_or(ZOV_TARGET_PLUGIN);
        choose_every_item();
        // Has to be worked out before the bit is cleared, as the second pass changes the count.
        const bool inert = zov_test::top_patchers() == before;
        s_zov_target_flags.fetch_and(~static_cast<unsigned int>(ZOV_TARGET_PLUGIN));
        choose_every_item();
        // The second pass guards the first: if the items could open nothing at all, the pass with
        // the bit would succeed for the wrong reason. One more open patcher is enough; the exact
        // number is not checked.
        const bool opened = zov_test::top_patchers() > before;
        for (t_jmenu *m : {extras, packages, examples})
            object_free(m);
        return inert && opened ? 0 : 1;
    }
};

TEST_F(extras_menus_host_test, inside_a_host_the_items_open_nothing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The return value becomes the child's exit status. The bit is set in the child alone, so the
    // flags of the process running the other tests stay untouched.
    EXPECT_EXIT(std::exit(choose_items_with_and_without_the_bit()), ::testing::ExitedWithCode(0), "");
}

}
