#include "app/startup/ui_class_stubs.h"

extern "C" {

// No plug-in hosting: the plug-in wrapper registers nothing.
// The project view and the lesson browser have no classes yet either.

void obc_initclass(void)
{
}

void projectview_initclass(void)
{
}

void dictionaryview_initclass(void)
{
}

void patcherbrowser_initclass(void)
{
}

void photogrid2_initclass(void)
{
}

void projectsave_initclass(void)
{
}

void palettepopup_initclass(void)
{
}

void lessonbrowser_initclass(void)
{
}

void objectsearch_initclass(void)
{
}

}
