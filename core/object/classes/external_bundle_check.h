// What the external-object loader asks of the file database: whether a
// bundle still has to pass the system's security check, recording that it
// passed, and the one error bar for bundles refused. Under flags without
// the database (not 0x01, or 0x20) nothing needs checking and nothing is
// recorded or shown. The loader reaches these by weak reference: programs
// without the application have none.
#pragma once

extern "C" {

// 1 when the bundle must be checked now: it lies outside the support folder
// and the user database holds no record that it passed, as it is now.
long external_bundleload_checkvalid(short path, const char *filename);
// Records in the user database that the bundle passed.
void external_bundleload_markaschecked(short path, const char *filename);
// The loader's qelem: the security error on the front patcher, else on the
// console's patcher; shown nowhere without either.
void external_bundleload_obtrusiveerror(void);

}
