/*
 * Checks the form in which a block of bytes is kept in a dictionary: an array of the byte count, a
 * type symbol and a string object that carries six bits in each character. In the fixture, encode
 * stores a block in the member dictionary and returns its text, while decode builds such an array
 * by hand, so that count and text can disagree. The tests compare known texts, send blocks both
 * ways, also through JSON, and list what is refused.
 */
#include "zov/binarydata.h"

#include "support/atom_builders.h"
#include "support/dictionary_helpers.h"
#include "support/kernel_fixture.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::L;
using zov_test::O;
using zov_test::S;
using bytes_t = std::vector<unsigned char>;

class BinaryDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }

    // The text stored for the bytes, and the array holding it.
    std::string encode(const bytes_t &bytes, const char *type = "png")
    {
        EXPECT_EQ(binarydata_appendtodictionary(bytes.data(), static_cast<long>(bytes.size()), gensym("k"),
                                                gensym(type), dict.get()),
                  0);
        t_object *array = nullptr;
        EXPECT_EQ(dictionary_getatomarray(dict.get(), gensym("k"), &array), 0);
        long ac = 0;
        t_atom *av = nullptr;
        // The array, its atoms and the string belong to the dictionary, so nothing is freed here
        // and the text is returned as a copy.
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(array), &ac, &av);
        EXPECT_EQ(ac, 3);
        EXPECT_EQ(atom_getlong(&av[0]), static_cast<t_atom_long>(bytes.size()));
        EXPECT_EQ(atom_getsym(&av[1]), gensym(type));
        auto *s = static_cast<t_string *>(atom_getobj(&av[2]));
        EXPECT_EQ(object_classname(s), gensym("string"));
        const char *text = string_getptr(s);
        return text ? text : "";
    }

    // The decoding of [count, type, third]; third is freed with the array.
    t_zov_err decode(t_atom_long count, t_atom third, bytes_t *out = nullptr, t_symbol **type = nullptr)
    {
        t_atom av[3] = {L(count), S("png"), third};
        t_atomarray *a = atomarray_newflags(3, av, ATOMARRAY_FLAG_OWNED);
        char *block = nullptr;
        // Starts at a value no decoding gives, so the check for 0 after an error proves that the
        // decoder wrote it.
        long n = -5;
        t_symbol *t = nullptr;
        t_zov_err err = atomarray_decodebinarydata(a, &block, &n, &t);
        if (err) {
            EXPECT_EQ(block, nullptr);
            EXPECT_EQ(n, 0);
        }
        // The block is the caller's to free, so its bytes are copied before sysmem_freeptr below.
        if (out && block)
            out->assign(block, block + n);
        if (type)
            *type = t;
        sysmem_freeptr(block);
        object_free(a);
        return err;
    }

    zov_test::dict_ptr dict = zov_test::new_dict();
};

TEST_F(BinaryDataTest, encodes_least_significant_bit_first_without_padding)
{
    // The digit '.' stands for 0, 'A' for 1 and '+' for 63. 0xFF gives its low six bits as 63,
    // '+', and the two bits left over as 3, 'C'. The last character is filled with zero bits, and
    // no padding character follows it.
    const struct {
        bytes_t bytes;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{0x00, 0x00, 0x00}, "...."},
        {{0xFF}, "+C"},
        {{0x01}, "A."},
        {{0xFF, 0xFF}, "++O"},
        {{0xFF, 0xFF, 0xFF}, "++++"},
        // The stream 0x563412 in groups of six bits from the low end: 18, 16, 35, 21.
        {{0x12, 0x34, 0x56}, "RPiU"},
    };
    for (const auto &c : cases) {
        dict = zov_test::new_dict();
        EXPECT_EQ(encode(c.bytes), c.text);
    }
}

TEST_F(BinaryDataTest, text_length_is_eight_n_plus_five_over_six)
{
    // The formula is 8 * n / 6 rounded up: four bytes are 32 bits, and 37 / 6 gives 6 characters.
    // An empty block gives 5 / 6, which is 0.
    for (size_t n = 0; n < 20; ++n) {
        dict = zov_test::new_dict();
        EXPECT_EQ(encode(bytes_t(n, 0xA5)).size(), (8 * n + 5) / 6) << n;
    }
}

TEST_F(BinaryDataTest, every_block_decodes_to_itself)
{
    // Starts at 1 because an entry with a count of 0 can be written but is refused by the decoder.
    // Lengths up to 39 cover each number of bits left for the last character.
    for (size_t n = 1; n < 40; ++n) {
        bytes_t bytes(n);
        for (size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<unsigned char>(i * 37 + n * 11);
        dict = zov_test::new_dict();
        std::string text = encode(bytes);
        bytes_t back;
        t_symbol *type = nullptr;
        ASSERT_EQ(decode(static_cast<t_atom_long>(n), O(string_new(text.c_str())), &back, &type), 0) << n;
        EXPECT_EQ(back, bytes) << n;
        EXPECT_EQ(type, gensym("png"));
    }
}

TEST_F(BinaryDataTest, decoding_the_stored_entry_gives_the_bytes_back)
{
    bytes_t bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A};
    encode(bytes);
    t_object *array = nullptr;
    ASSERT_EQ(dictionary_getatomarray(dict.get(), gensym("k"), &array), 0);
    char *block = nullptr;
    long n = 0;
    t_symbol *type = nullptr;
    ASSERT_EQ(atomarray_decodebinarydata(reinterpret_cast<t_atomarray *>(array), &block, &n, &type), 0);
    EXPECT_EQ(bytes_t(block, block + n), bytes);
    EXPECT_EQ(type, gensym("png"));
    // Only the block is freed, as the array still belongs to the dictionary.
    sysmem_freeptr(block);
}

// What the kernel writes under a key reads back as the same bytes, also
// after the dictionary went through its JSON text, as a saved document does.
TEST_F(BinaryDataTest, appended_entries_round_trip_directly_and_through_json)
{
    auto decode_entry = [](t_dictionary *d, bytes_t *out, t_symbol **type) {
        t_object *array = nullptr;
        // A missing entry gives -2, which keeps it apart from the decoder's own -1 in a failure
        // message.
        if (dictionary_getatomarray(d, gensym("preview_image"), &array) != 0)
            return t_zov_err(-2);
        char *block = nullptr;
        long n = 0;
        t_zov_err err = atomarray_decodebinarydata(reinterpret_cast<t_atomarray *>(array), &block, &n, type);
        if (block)
            out->assign(block, block + n);
        sysmem_freeptr(block);
        return err;
    };
    for (size_t n : {1, 2, 3, 4, 5, 6, 7, 64, 301}) {
        bytes_t bytes(n);
        // The subtraction wraps around and the cast keeps the low eight bits: i = 9 gives 255 -
        // 261, stored as 250.
        for (size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<unsigned char>(255 - i * 29);
        zov_test::dict_ptr d = zov_test::new_dict();
        ASSERT_EQ(binarydata_appendtodictionary(bytes.data(), static_cast<long>(n), gensym("preview_image"),
                                                gensym("png"), d.get()),
                  0);
        bytes_t back;
        t_symbol *type = nullptr;
        ASSERT_EQ(decode_entry(d.get(), &back, &type), 0) << n;
        EXPECT_EQ(back, bytes) << n;
        EXPECT_EQ(type, gensym("png")) << n;

        char *json = dictionary_object_stringify(d.get(), 0);
        ASSERT_NE(json, nullptr);
        zov_test::dict_ptr reread(dictionary_fromjson(json));
        // The JSON text is freed before the entry is read, so the new dictionary must hold its own
        // copy of the string.
        sysmem_freeptr(json);
        ASSERT_NE(reread, nullptr);
        // Emptied so that the results of the first decoding cannot pass for those of the second.
        back.clear();
        type = nullptr;
        ASSERT_EQ(decode_entry(reread.get(), &back, &type), 0) << n;
        EXPECT_EQ(back, bytes) << n;
        EXPECT_EQ(type, gensym("png")) << n;
    }
}

// The count alone sets the size of the block. Missing characters count as zero bits, and bits
// beyond the count are ignored as long as their characters are valid.
TEST_F(BinaryDataTest, text_shorter_or_longer_than_the_count_fills_or_drops_bits)
{
    bytes_t back;
    // "+C" is 0xFF; the two bytes asked for leave the second one 0.
    ASSERT_EQ(decode(2, O(string_new("+C")), &back), 0);
    EXPECT_EQ(back, (bytes_t{0xFF, 0x00}));
    // "++O" is 0xFF 0xFF; one byte keeps only the first.
    ASSERT_EQ(decode(1, O(string_new("++O")), &back), 0);
    EXPECT_EQ(back, (bytes_t{0xFF}));
}

TEST_F(BinaryDataTest, refuses_what_is_not_a_valid_entry)
{
    // A character outside the alphabet spoils the entry wherever it stands: a count of 1 needs
    // only two characters, yet the '=' in seventh place of "++++++=" is still refused.
    const struct {
        const char *what;
        t_atom_long count;
        const char *text; // null: the third atom is no string object
        t_atom other;
    } cases[] = {
        {"slash", 3, "AB/C", L(0)},
        {"equals", 1, "+=", L(0)},
        {"invalid past the count", 1, "++++++=", L(0)},
        {"zero count", 0, "....", L(0)},
        {"negative count", -4, "....", L(0)},
        {"a symbol", 1, nullptr, S("+C")},
        {"a number", 1, nullptr, L(3)},
    };
    for (const auto &c : cases) {
        // The string is created for the row at hand because decode frees it together with its
        // array.
        t_atom third = c.text ? O(string_new(c.text)) : c.other;
        EXPECT_EQ(decode(c.count, third), -1) << c.what;
    }
}

TEST_F(BinaryDataTest, refuses_objects_other_than_strings_in_the_third_atom)
{
    // The third atom does hold an object in these cases, so the decoder has to check its class and
    // not just the atom's type. Both objects pass to decode, which frees them.
    t_object *inner[] = {reinterpret_cast<t_object *>(dictionary_new()),
                         reinterpret_cast<t_object *>(atomarray_new(0, nullptr))};
    for (t_object *o : inner)
        EXPECT_EQ(decode(1, O(o)), -1) << object_classname(o)->s_name;
}

TEST_F(BinaryDataTest, refuses_short_arrays_and_missing_arguments)
{
    t_atom av[2] = {L(1), S("png")};
    t_atomarray *two = atomarray_new(2, av);
    // The three outputs start with values that are not empty, so the checks below show that a
    // refusal resets them.
    char *block = reinterpret_cast<char *>(1);
    long n = 7;
    t_symbol *type = gensym("x");
    EXPECT_EQ(atomarray_decodebinarydata(two, &block, &n, &type), -1);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(type, nullptr);
    object_free(two);

    t_atom full[3] = {L(1), S("png"), O(string_new("+C"))};
    t_atomarray *a = atomarray_newflags(3, full, ATOMARRAY_FLAG_OWNED);
    n = 7;
    EXPECT_EQ(atomarray_decodebinarydata(nullptr, &block, &n, &type), -1);
    EXPECT_EQ(atomarray_decodebinarydata(a, nullptr, &n, &type), -1);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(atomarray_decodebinarydata(a, &block, nullptr, &type), -1);
    EXPECT_EQ(atomarray_decodebinarydata(a, &block, &n, nullptr), -1);
    EXPECT_EQ(block, nullptr);
    object_free(a);
}

TEST_F(BinaryDataTest, appending_refuses_bad_arguments)
{
    unsigned char b = 1;
    EXPECT_EQ(binarydata_appendtodictionary(&b, 1, gensym("k"), gensym("png"), nullptr), -1);
    EXPECT_EQ(binarydata_appendtodictionary(&b, 1, nullptr, gensym("png"), dict.get()), -1);
    EXPECT_EQ(binarydata_appendtodictionary(&b, -1, gensym("k"), gensym("png"), dict.get()), -1);
    EXPECT_EQ(binarydata_appendtodictionary(nullptr, 4, gensym("k"), gensym("png"), dict.get()), -1);
    // None of the refused calls may leave an entry behind, not even the one with a valid key and
    // dictionary but no data.
    EXPECT_EQ(dictionary_hasentry(dict.get(), gensym("k")), 0);
}

} // namespace
