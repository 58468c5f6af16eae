// The user-interface classes, registered once in their fixed order, each
// step logged and timed. Toolkit steps log and do nothing headless.
#include "app/startup/startup.h"
#include "app/dialogs/colour_file_dialog.h"
#include "app/plugin/plugin_build.h"
#include "app/startup/startup_hooks.h"
#include "app/startup/startup_step.h"
#include "app/startup/ui_class_stubs.h"
#include "core/object/classes/class_stubs.h"
#include "ui/clue/window/jclue_window.h"

#include "app/platform/jglbox.h"
#include "audio/devices/jaudiowrapper.h"
#include "audio/plugins/jpluginwrapper.h"
#include "audio/soundfiles/jsoundfile.h"
#include "browsers/calendarstream.h"
#include "browsers/window/browserbarholder.h"
#include "browsers/caption.h"
#include "browsers/categories/browsermodel.h"
#include "browsers/categories/categoryowner.h"
#include "browsers/objects/obc.h"
#include "browsers/objects/objdata.h"
#include "browsers/objects/objectcollection.h"
#include "browsers/objects/objectsearch.h"
#include "browsers/objects/palettepopup.h"
#include "browsers/favoritesave.h"
#include "browsers/playcircle.h"
#include "browsers/window/patcherbrowser.h"
#include "browsers/window/photogrid.h"
#include "browsers/window/results.h"
#include "projects/calendar/calendar.h"
#include "projects/calendar/calendargrid.h"
#include "projects/lessons/lessonbrowser.h"
#include "projects/lessons/lessonwindow.h"
#include "core/symbols/atoms/common_symbols.h"
#include "database/dependency_list.h"
#include "database/docs/helpover.h"
#include "database/docs/refbarwindow.h"
#include "database/docs/unibrowser.h"
#include "database/docs/unibrowser_communicator.h"
#include "database/index/querykind.h"
#include "ui/newobj/substitute.h"
#include "graphics/colortools/clickscreen.h"
#include "graphics/colortools/coloreditor.h"
#include "graphics/colortools/colorpanel.h"
#include "graphics/colortools/colorpopup.h"
#include "graphics/colortools/colorwell.h"
#include "graphics/colortools/dynamiccolor_menu.h"
#include "graphics/formatpalette/palette_boxes.h"
#include "graphics/markup/markup.h"
#include "graphics/rectbar/rectbar.h"
#include "graphics/scripted/mgraphics.h"
#include "graphics/tester/jgraphics_tester.h"
#include "objects/midi/jmidifile_step.h"
#include "parameters/preset/jpreset.h"
#include "patcher/cords/jpatchline.h"
#include "patcher/documents/jpatcher_file.h"
#include "patcher/documents/localize.h"
#include "platform/clipboard/clipboard_class.h"
#include "platform/uiboxes/uiboxes.h"
#include "ui/bpatcher/jbpatcher.h"
#include "ui/console/zovwindow.h"
#include "ui/datatree/jdatatree.h"
#include "ui/dictview/dictview.h"
#include "ui/dragdrop/jdrag.h"
#include "ui/draglist/draglist.h"
#include "ui/editing/jboxview.h"
#include "ui/fontpanel/jucefontpanel.h"
#include "ui/text/jed_window.h"
#include "ui/window/dovawind.h"
#include "ui/net/jurl.h"
#include "ui/newobj/jinoutlet.h"
#include "ui/newobj/jnewobj.h"
#include "ui/patcherview/boxes/box_layer.h"
#include "ui/patcherview/patcherview.h"
#include "ui/popupholder/jpopupholder.h"
#include "ui/sidebars/drawercontroller.h"
#include "ui/sidebars/gui/querylist.h"
#include "projects/window/projectsave.h"
#include "projects/window/projectview.h"
#include "ui/sidebars/gui/refbar.h"
#include "ui/sidebars/gui/sidebarextension.h"
#include "ui/sidebars/gui/snapshotwindow.h"
#include "ui/text/ced_web_editor.h"
#include "ui/textfield/textfield_toolkit.h"
#include "ui/toolbar/svgcolor.h"
#include "zov/browsersearch.h"
#include "zov/indexmap.h"
#include "zov/jboxgroup.h"
#include "zov/jdataview.h"
#include "zov/jgraphics.h"
#include "zov/jpatchercontroller.h"
#include "zov/jwind.h"
#include "zov/qd.h"
#include "zov/wiretap.h"

#include <iterator>
#include <string_view>

// The system's audio devices: the programs link them, the plug-in library not.
#pragma weak jaudiowrapper_initclass

// In the toolkit's library; absent where only the kernel and the
// application library are linked.
#pragma weak jwind_initclass
#pragma weak patcherview_initclass
#pragma weak jipcwrapper_initclass
#pragma weak jdatatree_initclass
#pragma weak dictview_initclass
#pragma weak draglist_initclass
#pragma weak jpopupholder_initclass
#pragma weak textfield_initclass
#pragma weak drawercontroller_initclass
#pragma weak snapshotwindow_initclass
#pragma weak refbar_initclass
#pragma weak querylist_initclass
#pragma weak projectview_initclass
#pragma weak projectsave_initclass
#pragma weak ced_web_editor_initclass
#pragma weak cedproxy_initclass
#pragma weak jdatatest_initclass
#pragma weak chooser_initclass
#pragma weak jinspector_initclass
#pragma weak results_initclass
#pragma weak photogrid2_initclass
#pragma weak patcherbrowser_initclass
#pragma weak valuepopup_initclass
#pragma weak boxlayer_initclass
#pragma weak viewzoommenu_initclass
#pragma weak toolbarsnapshotmenu_initclass
#pragma weak topbarextension_initclass
#pragma weak sidebarextension_initclass
#pragma weak tourguide_initclass
#pragma weak toolbartitle_initclass
#pragma weak toolbarautosavesnapshot_initclass
#pragma weak toolbarcalendar_initclass
#pragma weak toolbarpatcherviewmode_initclass
#pragma weak toolbardebug_initclass
#pragma weak toolbarpexostatus_initclass
#pragma weak toolbarcpumeter_initclass
#pragma weak toolbaraudiopower_initclass
#pragma weak toolbartransport_initclass
#pragma weak toolbarmeterslider_initclass
#pragma weak toolbarsearchbar_initclass
#pragma weak toolbarquickrecord_initclass
#pragma weak dovawind_initclass
#pragma weak unibrowser_search_initclass
#pragma weak collection_initclass
#pragma weak browsercategories_initclass
#pragma weak browsermodel_initclass
#pragma weak objdata_init
#pragma weak objectcollection_initclass
#pragma weak objectsearch_initclass
#pragma weak obc_initclass
#pragma weak palettepopup_initclass
#pragma weak playcircle_initclass
#pragma weak favoritesave_initclass
#pragma weak calendar_init
#pragma weak calendarstream_initclass
#pragma weak calendargrid_initclass
#pragma weak lesson_initclass
#pragma weak lessonwindow_initclass
#pragma weak lessonbrowser_initclass

namespace {

// Decides whether a step's function runs when no toolkit was handed in; the step is logged in both
// cases.
enum step_kind {
    k_plain,
    // Needs the toolkit's message loop: logged, and run only when it started.
    k_toolkit,
};

struct ui_step {
    // Serves as the label in the trace and as the key that left_to_host compares, so renaming a
    // step here means renaming it there too.
    const char *name;
    // Called without a null test. A function that may be absent therefore goes in through a lambda
    // that tests it, not directly.
    void (*fn)();
    step_kind kind;
};

// Tells whether the running form supplied a toolkit start, not whether that start has already run.
// The hooks must be set before jpatcher_api_init for the answer to count.
bool toolkit_running()
{
    return startup_current_hooks().toolkit_start != nullptr;
}

void start_toolkit()
{
    // No null test is needed, because this step is of the toolkit kind and runs only when the hook
    // is present.
    startup_current_hooks().toolkit_start();
    // The font panel service shows our own window.
    jucefontpanel_register();
}

// Weak functions may be absent: their steps then only log.
void run_if(void (*fn)())
{
    // An absent weak function has a null address, so the test is made on the pointer at run time.
    if (fn)
        fn();
}

// The small interface boxes, as uiboxes_initclasses registers them.
constexpr class_stub_name k_uiboxes[] = {
    {"box", "sw2"},         {"box", "sw3"},    {"box", "sw4"},        {"box", "sw5"},
    {"box", "comment"},     {"box", "slider"}, {"box", "tab"},        {"box", "dova.line"},
    {"box", "searchentry"}, {"box", "flonum"}, {"box", "panel"},      {"box", "radiogroup"},
    {"box", "rslider"},     {"box", "fpic"},   {"box", "textbutton"}, {"box", "umenu"},
};

// The tour's classes, as tourguide_initclass registers them.
constexpr class_stub_name k_tours[] = {
    {"box", "tourguide"}, {"box", "tourpatcher"}, {"box", "tourlistener"},
    {"box", "tourmask"},  {"box", "tourbutton"},  {"nobox", "tourholder"},
};

// Each entry pairs a namespace with a class name. A table with a single entry keeps the same form,
// so it can be handed over like the longer ones.
constexpr class_stub_name k_chooser[] = {{"box", "chooser"}};
// Window and box classes made by name only, each class pointer its file's
// own and read by its constructor and methods (an exported constructor of
// one sets its class up first); in the order each set-up registers them.
constexpr class_stub_name k_datatest[] = {{"box", "jdatatest"}, {"box", "fcb"}};
// One set-up serves all four names, across both namespaces. Looking up any of them first brings in
// the other three as well.
constexpr class_stub_name k_datatree[] = {
    {"nobox", "jdatatreeitem"}, {"nobox", "jdatatree"}, {"box", "jdtquery"}, {"box", "jdatatreetest"}};
// In the plug-in library these names are not entered from here, since left_to_host drops the whole
// step. The same holds for the refbar and obc tables below.
constexpr class_stub_name k_snapshotwindow[] = {{"box", "snapshotlistview"}, {"nobox", "snapshotwindow"}};
// The set-up also makes a nobox class beside the list box, so both names are needed: a lookup of
// either may come first.
constexpr class_stub_name k_querylist[] = {{"nobox", "obc_objectinfo"}, {"box", "querylist"}};
constexpr class_stub_name k_refbar[] = {{"box", "refbar"}};
constexpr class_stub_name k_obc[] = {{"box", "obc"}};
constexpr class_stub_name k_projectview[] = {{"box", "projectview"}};
constexpr class_stub_name k_photogrid[] = {{"box", "photogrid"}};
constexpr class_stub_name k_colorwell[] = {{"box", "colorwell"}};
constexpr class_stub_name k_svgcolor[] = {{"box", "svgcolor"}};
// Two window-side classes and two boxes come from the same set-up. A name missing from this table
// would not start it when looked up first.
constexpr class_stub_name k_lessonwindow[] = {
    {"nobox", "lessonwindow"}, {"box", "scrubber"}, {"nobox", "lessondesc"}, {"box", "lessondescui"}};
constexpr class_stub_name k_closebutton[] = {{"box", "closebutton"}};
constexpr class_stub_name k_calendargrid[] = {{"box", "calendargrid"}};
// The stream's box and its data model are made together, whichever of the two is asked for first.
constexpr class_stub_name k_calendarstream[] = {{"box", "calendarstream"}, {"nobox", "calendarstream_datamodel"}};
constexpr class_stub_name k_rectbar[] = {{"box", "rectbar"}};
constexpr class_stub_name k_graphics_tester[] = {{"box", "jgraphics_tester"}};
// Three box names lead to dictview_initclass, although the step that enters them is logged as
// dictionaryview_initclass.
constexpr class_stub_name k_dictview[] = {{"box", "dict.view"}, {"box", "dictionaryview"}, {"box", "dvwindow"}};
constexpr class_stub_name k_playcircle[] = {{"box", "playcircle"}};
constexpr class_stub_name k_snapshotmenu[] = {{"box", "toolbarsnapshotmenu"}};
// These names belong to two set-ups that palettepopup_and_dynamicpalette runs together, so a
// lookup of dynamicpalette also sets up the popup where it is linked.
constexpr class_stub_name k_palettepopup[] = {{"box", "palettepopup"}, {"box", "webtest"}, {"box", "dynamicpalette"}};
// The box and the nobox class have different names, and the set-up waits on both.
constexpr class_stub_name k_helpover[] = {{"box", "helpoverui"}, {"nobox", "helpover"}};
// The editor's class, its two code boxes and its two editor classes share one set-up. The
// preferences are not part of the wait; the jed step sets them up at once.
constexpr class_stub_name k_jed[] = {{"nobox", "jed"},
                                     {"box", "codebox"},
                                     {"box", "codebox~"},
                                     {"nobox", "jed_juce_editor"},
                                     {"nobox", "jed_text_editor"}};

// The palette popup is made of the dynamic palette's classes.
void palettepopup_and_dynamicpalette()
{
    // The popup may be absent from the link, the dynamic palette is not tested. Where the popup is
    // missing, the palette's classes are still set up.
    run_if(palettepopup_initclass);
    dynamicpalette_initclass();
}

// The set-up waits for one of the names; a weak set-up that is absent
// enters none.
template <size_t count>
void waits(void (*setup)(), const class_stub_name (&names)[count])
{
    // The count is deduced from the array, so it cannot disagree with the table: k_jed passes 5
    // and k_refbar passes 1. Without the null test an absent set-up would leave names waiting for
    // a function that cannot be called.
    if (setup)
        class_setup_waits(setup, names, count);
}

// Both names are looked up when a layout or box is made, so the markup step enters them and
// registers nothing itself.
constexpr class_stub_name k_markup[] = {{"nobox", "markuplayout"}, {"box", "markup"}};

// Rows run from top to bottom, and some depend on earlier ones: the toolkit starts before the
// patcher view is set up, and the popup holder comes before the colour popup. A row takes one of
// three forms: a direct function, run_if for a weak one that must run now, or waits for one that
// can be put off until a name is looked up. The label need not be the function's name:
// patcherview_initjuce runs start_toolkit. Four rows are of the toolkit kind.
const ui_step k_steps[] = {
    {"jboxview_init", jboxview_init, k_plain},
    {"jpatcher_syms_init", jpatcher_syms_init, k_plain},
    {"mgraphics_initclass", mgraphics_initclass, k_plain},
    // Before the toolkit: the toolkit's start binds what needs its loop.
    {"jgraphics_init", jgraphics_init, k_toolkit},
    {"patcherview_initjuce", start_toolkit, k_toolkit},
    {"patcherview_initclass", [] { run_if(patcherview_initclass); }, k_toolkit},
    {"jwind_initclass", [] { run_if(jwind_initclass); }, k_plain},
    {"jpatchline_initclass", jpatchline_initclass, k_plain},
    {"jpatchercontroller_initclass", jpatchercontroller_initclass, k_plain},
    {"undomanager_initclass", undomanager_initclass, k_plain},
    {"jsoundfile_initclass", jsoundfile_initclass, k_plain},
    {"localize_init", localize_init, k_plain},
    {"jnewobj_initclass", jnewobj_initclass, k_plain},
    {"fakeobject_init", fakeobject_init, k_plain},
    // Box text in the box's font where the toolkit runs; headless the
    // fields keep the fixed face.
    {"textfield_initclass", [] { run_if(textfield_initclass); }, k_toolkit},
    {"jinlet_initclass", jinlet_initclass, k_plain},
    {"joutlet_initclass", joutlet_initclass, k_plain},
    {"clipboard_initclass", clipboard_initclass, k_plain},
    {"zovwindow_initclass", zovwindow_initclass, k_plain},
    {"jglbox_initclass", jglbox_initclass, k_plain},
    {"qd_initclass", qd_initclass, k_plain},
    {"jbpatcher_initclass", jbpatcher_initclass, k_plain},
    {"jclue_initclass", jclue_initclass, k_plain},
    {"jpopupholder_initclass", [] { run_if(jpopupholder_initclass); }, k_plain},
    {"jgraphics_tester_initclass", [] { waits(jgraphics_tester_initclass, k_graphics_tester); }, k_plain},
    {"jdatatest_initclass", [] { waits(jdatatest_initclass, k_datatest); }, k_plain},
    {"indexmap_initclass", indexmap_initclass, k_plain},
    {"jdataview_initclass", jdataview_initclass, k_plain},
    {"jdatatree_initclass", [] { waits(jdatatree_initclass, k_datatree); }, k_plain},
    // Its set-up defines the inspector's preferences and makes the shared
    // controller: at start.
    {"jinspector_initclass", [] { run_if(jinspector_initclass); }, k_plain},
    {"jdrag_initclass", jdrag_initclass, k_plain},
    {"wiretap_initclass", wiretap_initclass, k_plain},
    {"unibrowser_initclass", unibrowser_initclass, k_plain},
    {"unibrowser_search_initclass", [] { run_if(unibrowser_search_initclass); }, k_plain},
    {"unibrowser_communicator_initclass", unibrowser_communicator_initclass, k_plain},
    {"refbarwindow_initclass", refbarwindow_initclass, k_plain},
    {"snapshotwindow_initclass", [] { waits(snapshotwindow_initclass, k_snapshotwindow); }, k_plain},
    {"ced_web_editor_initclass", [] { run_if(ced_web_editor_initclass); }, k_plain},
    {"cedproxy_initclass", [] { run_if(cedproxy_initclass); }, k_plain},
    // The text editor's preferences at start, its classes when a name of
    // theirs is first looked up (`jed_new` sets them up first).
    {"jed_initclass",
     [] {
         // Runs at start-up even if no editor is ever opened, while the next call merely enters
         // the five names.
         jed_preferences_init();
         waits(jed_initclass, k_jed);
     },
     k_plain},
    {"drawercontroller_initclass", [] { run_if(drawercontroller_initclass); }, k_plain},
    // Waiting already where the parameters' set-up ran (the program); set up
    // here otherwise, with the parameters' classes its set-up registers.
    {"jpreset_initclass",
     [] {
         // Asks for the same namespace and name pair a lookup would use. If the set-up is already
         // waiting, running it here would do the work early, so the step leaves it to the first
         // lookup.
         if (!class_setup_waiting(gensym("box"), gensym("preset")))
             jpreset_initclass();
     },
     k_plain},
    {"boxlayer_initclass", [] { run_if(boxlayer_initclass); }, k_plain},
    {"dovawind_initclass", [] { run_if(dovawind_initclass); }, k_plain},
    {"dependencylist_initclass", dependencylist_initclass, k_plain},
    {"dependency_initclass", dependency_initclass, k_plain},
    // Its answer (-1 without a data file) is only logged by the loader.
    {"objdata_init",
     [] {
         // Tested by hand because run_if takes functions without a result, and this one returns an
         // answer.
         if (objdata_init)
             objdata_init();
     },
     k_plain},
    {"querykind_initclass", querykind_initclass, k_plain},
    {"querylist_initclass", [] { waits(querylist_initclass, k_querylist); }, k_plain},
    {"refbar_initclass", [] { waits(refbar_initclass, k_refbar); }, k_plain},
    {"obc_initclass", [] { waits(obc_initclass, k_obc); }, k_plain},
    {"projectview_initclass", [] { waits(projectview_initclass, k_projectview); }, k_plain},
    {"jpluginwrapper_initclass", jpluginwrapper_initclass, k_plain},
    {"jaudiowrapper_initclass", [] { run_if(jaudiowrapper_initclass); }, k_plain},
    {"jipcwrapper_initclass", [] { run_if(jipcwrapper_initclass); }, k_plain},
    {"colorpanel_initclass", colorpanel_initclass, k_plain},
    // Its layouts and boxes are made by name.
    {"markup_initclass", [] { waits(markup_initclass, k_markup); }, k_plain},
    // The dictionary view is our dictview class.
    {"dictionaryview_initclass", [] { waits(dictview_initclass, k_dictview); }, k_plain},
    {"helpover_initclass", [] { waits(helpover_initclass, k_helpover); }, k_plain},
    {"draglist_initclass", [] { run_if(draglist_initclass); }, k_plain},
    {"toolbarmeterslider_initclass", [] { run_if(toolbarmeterslider_initclass); }, k_plain},
    {"toolbarpexostatus_initclass", [] { run_if(toolbarpexostatus_initclass); }, k_plain},
    {"toolbarsearchbar_initclass", [] { run_if(toolbarsearchbar_initclass); }, k_plain},
    {"toolbartitle_initclass", [] { run_if(toolbartitle_initclass); }, k_plain},
    {"viewzoommenu_initclass", [] { run_if(viewzoommenu_initclass); }, k_plain},
    {"patcherbrowser_initclass", [] { run_if(patcherbrowser_initclass); }, k_plain},
    {"toolbartransport_initclass", [] { run_if(toolbartransport_initclass); }, k_plain},
    {"toolbarcpumeter_initclass", [] { run_if(toolbarcpumeter_initclass); }, k_plain},
    {"toolbarquickrecord_initclass", [] { run_if(toolbarquickrecord_initclass); }, k_plain},
    {"toolbarcalendar_initclass", [] { run_if(toolbarcalendar_initclass); }, k_plain},
    {"browsermodel_initclass", [] { run_if(browsermodel_initclass); }, k_plain},
    {"results_initclass", [] { run_if(results_initclass); }, k_plain},
    {"browserbarholder_initclass", browserbarholder_initclass, k_plain},
    {"browsercategories_initclass", [] { run_if(browsercategories_initclass); }, k_plain},
    {"playcircle_initclass", [] { waits(playcircle_initclass, k_playcircle); }, k_plain},
    {"photogrid2_initclass", [] { waits(photogrid2_initclass, k_photogrid); }, k_plain},
    {"colorwell_initclass", [] { waits(colorwell_initclass, k_colorwell); }, k_plain},
    {"favoritesave_initclass", [] { run_if(favoritesave_initclass); }, k_plain},
    {"projectsave_initclass", [] { run_if(projectsave_initclass); }, k_plain},
    {"svgcolor_initclass", [] { waits(svgcolor_initclass, k_svgcolor); }, k_plain},
    {"palettepopup_initclass", [] { waits(palettepopup_and_dynamicpalette, k_palettepopup); }, k_plain},
    {"collection_initclass", [] { run_if(collection_initclass); }, k_plain},
    {"lesson_initclass", [] { run_if(lesson_initclass); }, k_plain},
    {"lessonwindow_initclass", [] { waits(lessonwindow_initclass, k_lessonwindow); }, k_plain},
    {"lessonbrowser_initclass", [] { run_if(lessonbrowser_initclass); }, k_plain},
    {"closebutton_initclass", [] { waits(closebutton_initclass, k_closebutton); }, k_plain},
    {"calendargrid_initclass", [] { waits(calendargrid_initclass, k_calendargrid); }, k_plain},
    {"calendar_init", [] { run_if(calendar_init); }, k_plain},
    {"calendarstream_initclass", [] { waits(calendarstream_initclass, k_calendarstream); }, k_plain},
    // The editor's screen picker comes with it, and it names saved files
    // through the program's text dialog.
    {"coloreditor_initclass",
     [] {
         // These three calls take effect within the step; none of them waits for a name. The
         // dialog is installed here so that the editor has it before a colour file is saved.
         coloreditor_initclass();
         colour_file_dialog_install();
         clickscreen_initclass();
     },
     k_plain},
    // Also builds the colour palettes, once the popup holder is registered;
    // its small interface boxes follow it, set up when a name of theirs is
    // first looked up (each class pointer is its file's own, read by its
    // constructor only).
    {"colorpopup_initclass",
     [] {
         // Runs at once, while the sixteen small boxes entered by the next call wait. The order
         // keeps the palettes' set-up ahead of any box set-up started from this step.
         colorpopup_initclass();
         // Called directly and not through waits, because uiboxes_initclasses is not one of the
         // weak functions and needs no null test.
         class_setup_waits(uiboxes_initclasses, k_uiboxes, std::size(k_uiboxes));
     },
     k_plain},
    {"objectsearch_initclass", [] { run_if(objectsearch_initclass); }, k_plain},
    {"objectcollection_initclass", [] { run_if(objectcollection_initclass); }, k_plain},
    {"caption_initclass", caption_initclass, k_plain},
    {"rectbar_initclass", [] { waits(rectbar_initclass, k_rectbar); }, k_plain},
    {"toolbarautosavesnapshot_initclass", [] { run_if(toolbarautosavesnapshot_initclass); }, k_plain},
    {"toolbarsnapshotmenu_initclass", [] { waits(toolbarsnapshotmenu_initclass, k_snapshotmenu); }, k_plain},
    {"toolbaraudiopower_initclass", [] { run_if(toolbaraudiopower_initclass); }, k_plain},
    {"toolbardebug_initclass", [] { run_if(toolbardebug_initclass); }, k_plain},
    {"jpatcher_registerfileformats", jpatcher_registerfileformats, k_plain},
    {"jboxgroup_initclass", jboxgroup_initclass, k_plain},
    // Made by name only, when a tour is shown.
    {"tourguide_initclass",
     [] {
         // The same test that waits makes, written out: where the tour is not linked, its six
         // names are not entered and the step only logs.
         if (tourguide_initclass)
             class_setup_waits(tourguide_initclass, k_tours, std::size(k_tours));
     },
     k_plain},
    // Also a kernel step; the class registers once.
    {"jmidifile_initclass", jmidifile_initclass, k_plain},
    // Its one box class, made by name.
    {"chooser_initclass",
     [] {
         // Follows the tour's pattern with a table of one name. An absent chooser leaves nothing
         // waiting.
         if (chooser_initclass)
             class_setup_waits(chooser_initclass, k_chooser, std::size(k_chooser));
     },
     k_plain},
    {"toolbarpatcherviewmode_initclass", [] { run_if(toolbarpatcherviewmode_initclass); }, k_plain},
    {"valuepopup_initclass", [] { run_if(valuepopup_initclass); }, k_plain},
    {"topbarextension_initclass", [] { run_if(topbarextension_initclass); }, k_plain},
    {"sidebarextension_initclass", [] { run_if(sidebarextension_initclass); }, k_plain},
};

// Catches a row added or lost by accident. A deliberate change to the table must change this
// number as well, and it counts the rows themselves, not the classes they register.
static_assert(sizeof k_steps / sizeof k_steps[0] == 108);

// Classes the plug-in library never sets up: the documentation browser and
// reference bar, snapshots, the object categories and the audio devices are
// the host's or unused inside it.
bool left_to_host(const char *step)
{
    // Nine step names, spelled exactly as in k_steps. An entry that matches no step has no effect
    // and raises no error, so a step renamed in the table would quietly start running in the
    // plug-in library.
    static constexpr std::string_view k_left[] = {
        "unibrowser_initclass",   "unibrowser_search_initclass", "unibrowser_communicator_initclass",
        "refbarwindow_initclass", "refbar_initclass",            "snapshotwindow_initclass",
        "objdata_init",           "obc_initclass",               "jaudiowrapper_initclass",
    };
    // Comparing a string_view with the step's name compares the text. Two plain character pointers
    // would compare addresses, and equal names could then fail to match.
    for (std::string_view name : k_left)
        if (name == step)
            return true;
    return false;
}

}

// Walks the table once per process, timing each step it does not leave to the host. Hooks handed
// in after the first call no longer affect these steps, since a second call returns at once.
void jpatcher_api_init(void)
{
    static bool started = false;
    if (started)
        return;
    // Set before the loop, so a step that leads back to this function returns immediately and does
    // not start the table again from the top.
    started = true;
    // Read once ahead of the loop, so all steps are judged by the same answer, including those
    // that come after the toolkit's own start.
    const bool toolkit = toolkit_running();
    for (const ui_step &s : k_steps) {
        // Skipped before the timer, so these steps leave no trace row. In the plug-in library 108
        // rows less the nine named ones gives 99 logged steps.
        if (zov_plugin_build() && left_to_host(s.name))
            continue;
        // The empty argument makes the rows read like "-> qd_initclass()". For a step that waits,
        // the time covers entering its names, not the later set-up.
        startup_timed(s.name, "", [&] {
            // A plain step runs in either case. A toolkit step without a toolkit, such as
            // textfield_initclass when headless, makes both operands false: its two trace rows
            // appear, but its function is not called.
            if (s.kind != k_toolkit || toolkit)
                s.fn();
        });
    }
}
