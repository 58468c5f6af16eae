// The package manager's downloads through the bridge: "installpackage"
// fetches package archives (or takes files) one after another on the
// background workers and unpacks them into the user package folder;
// "packagemanager_selfupdate" replaces the package manager's own pages.
// Progress and outcomes go to the package manager's page server.
#pragma once

#include "zov/dictionary.h"

#ifdef __cplusplus
extern "C" {
#endif

// 0 when a job was queued, else -1.
long package_download_install(t_dictionary *request);
// 0 when the download was started, else -1.
long package_download_selfupdate(t_dictionary *request);

#ifdef __cplusplus
}
#endif
