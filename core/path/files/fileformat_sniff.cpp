// Sniffers: files recognised by their first bytes when the suffix does not
// settle what they are.
#include "core/path/files/fileformat.h"

#include "core/path/paths/pathobject.h"

#include "zov/atom.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

// Keeps a table of sniffers, one per type, and runs them over the first bytes of a file or a
// memory block until one accepts. fileformat_sniff and fileformat_sniffdata fill a sniff_context
// and hand it to sniff, which makes one pass for an open search or goes through the wanted types
// in turn. Bytes are fetched by load when a sniffer needs them, and sniff closes the handle at the
// end. The 256 byte limit bounds the buffer, the patterns and the registered lengths alike.
constexpr size_t kSniffBuffer = 256;

struct sniffer_record {
    uint32_t type;
    uint64_t length;
    fileformat_sniffer fn;
    void *data;
    bool owned; // a pattern made by "definesniffer"
};

// Null until the first install and again after fileformat_freesniffers; sniff then reports no
// match.
std::vector<sniffer_record> *s_sniffers = nullptr;

// Data sniffer patterns: a count, then the values (-1 any byte).
struct data_pattern {
    long count;
    // Shorts rather than bytes, so that -1 stays distinct from the byte 0xff.
    short values[kSniffBuffer];
};

// State of one sniffing call. bytes counts the valid part of buffer, while size is the length of
// the whole file or block.
struct sniff_context {
    const char *name = nullptr;
    short path = 0;
    bool loaded = false;
    unsigned char buffer[kSniffBuffer];
    uint64_t bytes = 0;
    t_filehandle file = nullptr;
    uint64_t size = 0;
    uint32_t found = 0;
};

// False when the file cannot be opened: sniffing ends with no type.
bool load(sniff_context &c, uint64_t length)
{
    if (!c.loaded) {
        if (!c.name || path_opensysfile(c.name, c.path, &c.file, PATH_READ_PERM))
            return false;
        t_ptr_uint eof = 0;
        sysfile_geteof(c.file, &eof);
        c.size = eof;
        // A short file ends the read early: the count says what arrived.
        t_ptr_uint n = std::min<uint64_t>(length, kSniffBuffer);
        sysfile_read(c.file, &n, c.buffer);
        c.bytes = n;
        c.loaded = true;
    } else if (c.file && c.bytes < length && c.size >= length) {
        // Tops up the buffer for a sniffer that wants more than an earlier one did: with 4 bytes
        // held and 10 wanted, 6 are read from offset 4. The position is set first because sniffers
        // are given the open handle and may have moved it.
        t_ptr_uint n = std::min<uint64_t>(length, kSniffBuffer) - c.bytes;
        if (sysfile_setpos(c.file, SYSFILE_FROMSTART, static_cast<t_ptr_int>(c.bytes)) == 0) {
            sysfile_read(c.file, &n, c.buffer + c.bytes);
            c.bytes += n;
        }
    }
    return true;
}

// A wanted type of 0 tries the whole table. The result is false only when the file could not be
// loaded; a pass without a match returns true and leaves found at 0.
bool sniff_pass(sniff_context &c, uint32_t wanted)
{
    for (const sniffer_record &s : *s_sniffers) {
        if (wanted && s.type != wanted)
            continue;
        if (!load(c, s.length))
            return false;
        // A sniffer sees no more than the length it registered, even when the buffer holds more.
        uint64_t available = std::min(c.bytes, s.length);
        if (s.fn(c.file, c.buffer, 0, available, c.size, s.data)) {
            c.found = s.type;
            return true;
        }
    }
    return true;
}

long sniff(sniff_context &c, uint32_t *type, const uint32_t *types, long count)
{
    if (!s_sniffers)
        return 0;
    if (count <= 0 || !types) {
        sniff_pass(c, 0);
    } else {
        // One pass per wanted type, so the caller's order decides between two matches, not the
        // order of installation.
        for (long i = 0; i < count && !c.found; ++i)
            if (!sniff_pass(c, types[i]))
                break;
    }
    if (c.file)
        sysfile_close(c.file);
    if (!c.found)
        return 0;
    if (type)
        *type = c.found;
    return 1;
}

void install_pattern(const char *type, const char *text)
{
    auto *p = new data_pattern{};
    for (const char *t = text; *t && p->count < static_cast<long>(kSniffBuffer); ++t)
        p->values[p->count++] = *t == '?' ? -1 : static_cast<unsigned char>(*t);
    uint32_t code = 0;
    fileformat_cstrtofiletype(type, &code);
    // The install returns nothing, so growth of the table is the sign that the pattern was taken.
    // A type already present leaves the size as it was, and the pattern is deleted here.
    size_t before = s_sniffers->size();
    fileformat_installsniffer(code, fileformat_matchdatasniffer, p->count, p);
    if (s_sniffers->size() > before)
        s_sniffers->back().owned = true;
    else
        delete p;
}

void install_jpeg()
{
    // FF D8 FF starts every JPEG stream; the marker bytes after it vary.
    auto *p = new data_pattern{};
    const short head[] = {0xff, 0xd8, 0xff};
    for (short v : head)
        p->values[p->count++] = v;
    // Wildcards pad the pattern to ten values, so ten bytes are requested although three decide.
    while (p->count < 10)
        p->values[p->count++] = -1;
    size_t before = s_sniffers->size();
    fileformat_installsniffer(path_fourcc("JPEG"), fileformat_matchdatasniffer, p->count, p);
    if (s_sniffers->size() > before)
        s_sniffers->back().owned = true;
    else
        delete p;
}

} // namespace

extern "C" {

void fileformat_installsniffer(uint32_t type, fileformat_sniffer fn, uint64_t length, void *data)
{
    if (!fn)
        return;
    fileformat_init();
    if (!s_sniffers)
        s_sniffers = new std::vector<sniffer_record>;
    // The first sniffer installed for a type stays; later ones for that type are ignored.
    for (const sniffer_record &s : *s_sniffers)
        if (s.type == type)
            return;
    s_sniffers->push_back({type, std::min<uint64_t>(length, kSniffBuffer), fn, data, false});
}

void fileformat_installbuiltinsniffers(void)
{
    if (!s_sniffers)
        s_sniffers = new std::vector<sniffer_record>;
    // An open search tries sniffers in this order, text first. A RIFF file with a zero among its
    // size bytes fails the text test and goes on to the WAVE pattern.
    fileformat_installsniffer(path_fourcc("TEXT"), fileformat_textsniffer, 16, nullptr);
    fileformat_installsniffer(path_fourcc("zovb"), fileformat_zovbsniffer, 16, nullptr);
    install_pattern("zv@c", "zv@c");
    install_pattern("AIFF", "FORM????AIF");
    install_pattern("NxTS", ".snd");
    install_pattern("WAVE", "RIFF????WAVE");
    install_pattern("Midi", "MThd");
    install_pattern("GIFf", "GIF");
    install_jpeg();
    install_pattern("MooV", "????moov");
}

void fileformat_freesniffers(void)
{
    if (!s_sniffers)
        return;
    for (const sniffer_record &s : *s_sniffers)
        if (s.owned)
            delete static_cast<data_pattern *>(s.data);
    delete s_sniffers;
    s_sniffers = nullptr;
}

void fileformat_definesniffer(void *, t_symbol *, long argc, const t_atom *argv)
{
    if (argc < 1 || !argv || atom_gettype(argv) != ATOM_SYMBOL)
        return;
    auto *p = new data_pattern{};
    // Values past the buffer could never be read: they are cut.
    for (long i = 1; i < argc && p->count < static_cast<long>(kSniffBuffer); ++i) {
        const t_atom *a = argv + i;
        short v = -1;
        if (atom_gettype(a) == ATOM_LONG) {
            // Only the low 16 bits are kept, so -1 becomes 0xffff and then -1 again, the wildcard.
            // Atoms that are neither integers nor symbols keep the wildcard set above.
            v = static_cast<short>(atom_getlong(a) & 0xffff);
        } else if (atom_gettype(a) == ATOM_SYMBOL) {
            const char *s = atom_getsym(a)->s_name;
            v = std::strcmp(s, "*") == 0 ? -1 : static_cast<unsigned char>(s[0]);
        }
        p->values[p->count++] = v;
    }
    uint32_t type = 0;
    fileformat_symtofiletype(atom_getsym(argv), &type);
    size_t before = s_sniffers ? s_sniffers->size() : 0;
    fileformat_installsniffer(type, fileformat_matchdatasniffer, p->count, p);
    if (s_sniffers && s_sniffers->size() > before)
        s_sniffers->back().owned = true;
    else
        delete p;
}

long fileformat_matchdatasniffer(t_filehandle, const unsigned char *bytes, long, uint64_t available, uint64_t,
                                 void *data)
{
    const auto *p = static_cast<const data_pattern *>(data);
    if (!p || !available || !p->count)
        return 0;
    // Only the bytes at hand are compared, so input shorter than the pattern is judged on the part
    // it has. A value outside 0 to 255, other than -1, equals no byte.
    uint64_t n = std::min<uint64_t>(available, static_cast<uint64_t>(p->count));
    for (uint64_t i = 0; i < n; ++i)
        if (p->values[i] != -1 && p->values[i] != bytes[i])
            return 0;
    return 1;
}

long fileformat_textsniffer(t_filehandle, const unsigned char *bytes, long, uint64_t available, uint64_t, void *)
{
    // Codes 9 to 13, tab to carriage return, pass beside the printable ones. With no bytes at all
    // the loop does not run and the answer is text.
    for (uint64_t i = 0; i < available; ++i)
        if (!std::isprint(bytes[i]) && (bytes[i] < 9 || bytes[i] > 13))
            return 0;
    return 1;
}

long fileformat_zovbsniffer(t_filehandle, const unsigned char *bytes, long, uint64_t available, uint64_t, void *)
{
    return available >= 2 && (bytes[0] == 2 || bytes[0] == 3) && bytes[1] == 0;
}

long fileformat_sniff(const char *name, short path, uint32_t *type, const uint32_t *types, long count)
{
    sniff_context c;
    c.name = name;
    c.path = path;
    return sniff(c, type, types, count);
}

long fileformat_sniffdata(const void *data, uint64_t size, uint32_t *type, const uint32_t *types, long count)
{
    sniff_context c;
    // Marked as loaded with no file handle, so load neither opens nor reads anything.
    c.loaded = true;
    c.size = size;
    c.bytes = std::min<uint64_t>(size, kSniffBuffer);
    if (data && c.bytes)
        std::memcpy(c.buffer, data, c.bytes);
    else
        c.bytes = 0;
    return sniff(c, type, types, count);
}

long fileformat_sniffambiguous(const char *name, short path, const format_row *row, uint32_t *type)
{
    uint32_t types[FILEFORMAT_MAX_AMBIGUOUS];
    long n = format_row_suffixtypes(row, types);
    // An empty list must not reach fileformat_sniff, where a count of 0 means any type.
    return n ? fileformat_sniff(name, path, type, types, n) : 0;
}

}
