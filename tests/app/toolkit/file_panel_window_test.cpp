// The open and save panels in the toolkit's window: a typed name chosen
// with the panel's button, the type menu, and a cancel.
#include "app/platform/file_panels.h"

#include "core/path/files/fileformat.h"
#include "support/file_tree.h"
#include "zov/atom.h"
#include "zov/symbol.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "tests/app/toolkit/toolkit_fixture.h"
#include "zov/path.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/x_modal_window_events.h"

namespace {

// Searches depth first, beginning with c itself, and returns the first match. A null c gives null,
// so callers can pass the current modal component without checking that there is one.
template <typename T>
T *find_child(juce::Component *c)
{
    if (!c)
        return nullptr;
    if (auto *t = dynamic_cast<T *>(c))
        return t;
    for (juce::Component *child : c->getChildren())
        if (T *t = find_child<T>(child))
            return t;
    return nullptr;
}

// The label must match in full; null means that no such button lies in or under c.
juce::TextButton *button(juce::Component *c, const juce::String &text)
{
    if (!c)
        return nullptr;
    if (auto *b = dynamic_cast<juce::TextButton *>(c); b && b->getButtonText() == text)
        return b;
    for (juce::Component *child : c->getChildren())
        if (juce::TextButton *b = button(child, text))
            return b;
    return nullptr;
}

// The panel's own type menu, not the browser's folder menu.
juce::ComboBox *type_menu(juce::Component *c)
{
    // Stopping at the browser leaves out its whole subtree, and with it the folder menu, which is
    // a combo box too.
    if (!c || dynamic_cast<juce::FileBrowserComponent *>(c))
        return nullptr;
    if (auto *box = dynamic_cast<juce::ComboBox *>(c))
        return box;
    for (juce::Component *child : c->getChildren())
        if (juce::ComboBox *box = type_menu(child))
            return box;
    return nullptr;
}

// The type menu's entries in order, each followed by a semicolon, as read from the panel answered
// last. Empty if that panel had no type menu.
std::string s_type_items;

// Once the panel is up: types a name and presses the button.
void answer_with(const juce::String &name, const juce::String &press)
{
    // Must be called before the panel is opened: the panel call does not return until it is
    // answered, and this message is run by the panel's own modal loop. The strings are captured by
    // value because the caller's temporaries are gone by then.
    juce::MessageManager::callAsync([name, press] {
        juce::Component *modal = juce::Component::getCurrentlyModalComponent();
        auto *browser = find_child<juce::FileBrowserComponent>(modal);
        s_type_items.clear();
        if (auto *types = type_menu(modal)) {
            s_type_items.clear();
            for (int i = 0; i < types->getNumItems(); ++i)
                s_type_items += types->getItemText(i).toStdString() + ";";
        }
        // An empty name leaves the panel's own default in place.
        if (browser && name.isNotEmpty())
            browser->setFileName(name);
        // Runs the button's handler directly, without a simulated click. If no button has the
        // label, nothing is pressed and the panel goes on waiting.
        if (juce::TextButton *b = button(modal, press))
            b->onClick();
    });
}

class file_panel_window_test : public zov_test::toolkit_test {};

TEST_F(file_panel_window_test, the_save_panel_makes_one_native_window_that_keeps_the_focus)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    zov_test::temp_folder tmp;
    short start = 0;
    char leaf[MAX_PATH_CHARS];
    // Turns the temporary folder into the path id that the panels take as their start folder.
    path_frompathname(zov_test::disk(tmp.path()).c_str(), &start, leaf);
    // The first function opens the panel and blocks in it. The second is handed the panel and
    // cancels it, which lets the first return and the watch end.
    const zov_test::x_modal_events seen = zov_test::x_watch_modal_window([&] {
        char name[MAX_PATH_CHARS] = "";
        short path = 0;
        t_filetype record = {};
        t_filetypelist list = {};
        list.ftl_count = 1;
        list.ftl_entries[0].ft_u.ft_type = 0x54455854; // 'TEXT'
        // The save panel reports a cancel as -1, whereas the open panel in the next test reports
        // it as 1.
        EXPECT_EQ(cocoa_utils_savedialog_filetypelist(nullptr, name, &path, &record, &list, start, "report.txt",
                                                      "Save As", "", 0),
                  -1);
    }, [](juce::Component &panel) {
        if (juce::TextButton *b = button(&panel, "Cancel"))
            b->onClick();
    });
    // Has to hold before the comparisons below mean anything, since they all measure against this
    // window.
    ASSERT_NE(seen.modal, 0u);
    // A window made and dropped before the panel shows would take clicks
    // and keys sent to the panel as it appears.
    EXPECT_EQ(seen.made, std::vector<Window>{seen.modal});
    // Comparing with a list of one also rules out a second window, or the same one being mapped
    // twice.
    EXPECT_EQ(seen.mapped, std::vector<Window>{seen.modal});
    EXPECT_EQ(seen.focused, seen.modal);
}

TEST_F(file_panel_window_test, open_takes_the_typed_name_in_the_start_folder)
{
    zov_test::temp_folder tmp;
    // The file exists before the panel opens, so the typed name refers to something that can be
    // opened.
    zov_test::write_file(tmp / "pick.txt", "x");
    short start = 0;
    char leaf[MAX_PATH_CHARS];
    path_frompathname(zov_test::disk(tmp.path()).c_str(), &start, leaf);
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    uint32_t type = 0;
    answer_with("pick.txt", "Open");
    ASSERT_EQ(cocoa_utils_openfiledialog("Open a file", start, name, &path, &type, nullptr, 0, 0), 0);
    EXPECT_STREQ(name, "pick.txt");
    // The result comes in two parts, the bare file name and the id of its folder, so choosing in
    // the start folder gives back the same id.
    EXPECT_EQ(path, start);
    answer_with("", "Cancel");
    EXPECT_EQ(cocoa_utils_openfiledialog("Open a file", start, name, &path, &type, nullptr, 0, 0), 1);
}

TEST_F(file_panel_window_test, save_shows_the_type_menu_and_adds_the_chosen_extension)
{
    zov_test::temp_folder tmp;
    short start = 0;
    char leaf[MAX_PATH_CHARS];
    path_frompathname(zov_test::disk(tmp.path()).c_str(), &start, leaf);
    t_atom text[4];
    atom_setsym(text, gensym(".h47txt"));
    atom_setsym(text + 1, gensym("TEXT"));
    atom_setlong(text + 2, 0);
    atom_setsym(text + 3, gensym("Plain text"));
    // Registers the extension .h47txt for the type TEXT, with the description "Plain text", so
    // that the second entry of the list below has a known format.
    fileformat_message(4, text);
    t_filetypelist list = {};
    list.ftl_count = 2;
    list.ftl_entries[0].ft_kind = 0;
    list.ftl_entries[0].ft_u.ft_type = 0x4a534f4e; // 'JSON'
    list.ftl_entries[1].ft_kind = 0;
    list.ftl_entries[1].ft_u.ft_type = 0x54455854; // 'TEXT'
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    t_filetype record = {};
    answer_with("report", "Save");
    const short result = cocoa_utils_savedialog_filetypelist(nullptr, name, &path, &record, &list, start, "report.zovpat",
                                                             "Save As", "", 1);
    ASSERT_EQ(result, 0);
    // The default name's type comes first, so a bare name gets its extension.
    EXPECT_EQ(s_type_items.rfind("Zov 5 patcher (*.zovpat", 0), 0u) << s_type_items;
    EXPECT_EQ(path, start);
    // Only "report" was typed. The extension comes from the type selected in the menu, and not
    // from .h47txt, the other type on offer.
    EXPECT_STREQ(name, "report.zovpat");
}

}
