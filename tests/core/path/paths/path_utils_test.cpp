#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/search_path.h"
#include "zov/path.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class PathUtils : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

TEST_F(PathUtils, separators_and_relative_names)
{
    const struct {
        const char *name;
        short result;
        char flag;
    } seps[] = {
        {"abc", 0, 0}, {"a/b", 1, 0}, {"/a", 1, 1}, {"Disk:b", 1, 1}, {"a\\b", 1, 1}, {":a", 1, 1}, {"./a", 1, 1},
        {nullptr, 0, 0},
    };
    for (const auto &s : seps) {
        char flag = 9;
        EXPECT_EQ(path_namehasseparators(s.name, &flag), s.result) << (s.name ? s.name : "null");
        EXPECT_EQ(flag, s.flag) << (s.name ? s.name : "null");
    }
    const struct {
        const char *name;
        short result;
        short prefix;
    } rel[] = {{":a", 1, 1}, {"./a", 1, 2}, {".\\a", 1, 2}, {"../a", 0, 0}, {"a", 0, 0}, {nullptr, 0, 0}};
    for (const auto &r : rel) {
        short prefix = 9;
        EXPECT_EQ(path_nameisrelative(r.name, &prefix), r.result) << (r.name ? r.name : "null");
        EXPECT_EQ(prefix, r.prefix) << (r.name ? r.name : "null");
    }
    const struct {
        const char *in;
        long style;
        const char *out;
    } finals[] = {
        {"Disk:/", pathstyle_slash, "Disk:/"}, {"a:", pathstyle_slash, "a:"},
        {"Disk:/x", pathstyle_slash, "Disk:/x/"}, {"Disk:/x", pathstyle_backslash, "Disk:/x\\"},
        {"Disk:/x", pathstyle_colon, "Disk:/x:"},
    };
    for (const auto &f : finals) {
        char buf[MAX_PATH_CHARS];
        std::strcpy(buf, f.in);
        path_finalseparator(buf, f.style);
        EXPECT_STREQ(buf, f.out) << f.in << " " << f.style;
    }
    char name[MAX_PATH_CHARS];
    path_namefrompathname("Disk:/a/b.txt", name);
    EXPECT_STREQ(name, "b.txt");
    path_namefrompathname("/x", name);
    EXPECT_STREQ(name, "/x") << "no separator after the first character";
}

TEST_F(PathUtils, splits_and_last_names)
{
    const struct {
        const char *in;
        const char *folder;
        const char *file;
        const char *last;
    } rows[] = {
        {"Volume:/a/b.txt", "Volume:/a", "b.txt", "b.txt"},
        {"a/b/", "a", "b", "b"},
        {"b.txt", "b.txt", "", "b.txt"},
        {"/x", "", "x", "x"},
        {"", "", "", ""},
    };
    for (const auto &r : rows) {
        char folder[MAX_PATH_CHARS] = "?", file[MAX_PATH_CHARS] = "?", last[MAX_PATH_CHARS] = "?";
        path_splitnames(r.in, folder, file);
        path_lastname(r.in, last);
        EXPECT_STREQ(folder, r.folder) << r.in;
        EXPECT_STREQ(file, r.file) << r.in;
        EXPECT_STREQ(last, r.last) << r.in;
    }
}

TEST_F(PathUtils, styles_and_separators)
{
    const struct {
        const char *in;
        long style;
        char sep;
    } rows[] = {
        {"a/b:c", pathstyle_slash, '/'}, {"Disk:/a", pathstyle_slash, '/'}, {"C:\\a", pathstyle_backslash, ':'},
        {"Disk:a", pathstyle_colon, ':'}, {"abc", -1, 0},           {"a\\b", -1, '\\'},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(path_getstyle(r.in), r.style) << r.in;
        EXPECT_EQ(path_getseparator(r.in), r.sep) << r.in;
    }
}

TEST_F(PathUtils, normalize_keeps_the_first_component_and_the_root)
{
    const struct {
        const char *in;
        char sep;
        const char *out;
    } rows[] = {
        {"HD:/a/b/../c", '/', "HD:/a/c"},
        {"HD:/a/./b", '/', "HD:/a/b"},
        {"HD:/../x", '/', "HD:/"},
        {"HD:/a/..", '/', "HD:/"},
        {"/a/../b", '/', "/b"},
        {"/a/./b", '/', "/a/b"},
        {"/../x", '/', "/"},
        {"./a/../b", '/', "./b"},
        {"Disk:a:..:b", ':', "Disk:b"},
        {"/a//b/./c", '/', "/a/b/c"},
        {"/a/b", '/', "/a/b"}, // nothing to do
        {"a.b/..c", '/', "a.b/..c"},
    };
    for (const auto &r : rows) {
        char buf[MAX_PATH_CHARS];
        std::strcpy(buf, r.in);
        path_normalize(buf, r.sep);
        EXPECT_STREQ(buf, r.out) << r.in;
    }
}

TEST_F(PathUtils, plug_names_round_trip)
{
    const char *names[] = {"a/b:c\\d", "plain", "x&#y"};
    for (const char *n : names) {
        char safe[MAX_PATH_CHARS], back[MAX_PATH_CHARS];
        path_sanitizeplugname(n, safe);
        EXPECT_EQ(std::strpbrk(safe, "/:\\"), nullptr) << n;
        path_desanitizeplugname(safe, back);
        EXPECT_STREQ(back, n);
    }
    char out[MAX_PATH_CHARS];
    path_sanitizeplugname("a/b", out);
    EXPECT_STREQ(out, "a&#47;b");
    path_desanitizeplugname("&#65;&#66", out);
    EXPECT_STREQ(out, "AB");
    path_desanitizeplugname("&#x;", out);
    EXPECT_STREQ(out, "&#x;");
    path_sanitizeplugname(nullptr, out);
    EXPECT_STREQ(out, "");
}

TEST_F(PathUtils, platform_paths_and_urls)
{
    zov_test::temp_folder tmp;
    zov_test::write_file(tmp / "my file.html", "<p/>");
    short id = zov_test::folder_id(tmp.path());
    char out[MAX_PATH_CHARS];
    ASSERT_EQ(path_toabsolutesystempath(id, "new.txt", out), 0);
    EXPECT_EQ(std::string(out), tmp / "new.txt") << "the boot volume is the root itself";
    ASSERT_EQ(path_toabsoluteplatformpath(id, "my file.html", out, 0), 0);
    EXPECT_EQ(std::string(out), tmp / "my file.html");
    EXPECT_EQ(path_toabsoluteplatformpath(id, "absent", out, 0), -1);
    EXPECT_EQ(path_toabsoluteplatformpath(id, "absent", out, 1), 0);

    zov_test::search_path_set({tmp.path()});
    ASSERT_EQ(path_tourl("my file.html#top", out), 0);
    EXPECT_EQ(std::string(out), "file://" + tmp.path() + "/my%20file.html#top");
    EXPECT_EQ(path_tourl("missing.html", out), -1);

    zov_test::console_capture console;
    path_printlist(path_searchlist);
    path_printnamed("nothing");
    EXPECT_EQ(console.texts(), (std::vector<std::string>{" " + zov_test::disk(tmp.path()), " <no named path>"}));
    t_handle h = path_tobuffer(path_searchlist);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::string(*h, static_cast<size_t>(sysmem_handlesize(h))), zov_test::disk(tmp.path()) + "\n" + '\0');
    sysmem_freehandle(h);
    zov_test::search_path_set({});
}

}
