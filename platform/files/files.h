// The file-system layer beneath file streams and the path system: item
// references, catalogue facts, open files and folder listings over POSIX.
#pragma once

#include "zov/types.h"

#include <cstdint>
#include <string>
#include <vector>

// A reference to an existing item: the same item is the same device and
// inode. The path is the interned absolute POSIX path it was reached by;
// a reference does not follow a rename. 80 bytes, the record size the path
// system reserves for it.
struct platform_fileref {
    uint64_t dev;
    uint64_t ino;
    t_symbol *path;
    char reserved[56];
};
static_assert(sizeof(platform_fileref) == 80, "a file reference is 80 bytes");

// What the catalogue knows of an item. Dates are seconds since 1904.
struct platform_catinfo {
    bool folder;
    bool link; // the item itself is a symbolic link (an alias)
    uint64_t size;
    uint64_t created; // birth time, else modification time
    uint64_t modified;
    uint64_t accessed;
};

// Seconds between 1 January 1904 and 1 January 1970.
constexpr uint64_t kPlatformEpoch1904 = 2082844800ULL;

// Engine codes for errno values: -errno, except EPERM (-5000, the
// permission code; -1 is the engine's own failure) and ENOTEMPTY (-10039;
// -39 is the end-of-file code).
constexpr short kPlatformErrPermission = -5000;
constexpr short kPlatformErrEof = -39;
short platform_files_error(int e);

// The item at an absolute POSIX path; symbolic links followed when asked.
// The name is brought to NFC first; when it still misses and holds bytes
// of 128 or more, the folder's names are compared in NFC. 0 or an error.
short platform_files_ref(const char *posix, bool follow, platform_fileref *out);
// The named item inside the folder (the name is a single component or a
// relative path).
short platform_files_child(const platform_fileref *folder, const char *name, bool follow,
                           platform_fileref *out);
// The folder holding the item; the root is its own parent.
short platform_files_parent(const platform_fileref *item, platform_fileref *out);
bool platform_files_same(const platform_fileref *a, const platform_fileref *b);
// Facts of the item itself (a link is described, not its target).
short platform_files_catinfo(const platform_fileref *ref, platform_catinfo *out);
// platform_files_child without following links, then platform_files_catinfo
// of the item, from one look at the disk where the name is plain (a folder's
// listing asks both of every entry).
short platform_files_child_catinfo(const platform_fileref *folder, const char *name, platform_fileref *out,
                                   platform_catinfo *cat);
// Replaces a link by its target (whole chain); 0, or an error when it leads
// nowhere. Not a link: 0, nothing changed.
short platform_files_resolvelink(platform_fileref *ref);
// The reference made afresh from its path (after the item was replaced).
short platform_files_refresh(platform_fileref *ref);
short platform_files_setmoddate(const platform_fileref *ref, uint64_t modified1904);

// The names of the folder's entries ("." and ".." left out) in directory
// order; names that are not UTF-8 are left out too. 0 or an error.
short platform_files_list(const char *posix, std::vector<std::string> *names);

// Open files ("forks"): a descriptor in an int.
short platform_files_open(const char *posix, short perm, int *fd);
// Creates a new file (it must not exist).
short platform_files_create(const char *posix, int *fd);
// Reads at the position: count in, bytes read out; -39 when the end of the
// file stopped it. No-cache reads go past the page cache.
short platform_files_read(int fd, void *buf, uint64_t *count, bool nocache);
short platform_files_write(int fd, const void *buf, uint64_t *count, bool nocache);
// Modes: 1 from start, 2 from end, 3 from the position.
short platform_files_setpos(int fd, int mode, int64_t offset);
short platform_files_getpos(int fd, uint64_t *pos);
short platform_files_getsize(int fd, uint64_t *size);
short platform_files_setsize(int fd, uint64_t size);
short platform_files_close(int fd);
// The absolute path of an open file.
bool platform_files_fdpath(int fd, std::string *out);

// The user's home folder: $HOME, else the user database's, else "/tmp".
std::string platform_files_home();
// An XDG user folder (XDG_DOCUMENTS_DIR, XDG_DESKTOP_DIR) from the
// environment, else ~/<fallback>.
std::string platform_files_userdir(const char *variable, const char *fallback);
// The running executable's absolute path; empty when it cannot be read.
std::string platform_files_executable();
