#include "app/startup/ui_class_stubs.h"

extern "C" {

// No plug-in hosting: the plug-in wrapper registers nothing.
// Lessons and the activity calendar have no classes yet either.

void dictionaryview_initclass(void)
{
}

void lesson_initclass(void)
{
}

void lessonwindow_initclass(void)
{
}

void lessonbrowser_initclass(void)
{
}

void calendargrid_initclass(void)
{
}

void calendar_init(void)
{
}

void calendarstream_initclass(void)
{
}

}
