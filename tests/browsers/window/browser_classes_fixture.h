// The classes a file browser window is built of, for tests that started the
// editor's views: the colours, the preferences, drags, popups, the outside
// boxes, the results list and grid, the query model and the window.
#pragma once

#include "app/prefs/simple_prefs.h"
#include "browsers/categories/browsermodel.h"
#include "browsers/window/patcherbrowser.h"
#include "browsers/window/photogrid.h"
#include "browsers/window/results.h"
#include "graphics/colortools/clickscreen.h"
#include "graphics/markup/markup.h"
#include "patcher/record/jpatcher.h"
#include "platform/uiboxes/uiboxes.h"
#include "support/interface_colours.h"
#include "ui/dragdrop/jdrag.h"
#include "ui/popupholder/jpopupholder.h"
#include "ui/toolbar/svgcolor.h"

namespace zov_test {

inline void browser_classes_init()
{
    zov_patcher_internals_init();
    load_shipped_interface_colours();
    simpleprefs_init();
    jdrag_initclass();
    jpopupholder_initclass();
    uiboxes_initclasses();
    markup_initclass();
    clickscreen_initclass();
    svgcolor_initclass();
    results_initclass();
    photogrid2_initclass();
    browsermodel_initclass();
    patcherbrowser_initclass();
}

}
