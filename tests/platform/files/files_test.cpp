/*
 * Exercises the layer that turns paths, descriptors and errno values into file references, file
 * facts and engine codes, using real files in a temporary folder. A reference comes from a full
 * path, or from a folder's reference and a name, and the facts are then read from that reference.
 * Many tests reach one item by two routes and require equal answers, comparing paths by symbol
 * pointer. Reading and listing are checked separately, on a descriptor and a plain path.
 */
#include "platform/files/files.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;
using zov_test::temp_folder;
using zov_test::write_file;

namespace {

class PlatformFiles : public testing::Test {
protected:
    // This runs once for the whole suite, while tmp is an ordinary member and so a new folder for
    // each test.
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    temp_folder tmp;
};

TEST_F(PlatformFiles, errno_values_become_engine_codes)
{
    // Most codes are the negated Linux errno. Negating EPERM (1) would give -1, which is the
    // answer for errno 0, and negating ENOTEMPTY (39) would give -39, which platform_files_read
    // returns at the end of a file; both have codes of their own. Errno 0 still gives a failure
    // code, not success.
    const struct {
        int e;
        short code;
    } rows[] = {{ENOENT, -2}, {EACCES, -13}, {EEXIST, -17}, {EROFS, -30}, {EPERM, -5000}, {ENOTEMPTY, -10039},
                {0, -1}};
    for (const auto &r : rows)
        EXPECT_EQ(platform_files_error(r.e), r.code) << r.e;
}

TEST_F(PlatformFiles, references_name_the_same_item)
{
    write_file(tmp / "f.txt", "abc");
    platform_fileref a, b, c;
    ASSERT_EQ(platform_files_ref((tmp / "f.txt").c_str(), true, &a), 0);
    // No folder x exists, and f.txt is not a folder, so the kernel itself would refuse this
    // spelling. It works because "x/.." and the last slash are removed from the text before the
    // disk is asked.
    ASSERT_EQ(platform_files_ref((tmp / "./x/../f.txt/").c_str(), true, &b), 0);
    EXPECT_TRUE(platform_files_same(&a, &b));
    EXPECT_EQ(a.path, b.path);
    fs::create_symlink(tmp / "f.txt", tmp / "link");
    ASSERT_EQ(platform_files_ref((tmp / "link").c_str(), false, &c), 0);
    EXPECT_FALSE(platform_files_same(&a, &c)) << "the link itself";
    platform_catinfo cat;
    ASSERT_EQ(platform_files_catinfo(&c, &cat), 0);
    EXPECT_TRUE(cat.link);
    // The reference is changed in place: c named the link before this call and names the link's
    // target after it.
    ASSERT_EQ(platform_files_resolvelink(&c), 0);
    EXPECT_TRUE(platform_files_same(&a, &c));
    EXPECT_EQ(platform_files_ref((tmp / "absent").c_str(), true, &c), -2);
    // A relative path is refused outright, with the general -1 rather than the -2 of a missing
    // file.
    EXPECT_EQ(platform_files_ref("relative", true, &c), -1);
}

// Spellings of one file's path, normal or not, all name it as its normal
// spelling does.
TEST_F(PlatformFiles, every_spelling_of_a_path_names_the_item_as_its_normal_form)
{
    const std::string base = tmp.path();
    fs::create_directories(base + "/a/b");
    write_file(base + "/a/f.txt", "abc");
    // These three are made from normal spellings and serve as the expected answers for the rest of
    // the test.
    platform_fileref plain, folder, top;
    ASSERT_EQ(platform_files_ref((base + "/a/f.txt").c_str(), true, &plain), 0);
    ASSERT_EQ(platform_files_ref((base + "/a").c_str(), true, &folder), 0);
    ASSERT_EQ(platform_files_ref(base.c_str(), true, &top), 0);
    const char *spellings[] = {"/a/./f.txt", "/a/b/../f.txt", "/a//f.txt", "/./a/f.txt",
                               "/a/f.txt/", "/a/f.txt/.", "/a/b/./../f.txt"};
    for (const char *s : spellings) {
        platform_fileref ref;
        ASSERT_EQ(platform_files_ref((base + s).c_str(), true, &ref), 0) << s;
        // Symbols are unique per string, so equal pointers mean that the stored path is itself in
        // normal form, not just that the same file was found.
        EXPECT_EQ(ref.path, plain.path) << s;
    }
    platform_fileref ref;
    ASSERT_EQ(platform_files_ref((base + "/a/b/..").c_str(), true, &ref), 0);
    EXPECT_EQ(ref.path, folder.path);
    ASSERT_EQ(platform_files_child(&folder, "f.txt", true, &ref), 0);
    EXPECT_EQ(ref.path, plain.path);
    // A child's name may climb: ".." from BASE/a gives BASE. Being reached through a folder does
    // not mean that an item lies inside it.
    ASSERT_EQ(platform_files_child(&folder, "..", true, &ref), 0);
    EXPECT_EQ(ref.path, top.path);
    ASSERT_EQ(platform_files_child(&folder, ".", true, &ref), 0);
    EXPECT_EQ(ref.path, folder.path);
    ASSERT_EQ(platform_files_ref("/", true, &ref), 0);
    EXPECT_STREQ(ref.path->s_name, "/");
    // Climbing above the root stays at the root.
    ASSERT_EQ(platform_files_ref("/..", true, &ref), 0);
    EXPECT_STREQ(ref.path->s_name, "/");
    ASSERT_EQ(platform_files_ref("//", true, &ref), 0);
    EXPECT_STREQ(ref.path->s_name, "/");
}

// A child joined in place answers what the reference of the joined path
// answers: links followed or not, the root, names to normalise, NFD names.
// BASE/a with a file, a folder, links to each and to nothing, and names
// with accents (one of them a folder).
void make_sample_folder(const std::string &base)
{
    fs::create_directories(base + "/a/b");
    write_file(base + "/a/f.txt", "abc");
    write_file(base + "/a/caf\xc3\xa9", "nfc");
    fs::create_symlink(base + "/a/b", base + "/a/link");
    fs::create_symlink(base + "/a/f.txt", base + "/a/to_file");
    // The target is deliberately not created, so following this link has nothing to find.
    fs::create_symlink(base + "/a/gone", base + "/a/dangling");
    fs::create_directories(base + "/a/d\xc3\xa9j\xc3\xa0");
    write_file(base + "/a/d\xc3\xa9j\xc3\xa0/g.txt", "g");
}

TEST_F(PlatformFiles, a_child_is_the_reference_of_the_joined_path)
{
    const std::string base = tmp.path();
    make_sample_folder(base);
    platform_fileref folder, root, accented;
    ASSERT_EQ(platform_files_ref((base + "/a").c_str(), true, &folder), 0);
    ASSERT_EQ(platform_files_ref((base + "/a/d\xc3\xa9j\xc3\xa0").c_str(), true, &accented), 0);
    ASSERT_EQ(platform_files_ref("/", true, &root), 0);
    // The name with "e" and a combining accent (cc 81) is the decomposed spelling of the composed
    // "caf\xc3\xa9" on disk. The table states no expected results; it requires that both routes
    // agree, on failures too.
    const struct {
        const platform_fileref *folder;
        const char *name;
        bool follow;
    } rows[] = {
        {&folder, "f.txt", true},      {&folder, "f.txt", false},     {&folder, "b", true},
        {&folder, "b/", true},         {&folder, "b/../f.txt", true}, {&folder, "./f.txt", true},
        {&folder, "..", true},         {&folder, ".", true},          {&folder, "link", true},
        {&folder, "link", false},      {&folder, "dangling", true},   {&folder, "dangling", false},
        {&folder, "missing", true},    {&folder, "cafe\xcc\x81", true}, {&folder, "caf\xc3\xa9", true},
        {&root, "tmp", true},          {&root, "..", true},           {&accented, "g.txt", true},
        {&folder, "f.txt", true},      {&accented, "..", true},       {&accented, "g.txt", false},
    };
    for (const auto &r : rows) {
        const std::string f = r.folder->path->s_name;
        // The root already ends in a slash, so it is replaced by an empty prefix: "/" and "tmp"
        // give "/tmp", not "//tmp".
        const std::string joined = (f == "/" ? "" : f) + "/" + r.name;
        platform_fileref child{}, whole{};
        const short a = platform_files_child(r.folder, r.name, r.follow, &child);
        const short b = platform_files_ref(joined.c_str(), r.follow, &whole);
        EXPECT_EQ(a, b) << r.name << " follow " << r.follow;
        // After a failure there is no reference to compare, so for a name such as "missing" equal
        // codes are the whole check.
        if (a == 0 && b == 0) {
            EXPECT_EQ(child.path, whole.path) << r.name << " follow " << r.follow;
            EXPECT_TRUE(platform_files_same(&child, &whole)) << r.name;
        }
    }
    platform_fileref out{};
    // An empty name is the exception to the joining rule: "BASE/a/" as a whole path would name the
    // folder itself, but as a child it is refused.
    EXPECT_NE(platform_files_child(&folder, "", true, &out), 0);
    EXPECT_NE(platform_files_child(&folder, nullptr, true, &out), 0);
}

// A folder's listing asks for the entry and its facts at once: the same
// answers as the two calls, plain names from one look at the disk.
TEST_F(PlatformFiles, a_child_with_its_facts_answers_as_the_two_calls)
{
    const std::string base = tmp.path();
    make_sample_folder(base);
    platform_fileref folder, root;
    ASSERT_EQ(platform_files_ref((base + "/a").c_str(), true, &folder), 0);
    ASSERT_EQ(platform_files_ref("/", true, &root), 0);
    const struct {
        const platform_fileref *folder;
        const char *name;
    } rows[] = {
        {&folder, "f.txt"},   {&folder, "b"},        {&folder, "link"}, {&folder, "to_file"},
        {&folder, "dangling"}, {&folder, "missing"}, {&folder, "b/../f.txt"}, {&folder, "cafe\xcc\x81"},
        {&folder, "caf\xc3\xa9"}, {&root, "tmp"}, {&folder, "d\xc3\xa9j\xc3\xa0"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        platform_fileref one{}, two{};
        platform_catinfo cat_one{}, cat_two{};
        // The single call takes no follow flag and has to match the two calls made without
        // following, so "link" and "to_file" answer for the links and not for their targets.
        const short a = platform_files_child_catinfo(r.folder, r.name, &one, &cat_one);
        short b = platform_files_child(r.folder, r.name, false, &two);
        // The facts are asked for after a successful reference alone, so b keeps the first error
        // and can be compared with the single call's code.
        if (b == 0)
            b = platform_files_catinfo(&two, &cat_two);
        ASSERT_EQ(a, b);
        if (a != 0)
            continue;
        EXPECT_EQ(one.path, two.path);
        EXPECT_EQ(one.dev, two.dev);
        EXPECT_EQ(one.ino, two.ino);
        // Both references were zeroed beforehand, so bytes that neither route writes compare
        // equal, and any difference comes from what the calls stored.
        EXPECT_EQ(std::memcmp(one.reserved, two.reserved, sizeof one.reserved), 0);
        EXPECT_EQ(cat_one.folder, cat_two.folder);
        EXPECT_EQ(cat_one.link, cat_two.link);
        EXPECT_EQ(cat_one.size, cat_two.size);
        EXPECT_EQ(cat_one.modified, cat_two.modified);
        EXPECT_EQ(cat_one.created, cat_two.created);
    }
    platform_fileref out{};
    platform_catinfo cat{};
    EXPECT_NE(platform_files_child_catinfo(&folder, "", &out, &cat), 0);
    EXPECT_NE(platform_files_child_catinfo(&folder, nullptr, &out, &cat), 0);
    EXPECT_NE(platform_files_child_catinfo(&folder, "f.txt", &out, nullptr), 0);
}

TEST_F(PlatformFiles, dates_count_from_1904)
{
    write_file(tmp / "f.txt", "abc");
    // utimensat takes the access time first and the modification time second, hence 1000 for
    // accessed and 2000 for modified below.
    struct timespec times[2] = {{1000, 0}, {2000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (tmp / "f.txt").c_str(), times, 0), 0);
    platform_fileref r;
    platform_catinfo cat;
    ASSERT_EQ(platform_files_ref((tmp / "f.txt").c_str(), true, &r), 0);
    ASSERT_EQ(platform_files_catinfo(&r, &cat), 0);
    // The offset is the seconds from the start of 1904 to the start of 1970: 66 years with 17 leap
    // days are 24,107 days, times 86,400 is 2,082,844,800.
    EXPECT_EQ(cat.modified, 2000u + 2082844800u);
    EXPECT_EQ(cat.accessed, 1000u + 2082844800u);
    EXPECT_EQ(cat.size, 3u);
    EXPECT_FALSE(cat.folder);
    // utimensat cannot set a creation time, so its exact value is unknown here and the test asks
    // just that there is one.
    EXPECT_NE(cat.created, 0u);
}

TEST_F(PlatformFiles, reads_stop_at_the_end_with_what_they_got)
{
    write_file(tmp / "f.txt", "abcdef");
    int fd = -1;
    ASSERT_EQ(platform_files_open((tmp / "f.txt").c_str(), 1, &fd), 0);
    char buf[16];
    for (bool nocache : {false, true}) {
        // Each pass has to reposition, because the read before it left the descriptor at the end
        // of the file.
        ASSERT_EQ(platform_files_setpos(fd, 1, 2), 0);
        uint64_t n = 10;
        // The count goes in as the bytes wanted and comes out as the bytes read. From position 2
        // of "abcdef", asking for 10 yields "cdef": n becomes 4 and the position 2 + 4 = 6. The
        // code -39 therefore comes with usable data, and a caller that drops the buffer on a
        // nonzero result loses the file's tail.
        EXPECT_EQ(platform_files_read(fd, buf, &n, nocache), -39);
        EXPECT_EQ(n, 4u) << nocache;
        uint64_t pos = 0;
        platform_files_getpos(fd, &pos);
        EXPECT_EQ(pos, 6u) << "the position moves by what was read";
    }
    EXPECT_EQ(platform_files_close(fd), 0);
    // The code is the one EEXIST maps to in the errno table above.
    EXPECT_EQ(platform_files_create((tmp / "f.txt").c_str(), &fd), -17) << "creation never replaces";
}

TEST_F(PlatformFiles, listings_leave_out_names_that_are_not_utf8)
{
    write_file(tmp / "ok.txt", "");
    // The byte fe cannot occur in UTF-8, but Linux accepts it in a file name, so the file does
    // exist on disk.
    write_file(tmp / std::string("bad\xfe"), "");
    std::vector<std::string> names;
    // Leaving a name out is not an error: the listing still returns 0, so a caller gets no sign
    // that the folder holds more.
    ASSERT_EQ(platform_files_list(tmp.path().c_str(), &names), 0);
    EXPECT_EQ(names, std::vector<std::string>{"ok.txt"});
}

}
