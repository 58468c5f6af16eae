#include "core/path/fileformat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(fileformat, strips_only_suffixes_of_the_given_types)
{
    const uint32_t bundle[] = {FILETYPE_EXTERNAL};
    const uint32_t other[] = {0x54455854}; // 'TEXT'
    struct row {
        const char *name;
        const uint32_t *types;
        long numtypes;
        const char *expected;
    };
    const row rows[] = {
        {"foo.zvo", bundle, 1, "foo"},
        {"foo.ZvO", bundle, 1, "foo"},
        {"a.b.zvo", bundle, 1, "a.b"},
        {"foo.zvo.txt", bundle, 1, "foo.zvo.txt"},
        {"foo.zv", bundle, 1, "foo.zv"},
        {"foo.zvox", bundle, 1, "foo.zvox"},
        {"foo", bundle, 1, "foo"},
        {".zvo", bundle, 1, ".zvo"},
        {"", bundle, 1, ""},
        {"foo.zvo", other, 1, "foo.zvo"},
        {"foo.zvo", bundle, 0, "foo.zvo"},
    };
    for (const row &r : rows) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s", r.name);
        fileformat_stripsuffixnosub(buf, r.types, r.numtypes, 0);
        EXPECT_EQ(std::string(buf), r.expected) << r.name;
    }
}

TEST(fileformat, ignores_missing_arguments)
{
    const uint32_t bundle[] = {FILETYPE_EXTERNAL};
    fileformat_stripsuffixnosub(nullptr, bundle, 1, 0);
    char buf[] = "foo.zvo";
    fileformat_stripsuffixnosub(buf, nullptr, 1, 0);
    EXPECT_EQ(std::string(buf), "foo.zvo");
}

}
