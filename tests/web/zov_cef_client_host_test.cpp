// The browser client inside a host keeps every key a page leaves, so the
// host's window never takes it for a shortcut; the application passes
// such keys on. One process is either build: the application's answer
// first, then the switch goes on as the plug-in library's load turns it.
#include "web/zov_cef_client.h"

#include "app/plugin/plugin_build.h"
#include "support/kernel_fixture.h"
#include "web/view/cef_render_handler.h"

#include <gtest/gtest.h>

namespace {

CefKeyEvent press(uint32_t modifiers, int code, char16_t c)
{
    CefKeyEvent k;
    k.modifiers = modifiers;
    k.native_key_code = code;
    k.character = k.unmodified_character = c;
    return k;
}

TEST(CefClientHostTest, keys_a_page_leaves_stay_in_the_view_only_inside_a_host)
{
    zov_test::kernel_init();
    CefRefPtr<ZovCefClient> client = new ZovCefClient(nullptr, nullptr, false);
    const CefKeyEvent keys[] = {CefKeyEvent{}, press(4, 54, u'c'), press(128, 0, u'q')};
    for (const CefKeyEvent &k : keys)
        EXPECT_FALSE(client->OnKeyEvent(k)) << static_cast<int>(k.character);
    zov_plugin_build_set("");
    for (const CefKeyEvent &k : keys)
        EXPECT_TRUE(client->OnKeyEvent(k)) << static_cast<int>(k.character);
}

} // namespace
