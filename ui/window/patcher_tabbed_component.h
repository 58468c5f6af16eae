// Subpatchers shown as tabs of their patcher's window: a tab bar over the
// patcher component of the selected tab. Each tab shows a view of its own
// in the same window; the root tab shows the window's own view.
#pragma once

#include "zov/types.h"
#include "zov/weakptr.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class PatcherTabbedComponent;

/** One tab: its tab object, the view it shows and where its focus was. */
struct TabData {
    TabData(t_object *ownerView, t_object *tab);
    ~TabData();
    TabData(const TabData &) = delete;
    TabData &operator=(const TabData &) = delete;

    t_object *ownerView; // not owned
    t_object *tab;       // the patcher's tab object, not owned
    t_weakptr *view = nullptr;
    juce::Component *content = nullptr; // the view's patcher component, not owned
    juce::WeakReference<juce::Component> lastFocus;
    bool stale = false;
};

class PatcherTabBarButton : public juce::TabBarButton {
public:
    PatcherTabBarButton(const juce::String &name, juce::TabbedButtonBar &bar, PatcherTabbedComponent &owner);

    bool isSeeAlso() const noexcept { return seeAlso; }
    void clicked(const juce::ModifierKeys &mods) override;

private:
    PatcherTabbedComponent &owner;
    bool seeAlso;
};

/** The tab bar's context menu. */
class TabbedButtonBarMouseListener : public juce::MouseListener {
public:
    TabbedButtonBarMouseListener(PatcherTabbedComponent &owner, juce::TabbedButtonBar &bar);
    ~TabbedButtonBarMouseListener() override;

    void mouseDown(const juce::MouseEvent &e) override;

private:
    PatcherTabbedComponent &owner;
    juce::TabbedButtonBar &bar;
};

class PatcherTabbedComponent : public juce::TabbedComponent, public juce::FocusChangeListener {
public:
    explicit PatcherTabbedComponent(t_object *ownerView);
    ~PatcherTabbedComponent() override;

    /** Rebuilds the tabs from the patcher's tab list, keeping the selected view. */
    void updateTabs();
    void addPatchertabIfNeededElseUpdateName(t_object *tab);
    void activateCurrentTabPatcherview();
    void showSeeAlsoMenu(juce::Button &button, const juce::String &name);
    /** The tab bar's menu: whether the root patcher shows on a tab. */
    void showTabBarMenu(juce::Point<int> screen);

    t_object *getOwnerView() const noexcept { return ownerView; }
    t_object *getHolder() const noexcept { return holder; }
    int getNumTabData() const noexcept { return static_cast<int>(tabs.size()); }
    const TabData &getTabData(int i) const { return *tabs[static_cast<size_t>(i)]; }
    /** The record of the selected tab's content, null when none. */
    TabData *currentTabData() const;
    /** Makes current the tab that shows the view; false when no tab shows it. */
    bool selectTabOf(t_object *view);

    void paint(juce::Graphics &g) override;
    void currentTabChanged(int index, const juce::String &name) override;
    juce::TabBarButton *createTabButton(const juce::String &name, int index) override;
    void globalFocusChanged(juce::Component *focused) override;

private:
    t_object *holder = nullptr; // not owned
    t_object *ownerView;        // not owned
    std::vector<std::unique_ptr<TabData>> tabs;
    std::unique_ptr<TabbedButtonBarMouseListener> barListener;
};

extern "C" void patchertab_addifneeded_fun(t_object *tab, PatcherTabbedComponent *tabs);
