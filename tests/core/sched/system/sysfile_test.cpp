/*
 * Exercises the stream layer over disk files, resizable memory handles and fixed memory blocks,
 * then the text functions built on it, which convert line breaks and encodings. Streams share one
 * set of calls, but the tests pin down where the backings differ, such as the result of a read at
 * the end or of an unknown position mode. The fixture gives each test a fresh folder and helpers
 * that write a file, open it, run one text call and return the resulting bytes. Byte counts go in
 * as the amount wanted and come back as the amount done.
 */
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/path.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using zov_test::read_file;
using zov_test::temp_folder;
using zov_test::write_file;

// The new handle belongs to the caller, who frees it or passes it to a stream opened with
// SYSFILE_OWN_HANDLE. An empty string skips the copy and gives a handle of size 0.
t_handle handle_of(const std::string &bytes)
{
    t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// Takes the length from the handle, so NUL bytes inside or at the end show up in comparisons. It
// does not free h.
std::string text_of(t_handle h)
{
    return std::string(*h, static_cast<size_t>(sysmem_handlesize(h)));
}

class SysfileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }

    temp_folder folder;

    // Opening goes by a short folder id, so the path is converted first; the name part the call
    // also returns is not used.
    short folder_id()
    {
        short path = 0;
        char name[2048];
        EXPECT_EQ(path_frompathname(folder.path().c_str(), &path, name), 0);
        return path;
    }

    // Writes the bytes first, replacing an earlier file of that name, then opens it. Permission is
    // read-only by default, so tests that write pass PATH_RW_PERM. The caller closes the stream.
    t_filehandle open_file(const std::string &name, const std::string &bytes, short perm = PATH_READ_PERM)
    {
        write_file(folder / name, bytes);
        t_filehandle f = nullptr;
        EXPECT_EQ(path_opensysfile(name.c_str(), folder_id(), &f, perm), 0);
        return f;
    }

    // The text read with the flags from a file, or "error".
    std::string read_text(const std::string &bytes, long flags, t_ptr_uint maxlen = 0)
    {
        t_filehandle f = open_file("in.txt", bytes);
        t_handle h = sysmem_newhandle(0);
        t_zov_err err = sysfile_readtextfile(f, h, maxlen, flags);
        std::string text = text_of(h);
        sysmem_freehandle(h);
        EXPECT_EQ(sysfile_close(f), ERR_NONE);
        return err == ERR_NONE ? text : "error";
    }

    // What the file holds after the handle's bytes were written over before.
    std::string written(const std::string &bytes, long flags, const std::string &before = "")
    {
        t_filehandle f = open_file("out.txt", before, PATH_RW_PERM);
        t_handle h = handle_of(bytes);
        EXPECT_EQ(sysfile_writetextfile(f, h, flags), ERR_NONE);
        sysmem_freehandle(h);
        // Closed before the file is read back, so output still held by the stream reaches the
        // disk.
        sysfile_close(f);
        return read_file(folder / "out.txt");
    }
};

TEST_F(SysfileTest, memory_stream_reads_and_positions_within_its_length)
{
    t_handle h = handle_of("0123456789");
    t_filehandle f = nullptr;
    // Without flags the stream can neither be written nor does it own h.
    ASSERT_EQ(sysfile_openhandle(h, 0, &f), ERR_NONE);
    char buf[32];
    t_ptr_uint n = 4;
    EXPECT_EQ(sysfile_read(f, &n, buf), ERR_NONE);
    EXPECT_EQ(std::string(buf, n), "0123");

    // Each row starts at from, applies one move and expects to. In a stream of 10 bytes, -5 from
    // the end gives 5, -50 would give -40 and is held at 0, and 3 past the end is held at 10.
    // Moves out of range still return ERR_NONE.
    const struct {
        long mode;
        t_ptr_int offset;
        t_ptr_uint from;
        t_ptr_uint to;
    } moves[] = {
        {SYSFILE_FROMLEOF, -5, 0, 5},   {SYSFILE_FROMLEOF, -50, 4, 0}, {SYSFILE_FROMLEOF, 3, 0, 10},
        {SYSFILE_FROMSTART, -1, 4, 0},  {SYSFILE_FROMSTART, 20, 0, 10}, {SYSFILE_FROMMARK, 3, 4, 7},
        {SYSFILE_FROMMARK, -9, 4, 0},   {SYSFILE_FROMMARK, 9, 4, 10},  {SYSFILE_FROMMARK, 1, 10, 10},
        {SYSFILE_FROMMARK, -3, 10, 7}, // a backward move from the end moves
        {SYSFILE_ATMARK, 2, 4, 4},      {7, 2, 4, 4},                  // every other mode: nothing
    };
    for (const auto &m : moves) {
        ASSERT_EQ(sysfile_setpos(f, SYSFILE_FROMSTART, static_cast<t_ptr_int>(m.from)), ERR_NONE);
        EXPECT_EQ(sysfile_setpos(f, m.mode, m.offset), ERR_NONE);
        // A value no row expects, so a getpos that writes nothing is noticed.
        t_ptr_uint pos = 99;
        sysfile_getpos(f, &pos);
        EXPECT_EQ(pos, m.to) << m.mode << " " << m.offset << " from " << m.from;
    }

    sysfile_setpos(f, SYSFILE_FROMLEOF, 0);
    n = 5;
    EXPECT_EQ(sysfile_read(f, &n, buf), ERR_NONE) << "a memory read at its end is no error";
    EXPECT_EQ(n, 0u);
    n = 1;
    EXPECT_EQ(sysfile_write(f, &n, "x"), ERR_FAILED) << "not writable";
    EXPECT_EQ(sysfile_close(f), ERR_NONE);
    EXPECT_EQ(text_of(h), "0123456789") << "a caller's handle stays the caller's";
    sysmem_freehandle(h);
}

TEST_F(SysfileTest, growable_stream_doubles_and_close_shrinks)
{
    t_handle h = handle_of("abcd");
    t_filehandle f = nullptr;
    ASSERT_EQ(sysfile_openhandle(h, SYSFILE_WRITE | SYSFILE_GROW, &f), ERR_NONE);
    sysfile_setpos(f, SYSFILE_FROMSTART, 2);
    t_ptr_uint n = 6;
    // Position 2 plus 6 bytes needs 8, more than the 4 in the block, so it grows to 16. The
    // logical end is 8, separate from the block size, and closing cuts the handle down to it.
    EXPECT_EQ(sysfile_write(f, &n, "XYZXYZ"), ERR_NONE);
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(sysmem_handlesize(h), 16) << "twice the 8 bytes needed";
    t_ptr_uint eof = 0;
    sysfile_geteof(f, &eof);
    EXPECT_EQ(eof, 8u);
    EXPECT_EQ(sysfile_seteof(f, 100), ERR_FAILED) << "beyond the block";
    EXPECT_EQ(sysfile_close(f), ERR_NONE);
    EXPECT_EQ(text_of(h), "abXYZXYZ");
    sysmem_freehandle(h);

    // Without growing, a write is cut at the end.
    h = handle_of("abcd");
    ASSERT_EQ(sysfile_openhandle(h, SYSFILE_WRITE, &f), ERR_NONE);
    sysfile_setpos(f, SYSFILE_FROMSTART, 2);
    n = 6;
    // The cut write still returns ERR_NONE; the 2 in n is the sole sign that 4 bytes were dropped,
    // so callers must look at the count.
    EXPECT_EQ(sysfile_write(f, &n, "XYZXYZ"), ERR_NONE);
    EXPECT_EQ(n, 2u);
    sysfile_close(f);
    EXPECT_EQ(text_of(h), "abXY");
    sysmem_freehandle(h);
}

TEST_F(SysfileTest, owned_handles_and_blocks)
{
    // An owned handle goes with the stream; ASan catches a leak or a double free.
    t_filehandle f = nullptr;
    ASSERT_EQ(sysfile_openhandle(handle_of("own"), SYSFILE_OWN_HANDLE, &f), ERR_NONE);
    EXPECT_EQ(sysfile_close(f), ERR_NONE);

    char block[6] = "hello";
    // A plain block belongs to the caller and cannot be moved or enlarged by the stream, so
    // growing is refused at opening.
    EXPECT_EQ(sysfile_openptrsize(block, 5, SYSFILE_GROW, &f), ERR_FAILED);
    // The length 5 leaves the terminating NUL outside the stream. The 9-byte write is cut to 5,
    // which is why the string comparison at the end still finds a terminator.
    ASSERT_EQ(sysfile_openptrsize(block, 5, SYSFILE_WRITE, &f), ERR_NONE);
    t_ptr_uint n = 9;
    EXPECT_EQ(sysfile_write(f, &n, "HELLO!!!!"), ERR_NONE);
    EXPECT_EQ(n, 5u);
    sysfile_setpos(f, SYSFILE_FROMSTART, 1);
    char *copy = nullptr;
    // Reads from the current position to the end, here 4 bytes from position 1, into a new block
    // that the caller frees.
    EXPECT_EQ(sysfile_readtoptr(f, &copy), ERR_NONE);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy, 4), "ELLO");
    sysmem_freeptr(copy);
    EXPECT_EQ(sysfile_close(f), ERR_NONE);
    EXPECT_STREQ(block, "HELLO") << "the caller's block is written and kept";
}

TEST_F(SysfileTest, sections_stop_at_their_end_and_refuse_writes)
{
    // Dots surround the letters at offsets 100 to 109, so a read that strays outside the section
    // returns a dot.
    std::string bytes(200, '.');
    for (int i = 0; i < 10; ++i)
        bytes[100 + i] = static_cast<char>('a' + i);
    t_filehandle f = open_file("s.bin", bytes);
    sysfile_subfile(f, 100, 10);
    char buf[32];
    t_ptr_uint n = 20;
    EXPECT_EQ(sysfile_read(f, &n, buf), ERR_NONE);
    EXPECT_EQ(std::string(buf, n), "abcdefghij");
    n = 20;
    // The first read was cut to 10 bytes without an error; one that begins at the section's end
    // gives -39 and a count of 0.
    EXPECT_EQ(sysfile_read(f, &n, buf), -39);
    EXPECT_EQ(n, 0u);
    t_ptr_uint value = 0;
    sysfile_geteof(f, &value);
    EXPECT_EQ(value, 10u);
    // Positions count from the start of the section: 10 - 3 = 7, which is byte 107 of the file.
    sysfile_setpos(f, SYSFILE_FROMLEOF, -3);
    sysfile_getpos(f, &value);
    EXPECT_EQ(value, 7u);
    n = 1;
    EXPECT_EQ(sysfile_write(f, &n, "x"), ERR_FAILED);
    sysfile_close(f);

    // A memory section works the same on its own range.
    t_handle h = handle_of(bytes);
    ASSERT_EQ(sysfile_openhandle(h, SYSFILE_OWN_HANDLE, &f), ERR_NONE);
    // The letters start at 100, so offset 104 is 'e' and a length of 3 gives "efg".
    sysfile_subfile(f, 104, 3);
    n = 20;
    EXPECT_EQ(sysfile_read(f, &n, buf), ERR_NONE);
    EXPECT_EQ(std::string(buf, n), "efg");
    sysfile_close(f);
}

TEST_F(SysfileTest, file_streams_read_write_and_position)
{
    t_filehandle f = open_file("f.bin", "0123456789", PATH_RW_PERM);
    char buf[32];
    t_ptr_uint n = 30;
    // Unlike in a section, a short read of a plain file reports -39 at once, but the 10 bytes it
    // did get are counted.
    EXPECT_EQ(sysfile_read(f, &n, buf), -39) << "the end stops the read";
    EXPECT_EQ(n, 10u);
    // Memory streams differ here: an unknown mode leaves their position alone.
    EXPECT_EQ(sysfile_setpos(f, 9, 4), ERR_NONE) << "an unknown mode counts from the start";
    t_ptr_uint pos = 0;
    sysfile_getpos(f, &pos);
    EXPECT_EQ(pos, 4u);
    EXPECT_EQ(sysfile_setpos(f, SYSFILE_ATMARK, 2), ERR_NONE);
    sysfile_getpos(f, &pos);
    EXPECT_EQ(pos, 4u);
    n = 2;
    EXPECT_EQ(sysfile_read_possibly_unbuffered(f, &n, buf, 0), ERR_NONE);
    EXPECT_EQ(std::string(buf, 2), "45");
    n = 3;
    // The read left the position at 6, so "abc" replaces the bytes 6 to 8, and the new end at 9
    // drops the old final '9'.
    EXPECT_EQ(sysfile_write_possibly_unbuffered(f, &n, "abc", 0), ERR_NONE);
    EXPECT_EQ(sysfile_seteof(f, 9), ERR_NONE);
    t_ptr_uint eof = 0;
    sysfile_geteof(f, &eof);
    EXPECT_EQ(eof, 9u);
    t_handle h = nullptr;
    // readtohandle starts at the current position, so without this rewind the content before it
    // would be missing.
    sysfile_setpos(f, SYSFILE_FROMSTART, 0);
    EXPECT_EQ(sysfile_readtohandle(f, &h), ERR_NONE);
    EXPECT_EQ(text_of(h), "012345abc");
    sysmem_freehandle(h);
    sysfile_close(f);
}

TEST_F(SysfileTest, spool_copy_ends_the_destination)
{
    std::string big(10000, 'q');
    big[9999] = 'Z';
    t_handle src = handle_of(big);
    t_filehandle in = nullptr;
    ASSERT_EQ(sysfile_openhandle(src, SYSFILE_OWN_HANDLE, &in), ERR_NONE);
    // Twice as long as the source, so the copy matches only if the leftover '#' bytes are cut off.
    // The 'Z' in the last source byte shows that the tail arrived too.
    t_filehandle out = open_file("copy.bin", std::string(20000, '#'), PATH_RW_PERM);
    EXPECT_EQ(sysfile_spoolcopy(in, out, 0), ERR_NONE);
    sysfile_close(in);
    sysfile_close(out);
    EXPECT_EQ(read_file(folder / "copy.bin"), big);
}

TEST_F(SysfileTest, reading_converts_line_breaks_as_asked)
{
    // Holds each break style and an ambiguous run: after the d, CR CR LF LF counts as three
    // breaks, namely CR, CR LF and LF.
    const std::string mixed = "a\r\nb\rc\nd\r\r\n\n";
    const struct {
        long flags;
        std::string text;
    } cases[] = {
        {0, mixed},
        {TEXT_LB_NATIVE, "a\nb\nc\nd\n\n\n"},
        {TEXT_LB_MAC, "a\rb\rc\rd\r\r\r"},
        {TEXT_LB_PC, "a\r\nb\r\nc\r\nd\r\n\r\n\r\n"},
        {TEXT_LB_UNIX, "a\nb\nc\nd\n\n\n"},
        {TEXT_LB_MAC | TEXT_LB_PC, "a\rb\rc\rd\r\r\r"}, // the first bit set chooses
        {TEXT_NULL_TERMINATE, mixed + std::string(1, '\0')},
        {TEXT_LB_NATIVE | TEXT_NULL_TERMINATE, std::string("a\nb\nc\nd\n\n\n\0", 11)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(read_text(mixed, c.flags), c.text) << c.flags;
    EXPECT_EQ(read_text("a\r\nb\rc\nd", TEXT_LB_UNIX), "a\nb\nc\nd");

    // A CR ending one chunk read and the LF starting the next are one break.
    for (size_t before : {4095u, 65535u}) {
        // With 4095 x's the CR is the last byte of the first 4096 and the LF opens the next; 65535
        // does the same at 65536. The converter must remember the CR between chunks, or two breaks
        // would come out.
        std::string across(before, 'x');
        across += "\r\ny";
        EXPECT_EQ(read_text(across, TEXT_LB_NATIVE), std::string(before, 'x') + "\ny") << before;
        EXPECT_EQ(read_text(across, TEXT_LB_PC), std::string(before, 'x') + "\r\ny") << before;
    }
    EXPECT_EQ(read_text("abcdef", 0, 4), "abcd") << "a maximum length without break conversion";
    EXPECT_EQ(read_text("abcdef", TEXT_LB_NATIVE, 4), "abcdef") << "it only sizes the first allocation";
    EXPECT_EQ(read_text("", TEXT_LB_NATIVE), "");
}

TEST_F(SysfileTest, reading_gives_utf8)
{
    // Explicit lengths keep the embedded NULs, which a plain C string conversion would cut at. The
    // result is 72 bytes.
    const std::string binary = std::string("\x01\0\0\0\x02\0\0\0", 8) + std::string(64, '\0');
    // A UTF-8 mark of three bytes is removed, while FF FE and FE FF announce little-endian and
    // big-endian UTF-16. TEXT_ENCODING_USE_FILE turns this off, keeping the mark and letting
    // binary data through. The literals are split after \xFE because a hex escape takes in each
    // hex digit that follows, so an 'a' would become part of it.
    const struct {
        std::string bytes;
        long flags;
        std::string text;
    } cases[] = {
        {"\xEF\xBB\xBF{}", 0, "{}"},
        {"\xEF\xBB\xBF{}", TEXT_LB_NATIVE | TEXT_NULL_TERMINATE, std::string("{}\0", 3)},
        {"\xEF\xBB\xBF{}", TEXT_ENCODING_USE_FILE, "\xEF\xBB\xBF{}"},
        {"caf\xC3\xA9", 0, "caf\xC3\xA9"},
        {std::string("\xFF\xFE" "h\0i\0", 6), 0, "hi"},
        {std::string("\xFE\xFF\0h\0i", 6), 0, "hi"},
        // UTF-16 is decoded before its breaks are converted.
        {std::string("\xFF\xFE" "a\0\r\0\n\0b\0", 10), TEXT_LB_NATIVE, "a\nb"},
        {std::string("\xFF\xFE" "a\0\r\0", 6), TEXT_LB_PC | TEXT_NULL_TERMINATE, std::string("a\r\n\0", 4)},
        {binary, 0, "error"},
        {binary, TEXT_ENCODING_USE_FILE, binary},
    };
    for (const auto &c : cases)
        EXPECT_EQ(read_text(c.bytes, c.flags), c.text) << c.bytes;

    // Binary text keeps the bytes read.
    t_filehandle f = open_file("bin", binary);
    t_handle h = sysmem_newhandle(0);
    EXPECT_EQ(sysfile_readtextfile(f, h, 0, 0), ERR_FAILED);
    EXPECT_EQ(text_of(h), binary);
    sysmem_freehandle(h);
    sysfile_close(f);
}

TEST_F(SysfileTest, writing_converts_line_breaks_and_ends_the_file)
{
    const std::string text = "a\nb\r\nc\rd";
    // Zero flags write the bytes as they are. Any of the flags below turns conversion on, even
    // TEXT_NULL_TERMINATE alone, which adds no NUL to the file.
    const struct {
        long flags;
        std::string file;
    } cases[] = {
        {0, text},
        {TEXT_LB_NATIVE, "a\nb\nc\nd"},
        {TEXT_LB_MAC, "a\rb\rc\rd"},
        {TEXT_LB_PC, "a\r\nb\r\nc\r\nd"},
        {TEXT_LB_UNIX, "a\nb\nc\nd"},
        {TEXT_NULL_TERMINATE, "a\nb\nc\nd"}, // no break bit: the native break
    };
    for (const auto &c : cases)
        EXPECT_EQ(written(text, c.flags, std::string(100, '#')), c.file) << c.flags;
    EXPECT_EQ(written(std::string("x\n\0", 3), 0), "x\n") << "a final NUL is not written";
    EXPECT_EQ(written(std::string("x\n\0", 3), TEXT_LB_PC), "x\r\n");
    // A NUL in the middle is data and stays; the rule above concerns the last byte.
    EXPECT_EQ(written(std::string("a\0b", 3), 0), std::string("a\0b", 3));
    std::string big(10000, 'y');
    // The CR ends the first 4096 bytes and the LF starts the next. Taken as two breaks, each would
    // become CR LF and the size would be 10002.
    big[4095] = '\r';
    big[4096] = '\n';
    EXPECT_EQ(written(big, TEXT_LB_PC).size(), 10000u) << "CR LF across the write buffer stays one break";
    // Without a file and a handle the call does nothing and reports no error.
    EXPECT_EQ(sysfile_writetextfile(nullptr, nullptr, 1), ERR_NONE);

    // A memory stream ends at its position too.
    t_handle h = handle_of("0123456789");
    t_filehandle f = nullptr;
    ASSERT_EQ(sysfile_openhandle(h, SYSFILE_WRITE, &f), ERR_NONE);
    t_handle abc = handle_of("abc");
    // Three bytes written at position 0 of a 10-byte block: the end moves back to 3, so the old
    // "3456789" is no longer part of the stream.
    EXPECT_EQ(sysfile_writetextfile(f, abc, 0), ERR_NONE);
    t_ptr_uint eof = 0;
    sysfile_geteof(f, &eof);
    EXPECT_EQ(eof, 3u);
    sysfile_close(f);
    sysmem_freehandle(abc);
    sysmem_freehandle(h);
}

TEST_F(SysfileTest, readtohandle_reads_text_and_posts_failures)
{
    write_file(folder / "t.txt", "a\r\nb");
    t_handle h = nullptr;
    long size = 0;
    // Breaks are converted on the way in, so the 4 bytes on disk become 3, and size reports the
    // converted length without a terminator.
    ASSERT_EQ(readtohandle("t.txt", folder_id(), &h, &size), 0);
    EXPECT_EQ(text_of(h), "a\nb");
    EXPECT_EQ(size, 3);
    sysmem_freehandle(h);

    // Created before the failing calls, because their reasons go to the console; the return value
    // is 1 for a missing file and for an unreadable one alike.
    zov_test::console_capture console;
    write_file(folder / "bin", std::string("\x01\0\0\0\x02\0\0\0", 8) + std::string(64, '\0'));
    EXPECT_EQ(readtohandle("missing", folder_id(), &h, &size), 1);
    EXPECT_EQ(readtohandle("bin", folder_id(), &h, &size), 1);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"missing: can't open", "bin: read failed"}));
}

}
