/*
 * Checks binbufs saved to and loaded from real files, in binary and text form, and the fast
 * loaders that evaluate what they read at once. Each test has a temporary folder of its own, which
 * calls name by a short id. Writes go through a temporary beside the destination, so tests look at
 * the folder's entries as well as at the contents. The loaders report to g_received through a
 * receiver named h14_rcv, and the global g_zov_no_unlock carries the protected state between them
 * and the tests.
 */
#include "support/atom_builders.h"
#include "support/binbuf_helpers.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/message_receiver.h"
#include "support/path_helpers.h"
#include "patcher/documents/loader_globals.h"
#include "zov/binbuf.h"
#include "zov/charset.h"
#include "zov/object.h"
#include "zov/sysmem.h"
#include "zov/toolfile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace zov_test;

namespace {

using strings = std::vector<std::string>;

const std::string kHeader("\x02\x00\x00\x00", 4);

class binbuf_file : public evaluation_fixture {
protected:
    // A static function of this name hides one in the base class, so kernel_init is called here as
    // well. charset_init is there for the names that are read as Mac Roman.
    static void SetUpTestSuite()
    {
        kernel_init();
        charset_init();
    }
    void TearDown() override
    {
        evaluation_fixture::TearDown();
        // A test may end with the flag at 1, and as a global it would reach the next one.
        g_zov_no_unlock = 0;
    }
    short folder() const { return folder_id(tmp.path()); }
    temp_folder tmp;
};

// Files written while the process may not make a file longer than `limit`
// (the log file too: its writer may complain meanwhile).
class file_size_limit {
public:
    explicit file_size_limit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // A write past the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored the write fails with an error instead, and that error is what the tests
        // are after.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = m_old;
        // Only the soft limit goes down, because an ordinary process may raise it again up to the
        // hard limit but cannot raise a lowered hard limit.
        l.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    file_size_limit(const file_size_limit &) = delete;
    file_size_limit &operator=(const file_size_limit &) = delete;
    ~file_size_limit()
    {
        // The limit is lifted before the handler comes back, so no write in between can meet the
        // low limit with the signal active.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_old;
    void (*m_handler)(int);
};

// Mixes symbols, longs, a float, $1, $2-x, a comma, a semicolon, a text with a space, a negative
// number and one past 16 bits, so that a round trip covers them together.
const char *kMessages = "h14_rcv foo 1 2.5 $1 $2-x, bar; baz \"two words\" -7 100000";

TEST_F(binbuf_file, binary_files_read_back_the_atoms_written)
{
    binbuf_ptr b = binbuf_from_text(kMessages);
    ASSERT_EQ(binbuf_write(b.get(), "round.zovb", folder(), 1), 0);
    EXPECT_EQ(read_file(tmp / "round.zovb").substr(0, 4), kHeader);
    EXPECT_EQ(folder_entries(tmp.path()), strings{"round.zovb"}) << "the temporary went";

    // The buffer starts out filled to show that a read replaces the old contents and does not
    // append to them.
    binbuf_ptr back = binbuf_from_text("left over");
    EXPECT_EQ(binbuf_read(back.get(), "round.zovb", folder(), 1), 0);
    EXPECT_EQ(contents(back.get()), contents(b.get()));
}

TEST_F(binbuf_file, text_files_have_a_line_break_after_each_semicolon)
{
    binbuf_ptr b = binbuf_from_text("foo 1 2, bar 3; baz");
    ASSERT_EQ(binbuf_write(b.get(), "round.txt", folder(), 0), 0);
    // No semicolon follows baz, so the file ends without a line break. The break is mere spacing,
    // and reading gives the same atoms back.
    EXPECT_EQ(read_file(tmp / "round.txt"), "foo 1 2, bar 3;\nbaz");
    EXPECT_EQ(folder_entries(tmp.path()), strings{"round.txt"});

    binbuf_ptr back = binbuf_from_text("left over");
    EXPECT_EQ(binbuf_read(back.get(), "round.txt", folder(), 0), 0);
    EXPECT_EQ(contents(back.get()), "s:foo i1 i2 , s:bar i3 ; s:baz");
}

TEST_F(binbuf_file, reads_that_fail_leave_the_buffer_empty)
{
    // One file has fewer than the four header bytes, one an unknown header, one the header of the
    // old format, and the last lacks the zero that closes its text.
    write_file(tmp / "short", "\x02");
    write_file(tmp / "bad", std::string("\x04\0\0\0\x51", 5));
    write_file(tmp / "old", std::string("\0\0\0\x01\x51", 5));
    write_file(tmp / "cut", kHeader + "\x70" "abc");
    const struct {
        const char *name;
        short binary;
        short result;
        strings posted;
        std::string atoms;
    } cases[] = {
        {"absent", 1, 1, {"absent: error -1 opening file"}, ""},
        {"short", 1, 1, {"short: error -39 reading file"}, ""},
        {"bad", 1, -1, {"bad: bad magic number"}, ""},
        {"old", 1, 1, {"old: can't read old format files"}, ""},
        {"cut", 1, 0, {}, "s:abc"},
        {"absent", 0, -1, {"absent: can't load, error -1"}, ""},
    };
    for (const auto &c : cases) {
        binbuf_ptr b = binbuf_from_text("left over");
        console_capture cap;
        EXPECT_EQ(binbuf_read(b.get(), c.name, folder(), c.binary), c.result) << c.name;
        EXPECT_EQ(cap.texts(), c.posted) << c.name;
        EXPECT_EQ(contents(b.get()), c.atoms) << c.name;
        for (const console_row &row : cap.rows())
            EXPECT_EQ(row.kind, 1);
    }
}

TEST_F(binbuf_file, the_header_and_its_version_are_read_directly)
{
    write_file(tmp / "new", kHeader);
    write_file(tmp / "old", std::string("\0\0\0\x01", 4));
    // 7 is neither answer, so the first check shows that the call wrote one.
    short newformat = 7;
    EXPECT_EQ(bf_newformat("new", folder(), &newformat), 0);
    EXPECT_EQ(newformat, 1);
    EXPECT_EQ(bf_newformat("old", folder(), &newformat), 0);
    EXPECT_EQ(newformat, 0);
    console_capture cap;
    EXPECT_EQ(bf_newformat("absent", folder(), &newformat), 1);
    EXPECT_EQ(cap.texts(), strings{"absent: error -1 opening file"});

    // Unlike bf_newformat, bf_chktype hands back the open toolfile, which the caller then has to
    // free.
    t_toolfile *tf = bf_chktype("old", folder(), &newformat);
    ASSERT_NE(tf, nullptr);
    EXPECT_EQ(newformat, 0);
    EXPECT_EQ(toolfile_getc(tf), 0) << "at the start again";
    object_free(tf);
}

TEST_F(binbuf_file, a_write_replaces_the_destination_only_when_complete)
{
    write_file(tmp / "dest.zovb", "the user's file");
    binbuf_ptr b = binbuf_from_text(kMessages);
    ASSERT_EQ(binbuf_write(b.get(), "dest.zovb", folder(), 1), 0);
    EXPECT_EQ(read_file(tmp / "dest.zovb").substr(0, 4), kHeader);
    EXPECT_EQ(folder_entries(tmp.path()), strings{"dest.zovb"});

    // Given by its path name: the temporary goes beside it.
    ASSERT_EQ(binbuf_write(b.get(), (tmp / "dest.zovb").c_str(), 0, 0), 0);
    EXPECT_EQ(read_file(tmp / "dest.zovb").substr(0, 7), "h14_rcv");
    EXPECT_EQ(folder_entries(tmp.path()), strings{"dest.zovb"});

    // A name as long as a folder allows leaves room for the serial.
    const std::string longest(255, 'n');
    ASSERT_EQ(binbuf_write(b.get(), longest.c_str(), folder(), 1), 0);
    EXPECT_EQ(folder_entries(tmp.path()), (strings{"dest.zovb", longest}));
    binbuf_ptr back = new_binbuf();
    EXPECT_EQ(binbuf_read(back.get(), longest.c_str(), folder(), 1), 0);
    EXPECT_EQ(contents(back.get()), contents(b.get()));
}

TEST_F(binbuf_file, a_destination_that_cannot_be_created_is_reported)
{
    binbuf_ptr b = binbuf_from_text("a b c");
    // Binary and text fail alike here, and neither leaves a temporary behind.
    for (short binary : {1, 0}) {
        console_capture cap;
        EXPECT_EQ(binbuf_write(b.get(), "nofolder/x", folder(), binary), 1);
        EXPECT_EQ(cap.texts(), strings{"nofolder/x: error -2 creating file"});
    }
    EXPECT_EQ(folder_entries(tmp.path()), strings{});
}

// The last bytes are written out before the error state is taken.
TEST_F(binbuf_file, a_failed_last_write_keeps_the_destination)
{
    write_file(tmp / "dest", "the user's file");
    // In binary the 60 names take 758 bytes: 4 for the header, 182 for the first sixteen, and 13
    // for each of the other 44, whose index needs a byte of its own. That passes the limit of 600,
    // and the text form, about 650 bytes, passes the 100 set further down.
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "h14_fail" + std::to_string(i) + " ";
    binbuf_ptr b = binbuf_from_text(text);
    {
        console_capture cap;
        // Declared after the console capture, so it is destroyed first and the limit is gone
        // before the capture ends.
        file_size_limit limit(600);
        EXPECT_EQ(binbuf_write(b.get(), "dest", folder(), 1), 1);
        EXPECT_EQ(cap.texts(), strings{"dest: error -1 writing file"});
    }
    EXPECT_EQ(read_file(tmp / "dest"), "the user's file");
    EXPECT_EQ(folder_entries(tmp.path()).size(), 2u) << "the temporary stays";

    {
        console_capture cap;
        file_size_limit limit(100);
        EXPECT_EQ(binbuf_write(b.get(), "dest", folder(), 0), 1);
        // The text write reports its failure in other words and with another number, but the
        // destination is kept just the same.
        EXPECT_EQ(cap.texts(), strings{"dest: error 1 creating file"});
    }
    EXPECT_EQ(read_file(tmp / "dest"), "the user's file");
}

// Takes a full path, hence folder 0 in the write. A failed write is recorded as a test failure but
// does not stop the caller.
binbuf_ptr written_binary(const std::string &path, const std::string &text)
{
    binbuf_ptr b = binbuf_from_text(text);
    EXPECT_EQ(binbuf_write(b.get(), path.c_str(), 0, 1), 0);
    return b;
}

TEST_F(binbuf_file, fastload_evaluates_the_file)
{
    named_receiver r("h14_rcv");
    written_binary(tmp / "patch.zovb", "h14_rcv foo $1 2; h14_rcv bar");
    // The first entry is $0, so $1 in the file becomes arg.
    t_atom args[2] = {L(0), S("arg")};
    EXPECT_EQ(bf_fastload("patch.zovb", folder(), 1, 2, args), r.ptr());
    EXPECT_EQ(g_received, (strings{"h14_rcv foo s:arg i2", "h14_rcv bar"}));
    EXPECT_EQ(g_zov_no_unlock, 0);

    // Names are taken as Mac Roman text.
    g_received.clear();
    // 70 introduces h14_rcv as index 0 and 71 the next text, the single byte 8A. In Mac Roman that
    // is an a with diaeresis, which arrives as the UTF-8 bytes C3 A4.
    write_file(tmp / "roman.zovb", kHeader + std::string("\x70h14_rcv\0\x71\x8A\0", 11));
    EXPECT_EQ(bf_fastload("roman.zovb", folder(), 1, 0, nullptr), r.ptr());
    EXPECT_EQ(g_received, strings{"h14_rcv \xC3\xA4"});

    // A table is not evaluated.
    g_received.clear();
    written_binary(tmp / "table.zovb", "table 1 2 3");
    EXPECT_EQ(bf_fastload("table.zovb", folder(), 1, 0, nullptr), nullptr);
    EXPECT_EQ(g_received, strings{});
}

TEST_F(binbuf_file, fastload_sets_the_protected_flag_and_leaves_it)
{
    named_receiver r("h14_rcv");
    write_file(tmp / "protected.zovb", std::string("\x03\0\0\0\x70h14_rcv\0\x71x\0", 15));
    EXPECT_EQ(bf_fastload("protected.zovb", folder(), 1, 0, nullptr), r.ptr());
    EXPECT_EQ(g_zov_no_unlock, 1);
    written_binary(tmp / "plain.zovb", "h14_rcv y");
    // A plain header does not reset the flag: once a protected file has set it, it stays at 1
    // through later loads, here until TearDown.
    EXPECT_EQ(bf_fastload("plain.zovb", folder(), 1, 0, nullptr), r.ptr());
    EXPECT_EQ(g_zov_no_unlock, 1) << "not cleared here";
}

TEST_F(binbuf_file, fastload_failures_are_posted)
{
    write_file(tmp / "bad", std::string("\x04\0\0\0", 4));
    // Both failures give null and one message, whose wording tells a file that did not open from
    // one whose header was refused.
    const struct {
        const char *name;
        std::string posted;
    } cases[] = {
        {"absent", "absent: can't open, error -1"},
        {"bad", "bad: can't open, bad header."},
    };
    for (const auto &c : cases) {
        console_capture cap;
        EXPECT_EQ(bf_fastload(c.name, folder(), 1, 0, nullptr), nullptr);
        EXPECT_EQ(cap.texts(), strings{c.posted});
    }
}

// Evaluation may load another old file: the first read is over by then.
TEST_F(binbuf_file, a_file_may_load_another_while_it_is_evaluated)
{
    named_receiver r("h14_rcv");
    written_binary(tmp / "outer.zovb", "h14_rcv hook; h14_rcv after 1");
    written_binary(tmp / "inner.zovb", "h14_rcv inner");
    const short f = folder();
    g_hook = [f] { bf_fastload("inner.zovb", f, 1, 0, nullptr); };
    // The reading calls share one state, which the inner load takes over. That "after 1" still
    // arrives shows that the outer evaluation no longer depends on it.
    EXPECT_EQ(bf_fastload("outer.zovb", f, 1, 0, nullptr), r.ptr());
    EXPECT_EQ(g_received, (strings{"h14_rcv inner", "h14_rcv hook", "h14_rcv after i1"}));
}

TEST_F(binbuf_file, singlefast_holds_the_protected_flag_while_it_evaluates)
{
    named_receiver r("h14_rcv");
    // The second 70 is index 0 again and needs no text, so the bytes read as h14_rcv hook; h14_rcv
    // tail. The length passed to bf_singlefast ends the read before the extra text in the handle.
    const std::string bytes = kHeader + std::string("\x70h14_rcv\0\x71hook\0\xA0\x70\x72tail\0", 23);
    text_handle h(bytes + "ignored past the length");
    // sysmem_lockhandle returns the former state, so the unlocking call at the end tells whether
    // the lock was still on.
    sysmem_lockhandle(h.get(), 1);
    char seen = 0;
    // The flag is 0 again when bf_singlefast returns, so the hook copies it in the middle of the
    // evaluation. The header is a plain one, which means the 1 comes from bf_singlefast and not
    // from the data.
    g_hook = [&seen] { seen = g_zov_no_unlock; };
    EXPECT_EQ(bf_singlefast(h.get(), static_cast<long>(bytes.size()), 0, nullptr), r.ptr());
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(g_zov_no_unlock, 0);
    EXPECT_EQ(g_received, (strings{"h14_rcv hook", "h14_rcv tail"}));
    EXPECT_EQ(sysmem_lockhandle(h.get(), 0), 1) << "its lock state put back";

    // An unknown header gives null, as it does with bf_fastload.
    text_handle bad(std::string("\x05\0\0\0", 4));
    EXPECT_EQ(bf_singlefast(bad.get(), 4, 0, nullptr), nullptr);
}

}
