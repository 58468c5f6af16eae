// Datagrams: byte buffers with a length (class "udpdatagram").
#pragma once

#include "zov/types.h"

#include <cstdint>

struct udpdatagram {
    t_object d_ob;
    int32_t capacity;
    int32_t length; // kept within the capacity by its holder
    char *buffer;
};

void udpdatagram_initclass();
// A datagram holding a copy of the bytes, or null.
udpdatagram *udpdatagram_make(const void *bytes, int32_t count);
