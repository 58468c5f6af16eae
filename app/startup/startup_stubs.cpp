/*
 * Gives snippet_init an empty body, so the start-up sequence can call it without effect.
 */
#include "app/startup/startup_stubs.h"

#include "zov/jwind.h"

extern "C" {

void snippet_init(void)
{
}

}
