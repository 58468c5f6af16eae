// The application's additions to the classes of other modules, registered
// before main in their fixed order; each runs when its class is created.
// The patcher's snapshot-list and editor hooks are the kernel's, which
// registers them itself (a hook registered twice would run twice).
#include "app/startup/class_hooks.h"
#include "app/startup/startup_stubs.h"

#include "graphics/draw/boxstyle_editor.h"
#include "objects/control/system/dictobj_editor.h"
#include "parameters/parameter_hub.h"
#include "parameters/preset/gui/jpreset_paint.h"
#include "parameters/window/gui/param_hub_window.h"
#include "ui/editing/dependencies/patcher_dependencies.h"
#include "ui/editing/snippets/patcher_snippets.h"
#include "ui/editing/tabs/patcher_tabs.h"
#include "ui/editing/workspace/patcher_workspace.h"
#include "ui/patcherview/cords/patchline_drawing.h"
#include "ui/editing/gui/newobj_gui.h"
#include "ui/editing/boxmessages/box_editor.h"
#include "ui/editing/gui/box_gui.h"
#include "ui/editing/gui/patcher_drag.h"
#include "ui/editing/patchermessages/patcher_editor.h"
#include "ui/portboxes/jinoutlet_paint.h"
#include "zov/class.h"

// The drawing layer's and the patcher view's, weak: their libraries are the
// toolkit's, which programs linking the application library alone leave out
// (the hook is then skipped).
#pragma weak boxstyle_register_editor
#pragma weak jpatchline_register_gui
#pragma weak jinoutlet_register_gui
#pragma weak jnewobj_register_gui
#pragma weak jbox_register_gui
#pragma weak jbogus_register_editor
#pragma weak jbox_register_drag
#pragma weak jpatcher_register_drag
#pragma weak param_hub_register_window
#pragma weak jpreset_register_gui

namespace {

struct class_hooks {
    const char *classname;
    class_registration_hook hooks[8];
};

const class_hooks k_hooks[] = {
    {"zov",
     {preferences_zovclass, zovobj_register_zovdb, zovobj_register_interface, zovobj_register_zovgui,
      zovobj_register_recent, zovobj_register_collective, zovobj_register_defaults}},
    {"style", {boxstyle_register_editor}},
    {"defaults", {defaults_register_editor}},
    {"dict", {dictobj_register_editor}},
    {"juibogus", {jbogus_register_editor}},
    {"jbox", {jbox_register_editor, jbox_register_gui, jbox_register_drag}},
    {"jpatcher",
     {jpatcher_register_assist, jpatcher_register_drag, jpatcher_register_editor, jpatcher_register_zfd_colorlink,
      jpatcher_register_snippet, jpatcher_register_tab, jpatcher_register_workspace, jpatcher_register_dependencies}},
    {"jpatchline", {jpatchline_register_gui}},
    {"newobj", {jnewobj_register_history, jnewobj_register_gui}},
    {"inlet", {jinoutlet_register_gui}},
    {"outlet", {jinoutlet_register_gui}},
    {"param_hub", {param_hub_register_editor, param_hub_register_window}},
    {"param_tester", {param_tester_register_editor}},
    {"preset", {jpreset_register_gui}},
    {"parameter_map_source_key", {parameter_map_source_key_register_window}},
};

bool register_all()
{
    for (const class_hooks &entry : k_hooks)
        for (class_registration_hook hook : entry.hooks)
            if (hook)
                register_class_registration_hook(entry.classname, hook);
    return true;
}

const bool s_registered = register_all();

}

void class_hooks_link(void) {}
