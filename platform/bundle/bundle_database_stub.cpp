/*
 * Answers that no bundle needs verifying; the other two calls do nothing.
 */
#include "platform/bundle/bundle_database_stub.h"

extern "C" {

long external_bundleload_checkvalid(short, const char *)
{
    return 0;
}

void external_bundleload_markaschecked(short, const char *)
{
}

void external_bundleload_obtrusiveerror(void)
{
}

}
