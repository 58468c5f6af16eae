/*
 * Checks how a dictionary becomes JSON text and is read back: an indented blob in a handle, a
 * one-line value text in a pointer, and deserializing, which replaces the content of an existing
 * dictionary. Both directions are also run through the object's methods, with a comparison of the
 * result. The caller releases the handle or pointer it receives. Freed items are recorded in the
 * global g_item_frees, which is cleared before each test.
 */
#include "core/containers/dictionary.h"

#include "support/dictionary_helpers.h"
#include "zov/dispatch.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace zov_test;

class DictionaryBlobTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_init(); }
    void SetUp() override { g_item_frees.clear(); }
};

std::string blob_text(t_dictionary *d)
{
    // Starts as null because the call creates the handle; blob_text then copies the text out
    // before freeing it.
    t_handle h = nullptr;
    EXPECT_EQ(dictionary_serializeblob(d, &h), ERR_NONE);
    if (!h)
        return "no handle";
    EXPECT_EQ(sysmem_handlesize(h), static_cast<t_ptr_size>(std::strlen(*h) + 1)) << "text and terminator only";
    std::string text = *h;
    sysmem_freehandle(h);
    return text;
}

TEST_F(DictionaryBlobTest, the_blob_is_the_indented_json_text)
{
    auto d = new_dict();
    dictionary_appendlong(d.get(), key("a"), 1);
    t_atom list[] = {long_atom(1), long_atom(2)};
    dictionary_appendatoms(d.get(), key("b"), 2, list);
    EXPECT_EQ(blob_text(d.get()), "{\n\t\"a\" : 1,\n\t\"b\" : [ 1, 2 ]\n}\n");
    // An empty dictionary still gets a line between its braces. The temporary from new_dict()
    // lives until the full expression ends, so the bare pointer stays valid during the call.
    EXPECT_EQ(blob_text(new_dict().get()), "{\n\n}\n");

    t_handle h = nullptr;
    EXPECT_EQ(dictionary_serializeblob(nullptr, &h), ERR_FAILED);
    EXPECT_EQ(dictionary_serializeblob(d.get(), nullptr), ERR_FAILED);
}

TEST_F(DictionaryBlobTest, deserializing_an_object_replaces_the_content)
{
    auto d = new_dict();
    dictionary_appendobject(d.get(), key("old"), &new_item(1)->ob);
    const char text[] = "{ \"x\" : 5, \"y\" : [ \"a\", 2.5 ] }";
    // The size is 0 although the text isn't empty, and the text is still read, so the size doesn't
    // limit the parsing here.
    EXPECT_EQ(dictionary_deserializeblob(d.get(), 0, text), ERR_NONE);
    // Replacing the content frees the objects the dictionary owned, here item 1, exactly once.
    EXPECT_EQ(g_item_frees, std::vector<int>{1});
    EXPECT_EQ(ordered_keys(d.get()), "x y");
    t_atom_long x = 0;
    dictionary_getlong(d.get(), key("x"), &x);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(d->d_locking, 1) << "the dictionary's own mode stays";
}

TEST_F(DictionaryBlobTest, text_that_is_no_json_object_changes_nothing)
{
    struct Row {
        const char *text;
        t_zov_err result;
    };
    // ERR_NONE doesn't mean that the content was replaced: an array, an empty text and an object
    // cut short are accepted and leave the dictionary alone. Among these rows only the missing
    // colon and the null text are errors.
    const Row rows[] = {{"[ 1, 2 ]", ERR_NONE}, {"", ERR_NONE}, {"{ \"a\" : ", ERR_NONE}, {"{ \"a\" 1 }", ERR_FAILED},
                        {nullptr, ERR_FAILED}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text ? r.text : "null");
        auto d = new_dict();
        dictionary_appendlong(d.get(), key("kept"), 1);
        EXPECT_EQ(dictionary_deserializeblob(d.get(), 0, r.text), r.result);
        EXPECT_EQ(ordered_keys(d.get()), "kept");
    }
    EXPECT_EQ(dictionary_deserializeblob(nullptr, 0, "{ }"), ERR_FAILED);
}

TEST_F(DictionaryBlobTest, a_blob_reads_back_as_an_equal_dictionary_through_the_methods)
{
    auto d = new_dict();
    dictionary_appendsym(d.get(), key("s"), gensym("word"));
    dictionary_appendfloat(d.get(), key("f"), 0.25);
    t_dictionary *sub = dictionary_new();
    dictionary_appendlong(sub, key("n"), -3);
    dictionary_appenddictionary(d.get(), key("sub"), &sub->d_obj);

    t_handle h = nullptr;
    object_method(d.get(), gensym("serializeblob"), &h);
    ASSERT_NE(h, nullptr);
    auto back = new_dict();
    // The size passed here includes the terminator, as blob_text checks, and that must not disturb
    // the reading.
    object_method(back.get(), gensym("deserializeblob"), reinterpret_cast<void *>(sysmem_handlesize(h)), *h);
    // Freed before the result is examined, so the new dictionary can't depend on the blob's
    // memory.
    sysmem_freehandle(h);
    EXPECT_EQ(ordered_keys(back.get()), "s f sub");
    // 0 means equal here, the reverse of what the dict.compare box sends.
    EXPECT_EQ(dictionary_compare(d.get(), back.get(), 0), 0);
}

TEST_F(DictionaryBlobTest, the_value_text_is_the_json_on_one_line)
{
    auto d = new_dict();
    dictionary_appendlong(d.get(), key("a"), 1);
    dictionary_appendsym(d.get(), key("b"), gensym("x"));
    // Starts at -1, a value no text length can have, so an unset length would show.
    long length = -1;
    char *text = nullptr;
    ASSERT_EQ(dictionary_getvaluetext(d.get(), &length, &text), ERR_NONE);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "{ \"a\" : 1, \"b\" : \"x\" } ");
    // The length counts the trailing space but not the terminator: 23 for this text.
    EXPECT_EQ(length, static_cast<long>(std::strlen(text)));
    sysmem_freeptr(text);
    EXPECT_EQ(dictionary_getvaluetext(nullptr, &length, &text), ERR_FAILED);
}

}
