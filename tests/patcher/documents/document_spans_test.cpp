// Finding a patcher file's boxes and cords in its text, and the texts the
// loader reads whole instead.
#include "patcher/documents/document_spans.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> texts(const std::string &text, const std::vector<document_span> &spans)
{
    std::vector<std::string> out;
    for (const document_span &s : spans)
        out.push_back(text.substr(s.begin, s.end - s.begin));
    return out;
}

TEST(document_spans, the_elements_are_found_and_the_rest_keeps_everything_else_in_order)
{
    const std::string text = "{ \"patcher\" : {\n\t\"fileversion\" : 1,\r\n \"lines\" : [ {\"patchline\": {\"a\": \"]}\"}} ],"
                             " \"boxes\" : [{\"box\": {\"text\": \"x, \\\"y\\\" }\"}} ,\n{\"box\": {\"r\": [1, {\"z\": []}]}}],"
                             " \"after\" : { \"boxes\" : 3 } } }";
    document_spans spans;
    ASSERT_TRUE(document_spans_find(text.c_str(), text.size(), &spans));
    EXPECT_EQ(texts(text, spans.boxes),
              (std::vector<std::string>{"{\"box\": {\"text\": \"x, \\\"y\\\" }\"}}", "{\"box\": {\"r\": [1, {\"z\": []}]}}"}));
    EXPECT_EQ(texts(text, spans.lines), (std::vector<std::string>{"{\"patchline\": {\"a\": \"]}\"}}"}));
    EXPECT_EQ(spans.rest, "{ \"patcher\" : {\n\t\"fileversion\" : 1,\r\n \"lines\" : [], \"boxes\" : [],"
                          " \"after\" : { \"boxes\" : 3 } } }");
}

TEST(document_spans, a_trailing_nul_is_kept_in_the_rest)
{
    const std::string text("{\"patcher\": {\"boxes\": [{\"box\": {}}]}}\0", 38);
    document_spans spans;
    ASSERT_TRUE(document_spans_find(text.c_str(), text.size(), &spans));
    EXPECT_EQ(spans.rest, std::string("{\"patcher\": {\"boxes\": []}}\0", 27));
}

// Any text not plainly of the shape is read whole, as before.
TEST(document_spans, texts_not_plainly_of_the_shape_are_left_whole)
{
    const struct {
        const char *why;
        std::string text;
    } rows[] = {
        {"no boxes or cords", "{\"patcher\": {\"boxes\": [], \"lines\": []}}"},
        {"no patcher", "{\"other\": {\"boxes\": [{}]}}"},
        {"a NUL inside", std::string("{\"patcher\": {\"boxes\": [{\"box\": {}}]}}\0}", 39)},
        {"a repeated patcher", "{\"patcher\": {\"boxes\": [{}]}, \"patcher\": {}}"},
        {"repeated boxes", "{\"patcher\": {\"boxes\": [{}], \"boxes\": [{}]}}"},
        {"an escaped key", "{\"patcher\": {\"box\\u0065s\": [{}], \"boxes\": [{}]}}"},
        {"an element not a dictionary", "{\"patcher\": {\"boxes\": [{}, 1]}}"},
        {"a form feed between elements", "{\"patcher\": {\"boxes\": [{}\f, {}]}}"},
        {"a trailing comma", "{\"patcher\": {\"boxes\": [{}, ]}}"},
        {"bytes after an element", "{\"patcher\": {\"boxes\": [{}x]}}"},
        {"cut short", "{\"patcher\": {\"boxes\": [{\"box\": {"},
        {"boxes not an array", "{\"patcher\": {\"boxes\": {\"a\": {}}}}"},
    };
    for (const auto &r : rows) {
        document_spans spans;
        EXPECT_FALSE(document_spans_find(r.text.c_str(), r.text.size(), &spans)) << r.why;
        EXPECT_TRUE(spans.boxes.empty() && spans.lines.empty()) << r.why;
    }
}

// The quotes, backslashes and brackets are looked for many bytes at a
// time: each string body is put at every place across a block's end, and
// every cut of the text (a string or escape left open at its end) is left
// whole.
TEST(document_spans, brackets_and_escapes_anywhere_in_a_block_are_read_as_byte_by_byte)
{
    const char *const bodies[] = {
        "\\\"}]", // an escaped quote before brackets
        "\\\\", // an escaped backslash before the closing quote
        "{[", "}]", "\\\\\\\"{", "x\\u0022]",
    };
    for (const char *body : bodies) {
        for (size_t pad = 0; pad < 40; ++pad) {
            const std::string box = "{\"box\": {\"text\": \"" + std::string(pad, 'a') + body + "\", \"r\": [1, {}]}}";
            const std::string line = "{\"patchline\": {\"s\": [\"" + std::string(pad, 'b') + body + "\"]}}";
            const std::string text = "{\"patcher\": {\"boxes\": [" + box + "], \"lines\": [" + line + "]}}";
            const std::string why = std::string(body) + " after " + std::to_string(pad);
            document_spans spans;
            ASSERT_TRUE(document_spans_find(text.c_str(), text.size(), &spans)) << why;
            EXPECT_EQ(texts(text, spans.boxes), std::vector<std::string>{box}) << why;
            EXPECT_EQ(texts(text, spans.lines), std::vector<std::string>{line}) << why;
            EXPECT_EQ(spans.rest, "{\"patcher\": {\"boxes\": [], \"lines\": []}}") << why;
            for (size_t cut = 1; cut < text.size(); ++cut) {
                document_spans part;
                EXPECT_FALSE(document_spans_find(text.c_str(), cut, &part)) << why << " cut at " << cut;
            }
        }
    }
}

// The reader sizes the dictionaries of a large text by their keys: one of
// 500 keys or more would get other slots read apart, so such a text is read
// whole; a large text without one is read apart.
TEST(document_spans, a_large_text_with_a_dictionary_the_reader_sizes_is_left_whole)
{
    auto text_with = [](int keys) {
        std::string box = "{\"box\": {";
        for (int k = 0; k < keys; ++k)
            box += (k ? ", \"k" : "\"k") + std::to_string(k) + "\": 1";
        box += "}}";
        std::string text = "{\"patcher\": {\"boxes\": [" + box;
        while (text.size() < 260000)
            text += ", {\"box\": {\"text\": \"+ 1\", \"id\": \"obj\"}}";
        return text + "]}}";
    };
    document_spans spans;
    std::string sized = text_with(500);
    EXPECT_FALSE(document_spans_find(sized.c_str(), sized.size(), &spans));
    std::string plain = text_with(499);
    EXPECT_TRUE(document_spans_find(plain.c_str(), plain.size(), &spans));
}

}
