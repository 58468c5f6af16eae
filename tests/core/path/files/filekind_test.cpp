/*
 * Checks how files are sorted into named kinds. A kind collects pairs of suffix and type, and a
 * lookup first finds the type of a file, then the kind that holds the pair. A child kind can take
 * over the files of its parent when they lie under a folder of a given name. Kinds come from
 * built-in rows, from direct registration and from definitions made of attribute atoms. The suite
 * starts the kernel once, so the tests choose kind names and suffixes starting with "zq" to keep
 * apart from the built-in ones.
 */
#include "core/path/files/fileformat.h"

#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/log_files.h"
#include "zov/attr.h"
#include "zov/path.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using zov_test::L;
using zov_test::S;

// The vector is taken by value so that data() gives a writable pointer. The first atom is the
// kind's name and the rest are attributes with their values.
void define(std::vector<t_atom> args)
{
    filekind_define(nullptr, nullptr, static_cast<long>(args.size()), args.data());
}

// The symbol is read even after an error, because a failed lookup still has to supply a general
// name such as "file" or "folder". The mark shows that an error came with it.
std::string kind_of(const char *name, short path)
{
    t_symbol *s = nullptr;
    long err = filekind_getname(name, path, &s);
    return std::string(s->s_name) + (err ? " (-1)" : "");
}

class filekind_test : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

TEST_F(filekind_test, built_in_rows_make_the_kinds_and_the_first_kind_keeps_a_pair)
{
    t_symbol *name = nullptr;
    EXPECT_EQ(filekind_suffixtokindname(gensym(".pat"), gensym("TEXT"), &name), 0);
    EXPECT_STREQ(name->s_name, "patcher");
    // Adding the pair to a second kind is allowed and shows up in that kind's list, but looking up
    // the pair keeps giving the kind that had it first.
    filekind_add(gensym("zqother"), gensym(".pat"), gensym("TEXT"));
    EXPECT_EQ(filekind_suffixtokindname(gensym(".pat"), gensym("TEXT"), &name), 0);
    EXPECT_STREQ(name->s_name, "patcher");
    long count = 0, found = 0;
    uint32_t *types = nullptr;
    ASSERT_EQ(filekind_getfiletypes(gensym("zqother"), &count, &types, &found), 0);
    EXPECT_EQ(count, 1) << "both kinds list the pair";
    EXPECT_EQ(found, 1);
    EXPECT_EQ(types[0], 0x54455854u);
    // The array is allocated by the call and belongs to the caller, so each successful call needs
    // its own release.
    sysmem_freeptr(types);
    ASSERT_EQ(filekind_getfiletypes(gensym("patcher"), &count, &types, &found), 0);
    EXPECT_EQ(count, 4) << ".pat zovb, .zvb zovb, .pat TEXT, .zovpat JSON";
    sysmem_freeptr(types);
    EXPECT_EQ(filekind_getfiletypes(gensym("zqnothing"), &count, &types, &found), -1);
    EXPECT_EQ(filekind_suffixtokindname(gensym(".nope"), gensym("TEXT"), &name), -1);
    EXPECT_STREQ(name->s_name, "");

    EXPECT_STREQ(filekind_geticonfileforname(gensym("object"))->s_name, "object_icon.png");
    EXPECT_EQ(filekind_geticonfileforname(gensym("zqnothing")), nullptr);

    long n = 0;
    t_symbol **names = nullptr;
    filekind_getnames(&n, &names);
    std::vector<std::string> all(n);
    for (long i = 0; i < n; ++i)
        all[i] = names[i]->s_name;
    // The names were copied out first. Just the array is released, not the symbols in it.
    sysmem_freeptr(names);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    for (const char *k : {"textfile", "object", "application", "patcher", "collective", "helpfile", "stringsfile",
                          "zovfordova", "zovsnapshot"})
        EXPECT_NE(std::find(all.begin(), all.end(), k), all.end()) << k;
}

TEST_F(filekind_test, kinds_from_file_names)
{
    struct row {
        const char *name;
        const char *type;
        long result;
        const char *kind;
    };
    // An empty type is passed as 0. "noext" shows the type deciding when there is no suffix; with
    // neither to go on, the kind is "file" and the result -1.
    const row rows[] = {
        {"a.zovpat", "", 0, "patcher"},   {"a.zovhelp", "", 0, "helpfile"}, {"a.pat", "", 0, "patcher"},
        {"noext", "JSON", 0, "patcher"},  {"a.unknown", "", -1, "file"},   {"noext", "", -1, "file"},
        {"a.zovpat", "TEXT", 0, "patcher"}, // the suffix's type wins over the one passed
        {"a.PAT", "", -1, ""},              // the suffix as written keys the pair
    };
    for (const row &r : rows) {
        uint32_t type = 0;
        if (*r.type)
            fileformat_cstrtofiletype(r.type, &type);
        t_symbol *kind = nullptr;
        EXPECT_EQ(filekind_getname_fromfilename(r.name, type, &kind), r.result) << r.name;
        EXPECT_STREQ(kind->s_name, r.kind) << r.name;
    }
}

TEST_F(filekind_test, a_child_kind_claims_files_up_to_four_folders_deep)
{
    // The parent has to exist before the child is defined, since a parent name that matches no
    // kind is ignored.
    filekind_add(gensym("zqsource"), gensym(".zqs"), gensym("ZQS "));
    define({S("zqcode"), S("@parent"), S("zqsource"), S("@folder"), S("code")});
    // Gives the suffix its type, the other half of the pair that leads from a file to its kind.
    fileformat_add(gensym(".zqs"), gensym("ZQS "), 0, nullptr, gensym(""));
    zov_test::temp_folder tmp;
    zov_test::write_file(tmp / "code/a/b/c/x.zqs", "x");
    zov_test::write_file(tmp / "code/a/b/c/d/x.zqs", "x");
    zov_test::write_file(tmp / "code/x.zqs", "x");
    zov_test::write_file(tmp / "other/x.zqs", "x");
    zov_test::write_file(tmp / "notes.unknownsuffix", "words");
    std::filesystem::create_directories(tmp / "dir");
    // Counting up from the file, c, b, a and code are four folders, so "code" is still within
    // reach. One level deeper, at d, it is the fifth and the parent kind keeps the file.
    EXPECT_EQ(kind_of("x.zqs", zov_test::folder_id(tmp / "code/a/b/c")), "zqcode");
    EXPECT_EQ(kind_of("x.zqs", zov_test::folder_id(tmp / "code/a/b/c/d")), "zqsource");
    EXPECT_EQ(kind_of("x.zqs", zov_test::folder_id(tmp / "code")), "zqcode");
    EXPECT_EQ(kind_of("x.zqs", zov_test::folder_id(tmp / "other")), "zqsource");
    EXPECT_EQ(kind_of("notes.unknownsuffix", zov_test::folder_id(tmp.path())), "file (-1)");
    EXPECT_EQ(kind_of("dir", zov_test::folder_id(tmp.path())), "folder (-1)");
}

TEST_F(filekind_test, a_type_shorter_than_four_characters_still_names_its_files_kind)
{
    // Start-up rows spell short codes as they are ("PNG", "svg").
    fileformat_add(gensym(".zq3"), gensym("ZQ3"), 0, gensym("Short type"), gensym("zqshort"));
    zov_test::temp_folder tmp;
    zov_test::write_file(tmp / "x.zq3", "x");
    EXPECT_EQ(kind_of("x.zq3", zov_test::folder_id(tmp.path())), "zqshort");
    t_symbol *name = nullptr;
    // The code was registered as three characters and is asked for with its padding; both must
    // lead to the same pair.
    EXPECT_EQ(filekind_suffixtokindname(gensym(".zq3"), gensym("ZQ3 "), &name), 0);
    EXPECT_EQ(name, gensym("zqshort"));
}

TEST_F(filekind_test, definekind_sets_parent_flag_and_folder)
{
    filekind_add(gensym("zqp1"), gensym(".zq1"), gensym("ZQ1 "));
    filekind_add(gensym("zqp2"), gensym(".zq2"), gensym("ZQ2 "));
    fileformat_add(gensym(".zq1"), gensym("ZQ1 "), 0, nullptr, gensym(""));
    zov_test::temp_folder tmp;
    zov_test::write_file(tmp / "lib/x.zq1", "x");
    short lib = zov_test::folder_id(tmp / "lib");

    // The file matches the parent's suffix and lies directly in "lib", so the child claims it.
    define({S("zqchild"), S("@parent"), S("zqp1"), S("@folder"), S("lib"), S("@showextension"), L(1)});
    EXPECT_EQ(kind_of("x.zq1", lib), "zqchild");
    // A new parent takes the child from the old one.
    define({S("zqchild"), S("@parent"), S("zqp2")});
    // The child now belongs to zqp2, so the pair of zqp1 falls back to its own kind even inside
    // "lib".
    EXPECT_EQ(kind_of("x.zq1", lib), "zqp1");
    // A parent that names no kind is ignored.
    define({S("zqchild"), S("@parent"), S("zqnosuchkind")});
    t_object *child = nullptr;
    zov_test::write_file(tmp / "lib/y.zq2", "x");
    fileformat_add(gensym(".zq2"), gensym("ZQ2 "), 0, nullptr, gensym(""));
    ASSERT_EQ(filekind_getobj("y.zq2", lib, &child), 0);
    EXPECT_STREQ(object_attr_getsym(child, gensym("name"))->s_name, "zqchild");
    EXPECT_STREQ(object_attr_getsym(child, gensym("parent"))->s_name, "zqp2");
    // The later definitions didn't mention the folder or the extension flag. Defining a kind again
    // changes the attributes given and keeps the others.
    EXPECT_STREQ(object_attr_getsym(child, gensym("definedfoldername"))->s_name, "lib");
    EXPECT_EQ(object_attr_getlong(child, gensym("showextension")), 1);
    EXPECT_EQ(object_attr_getlong(child, gensym("definedpath")), 0) << "no application folder of that name";
    std::vector<t_atom> icon = {S("mine.png")};
    object_attr_setvalueof(child, gensym("iconfile"), 1, icon.data());
    EXPECT_STREQ(filekind_geticonfileforname(gensym("zqchild"))->s_name, "mine.png");

    zov_test::console_capture console;
    // The flag was 1 before this. Text that is no number posts a message and sets it to 0 instead
    // of leaving it.
    define({S("zqchild"), S("@showextension"), S("yes")});
    EXPECT_EQ(object_attr_getlong(child, gensym("showextension")), 0);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"yes: bad number"});
    // Digits given as a symbol are read as a number, and a value other than 0 is stored as 1.
    define({S("zqchild"), S("@showextension"), S("7")});
    EXPECT_EQ(object_attr_getlong(child, gensym("showextension")), 1);
    define({S("zqchild"), S("@showextension"), L(0)});
    EXPECT_EQ(object_attr_getlong(child, gensym("showextension")), 0);
    // No atoms at all and a blank name are both accepted as input; the test asks no more than that
    // the calls return.
    define({});
    define({S("")});
}

TEST_F(filekind_test, dumpkinds_lists_every_pair)
{
    zov_test::console_capture console;
    filekind_dump();
    std::vector<std::string> t = console.texts();
    // Stops the test on an empty list, since the next line reads its first element.
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t[0], "current kind mappings:");
    // The whole line has to match, with its leading space, so these also fix the format of the
    // dump.
    EXPECT_NE(std::find(t.begin(), t.end(), " suff_.txt/type_TEXT -> textfile"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), " suff_.zovpat/type_JSON -> patcher"), t.end());
}

}
