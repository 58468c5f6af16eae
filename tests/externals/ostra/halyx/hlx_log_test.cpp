// The library's log: the shared level, indentation and the output function.
#include "hlx_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string logged;
// Stands in for the library's output function and gets the format with its arguments still
// unexpanded. A line over 4095 characters would be cut by vsnprintf.
void record(int, const char *format, va_list args)
{
    char line[4096];
    vsnprintf(line, sizeof line, format, args);
    logged += line;
}

struct hlx_log : testing::Test {
    void SetUp() override
    {
        HLXInitialize();
        HLXError_SetLogFunc(record);
        logged.clear();
    }
    void TearDown() override
    {
        // Level and output function are shared by the whole library and outlive a test, and the
        // first test expects to start at level 0.
        HLXError_SetLogLevel(0);
        HLXError_SetLogFunc(nullptr);
        HLXTerminate();
    }
};

TEST_F(hlx_log, prints_only_up_to_the_shared_level)
{
    EXPECT_EQ(HLXError_GetLogLevel(), 0);
    // A line is printed when its level is at most the shared one: at level 0 "one" is dropped, at
    // level 1 "one again" passes and "two" does not.
    HLXError_Log(0, "zero %d\n", 0);
    HLXError_Log(1, "one\n");
    HLXError_SetLogLevel(1);
    HLXError_Log(1, "one %s\n", "again");
    HLXError_Log(2, "two\n");
    EXPECT_EQ(logged, "zero 0\none again\n");
}

TEST_F(hlx_log, indents_three_dashes_a_level)
{
    HLXError_PushIndent();
    HLXError_PushIndent();
    HLXError_Log(0, "deep %d\n", 2);
    HLXError_PopIndent();
    HLXError_Log(0, "less\n");
    HLXError_PopIndent();
    HLXError_PopIndent(); // not below zero
    HLXError_Log(0, "none\n");
    EXPECT_EQ(logged, "------deep 2\n---less\nnone\n");
}

TEST_F(hlx_log, texts_of_statuses_and_the_version)
{
    char text[256];
    EXPECT_STREQ(HLXStrError(APR_EOF, text, sizeof text), "End of file found");
    EXPECT_STREQ(HLXVersion(), "1.0.1");
}

} // namespace
