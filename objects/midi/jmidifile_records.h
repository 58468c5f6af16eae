// The records that the "jmidifile" class's direct calls take and give,
// shared by the class (in the toolkit library) and its users in the kernel.
#pragma once

// One event of the list: its time, size and bytes (valid while the list
// is unchanged).
struct t_jmidifile_event {
    double time_ms;
    long size;
    const unsigned char *bytes;
};

// One byte of a stream and when it came.
struct t_jmidifile_byte {
    double time_ms;
    unsigned char byte;
};
