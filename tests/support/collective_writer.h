// Writing collectives for tests (one entry per item, in order) and reading
// their entries back.
#pragma once

#include "zov/sysmem.h"
#include "zov/xpcoll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace zov_test {

struct collective_item {
    const char *name;
    const char *type;
    long flags;
    std::string data;
    uint32_t moddate = 0;
};

inline uint32_t four_cc(const char *t)
{
    return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
           uint32_t(uint8_t(t[3]));
}

// The whole content of an open file handle.
inline std::string read_all(t_filehandle f)
{
    t_ptr_uint length = 0;
    sysfile_geteof(f, &length);
    std::string s(length, '\0');
    sysfile_read(f, &length, s.data());
    s.resize(length);
    return s;
}

// Writes the collective file into the folder.
inline void write_collective(const char *file, short folder, const std::vector<collective_item> &items)
{
    t_xpcoll *x = nullptr;
    ASSERT_EQ(xpcoll_beginwrite(file, folder, &x), 0);
    for (const collective_item &i : items) {
        t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(i.data.size()));
        std::memcpy(*h, i.data.data(), i.data.size());
        EXPECT_NE(xpcoll_addhandle(x, h, i.name, four_cc(i.type), 0, 0, i.flags, i.moddate), nullptr) << i.name;
        sysmem_freehandle(h);
    }
    ASSERT_EQ(xpcoll_endwrite(x), 0);
    xpcoll_free(x);
}

}
