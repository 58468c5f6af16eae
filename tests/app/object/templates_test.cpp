// Patcher templates in a temporary HOME: found by name in the user's
// Templates folder, their patcher attributes copied by the renaming rules,
// saved under a name that stays inside the folder, and the default template
// kept through the preference.
#include "app/object/templates.h"

#include "app/interfaces/interfaces.h"
#include "app/object/zov_object.h"
#include "core/object/interfaces/zovpatcher_interface.h"
#include "database/packages/packages_paths.h"
#include "graphics/draw/jgraphics_juce.h"
#include "patcher/record/jpatcher.h"
#include "support/app_patchers.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/patcher_fixture.h"
#include "support/temp_home.h"
#include "support/x_errors.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// One home serves the whole suite: it is made before the application is initialised and released
// after the last test. Tests are kept apart by emptying the user's folder inside it, not by a new
// home.
std::unique_ptr<zov_test::temp_home> s_home;

// The folder is fresh for each test, but SetUp does not touch the default template. Tests that set
// a default therefore clear it before they end, because others expect templates_getdefault to give
// an empty name.
class templates_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_home = std::make_unique<zov_test::temp_home>();
        zov_test::app_patchers_init();
    }
    static void TearDownTestSuite() { s_home.reset(); }
    void SetUp() override
    {
        std::filesystem::remove_all(user());
        std::filesystem::create_directories(user());
    }

    static std::string user() { return *s_home / "Documents/" + path_userzovfoldername(); }
    static std::string templates() { return user() + "/Templates"; }
    // Wraps the given text in a "patcher" entry, so callers pass just the inner dictionary. The
    // text is not checked: "{ not json" makes a file that can't be parsed, which one test relies
    // on.
    static void write_template(const std::string &file, const std::string &patcher)
    {
        zov_test::write_file(templates() + "/" + file, "{\"patcher\": " + patcher + "}");
    }
    // Joins the text of the attribute's atoms with single spaces, so a colour of 0.25, 0.5, 0.75
    // and 1.0 compares as "0.25 0.5 0.75 1.". A whole float keeps its dot, and text with spaces
    // comes back in quotes. With no values the result is empty. The getter allocates the atom
    // array and atom_gettext each text, so both are freed here.
    static std::string attr_text(t_object *x, const char *name)
    {
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(x, gensym(name), &ac, &av);
        std::string out;
        for (long i = 0; i < ac; ++i) {
            if (i)
                out += " ";
            char *text = nullptr;
            long size = 0;
            atom_gettext(1, av + i, &size, &text, 0);
            out += text ? text : "";
            sysmem_freeptr(text);
        }
        sysmem_freeptr(av);
        return out;
    }
    static std::string app_pref(const char *name) { return attr_text(zov_instance(), name); }
};

TEST_F(templates_test, the_package_folders_give_the_users_folder_of_that_name_in_any_case)
{
    std::filesystem::create_directories(user() + "/Templates");
    std::filesystem::create_directories(user() + "/snippets");
    // A plain file under a name that is looked up: the search has to check that what it found is a
    // folder.
    zov_test::write_file(user() + "/extras", "a file, not a folder");
    const struct {
        const char *name;
        const char *found; // null: none
    } rows[] = {
        {"Templates", "Templates"},
        {"templates", "Templates"},
        {"snippets", "snippets"},
        {"SNIPPETS", "snippets"},
        {"extras", nullptr},
        {"missing", nullptr},
        {"", nullptr},
    };
    for (const auto &r : rows) {
        // The pointer starts as a bad value that isn't null, so the call must replace it with a
        // list of its own; the size check and object_free below could not work on the starting
        // value.
        linklist *records = reinterpret_cast<linklist *>(1);
        linklist *list = packages_createsubpathlist_ext(r.name, 0, &records);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(records, nullptr);
        EXPECT_EQ(linklist_getsize(records), linklist_getsize(list)) << r.name;
        object_free(records);
        std::vector<std::string> names;
        // The list's slots hold folder ids and not pointers to objects, hence the cast back
        // through an integer before the id is turned into a path.
        for (t_atom_long i = 0; i < linklist_getsize(list); ++i)
            names.push_back(zov_test::pathname_of(
                static_cast<short>(reinterpret_cast<t_atom_long>(linklist_getindex(list, i)))));
        object_free(list);
        // The expected path has the spelling on disk, not the one asked for: "SNIPPETS" must give
        // the path ending in "snippets".
        const std::vector<std::string> expected =
            r.found ? std::vector<std::string>{zov_test::disk(user() + "/" + r.found)} : std::vector<std::string>{};
        EXPECT_EQ(names, expected) << r.name;
    }
    // The "Templates" folder is still there, so an empty list can come from the safe mode flag
    // alone. The flag is global and has to be back at 0 for the tests that follow; the check
    // between is an EXPECT, so a failure still reaches the reset.
    g_zov_safemode = 1;
    linklist *list = packages_createsubpathlist("templates", 0);
    EXPECT_EQ(linklist_getsize(list), 0);
    object_free(list);
    g_zov_safemode = 0;
}

TEST_F(templates_test, a_template_is_found_by_its_name_with_or_without_the_suffix)
{
    char file[MAX_PATH_CHARS] = "";
    short folder = 0;
    EXPECT_EQ(templates_find(gensym("Grid"), file, &folder), -1);
    write_template("Grid.zovpat", "{}");
    const struct {
        const char *name;
        short result;
        const char *file;
    } rows[] = {
        {"Grid", 0, "Grid.zovpat"},
        {"Grid.zovpat", 0, "Grid.zovpat"},
        {"grid", -1, ""},
        {"Missing", -1, ""},
    };
    // Both outputs are reset for each row. Otherwise "grid" and "Missing" would still show the
    // file and folder of the hit before them, and the rows couldn't tell that a miss gives
    // neither. The name is matched with its case: "grid" does not find Grid.zovpat, although the
    // package folders above are found in any case.
    for (const auto &r : rows) {
        std::strcpy(file, "");
        folder = 0;
        EXPECT_EQ(templates_find(gensym(r.name), file, &folder), r.result) << r.name;
        EXPECT_STREQ(file, r.file) << r.name;
        EXPECT_EQ(folder, r.result ? 0 : zov_test::folder_id(zov_test::disk(templates()))) << r.name;
    }
}

TEST_F(templates_test, template_entries_reach_the_patcher_by_the_renaming_rules)
{
    // Three kinds of rule are covered. Some names change: "bgcolor" goes to locked_bgcolor and
    // "default_fontname" to fontname, while "editing_bgcolor" and "gridsize" keep theirs. Some
    // values change: for the two "onopen" entries 2 means on and 1 means off, so they arrive as 1
    // and 0. Entries such as "title" are skipped.
    const struct {
        const char *entries; // the template's "patcher" dictionary
        const char *attribute;
        const char *expected;
    } rows[] = {
        {R"({"bgcolor": [0.1, 0.2, 0.3, 1.0]})", "locked_bgcolor", "0.1 0.2 0.3 1."},
        {R"({"editing_bgcolor": [0.5, 0.5, 0.5, 1.0]})", "editing_bgcolor", "0.5 0.5 0.5 1."},
        {R"({"default_fontname": "Lato"})", "fontname", "Lato"},
        {R"({"default_fontsize": 18.0})", "fontsize", "18."},
        {R"({"default_fontface": 1})", "fontface", "1"},
        {R"({"gridonopen": 2})", "gridonopen", "1"},
        {R"({"gridonopen": 1})", "gridonopen", "0"},
        {R"({"gridsnaponopen": 2})", "gridsnaponopen", "1"},
        {R"({"gridsize": [20.0, 10.0]})", "gridsize", "20. 10."},
        {R"({"description": "from the template"})", "description", "\"from the template\""},
        // Saved by the patcher itself, not with patchers: left alone.
        {R"({"title": "Nope"})", "title", ""},
        {R"({"boxes": [], "lines": []})", "title", ""},
    };
    for (const auto &r : rows) {
        // A new patcher for each row keeps an attribute set by one row from satisfying the next,
        // as with the two gridonopen rows.
        zov_test::patcher_fixture p;
        t_dictionary *d = dictionary_fromjson((std::string("{\"patcher\": ") + r.entries + "}").c_str());
        ASSERT_NE(d, nullptr) << r.entries;
        templates_applyattributesfrompatcherdictionary(p.patcher(), d);
        // The caller still owns the dictionary after the call. It is freed before the attribute is
        // read, so the patcher must not depend on it any more.
        object_free(d);
        EXPECT_EQ(attr_text(p.patcher(), r.attribute), r.expected) << r.entries;
    }
}

TEST_F(templates_test, a_dictionary_without_a_patcher_or_a_bad_template_changes_nothing)
{
    // Two different failures: Broken.zovpat can't be parsed, while Flat.zovpat is valid JSON whose
    // colour lies at the top and not under "patcher".
    write_template("Broken.zovpat", "{ not json");
    zov_test::write_file(templates() + "/Flat.zovpat", R"({"bgcolor": [1.0, 0.0, 0.0, 1.0]})");
    zov_test::patcher_fixture p;
    // The colour is compared with what this patcher had before, so the test doesn't depend on the
    // default's actual value.
    const std::string before = attr_text(p.patcher(), "locked_bgcolor");
    t_dictionary *flat = dictionary_fromjson(R"({"bgcolor": [1.0, 0.0, 0.0, 1.0]})");
    templates_applyattributesfrompatcherdictionary(p.patcher(), flat);
    object_free(flat);
    zov_test::console_capture console;
    for (const char *name : {"Broken", "Flat", "Missing", ""})
        templates_applyattributes(p.patcher(), gensym(name));
    EXPECT_EQ(attr_text(p.patcher(), "locked_bgcolor"), before);
    // The text after << is evaluated only when the check fails, that is when there is at least one
    // message, so front() is not called on an empty list.
    EXPECT_TRUE(console.texts().empty()) << console.texts().front();
}

TEST_F(templates_test, a_saved_template_is_found_and_applied_to_a_new_patcher)
{
    zov_test::patcher_fixture source;
    object_attr_setparse(source.patcher(), gensym("locked_bgcolor"), "0.25 0.5 0.75 1.");
    // The last argument says whether the saved template also becomes the default. With 0 the file
    // is written and the default stays empty, as checked below.
    templates_savepatcher(source.patcher(), gensym("Blue"), 0);
    ASSERT_TRUE(std::filesystem::exists(templates() + "/Blue.zovpat"));
    EXPECT_EQ(templates_getdefault(gensym("box"))->s_name, std::string(""));

    // The template is applied to a second patcher, so the colour can have come only by way of the
    // saved file.
    zov_test::patcher_fixture fresh;
    templates_applyattributes(fresh.patcher(), gensym("Blue"));
    EXPECT_EQ(attr_text(fresh.patcher(), "locked_bgcolor"), "0.25 0.5 0.75 1.");
}

// What the patcher model does on construction: a new subpatcher that names
// its parent's template takes that template's attributes; a file's own
// dictionary is left as it was saved.
TEST_F(templates_test, new_subpatchers_take_the_named_template_and_loaded_files_keep_their_own)
{
    write_template("Blue.zovpat", R"({"bgcolor": [0.25, 0.5, 0.75, 1.0], "gridsize": [20.0, 10.0]})");
    write_template("Nested.zovpat", R"({"subpatcher_template": "Inner"})");
    // The kernel reaches the templates through the application's table.
    zovpatcher_set_interface(zovapp_zovpatcher_interface_table());
    // This patcher names no template. Its colour is the default that rows with a null bgcolor are
    // compared with.
    zov_test::patcher_fixture plain;
    const std::string bgcolor = attr_text(plain.patcher(), "locked_bgcolor");
    const struct {
        const char *construction; // attribute text, or JSON when it starts with "{"
        const char *bgcolor;      // null: the new patcher's default
        const char *gridsize;
        const char *subpatcher_template;
    } rows[] = {
        {"@visible 0 @locked 0 @newobj_subpatcher_template Blue", "0.25 0.5 0.75 1.", "20. 10.", "Blue"},
        // The template's own choice for deeper subpatchers stands.
        {"@visible 0 @locked 0 @newobj_subpatcher_template Nested", nullptr, "15. 15.", "Inner"},
        // Named but missing: nothing is copied, the name is still kept.
        {"@visible 0 @locked 0 @newobj_subpatcher_template Missing", nullptr, "15. 15.", "Missing"},
        {"@visible 0 @locked 0", nullptr, "15. 15.", ""},
        {R"({"patcher": {"bgcolor": [0.1, 0.1, 0.1, 1.0], "gridsize": [5.0, 5.0], "boxes": [], "lines": []}})",
         "0.1 0.1 0.1 1.", "5. 5.", ""},
    };
    // A row that starts with "{" is parsed as the dictionary of a saved file, the others as
    // attribute text. In the first row Blue has no subpatcher_template of its own, so the name
    // "Blue" is kept; Nested brings "Inner", which wins over "Nested".
    for (const auto &r : rows) {
        t_dictionary *d = r.construction[0] == '{' ? dictionary_fromjson(r.construction)
                                                   : dictionary_fromtext(r.construction);
        ASSERT_NE(d, nullptr) << r.construction;
        t_atom a;
        atom_setobj(&a, d);
        auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, _sym_jpatcher, 1, &a));
        // The construction dictionary is freed before the new patcher is checked, so its
        // attributes have to be its own by then.
        object_free(d);
        ASSERT_NE(patcher, nullptr) << r.construction;
        EXPECT_EQ(attr_text(patcher, "locked_bgcolor"), r.bgcolor ? r.bgcolor : bgcolor) << r.construction;
        EXPECT_EQ(attr_text(patcher, "gridsize"), r.gridsize) << r.construction;
        EXPECT_EQ(attr_text(patcher, "subpatcher_template"), r.subpatcher_template) << r.construction;
        object_free(patcher);
    }
    // The interface table is global. Taking it out again keeps patchers made by later tests from
    // reaching the templates through it.
    zovpatcher_set_interface(nullptr);
}

TEST_F(templates_test, the_default_template_makes_a_new_patcher_with_its_attributes)
{
    write_template("Blue.zovpat", R"({"bgcolor": [0.25, 0.5, 0.75, 1.0]})");
    templates_setdefault(_sym_box, gensym("Blue"));
    t_object *patcher = templates_loaddefault(_sym_box);
    ASSERT_NE(patcher, nullptr);
    EXPECT_EQ(object_classname(patcher), _sym_jpatcher);
    EXPECT_EQ(attr_text(patcher, "locked_bgcolor"), "0.25 0.5 0.75 1.");
    // The template has no boxes, so the new patcher must come out empty.
    EXPECT_EQ(jpatcher_get_firstobject(patcher), nullptr);
    object_free(patcher);

    // The default still names Blue, but its file is gone: loading gives null and not a plain
    // patcher. The same holds below when no default is set, so callers must be ready for null.
    std::filesystem::remove(templates() + "/Blue.zovpat");
    EXPECT_EQ(templates_loaddefault(_sym_box), nullptr);
    templates_setdefault(_sym_box, gensym(""));
    EXPECT_EQ(templates_loaddefault(_sym_box), nullptr);
}

// The user renames the folder away and a new one is made: only the new one
// is searched and listed.
TEST_F(templates_test, a_templates_folder_made_again_replaces_the_old_one)
{
    write_template("Old.zovpat", "{}");
    // Finding Old first lets the code learn the folder before it is renamed, which is the case
    // where a remembered folder would go stale. Null outputs are allowed when just the result
    // matters.
    ASSERT_EQ(templates_find(gensym("Old"), nullptr, nullptr), 0);
    std::filesystem::rename(templates(), user() + "/Kept");
    write_template("New.zovpat", "{}");
    zov_test::patcher_fixture p;
    // Saving comes after the folder was replaced, so the file must land in the new one. Were it
    // written to the renamed folder, "Saved" would be missing from the search and the list below.
    templates_savepatcher(p.patcher(), gensym("Saved"), 0);
    EXPECT_EQ(templates_find(gensym("Old"), nullptr, nullptr), -1);
    for (const char *name : {"New", "Saved"})
        EXPECT_EQ(templates_find(gensym(name), nullptr, nullptr), 0) << name;
    long count = 0;
    t_symbol **names = nullptr;
    templates_getfilenames(&count, &names);
    std::vector<std::string> listed;
    for (long i = 0; i < count; ++i)
        listed.push_back(names[i]->s_name);
    // The caller frees the array but not the names in it, which are symbols.
    sysmem_freeptr(names);
    EXPECT_EQ(listed, (std::vector<std::string>{"<none>", "New", "Saved"}));
}

TEST_F(templates_test, saving_names_the_file_inside_the_templates_folder)
{
    zov_test::patcher_fixture p;
    // The suffix is added only when it isn't there already, and a slash becomes "-". So "../up"
    // turns into the single file name "..-up.zovpat" and can't lead out of the folder.
    const struct {
        const char *name;
        const char *file;
    } rows[] = {
        {"Plain", "Plain.zovpat"},
        {"Kept.zovpat", "Kept.zovpat"},
        {"a/b", "a-b.zovpat"},
        {"../up", "..-up.zovpat"},
    };
    for (const auto &r : rows) {
        templates_savepatcher(p.patcher(), gensym(r.name), 0);
        EXPECT_TRUE(std::filesystem::exists(templates() + "/" + r.file)) << r.name;
    }
    // This is where "../up" would have landed had its slash been kept. The count below completes
    // the check: four saves must leave four files and nothing beside them.
    EXPECT_FALSE(std::filesystem::exists(user() + "/up.zovpat"));
    std::vector<std::string> files;
    for (const auto &e : std::filesystem::directory_iterator(templates()))
        files.push_back(e.path().filename());
    EXPECT_EQ(files.size(), 4u);
}

TEST_F(templates_test, saving_reports_a_blank_name_and_a_missing_folder)
{
    zov_test::patcher_fixture p;
    {
        zov_test::console_capture console;
        templates_savepatcher(p.patcher(), gensym(""), 1);
        EXPECT_EQ(console.texts(), std::vector<std::string>{"can't create template with a blank name"});
    }
    std::filesystem::remove_all(templates());
    // A plain file takes the folder's path, so the folder can't be made and saving has to report
    // that.
    zov_test::write_file(templates(), "a file where the folder would be");
    zov_test::console_capture console;
    templates_savepatcher(p.patcher(), gensym("Mine"), 1);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"Mine: can't create templates folder"});
    // Both calls asked for the template to become the default, yet a failed save must leave the
    // default alone.
    EXPECT_EQ(templates_getdefault(gensym("box"))->s_name, std::string(""));
}

TEST_F(templates_test, the_default_template_follows_saving_and_the_preference)
{
    zov_test::patcher_fixture p;
    templates_savepatcher(p.patcher(), gensym("Starter"), 1);
    EXPECT_STREQ(templates_getdefault(gensym("box"))->s_name, "Starter");
    EXPECT_EQ(app_pref("default_template"), "Starter");

    // "<none>" is written as a file all the same, and clears the default.
    templates_savepatcher(p.patcher(), gensym_tr("<none>"), 1);
    EXPECT_TRUE(std::filesystem::exists(templates() + "/<none>.zovpat"));
    EXPECT_STREQ(templates_getdefault(gensym("box"))->s_name, "");

    t_object *app = zov_instance();
    object_attr_setsym(app, gensym("default_template"), gensym("Starter"));
    EXPECT_EQ(app_pref("default_template"), "Starter");
    object_attr_setvalueof(app, gensym("default_template"), 0, nullptr); // no value: unchanged
    EXPECT_EQ(app_pref("default_template"), "Starter");
    object_attr_setsym(app, gensym("default_template"), gensym_tr("<none>"));
    EXPECT_EQ(app_pref("default_template"), "");
    EXPECT_EQ(templates_loaddefault(gensym("box")), nullptr);
}

TEST_F(templates_test, the_preference_menu_lists_the_template_names_in_order)
{
    long count = -1;
    t_symbol **names = nullptr;
    EXPECT_EQ(templates_getfilenames(&count, &names), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(names, nullptr);

    // The files are written with "b" first, so the expected order can't simply be the order of
    // creation. notes.bin has another suffix and must not be listed.
    write_template("b.zovpat", "{}");
    write_template("A.zovpat", "{}");
    zov_test::write_file(templates() + "/notes.bin", "not a patcher");
    long ac = 0;
    t_atom *av = nullptr;
    // Reads the choices through the attribute of the application object, as a preference menu
    // would, and not by calling templates_getfilenames again.
    ASSERT_EQ(object_attr_attr_getvalueof(zov_instance(), gensym("default_template"), gensym("enumvals"), &ac, &av),
              ERR_NONE);
    std::vector<std::string> listed;
    for (long i = 0; i < ac; ++i)
        listed.push_back(atom_getsym(av + i)->s_name);
    sysmem_freeptr(av);
    EXPECT_EQ(listed, (std::vector<std::string>{"<none>", "A", "b"}));
}

// What the user sees: a view of a patcher that took a template paints the
// template's "bgcolor" as its locked background.
TEST_F(templates_test, a_view_of_the_patcher_shows_the_templates_background)
{
    zov_test::ui_services_init();
    zov_test::ignore_x_errors();
    patcherview_initclass();
    // The "defrect" entry gives the view its size: 120 by 80 must come back as the component's
    // bounds.
    write_template("Dark.zovpat", R"({"bgcolor": [0.2, 0.4, 0.6, 1.0], "defrect": [0.0, 0.0, 120.0, 80.0]})");
    zov_test::patcher_fixture p;
    templates_applyattributes(p.patcher(), gensym("Dark"));
    // No window: the test shows the view's component itself.
    t_atom a[2];
    atom_setobj(a, p.patcher());
    atom_setsym(a + 1, gensym(""));
    auto *view = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, a));
    ASSERT_NE(view, nullptr);
    auto *component = static_cast<PatcherComponent *>(object_method(view, gensym("patchercomponent")));
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->getBounds(), juce::Rectangle<int>(0, 0, 120, 80));
    const juce::Image image = component->createComponentSnapshot(component->getLocalBounds(), false);
    // The expected colour goes through the same conversion as the painted one, so rounding to
    // eight bits can't make them differ.
    t_jrgba dark{0.2, 0.4, 0.6, 1.0};
    // The locked background shows only while the patcher is locked, so this is a condition for the
    // pixel checks below. The two points lie near opposite corners, at (5, 5) and (115, 75) of 120
    // by 80, to show that the colour fills the view.
    EXPECT_EQ(jpatcher_get_locked(p.patcher()), 1);
    for (const auto &[x, y] : {std::pair{5, 5}, std::pair{115, 75}})
        EXPECT_EQ(image.getPixelAt(x, y).getARGB(), juce_color_from_jrgba(&dark).getARGB()) << x << ", " << y;
    // The view is freed while the patcher it shows is still alive; the fixture releases the
    // patcher when the test ends.
    object_free(view);
}

} // namespace
