// The installation checker's shared module: finds the application from the
// checker's place, tells whether the host program's engine frameworks are
// missing or out of date, and copies them from the application. Built into
// the checker bundle and into its copy tool, which run the same code.
#pragma once

#include <string>

// One framework the host program needs from the application.
struct checker_framework {
    const char *check; // relative to a frameworks folder: present when this exists
    const char *copy; // the item copied
    bool present; // the check path exists in the application's frameworks folder
};

// Ended by an entry whose check path is empty.
extern checker_framework gFrameworks[];
// Slot i: the application's item named by entry i's copy name, or empty
// when it did not exist.
extern std::string gFrameworkRefs[10];

// Buffers for paths are this size: a path that does not fit, with its
// terminating zero, counts as not found.
constexpr size_t kCheckerPathSize = 2048;
bool checker_path_fits(const std::string &path);

// True when the folder holds "Contents/Info.plist".
bool checker_is_bundle(const std::string &folder);
// The bundle's "CFBundleIdentifier", or empty.
std::string checker_bundle_identifier(const std::string &folder);

// True when the folder is the application with a reachable frameworks
// folder; fills the table's present flags and the reference slots.
bool BundleIsZov(const std::string &folder);

extern "C" {
// -1 the application was not found; 1 the frameworks must be copied; 0 all
// are in place. Leaves the table for PerformFrameworkCopy.
int PreTest(const char *host, const char *checker);
// Copies the present items of the last PreTest into the host's frameworks
// folder: 0, or -1 on failure.
int PerformFrameworkCopy(const char *host);
}
