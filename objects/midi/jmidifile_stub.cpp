/*
 * Gives the start-up step an empty body, so calling it registers nothing.
 */
#include "objects/midi/jmidifile_stub.h"

extern "C" {

void jmidifile_initclass(void)
{
}

}
