/*
 * Answers -1 without reading its argument, so null is accepted too.
 */
#include "database/refpage_least.h"

long openrefpage(const char *)
{
    return -1;
}
