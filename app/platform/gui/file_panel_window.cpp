// The open and save panels as a modal window over the toolkit's file
// browser, with the type menu under it.
#include "app/interface/window_menu.h"
#include "app/platform/file_panels.h"
#include "app/toolkit/toolkit.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace {

// Set from accepted panels only and shared by open and save; a cancelled panel leaves it as it
// was.
juce::File s_last_folder;

class panel_filter : public juce::FileFilter {
public:
    explicit panel_filter(std::vector<std::string> filters) : juce::FileFilter("panel"), filters_(std::move(filters))
    {
    }
    bool isFileSuitable(const juce::File &f) const override
    {
        return panel_shows(f.getFullPathName().toStdString(), filters_);
    }
    bool isDirectorySuitable(const juce::File &f) const override
    {
        return panel_shows(f.getFullPathName().toStdString(), filters_);
    }

private:
    std::vector<std::string> filters_;
};

// The visible state of the message and the type menu doubles as a flag: both stay hidden unless
// the constructor adds them, and resized() and run_panel() test that.
class panel_content : public juce::Component {
public:
    // The filter is not owned and must outlive the browser.
    panel_content(const panel_request &r, juce::FileFilter *filter)
        : browser(flags_of(r), start_of(r), filter, nullptr)
    {
        if (!r.message.empty()) {
            message.setText(juce::String::fromUTF8(r.message.c_str()), juce::dontSendNotification);
            addAndMakeVisible(message);
        }
        addAndMakeVisible(browser);
        if (r.save) {
            browser.setFileName(juce::String::fromUTF8(r.filename.c_str()));
            // A single type offers no choice, so no menu appears and the answer keeps type 0.
            if (r.types.size() >= 2) {
                label.setText("Filetypes:", juce::dontSendNotification);
                label.setJustificationType(juce::Justification::centredRight);
                label.setColour(juce::Label::textColourId, juce::Colours::lightgrey);
                addAndMakeVisible(label);
                // Item ids start at 1 because the combo box uses 0 for no selection. The third
                // type, index 2, gets id 3, and run_panel() subtracts the 1 again.
                for (size_t i = 0; i < r.types.size(); ++i)
                    types.addItem(juce::String::fromUTF8(r.types[i].description.c_str()), static_cast<int>(i) + 1);
                types.setSelectedId(1, juce::dontSendNotification);
                addAndMakeVisible(types);
            }
        }
        ok.setButtonText(r.save ? "Save" : "Open");
        cancel.setButtonText("Cancel");
        ok.onClick = [this] { finish(1); };
        cancel.onClick = [this] { finish(0); };
        addAndMakeVisible(ok);
        addAndMakeVisible(cancel);
        // Comes last because it triggers resized(), which needs to know which parts are visible.
        setSize(600, 460);
    }

    void resized() override
    {
        // Strips are cut from the edges and the browser takes the rest. At 600 by 460 the margins
        // leave 584 by 444; with message (24), buttons (28) and type row (36) the browser gets 584
        // by 356.
        auto area = getLocalBounds().reduced(8);
        if (message.isVisible())
            message.setBounds(area.removeFromTop(24));
        auto buttons = area.removeFromBottom(28);
        cancel.setBounds(buttons.removeFromRight(90));
        buttons.removeFromRight(8);
        ok.setBounds(buttons.removeFromRight(90));
        if (types.isVisible()) {
            // Of the 400 wide row the label takes 64 and the gap 8, leaving 328 for the menu.
            auto row = area.removeFromBottom(36).withSizeKeepingCentre(400, 24);
            label.setBounds(row.removeFromLeft(64));
            row.removeFromLeft(8);
            types.setBounds(row.withWidth(std::max(192, row.getWidth())));
        }
        browser.setBounds(area);
    }

    void finish(int result)
    {
        // Ends the modal loop, so that runModalLoop() in run_panel() returns this result: 1 for
        // accepted, 0 for cancelled.
        if (auto *dw = findParentComponentOfClass<juce::DialogWindow>())
            dw->exitModalState(result);
    }

    static int flags_of(const panel_request &r)
    {
        // A save ignores the request's flags. For an open they combine as bits: 5 means files,
        // several at once.
        if (r.save)
            return juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
        int f = juce::FileBrowserComponent::openMode;
        if (r.flags & 1)
            f |= juce::FileBrowserComponent::canSelectFiles;
        if (r.flags & 2)
            f |= juce::FileBrowserComponent::canSelectDirectories;
        if (r.flags & 4)
            f |= juce::FileBrowserComponent::canSelectMultipleItems;
        return f;
    }

    // No start folder: the last one used, else Documents.
    static juce::File start_of(const panel_request &r)
    {
        if (!r.folder.empty())
            return juce::File(juce::String::fromUTF8(r.folder.c_str()));
        // False before the first accepted panel, and also when the remembered folder has since
        // been removed.
        if (s_last_folder.isDirectory())
            return s_last_folder;
        return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    }

    juce::Label message, label;
    juce::FileBrowserComponent browser;
    juce::ComboBox types;
    juce::TextButton ok, cancel;
};

// The title bar's close button cancels, as Escape does.
class panel_window : public juce::DialogWindow {
public:
    // The true lets Escape act as the close button; the false keeps the window off the desktop
    // until run_panel() adds it.
    explicit panel_window(const juce::String &title) : juce::DialogWindow(title, juce::Colours::lightgrey, true, false)
    {
    }
    // Hiding a modal window ends its modal loop with result 0. The window is not deleted here, as
    // run_panel() still owns it.
    void closeButtonPressed() override { setVisible(false); }
};

panel_answer run_panel(const panel_request &r)
{
    panel_answer answer;
    if (!patcherview_jucerunning())
        return answer;
    // Declared before the window so that it is destroyed after it, since the browser inside keeps
    // a pointer to it. A save gets no filter.
    panel_filter filter(r.filters);
    auto *content = new panel_content(r, r.save ? nullptr : &filter);
    // Off the desktop until its title bar and place on top are set: either
    // one set on a window already there makes a new native window, and a
    // click or key aimed at the panel as it appears lands on the old one.
    auto window = std::make_unique<panel_window>(juce::String::fromUTF8(r.title.c_str()));
    // The window now owns the content and sizes itself to fit. The raw pointer stays good until
    // the window is destroyed on return, so the answer can be read after the loop.
    window->setContentOwned(content, true);
    window->centreAroundComponent(nullptr, window->getWidth(), window->getHeight());
    window->setResizable(true, false);
    window->setUsingNativeTitleBar(true);
    window->setAlwaysOnTop(true);
    window->addToDesktop();
    window->enterModalState(true);
    // Held only while the modal loop runs, and released before the result is tested, so a
    // cancelled panel releases it too.
    interface_editmenuoverride_enable(1);
    const int result = window->runModalLoop();
    interface_editmenuoverride_enable(0);
    if (result != 1)
        return answer;
    for (int i = 0; i < content->browser.getNumSelectedFiles(); ++i)
        answer.paths.push_back(content->browser.getSelectedFile(i).getFullPathName().toStdString());
    // A typed name: a save takes it as it is, an open only when it exists.
    if (answer.paths.empty()) {
        const juce::File typed = content->browser.getSelectedFile(0);
        if (r.save || typed.exists())
            answer.paths.push_back(typed.getFullPathName().toStdString());
    }
    // With no menu, or nothing selected in it, the type stays 0, the first entry.
    if (content->types.isVisible() && content->types.getSelectedId() > 0)
        answer.type = static_cast<size_t>(content->types.getSelectedId() - 1);
    // Choosing /a/b/c.txt remembers /a/b; choosing the folder /a/b remembers /a.
    if (!answer.paths.empty())
        s_last_folder = juce::File(juce::String::fromUTF8(answer.paths.front().c_str())).getParentDirectory();
    return answer;
}

const bool s_installed = (file_panels_setpresenter(run_panel), true);

}
