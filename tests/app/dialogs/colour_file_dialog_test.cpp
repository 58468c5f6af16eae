// The colour editor on the desktop: saving asks for the name in the
// program's text dialog, the colour-file menu of the interface definition
// then lists the file, and choosing it brings the saved colours back.
#include "app/dialogs/colour_file_dialog.h"
#include "app/dialogs/gui/alert_window.h"
#include "app/interface/jmenu_records.h"
#include "app/object/zov_object.h"
#include "graphics/colortools/coloreditor.h"

#include "support/interface_colours.h"
#include "support/net_helpers.h"
#include "support/menu_fakes.h"
#include "support/menu_texts.h"
#include "support/temp_home.h"
#include "tests/app/toolkit/toolkit_fixture.h"
#include "ui/menu/jm_menu.h"
#include "zov/jcolor.h"
#include "zov/jmenu.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>


namespace {

// Link between a test and the hook that answers its dialog. A test sets s_typed before it sends
// "savecolors", because the hooks read it while that message is still running.
std::string s_title;
std::string s_typed;

// Types the name into the dialog's field and presses Return, as the user would.
void type_name(juce::AlertWindow &w)
{
    s_title = w.getName().toStdString();
    juce::Component::SafePointer<juce::AlertWindow> window(&w);
    // The hook is called as the dialog opens, so the typing is posted to the message queue and
    // runs once the dialog handles messages. The SafePointer turns null if the window is deleted
    // first.
    juce::MessageManager::callAsync([window] {
        if (!window)
            return;
        juce::TextEditor *field = window->getTextEditor("text");
        if (field) {
            field->grabKeyboardFocus();
            // Selecting the suggested name first makes the insertion replace it and not add to it.
            field->selectAll();
            field->insertTextAtCaret(s_typed.c_str());
        }
        // Called through Component, where keyPressed is public; the call is virtual and still
        // reaches the alert window's own handling of Return.
        static_cast<juce::Component *>(window.getComponent())->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    });
}

// Real keys: once the dialog's window has the display's focus, the name is
// typed and Return pressed through the X server, on a thread of their own
// while the dialog runs.
std::thread s_typist;

void type_with_keys(juce::AlertWindow &w)
{
    // The handle is read here, on the message thread, and passed on as a plain number, so the
    // typing thread never touches a JUCE component. A window without a peer gives 0.
    const auto window = reinterpret_cast<uintptr_t>(w.getPeer() ? w.getPeer()->getNativeHandle() : nullptr);
    s_typist = std::thread([window] {
        // xdotool prints the focused window's id in decimal, which is why the handle is compared
        // as a decimal string. The pauses of 10 ms add up to about 20 seconds over 2000 rounds.
        for (int i = 0; i < 2000; ++i) {
            zov_test::child_process focus({"xdotool", "getwindowfocus"});
            if (focus.read_line(5000) == std::to_string(window))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Each command is waited for before the next starts, so Return cannot overtake the letters
        // and close the dialog on half a name.
        for (const std::vector<std::string> &args :
             {std::vector<std::string>{"xdotool", "type", "--delay", "30", s_typed},
              std::vector<std::string>{"xdotool", "key", "Return"}}) {
            zov_test::child_process run(args);
            run.wait(20000);
        }
    });
}

// Finds an item by the text the native menu shows and returns its record. The two are matched by
// position, and native positions start at 1, hence the increment before the lookup. Null when no
// item has that text.
t_jmenuitem *item_named(t_jmenu *m, const std::string &text)
{
    long index = 0;
    for (t_jmenuitem *item : *m->items) {
        ++index;
        jm_itemstate st;
        jm_getitemstate(m->native, index, &st);
        if (st.text == text)
            return item;
    }
    return nullptr;
}

class colour_file_dialog_test : public zov_test::toolkit_test {
protected:
    static void SetUpTestSuite()
    {
        // The toolkit comes up first, then the menus and colours, and only then the interface
        // definition, which supplies the "loadcolorfile" command and the Options menu used below.
        // A definition that fails to load stops the suite here.
        toolkit_test::SetUpTestSuite();
        m_obj_init();
        jmenu_init();
        zov_test::load_shipped_interface_colours();
        ASSERT_EQ(jmenu_interface_fromfile("zovinterface.json",
                                           zov_test::folder_id(zov_test::shipped_interfaces_folder())),
                  ERR_NONE);
        coloreditor_initclass();
        colour_file_dialog_install();
    }
    void SetUp() override
    {
        // The editor remembers its folders, but each test has a new home. Without this, saves
        // would go to the directory of an earlier test.
        zov_colortools::coloreditor_forgetfolders();
        alert_window_setonshow(type_name);
    }
    // The hook is global to the program, so it must not stay behind for dialogs opened by other
    // tests.
    void TearDown() override { alert_window_setonshow(nullptr); }
    static t_jrgba colour_of(t_symbol *id)
    {
        t_jrgba on{}, off{};
        jcolor_getcolor(id, &on, &off);
        return on;
    }

    zov_test::temp_home home;
};

TEST_F(colour_file_dialog_test, a_named_save_is_listed_in_the_menu_and_loading_it_brings_the_colour_back)
{
    const std::vector<std::string> ids = zov_test::shipped_colour_ids();
    ASSERT_FALSE(ids.empty());
    t_symbol *id = gensym(ids.front().c_str());
    // The channels differ from each other, so a mix-up between them would show, and each value is
    // exact in binary.
    const t_jrgba saved{0.25, 0.5, 0.75, 1};
    ASSERT_EQ(jcolor_setcolor(id, &saved, nullptr), ERR_NONE);

    t_object *editor = coloreditor_get();
    s_typed = "dusk";
    // Returns only after the dialog has been answered and closed, so the title and the file can be
    // checked straight away.
    object_method(editor, gensym("savecolors"));
    EXPECT_EQ(s_title, "Color Filename");
    const short folder = zov_colortools::coloreditor_savefolder();
    char path[MAX_PATH_CHARS] = "";
    path_toabsolutesystempath(folder, "dusk.zovcolors", path);
    ASSERT_TRUE(std::filesystem::exists(path)) << path;

    // Moves the colour away from the saved one; otherwise the final comparison would pass even if
    // loading did nothing.
    const t_jrgba other{1, 0, 0, 1};
    jcolor_setcolor(id, &other, nullptr);

    // The interface definition's command fills its menu from the application.
    t_jcommand *load = jcommand_lookup(gensym("loadcolorfile"));
    ASSERT_NE(load, nullptr);
    EXPECT_TRUE(jcommand_isenumerated(load));
    t_jmenu *menu = jmenu_new(gensym("cfd_menu"), gensym("Load Color File"), nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, 0, 0, 0, nullptr);
    jmenu_add(menu, load);
    // The files go into a submenu of their own.
    t_jmenu *files = jmenu_lookup(gensym("cfd_menu_loadcolorfile_submenu"));
    ASSERT_NE(files, nullptr);
    const std::vector<std::string> listed = zov_test::menu_texts(files);
    // Exactly one entry is asked for, so a file listed twice fails as well as a missing one.
    ASSERT_EQ(std::count(listed.begin(), listed.end(), "dusk.zovcolors"), 1) << ::testing::PrintToString(listed);

    // Chosen in the colour editor's window, the item goes to the editor.
    zov_test::menu_window *window = zov_test::menu_window_new(editor);
    t_jmenuitem *item = item_named(files, "dusk.zovcolors");
    ASSERT_NE(item, nullptr);
    // The item is identified by its command id within the submenu, and the window passed along
    // decides which object receives the command.
    EXPECT_EQ(jmenu_processitem(files, item->cmdid, &window->ob), ERR_NONE);
    const t_jrgba now = colour_of(id);
    EXPECT_DOUBLE_EQ(now.red, 0.25);
    EXPECT_DOUBLE_EQ(now.green, 0.5);
    EXPECT_DOUBLE_EQ(now.blue, 0.75);
    object_free(window);
    object_free(menu);
}

// The application's Options menu lists the colour files under "Load Color
// File"; the chosen one loads into the editor whatever window is in front.
TEST_F(colour_file_dialog_test, the_options_menu_lists_the_colour_files_and_loads_the_chosen_one)
{
    const std::vector<std::string> ids = zov_test::shipped_colour_ids();
    ASSERT_FALSE(ids.empty());
    t_symbol *id = gensym(ids.front().c_str());
    const t_jrgba saved{0.125, 0.25, 0.375, 1};
    ASSERT_EQ(jcolor_setcolor(id, &saved, nullptr), ERR_NONE);
    coloreditor_get();
    // Saves without the dialog and takes the bare name; the menu lists the file as
    // "evening.zovcolors".
    ASSERT_EQ(zov_colortools::coloreditor_savefile("evening"), 0);
    const t_jrgba other{1, 0, 0, 1};
    jcolor_setcolor(id, &other, nullptr);

    t_jmenu *options = jmenu_lookup(gensym("optionsmenu"));
    ASSERT_NE(options, nullptr);
    // The menu may have been filled before the file was saved, so it is marked stale here to have
    // the new file listed.
    jmenu_invalidate(options, nullptr);
    const std::vector<std::string> texts = zov_test::menu_texts(options);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Load Color File"), texts.end()) << ::testing::PrintToString(texts);
    // The submenu's name is made of the menu's name, the command's name and "submenu", here
    // "optionsmenu" and "loadcolorfile". The other test finds its own submenu by the same pattern
    // under "cfd_menu".
    t_jmenu *files = jmenu_lookup(gensym("optionsmenu_loadcolorfile_submenu"));
    ASSERT_NE(files, nullptr);
    t_jmenuitem *item = item_named(files, "evening.zovcolors");
    ASSERT_NE(item, nullptr) << ::testing::PrintToString(zov_test::menu_texts(files));
    // No window is given, unlike in the test above, so the command has to find the colour editor
    // by itself.
    EXPECT_EQ(jmenu_processitem(files, item->cmdid, nullptr), ERR_NONE);
    // Blue was set to 0 after the save, so 0.375 can only have come from the file.
    EXPECT_DOUBLE_EQ(colour_of(id).blue, 0.375);
}

// The field has the keyboard focus as the dialog opens: what is typed
// replaces "untitled".
TEST_F(colour_file_dialog_test, the_name_typed_with_real_keys_names_the_file)
{
    // xdotool needs an X display, so the test stops here with a hint before it opens a dialog
    // nobody could answer.
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    // Takes the place of the hook from SetUp, which would type the name without any real key
    // events.
    alert_window_setonshow(type_with_keys);
    s_typed = "dark";
    object_method(coloreditor_get(), gensym("savecolors"));
    // The thread must be joined before the test goes on: it reads s_typed, and assigning to or
    // destroying a joinable std::thread ends the program. It is not joinable if the dialog never
    // opened.
    if (s_typist.joinable())
        s_typist.join();
    const short folder = zov_colortools::coloreditor_savefolder();
    char path[MAX_PATH_CHARS] = "";
    path_toabsolutesystempath(folder, "", path);
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(path))
        files.push_back(entry.path().filename().string());
    // The whole folder is compared, so a name merely added to the suggestion, such as
    // "untitleddark.zovcolors", fails here.
    EXPECT_EQ(files, std::vector<std::string>{"dark.zovcolors"});
}

TEST_F(colour_file_dialog_test, a_cancelled_dialog_saves_nothing)
{
    alert_window_setonshow([](juce::AlertWindow &w) {
        juce::Component::SafePointer<juce::AlertWindow> window(&w);
        // Posted for the same reason as the typing in type_name: the dialog has to be handling
        // messages before Escape can close it.
        juce::MessageManager::callAsync([window] {
            if (window)
                static_cast<juce::Component *>(window.getComponent())
                    ->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        });
    });
    object_method(coloreditor_get(), gensym("savecolors"));
    const short folder = zov_colortools::coloreditor_savefolder();
    char path[MAX_PATH_CHARS] = "";
    path_toabsolutesystempath(folder, "", path);
    // Checks for an empty folder and not for one absent name, so a file saved under the suggested
    // name would be noticed too.
    EXPECT_TRUE(std::filesystem::is_empty(path)) << path;
}

} // namespace
