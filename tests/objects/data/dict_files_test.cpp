/*
 * Has dict boxes write and read real files in a temporary folder and checks the report from outlet
 * 4, the files on disk and the dictionaries. The suite registers the suffixes and the coll class
 * once, and each test points the search path at its own folder, so bare names resolve there. A
 * report holds the selector, the file name and 1 or 0 for success. Other tests answer the save
 * dialog from a table, send from a second thread, exchange entries with a coll and call the suffix
 * function directly.
 */
#include "tests/objects/data/coll_stand_in.h"
#include "tests/objects/data/data_support.h"

#include "core/path/files/fileformat.h"
#include "objects/data/dict_record.h"
#include "zov/fileformat.h"
#include "support/chosen_dialogs.h"
#include "support/file_size_limit.h"
#include "support/file_tree.h"
#include "support/log_files.h"
#include "support/sched_driver.h"
#include "support/search_path.h"

#include <algorithm>
#include <thread>
#include <unistd.h>

#include <filesystem>

namespace {

using namespace zov_test;

class DictFilesTest : public data_test {
protected:
    // Runs once for the suite. The suffixes .yaml and .yml share one type, so a YAML name ending
    // in either is left as it is.
    static void SetUpTestSuite()
    {
        data_test::SetUpTestSuite();
        fileformat_add(gensym(".json"), gensym("JSON"), 0, gensym(""), gensym(""));
        fileformat_add(gensym(".yaml"), gensym("YAML"), 0, gensym("YAML file"), gensym("textfile"));
        fileformat_add(gensym(".yml"), gensym("YAML"), 0, gensym("YAML file"), gensym("textfile"));
        coll_initclass();
    }
    void SetUp() override
    {
        data_test::SetUp();
        // Replaces the search path with this one folder. The test framework builds a new fixture
        // for each test, so files of one test are not found by another.
        search_path_set({folder.path()});
    }
    std::string at(const char *name) const { return folder / name; }

    temp_folder folder;
};

std::vector<t_atom> path_atom(const std::string &p)
{
    // Keeps the path in one symbol, so blanks in it cannot split it into several atoms.
    return {S(p.c_str())};
}

TEST_F(DictFilesTest, write_picks_the_format_by_suffix_and_reports)
{
    box_object a("dict", "dict_files_w");
    a.send(0, "parse", {S("k"), S(":"), L(1), S("s"), S(":"), S("text")});
    // The suffix picks the format. An unknown suffix is kept as part of the name and .json is
    // added, so data.txt becomes data.txt.json.
    const struct {
        const char *given;
        const char *written;
        bool yaml;
    } cases[] = {
        {"data", "data.json", false},
        {"data.yml", "data.yml", true},
        {"data.yaml", "data.yaml", true},
        {"data.txt", "data.txt.json", false},
    };
    for (const auto &c : cases) {
        std::string full = at(c.given);
        a.send(0, "write", path_atom(full));
        // The report carries the name as written, suffix included, and without the folder that was
        // given.
        EXPECT_EQ(box_object::take(), strings{std::string("out4 write s:") + c.written + " i1"}) << c.given;
        std::string text = read_file(at(c.written));
        // A brace tells the formats apart: JSON must open with one, and this flat dictionary needs
        // none in YAML.
        EXPECT_EQ(text.find('{') != std::string::npos, !c.yaml) << text;
    }
}

// A write is renamed over the old file only once it is whole, and through a
// link it replaces the link's target, the link staying.
TEST_F(DictFilesTest, write_replaces_the_file_whole_and_through_a_link)
{
    box_object a("dict", "dict_files_replace");
    // A value of 200 characters cannot fit under the limit of 16 bytes set below, so that write
    // must break off partway.
    a.send(0, "parse", {S("k"), S(":"), S(std::string(200, 'v').c_str())});
    temp_folder elsewhere;
    for (const char *name : {"kept.json", "kept.yaml"}) {
        SCOPED_TRACE(name);
        write_file(at(name), "old");
        {
            // The limit lasts for this block. It has to be gone before the test writes its own
            // files and before the write through the link, which must succeed.
            file_size_limit limit(16);
            ASSERT_TRUE(limit.set());
            a.send(0, "write", path_atom(at(name)));
        }
        EXPECT_EQ(box_object::take(), strings{std::string("out4 write s:") + name + " i0"});
        EXPECT_EQ(read_file(at(name)), "old") << "a write cut short leaves the old file";

        // The target lies in another folder than the link, so the checks at the end can tell in
        // which of the two the write worked.
        const std::string target = elsewhere / name;
        write_file(target, "old");
        const std::string link = at((std::string("link-") + name).c_str());
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
        a.send(0, "write", path_atom(link));
        // Discards the report so that it does not turn up in the next round's comparison.
        box_object::take();
        // This looks at the path itself without following it; a rename onto the link would have
        // left a plain file here.
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_NE(read_file(target).find(std::string(200, 'v')), std::string::npos);
    }
    auto names_in = [](const std::string &dir) {
        std::vector<std::string> names;
        for (const auto &e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted before comparing.
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(names_in(folder.path()),
              (std::vector<std::string>{"kept.json", "kept.yaml", "link-kept.json", "link-kept.yaml"}))
        << "nothing left beside them";
    EXPECT_EQ(names_in(elsewhere.path()), (std::vector<std::string>{"kept.json", "kept.yaml"}))
        << "no file of the link's name beside the target";
}

TEST_F(DictFilesTest, write_without_a_name_asks_the_save_dialog)
{
    chosen_dialogs dialog;
    // The dialog object is local, so the interface is set back to null at the end, before the
    // object goes away.
    set_dialog_interface(&dialog);
    char ignored[2048] = "";
    // Turns the folder into the path number that the dialog hands back as the chosen place; the
    // name part is not needed.
    ASSERT_EQ(path_frompathname(folder.path().c_str(), &dialog.path, ignored), 0);
    box_object a("dict", "dict_files_dialog");
    a.send(0, "parse", {S("n"), S(":"), L(3)});
    // The type chosen in the dialog supplies the suffix, so "chosen" with YAML becomes
    // chosen.yaml, while plain.dict already fits its type. The report repeats the selector, write
    // or export. A cancelled dialog reports <unknown> and 0, and its null file name skips the
    // check on disk.
    const struct {
        const char *name;
        const char *type;
        bool cancel;
        const char *selector;
        strings sent;
        const char *written;
    } rows[] = {
        {"chosen", "JSON", false, "write", {"out4 write s:chosen.json i1"}, "chosen.json"},
        {"chosen", "YAML", false, "export", {"out4 export s:chosen.yaml i1"}, "chosen.yaml"},
        {"plain.dict", "DICT", false, "write", {"out4 write s:plain.dict i1"}, "plain.dict"},
        {"never", "JSON", true, "write", {"out4 write s:<unknown> i0"}, nullptr},
    };
    for (const auto &r : rows) {
        dialog.name = r.name;
        fileformat_cstrtofiletype(r.type, &dialog.save_type);
        dialog.cancel = r.cancel;
        // Emptied each round, or the types offered earlier would add up and the comparison below
        // would fail.
        dialog.offered.clear();
        a.send(0, r.selector);
        EXPECT_EQ(box_object::take(), r.sent) << r.name << " " << r.type;
        EXPECT_EQ(dialog.prompt, "Export as file...");
        std::vector<std::string> offered;
        // Type codes are turned back into names to compare them; a code without a name shows as
        // "?".
        for (uint32_t t : dialog.offered) {
            t_symbol *code = nullptr;
            fileformat_filetypetosym(t, &code);
            offered.emplace_back(code ? code->s_name : "?");
        }
        EXPECT_EQ(offered, (std::vector<std::string>{"DICT", "JSON", "YAML"}));
        if (r.written) {
            EXPECT_TRUE(std::filesystem::exists(at(r.written))) << r.written;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(at("never.json")));
    set_dialog_interface(nullptr);
}

TEST_F(DictFilesTest, read_locates_by_suffix_and_readany_as_given)
{
    write_file(at("plain.json"), "{ \"a\" : 1 }");
    // Valid JSON in a file without a suffix, to separate the rule of read from that of readany.
    write_file(at("bare"), "{ \"b\" : 2 }");
    box_object a("dict", "dict_files_r");
    console_capture console;
    a.send(0, "read", {S("plain")});
    EXPECT_EQ(box_object::take(), strings{"out4 read s:plain.json i1"});
    a.send(0, "readany", {S("bare")});
    EXPECT_EQ(box_object::take(), strings{"out4 read s:bare i1"});
    // The file exists, but read looks for a name with a suffix and does not find it.
    a.send(0, "read", {S("bare")});
    EXPECT_EQ(box_object::take(), strings{"out4 read s:bare i0"});
    EXPECT_EQ(console.texts(), strings{"file not found: bare"});
    // The failed read in between has not replaced the remembered file, which is still the one from
    // readany. The expected path is made canonical because the temporary folder may itself be
    // reached through a link.
    a.send(0, "readagain");
    EXPECT_EQ(box_object::take(), strings{"out4 read s:" + std::filesystem::canonical(at("bare")).string() + " i1"})
        << "the remembered file by its full path, no suffix rule";
    box_object fresh("dict", "dict_files_r2");
    fresh.send(0, "readagain");
    EXPECT_EQ(box_object::take(), strings{"out4 read s:<unknown> i0"}) << "the open dialog, cancelled";
}

TEST_F(DictFilesTest, yaml_round_trip_and_a_watched_change)
{
    box_object a("dict", "dict_files_y");
    // Covers an integer, a float, a mixed list and a nested dictionary, so a type lost on the way
    // through YAML would show in the comparison.
    a.send(0, "parse", {S("n"), S(":"), L(3), S("f"), S(":"), F(2.5), S("list"), S(":"), L(1), S("two"),
                        S("sub"), S(":"), S("{"), S("x"), S(":"), S("y"), S("}")});
    a.send(0, "write", path_atom(at("round.yaml")));
    box_object b("dict", "dict_files_y2");
    // Found by bare name through the search path, although it was written by full path.
    b.send(0, "read", {S("round.yaml")});
    box_object::take();
    t_dictionary *wrote = static_cast<t_dictionary *>(object_findregistered(gensym("dictionary"), gensym("dict_files_y")));
    t_dictionary *read = static_cast<t_dictionary *>(object_findregistered(gensym("dictionary"), gensym("dict_files_y2")));
    EXPECT_EQ(json_of(read), json_of(wrote));

    // The watcher's report reads the file again and keeps the watcher.
    write_file(at("round.yaml"), "n: 4\n");
    // Calls the method directly instead of waiting for the file system. Box a has only written
    // this file, so a write must also make it the one to read again.
    object_method(a.get(), gensym("filechanged"), const_cast<char *>("round.yaml"), 0);
    strings sent = box_object::take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "out4 read s:" + std::filesystem::canonical(at("round.yaml")).string() + " i1");
    t_atom_long n = 0;
    dictionary_getlong(wrote, gensym("n"), &n);
    EXPECT_EQ(n, 4);
}

TEST_F(DictFilesTest, a_new_file_by_full_path_is_remembered_in_its_folder)
{
    box_object a("dict", "dict_files_full");
    a.send(0, "set", {S("k"), L(1)});
    std::string full = at("sub/new.json");
    // A folder below the search path, so that a bare new.json would not lead back to it.
    std::filesystem::create_directories(at("sub"));
    a.send(0, "write", path_atom(full));
    EXPECT_EQ(box_object::take(), strings{"out4 write s:new.json i1"});
    a.send(0, "set", {S("k"), L(2)});
    a.send(0, "writeagain");
    EXPECT_EQ(box_object::take(), strings{"out4 write s:new.json i1"});
    // The first write stored 1, so a 2 in the file can come only from writeagain.
    EXPECT_NE(read_file(full).find('2'), std::string::npos) << "written again in its own folder";
}

TEST_F(DictFilesTest, entries_go_to_and_come_from_a_coll)
{
    t_atom name = S("dict_files_coll");
    auto *coll = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("coll"), 1, &name));
    // The first atom is the index and the rest its data, so this is row 3 holding a and b.
    t_atom row[] = {L(3), S("a"), S("b")};
    t_atom rv;
    object_method_typed(coll, gensym("store"), 3, row, &rv);
    box_object a("dict", "dict_files_pull");
    a.send(0, "pull_from_coll", {S("dict_files_coll")});
    t_dictionary *d = static_cast<t_dictionary *>(object_findregistered(gensym("dictionary"), gensym("dict_files_pull")));
    long ac = 0;
    t_atom *av = nullptr;
    // The integer index 3 has become the symbol key "3", as dictionary keys are symbols.
    ASSERT_EQ(dictionary_getatoms(d, gensym("3"), &ac, &av), ERR_NONE);
    EXPECT_EQ(atoms_text_of(ac, av), "s:a s:b");

    box_object named("dict", "dict_files_inner");
    // The word dictionary followed by a registered name stores a dictionary under reg and not two
    // symbols.
    a.send(0, "replace", {S("reg"), S("dictionary"), S("dict_files_inner")});
    a.send(0, "push_to_coll", {S("dict_files_coll")});
    auto &table = coll_tables()[gensym("dict_files_coll")];
    // The stored row with integer index 3 plus two pushed entries make three. The pushed key is
    // the symbol 3, which does not replace the integer row.
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(atom_text_of(table[1].key), "s:3");
    // A nested dictionary arrives in the coll as the bare word, without its contents.
    EXPECT_EQ(atoms_text_of(static_cast<long>(table[2].atoms.size()), table[2].atoms.data()), "s:dictionary");

    console_capture console;
    a.send(0, "pull_from_coll", {S("dict_files_nosuch")});
    EXPECT_EQ(console.texts(), strings{"dict_files_nosuch is not an object reference"});
    // Made without a box_object to own it, so it is freed by hand once the last message has used
    // it.
    object_free(coll);
}

TEST_F(DictFilesTest, file_requests_from_another_thread_run_on_the_main_thread)
{
    sched_driver driver;
    write_file(at("later.json"), "{ \"a\" : 1 }");
    box_object a("dict", "dict_files_later");
    std::thread other([&a] { a.send(0, "read", {S("later")}); });
    // Joined before the check, so an empty result means that the request was queued and not that
    // the thread had yet to run.
    other.join();
    EXPECT_TRUE(box_object::take().empty()) << "deferred";
    // Runs the queued work on this thread, after which the report is there to take.
    driver.advance(10);
    EXPECT_EQ(box_object::take(), strings{"out4 read s:later.json i1"});
}

TEST_F(DictFilesTest, the_suffix_rule)
{
    uint32_t json = 0;
    uint32_t yaml = 0;
    uint32_t text = 0;
    fileformat_cstrtofiletype("JSON", &json);
    fileformat_cstrtofiletype("YAML", &yaml);
    fileformat_cstrtofiletype("TEXT", &text);
    // Type 0 stands for no type chosen: the suffix then decides, and JSON is taken if it is
    // missing or unknown. With a type given, a suffix of another format is kept and the right one
    // added, so JSON with a.yaml gives a.yaml.json.
    const struct {
        uint32_t type;
        const char *name;
        const char *result;
        uint32_t type_after;
    } cases[] = {
        {json, "a.json", "a.json", json},   {json, "a.yaml", "a.yaml.json", json}, {yaml, "a.yml", "a.yml", yaml},
        {yaml, "a.yaml", "a.yaml", yaml},   {yaml, "a", "a.yaml", yaml},           {0, "a.json", "a.json", json},
        {0, "a.yml", "a.yml", yaml},        {0, "a", "a.json", json},              {0, "a.txt", "a.txt.json", json},
        {text, "a.txt", "a.txt", text},
    };
    for (const auto &c : cases) {
        char name[2048];
        // The function edits the name in place and may lengthen it, so it gets a roomy copy. The
        // type is copied as well, being written through its pointer.
        std::snprintf(name, sizeof name, "%s", c.name);
        uint32_t type = c.type;
        dataobj::dictobj_enforce_filesuffix(name, &type);
        EXPECT_STREQ(name, c.result) << c.name;
        EXPECT_EQ(type, c.type_after) << c.name;
    }
}

// Relative names start at the application's folder (the program's) and
// ".." goes up from there, never past the file-system root; what a name
// wrote, the same name reads back. A name that leaves no file in a folder
// that is there writes nothing.
TEST_F(DictFilesTest, relative_names_write_and_read_the_same_file)
{
    namespace fs = std::filesystem;
    const fs::path app = fs::canonical("/proc/self/exe").parent_path();
    // The files land outside the temporary folder, so the process number keeps runs from meeting
    // each other's files.
    const std::string id = "dictrel_" + std::to_string(getpid());
    // A folder "a" in the default folder: "a/../x" must not reach app/x
    // through it, since "a" names a volume.
    fs::create_directory(app / "a");
    std::string past_root;
    // One step up for each folder below the root, and one more after the loop. A program in /x/y
    // gives two steps and then a third, which has nowhere left to go.
    for (const auto &part : app)
        if (part != "/")
            past_root += "../";
    past_root += "../" + id;
    struct row {
        std::string name;
        fs::path file; // where it lands; empty when nothing is written
        std::string written, read, console;
    };
    const row rows[] = {
        {"../" + id, app.parent_path() / (id + ".json"), id + ".json", id + ".json", ""},
        {"../../" + id, app.parent_path().parent_path() / (id + ".json"), id + ".json", id + ".json", ""},
        {"./" + id, app / (id + ".json"), id + ".json", id + ".json", ""},
        // A volume named ".." is none: the plain name in the default folder.
        {"..", app / "...json", "...json", "...json", ""},
        {"a/../" + id, "", "a/../" + id, "a/../" + id, "error -2 writing a/../" + id},
        // The rest is dropped at the root: the root folder, no file in it.
        {past_root, "", past_root, "", "error -21 writing " + past_root},
    };
    box_object writer("dict", "dict_files_rel_w");
    writer.send(0, "set", {S("k"), S(id.c_str())});
    t_dictionary *wrote = static_cast<t_dictionary *>(object_findregistered(gensym("dictionary"), gensym("dict_files_rel_w")));
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // A new reader for each row, so a value read in an earlier row cannot pass for this one.
        box_object reader("dict", "dict_files_rel_r");
        t_dictionary *read = static_cast<t_dictionary *>(object_findregistered(gensym("dictionary"), gensym("dict_files_rel_r")));
        console_capture console;
        writer.send(0, "write", {S(r.name.c_str())});
        EXPECT_EQ(box_object::take(), strings{"out4 write s:" + r.written + (r.file.empty() ? " i0" : " i1")});
        if (!r.file.empty()) {
            EXPECT_TRUE(fs::exists(r.file));
        }
        reader.send(0, "read", {S(r.name.c_str())});
        strings got = box_object::take();
        ASSERT_EQ(got.size(), 1u);
        if (r.file.empty()) {
            // For a failed read the test checks the final 0 and not the name. It also makes sure
            // that the write did not fall back to the program's own folder.
            EXPECT_EQ(got[0].substr(got[0].size() - 2), "i0") << got[0];
            EXPECT_FALSE(fs::exists(app / (id + ".json")));
        } else {
            EXPECT_EQ(got[0], "out4 read s:" + r.read + " i1");
            EXPECT_EQ(json_of(read), json_of(wrote));
            // Removed at once, since the next row uses the same file name in another folder and
            // must not find this one.
            fs::remove(r.file);
        }
        const strings texts = console.texts();
        // Compares just the first line, which belongs to the write; the failed read may post after
        // it.
        EXPECT_EQ(texts.empty() ? "" : texts[0], r.console);
    }
    fs::remove(app / "a");
}

}
