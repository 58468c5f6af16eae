/*
 * Runs the class registration of the viewer box, the controller and the search rows in turn.
 */
#include "ui/console/viewer/viewer_classes.h"

#include "ui/console/viewer/searchrow.h"
#include "ui/console/viewer/zovviewerbox.h"
#include "ui/console/viewer/zovwindowcontroller.h"

void zovviewer_initclasses(void)
{
    zovviewerbox_initclass();
    zovwindowcontroller_initclass();
    searchrow_initclass();
}
