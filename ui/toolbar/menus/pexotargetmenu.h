// The toolbar's export-target menu ("pexotargetmenu"): the remote devices an
// export patcher can synchronise with, the synchronised one selected; a
// choice tells the patcher which remote to take.
#pragma once

#include "ui/toolbar/toolbar_menu_component.h"
#include "zov/linklist.h"

#include <vector>

class ToolbarPexoTargetMenuComponent;

typedef struct _pexotargetmenu {
    t_object ob;
    PatcherToolbarItemComponent *owner;
    t_jcontrol *control;
    ToolbarPexoTargetMenuComponent *component;
    t_object *view;
    t_object *exportPatcher;
    t_linklist *menuList;
} t_pexotargetmenu;

class ToolbarPexoTargetMenuComponent : public ToolbarMenuComponent {
public:
    ToolbarPexoTargetMenuComponent(PatcherToolbarItemComponent *item, t_pexotargetmenu *object, t_jcontrol *control);

    /** Fills the entries from the export patcher's remote list. */
    void initialize();
    /** Empties the entries before the list is read again. */
    void clear();
    /** The entry showing the list's remote at index, -1 when none does. */
    long itemForRemote(long index) const;
    /** The list index of the remote shown by the entry, -1 for the others. */
    long remoteForItem(long item) const;

    void paint(juce::Graphics &g) override;
    void itemSelected() override;

    long firstRemote = 0;

private:
    // Entries without an id or label make no entry, so each entry keeps its
    // place in the list.
    std::vector<long> listIndex;
};

extern "C" {

ZOV_API void pexotargetmenu_initclass(void);

}
