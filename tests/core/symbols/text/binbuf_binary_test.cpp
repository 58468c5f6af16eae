/*
 * Pins the byte format of binary binbuf files in both directions, and what the reader does with
 * bytes that break it. Most cases go through two helpers: encoded writes a buffer to a file in a
 * temporary folder and strips the four header bytes, and decoded puts the header back and reads
 * atoms from memory until the end. The reading calls take no reader argument, so
 * bf_openfromtoolfile and the bf_getatom calls after it work on one shared state and have to come
 * in that order.
 */
#include "support/atom_builders.h"
#include "support/binbuf_helpers.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/message_receiver.h"
#include "support/path_helpers.h"
#include "patcher/documents/loader_globals.h"
#include "zov/binbuf.h"
#include "zov/object.h"
#include "zov/sysmem.h"
#include "zov/toolfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zov_test;

namespace {

using strings = std::vector<std::string>;

// The length is passed because the string would otherwise stop at the first zero byte.
const std::string kHeader("\x02\x00\x00\x00", 4);

class binbuf_binary : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_init(); }
    temp_folder tmp;

    // The bytes binbuf_write makes of the atoms, after the header.
    std::string encoded(const std::vector<t_atom> &atoms)
    {
        binbuf_ptr b = new_binbuf();
        binbuf_insq(b.get(), static_cast<short>(atoms.size()), atoms.data(), 0, 0);
        EXPECT_EQ(binbuf_write(b.get(), "out.zovb", folder_id(tmp.path()), 1), 0);
        const std::string bytes = read_file(tmp / "out.zovb");
        EXPECT_EQ(bytes.substr(0, 4), kHeader);
        return bytes.substr(4);
    }
};

// The atoms a handle-backed read finds in the bytes after the header.
std::string decoded(const std::string &atoms)
{
    const std::string bytes = kHeader + atoms;
    text_handle h(bytes);
    t_toolfile *tf = toolfile_fromhandle(h.get(), static_cast<long>(bytes.size()));
    std::string out = "(refused)";
    if (bf_openfromtoolfile(tf, 1) == 0) {
        std::vector<t_atom> atoms;
        t_atom a;
        // bf_getatom returns 0 for an atom and -1 at the end, where it also sets the type to
        // ATOM_NONE. A refused header skips the loop, and its "(refused)" cannot be mistaken for
        // an empty list of atoms.
        while (bf_getatom(&a) == 0)
            atoms.push_back(a);
        EXPECT_EQ(a.a_type, ATOM_NONE);
        out = atoms_text_of(static_cast<long>(atoms.size()), atoms.data());
    }
    object_free(tf);
    return out;
}

// First: no read has been made in this program yet.
TEST_F(binbuf_binary, reading_before_a_read_started_is_a_bug)
{
    // googletest runs the tests of a suite in the order they are defined unless told to shuffle,
    // which keeps this one ahead of the reads below.
    console_capture cap;
    t_atom a = L(1);
    EXPECT_EQ(bf_getatom(&a), -1);
    EXPECT_EQ(a.a_type, ATOM_NONE);
    EXPECT_EQ(cap.texts(), strings{"no text yet"});
    EXPECT_EQ(cap.rows()[0].kind, 3);
    // Once a read has ended, a further bf_getatom still answers -1 but posts nothing, unlike the
    // call before the first read.
    cap.clear();
    EXPECT_EQ(decoded("\x51"), "i1");
    EXPECT_EQ(bf_getatom(&a), -1) << "the end stays the end";
    EXPECT_EQ(cap.texts(), strings{});
}

TEST_F(binbuf_binary, atoms_are_written_as_the_format_fixes_them)
{
    // The high four bits of the first byte give the kind, the low four a small value or a byte
    // count. 15 fits as 5F, 16 needs a byte of its own as 11 10, and 200 goes as 11 C8 because
    // one-byte numbers have no sign; so -1 takes two bytes. Numbers go low byte first: 1000 is
    // 0x03E8, written E8 03. A text is spelled out with a closing zero on first use and is
    // afterwards its index alone, so the second foo is just 70.
    const struct {
        std::vector<t_atom> atoms;
        std::string bytes;
        std::string read;
    } cases[] = {
        {{L(7)}, "\x57", "i7"},
        {{L(0), L(15), L(16)}, std::string("\x50\x5F\x11\x10", 4), "i0 i15 i16"},
        {{L(200)}, "\x11\xC8", "i200"},
        {{L(1000)}, "\x12\xE8\x03", "i1000"},
        {{L(-1)}, "\x12\xFF\xFF", "i-1"},
        {{L(-32768), L(-32769)}, std::string("\x12\x00\x80\x14\xFF\x7F\xFF\xFF", 8), "i-32768 i-32769"},
        {{L(100000)}, std::string("\x14\xA0\x86\x01\x00", 5), "i100000"},
        {{F(1.5)}, std::string("\x24\x00\x00\xC0\x3F", 5), "d1.5"},
        {{S("foo"), S("foo")}, std::string("\x70" "foo\0\x70", 6), "s:foo s:foo"},
        {{T(ATOM_SEMICOLON), T(ATOM_COMMA), T(ATOM_DOLLAR, 3)}, "\xA0\xB0\xC3", "; , $3"},
        // Symbols and dollar-symbols number their texts in one table.
        {{S("a"), DS("1-x"), DS("a"), S("1-x")}, std::string("\x70" "a\0\x91" "1-x\0\x90\x71", 10),
         "s:a $s:1-x $s:a s:1-x"},
        {{S("")}, std::string("\x70\0", 2), "s:"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(encoded(c.atoms), c.bytes) << c.read;
        EXPECT_EQ(decoded(c.bytes), c.read);
    }
}

TEST_F(binbuf_binary, the_seventeenth_symbol_takes_a_byte_for_its_index)
{
    // Indexes 0 to 15 fit in the low four bits as 70 to 7F. Index 16 goes as 31 10, and its text
    // still follows because the symbol is new.
    std::vector<t_atom> atoms;
    std::string bytes;
    for (int i = 0; i < 17; ++i) {
        const std::string name = "h14_sym" + std::to_string(i);
        atoms.push_back(S(name.c_str()));
        bytes += (i < 16 ? std::string(1, static_cast<char>(0x70 + i)) : std::string("\x31\x10")) + name +
                 std::string(1, '\0');
    }
    EXPECT_EQ(encoded(atoms), bytes);
}

TEST_F(binbuf_binary, thousands_of_symbols_read_back)
{
    std::vector<t_atom> atoms;
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "h14_many" + std::to_string(i);
        atoms.push_back(S(name.c_str()));
        expected += (i ? " s:" : "s:") + name;
    }
    // The repeats of symbols 0, 1000 and 2000 carry an index without a text, so they read back
    // right only if writer and reader number thousands of texts alike.
    for (int i = 0; i < 3000; i += 1000) {
        atoms.push_back(atoms[i]);
        expected += " s:h14_many" + std::to_string(i);
    }
    EXPECT_EQ(decoded(encoded(atoms)), expected);
}

TEST_F(binbuf_binary, longs_keep_their_low_32_bits)
{
    console_capture cap;
    // The low 32 bits of 2^32 + 5 are 5, which then takes the short form 55. The cut is reported,
    // but the write still succeeds.
    EXPECT_EQ(encoded({L((t_atom_long(1) << 32) + 5)}), "\x55");
    EXPECT_EQ(cap.texts(), strings{"bf_putatom: atom contains value too big for binbuf!"});
    EXPECT_EQ(cap.rows()[0].kind, 2);
    cap.clear();
    // 2^31 is one past the signed 32-bit range, so there is one message here too, and its bits
    // 0x80000000 come back as -2147483648.
    EXPECT_EQ(encoded({L(t_atom_long(1) << 31)}), std::string("\x14\x00\x00\x00\x80", 5));
    EXPECT_EQ(decoded(std::string("\x14\x00\x00\x00\x80", 5)), "i-2147483648");
    EXPECT_EQ(cap.size(), 1u);
}

TEST_F(binbuf_binary, objects_are_left_out_with_a_bug_report)
{
    console_capture cap;
    int thing = 0;
    // The atoms on both sides of the object are kept and the write still returns 0. The report has
    // kind 3, where a cut number has kind 2.
    EXPECT_EQ(encoded({S("x"), O(&thing), L(1)}), std::string("\x70x\0\x51", 4));
    EXPECT_EQ(cap.texts(), strings{"bf_putatom"});
    EXPECT_EQ(cap.rows()[0].kind, 3);
}

TEST_F(binbuf_binary, the_reader_takes_every_number_size)
{
    // Sizes the reader doesn't know are reported without ending the read. After 13 it makes a 0
    // and consumes no number bytes, so 55 is taken as the next atom, i5. After 23 it still reads
    // four bytes as a float. The low four bits of a semicolon or comma are ignored.
    const struct {
        std::string bytes;
        std::string read;
        strings posted;
    } cases[] = {
        {"\x11\xFF", "i255", {}},
        {std::string("\x12\x00\x80", 3), "i-32768", {}},
        {std::string("\x14\xFF\xFF\xFF\xFF", 5), "i-1", {}},
        {std::string("\x13\x55", 2), "i0 i5", {"bf_getlong: data size error 3"}},
        {std::string("\x23\x00\x00\xC0\x3F", 5), "d1.5", {"unknown floating-point size"}},
        {std::string("\x70" "ab\0\x31\x00", 6), "s:ab s:ab", {}},
        // A negative index reads as 0, which introduces the first symbol.
        {std::string("\x32\xFF\xFF" "neg\0", 7), "s:neg", {}},
        {std::string("\xA5\xB7", 2), "; ,", {}},
    };
    for (const auto &c : cases) {
        console_capture cap;
        EXPECT_EQ(decoded(c.bytes), c.read) << c.read;
        EXPECT_EQ(cap.texts(), c.posted) << c.read;
    }
}

TEST_F(binbuf_binary, malformed_bytes_end_the_read)
{
    // A byte of no known kind ends the read there: in 51 40 52 the 1 is kept and the 2 is not
    // reached. 7C asks for index 12 in a table of one entry and gets a, while 95 asks for index 5
    // in an empty table and gets nothing.
    const struct {
        std::string bytes;
        std::string read;
        strings posted;
    } cases[] = {
        {"\x51\x40\x52", "i1", {"bad file byte 64"}},
        {std::string(1, '\0'), "", {"bad file byte 0"}},
        {"\xF3", "", {"bad file byte 243"}},
        // An index past the table names its first entry, or ends the read
        // when there is none.
        {std::string("\x70" "a\0\x7C", 4), "s:a s:a", {}},
        {std::string("\x31\x09", 2), "", {"bf_getatom: bad symbol index 9"}},
        {"\x51\x95", "i1", {"bf_getatom: bad symbol index 5"}},
        // Cut short inside a number: the atom is not made.
        {"\x51\x12\xE8", "i1", {}},
        {std::string("\x24\x00\x00", 3), "", {}},
        {std::string("\x34\x00", 2), "", {}},
        // A symbol's text ends at the end of the file.
        {"\x70" "abc", "s:abc", {}},
    };
    for (const auto &c : cases) {
        console_capture cap;
        EXPECT_EQ(decoded(c.bytes), c.read) << testing::PrintToString(c.bytes);
        EXPECT_EQ(cap.texts(), c.posted) << testing::PrintToString(c.bytes);
    }
}

TEST_F(binbuf_binary, symbol_texts_keep_4095_bytes)
{
    const std::string longer(5000, 'q');
    // The 905 bytes past the limit are dropped but still consumed up to the zero. Were they not,
    // the 70 and 53 after it would not read as the same symbol and 3.
    EXPECT_EQ(decoded("\x70" + longer + std::string(1, '\0') + "\x70\x53"),
              "s:" + longer.substr(0, 4095) + " s:" + longer.substr(0, 4095) + " i3");
}

TEST_F(binbuf_binary, the_header_word_marks_protected_files)
{
    // A first byte of 2 is a plain file and 3 a protected one, and the fourth case shows that the
    // later bytes count as well. A refused header, a short one included, returns 1 and leaves
    // g_zov_no_unlock alone.
    const struct {
        std::string header;
        short result;
        char flag;
    } cases[] = {
        {std::string("\x03\0\0\0", 4), 0, 1},
        {std::string("\x02\0\0\0", 4), 0, 0},
        {std::string("\x04\0\0\0", 4), 1, 9},
        {std::string("\x02\0\0\x01", 4), 1, 9},
        {std::string("\x02\0", 2), 1, 9},
    };
    for (const auto &c : cases) {
        // 9 is neither result, so a flag that was not written shows.
        g_zov_no_unlock = 9;
        text_handle h(c.header);
        t_toolfile *tf = toolfile_fromhandle(h.get(), static_cast<long>(c.header.size()));
        EXPECT_EQ(bf_openfromtoolfile(tf, 1), c.result);
        EXPECT_EQ(g_zov_no_unlock, c.flag);
        object_free(tf);
    }
    // The flag is global and would otherwise carry over into later tests.
    g_zov_no_unlock = 0;
}

TEST_F(binbuf_binary, opening_to_write_refuses_text)
{
    console_capture cap;
    EXPECT_EQ(bf_opentowrite("t.txt", folder_id(tmp.path()), 0), 1);
    EXPECT_EQ(cap.texts(), strings{"bf_opentowrite"});
    EXPECT_FALSE(file_exists(tmp / "t.txt"));
    // The whole folder is checked as well, since a temporary would go by another name.
    EXPECT_EQ(folder_entries(tmp.path()), strings{});
}

TEST_F(binbuf_binary, the_parts_write_a_file_by_hand)
{
    const short folder = folder_id(tmp.path());
    ASSERT_EQ(bf_opentowrite("hand.zovb", folder, 1), 0);
    EXPECT_FALSE(file_exists(tmp / "hand.zovb")) << "the data goes to a temporary first";
    t_atom sym = S("hand");
    EXPECT_EQ(bf_putatom(&sym), 0);
    // 300 is 0x012C and needs two bytes, hence 12 2C 01 in the file.
    EXPECT_EQ(bf_putint32(1, 5, 300), 0);
    // bs_quit finishes the file: after it the destination exists and the temporary is gone.
    EXPECT_EQ(bs_quit(0), 0);
    EXPECT_EQ(read_file(tmp / "hand.zovb"), kHeader + std::string("\x70hand\0\x12\x2C\x01", 9));
    EXPECT_EQ(folder_entries(tmp.path()), strings{"hand.zovb"});
}

}
