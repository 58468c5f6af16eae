#include "app/startup/ui_class_stubs.h"

extern "C" {

// No plug-in hosting: the plug-in wrapper registers nothing.
// The lesson browser has no class yet either.

void dictionaryview_initclass(void)
{
}

void lessonbrowser_initclass(void)
{
}

}
