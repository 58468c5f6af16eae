// libFuzzer target for the old binary patcher format (built by
// tests/fuzz/build.sh binbuf). The input is read twice, after the header
// 02 00 00 00 and as it is (its own first four bytes the header): through a
// tool file over a handle and through binbuf_read of a file, never
// evaluated. Both reads must find the same atoms, and what binbuf_read
// found, written with binbuf_write and read again, must come back the same
// (floats compared by their bits). Any input must end without a crash, a
// leak or a hang.
#include "core/object/interfaces/zovcore_interface.h"
#include "zov/atom.h"
#include "zov/binbuf.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/sysmem.h"
#include "zov/toolfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

short s_folder = 0;
char s_posix[] = "/tmp/binbuf_fuzz_XXXXXX";

void quiet(void *, t_object *, long, long, const char *, const char *) {}

void start()
{
    zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
    zovcore_default_set_posthook(quiet, nullptr, nullptr);
    char name[MAX_PATH_CHARS];
    if (!mkdtemp(s_posix) || path_frompathname(s_posix, &s_folder, name))
        std::abort();
    // A run that ends normally takes its files with it; a failing one leaves them.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(s_posix, ec);
    });
}

// Type and the value's bits, for the types whose value a file can carry.
bool same(const std::vector<t_atom> &a, const std::vector<t_atom> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].a_type != b[i].a_type)
            return false;
        const bool valued = a[i].a_type == ATOM_LONG || a[i].a_type == ATOM_FLOAT || a[i].a_type == ATOM_SYMBOL ||
                            a[i].a_type == ATOM_DOLLAR || a[i].a_type == ATOM_DOLLAR_SYMBOL;
        if (valued && std::memcmp(&a[i].a_w, &b[i].a_w, sizeof a[i].a_w) != 0)
            return false;
    }
    return true;
}

std::vector<t_atom> atoms_of(t_binbuf *b)
{
    std::vector<t_atom> out;
    long ti = 0, vo = 0;
    t_atom a;
    while (binbuf_getatom(b, &ti, &vo, &a) == 0)
        out.push_back(a);
    return out;
}

// The atoms of a read over a handle; false when the header is refused.
bool read_from_handle(const std::string &bytes, std::vector<t_atom> *out)
{
    t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    t_toolfile *tf = toolfile_fromhandle(h, static_cast<long>(bytes.size()));
    const bool opened = bf_openfromtoolfile(tf, 1) == 0;
    if (opened) {
        t_atom a;
        while (bf_getatom(&a) == 0)
            out->push_back(a);
        if (a.a_type != ATOM_NONE)
            __builtin_trap();
    }
    object_free(tf);
    sysmem_freehandle(h);
    return opened;
}

void write_file(const char *name, const std::string &bytes)
{
    char path[MAX_PATH_CHARS];
    if (path_toabsolutesystempath(s_folder, name, path))
        std::abort();
    FILE *f = std::fopen(path, "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f))
        std::abort();
}

void check(const std::string &bytes)
{
    std::vector<t_atom> from_handle;
    const bool opened = read_from_handle(bytes, &from_handle);

    write_file("in.zovb", bytes);
    t_binbuf *b = binbuf_new();
    const short result = binbuf_read(b, "in.zovb", s_folder, 1);
    const std::vector<t_atom> from_file = atoms_of(b);
    // A file the handle read takes is read whole; any other leaves the buffer empty.
    if ((result == 0) != opened || (result == 0 ? !same(from_handle, from_file) : !from_file.empty()))
        __builtin_trap();

    if (result == 0) {
        if (binbuf_write(b, "out.zovb", s_folder, 1) != 0)
            __builtin_trap();
        t_binbuf *again = binbuf_new();
        if (binbuf_read(again, "out.zovb", s_folder, 1) != 0 || !same(from_file, atoms_of(again)))
            __builtin_trap();
        freeobject(reinterpret_cast<t_object *>(again));
    }
    freeobject(reinterpret_cast<t_object *>(b));
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = (start(), true);
    (void)started;
    const std::string input(reinterpret_cast<const char *>(data), size);
    check(std::string("\x02\x00\x00\x00", 4) + input);
    check(input);
    return 0;
}
