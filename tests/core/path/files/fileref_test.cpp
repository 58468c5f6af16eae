// Whether a file lies in a resource collective: only a collective volume
// marked as one answers yes. A file's type, by suffix and by content.
#include "core/path/collectives/xpcoll.h"
#include "core/path/paths/pathobject.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FileRef : public testing::Test {
protected:
    // The kernel is started once for the suite, because the tests call gensym and make collectives
    // before they look at any file.
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

TEST_F(FileRef, fileisresource_answers_for_the_volume_of_a_resource_collective)
{
    // Both collectives are made with the same arguments, so the flag set below is the one
    // difference the rows can show.
    t_xpcoll *plain = xpcoll_new(gensym("plain.zvf"), 0, nullptr, true);
    t_xpcoll *res = xpcoll_new(gensym("old.zvf"), 0, nullptr, true);
    ASSERT_TRUE(plain && res);
    res->c_resfile = 1;
    struct row {
        short path;
        // Besides the two real volumes, the rows ask about -1, 0 and a number five above the
        // marked volume. Each of these must answer 0.
        short expected;
    } rows[] = {{xpcoll_getvol(res), 1}, {xpcoll_getvol(plain), 0}, {-1, 0}, {0, 0}, {short(xpcoll_getvol(res) + 5), 0}};
    for (const row &r : rows)
        EXPECT_EQ(path_fileisresource("a.zovpat", r.path), r.expected) << r.path;
    // The mark is taken off again before the collective is freed, so xpcoll_free meets it
    // unmarked.
    res->c_resfile = 0;
    xpcoll_free(res);
    xpcoll_free(plain);
}

TEST_F(FileRef, the_package_test_also_types_a_file_by_its_content)
{
    zov_test::temp_folder tmp;
    zov_test::write_file(tmp / "text.pat", "max v2;\n#N vpatcher;\n");
    // The length is given because the second byte is zero: built from the bare literal, the string
    // would end after one byte.
    zov_test::write_file(tmp / "old.pat", std::string("\x02\x00rest of it", 11));
    zov_test::write_file(tmp / "photo", std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10));
    zov_test::write_file(tmp / "notes.txt", "words");
    const short folder = zov_test::folder_id(tmp.path());
    const struct {
        const char *name;
        bool pkgtest;
        const char *type;
    } rows[] = {
        {"text.pat", true, "TEXT"}, {"text.pat", false, "zovb"}, // ".pat" is binary or text
        {"old.pat", true, "zovb"},  {"photo", true, "JPEG"},
        {"photo", false, ""},       {"notes.txt", false, "TEXT"},
    };
    for (const auto &r : rows) {
        t_fileref ref{};
        ASSERT_EQ(fileref_frompath(&ref, folder, r.name), 0) << r.name;
        // The photo has no suffix, so only its bytes can type it: JPEG with the package test and 0
        // without. The .pat rows show the other use, where the content overrides the type that the
        // suffix alone gives.
        const uint32_t t = fileref_getfiletype(&ref, r.pkgtest);
        // A type code holds four characters, highest byte first. For 0x54455854 the shifts by 24,
        // 16, 8 and 0 give T, E, X and T. A code of 0 skips the loop and leaves the empty string
        // that the untyped row expects.
        char text[5] = "";
        for (int i = 0; i < 4 && t; ++i)
            text[i] = static_cast<char>(t >> (24 - 8 * i));
        EXPECT_STREQ(text, r.type) << r.name << (r.pkgtest ? " with" : " without") << " the package test";
    }
}

} // namespace
