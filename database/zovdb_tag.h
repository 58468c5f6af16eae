// Tags on the file database's entries. The database keeps no tags yet: the
// call is understood and records nothing.
#pragma once

extern "C" {

void zovdb_tag(const char *filename, const char *tag, const char *value);
}
