#include "objects/network/udpdatagram.h"

#include "objects/network/network_class.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>

namespace {

t_class *s_datagram_class;

udpdatagram *datagram_new(long size)
{
    auto *x = static_cast<udpdatagram *>(object_alloc(s_datagram_class));
    if (!x)
        return nullptr;
    x->buffer = size > 0 && size <= INT32_MAX ? static_cast<char *>(sysmem_newptr(size)) : nullptr;
    x->capacity = x->buffer ? static_cast<int32_t>(size) : 0;
    x->length = 0;
    return x;
}

void datagram_free(udpdatagram *x)
{
    sysmem_freeptr(x->buffer);
}

long datagram_getsize(udpdatagram *x)
{
    return x->capacity;
}

long datagram_getlen(udpdatagram *x)
{
    return x->length;
}

void datagram_setlen(udpdatagram *x, long length)
{
    x->length = static_cast<int32_t>(length);
}

char *datagram_getbuf(udpdatagram *x)
{
    return x->buffer;
}

void datagram_copyto(udpdatagram *x, const char *bytes, long count)
{
    if (count < 0 || count > INT32_MAX)
        return;
    if (x->capacity < count) {
        auto *grown = static_cast<char *>(sysmem_resizeptr(x->buffer, count));
        if (!grown) {
            sysmem_freeptr(x->buffer);
            x->buffer = nullptr;
            x->capacity = 0;
            x->length = 0;
            return;
        }
        x->buffer = grown;
        x->capacity = static_cast<int32_t>(count);
    }
    if (!x->buffer)
        return;
    if (count && bytes)
        std::memcpy(x->buffer, bytes, static_cast<size_t>(count));
    x->length = static_cast<int32_t>(count);
}

} // namespace

void udpdatagram_initclass()
{
    s_datagram_class = network_class("udpdatagram", fn_cast<method>(datagram_new), fn_cast<method>(datagram_free),
        sizeof(udpdatagram), {
        message("getsize", datagram_getsize),
        message("getlen", datagram_getlen),
        message("setlen", datagram_setlen),
        message("getbuf", datagram_getbuf),
        message("copyto", datagram_copyto),
    });
}

udpdatagram *udpdatagram_make(const void *bytes, int32_t count)
{
    udpdatagram *x = datagram_new(count);
    if (!x)
        return nullptr;
    if (count > 0 && !x->buffer) {
        object_free(x);
        return nullptr;
    }
    if (count > 0)
        std::memcpy(x->buffer, bytes, static_cast<size_t>(count));
    x->length = count;
    return x;
}
