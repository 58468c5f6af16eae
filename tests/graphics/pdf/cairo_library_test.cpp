// cairo is opened by the first page, not when the program starts: a program
// of its own, so that no other test has made a page before.
#include "graphics/pdf/cairo_library.h"

#include "graphics/pdf/pdf_core_graphics_context.h"
#include "support/library_loaded.h"

#include <gtest/gtest.h>

namespace {

TEST(cairo_library, is_opened_by_the_first_page_with_every_call)
{
    EXPECT_FALSE(zov_test::library_loaded("libcairo.so.2"));
    juce::String path = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("cairo_library_test", ".pdf")
                            .getFullPathName();
    {
        PDFCoreGraphicsContext page(path, 20, 10);
        EXPECT_TRUE(page.hasPage());
    }
    EXPECT_TRUE(zov_test::library_loaded("libcairo.so.2"));
    const cairo_calls *calls = cairo_library();
    ASSERT_NE(calls, nullptr);
#define ZOV_CAIRO_CALL_CHECK(name) EXPECT_NE(calls->name, nullptr) << #name;
    ZOV_CAIRO_CALLS(ZOV_CAIRO_CALL_CHECK)
#undef ZOV_CAIRO_CALL_CHECK
    juce::File(path).deleteFile();
}

}
