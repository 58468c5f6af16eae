// Folders and names the path system keeps for its own use.
#pragma once

// The boot volume's display name ("Disk"): "/" is "Disk:/".
const char *path_bootname();

// True while a start-up event context is open on the calling thread: the
// default folder is not changed then.
bool path_startup_context_active();

// A fixed-size text of a path name (2,047 bytes and the terminator) that
// cuts what would not fit.
struct path_text {
    char s[2048];
    unsigned n = 0;

    path_text() { s[0] = 0; }
    void append(const char *p, unsigned len)
    {
        while (len-- && n < sizeof s - 1)
            s[n++] = *p++;
        s[n] = 0;
    }
    void append(const char *p);
    void append(char c) { append(&c, 1); }
};

struct t_pathobject;
// Host mode: the record of the folder that holds the application found on
// disk (zeroed when it cannot be found).
extern "C" void path_zfd_apppath(t_pathobject *out);
