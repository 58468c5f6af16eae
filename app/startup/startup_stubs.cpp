#include "app/startup/startup_stubs.h"

#include "zov/jwind.h"

extern "C" {

void snippet_init(void)
{
}

void midicommon_ui_initclass(const char *)
{
}

void send_ui_initclass(void)
{
}

void receive_ui_initclass(void)
{
}

void through_ui_initclass(void)
{
}

}
