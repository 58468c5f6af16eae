#include "platform/clipboard/clipboard_class.h"

#include "support/kernel_fixture.h"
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
        clipboard_initclass();
    }

    static long datatypes_of(const std::string &text)
    {
        systemclip_puttext(text.data(), static_cast<t_ptr_size>(text.size()));
        return ask();
    }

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
    std::string compressed = std::string("pasted:\n") + *h;
    EXPECT_EQ(compressed.find("\"boxes\""), std::string::npos);
    EXPECT_EQ(datatypes_of(compressed), 5);
    sysmem_freehandle(h);
}

TEST_F(clipboard_class_test, a_new_text_gives_a_new_answer)
{
    EXPECT_EQ(datatypes_of("#P pop;"), 3);
    EXPECT_EQ(ask(), 3);
    EXPECT_EQ(datatypes_of("plain"), 1);
    EXPECT_EQ(ask(), 1);
    // The same text again is still a change.
    EXPECT_EQ(datatypes_of("plain"), 1);
    EXPECT_EQ(datatypes_of(""), 0);
}

}
