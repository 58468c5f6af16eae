// Any bytes through the touch-remote library's packet readers: wrapping a
// message, the sanity check, bundle iteration, the dumps, and frames read
// from a socket. Nothing may read outside the bytes given.
#include "hlx_connection.h"
#include "hlx_log.h"
#include "hlx_osc.h"

#include <apr_portable.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void quiet(int, const char *, va_list) {}

void each_element(HLXOSCMessage *m, size_t, void *)
{
    std::vector<HLXAtom> atoms(static_cast<size_t>(m->tagCount) + 1);
    HLXInitAtomsFromOSC(m, atoms.data(), 0);
    std::vector<char> text(HLXOSCMessage_PrintLen(m) + 1);
    HLXOSCMessage_PrettySPrint(m, text.data());
}

// The bytes as a peer would send them: frames read until none is left.
void read_frames(const uint8_t *data, size_t size)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return;
    const size_t n = size < 65536 ? size : 65536;
    if (n > 0 && write(fds[0], data, n) < 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    close(fds[0]);
    apr_pool_t *pool = nullptr;
    apr_pool_create(&pool, nullptr);
    apr_socket_t *sock = nullptr;
    apr_os_sock_put(&sock, &fds[1], pool);
    HLXConnection *c = HLXConnection_CreateWithSocket(pool, sock);
    for (int i = 0; i < 64; ++i) {
        int fromStore = 0;
        HLXByteBuffer *frame = HLXConnection_Read(c, &fromStore);
        if (frame) {
            HLXOSCMessage *m = HLXOSCMessage_Alloc();
            if (HLXOSCMessage_WrapAroundData(m, frame->bytes, frame->length))
                each_element(m, 0, nullptr);
            HLXOSCMessage_Release(m);
            HLXByteBuffer_Free(frame);
        } else if (HLXConnection_GetStatus(c) >= HLX_CONNECTION_BROKEN) {
            break;
        }
    }
    HLXConnection_Release(c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = [] {
        HLXInitialize();
        HLXError_SetLogFunc(quiet);
        return true;
    }();
    (void)ready;
    // The exact bytes, in a block of their own, so a read past them is caught.
    uint8_t *bytes = static_cast<uint8_t *>(malloc(size ? size : 1));
    memcpy(bytes, data, size);
    HLXOSCMessage *m = HLXOSCMessage_Alloc();
    if (HLXOSCMessage_WrapAroundData(m, bytes, size)) {
        each_element(m, 0, nullptr);
        HLXOSCMessage *copy = HLXOSCMessage_Copy(m, nullptr);
        size_t length = 0;
        HLXOSCMessage_Serialize(copy, nullptr, &length);
        std::vector<uint8_t> again(length);
        HLXOSCMessage_Serialize(copy, again.data(), &length);
        if (!HLXOSCMessage_IsSane(again.data(), again.size()) && m->tagCount >= 1 && m->tagCount <= 32000)
            abort(); // a copy of a message must read back
        HLXOSCMessage_Release(copy);
    }
    HLXOSCMessage_Release(m);
    HLXOSCMessage_IsSane(bytes, size);
    HLXOSC_MessageLength(bytes, size);
    HLXOSCBundle_Iterate(bytes, size, each_element, nullptr);
    HLXOSCBundle_Validate(bytes, size);
    HLXOSCBundle_PrettyPrint(bytes, size);
    free(bytes);
    read_frames(data, size);
    return 0;
}
