/*
 * Drives the clipboard object through its named messages and compares its answers with text put on
 * the system clipboard. The clipboard is the state that the helpers and the objects share, so a
 * test sets its content before it asks about it. The conversions are followed in both directions:
 * a dictionary to text and back, and old patcher text into a binbuf. Results come back as
 * pointers, either as plain integers or as an error code that is null on success.
 */
#include "platform/clipboard/clipboard_class.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/binbuf.h"
#include "zov/dictionary.h"
#include "zov/clipboard.h"
#include "zov/common_symbols.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class clipboard_class_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        clipboard_initclass();
        // Registering the class again has to do no harm. SetUp runs before each test, so it
        // happens between tests anyway.
        clipboard_initclass();
    }

    static long datatypes_of(const std::string &text)
    {
        systemclip_puttext(text.data(), static_cast<t_ptr_size>(text.size()));
        return ask();
    }

    // Makes a new object for each question, so an answer cannot come from what an earlier object
    // remembered. Gives -1 if the object cannot be made, which matches none of the expected
    // values.
    static long ask()
    {
        auto *x = static_cast<t_object *>(object_new(_sym_nobox, _sym_clipboard));
        EXPECT_NE(x, nullptr);
        if (!x)
            return -1;
        auto types = reinterpret_cast<t_ptr_int>(object_method(x, gensym("datatypes")));
        object_free(x);
        return static_cast<long>(types);
    }
};

struct datatypes_row {
    const char *text;
    // A sum of flags: 1 for any text, 2 for old patcher text, 4 for JSON with boxes, 16 for JSON
    // with attributes. 17 is thus text with attributes, and an empty clipboard gives 0.
    long types;
};

const datatypes_row kTexts[] = {
    {"", 0},
    {"hello", 1},
    {"  #N vpatcher 10 10 200 200;", 3},
    {"#P newex 10 10 30 196617 print;", 3},
    {"\r\n\tzov v2;\r#N vpatcher 0 0 1 1;", 3},
    {"{ \"patcher\" : { \"boxes\" : [ ] } }", 5},
    {"\n{ \"attributes\" : { \"bgcolor\" : [ 1, 1, 1, 1 ] } }", 17},
    // "boxes" wins over "attributes".
    {"{ \"attributes\" : { }, \"boxes\" : [ ] }", 5},
    {"{ \"other\" : 1 }", 1},
    // JSON only by its start.
    {"[ \"boxes\", \"attributes\" ]", 1},
    {"text then #N vpatcher", 1},
    // A character outside ASCII ends the blanks and starts no marker.
    {"\xc2\xa0#N vpatcher 0 0 1 1;", 1},
    {"\xc2\xa0{ \"boxes\" : [ ] }", 1},
};

TEST_F(clipboard_class_test, answers_the_kind_of_text_on_the_clipboard)
{
    for (const datatypes_row &row : kTexts)
        EXPECT_EQ(datatypes_of(row.text), row.types) << '"' << row.text << '"';
}

TEST_F(clipboard_class_test, compressed_patcher_text_is_patcher_json)
{
    const char *json = "{ \"patcher\" : { \"boxes\" : [ ] } }";
    t_handle h = sysmem_newhandle(0);
    ASSERT_EQ(compression_compressjson(json, static_cast<long>(std::strlen(json)), h), 0);
    // The line in front shows that the compressed block need not stand at the start of the text.
    std::string compressed = std::string("pasted:\n") + *h;
    // The word must not be readable in the compressed text. Only then does the answer 5 prove that
    // it was unpacked.
    EXPECT_EQ(compressed.find("\"boxes\""), std::string::npos);
    EXPECT_EQ(datatypes_of(compressed), 5);
    sysmem_freehandle(h);
}

TEST_F(clipboard_class_test, a_new_text_gives_a_new_answer)
{
    EXPECT_EQ(datatypes_of("#P pop;"), 3);
    // Asking changes nothing, so a second object gets the same answer from the same text.
    EXPECT_EQ(ask(), 3);
    EXPECT_EQ(datatypes_of("plain"), 1);
    EXPECT_EQ(ask(), 1);
    // The same text again is still a change.
    EXPECT_EQ(datatypes_of("plain"), 1);
    EXPECT_EQ(datatypes_of(""), 0);
}

struct dictionary_round_trip {
    long compress;
    bool readable_text; // the clipboard holds plain JSON
};

TEST_F(clipboard_class_test, a_dictionary_comes_back_plain_or_compressed)
{
    for (const dictionary_round_trip row : {dictionary_round_trip{0, true}, dictionary_round_trip{1, false}}) {
        SCOPED_TRACE(row.compress);
        t_object *x = static_cast<t_object *>(object_new(_sym_nobox, _sym_clipboard));
        ASSERT_NE(x, nullptr);
        t_dictionary *d = dictionary_fromjson("{ \"boxes\" : [ { \"box\" : { \"id\" : \"obj-7\" } } ] }");
        ASSERT_NE(d, nullptr);
        // The number travels in a pointer argument: 0 puts plain JSON on the clipboard, 1
        // compressed text.
        EXPECT_EQ(object_method(x, gensym("fromdictionary_compress"), d, reinterpret_cast<void *>(row.compress)),
                  nullptr);
        // The dictionary still belongs to the caller. It is freed before the clipboard is read, so
        // the text cannot depend on it any more.
        object_free(d);
        t_handle h = sysmem_newhandle(0);
        long length = 0;
        systemclip_gettext(&length, h);
        EXPECT_EQ(std::string(*h).find("\"boxes\"") != std::string::npos, row.readable_text);
        sysmem_freehandle(h);
        // The text has the types 5, that is 4 and 1. Asking for 4 answers 1, not the flag itself,
        // and 18 (16 and 2) shares no flag with 5 and answers 0.
        EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("hasdatatype"), reinterpret_cast<void *>(4))),
                  1);
        EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("hasdatatype"), reinterpret_cast<void *>(18))),
                  0);
        t_dictionary *back = nullptr;
        // The object makes a new dictionary and hands it over through the pointer, so the caller
        // has to free it.
        EXPECT_EQ(object_method(x, gensym("todictionary"), &back), nullptr);
        ASSERT_NE(back, nullptr);
        char *json = dictionary_object_stringify(back, DICTIONARY_STRINGIFY_ONELINE);
        EXPECT_NE(std::string(json).find("obj-7"), std::string::npos);
        sysmem_freeptr(json);
        object_free(back);
        object_free(x);
    }
}

TEST_F(clipboard_class_test, text_that_is_no_dictionary_is_refused_and_a_parse_error_is_posted)
{
    t_object *x = static_cast<t_object *>(object_new(_sym_nobox, _sym_clipboard));
    ASSERT_NE(x, nullptr);
    t_dictionary *d = nullptr;
    const std::string array = "[ 1, 2 ]";
    systemclip_puttext(array.data(), array.size());
    // An array is refused with -1 before any conversion. Text that starts like a dictionary but
    // does not parse gives another error and also posts to the console. In both cases d stays
    // null.
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("todictionary"), &d)), -1);
    EXPECT_EQ(d, nullptr);
    zov_test::console_capture console;
    const std::string broken = "{ \"boxes\" : [ }";
    systemclip_puttext(broken.data(), broken.size());
    EXPECT_NE(object_method(x, gensym("todictionary"), &d), nullptr);
    EXPECT_EQ(d, nullptr);
    // Has to stop the test if it fails, since the next line reads the first entry.
    ASSERT_GE(console.texts().size(), 2u);
    EXPECT_EQ(console.texts()[0], "clipboard JSON conversion");
    object_free(x);
}

TEST_F(clipboard_class_test, old_patcher_text_is_wrapped_as_a_patcher_when_asked)
{
    struct row {
        const char *text;
        // Goes in as a request and comes back as an answer. 1 on entry asks for the header to be
        // put in front if it is missing, and the value on return tells whether the text already
        // had one.
        long header;         // on entry
        long had;            // on return
        const char *starts;  // the buffer's text begins so
    };
    const row rows[] = {
        {"#P newex 10 10 30 196617 print;", 1, 0, "zov v2;"},
        {"#P newex 10 10 30 196617 print;", 0, 0, "#P newex"},
        {"zov v2; #N vpatcher 0 0 1 1; #P pop;", 1, 1, "zov v2;"},
    };
    t_object *x = static_cast<t_object *>(object_new(_sym_nobox, _sym_clipboard));
    ASSERT_NE(x, nullptr);
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        systemclip_puttext(r.text, std::strlen(r.text));
        t_binbuf *b = binbuf_new();
        long header = r.header;
        EXPECT_EQ(object_method(x, gensym("tobinbuf"), b, &header), nullptr);
        EXPECT_EQ(header, r.had);
        t_handle h = sysmem_newhandle(0);
        long size = 0;
        binbuf_totext(b, h, &size);
        // rfind with position 0 can match only at the very start, so this tests how the text
        // begins. The size comes from binbuf_totext.
        EXPECT_EQ(std::string(*h, static_cast<size_t>(size)).rfind(r.starts, 0), 0u) << std::string(*h, size);
        sysmem_freehandle(h);
        object_free(b);
    }
    object_free(x);
}

}
