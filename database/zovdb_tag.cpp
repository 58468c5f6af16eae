/*
 * Gives zovdb_tag an empty body, so callers can link and call it.
 */
#include "database/zovdb_tag.h"

void zovdb_tag(const char *, const char *, const char *) {}
