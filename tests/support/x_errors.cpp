/*
 * Installs a process-wide Xlib error handler that discards each error, where Xlib's default one
 * would print it and exit.
 */
#include "support/x_errors.h"

#include <X11/Xlib.h>

namespace zov_test {

void ignore_x_errors()
{
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
}

}
