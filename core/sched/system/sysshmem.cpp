// Named shared-memory segments, mapped whole.
#include "zov/sysprocess.h"

#include "zov/sysmem.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// Creates or opens a named shared-memory segment, maps all of it and hands back a heap handle with
// address, size and descriptor. Opening is creation with size zero, so both share the mapping
// path. The handle owns the mapping and the descriptor until it is closed, after which its pointer
// must not be used.
struct _sysshmem {
    t_atom_ulong size; // as the system reports it
    void *address;
    int32_t fd;
};

extern "C" {

long sysshmem_alloc(t_sysshmem **handle, const char *name, t_ptr_size size, long flags)
{
    if (!handle || !name)
        return -1;
    *handle = nullptr;
    bool readonly = flags & 1;
    int fd = -1;
    if (size > 0) {
        // A fresh segment: sized through a writable descriptor even when it
        // is to be mapped read-only.
        shm_unlink(name);
        // The unlink above frees the name, so this makes a new segment; processes still attached
        // to the old one keep their old memory.
        fd = shm_open(name, O_CREAT | O_RDWR, 0666);
        if (fd >= 0 && ftruncate(fd, static_cast<off_t>(size)) != 0) {
            close(fd);
            return -1;
        }
    } else {
        fd = shm_open(name, readonly ? O_RDONLY : O_RDWR, 0666);
    }
    if (fd < 0)
        return -1;
    // The size comes from the system because an opener does not know it, and mmap refuses a length
    // of zero.
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size <= 0) {
        close(fd);
        return -1;
    }
    int prot = PROT_READ | (readonly ? 0 : PROT_WRITE);
    void *address = mmap(nullptr, static_cast<size_t>(st.st_size), prot, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) {
        close(fd);
        return -1;
    }
    auto *h = static_cast<t_sysshmem *>(sysmem_newptrclear(sizeof(t_sysshmem)));
    if (!h) {
        munmap(address, static_cast<size_t>(st.st_size));
        close(fd);
        return -1;
    }
    h->size = static_cast<t_atom_ulong>(st.st_size);
    h->address = address;
    h->fd = fd;
    *handle = h;
    return 0;
}

long sysshmem_open(t_sysshmem **handle, const char *name, long flags)
{
    return sysshmem_alloc(handle, name, 0, flags);
}

long sysshmem_close(t_sysshmem *handle)
{
    if (!handle)
        return -1;
    // Both releases are tried and the handle is freed even if one fails. The name stays, so the
    // segment can be opened again.
    long result = 0;
    if (munmap(handle->address, static_cast<size_t>(handle->size)) != 0)
        result = -1;
    if (close(handle->fd) != 0)
        result = -1;
    sysmem_freeptr(handle);
    return result;
}

t_ptr_size sysshmem_getsize(t_sysshmem *handle)
{
    return handle ? static_cast<t_ptr_size>(handle->size) : 0;
}

void *sysshmem_getptr(t_sysshmem *handle)
{
    return handle ? handle->address : nullptr;
}

}
