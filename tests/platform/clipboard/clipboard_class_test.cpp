#include "platform/clipboard/clipboard_class.h"

#include "support/binbuf_helpers.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "platform/clipboard/systemclip_backend.h"
#include "zov/jgraphics.h"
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
#include <fstream>
#include <sstream>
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
        EXPECT_EQ(object_method(x, gensym("fromdictionary_compress"), d, reinterpret_cast<void *>(row.compress)),
                  nullptr);
        object_free(d);
        t_handle h = sysmem_newhandle(0);
        long length = 0;
        systemclip_gettext(&length, h);
        EXPECT_EQ(std::string(*h).find("\"boxes\"") != std::string::npos, row.readable_text);
        sysmem_freehandle(h);
        EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("hasdatatype"), reinterpret_cast<void *>(4))),
                  1);
        EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("hasdatatype"), reinterpret_cast<void *>(18))),
                  0);
        t_dictionary *back = nullptr;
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
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("todictionary"), &d)), -1);
    EXPECT_EQ(d, nullptr);
    zov_test::console_capture console;
    const std::string broken = "{ \"boxes\" : [ }";
    systemclip_puttext(broken.data(), broken.size());
    EXPECT_NE(object_method(x, gensym("todictionary"), &d), nullptr);
    EXPECT_EQ(d, nullptr);
    ASSERT_GE(console.texts().size(), 2u);
    EXPECT_EQ(console.texts()[0], "clipboard JSON conversion");
    object_free(x);
}

TEST_F(clipboard_class_test, old_patcher_text_is_wrapped_as_a_patcher_when_asked)
{
    struct row {
        const char *text;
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
        EXPECT_EQ(std::string(*h, static_cast<size_t>(size)).rfind(r.starts, 0), 0u) << std::string(*h, size);
        sysmem_freehandle(h);
        object_free(b);
    }
    object_free(x);
}

// A clipboard object for one test, and its direct calls as longs.
struct clip {
    t_object *x = static_cast<t_object *>(object_new(_sym_nobox, _sym_clipboard));
    ~clip() { object_free(x); }
    template <typename... A>
    long call(const char *message, A... args) const
    {
        return static_cast<long>(reinterpret_cast<t_ptr_int>(object_method(x, gensym(message), args...)));
    }
};

void *as_arg(long n)
{
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(n));
}

void put(const std::string &text)
{
    systemclip_puttext(text.data(), static_cast<t_ptr_size>(text.size()));
}

std::string fixture_text(const char *name)
{
    std::ifstream in(zov_test::fixtures_root() / "clipboard" / name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    EXPECT_FALSE(out.str().empty()) << name;
    return out.str();
}

std::string compressed(const std::string &json)
{
    t_handle h = sysmem_newhandle(0);
    EXPECT_EQ(compression_compressjson(json.c_str(), static_cast<long>(json.size()), h), 0);
    std::string out = *h;
    sysmem_freehandle(h);
    return out;
}

const char *const kTwoBoxes = "{ \"boxes\" : [ { \"box\" : { \"id\" : \"obj-1\", \"text\" : \"} \\\"box\\\" :\" } }, "
                              "{ \"box\" : { \"id\" : \"obj-2\" } } ] }";

TEST_F(clipboard_class_test, counts_the_objects_on_the_clipboard_up_to_two)
{
    struct row {
        std::string text;
        long count;
    };
    const row rows[] = {
        {fixture_text("three_boxes.txt"), 2},
        {fixture_text("one_box.txt"), 1},
        {"#P window clipboard copycount 5;\r#P newex 1 1 1 1 print;", 2},
        {"#P window clipboard copycount 1;\r#P newex 1 1 1 1 a;\r#P newex 1 1 1 1 b;", 1},
        {fixture_text("copied_nothing.txt"), 0},
        {"#P window setfont x 9.;\r#P pop;\r#P fasten 0 0 1 0;\r#P objectname a;", 0},
        // A record cut short still names its kind.
        {"#P newex 1 1 1 1 print;\r#P con", 1},
        {"#P", 0},
        {"{ \"boxes\" : [ { \"box\" : { \"id\" : \"obj-1\" } } ] }", 1},
        // A quoted brace or box key inside the first box counts nothing.
        {kTwoBoxes, 2},
        {compressed(kTwoBoxes), 2},
        {"{ \"boxes\" : [ ] }", 0},
        {"{ \"attributes\" : { \"box\" : { } } }", 0},
        {"hello \"box\" : { }", 0},
        {"", 0},
    };
    clip c;
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        put(r.text);
        EXPECT_EQ(c.call("objectcount"), r.count);
    }
}

TEST_F(clipboard_class_test, a_copy_through_the_json_writer_counts_its_boxes)
{
    clip c;
    for (const char *json : {"{ \"boxes\" : [ { \"box\" : { \"id\" : \"obj-1\" } } ] }",
                             "{ \"boxes\" : [ { \"box\" : { \"id\" : \"obj-1\", \"patching_rect\" : [ 1, 2, 3, 4 ] } }, "
                             "{ \"box\" : { \"id\" : \"obj-2\" } }, { \"box\" : { \"id\" : \"obj-3\" } } ] }"}) {
        t_dictionary *d = dictionary_fromjson(json);
        ASSERT_NE(d, nullptr);
        for (long compress : {0L, 1L}) {
            EXPECT_EQ(c.call("fromdictionary_compress", d, as_arg(compress)), 0);
            EXPECT_EQ(c.call("objectcount"), std::string(json).find("obj-2") != std::string::npos ? 2 : 1);
        }
        object_free(d);
    }
}

TEST_F(clipboard_class_test, the_plain_text_of_an_old_copy_is_extracted)
{
    struct row {
        std::string text;
        const char *extracted; // null: the handle keeps what it had
    };
    const row rows[] = {
        {fixture_text("copied_text.txt"), "print hello"},
        {"#P window clipboard copytext bang\r#E", "bang"},
        {"#P window clipboard copytext \"a \\\"quoted\\\" word\"\r#E\r#P pop;", "a \\\"quoted\\\" word"},
        // The marker and "#E" with nothing between them.
        {fixture_text("copied_nothing.txt"), nullptr},
        {"#P window clipboard copytext #E", nullptr},
        {"#P window clipboard copytext x\r", nullptr},
        {"#P newex 1 1 1 1 print;\r#E", nullptr},
        // Only old patcher text carries a copy's text.
        {"note: window clipboard copytext x\r#E", nullptr},
        {"{ \"boxes\" : [ ], \"t\" : \"#P window clipboard copytext x\r#E\" }", nullptr},
    };
    clip c;
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        put(r.text);
        t_handle h = sysmem_newhandle(5);
        std::memcpy(*h, "kept", 5);
        object_method(c.x, gensym("getcopytext"), h);
        EXPECT_STREQ(*h, r.extracted ? r.extracted : "kept");
        sysmem_freehandle(h);
    }
}

TEST_F(clipboard_class_test, text_is_set_measured_read_and_cleared)
{
    clip c;
    const char text[] = "#P newex 1 1 1 1 print;";
    EXPECT_EQ(c.call("setdata", as_arg(8), as_arg(CLIPBOARD_TEXT), text), 0);
    EXPECT_EQ(c.call("datatypes"), 3);
    EXPECT_EQ(c.call("getdatasize", as_arg(CLIPBOARD_TEXT)), 8);
    EXPECT_EQ(c.call("getdatasize", as_arg(CLIPBOARD_PATCHER_TEXT)), 8);
    t_handle h = sysmem_newhandle(0);
    EXPECT_EQ(c.call("getdata", h, as_arg(CLIPBOARD_TEXT)), 0);
    EXPECT_STREQ(*h, "#P newex");
    sysmem_freehandle(h);
    EXPECT_EQ(c.call("getdata", nullptr, as_arg(CLIPBOARD_TEXT)), -1);
    // Images are only read: the text stays.
    EXPECT_EQ(c.call("setdata", as_arg(4), as_arg(CLIPBOARD_IMAGE), "abcd"), -1);
    EXPECT_EQ(c.call("getdatasize", as_arg(CLIPBOARD_TEXT)), 8);
    EXPECT_EQ(c.call("getdatasize", as_arg(CLIPBOARD_IMAGE)), 0);
    t_handle image = sysmem_newhandle(0);
    EXPECT_NE(c.call("getdata", image, as_arg(CLIPBOARD_IMAGE)), 0);
    sysmem_freehandle(image);
    EXPECT_EQ(c.call("clear"), 0);
}

TEST_F(clipboard_class_test, a_message_buffer_goes_to_the_clipboard_as_text_and_back)
{
    clip c;
    zov_test::binbuf_ptr b = zov_test::binbuf_from_text("#P newex 10 20 30 196617 print \"two words\";");
    object_method(c.x, gensym("frombinbuf"), b.get());
    EXPECT_EQ(c.call("datatypes"), 3);
    EXPECT_EQ(c.call("objectcount"), 1);
    zov_test::binbuf_ptr back = zov_test::new_binbuf();
    long header = 0;
    EXPECT_EQ(c.call("tobinbuf", back.get(), &header), 0);
    EXPECT_NE(zov_test::text_of(back.get()).find("print \"two words\""), std::string::npos);
}

// A display's clipboard: a text, an image or not, and change numbers that
// move only when the test says, so that cached answers show.
struct fake_display {
    static inline std::string text;
    static inline bool image = false;
    static inline long change = 1;
    static inline int reads = 0;
    static inline const systemclip_backend backend = {
        [](const std::string &t) {
            text = t;
            ++change;
        },
        [] {
            ++reads;
            return text;
        },
        [](void **surface) -> long {
            if (!image)
                return -1;
            if (surface)
                *surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 3, 2);
            return 0;
        },
        [] { return change; },
    };
};

class clipboard_display_test : public clipboard_class_test {
protected:
    void SetUp() override
    {
        clipboard_class_test::SetUp();
        fake_display::text.clear();
        fake_display::image = false;
        fake_display::reads = 0;
        ++fake_display::change;
        systemclip_setbackend(&fake_display::backend);
    }
    void TearDown() override { systemclip_setbackend(nullptr); }
};

TEST_F(clipboard_display_test, answers_are_kept_until_the_clipboard_changes)
{
    fake_display::text = fixture_text("three_boxes.txt");
    clip c;
    for (const char *question : {"datatypes", "objectcount"}) {
        SCOPED_TRACE(question);
        const long first = c.call(question);
        const int reads = fake_display::reads;
        EXPECT_EQ(c.call(question), first);
        EXPECT_EQ(fake_display::reads, reads);
    }
    // Another program put text there.
    fake_display::text = "plain";
    ++fake_display::change;
    EXPECT_EQ(c.call("datatypes"), 1);
    EXPECT_EQ(c.call("objectcount"), 0);
}

TEST_F(clipboard_display_test, an_image_is_read_as_png_bytes_and_as_a_surface)
{
    fake_display::image = true;
    clip c;
    EXPECT_EQ(c.call("datatypes"), CLIPBOARD_IMAGE);
    const long size = c.call("getdatasize", as_arg(CLIPBOARD_IMAGE));
    ASSERT_GT(size, 8);
    t_handle h = sysmem_newhandle(0);
    EXPECT_EQ(c.call("getdata", h, as_arg(CLIPBOARD_IMAGE)), 0);
    EXPECT_EQ(std::string(*h, 4), "\x89PNG");
    EXPECT_EQ(static_cast<long>(sysmem_handlesize(h)), size + 1);
    sysmem_freehandle(h);
    void *surface = nullptr;
    EXPECT_EQ(c.call("getimage", &surface), 0);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(static_cast<t_jsurface *>(surface)), 3);
    jgraphics_surface_destroy(static_cast<t_jsurface *>(surface));
    fake_display::text = "{ \"boxes\" : [ ] }";
    ++fake_display::change;
    EXPECT_EQ(c.call("datatypes"), CLIPBOARD_IMAGE | CLIPBOARD_TEXT | CLIPBOARD_PATCHER_JSON);
}

}
