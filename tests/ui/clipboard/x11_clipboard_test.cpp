/*
 * Checks the system clipboard against a real X display, in both directions and with xclip and
 * python3 as the other programs. The backend is installed once for the suite and removed at its
 * end. Text and images from outside come from an xclip child that owns a selection while the test
 * holds it, and the change number tells when its takeover has arrived. Reading from outside what
 * was put here needs the message loop to run, so that test waits on a second thread.
 */
#include "ui/clipboard/x11_clipboard.h"
#include "ui/ui_services_fixture.h"

#include "graphics/draw/jgraphics_juce.h"
#include "platform/clipboard/systemclip_backend.h"
#include "support/net_helpers.h"
#include "support/x_errors.h"
#include "zov/clipboard.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

// Reads through a handle that starts empty and is grown by the call. The string is built from the
// reported length, not up to a terminator, so a wrong length shows up in the comparison.
std::string clipboard_text(long *length_out = nullptr)
{
    t_handle h = sysmem_newhandle(0);
    long length = -1;
    EXPECT_EQ(systemclip_gettext(&length, h), 0);
    std::string text(*h, static_cast<size_t>(length));
    sysmem_freehandle(h);
    if (length_out)
        *length_out = length;
    return text;
}

// Waits, with a generous limit, until another program changed the clipboard.
bool wait_change(long before)
{
    // A steady clock keeps the limit right if the system time is changed while waiting.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (systemclip_changenumber() == before) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class x11_clipboard : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without a display nothing here can work, so the suite stops with a hint before the
        // backend is touched.
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the tests under scripts/with-display";
        zov_test::ignore_x_errors();
        zov_test::ui_services_init();
        ASSERT_TRUE(systemclip_x11_install());
    }
    static void TearDownTestSuite() { systemclip_x11_uninstall(); }

    // xclip serving a file's bytes on a selection until it is stopped.
    std::unique_ptr<zov_test::child_process> serve(const std::string &bytes, const char *selection,
                                                   const char *type = nullptr)
    {
        const juce::File file = juce::File::createTempFile("clip");
        file.replaceWithData(bytes.data(), bytes.size());
        // Remembered for TearDown, which runs after the test body's local children are gone, so a
        // file is not deleted while xclip may still need it.
        files.push_back(file);
        // With -quiet xclip stays in the foreground, so the child process is the selection's owner
        // and ending it gives the selection up.
        std::vector<std::string> argv = {"xclip", "-selection", selection, "-quiet", "-i",
                                         file.getFullPathName().toStdString()};
        if (type) {
            argv.push_back("-t");
            argv.push_back(type);
        }
        // Read before the child starts: a takeover between starting it and reading the number
        // would otherwise be missed and wait_change would run into its limit.
        const long before = systemclip_changenumber();
        auto child = std::make_unique<zov_test::child_process>(argv);
        // The change number follows the clipboard selection, so for PRIMARY there is nothing to
        // wait on and a fixed pause has to do.
        if (std::string(selection) == "clipboard")
            EXPECT_TRUE(wait_change(before));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return child;
    }

    void TearDown() override
    {
        for (auto &f : files)
            f.deleteFile();
    }

    std::vector<juce::File> files;
};

TEST_F(x11_clipboard, text_put_here_reads_back_and_counts_a_change)
{
    const long before = systemclip_changenumber();
    const char text[] = "héllo wörld";
    // The length counts bytes: in UTF-8 the é takes two, so 7 bytes are héllo and the space after
    // it. The rest must not reach the clipboard.
    EXPECT_EQ(systemclip_puttext(text, 7), 0);
    EXPECT_EQ(clipboard_text(), std::string(text, 7));
    EXPECT_GT(systemclip_changenumber(), before);
    // Clearing is refused with -1 and leaves the text in place.
    EXPECT_EQ(systemclip_clear(), -1);
    EXPECT_EQ(clipboard_text(), std::string(text, 7));
}

TEST_F(x11_clipboard, other_programs_read_text_put_here_while_the_loop_runs)
{
    systemclip_puttext("shared", 6);
    // xclip ends its output without a line feed: python adds one.
    zov_test::child_process reader(
        {"python3", "-c",
         "import subprocess; print(subprocess.run(['xclip', '-selection', 'clipboard', '-o'], "
         "capture_output=True).stdout.decode())"});
    std::optional<std::string> line;
    std::atomic<bool> done{false};
    // read_line blocks, while xclip gets its answer from this program's message loop. Waiting on
    // the main thread would leave the request unanswered, so the wait moves to a thread and the
    // main thread pumps.
    std::thread waiting([&] {
        line = reader.read_line(20000);
        done = true;
    });
    zov_test::pump_until([&] { return done.load(); });
    // The join also makes it sound to read line here, which the other thread wrote.
    waiting.join();
    EXPECT_EQ(line.value_or("<none>"), "shared");
}

TEST_F(x11_clipboard, text_of_another_program_is_read_from_the_clipboard_selection_only)
{
    {
        auto xclip = serve("from outside", "clipboard");
        EXPECT_EQ(clipboard_text(), "from outside");
        long length = 0;
        // Without a handle the call fails, yet it still reports the size: from outside is 12
        // bytes.
        EXPECT_EQ(systemclip_gettext(&length, nullptr), -1);
        EXPECT_EQ(length, 12);
    }
    // Its owner gone, the clipboard holds nothing, whatever PRIMARY holds.
    auto primary = serve("primary only", "primary");
    long length = -1;
    EXPECT_EQ(clipboard_text(&length), "");
    EXPECT_EQ(length, 0);
}

TEST_F(x11_clipboard, images_come_from_png_data)
{
    juce::Image picture(juce::Image::ARGB, 6, 4, true);
    picture.setPixelAt(1, 1, juce::Colours::red);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream(picture, png);
    void *surface = nullptr;
    {
        auto xclip = serve(std::string(static_cast<const char *>(png.getData()), png.getDataSize()), "clipboard",
                           "image/png");
        // A null pointer just asks whether there is an image, and creates no surface.
        EXPECT_EQ(systemclip_getimage(nullptr), 0);
        ASSERT_EQ(systemclip_getimage(&surface), 0);
    }
    ASSERT_NE(surface, nullptr);
    // xclip has ended by now, so the surface must hold its own pixels. The red point at 1, 1 shows
    // that the PNG was decoded in place, not just measured.
    auto *image = jgraphics_image_from_surface(static_cast<t_jsurface *>(surface));
    EXPECT_EQ(image->getWidth(), 6);
    EXPECT_EQ(image->getPixelAt(1, 1), juce::Colours::red);
    jgraphics_surface_destroy(static_cast<t_jsurface *>(surface));

    auto text = serve("no picture", "clipboard");
    // The old pointer was destroyed above. Starting from null shows that a failed call hands out
    // no surface.
    surface = nullptr;
    EXPECT_EQ(systemclip_getimage(&surface), -1);
    EXPECT_EQ(surface, nullptr);
}

} // namespace
