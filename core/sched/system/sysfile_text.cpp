#include "core/sched/system/sysfile_text.h"

#include "zov/charset.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr t_ptr_uint kChunk = 4096;
// The reader asks the platform for this much at a time: the break rule is
// the same whatever the size, and 4,096-byte requests cost three times a
// plain read of the file.
constexpr t_ptr_uint kReadChunk = 65536;

// The position of the next CR or LF at or after i, or n: sixteen bytes at
// a time, since breaks are rare.
size_t next_break(const char *in, size_t i, size_t n)
{
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (hits)
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#endif
    while (i < n && in[i] != '\r' && in[i] != '\n')
        ++i;
    return i;
}

// CR, LF and the pair CR LF each become one break. The CR mark survives
// from one chunk to the next, so a pair split by a chunk end is one break.
class break_converter {
public:
    explicit break_converter(const char *brk) : brk_(brk), len_(std::strlen(brk)) {}

    size_t break_length() const { return len_; }

    // Calls put(bytes, count) for the converted text, in order; stops at
    // the first put that answers false.
    template <class Put> bool feed(const char *in, size_t n, Put &&put)
    {
        size_t i = 0;
        while (i < n) {
            size_t run = next_break(in, i, n);
            if (run > i) {
                after_cr_ = false;
                if (!put(in + i, run - i))
                    return false;
            }
            if (run == n)
                break;
            bool cr = in[run] == '\r';
            if ((cr || !after_cr_) && !put(brk_, len_))
                return false;
            after_cr_ = cr;
            i = run + 1;
        }
        return true;
    }

private:
    const char *brk_;
    size_t len_;
    bool after_cr_ = false;
};

bool starts_with_bom(const char *p, t_ptr_size size)
{
    return size >= 3 && static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
           static_cast<unsigned char>(p[2]) == 0xBF;
}

// Output into a handle that grows as the reader's rule says.
struct handle_output {
    t_handle h;
    t_ptr_uint out;
    t_ptr_uint slack; // extra bytes of each growth
    t_ptr_uint z;
    t_ptr_uint size = static_cast<t_ptr_uint>(sysmem_handlesize(h));

    bool put(const char *p, size_t n)
    {
        if (out + n > size) {
            if (sysmem_resizehandle(h, static_cast<t_ptr_size>(out + n + slack + z)))
                return false;
            size = static_cast<t_ptr_uint>(sysmem_handlesize(h));
        }
        std::memcpy(*h + out, p, n);
        out += n;
        return true;
    }

    // The handle ends after the output and its zero byte, if any.
    t_zov_err finish()
    {
        if (z || out < static_cast<t_ptr_uint>(sysmem_handlesize(h))) {
            if (sysmem_resizehandle(h, static_cast<t_ptr_size>(out + z)))
                return ERR_FAILED;
            if (z)
                (*h)[out] = 0;
        }
        return ERR_NONE;
    }
};

// Converts the handle's first n bytes in place (for a one-byte break, the
// output never overtakes the input) and ends the handle after them.
t_zov_err convert_in_place(t_handle h, t_ptr_uint n, break_converter &conv, t_ptr_uint z)
{
    char *base = *h;
    t_ptr_uint out = 0;
    conv.feed(base, static_cast<size_t>(n), [&](const char *p, size_t k) {
        std::memmove(base + out, p, k);
        out += k;
        return true;
    });
    return handle_output{h, out, 0, z}.finish();
}

} // namespace

const char *sysfile_text_break(long flags)
{
    if (flags & TEXT_LB_NATIVE)
        return s_lb_native;
    if (flags & TEXT_LB_MAC)
        return s_lb_mac;
    if (flags & TEXT_LB_PC)
        return s_lb_pc;
    if (flags & TEXT_LB_UNIX)
        return s_lb_unix;
    return nullptr;
}

t_zov_err sysfile_text_read(t_filehandle f, t_handle h, t_ptr_uint maxlen, long flags)
{
    t_ptr_uint length = 0;
    sysfile_geteof(f, &length);
    t_ptr_uint first = maxlen && length >= maxlen ? maxlen : length;
    t_ptr_uint z = (flags & TEXT_NULL_TERMINATE) ? 1 : 0;
    if (sysmem_resizehandle(h, static_cast<t_ptr_size>(first + z)))
        return ERR_FAILED;
    const char *brk = sysfile_text_break(flags);
    if (!brk) {
        t_ptr_uint n = first;
        if (n)
            sysfile_read(f, &n, *h);
        return handle_output{h, n, 0, z}.finish();
    }
    break_converter conv(brk);
    if (conv.break_length() == 1) {
        // The output is never longer than the input: read the stream into
        // the handle as a plain read would, then convert it in place.
        t_ptr_uint got = first;
        if (got)
            sysfile_read(f, &got, *h);
        char more[kChunk];
        for (;;) {
            t_ptr_uint n = kChunk;
            sysfile_read(f, &n, more);
            if (!n)
                break;
            if (sysmem_resizehandle(h, static_cast<t_ptr_size>(got + n + z)))
                return ERR_FAILED;
            std::memcpy(*h + got, more, static_cast<size_t>(n));
            got += n;
        }
        return convert_in_place(h, got, conv, z);
    }
    handle_output out{h, 0, 32u, z};
    std::unique_ptr<char[]> chunk(new (std::nothrow) char[kReadChunk]);
    if (!chunk)
        return ERR_FAILED;
    for (;;) {
        t_ptr_uint n = kReadChunk;
        sysfile_read(f, &n, chunk.get());
        if (!n)
            break;
        if (!conv.feed(chunk.get(), static_cast<size_t>(n), [&](const char *p, size_t k) { return out.put(p, k); }))
            return ERR_FAILED;
    }
    return out.finish();
}

bool sysfile_text_starts_utf16(t_filehandle f)
{
    t_ptr_uint pos = 0;
    if (sysfile_getpos(f, &pos))
        return false;
    unsigned char mark[2] = {0, 0};
    t_ptr_uint n = 2;
    sysfile_read(f, &n, mark);
    sysfile_setpos(f, SYSFILE_FROMSTART, static_cast<t_ptr_int>(pos));
    return n == 2 && ((mark[0] == 0xFE && mark[1] == 0xFF) || (mark[0] == 0xFF && mark[1] == 0xFE));
}

t_zov_err sysfile_text_to_utf8(t_handle h)
{
    t_ptr_size size = sysmem_handlesize(h);
    if (size == 0)
        return ERR_NONE;
    t_symbol *encoding = charset_whichencoding(*h, static_cast<long>(size), nullptr);
    if (encoding == gensym("binary"))
        return ERR_FAILED;
    if (encoding == gensym("utf-8")) {
        if (starts_with_bom(*h, size)) {
            std::memmove(*h, *h + 3, static_cast<size_t>(size - 3));
            sysmem_resizehandle(h, size - 3);
        }
        return ERR_NONE;
    }
    t_charset_converter *conv = charset_converter_new(encoding, gensym("utf-8"));
    if (!conv)
        return ERR_FAILED;
    char *converted = nullptr;
    long convlen = 0;
    t_zov_err err = charset_converter_convert(conv, *h, static_cast<long>(size), &converted, &convlen);
    object_free(conv);
    if (err != ERR_NONE || !converted)
        return ERR_FAILED;
    long skip = starts_with_bom(converted, convlen) ? 3 : 0;
    if (sysmem_resizehandle(h, convlen - skip)) {
        sysmem_freeptr(converted);
        return ERR_FAILED;
    }
    std::memcpy(*h, converted + skip, static_cast<size_t>(convlen - skip));
    sysmem_freeptr(converted);
    return ERR_NONE;
}

t_zov_err sysfile_text_convert_breaks(t_handle h, long flags)
{
    t_ptr_uint z = (flags & TEXT_NULL_TERMINATE) ? 1 : 0;
    const char *brk = sysfile_text_break(flags);
    t_ptr_uint size = static_cast<t_ptr_uint>(sysmem_handlesize(h));
    if (!brk)
        return handle_output{h, size, 0, z}.finish();
    break_converter conv(brk);
    if (conv.break_length() == 1)
        return convert_in_place(h, size, conv, z);
    std::string text(*h, static_cast<size_t>(size));
    handle_output out{h, 0, 32u, z};
    if (!conv.feed(text.data(), text.size(), [&](const char *p, size_t k) { return out.put(p, k); }))
        return ERR_FAILED;
    return out.finish();
}

t_zov_err sysfile_text_write(t_filehandle f, t_handle h, long flags)
{
    t_ptr_uint size = static_cast<t_ptr_uint>(sysmem_handlesize(h));
    if (size > 0 && (*h)[size - 1] == 0)
        --size;
    if (!flags) {
        t_ptr_uint n = size;
        return n && sysfile_write(f, &n, *h) ? ERR_FAILED : ERR_NONE;
    }
    const char *brk = sysfile_text_break(flags);
    break_converter conv(brk ? brk : s_lb_native);
    std::string buf;
    buf.reserve(kChunk * 2);
    auto flush = [&]() {
        t_ptr_uint n = buf.size();
        bool ok = !n || sysfile_write(f, &n, buf.data()) == ERR_NONE;
        buf.clear();
        return ok;
    };
    bool ok = conv.feed(*h, static_cast<size_t>(size), [&](const char *p, size_t k) {
        buf.append(p, k);
        return buf.size() <= kChunk - 1 || flush();
    });
    if (!ok || !flush())
        return ERR_FAILED;
    return ERR_NONE;
}
