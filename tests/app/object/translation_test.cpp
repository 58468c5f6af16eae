// The interface language: which names denote one language, the texts and
// folders a translation gives at start-up, and how a change is stored.
#include "app/object/translation.h"

#include "app/interface/interface_file.h"

#include "app/dialogs/alerts.h"
#include "app/object/zov_object.h"
#include "app/prefs/preferences.h"
#include "database/packages/packages_paths.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/program_run.h"
#include "support/search_path.h"
#include "support/temp_home.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/jmenu.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using zov_test::S;

namespace {

bool same(const char *a, const char *b)
{
    return translation_samelanguage(a, b);
}

TEST(translation_language, names_denote_one_language_by_their_code)
{
    // The code is what follows "(", or the start of the name when there is none, and two
    // characters of it are compared. So "Chinese (zh-Hans)" gives "zh", and "Englisch (en)" equals
    // "English (en)" although the words differ. Case counts.
    const struct {
        const char *a, *b;
        bool same;
    } rows[] = {
        {"ja", "Japanese (ja)", true},
        {"jam", "Japanese (ja)", true}, // the first two characters without "("
        {"English (en)", "en", true},
        {"Englisch (en)", "English (en)", true},
        {"English", "en", false},   // "En" is not "en"
        {"e", "en", false},         // shorter names compare what is there
        {"fr", "de", false},
        {"Chinese (zh-Hans)", "zh", true},
        {"(e", "en", false},
        {"odd (", "odd (", true},   // the same text
        {"x (", "y (", true},       // nothing after "(" on both sides
        {"", "", true},
    };
    // Each pair is compared both ways round, since the answer must not depend on which name comes
    // first.
    for (const auto &r : rows) {
        EXPECT_EQ(same(r.a, r.b), r.same) << r.a << " / " << r.b;
        EXPECT_EQ(same(r.b, r.a), r.same) << r.b << " / " << r.a;
    }
}

// One temporary HOME for the program (both suites): the system folder is
// found once.
std::unique_ptr<zov_test::temp_home> s_home;

std::vector<alert_request> s_alerts;
// Takes the place of the alert window: it keeps the request for the test to look at and answers at
// once, so nothing waits for a user. Answering "Cancel" keeps the restart from being carried out
// inside the test program.
int record_alert(const alert_request &r)
{
    s_alerts.push_back(r);
    return 1; // the second button, "Cancel"
}

// Tests write translation files and a preference, then call translation_init, which stands for a
// start of the program and may be called again for the next one. The files have to be there before
// that call. The choice is read back in two ways: stored_choice from the disk and current_name
// from the running program.
class translation_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The suite derived from this class inherits this method and runs it again. The check
        // keeps the first home, because the system folder was already found in it.
        if (s_home)
            return;
        s_home = std::make_unique<zov_test::temp_home>();
        zov_test::kernel_init_editor();
        m_obj_init();
    }
    // The home is not released here, since the derived suite still uses it.
    static void TearDownTestSuite() { translation_core_map(nullptr); }
    void SetUp() override
    {
        namespace fs = std::filesystem;
        // Emptying the settings as well as the translations matters: a preference left by one test
        // would choose the language of the next.
        for (const std::string &folder : {translations(), system(), s_home->settings()}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
        // The search path and the alert presenters are global, so they are set for each test here
        // and put back in TearDown.
        zov_test::search_path_set({});
        s_alerts.clear();
        alerts_setpresenters(record_alert, nullptr);
    }
    void TearDown() override
    {
        alerts_setpresenters(nullptr, nullptr);
        zov_test::search_path_set({});
    }

    static std::string shared() { return *s_home / "shared/" + path_userzovfoldername(); }
    static std::string translations() { return shared() + "/Translations"; }
    static std::string system() { return *s_home / "system"; }
    static std::string settings(const std::string &file) { return s_home->settings() + "/" + file; }

    // A Japanese translation with texts in both formats and a broken file.
    static void write_japanese(const std::string &folder = "ja")
    {
        // The .txt format pairs quoted texts with "=", the .csv format separates them by a comma
        // and needs quotes just for a text such as "Close, all". broken.txt and odd.csv must do no
        // harm to the good files. notes.json has its own "Open", which would show as "no" if it
        // were taken for a text file.
        const std::string ja = translations() + "/" + folder;
        zov_test::write_file(ja + "/menus.txt", "\"Open\" = \"開く\";\n\"Say \\\"hi\\\"\" = \"「こんにちは」\";\n");
        zov_test::write_file(ja + "/windows.csv", "Save,保存\n\"Close, all\",すべて閉じる\n");
        zov_test::write_file(ja + "/broken.txt", "\"Quit\" = \"終了");
        zov_test::write_file(ja + "/odd.csv", "\"unclosed,x\n,\n\"\"\"\n");
        zov_test::write_file(ja + "/notes.json", "{\"Open\": \"no\"}");
        zov_test::write_file(ja + "/versioninfo.json", "{\"version\": 3}");
    }
    // The second parameter lets a test write the older preference file instead of the current one.
    static void choose(const char *name, const char *file = "translation2.zovpref")
    {
        zov_test::write_file(settings(file), std::string("{\"current_translation\": \"") + name + "\"}");
    }
    // Reads the file anew at each call, so it tells what the next start would find. "(none)" means
    // that the file is missing or can't be read, "(no key)" that it holds no choice. The name is
    // copied before the dictionary is freed.
    static std::string stored_choice()
    {
        short folder = zov_test::folder_id(zov_test::disk(s_home->settings()));
        t_dictionary *d = nullptr;
        if (dictionary_read("translation2.zovpref", folder, &d) != ERR_NONE || !d)
            return "(none)";
        t_symbol *s = nullptr;
        dictionary_getsym(d, gensym("current_translation"), &s);
        std::string out = s ? s->s_name : "(no key)";
        object_free(d);
        return out;
    }
    // Asks the getter of the preference for the choice. It allocates the atoms, so they are freed
    // here, after the name was copied.
    static std::string current_name()
    {
        long ac = 0;
        t_atom *av = nullptr;
        preferences_attr_gettranslation(nullptr, nullptr, &ac, &av);
        const std::string name = ac == 1 ? atom_getsym(av)->s_name : "(none)";
        sysmem_freeptr(av);
        return name;
    }
    static std::string tr(const char *s) { return str_tr(s); }
    // A null name sends the message without an argument, which is a case of its own: it goes back
    // to English.
    static void settranslation(t_object *app, const char *name)
    {
        t_atom a = S(name ? name : "");
        object_method_typed(app, gensym("settranslation"), name ? 1 : 0, name ? &a : nullptr, nullptr);
    }
};

TEST_F(translation_test, the_chosen_translation_gives_its_texts_at_start_up)
{
    write_japanese();
    // French has a text for "Open" too, so the checks below also show that only the chosen
    // language is read.
    zov_test::write_file(translations() + "/fr/menus.txt", "\"Open\" = \"Ouvrir\";");
    choose("Japanese (ja)");
    zov_test::console_capture console;
    translation_init();

    EXPECT_EQ(tr("Open"), "開く");
    EXPECT_EQ(tr("Say \"hi\""), "「こんにちは」");
    EXPECT_EQ(tr("Save"), "保存");
    EXPECT_EQ(tr("Close, all"), "すべて閉じる");
    EXPECT_EQ(tr("Quit"), "Quit"); // its file ends inside the translation
    EXPECT_EQ(tr("Untranslated"), "Untranslated");
    EXPECT_TRUE(console.texts().empty());

    t_translation *current = translation_getcurrent();
    ASSERT_NE(current, nullptr);
    // The translation goes by the name of its folder, "ja", although the preference says "Japanese
    // (ja)". The version 3 comes from versioninfo.json.
    EXPECT_STREQ(translation_getname(current)->s_name, "ja");
    EXPECT_EQ(translation_getversion(current), 3);
    short folder = 0;
    // The package code must know the same translation and folder as the translation code does.
    ASSERT_NE(packages_gettranslation(&folder), nullptr);
    EXPECT_STREQ(packages_gettranslation(&folder)->s_name, "ja");
    EXPECT_EQ(folder, translation_getfolder(current));
}

TEST_F(translation_test, english_or_an_unknown_choice_starts_in_english)
{
    write_japanese();
    const struct {
        const char *file; // null: no preference file
        const char *text;
    } rows[] = {
        {nullptr, ""},
        {"translation2.zovpref", "{\"current_translation\": \"English (en)\"}"},
        {"translation2.zovpref", "{\"current_translation\": \"Anglais (en)\"}"},
        {"translation2.zovpref", "{\"current_translation\": \"Klingon (tlh)\"}"},
        {"translation2.zovpref", "{\"other\": \"ja\"}"},
        {"translation2.zovpref", "not a dictionary {"},
    };
    for (const auto &r : rows) {
        // The settings are emptied for each row, otherwise the first row, which has no file, would
        // be the only one sure of its start.
        std::filesystem::remove_all(s_home->settings());
        std::filesystem::create_directories(s_home->settings());
        if (r.file)
            zov_test::write_file(settings(r.file), r.text);
        // The rows cover no file, English by its own and by another name, a language without a
        // folder, a file without the key, and a file that can't be parsed. In all of them no
        // translation is current and the choice reads "English (en)", even for "Anglais (en)".
        translation_init();
        EXPECT_EQ(translation_getcurrent(), nullptr) << r.text;
        EXPECT_EQ(tr("Open"), "Open") << r.text;
        EXPECT_EQ(current_name(), "English (en)") << r.text;
        EXPECT_EQ(packages_gettranslation(nullptr), nullptr) << r.text;
    }
}

TEST_F(translation_test, an_older_preference_file_is_read_when_the_new_one_is_missing)
{
    write_japanese();
    // Only the older file exists here, since SetUp emptied the settings.
    choose("ja", "translation.zovpref");
    translation_init();
    EXPECT_EQ(tr("Open"), "開く");
    // The choice is reported as it was written in the file, not turned into the longer label.
    EXPECT_EQ(current_name(), "ja");
}

TEST_F(translation_test, settranslation_stores_a_known_language_for_the_next_start)
{
    write_japanese();
    translation_init();
    t_object *app = zov_instance();
    zov_test::console_capture console;

    // An unknown name is refused before anything changes: it is reported, no file is written and
    // the choice stays English.
    settranslation(app, "Klingon (tlh)");
    EXPECT_EQ(console.texts(), std::vector<std::string>{"Klingon (tlh): no such translation"});
    EXPECT_EQ(stored_choice(), "(none)");
    EXPECT_EQ(current_name(), "English (en)");

    settranslation(app, "Japanese (ja)");
    EXPECT_EQ(stored_choice(), "Japanese (ja)");
    EXPECT_EQ(current_name(), "Japanese (ja)");
    EXPECT_EQ(tr("Open"), "Open"); // applied at the next start only

    settranslation(app, nullptr);
    EXPECT_EQ(stored_choice(), "English (en)");
    EXPECT_EQ(current_name(), "English (en)");
    // The message stores the choice without asking for a restart. The preference does ask, as the
    // next test shows.
    EXPECT_TRUE(s_alerts.empty());

    // The next start reads what was stored.
    settranslation(app, "ja");
    translation_init();
    EXPECT_EQ(tr("Open"), "開く");
}

TEST_F(translation_test, the_preference_lists_the_languages_and_asks_to_restart_once_loaded)
{
    write_japanese();
    translation_init();
    // Comes after translation_init, which finds the installed languages, and before the choices of
    // the attribute are read.
    translation_initpreferences();
    t_object *app = zov_instance();

    long count = 0;
    t_atom *values = nullptr;
    ASSERT_EQ(object_attr_attr_getvalueof(app, gensym("translation"), gensym("enumvals"), &count, &values), ERR_NONE);
    std::vector<std::string> labels;
    for (long i = 0; i < count; ++i)
        labels.push_back(atom_getsym(values + i)->s_name);
    sysmem_freeptr(values);
    // English comes first although it has no folder, and the label "Japanese (ja)" is made for the
    // folder "ja".
    EXPECT_EQ(labels, (std::vector<std::string>{"English (en)", "Japanese (ja)"}));
    EXPECT_EQ(object_attr_attr_getlong(app, gensym("translation"), gensym("basic")), 1);

    // While the preferences load, the stored value is what runs already.
    object_attr_setsym(app, gensym("translation"), gensym("ja"));
    EXPECT_TRUE(s_alerts.empty());
    EXPECT_EQ(stored_choice(), "(none)");

    // From here on a change counts as made by the user: the same call that stored nothing above
    // now writes the file and asks to restart.
    preferences_startup();
    object_attr_setsym(app, gensym("translation"), gensym("ja"));
    EXPECT_EQ(stored_choice(), "ja");
    // With another language than before, the database is marked to be dropped at quit. The flag is
    // cleared again below, where "ja" and "Japanese (ja)" count as the same language; the quotes
    // around that name are ignored.
    EXPECT_EQ(s_zovdb_droponquit, 1);
    ASSERT_EQ(s_alerts.size(), 1u);
    EXPECT_STREQ(s_alerts[0].message, "Restart Zov?");
    EXPECT_STREQ(s_alerts[0].explanation, "Zov needs to restart after changing the language. Restart now?");
    EXPECT_STREQ(s_alerts[0].labels[0], "OK");
    EXPECT_STREQ(s_alerts[0].labels[1], "Cancel");

    // The same language again: the database need not be dropped.
    object_attr_setsym(app, gensym("translation"), gensym("\"Japanese (ja)\""));
    EXPECT_EQ(s_zovdb_droponquit, 0);

    // An unknown language asks nothing.
    zov_test::console_capture console;
    object_attr_setsym(app, gensym("translation"), gensym("xx"));
    // The second alert came from choosing Japanese again, which still asks to restart. The unknown
    // name adds a message on the console and no third alert.
    EXPECT_EQ(s_alerts.size(), 2u);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"xx: no such translation"});
}

TEST_F(translation_test, adding_a_translation_reads_or_writes_its_version)
{
    write_japanese();
    // This folder has no versioninfo.json, so the 7 read back below must come from the call that
    // adds it.
    std::filesystem::create_directories(translations() + "/de");
    translation_init();
    // With -1 the version is read, with another number it is set. The folder has to exist: a name
    // without one gives null.
    EXPECT_EQ(translation_add("missing", -1), nullptr);
    t_translation *de = translation_add("de", 7);
    ASSERT_NE(de, nullptr);
    EXPECT_EQ(translation_getversion(de), 7);
    EXPECT_EQ(translation_getversion(translation_add("de", -1)), 7);
    EXPECT_EQ(translation_getversion(translation_add("ja", -1)), 3);
}

// The program lists the installed translations at start-up: the message
// "settranslation" of a patcher knows Japanese and not Klingon. The program
// runs as the runtime, whose folders are named after it.
TEST_F(translation_test, the_program_stores_a_language_its_translations_have)
{
    using namespace std::chrono_literals;
    // The folder here is "zov" and not the name used by the fixture, because the started program
    // looks under its own name.
    zov_test::write_file(*s_home / "shared/zov/Translations/ja/menus.txt", "\"Open\" = \"開く\";");
    const std::string settings = *s_home / ".local/share/Orvane/zov/Settings";
    // Removed first, so a preference file found at the end must have been written by this run.
    std::filesystem::remove_all(settings);
    const std::string out = *s_home / "stdout.txt";
    const std::string patcher = (zov_test::fixtures_root() / "translation" / "settranslation.pat").string();
    const pid_t pid = zov_test::start_program({"--quit-after", "0", patcher}, {}, out);
    // Waiting makes sense only for a process that did start, hence the ASSERT. The wait is limited
    // to 60 seconds, so a program that hangs fails the test instead of blocking it.
    ASSERT_GT(pid, 0);
    EXPECT_EQ(zov_test::finish_program(pid, 60s), 0);
    // The whole output is compared: Klingon is reported and Japanese is stored without a word. The
    // file is compared exactly too, with its tab and line ends.
    EXPECT_EQ(zov_test::read_file(out), "Klingon: no such translation\n");
    EXPECT_EQ(zov_test::read_file(settings + "/translation2.zovpref"),
              "{\n\t\"current_translation\" : \"ja\"\n}\n");
}

// Adds folder trees that overlap only in part: "help/objects" exists in both, "help/other" only in
// the system's and "help/new" only in the Japanese one. This shows what is replaced, what stays
// and what is added.
class translation_paths_test : public translation_test {
protected:
    void SetUp() override
    {
        // The base method must run first, because it empties the folders and the search path that
        // are filled below.
        translation_test::SetUp();
        for (const char *f : {"help/objects/deep", "help/other", "docs/ref", "docs/guide", "tours/intro", "extras",
                              "interfaces"})
            std::filesystem::create_directories(system() + "/" + f);
        const std::string ja = translations() + "/ja";
        for (const char *f : {"help/objects/deep", "help/new", "docs/ref", "tours/intro", "extras/games",
                              "interfaces/menus"})
            std::filesystem::create_directories(ja + "/" + f);
        // This file lies one level below "interfaces". That matters for the tests, since one
        // lookup searches deeper folders and the other does not.
        zov_test::write_file(ja + "/interfaces/menus/zovinterface.json", "{}");
        zov_test::write_file(ja + "/browser.js", "");
        zov_test::write_file(ja + "/menus.txt", "\"Open\" = \"開く\";");
        for (const char *f : {"help", "docs", "tours", "extras", "interfaces"})
            path_addpath(zov_test::folder_id(zov_test::disk(system() + "/" + f)), 1, 0);
    }

    // Walks the global list from its head, so comparing two results also compares the order of the
    // folders.
    static std::vector<std::string> listed()
    {
        std::vector<std::string> out;
        for (t_pathlink *l = path_searchlist; l; l = l->l_next)
            out.push_back(zov_test::pathname_of(l->l_path));
        return out;
    }
    static bool on_path(const std::string &posix)
    {
        // The result is kept in a variable because begin() and end() must come from the same
        // vector; two calls of listed() would give two. Whole paths are compared, so "help" on the
        // path says nothing about "help/objects".
        const auto all = listed();
        return std::find(all.begin(), all.end(), zov_test::disk(posix)) != all.end();
    }
    static std::string ja(const char *f) { return translations() + "/ja/" + f; }
    static std::string sys(const char *f) { return system() + "/" + f; }
};

TEST_F(translation_paths_test, translated_folders_take_the_place_of_the_system_ones)
{
    choose("ja");
    translation_init();
    ASSERT_NE(translation_getcurrent(), nullptr);
    // Must follow translation_init, since the folders to put in depend on the translation chosen
    // there.
    translation_initpaths();

    // Help and docs are replaced folder by folder: the system's "help/objects" goes with all below
    // it, but "help/other" and "docs/guide" stay. Tours and extras are replaced as a whole, so the
    // system's "tours" and "extras" are gone from the path.
    const struct {
        std::string folder;
        bool listed;
    } rows[] = {
        {ja("help/objects"), true},      {ja("help/objects/deep"), true}, {ja("help/new"), true},
        {sys("help/objects"), false},    {sys("help/objects/deep"), false},
        {sys("help/other"), true},       {sys("help"), true},
        {ja("docs/ref"), true},          {sys("docs/ref"), false},        {sys("docs/guide"), true},
        {ja("tours/intro"), true},       {sys("tours/intro"), false},     {sys("tours"), false},
        {ja("tours"), true},             {ja("extras"), true},            {ja("extras/games"), true},
        {sys("extras"), false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(on_path(r.folder), r.listed) << r.folder;

    EXPECT_EQ(translation_getextrasfolder(), zov_test::folder_id(zov_test::disk(ja("extras"))));
    short folder = 0;
    ASSERT_EQ(translation_getdocspath(&folder), 0);
    EXPECT_EQ(folder, zov_test::folder_id(zov_test::disk(ja("docs"))));
    // The file lies in "interfaces/menus", yet the folder returned is "interfaces": the search
    // goes deeper but gives the top. For a file the translation lacks, the system's folder is
    // returned.
    ASSERT_EQ(translation_getinterfacepath("zovinterface.json", &folder), 0);
    EXPECT_EQ(folder, zov_test::folder_id(zov_test::disk(ja("interfaces"))));
    ASSERT_EQ(translation_getinterfacepath("other.json", &folder), 0);
    EXPECT_EQ(folder, zov_test::folder_id(zov_test::disk(sys("interfaces"))));
    char file[MAX_PATH_CHARS] = "";
    ASSERT_EQ(translation_getbrowsertranslation(file, &folder), 0);
    EXPECT_STREQ(file, "browser.js");
    EXPECT_EQ(folder, zov_test::folder_id(zov_test::disk(translations() + "/ja")));
}

// The interface file: a translation that ships its own copy at the top of
// its "interfaces" folder is read instead of the application's; every
// other file, and English, read the application's folder.
TEST_F(translation_paths_test, the_interface_file_comes_from_the_translation_that_ships_it)
{
    // The two copies define different commands, so looking a command up tells which file was read.
    zov_test::write_file(ja("interfaces/zovinterface.json"),
                         R"({"interface": {"commands": [{"message": "tr_japanese_cmd", "label": "J"}]}})");
    zov_test::write_file(ja("interfaces/menus/deep.json"), "{}");
    zov_test::write_file(sys("interfaces/zovinterface.json"),
                         R"({"interface": {"commands": [{"message": "tr_system_cmd", "label": "S"}]}})");
    const short system_folder = zov_test::folder_id(zov_test::disk(sys("interfaces")));
    const short ja_folder = zov_test::folder_id(zov_test::disk(ja("interfaces")));
    choose("ja");
    translation_init();
    translation_initpaths();
    const struct {
        const char *file;
        short folder;
    } rows[] = {
        {"zovinterface.json", ja_folder},
        {"deep.json", system_folder}, // the translation has it, but deeper down
        {"zovcolors.json", system_folder},
    };
    // The second argument is the folder to fall back on. It comes back unchanged unless the
    // translation has the file directly in its "interfaces" folder.
    for (const auto &r : rows)
        EXPECT_EQ(interface_filefolder(r.file, system_folder), r.folder) << r.file;
    ASSERT_EQ(jmenu_interface_fromfile("zovinterface.json", interface_filefolder("zovinterface.json", system_folder)),
              ERR_NONE);
    EXPECT_NE(jcommand_lookup(gensym("tr_japanese_cmd")), nullptr);
    // The translation's file takes the place of the system's; the two are not merged, so the
    // system's command must be unknown.
    EXPECT_EQ(jcommand_lookup(gensym("tr_system_cmd")), nullptr);

    // A second start in the same program, now in English. Nothing of the Japanese choice may
    // remain, although its files are still there.
    std::filesystem::remove_all(s_home->settings());
    std::filesystem::create_directories(s_home->settings());
    choose("en");
    translation_init();
    translation_initpaths();
    EXPECT_EQ(interface_filefolder("zovinterface.json", system_folder), system_folder);
}

TEST_F(translation_paths_test, english_substitutes_no_folder)
{
    for (const char *choice : {"English (en)", "en"}) {
        std::filesystem::remove_all(s_home->settings());
        std::filesystem::create_directories(s_home->settings());
        choose(choice);
        // Taken anew in each round, so the second start is compared with the path as the first one
        // left it.
        const std::vector<std::string> before = listed();
        translation_init();
        translation_initpaths();
        // The Japanese folders exist, so an unchanged path shows that the choice decides and not
        // what is installed.
        EXPECT_EQ(listed(), before) << choice;
        // Without a translation the extras folder is 0 and the browser file gives -1, while the
        // docs path still succeeds with the system's folder. Callers have to treat these cases
        // differently.
        EXPECT_EQ(translation_getextrasfolder(), 0) << choice;
        short folder = 0;
        ASSERT_EQ(translation_getdocspath(&folder), 0);
        EXPECT_EQ(folder, zov_test::folder_id(zov_test::disk(sys("docs"))));
        EXPECT_EQ(translation_getbrowsertranslation(nullptr, &folder), -1);
    }
}

} // namespace
