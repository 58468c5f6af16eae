// Message buffers for tests: owned buffers, building from text and reading
// back their atoms and text.
#pragma once

#include "support/message_receiver.h"
#include "zov/binbuf.h"
#include "zov/object.h"
#include "zov/sysmem.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zov_test {

struct binbuf_deleter {
    // Lets the smart pointer release the buffer through the kernel's object call instead of
    // delete.
    void operator()(t_binbuf *b) const { freeobject(reinterpret_cast<t_object *>(b)); }
};
using binbuf_ptr = std::unique_ptr<t_binbuf, binbuf_deleter>;

// A handle holding the bytes, freed when it goes.
class text_handle {
public:
    explicit text_handle(const std::string &bytes = "")
        : m_h(sysmem_newhandle(static_cast<t_ptr_size>(bytes.size())))
    {
        // An empty string still gets a handle, of size zero, but nothing is copied into it.
        if (!bytes.empty())
            std::memcpy(*m_h, bytes.data(), bytes.size());
    }
    // Not copyable: two owners would free the same handle.
    text_handle(const text_handle &) = delete;
    text_handle &operator=(const text_handle &) = delete;
    ~text_handle() { sysmem_freehandle(m_h); }
    t_handle get() const { return m_h; }
    // The length comes from the handle, not from a terminator, so zero bytes inside the data are
    // kept.
    std::string bytes() const { return std::string(*m_h, static_cast<size_t>(sysmem_handlesize(m_h))); }

private:
    t_handle m_h;
};

inline binbuf_ptr new_binbuf()
{
    return binbuf_ptr(binbuf_new());
}

inline binbuf_ptr binbuf_from_text(const std::string &text)
{
    binbuf_ptr b = new_binbuf();
    text_handle h(text);
    // A refused text is recorded as a test failure, yet the buffer is still returned. The text
    // handle lives only until the return.
    EXPECT_EQ(binbuf_text(b.get(), h.get(), static_cast<long>(text.size())), 0);
    return b;
}

inline std::vector<t_atom> atoms_of(t_binbuf *b)
{
    std::vector<t_atom> out;
    // Both cursors start at zero and go back into each call, which moves them on; the first
    // nonzero answer ends the list.
    long ti = 0;
    long vo = 0;
    t_atom a;
    while (binbuf_getatom(b, &ti, &vo, &a) == 0)
        out.push_back(a);
    return out;
}

inline std::string contents(t_binbuf *b)
{
    std::vector<t_atom> atoms = atoms_of(b);
    return atoms_text_of(static_cast<long>(atoms.size()), atoms.data());
}

inline std::string text_of(t_binbuf *b)
{
    text_handle h;
    // Starts at -1, which no string length equals, so a call that leaves the size unset fails the
    // comparison below.
    long size = -1;
    EXPECT_EQ(binbuf_totext(b, h.get(), &size), 0);
    std::string out = h.bytes();
    EXPECT_EQ(size, static_cast<long>(out.size()));
    return out;
}

}
