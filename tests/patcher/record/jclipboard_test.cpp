/*
 * Checks that the clipboard reports no data types until its class exists, even with patcher text
 * waiting, and that afterwards the flags follow the text: patcher text, attribute JSON, or 0 when
 * emptied.
 */
#include "zov/clipboard.h"

#include "platform/clipboard/clipboard_class.h"
#include "support/kernel_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(jclipboard_test, asks_a_clipboard_object_when_the_class_exists)
{
    zov_test::kernel_init();
    systemclip_puttext("#N vpatcher 0 0 10 10;", 22);
    EXPECT_EQ(jclipboard_datatypes(), 0);

    clipboard_initclass();
    EXPECT_EQ(jclipboard_datatypes(), CLIPBOARD_TEXT | CLIPBOARD_PATCHER_TEXT);
    const char json[] = "{ \"attributes\" : { } }";
    systemclip_puttext(json, sizeof json - 1);
    EXPECT_EQ(jclipboard_datatypes(), CLIPBOARD_TEXT | CLIPBOARD_ATTRIBUTE_JSON);
    systemclip_puttext(nullptr, 0);
    EXPECT_EQ(jclipboard_datatypes(), 0);
}

}
