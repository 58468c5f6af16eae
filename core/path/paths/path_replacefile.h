// Replacing a file only once its new contents are complete on disk.
#pragma once

#include <cstddef>

// Writes the bytes into a new file beside the named one (beside its final
// target when it is a symbolic link, which then stays a link, also to a
// target not made yet), then renames the new file into place; the new file
// keeps the mode of the one it replaces. In the default folder (path 0) a
// name with separators is a path of its own. On any failure the old file
// stays as it was and the new one is removed. 0, or an engine error code
// of the step that failed.
short path_writefile_replacing(short path, const char *name, const char *data, size_t size);

// As path_writefile_replacing, but a file that already holds exactly these
// bytes is left as it is (nothing written, no sync): for settings saved on
// every quit whether or not they changed.
short path_writefile_if_changed(short path, const char *name, const char *data, size_t size);
