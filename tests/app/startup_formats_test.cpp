/*
 * Runs start-up text files and sends messages to the object bound to the symbol zov, then asks the
 * file format, file kind and file search functions what was recorded. Set-up runs once for the
 * suite, and the teardown after each test resets only the search path and slow searching. Formats,
 * kinds and sniffers added by one test are not removed here, so a new test needs suffixes, type
 * codes and kind names that no other test uses.
 */
#include "app/startup_formats.h"

#include "app/object/zov_object.h"
#include "core/path/files/fileformat.h"
#include "core/path/files/locatefile.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/log_files.h"
#include "support/search_path.h"
#include "zov/dispatch.h"
#include "zov/external.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using zov_test::type_code;

using zov_test::L;
using zov_test::S;

// Where several suffixes share a type, the one recorded first is returned, as .zovpat is for JSON
// even after the formats file has run.
std::string first_suffix(uint32_t type)
{
    return fileformat_typetofirstsuffix(type, nullptr)->s_name;
}

class startup_formats_test : public testing::Test {
protected:
    // The kernel is set up before m_obj_init, and send relies on an object being bound to zov by
    // the time the first test runs.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        m_obj_init();
    }
    // Runs even when an ASSERT has ended a test early, so slow searching can't stay switched on
    // for the next one.
    void TearDown() override
    {
        zov_test::search_path_set({});
        locatefile_setslowbutcomplete(0);
    }
    // Delivers a message directly to the object, without a file. The arguments are taken by value,
    // which gives the call a writable array that lives until it returns; the message's result is
    // dropped.
    static void send(const char *selector, std::vector<t_atom> args = {})
    {
        object_method_typed(gensym("zov")->s_thing, gensym(selector), static_cast<long>(args.size()), args.data(),
                            nullptr);
    }
};

TEST_F(startup_formats_test, the_start_up_file_gives_every_type_looked_up_by_type_a_suffix)
{
    const char *source = std::getenv("ZOV_TEST_SOURCE_DIR");
    // Needed before the next line, where building a std::string from a null pointer would be
    // undefined.
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(zov_startup_runfile(zov_startup_formats_filename, zov_test::folder_id(std::string(source) + "/app/init")), 0);

    uint32_t types[TYPELIST_MAXTYPES];
    short n = 0;
    typelist_make(types, 0x7f, &n);
    // Keeps the loop below from passing merely because the list came back short or empty.
    ASSERT_GT(n, 10);
    for (short i = 0; i < n; ++i) {
        // Room for the four characters of a type code and the closing zero.
        char text[5];
        fileformat_typetostring(types[i], text);
        EXPECT_NE(first_suffix(types[i]), "") << text;
    }
    // These types are checked by name as well, so the test doesn't depend on the list above
    // containing them.
    for (const char *media : {"YAML", "AIFF", "WAVE", "NxTS", "Midi", "GIFf", "JPEG", "PNG", "PDF", "MooV", "DATA"})
        EXPECT_NE(first_suffix(type_code(media)), "") << media;
    EXPECT_EQ(first_suffix(type_code("JSON")), ".zovpat") << "the built-in row stays first";
    uint32_t t = 0;
    EXPECT_EQ(fileformat_type("song.yml", &t), 1);
    EXPECT_EQ(t, type_code("YAML"));
    EXPECT_EQ(fileformat_type("icon.svg", &t), 1);
    EXPECT_EQ(t, type_code("svg")) << "the type the drawing cache looks icons up by";
}

TEST_F(startup_formats_test, a_start_up_file_that_cannot_be_read_runs_nothing)
{
    zov_test::temp_folder tmp;
    // An absent file and a null name both give -1, unlike a file that was read, which gives 0.
    EXPECT_EQ(zov_startup_runfile("absent.txt", zov_test::folder_id(tmp.path())), -1);
    EXPECT_EQ(zov_startup_runfile(nullptr, zov_test::folder_id(tmp.path())), -1);
    // A line is a message to zov: suffix, type, flags, description and kind, closed by a
    // semicolon. The remark after it must not make the run fail.
    zov_test::write_file(tmp / "lines.txt", "zov fileformat .zqline ZQLN 0 \"Line file\" zqlines;\n"
                                            "// a remark the application object is given;\n");
    zov_test::console_capture console;
    EXPECT_EQ(zov_startup_runfile("lines.txt", zov_test::folder_id(tmp.path())), 0);
    EXPECT_EQ(first_suffix(type_code("ZQLN")), ".zqline");
    t_symbol *kind = nullptr;
    EXPECT_EQ(filekind_getname_fromfilename("x.zqline", 0, &kind), 0);
    EXPECT_STREQ(kind->s_name, "zqlines");
}

TEST_F(startup_formats_test, startupfile_runs_a_formats_file_through_the_loader)
{
    zov_test::temp_folder tmp;
    zov_test::write_file(tmp / "formats.txt", "zov fileformat .zqsf ZQSF 0 \"Start file\" zqstart;\n");
    // The same sort of line must have the same effect by this route as through
    // zov_startup_runfile.
    EXPECT_EQ(startupfile("formats.txt", zov_test::folder_id(tmp.path()), type_code("TEXT")), 0);
    EXPECT_EQ(first_suffix(type_code("ZQSF")), ".zqsf");
    t_symbol *kind = nullptr;
    EXPECT_EQ(filekind_getname_fromfilename("x.zqsf", 0, &kind), 0);
    EXPECT_STREQ(kind->s_name, "zqstart");
}

TEST_F(startup_formats_test, fileformat_message_takes_flags_description_and_kinds)
{
    // Four forms of the message: complete, without flags and kinds, without a type, and with a
    // number where the type belongs. The last two record nothing, so their suffixes later give
    // type 0.
    send("fileformat", {S(".zqm1"), S("ZQM1"), L(1), S("First"), S("zqkind1"), S("zqkind2")});
    send("fileformat", {S(".zqm2"), S("ZQM2")});
    send("fileformat", {S(".zqm3")});
    send("fileformat", {S(".zqm4"), L(4)});
    EXPECT_EQ(first_suffix(type_code("ZQM1")), ".zqm1");
    EXPECT_EQ(fileformat_subok(gensym(".zqm1")), 0) << "flag 1: never added";
    EXPECT_STREQ(fileformat_suffixtodesc(gensym(".zqm1"))->s_name, "First");
    EXPECT_EQ(first_suffix(type_code("ZQM2")), ".zqm2");
    // Without flags the suffix may be added, in contrast to .zqm1 above.
    EXPECT_EQ(fileformat_subok(gensym(".zqm2")), 1);
    EXPECT_EQ(fileformat_suffixtotype(gensym(".zqm3")), 0u);
    EXPECT_EQ(fileformat_suffixtotype(gensym(".zqm4")), 0u);
    t_symbol *kind = nullptr;
    // The first kind named is the one the suffix and type lead back to; zqkind2 only lists the
    // pair.
    EXPECT_EQ(filekind_suffixtokindname(gensym(".zqm1"), gensym("ZQM1"), &kind), 0);
    EXPECT_STREQ(kind->s_name, "zqkind1");
    long count = 0, found = 0;
    uint32_t *types = nullptr;
    ASSERT_EQ(filekind_getfiletypes(gensym("zqkind2"), &count, &types, &found), 0);
    EXPECT_EQ(count, 1) << "the further kind lists the pair too";
    // The array of types belongs to the caller.
    sysmem_freeptr(types);
}

TEST_F(startup_formats_test, sniffer_kind_and_listing_messages)
{
    zov_test::temp_folder tmp;
    zov_test::write_file(tmp / "magic", "ZQMAGIC and more");
    // After the type come the bytes expected at the start of a file. "ZQMAGIC" fits: Z and Q are
    // equal, the asterisk lets M pass, and the fourth, given as a number, is A.
    send("definesniffer", {S("ZQSN"), S("Z"), S("Q"), S("*"), L('A')});
    send("definekind", {S("zqparent")});
    send("definekind", {S("zqchild"), S("@parent"), S("zqparent"), S("@showextension"), S("maybe")});
    uint32_t t = 0, wanted = type_code("ZQSN");
    // Only the one wanted type is offered. As t starts at 0, finding the code there shows that the
    // sniffer set it.
    EXPECT_EQ(fileformat_sniff("magic", zov_test::folder_id(tmp.path()), &t, &wanted, 1), 1);
    EXPECT_EQ(t, wanted);

    // Capturing starts after the definitions, so the texts come from the two listing messages.
    zov_test::console_capture console;
    send("formats");
    send("dumpkinds");
    std::vector<std::string> texts = console.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), ".txt -> TEXT, flags 0, ambiguous 0"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "current kind mappings:"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), " suff_.zvf/type_zv@c -> collective"), texts.end());
    // Cleared so that the last check sees only what showdoc posts.
    console.clear();
    send("showdoc", {S("/some/where/ref.html")});
    EXPECT_TRUE(console.texts().empty());
}

TEST_F(startup_formats_test, useslowbutcompletesearching_switches_slow_searching)
{
    // The switch is read back after each message, so both directions are shown to work.
    send("useslowbutcompletesearching", {L(1)});
    EXPECT_EQ(locatefile_getslowbutcomplete(), 1);
    send("useslowbutcompletesearching", {L(0)});
    EXPECT_EQ(locatefile_getslowbutcomplete(), 0);
}

}
