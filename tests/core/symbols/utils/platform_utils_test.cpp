/*
 * Runs the platform helpers against the real file system and the real standard streams. The
 * capture tests point TMPDIR at a temp_folder, write through stdio and raw descriptors, and check
 * both the text handed back and that no capture file is left. The file and folder tests mostly go
 * through tables: build a tree, make one call, then compare the result and the whole tree, so that
 * side effects show too. The last tests cover bundle paths, the version text bound to a symbol,
 * and device codes. Reports made by the calls are collected with console_capture and log_session.
 */
#include "core/symbols/utils/platform_utils.h"

#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

using zov_test::console_capture;
using zov_test::console_row;
using zov_test::file_exists;
using zov_test::file_tree;
using zov_test::folder_entries;
using zov_test::log_line;
using zov_test::log_session;
using zov_test::read_file;
using zov_test::scoped_env;
using zov_test::temp_folder;
using zov_test::write_file;

namespace fs = std::filesystem;

namespace {

// Packs four characters with the first in the highest byte, so "nagg" gives 0x6e616767. The cast
// to uint8_t keeps a character with its top bit set from spreading into the other bytes, and the
// array type admits only literals of four characters and their terminator.
constexpr uint32_t fourcc(const char (&c)[5])
{
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 | uint8_t(c[3]);
}

// Writes to the descriptor past stdio's buffer, as a library with its own output path would, so
// the tests show that the capture works on descriptors and not just on the stdio streams.
void write_raw(int fd, const char *text)
{
    ASSERT_EQ(write(fd, text, std::strlen(text)), static_cast<ssize_t>(std::strlen(text)));
}

// ---- output capture

TEST(redirect, captured_standard_error_is_posted_line_by_line)
{
    object ob{};
    struct row {
        long kind;
        long posted_kind;
        std::vector<std::string> texts;
    };
    // Kind 0 posts errors and 1 warnings; other values, even negative ones, post plainly. Error
    // texts are expected with a leading space.
    const row rows[] = {
        {0, POST_KIND_ERROR, {" first", " second", " third"}},
        {1, POST_KIND_WARNING, {"first", "second", "third"}},
        {2, POST_KIND_POST, {"first", "second", "third"}},
        {-5, POST_KIND_POST, {"first", "second", "third"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.kind);
        temp_folder tmp;
        scoped_env env("TMPDIR", tmp.path().c_str());
        t_redirect *cap = redirect_open(REDIRECT_STDERR);
        ASSERT_NE(cap, nullptr);
        std::fprintf(stderr, "first\r\n");
        // Carriage returns are dropped even inside a line, so "sec\rond" is posted as "second",
        // and the empty lines are left out. The "third" that follows has no line end and must
        // still be posted.
        write_raw(2, "sec\rond\r\n\r\n\n");
        std::fputs("third", stderr);
        // Opened after the output is written, so the rows compared below come from closing the
        // capture alone.
        console_capture console;
        redirect_close_and_post(cap, &ob, r.kind);
        std::vector<console_row> expected;
        for (const std::string &t : r.texts)
            expected.push_back({r.posted_kind, 7, &ob, "", t});
        EXPECT_EQ(console.rows(), expected);
        EXPECT_EQ(folder_entries(tmp.path()), std::vector<std::string>{});
    }
}

TEST(redirect, captures_standard_output_into_a_handle_and_restores_it)
{
    temp_folder tmp;
    scoped_env env("TMPDIR", tmp.path().c_str());
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    // Empties the stdio buffer while descriptor 1 is still the real output; otherwise earlier text
    // would end up in the pipe and spoil the comparison.
    std::fflush(stdout);
    int original = dup(1);
    ASSERT_GE(original, 0);
    ASSERT_EQ(dup2(pipefd[1], 1), 0 + 1);

    // Without a line end this text can still be in the stdio buffer when the capture opens. It is
    // expected in the pipe and not in the handle, so opening has to flush first.
    std::printf("before ");
    t_redirect *cap = redirect_open(REDIRECT_STDOUT);
    ASSERT_NE(cap, nullptr);
    // While the capture is open its file is the only entry in the folder, and its name begins with
    // ".out".
    std::vector<std::string> names = folder_entries(tmp.path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind(".out", 0), 0u) << names[0];
    write_raw(1, "raw\n");
    // This line may still be buffered at closing, so redirect_close has to flush it into the
    // capture before it restores descriptor 1.
    std::printf("out %d\n", 5);
    t_handle text = nullptr;
    redirect_close(cap, &text);
    std::printf("after\n");
    // Must come before descriptor 1 is put back, or "after" would go to the real output instead of
    // the pipe.
    std::fflush(stdout);

    dup2(original, 1);
    close(original);
    // Descriptor 1 no longer refers to the pipe, so this closes the last write end. The read below
    // then ends even if nothing was written, instead of waiting forever.
    close(pipefd[1]);
    char buf[256] = {};
    ssize_t n = read(pipefd[0], buf, sizeof buf - 1);
    close(pipefd[0]);

    ASSERT_NE(text, nullptr);
    // Four characters of "raw\n", six of "out 5\n" and a terminating zero, which counts towards
    // the size.
    EXPECT_EQ(sysmem_handlesize(text), 11);
    EXPECT_EQ(std::string(*text, 11), std::string("raw\nout 5\n") + '\0');
    // The handle belongs to the caller once the capture is closed.
    sysmem_freehandle(text);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "before after\n");
    EXPECT_EQ(folder_entries(tmp.path()), std::vector<std::string>{});
}

TEST(redirect, closing_without_text_discards_the_capture)
{
    temp_folder tmp;
    scoped_env env("TMPDIR", tmp.path().c_str());
    t_redirect *cap = redirect_open(REDIRECT_STDERR);
    ASSERT_NE(cap, nullptr);
    std::fputs("dropped\n", stderr);
    console_capture console;
    // With no place for the text it is dropped: nothing is posted, and the file is removed all the
    // same.
    redirect_close(cap, nullptr);
    EXPECT_EQ(console.size(), 0u);
    EXPECT_EQ(folder_entries(tmp.path()), std::vector<std::string>{});
}

// A relative temporary folder is taken from the working folder at opening:
// the capture is still read back and removed when that folder has changed.
TEST(redirect, capture_in_a_relative_folder_survives_a_change_of_working_folder)
{
    temp_folder tmp;
    fs::create_directory(tmp / "captures");
    fs::create_directory(tmp / "elsewhere");
    fs::path before = fs::current_path();
    fs::current_path(tmp.path());
    scoped_env env("TMPDIR", "captures");
    t_redirect *cap = redirect_open(REDIRECT_STDERR);
    fs::current_path(tmp / "elsewhere");
    t_handle text = nullptr;
    // No ASSERT may leave the test until the working folder is restored, because it is shared by
    // the whole process and later tests would run in the wrong place. A failed opening therefore
    // skips this block and is caught by the check on text.
    if (cap) {
        std::fputs("kept\n", stderr);
        redirect_close(cap, &text);
    }
    fs::current_path(before);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(*text, "kept\n");
    sysmem_freehandle(text);
    EXPECT_EQ(folder_entries(tmp / "captures"), std::vector<std::string>{});
}

TEST(redirect, failures_give_null_and_are_reported)
{
    log_session log;
    {
        scoped_env env("TMPDIR", "/nonexistent-folder-for-zov-tests");
        EXPECT_EQ(redirect_open(REDIRECT_STDERR), nullptr);
    }
    EXPECT_EQ(redirect_open(2), nullptr);
    EXPECT_EQ(redirect_open(-1), nullptr);

    console_capture console;
    // An invalid pointer that is never followed; it shows that closing a null capture overwrites
    // the caller's handle with null.
    t_handle text = reinterpret_cast<t_handle>(1);
    redirect_close(nullptr, &text);
    EXPECT_EQ(text, nullptr);
    redirect_close_and_post(nullptr, nullptr, 0);
    const console_row null_close{POST_KIND_BUG, 7, nullptr, "", "trying to close NULL redirect"};
    EXPECT_EQ(console.rows(), (std::vector<console_row>{null_close, null_close}));
    std::vector<log_line> lines = log.finish();
    // Looks for this one line rather than comparing the whole log, so other entries may be
    // present.
    EXPECT_NE(std::find(lines.begin(), lines.end(), log_line{"error", "redirect_open: failed to get temp filename!"}),
              lines.end());
}

// ---- files

TEST(cocoa_utils_copyfile, copies_and_moves_files)
{
    enum op { copy, move };
    struct row {
        const char *what;
        op how;
        std::map<std::string, std::string> before;
        const char *src, *dst;
        // 0 for success, -1 when the destination is a folder, and an errno value such as ENOENT
        // for the other failures.
        long result;
        std::map<std::string, std::string> after;
    };
    // "d/./../d/a" is d/a under another name, so comparing the two strings is not enough to spot a
    // copy onto itself, and the file must keep its contents. In the rows with a missing source the
    // old destination survives, so it must not be removed before the source is known to exist.
    const row rows[] = {
        {"copy to a new name", copy, {{"a", "A"}}, "a", "b", 0, {{"a", "A"}, {"b", "A"}}},
        {"copy onto a file", copy, {{"a", "A"}, {"b", "old"}}, "a", "b", 0, {{"a", "A"}, {"b", "A"}}},
        {"copy onto itself", copy, {{"a", "A"}}, "a", "a", 0, {{"a", "A"}}},
        {"copy onto itself by another spelling", copy, {{"d/a", "A"}}, "d/a", "d/./../d/a", 0,
         {{"d", "/"}, {"d/a", "A"}}},
        {"copy onto a folder", copy, {{"a", "A"}, {"f/x", "X"}}, "a", "f", -1, {{"a", "A"}, {"f", "/"}, {"f/x", "X"}}},
        {"copy of a missing file keeps the destination", copy, {{"b", "old"}}, "a", "b", ENOENT, {{"b", "old"}}},
        {"copy into a missing folder", copy, {{"a", "A"}}, "a", "none/b", ENOENT, {{"a", "A"}}},
        {"copy of a folder", copy, {{"f/x", "X"}, {"f/g/y", "Y"}}, "f", "h", 0,
         {{"f", "/"}, {"f/x", "X"}, {"f/g", "/"}, {"f/g/y", "Y"},
          {"h", "/"}, {"h/x", "X"}, {"h/g", "/"}, {"h/g/y", "Y"}}},
        {"move to a new name", move, {{"a", "A"}}, "a", "b", 0, {{"b", "A"}}},
        {"move onto a file", move, {{"a", "A"}, {"b", "old"}}, "a", "b", 0, {{"b", "A"}}},
        {"move onto itself", move, {{"a", "A"}}, "a", "a", 0, {{"a", "A"}}},
        {"move onto a folder", move, {{"a", "A"}, {"f/x", "X"}}, "a", "f", -1, {{"a", "A"}, {"f", "/"}, {"f/x", "X"}}},
        {"move of a missing file keeps the destination", move, {{"b", "old"}}, "a", "b", ENOENT, {{"b", "old"}}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        temp_folder tmp;
        for (const auto &[name, text] : r.before)
            write_file(tmp / name, text);
        log_session log;
        std::string dst = tmp / r.dst;
        long got = r.how == copy ? cocoa_utils_copyfile((tmp / r.src).c_str(), dst.c_str())
                                 : cocoa_utils_movefile((tmp / r.src).c_str(), dst.c_str());
        EXPECT_EQ(got, r.result);
        EXPECT_EQ(file_tree(tmp.path()), r.after);
        std::vector<log_line> expected_log;
        // Only the refusal to overwrite a folder is logged, with the full destination path; errno
        // results come back without a log line.
        if (r.result == -1)
            expected_log.push_back(
                {"error", std::string("path: refusing to overwrite folder in ") + (r.how == copy ? "copy" : "move") +
                              ": " + dst});
        EXPECT_EQ(log.finish(), expected_log);
    }
}

TEST(cocoa_utils_copyfile, null_paths_give_minus_one)
{
    EXPECT_EQ(cocoa_utils_copyfile(nullptr, "/tmp/x"), -1);
    EXPECT_EQ(cocoa_utils_copyfile("/tmp/x", nullptr), -1);
    EXPECT_EQ(cocoa_utils_movefile(nullptr, nullptr), -1);
}

// ---- folders

TEST(platform_copyfolder, copies_moves_and_skips)
{
    const std::map<std::string, std::string> source = {
        {"a.txt", "A"},       {".git/config", "C"}, {"sub/b.txt", "B"},
        {"sub/build/o", "O"}, {"sub/mybuild.txt", "M"}, {"src/x.c", "X"},
    };
    struct row {
        const char *what;
        std::vector<std::string> skip;
        bool move;
        bool existing; // a destination with other contents is there first
        long result;
        std::vector<std::string> copied; // below the destination
    };
    // Skip names match as plain text within the path, not as whole names: "build" drops sub/build
    // and its contents and also sub/mybuild.txt. A move ignores them, so .git arrives too.
    const row rows[] = {
        {"skip names leave out every path that holds them", {".git", "build"}, false, false, 0,
         {"a.txt", "sub", "sub/b.txt", "src", "src/x.c"}},
        {"no skip names copy everything", {}, false, false, 0,
         {".git", ".git/config", "a.txt", "sub", "sub/b.txt", "sub/build", "sub/build/o", "sub/mybuild.txt", "src",
          "src/x.c"}},
        {"an existing destination is replaced", {"build"}, false, true, 0,
         {".git", ".git/config", "a.txt", "sub", "sub/b.txt", "src", "src/x.c"}},
        {"a move takes everything", {".git"}, true, true, 0,
         {".git", ".git/config", "a.txt", "sub", "sub/b.txt", "sub/build", "sub/build/o", "sub/mybuild.txt", "src",
          "src/x.c"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        temp_folder tmp;
        std::string src = tmp / "from", dst = tmp / "build-area/to"; // the skip names do not reach above dst
        for (const auto &[name, text] : source)
            write_file(src + "/" + name, text);
        fs::create_directories(tmp / "build-area");
        // The stale file must be gone afterwards, as the old folder is replaced and not merged
        // with the new one.
        if (r.existing)
            write_file(dst + "/stale", "S");
        EXPECT_EQ(platform_copyfolder(src, dst, r.skip, r.move), r.result);
        std::map<std::string, std::string> got = file_tree(dst);
        std::vector<std::string> names;
        for (const auto &[name, text] : got) {
            names.push_back(name);
            if (text != "/") {
                // at() throws for a file the source does not have, so a leftover such as stale
                // fails the test here as well.
                EXPECT_EQ(text, source.at(name)) << name;
            }
        }
        std::vector<std::string> expected = r.copied;
        // The names come out of a map and are already in order, so the expected list has to be
        // sorted to match.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        EXPECT_EQ(fs::exists(src), !r.move);
        EXPECT_EQ(folder_entries(tmp / "build-area"), std::vector<std::string>{"to"}); // nothing left beside it
    }
}

TEST(platform_copyfolder, refusals_keep_what_is_there)
{
    temp_folder tmp;
    write_file(tmp / "from/a", "A");
    write_file(tmp / "to/keep", "K");
    write_file(tmp / "file", "F");
    // The destination exists in these calls, and to/keep must survive: the source is checked
    // before anything there is replaced.
    EXPECT_EQ(platform_copyfolder(tmp / "missing", tmp / "to", {}, false), ENOENT);
    EXPECT_EQ(platform_copyfolder(tmp / "missing", tmp / "to", {"x"}, true), ENOENT);
    EXPECT_EQ(platform_copyfolder(tmp / "file", tmp / "to", {}, false), ENOTDIR);
    EXPECT_EQ(platform_copyfolder(tmp / "from", tmp / "from/inner", {}, false), EINVAL);
    EXPECT_EQ(platform_copyfolder(tmp / "from", tmp / "from/inner", {}, true), EINVAL);
    EXPECT_EQ(platform_copyfolder(tmp / "from", tmp / "from", {}, false), 0); // onto itself: nothing to do
    // "./from" is the same folder spelled differently. Neither the move nor the skip name may take
    // effect, so from/a is still there below.
    EXPECT_EQ(platform_copyfolder(tmp / "from", tmp / "./from", {"a"}, true), 0);
    EXPECT_EQ(file_tree(tmp / "to"), (std::map<std::string, std::string>{{"keep", "K"}}));
    EXPECT_EQ(file_tree(tmp / "from"), (std::map<std::string, std::string>{{"a", "A"}}));
}

TEST(platform_deletefolder, deletes_what_is_there)
{
    temp_folder tmp;
    write_file(tmp / "f/g/x", "X");
    write_file(tmp / "file", "F");
    EXPECT_EQ(platform_deletefolder(tmp / "f"), 0);
    EXPECT_FALSE(file_exists(tmp / "f"));
    // A plain file is deleted as well, in spite of the function's name; 1 means that there was
    // nothing to delete.
    EXPECT_EQ(platform_deletefolder(tmp / "file"), 0);
    EXPECT_EQ(platform_deletefolder(tmp / "f"), 1);
    EXPECT_EQ(folder_entries(tmp.path()), std::vector<std::string>{});
}

TEST(platform_removexattr, removes_from_the_folder_and_everything_below)
{
    temp_folder tmp, outside;
    const char *attr = "user.zov.test";
    write_file(tmp / "f/a", "A");
    write_file(tmp / "f/g/b", "B");
    write_file(outside / "target", "T");
    if (setxattr((tmp / "f").c_str(), attr, "1", 1, 0) != 0)
        GTEST_SKIP() << "extended attributes unavailable: " << std::strerror(errno);
    for (const char *p : {"f/a", "f/g", "f/g/b"})
        ASSERT_EQ(setxattr((tmp / p).c_str(), attr, "1", 1, 0), 0) << p;
    ASSERT_EQ(setxattr((outside / "target").c_str(), attr, "1", 1, 0), 0);
    // The target lies in a second temporary folder, so only following the link could clear its
    // attribute.
    fs::create_symlink(outside / "target", tmp / "f/link");

    EXPECT_EQ(platform_removexattr(tmp / "f", attr), 0);
    char v;
    for (const char *p : {"f", "f/a", "f/g", "f/g/b"})
        EXPECT_EQ(getxattr((tmp / p).c_str(), attr, &v, 1), -1) << p;
    EXPECT_EQ(getxattr((outside / "target").c_str(), attr, &v, 1), 1); // the link is not followed

    ASSERT_EQ(setxattr((tmp / "f/a").c_str(), attr, "1", 1, 0), 0);
    EXPECT_EQ(platform_removexattr(tmp / "f/a", attr), 0);
    EXPECT_EQ(getxattr((tmp / "f/a").c_str(), attr, &v, 1), -1);
    // A missing path counts as success here, whereas cocoa_utils_removexattr answers -1 for a
    // missing name.
    EXPECT_EQ(platform_removexattr(tmp / "missing", attr), 0);
    EXPECT_EQ(platform_removexattr(tmp / "f", nullptr), -1);
}

// ---- bundles

TEST(platform_bundle_folders, cuts_before_each_contents_innermost_first)
{
    struct row {
        std::string image;
        std::vector<std::string> folders;
    };
    // The second path holds Contents twice, and the longer folder, of the inner bundle, comes
    // first. A path that begins with Contents gives one empty folder, which is not the same as the
    // empty list for a path without it.
    const row rows[] = {
        {"/opt/Zov.app/Contents/Linux/zov", {"/opt/Zov.app"}},
        {"/opt/Zov.app/Contents/Resources/externals/x.zvo/Contents/Linux/x",
         {"/opt/Zov.app/Contents/Resources/externals/x.zvo", "/opt/Zov.app"}},
        {"/usr/lib/libzov.so", {}},
        {"Contents/x", {""}},
    };
    for (const row &r : rows)
        EXPECT_EQ(platform_bundle_folders(r.image), r.folders) << r.image;
}

// ---- host version and device codes

TEST(dova_major_version, reads_the_leading_digits_of_the_bound_text)
{
    zov_test::kernel_init();
    t_symbol *s = gensym("##DovaVersionString##");
    struct row {
        const char *text; // null: nothing bound
        long result;
        t_atom_long version;
    };
    // At most two digits are read, so "123" gives 12 and "7" gives 7. Text that does not start
    // with a digit fails and leaves the caller's -7 in place.
    const row rows[] = {
        {nullptr, -1, -7}, {"12.0.5", 0, 12}, {"9.1", 0, 9}, {"123", 0, 12}, {"7", 0, 7}, {"v12", -1, -7}, {"", -1, -7},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text ? r.text : "(unbound)");
        t_handle h = nullptr;
        if (r.text) {
            // The handle is exactly as long as the text, so the reader has to stop at the handle's
            // size and cannot count on a zero.
            h = sysmem_newhandle(static_cast<t_ptr_size>(std::strlen(r.text)));
            std::memcpy(*h, r.text, std::strlen(r.text)); // not zero-terminated
        }
        s->s_thing = h;
        t_atom_long v = -7;
        EXPECT_EQ(dova_major_version(&v), r.result);
        EXPECT_EQ(v, r.version);
        // The symbol outlives the row, so it is unbound before the handle is freed and never
        // points to freed memory.
        s->s_thing = nullptr;
        sysmem_freehandle(h);
    }
    EXPECT_EQ(dova_major_version(nullptr), -1);
}

TEST(zdev_types, codes_of_the_device_kinds)
{
    struct row {
        long index;
        uint32_t code;
        long processing;
    };
    const row rows[] = {
        {1, fourcc("aaaa"), 1}, {2, fourcc("mmmm"), 1}, {3, fourcc("iiii"), 1},
        {4, fourcc("nagg"), 0}, {5, fourcc("natt"), 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(zdevtype_to_fourcharcode(r.index), r.code);
        EXPECT_EQ(is_processing_zdev_type(r.code), r.processing);
    }
    // Indexes outside 1 to 5 give code 0, which does not count as processing either.
    for (long index : {0L, 6L, -1L, 1000L})
        EXPECT_EQ(zdevtype_to_fourcharcode(index), 0u) << index;
    EXPECT_EQ(is_processing_zdev_type(0), 0);
    // The codes are case-sensitive: "AAAA" differs from the "aaaa" of index 1.
    EXPECT_EQ(is_processing_zdev_type(fourcc("AAAA")), 0);
}

} // namespace
