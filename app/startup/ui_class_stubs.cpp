#include "app/startup/ui_class_stubs.h"

extern "C" {

// No plug-in hosting: the plug-in wrapper registers nothing.

void dictionaryview_initclass(void)
{
}

}
