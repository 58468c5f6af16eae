// Message buffers in files: message text, and the old binary patcher format
// read into a buffer or straight to the object its evaluation makes.
#include "core/symbols/text/binbuf.h"
#include "core/symbols/text/binbuf_binary.h"

#include "core/path/files/file_error.h"
#include "patcher/documents/loader_globals.h"
#include "zov/atom.h"
#include "zov/atombuf.h"
#include "zov/charset.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"
#include "zov/table.h"

#include <climits>
#include <cstdint>

namespace {

constexpr t_ptr_size kReadStorage = 4096;
constexpr short kReadBatch = 4096;
constexpr long kFastFirst = 1024; // atoms the fast loaders make room for at once
constexpr long kFastGrowth = 2048;
constexpr t_ptr_uint kTextLimit = INT32_MAX; // bytes of text a buffer takes

// Atoms of a fast load, in a block that grows as they come.
struct atom_block {
    t_atom *atoms = nullptr;
    long count = 0;
    long capacity = 0;

    atom_block() = default;
    atom_block(const atom_block &) = delete;
    atom_block &operator=(const atom_block &) = delete;
    ~atom_block() { sysmem_freeptr(atoms); }

    bool add(const t_atom &a)
    {
        if (count == capacity) {
            const long grown = capacity ? capacity + kFastGrowth : kFastFirst;
            void *p = atoms ? sysmem_resizeptr(atoms, static_cast<t_ptr_size>(grown) * sizeof(t_atom))
                            : sysmem_newptr(static_cast<t_ptr_size>(grown) * sizeof(t_atom));
            if (!p)
                return false;
            atoms = static_cast<t_atom *>(p);
            capacity = grown;
        }
        atoms[count++] = a;
        return true;
    }
};

// Every atom of the read in progress; false when the block cannot grow.
bool read_all(atom_block &out, bool from_macroman)
{
    t_atom a;
    while (bf_getatom(&a) == 0) {
        if (from_macroman && a.a_type == ATOM_SYMBOL)
            a.a_w.w_sym = charset_macromantoutf8_sym(a.a_w.w_sym);
        if (!out.add(a))
            return false;
    }
    return true;
}

// Atoms are gathered in batches: one storage growth a batch, not one an atom.
short read_binary(t_binbuf *x, t_toolfile *tf, const char *name)
{
    if (bf_openfromtoolfile(tf, 1)) {
        object_error(nullptr, "%s: bad magic number", name);
        object_free(tf);
        return -1;
    }
    if (sysmem_handlesize(x->b_storage) < static_cast<t_ptr_size>(kReadStorage))
        sysmem_resizehandle(x->b_storage, kReadStorage);
    t_atom batch[kReadBatch];
    short n = 0;
    bool grew = true;
    for (bool more = true; more && grew;) {
        more = bf_getatom(batch + n) == 0;
        if (more)
            ++n;
        if (n == kReadBatch || (!more && n)) {
            grew = binbuf_insq(x, n, batch, 1, 1) == 0;
            n = 0;
        }
    }
    bf_endread();
    object_free(tf);
    if (!grew) {
        binbuf_clear(x);
        return 1;
    }
    return 0;
}

short read_text(t_binbuf *x, const char *name, short path)
{
    t_filehandle f = nullptr;
    if (short err = path_opensysfile(name, path, &f, PATH_READ_PERM)) {
        object_error(nullptr, "%s: can't load, error %d", name, err);
        return -1;
    }
    t_ptr_uint size = 0;
    sysfile_geteof(f, &size);
    if (size > kTextLimit) {
        object_error(nullptr, "%s: too large for binbuf to handle, truncating", name);
        size = kTextLimit;
    }
    t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(size));
    t_ptr_uint got = size;
    t_zov_err err = h ? sysfile_read(f, &got, *h) : -1;
    sysfile_close(f);
    if (err || got != size) {
        object_error(nullptr, "%s: can't load, error %d", name, static_cast<int>(err ? err : -39));
        sysmem_freehandle(h);
        return -1;
    }
    short result = binbuf_dotext(x, h, static_cast<long>(size), 1);
    sysmem_freehandle(h);
    if (result) {
        object_error(nullptr, "%s: can't load, out of memory", name);
        return -1;
    }
    return 0;
}

short write_binary(t_binbuf *x, const char *name, short path)
{
    if (bf_opentowrite(name, path, 1))
        return 1;
    long ti = 0, vo = 0;
    t_atom a;
    short err = 0;
    while (!err && binbuf_getatom(x, &ti, &vo, &a) == 0)
        err = bf_putatom(&a);
    err = bs_quit(err);
    if (err) {
        object_error(nullptr, "%s: error %d writing file", name, path_lasterror());
        return 1;
    }
    return 0;
}

// The text's carriage returns become the platform's line breaks.
short write_text(t_binbuf *x, const char *name, short path)
{
    t_handle text = sysmem_newhandle(0);
    long size = 0;
    if (!text || binbuf_totext(x, text, &size)) {
        object_error(nullptr, "%s: out of memory before writing file", name);
        sysmem_freehandle(text);
        return 1;
    }
    const binbuf_write_target t = binbuf_target_of(name, path);
    t_toolfile *tf = binbuf_create_temp(t, kBinbufTextType);
    if (!tf) {
        object_error(nullptr, "%s: error %d creating file", name, path_lasterror());
        sysmem_freehandle(text);
        return 1;
    }
    t_zov_err err = sysfile_writetextfile(tf->t_file, text, TEXT_LB_NATIVE);
    sysmem_freehandle(text);
    object_free(tf);
    if (err) {
        object_error(nullptr, "%s: error %d creating file", name, 1);
        return 1;
    }
    return binbuf_replace_from_temp(t, kBinbufTextType) ? 1 : 0;
}

// The state of the read is let go before anything is evaluated: a message
// of the file may load another one.
void *evaluate_fast(atom_block &atoms, long argc, t_atom *argv, bool table_test)
{
    if (table_test) {
        t_handle values = nullptr;
        long count = 0;
        const long found = atombuf_gethandle(atoms.count, atoms.atoms, &values, &count, _sym_table);
        if (found == 0) {
            void *table = tabfromhandle(values, count);
            sysmem_freehandle(values);
            return table;
        }
        if (found < 0)
            return nullptr;
    }
    return aeval(atoms.count, atoms.atoms, argc, argv, nullptr);
}

} // namespace

extern "C" {

short binbuf_read(t_binbuf *x, const char *name, short path, short binary)
{
    if (!binbuf_usable(x) || !name)
        return 1;
    binbuf_clear(x);
    if (!binary)
        return read_text(x, name, path);
    short newformat = 0;
    t_toolfile *tf = bf_chktype(name, path, &newformat);
    if (!tf)
        return 1;
    if (!newformat)
        return binbuf_oldread(x, tf, name);
    return read_binary(x, tf, name);
}

short binbuf_oldread(t_binbuf *, t_toolfile *tf, const char *name)
{
    if (!tf)
        return 1;
    const long expected = toolfile_length(tf);
    toolfile_burp(tf);
    if (!tf->t_handle)
        object_error(nullptr, "%s: can't load, out of memory", name);
    else if (tf->t_readlimit - *tf->t_handle < expected)
        object_error(nullptr, "%s: error reading file", name);
    else
        object_error(nullptr, "%s: can't read old format files", name);
    toolfile_freedata(tf);
    object_free(tf);
    return 1;
}

short binbuf_write(t_binbuf *x, const char *name, short path, short binary)
{
    return binbuf_writefiletype(x, name, path, binary);
}

short binbuf_writefiletype(t_binbuf *x, const char *name, short path, short binary)
{
    if (!binbuf_usable(x) || !name)
        return 1;
    return binary ? write_binary(x, name, path) : write_text(x, name, path);
}

void *bf_fastload(const char *name, short path, short binary, long argc, t_atom *argv)
{
    t_toolfile *tf = name ? toolfile_new(name, path, 0) : nullptr;
    if (!tf) {
        object_error(nullptr, "%s: can't open, error %d", name ? name : "", path_lasterror());
        return nullptr;
    }
    toolfile_burp(tf);
    if (!tf->t_handle) {
        object_error(nullptr, "%s: can't read, out of memory", name);
        object_free(tf);
        return nullptr;
    }
    const char protected_file = g_zov_no_unlock;
    if (bf_openfromtoolfile(tf, binary)) {
        object_error(nullptr, "%s: can't open, bad header.", name);
        toolfile_freedata(tf);
        object_free(tf);
        return nullptr;
    }
    // Only a protected header sets the flag here; an ordinary one leaves it.
    if (tf->t_header != 3)
        g_zov_no_unlock = protected_file;
    atom_block atoms;
    const bool complete = read_all(atoms, true);
    bf_endread();
    toolfile_freedata(tf);
    object_free(tf);
    if (!complete) {
        object_error(nullptr, "%s: can't read, out of memory", name);
        return nullptr;
    }
    return evaluate_fast(atoms, argc, argv, true);
}

void *bf_singlefast(t_handle h, long length, long argc, t_atom *argv)
{
    if (!h)
        return nullptr;
    const long held = static_cast<long>(sysmem_handlesize(h));
    t_toolfile *tf = toolfile_fromhandle(h, length < 0 ? 0 : length < held ? length : held);
    if (!tf)
        return nullptr;
    if (bf_openfromtoolfile(tf, 1)) {
        object_free(tf);
        return nullptr;
    }
    g_zov_no_unlock = 1;
    atom_block atoms;
    const bool complete = read_all(atoms, false);
    bf_endread();
    object_free(tf); // the handle stays the caller's
    void *result = complete ? evaluate_fast(atoms, argc, argv, false) : nullptr;
    g_zov_no_unlock = 0;
    return result;
}
}
