// Freezing a device project's device file into a zip archive: the device
// file's blocks are kept, its patcher block is replaced by the patcher frozen
// with its files, and the copy is zipped from the temporary folder.
#include "projects/project/project_record.h"

#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The patcher block is looked for among the blocks whose 8-byte header
// starts within the first 128 bytes.
constexpr size_t k_head = 128;
constexpr size_t k_header = 8;

uint32_t tag_at(const unsigned char *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint32_t length_at(const unsigned char *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void put_length(unsigned char *p, uint32_t n)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(n >> (8 * i));
}

// The offset of the "ptch" header, or -1. A block whose length runs past the
// first bytes or the file's end ends the search: nothing beyond is read.
long find_patcher_block(const unsigned char *head, size_t count, uint64_t filesize)
{
    static const uint32_t ptch = tag_at(reinterpret_cast<const unsigned char *>("ptch"));
    uint64_t at = 0;
    while (at + k_header <= count) {
        const uint64_t length = length_at(head + at + 4);
        if (at + k_header + length > filesize)
            return -1;
        if (tag_at(head + at) == ptch)
            return static_cast<long>(at);
        at += k_header + length;
    }
    return -1;
}

// The whole device file: the blocks after the patcher block go into the copy
// too. False when it cannot be read.
bool read_device(const char *name, short folder, std::vector<unsigned char> &bytes)
{
    t_filehandle f = nullptr;
    if (path_opensysfile(name, folder, &f, PATH_READ_PERM) != 0 || !f)
        return false;
    t_ptr_uint eof = 0;
    bool ok = sysfile_geteof(f, &eof) == ERR_NONE;
    if (ok) {
        bytes.resize(eof);
        t_ptr_uint count = bytes.size();
        ok = sysfile_read(f, &count, bytes.data()) == ERR_NONE && count == bytes.size();
    }
    sysfile_close(f);
    return ok;
}

// The patcher frozen with its files; null when nothing was built.
t_handle freeze_patcher(t_project *x)
{
    t_handle h = nullptr;
    const auto err = reinterpret_cast<t_ptr_int>(
        object_method(x->devicepatcher, gensym("buildtohandle"), &h,
                      reinterpret_cast<void *>(static_cast<t_ptr_int>(x->includepackages ? 1 : 0)), nullptr));
    if (err != 0 || !h || sysmem_handlesize(h) <= 0) {
        sysmem_freehandle(h);
        return nullptr;
    }
    return h;
}

bool write_all(t_filehandle f, const void *data, size_t size)
{
    t_ptr_uint count = size;
    return sysfile_write(f, &count, data) == ERR_NONE && count == size;
}

// The blocks before the patcher block, the patcher block holding the frozen
// patcher, then the blocks after it as they stand.
bool write_copy(const char *name, short folder, const std::vector<unsigned char> &device, long at, t_handle frozen)
{
    const auto size = static_cast<uint64_t>(sysmem_handlesize(frozen));
    if (size > UINT32_MAX)
        return false;
    const size_t after = static_cast<size_t>(at) + k_header + length_at(device.data() + at + 4);
    t_filehandle f = nullptr;
    if (path_createsysfile(name, folder, path_fourcc("zdev"), &f) != 0 || !f)
        return false;
    unsigned char header[k_header];
    std::memcpy(header, device.data() + at, 4);
    put_length(header + 4, static_cast<uint32_t>(size));
    const bool ok = sysfile_seteof(f, 0) == ERR_NONE && write_all(f, device.data(), static_cast<size_t>(at)) &&
                    write_all(f, header, k_header) && write_all(f, *frozen, static_cast<size_t>(size)) &&
                    write_all(f, device.data() + after, device.size() - after);
    sysfile_close(f);
    return ok;
}

std::string full_path(short folder, const char *name)
{
    char full[MAX_PATH_CHARS] = "";
    return path_topotentialname(folder, name, full, 0) == 0 ? full : "";
}

bool zip_file(const std::string &from, const std::string &to)
{
    t_object *zip = static_cast<t_object *>(object_new(gensym("nobox"), gensym("zovzlib")));
    if (!zip)
        return false;
    const long r = from.empty() || to.empty()
                       ? -1
                       : reinterpret_cast<t_ptr_int>(object_method(zip, gensym("zip"), from.c_str(), to.c_str()));
    object_free(zip);
    return r == 0;
}

} // namespace

extern "C" {

long project_freezedevice_and_ziptofile(t_project *x, const char *inner, short folder, const char *zipname)
{
    if (!x || !x->devicepatcher || !x->name || !inner || !inner[0] || !zipname || !zipname[0])
        return -1;
    const short vol = static_cast<short>(object_attr_getlong(x->devicepatcher, gensym("vol")));
    if (!vol || !path_exists(vol, x->name->s_name))
        return -1;
    std::vector<unsigned char> device;
    if (!read_device(x->name->s_name, vol, device))
        return -1;
    const long at = find_patcher_block(device.data(), device.size() < k_head ? device.size() : k_head, device.size());
    if (at < 0)
        return -1;
    t_handle frozen = freeze_patcher(x);
    if (!frozen)
        return -1;
    const short temp = path_tempfolder();
    const bool written = temp && write_copy(inner, temp, device, at, frozen);
    sysmem_freehandle(frozen);
    const bool zipped = written && zip_file(full_path(temp, inner), full_path(folder, zipname));
    if (written)
        path_deletefile(inner, temp);
    return zipped ? 0 : -1;
}

}
