// The patcher loader's process-wide state, touched on the main thread only.
#include "patcher/documents/loader_globals.h"

extern "C" {

char g_zov_no_unlock = 0;
}
