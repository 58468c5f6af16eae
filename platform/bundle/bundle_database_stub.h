// What the bundle loader asks of the package database: whether a bundle
// still has to pass the security checks, and recording that it passed.
// Until the database exists it records nothing and nothing needs checking.
#pragma once

extern "C" {

// 1 when the bundle must be verified, else 0.
long external_bundleload_checkvalid(short path, const char *filename);
// Records the bundle as verified.
void external_bundleload_markaschecked(short path, const char *filename);
// Shows the security-policy error bar on the frontmost patcher window.
void external_bundleload_obtrusiveerror(void);

}
