// How a dropped or chosen file reaches the page: one JSON object the page
// parses, whatever the file's name holds.
#include "web/zov_cef_file_items.h"

#include "support/kernel_fixture.h"
#include "zov/path.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// The kernel is initialised once before any case, because the expected paths come from its path
// functions.
class FileItemsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

TEST_F(FileItemsTest, any_name_parses_back_to_its_kind_and_path)
{
    // The last case puts a quote, a backslash, a line break, the control character 1 and a
    // non-ASCII letter into one name, so the escapes are also tried side by side.
    const struct {
        const char *what;
        bool folder;
        std::string name;
    } cases[] = {
        {"plain", false, "/tmp/one.txt"},
        {"a quote", false, "/tmp/say \"hi\".txt"},
        {"a backslash", false, "/tmp/back\\slash.txt"},
        {"a line break and a tab", false, "/tmp/two\nlines\t.txt"},
        {"non-ASCII", true, "/tmp/Grüße 音楽/"},
        {"every kind at once", true, "/tmp/\"\\\n\x01é/"},
    };
    for (const auto &c : cases) {
        // The expected path is the conformed form of the name, not the name itself.
        char conformed[MAX_PATH_CHARS] = "";
        path_nameconform(c.name.c_str(), conformed, pathstyle_default, pathform_database);
        const std::string text = zov_cef_file_item_text(c.folder, c.name.c_str());
        // The last argument turns exceptions off: bad JSON comes back as a discarded value, and
        // the failure can then print the text.
        nlohmann::json item = nlohmann::json::parse(text, nullptr, false);
        ASSERT_FALSE(item.is_discarded()) << c.what << ": " << text;
        // A missing key reads as an empty string, which matches neither kind, so it fails here
        // too.
        EXPECT_EQ(item.value("kind", ""), c.folder ? "folder" : "file") << c.what;
        EXPECT_EQ(item.value("path", ""), conformed) << c.what;
    }
}

}
