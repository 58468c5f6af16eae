// The old binary patcher format: a byte code of atoms whose symbols are
// numbered in the order the file first names them. One read and one write
// at a time, process-wide, on the main thread.
#include "core/symbols/text/binbuf_binary.h"

#include "core/path/files/file_error.h"
#include "patcher/documents/loader_globals.h"
#include "zov/atom.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns atoms into bytes and back: the high four bits of an atom's first byte give its kind, the
// low four a byte count or a small value. A read starts with bf_openfromtoolfile, then bf_getatom
// is called until it answers -1, when the symbol table is freed. A write runs from bf_opentowrite
// through bf_putatom to bs_quit, which puts the finished temporary file in place of the
// destination. A symbol's text is stored only at its first use, and later uses give its number, so
// reader and writer must count symbols in the same way.
constexpr long kTableSymbols = 1024; // the reading table grows by this many entries
constexpr int kChains = 1024;
constexpr size_t kSymbolText = 4096; // 4,095 bytes of a symbol's text are kept
constexpr size_t kNameMax = 255;     // bytes of one name in a folder

// These values sit in the high four bits of a byte in the file, so changing one makes existing
// files unreadable. The short kinds hold a value or symbol index from 0 to 15 in the low bits,
// with no number after it.
enum : int {
    kKindLong = 1,
    kKindFloat = 2,
    kKindSymbol = 3,
    kKindShortLong = 5,
    kKindShortSymbol = 7,
    kKindShortDollarSymbol = 9,
    kKindSemicolon = 10,
    kKindComma = 11,
    kKindDollar = 12,
    kKindDollarSymbol = 13,
};

// The writing table: symbols already written, by a checksum of their text.
struct write_record {
    t_symbol *sym;
    write_record *next;
    // The number the reader will give this symbol: its place among the new symbols of the file,
    // from 0.
    long index;
};

struct read_state {
    t_toolfile *file = nullptr;
    bool ended = false;        // a read was made and came to its end
    short binary = 0;
    long count = 0;            // symbols read so far
    t_handle table = nullptr;  // t_symbol * entries
};

struct write_state {
    t_toolfile *file = nullptr;
    binbuf_write_target target;
    long count = 0;
    write_record *chains[kChains] = {};
};

read_state s_read;
write_state s_write;
// Never reset, so each temporary name tried in a run gets a new number.
long s_serial = 0;

const char *sym_name(const t_symbol *s)
{
    return s && s->s_name ? s->s_name : "";
}

// A number of `count` bytes, little-endian: 1 unsigned, 2 and 4 signed.
// False when the file ends inside it.
bool read_number(long count, t_atom_long *out)
{
    *out = 0;
    // A wrong size is posted but does not end the read: the result is 0 and no byte is consumed.
    if (count != 1 && count != 2 && count != 4) {
        object_error(nullptr, "bf_getlong: data size error %d", static_cast<int>(count));
        return true;
    }
    uint32_t v = 0;
    for (long i = 0; i < count; ++i) {
        long c = toolfile_getc(s_read.file);
        if (c < 0)
            return false;
        v |= static_cast<uint32_t>(c) << (8 * i);
    }
    // The bytes FE FF give -2 as a two-byte number, while the single byte FF gives 255.
    // bf_putint32 relies on this when it picks a size.
    if (count == 1)
        *out = v;
    else if (count == 2)
        *out = static_cast<int16_t>(v);
    else
        *out = static_cast<int32_t>(v);
    return true;
}

t_symbol **table_entries()
{
    return reinterpret_cast<t_symbol **>(*s_read.table);
}

bool table_add(t_symbol *s)
{
    // The table starts with 1,024 entries, so a count that is a nonzero multiple of 1,024 means it
    // is full. The 1,025th symbol grows it to 2,048.
    if (s_read.count && s_read.count % kTableSymbols == 0) {
        const t_ptr_size size = static_cast<t_ptr_size>(s_read.count + kTableSymbols) * sizeof(t_symbol *);
        if (sysmem_resizehandle(s_read.table, size))
            return false;
    }
    // The entries are fetched after the resize, which may have moved them.
    table_entries()[s_read.count++] = s;
    return true;
}

// The symbol an index names; a new one's text follows the index. An index
// past the table names its first entry, and ends the read when there is
// none (false, posted).
bool symbol_at(t_atom_long index, t_symbol **out)
{
    if (index < 0)
        index = 0;
    // An index equal to the count announces a new symbol, and its text must be read now, or the
    // next atom would start in the middle of it.
    if (index == s_read.count) {
        t_symbol *s = bf_getsym();
        if (!table_add(s))
            return false;
        *out = s;
        return true;
    }
    if (s_read.count == 0) {
        object_error(nullptr, "bf_getatom: bad symbol index %ld", static_cast<long>(index));
        return false;
    }
    *out = table_entries()[index < s_read.count ? index : 0];
    return true;
}

short at_end(t_atom *a)
{
    // Ending the read frees the table and forgets the file, so further calls of bf_getatom also
    // come here and answer -1.
    bf_endread();
    a->a_type = ATOM_NONE;
    a->a_w.w_long = 0;
    return -1;
}

short symbol_atom(t_atom *a, t_atom_long index, bool dollar)
{
    t_symbol *s = nullptr;
    if (!symbol_at(index, &s))
        return at_end(a);
    a->a_type = dollar ? ATOM_DOLLAR_SYMBOL : ATOM_SYMBOL;
    a->a_w.w_sym = s;
    return 0;
}

short put_byte(long c)
{
    return toolfile_putc(s_write.file, c) ? -1 : 0;
}

short put_bytes(const void *p, long n)
{
    return toolfile_fwrite(s_write.file, static_cast<const char *>(p), n) == n ? 0 : -1;
}

long chain_of(const char *text)
{
    unsigned long s1 = 0, s2 = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
        s1 += *p;
        // Adding up the running sums makes the order of characters count: "ab" gives 97 + 195 =
        // 292, "ba" gives 98 + 195 = 293.
        s2 += s1;
    }
    return static_cast<long>(s2 % kChains);
}

void free_chains()
{
    // Taken by reference, so each head ends as null in the table and a second call finds nothing
    // to free.
    for (write_record *&head : s_write.chains) {
        while (head) {
            write_record *next = head->next;
            sysmem_freeptr(head);
            head = next;
        }
    }
}

// The symbol's index, a new one written with its text after it.
short put_symbol(t_symbol *s, int kind, int shortkind)
{
    const char *text = sym_name(s);
    write_record *&head = s_write.chains[chain_of(text)];
    // Symbols are matched by address; the checksum of the text only picks the chain.
    for (const write_record *r = head; r; r = r->next)
        if (r->sym == s)
            return bf_putint32(kind, shortkind, r->index);
    auto *r = static_cast<write_record *>(sysmem_newptr(sizeof(write_record)));
    if (!r)
        return -1;
    *r = {s, head, s_write.count++};
    // Linked before it is written, so the number stays taken even if writing fails.
    head = r;
    if (bf_putint32(kind, shortkind, r->index))
        return -1;
    // The length includes the ending 0, which is where bf_getsym stops. A third new symbol is
    // written as the byte 72 hex, then its text.
    return put_bytes(text, static_cast<long>(std::strlen(text) + 1));
}

// The longest prefix of at most n bytes that does not cut a UTF-8 sequence.
size_t utf8_prefix(const std::string &s, size_t n)
{
    if (s.size() <= n)
        return s.size();
    // s[n] is the first byte left out. If it continues a sequence, the cut would split a
    // character, so the cut moves back to that character's first byte.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// Writes out what the buffer holds, so that the error state covers every
// byte; 0 or -1.
long flush_toolfile(t_toolfile *tf)
{
    if (tf->t_write && tf->t_pos > tf->t_buffer)
        toolfile_seek(tf, toolfile_length(tf) + static_cast<long>(tf->t_pos - tf->t_buffer));
    return toolfile_error(tf);
}

} // namespace

binbuf_write_target binbuf_target_of(const char *name, short path)
{
    binbuf_write_target t;
    t.folder = path;
    t.name = name;
    // The folder a separated name leads to, as creating the file finds it.
    char file[MAX_PATH_CHARS];
    // If the name has no separators or leads to no folder, the name and folder stay as given.
    if ((path == 0 || path == path_getdefault()) && path_namehasseparators(name, nullptr) &&
        path_frompotentialpathname(name, &t.folder, file) == 0)
        t.name = file;
    const size_t slash = t.name.rfind('/');
    // The folder part keeps its slash and is put back in front of the temporary name, so both
    // files lie in the same folder.
    const std::string dir = slash == std::string::npos ? "" : t.name.substr(0, slash + 1);
    const std::string last = t.name.substr(dir.size());
    do {
        const std::string serial = std::to_string(++s_serial);
        // The last part is shortened so that name and number fit 255 bytes: with number 12, at
        // most 253 bytes of the name are kept. The loop goes on until no file has the name.
        t.temp = dir + last.substr(0, utf8_prefix(last, kNameMax - serial.size())) + serial;
    } while (path_exists(t.folder, t.temp.c_str()));
    return t;
}

t_toolfile *binbuf_create_temp(const binbuf_write_target &t, uint32_t type)
{
    path_setexistingfile(t.name.c_str(), t.folder);
    t_toolfile *tf = toolfile_new(t.temp.c_str(), t.folder, type);
    // Cleared whether or not the file could be made, so that the setting does not reach the next
    // file created.
    path_setexistingfile(nullptr, 0);
    return tf;
}

short binbuf_replace_from_temp(const binbuf_write_target &t, uint32_t type)
{
    short err = path_overwritefile(t.temp.c_str(), t.folder, t.name.c_str(), type);
    // The copy is cut and rewritten in place: the temporary stays until it is complete.
    if (!err)
        path_deletefile(t.temp.c_str(), t.folder);
    // Set on success too, when it clears the last error to 0.
    path_setlasterror(err);
    return err;
}

void bf_endread(void)
{
    if (s_read.table)
        sysmem_freehandle(s_read.table);
    // Remembers that a read took place, also across repeated calls, so that bf_getatom can tell a
    // finished read from one never started. The tool file is not freed here.
    const bool started = s_read.file || s_read.ended;
    s_read = read_state{};
    s_read.ended = started;
}

extern "C" {

t_toolfile *bf_chktype(const char *name, short path, short *newformat)
{
    t_toolfile *tf = name ? toolfile_new(name, path, 0) : nullptr;
    if (!tf) {
        object_error(nullptr, "%s: error %d opening file", name ? name : "", path_lasterror());
        return nullptr;
    }
    char header[4];
    if (toolfile_fread(tf, header, 4) < 4) {
        path_setlasterror(-39); // the end of the file
        object_error(nullptr, "%s: error %d reading file", name, path_lasterror());
        object_free(tf);
        return nullptr;
    }
    // Back to the start, because bf_openfromtoolfile reads the same four bytes again. The caller
    // owns the returned tool file.
    toolfile_seek(tf, 0);
    // Only a fourth byte of 1 answers 0; the header 2, 0, 0, 0 that bf_opentowrite writes answers
    // 1.
    if (newformat)
        *newformat = header[3] != 1;
    return tf;
}

short bf_newformat(const char *name, short path, short *newformat)
{
    t_filehandle f = nullptr;
    if (!name || path_opensysfile(name, path, &f, PATH_READ_PERM)) {
        object_error(nullptr, "%s: error %d opening file", name ? name : "", path_lasterror());
        return 1;
    }
    char header[4];
    t_ptr_uint n = sizeof header;
    const t_zov_err err = sysfile_read(f, &n, header);
    sysfile_close(f);
    // A file shorter than four bytes may be read without an error code; it is then reported as
    // -39, as in bf_chktype.
    if (n < sizeof header) {
        path_setlasterror(static_cast<short>(err ? err : -39));
        object_error(nullptr, "%s: error %d reading file", name, path_lasterror());
        return 1;
    }
    if (newformat)
        *newformat = header[3] != 1;
    return 0;
}

short bf_openfromtoolfile(t_toolfile *tf, short binary)
{
    if (!tf)
        return 1;
    uint32_t header = 0;
    for (int i = 0; i < 4; ++i) {
        long c = toolfile_getc(tf);
        if (c < 0)
            return 1;
        header |= static_cast<uint32_t>(c) << (8 * i);
    }
    if (toolfile_check(tf, static_cast<int32_t>(header)))
        return 1;
    // Made before the previous read is ended, so that a failure here leaves that read as it was.
    t_handle table = sysmem_newhandle(static_cast<t_ptr_size>(kTableSymbols * sizeof(t_symbol *)));
    if (!table)
        return 1;
    bf_endread();
    s_read.file = tf;
    s_read.binary = binary;
    s_read.table = table;
    // Set again at each open: a header of 3 turns it on, any other accepted header turns it off.
    g_zov_no_unlock = header == 3 ? 1 : 0;
    return 0;
}

short bf_getatom(t_atom *a)
{
    // With a null argument the atom is still read, and so skipped.
    t_atom ignored;
    if (!a)
        a = &ignored;
    if (!s_read.file) {
        // Calls after the end stay quiet; the message is for a read that was never started.
        if (!s_read.ended)
            bug("no text yet");
        return at_end(a);
    }
    const long c = toolfile_getc(s_read.file);
    if (c < 0)
        return at_end(a);
    // The byte 72 hex splits into kind 7 and low bits 2: the symbol with index 2.
    const int kind = static_cast<int>(c >> 4);
    const int low = static_cast<int>(c & 15);
    t_atom_long n = 0;
    switch (kind) {
    case kKindLong:
        if (!read_number(low, &n))
            return at_end(a);
        atom_setlong(a, n);
        return 0;
    case kKindFloat: {
        // Another size is posted, yet four bytes are read all the same.
        if (low != 4)
            object_error(nullptr, "unknown floating-point size");
        if (!read_number(4, &n))
            return at_end(a);
        // read_number widened the four bytes with their sign; the cast gives the 32 bits back
        // unchanged. The bytes 00 00 80 3F make 1.0.
        const uint32_t bits = static_cast<uint32_t>(n);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        atom_setfloat(a, f);
        return 0;
    }
    case kKindSymbol:
    case kKindDollarSymbol:
        if (!read_number(low, &n))
            return at_end(a);
        return symbol_atom(a, n, kind == kKindDollarSymbol);
    case kKindShortLong:
        atom_setlong(a, low);
        return 0;
    case kKindShortSymbol:
    case kKindShortDollarSymbol:
        return symbol_atom(a, low, kind == kKindShortDollarSymbol);
    case kKindSemicolon:
    case kKindComma:
        a->a_type = kind == kKindSemicolon ? ATOM_SEMICOLON : ATOM_COMMA;
        a->a_w.w_long = 0;
        return 0;
    case kKindDollar:
        a->a_type = ATOM_DOLLAR;
        a->a_w.w_long = low;
        return 0;
    // The length of an unknown kind cannot be known, so there is no next atom to skip to and the
    // read ends.
    default:
        object_error(nullptr, "bad file byte %d", static_cast<int>(c));
        return at_end(a);
    }
}

t_atom_long bf_getlong(long count)
{
    t_atom_long n = 0;
    // Reads a bare number with no kind byte before it. The answer is 0 as well when no read is
    // open or the file ends inside the number.
    if (s_read.file)
        read_number(count, &n);
    return n;
}

// The text ends at a 0 byte or at the end of the file.
t_symbol *bf_getsym(void)
{
    char text[kSymbolText];
    size_t n = 0;
    for (long c; s_read.file && (c = toolfile_getc(s_read.file)) > 0;)
        if (n < kSymbolText - 1)
            text[n++] = static_cast<char>(c);
    text[n] = '\0';
    return gensym(text);
}

short bf_opentowrite(const char *name, short path, short binary)
{
    if (!binary) {
        bug("bf_opentowrite");
        return 1;
    }
    if (!name || !*name) {
        object_error(nullptr, "%s: error %d creating file", "", -1);
        return 1;
    }
    if (s_write.file)
        bs_quit(-1); // a write left open is dropped, its destination kept
    binbuf_write_target t = binbuf_target_of(name, path);
    t_toolfile *tf = binbuf_create_temp(t, kBinbufBinaryType);
    if (!tf) {
        object_error(nullptr, "%s: error %d creating file", name, path_lasterror());
        return 1;
    }
    s_write.file = tf;
    s_write.target = std::move(t);
    s_write.count = 0;
    // The four bytes that the opening calls read back; the first atom follows them directly.
    static const char header[4] = {2, 0, 0, 0};
    put_bytes(header, 4);
    return 0;
}

short bf_putatom(const t_atom *a)
{
    if (!a || !s_write.file)
        return -1;
    switch (a->a_type) {
    case ATOM_LONG: {
        // This is a warning only: the value is still written, cut to its low 32 bits.
        if (a->a_w.w_long >= (t_atom_long(1) << 31))
            object_warn(nullptr, "bf_putatom: atom contains value too big for binbuf!");
        return bf_putint32(kKindLong, kKindShortLong, a->a_w.w_long);
    }
    case ATOM_FLOAT: {
        const float f = static_cast<float>(a->a_w.w_float);
        if (put_byte(kKindFloat << 4 | 4))
            return -1;
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        // Taken apart by shifts, so the order in the file does not depend on the machine.
        const unsigned char le[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                     static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
        return put_bytes(le, 4);
    }
    case ATOM_SYMBOL:
        return put_symbol(a->a_w.w_sym, kKindSymbol, kKindShortSymbol);
    case ATOM_DOLLAR_SYMBOL:
        return put_symbol(a->a_w.w_sym, kKindDollarSymbol, kKindShortDollarSymbol);
    case ATOM_SEMICOLON:
        return put_byte(kKindSemicolon << 4);
    case ATOM_COMMA:
        return put_byte(kKindComma << 4);
    case ATOM_DOLLAR:
        // Only the low four bits fit, so argument numbers run from 0 to 15.
        return put_byte(kKindDollar << 4 | (a->a_w.w_long & 15));
    default:
        // Nothing is written and 0 is answered, so a caller that stops on errors goes on to the
        // next atom.
        bug("bf_putatom");
        return 0;
    }
}

short bf_putint32(long kind, long shortkind, t_atom_long value)
{
    if (!s_write.file)
        return -1;
    const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(value));
    if (v >= 0 && v <= 15)
        return put_byte(shortkind << 4 | v);
    const uint32_t u = static_cast<uint32_t>(v);
    long count = 4;
    // One byte is read back unsigned, so it serves 16 to 255, while negative numbers take two or
    // four. As a long, 200 is written 11 C8, -1 is 12 FF FF and 300 is 12 2C 01, all hex.
    if (v >= 16 && v <= 255)
        count = 1;
    else if (v >= -32768 && v <= 32767)
        count = 2;
    if (put_byte(kind << 4 | count))
        return -1;
    unsigned char le[4];
    for (long i = 0; i < count; ++i)
        le[i] = static_cast<unsigned char>(u >> (8 * i));
    return put_bytes(le, count);
}

// The tool file goes first, after what it holds is written out: the
// destination is replaced only by a temporary file known to be complete.
short bs_quit(short error)
{
    // Done even when no file is open or the write failed, so the next write starts with empty
    // chains and numbers its symbols from 0 again.
    free_chains();
    const bool open = s_write.file != nullptr;
    if (open) {
        // The flush is made even when an error was passed in, but the caller's error is kept over
        // a new one.
        if (flush_toolfile(s_write.file) && !error)
            error = -1;
        object_free(s_write.file);
    }
    short result = error;
    if (!error && open && s_write.target.temp != s_write.target.name)
        result = binbuf_replace_from_temp(s_write.target, kBinbufBinaryType);
    path_setlasterror(result);
    s_write.file = nullptr;
    s_write.target = binbuf_write_target{};
    s_write.count = 0;
    return result;
}
}
