// A box that shows a snapshot menu in a patcher ("toolbarsnapshotmenu"): the
// snapshots of a snapshot-list object, a choice restoring one or adding a
// new one under the list's proposed name.
#pragma once

#include "ui/toolbar/basic_menu.h"
#include "zov/jbox.h"

class ToolbarSnapshotMenuComponent;

// Entries listed at most, before "New...".
constexpr long k_snapshotmenu_maxitems = 10000;
constexpr long k_snapshotmenu_new = -99;

typedef struct _toolbarsnapshotmenu {
    t_jbox box;
    ToolbarSnapshotMenuComponent *component;
    t_object *view;
    char visible;
    t_object *snapshotObject;
} t_toolbarsnapshotmenu;

class ToolbarSnapshotMenuComponent : public juce::Component, public BasicMenu {
public:
    ToolbarSnapshotMenuComponent(t_toolbarsnapshotmenu *box, t_object *view);
    ~ToolbarSnapshotMenuComponent() override;

    void mouseDown(const juce::MouseEvent &e) override;
    void itemSelected() override;

    /** The box is gone: the menu stays in the view, telling no one. */
    void forgetBox() { box = nullptr; }

private:
    t_toolbarsnapshotmenu *box;
};

extern "C" {

ZOV_API void toolbarsnapshotmenu_initclass(void);

}
