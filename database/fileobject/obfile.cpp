// "obfile": an open file for code outside the patcher model, made by class
// name with a file name and an access mode. It reads and writes bytes,
// characters, strings, lines, text, 16- and 32-bit integers and 32- and
// 64-bit floats at its position, in a chosen byte order and line-break
// style, and runs the open and save dialogs to choose its file. Reads are
// bounded by what is left of the file, so no count asks for more memory
// than the file holds.
#include "database/fileobject/obfile.h"

#include "core/object/interfaces/dialog_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/locatefile.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/fileformat.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

struct t_obfile {
    t_object ob;
    void *obex;
    t_symbol *filename;
    short path;
    t_filetypelist typelist;
    t_symbol *filetype;
    t_symbol *byteorder;
    t_symbol *linebreak;
    t_symbol *access;
    int32_t isopen;
    t_filehandle handle;
};

t_class *s_class = nullptr;
t_symbol *s_bytes[256];
t_symbol *s_read, *s_write, *s_readwrite, *s_big, *s_little, *s_native, *s_dos, *s_mac, *s_unix;

constexpr size_t k_name_size = 2048;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

bool big(const t_obfile *x)
{
    return x->byteorder == s_big;
}

t_ptr_uint left_in_file(t_obfile *x)
{
    t_ptr_uint pos = 0, eof = 0;
    if (sysfile_getpos(x->handle, &pos) != 0 || sysfile_geteof(x->handle, &eof) != 0 || eof < pos)
        return 0;
    return eof - pos;
}

// Up to count values of the width, never more than the file has left (a
// trailing part of a value is read and dropped).
bool read_values(t_obfile *x, long ac, t_atom *av, size_t width, std::vector<unsigned char> &bytes)
{
    if (ac < 1 || !av || !x->isopen)
        return false;
    const t_atom_long count = atom_getlong(av);
    if (count <= 0)
        return false;
    const t_ptr_uint left = left_in_file(x);
    t_ptr_uint want = static_cast<t_ptr_uint>(count) > left / width ? left : static_cast<t_ptr_uint>(count) * width;
    if (!want)
        return false;
    bytes.resize(want);
    if (sysfile_read(x->handle, &want, bytes.data()) != 0 && !want)
        return false;
    bytes.resize(want - want % width);
    return !bytes.empty();
}

// A value of the width from its bytes in that order (the host is little-endian).
template <size_t Width>
uint64_t take(const unsigned char *p, bool bigendian)
{
    if constexpr (Width == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return bigendian ? __builtin_bswap16(v) : v;
    } else if constexpr (Width == 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return bigendian ? __builtin_bswap32(v) : v;
    } else {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return bigendian ? __builtin_bswap64(v) : v;
    }
}

void put(std::vector<unsigned char> &out, uint64_t v, size_t width, bool bigendian)
{
    for (size_t i = 0; i < width; ++i) {
        const size_t shift = 8 * (bigendian ? width - 1 - i : i);
        out.push_back(static_cast<unsigned char>(v >> shift));
    }
}

void result_array(t_atom *rv, std::vector<t_atom> &values)
{
    if (rv && !values.empty())
        atom_setobj(rv, atomarray_new(static_cast<long>(values.size()), values.data()));
}

long write_buffer(t_obfile *x, const std::vector<unsigned char> &bytes)
{
    t_ptr_uint n = bytes.size();
    if (!n)
        return 0;
    sysfile_write(x->handle, &n, bytes.data());
    return static_cast<long>(n);
}

const char *text_of(const t_atom *a)
{
    if (a->a_type == ATOM_SYMBOL)
        return atom_getsym(a)->s_name;
    if (a->a_type == ATOM_OBJECT && atom_getobj(a) && object_classname(atom_getobj(a)) == sym("string"))
        return string_getptr(reinterpret_cast<t_string *>(atom_getobj(a)));
    return nullptr;
}

uint32_t type_code(t_symbol *type)
{
    if (!type || !type->s_name[0] || type->s_name[0] == '.')
        return 0;
    uint32_t code = 0;
    fileformat_cstrtofiletype(type->s_name, &code);
    return code;
}

void obfile_close(t_obfile *x)
{
    if (x->isopen && x->handle)
        sysfile_close(x->handle);
    x->isopen = 0;
    x->handle = nullptr;
}

long obfile_doopen(t_obfile *x)
{
    obfile_close(x);
    if (!x->filename || !x->filename->s_name[0])
        return 0;
    // Names are handled in 2,048 bytes: a longer one is refused, not cut.
    if (std::strlen(x->filename->s_name) >= k_name_size)
        return -1;
    char name[k_name_size];
    std::snprintf(name, sizeof name, "%s", x->filename->s_name);
    short folder = x->path;
    bool create = false;
    t_symbol *found_type = nullptr;
    t_symbol *access = x->access;
    if (folder) {
        create = access != s_read && !path_exists(folder, name);
    } else {
        t_filetype entry {};
        if (path_locatefile_filetypelist(name, &folder, &entry, &x->typelist) == 0) {
            found_type = filetype_getsym(&entry);
        } else {
            if (access == s_read)
                return -1;
            create = true;
            // The search may have written over the name.
            std::snprintf(name, sizeof name, "%s", x->filename->s_name);
            char file[k_name_size] = "";
            short at = 0;
            if (path_frompotentialpathname(x->filename->s_name, &at, file) == 0 && at && file[0]) {
                folder = at;
                std::snprintf(name, sizeof name, "%s", file);
            } else {
                char check[k_name_size];
                folder = path_getdefault();
                if (path_topotentialname(folder, name, check, 0) != 0)
                    return -1;
            }
        }
        if (folder > 0)
            access = s_read; // a collective's file
    }
    t_filehandle f = nullptr;
    short err = 0;
    if (create && access != s_read)
        err = path_createsysfile(name, folder, type_code(x->filetype), &f);
    else if (access == s_read)
        err = path_opensysfile(name, folder, &f, PATH_READ_PERM);
    else if (access == s_write)
        err = path_opensysfile(name, folder, &f, PATH_WRITE_PERM);
    else
        err = path_opensysfile(name, folder, &f, PATH_READ_PERM | PATH_WRITE_PERM);
    if (err || !f)
        return -1;
    x->handle = f;
    x->isopen = 1;
    if (found_type)
        x->filetype = found_type;
    x->filename = sym(name);
    x->path = folder;
    return 0;
}

void obfile_open(t_obfile *x, t_symbol *, long, t_atom *)
{
    obfile_doopen(x);
}

// Writers: the result counts bytes, or values for the typed ones.
t_zov_err obfile_writebytes(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    long n = 0;
    if (x->isopen) {
        std::vector<unsigned char> out;
        for (long i = 0; i < ac; ++i)
            out.push_back(static_cast<unsigned char>(atom_getlong(av + i)));
        n = write_buffer(x, out);
    }
    atom_setlong(rv, n);
    return 0;
}

t_zov_err obfile_writechars(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    long n = 0;
    if (x->isopen) {
        std::vector<unsigned char> out;
        for (long i = 0; i < ac; ++i) {
            const char *t = text_of(av + i);
            out.push_back(t ? static_cast<unsigned char>(t[0]) : 0);
        }
        n = write_buffer(x, out);
    }
    atom_setlong(rv, n);
    return 0;
}

t_zov_err obfile_writestring(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    long n = 0;
    if (x->isopen && ac > 0) {
        const char *t = text_of(av);
        if (t)
            n = write_buffer(x, std::vector<unsigned char>(t, t + std::strlen(t)));
    }
    atom_setlong(rv, n);
    return 0;
}

template <size_t Width, typename Make>
t_zov_err write_typed(t_obfile *x, long ac, t_atom *av, t_atom *rv, Make make)
{
    long n = 0;
    if (x->isopen) {
        std::vector<unsigned char> out;
        out.reserve(static_cast<size_t>(ac) * Width);
        for (long i = 0; i < ac; ++i)
            put(out, make(av + i), Width, big(x));
        n = write_buffer(x, out) / static_cast<long>(Width);
    }
    atom_setlong(rv, n);
    return 0;
}

t_zov_err obfile_writeint16(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    return write_typed<2>(x, ac, av, rv, [](t_atom *a) { return uint64_t(uint16_t(atom_getlong(a))); });
}

t_zov_err obfile_writeint32(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    return write_typed<4>(x, ac, av, rv, [](t_atom *a) { return uint64_t(uint32_t(atom_getlong(a))); });
}

t_zov_err obfile_writefloat32(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    return write_typed<4>(x, ac, av, rv, [](t_atom *a) {
        const float f = static_cast<float>(atom_getfloat(a));
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return uint64_t(bits);
    });
}

t_zov_err obfile_writefloat64(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    return write_typed<8>(x, ac, av, rv, [](t_atom *a) {
        const double d = atom_getfloat(a);
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        return bits;
    });
}

t_zov_err obfile_writeline(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    long n = 0;
    if (x->isopen) {
        const char *t = ac > 0 ? text_of(av) : nullptr;
        if (t && *t)
            n = write_buffer(x, std::vector<unsigned char>(t, t + std::strlen(t)));
        static const std::vector<unsigned char> dos {13, 10}, mac {13}, unix_break {10};
        write_buffer(x, x->linebreak == s_dos ? dos : x->linebreak == s_mac ? mac : unix_break);
    }
    atom_setlong(rv, n);
    return 0;
}

// Readers leave the result alone when nothing was read.
t_zov_err obfile_readbytes(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    std::vector<unsigned char> bytes;
    if (!read_values(x, ac, av, 1, bytes))
        return 0;
    std::vector<t_atom> values(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        atom_setlong(&values[i], bytes[i]);
    result_array(rv, values);
    return 0;
}

t_zov_err obfile_readchars(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    std::vector<unsigned char> bytes;
    if (!read_values(x, ac, av, 1, bytes))
        return 0;
    std::vector<t_atom> values(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        atom_setsym(&values[i], s_bytes[bytes[i]]);
    result_array(rv, values);
    return 0;
}

t_zov_err obfile_readstring(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    std::vector<unsigned char> bytes;
    if (!read_values(x, ac, av, 1, bytes))
        return 0;
    bytes.push_back(0);
    if (rv)
        atom_setsym(rv, sym(reinterpret_cast<const char *>(bytes.data())));
    return 0;
}

// The scratch of a thread's reads keeps its size between calls: large reads
// would otherwise map fresh pages every time.
struct read_scratch {
    std::vector<unsigned char> bytes;
    std::vector<t_atom> values;
};

read_scratch &scratch()
{
    thread_local read_scratch s;
    return s;
}

template <size_t Width, typename Set>
t_zov_err read_typed(t_obfile *x, long ac, t_atom *av, t_atom *rv, Set set)
{
    std::vector<unsigned char> &bytes = scratch().bytes;
    if (!read_values(x, ac, av, Width, bytes))
        return 0;
    const size_t n = bytes.size() / Width;
    std::vector<t_atom> &values = scratch().values;
    values.resize(n);
    const bool b = big(x);
    const unsigned char *from = bytes.data();
    t_atom *to = values.data();
    for (size_t i = 0; i < n; ++i)
        set(to + i, take<Width>(from + i * Width, b));
    result_array(rv, values);
    return 0;
}

t_zov_err obfile_readint16(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    return read_typed<2>(x, ac, av, rv, [](t_atom *a, uint64_t v) { atom_setlong(a, int16_t(uint16_t(v))); });
}

t_zov_err obfile_readint32(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    return read_typed<4>(x, ac, av, rv, [](t_atom *a, uint64_t v) { atom_setlong(a, int32_t(uint32_t(v))); });
}

t_zov_err obfile_readfloat32(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    return read_typed<4>(x, ac, av, rv, [](t_atom *a, uint64_t v) {
        const uint32_t bits = uint32_t(v);
        float f;
        std::memcpy(&f, &bits, 4);
        atom_setfloat(a, f);
    });
}

t_zov_err obfile_readfloat64(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    return read_typed<8>(x, ac, av, rv, [](t_atom *a, uint64_t v) {
        double d;
        std::memcpy(&d, &v, 8);
        atom_setfloat(a, d);
    });
}

// A carriage return and a line feed after it are one line break.
t_zov_err obfile_readline(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (rv) {
        atom_setlong(rv, 0);
        rv->a_type = ATOM_NONE;
    }
    const t_atom_long max = ac > 0 ? atom_getlong(av) : 512;
    if (max <= 0 || !x->isopen)
        return 0;
    t_ptr_uint want = std::min<t_ptr_uint>(static_cast<t_ptr_uint>(max), left_in_file(x));
    if (!want)
        return 0;
    std::vector<char> buf(want + 2, 0);
    if (sysfile_read(x->handle, &want, buf.data()) != 0 && !want)
        return 0;
    buf[want] = 0;
    size_t end = want, next = want;
    for (size_t i = 0; i < want; ++i) {
        if (buf[i] == '\r') {
            end = i;
            next = i + 1 < want && buf[i + 1] == '\n' ? i + 2 : i + 1;
            break;
        }
        if (buf[i] == '\n') {
            end = i;
            next = i + 1;
            break;
        }
    }
    if (next < want)
        sysfile_setpos(x->handle, SYSFILE_FROMMARK, -static_cast<t_ptr_int>(want - next));
    buf[end] = 0;
    if (rv && want)
        atom_setsym(rv, sym(buf.data()));
    return 0;
}

t_zov_err obfile_readtext(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (!x->isopen)
        return -1;
    const long flags = ac > 0 ? static_cast<long>(atom_getlong(av)) | 512 : 513;
    t_handle h = sysmem_newhandle(0);
    if (!h)
        return -1;
    sysfile_readtextfile(x->handle, h, 0, flags);
    const t_ptr_size size = sysmem_handlesize(h);
    std::string text(*h, ::strnlen(*h, size));
    sysmem_freehandle(h);
    if (rv)
        atom_setobj(rv, string_new(text.c_str()));
    return 0;
}

void dialog_types(t_obfile *x, std::vector<uint32_t> &types)
{
    for (int64_t i = 0; i < x->typelist.ftl_count; ++i)
        if (x->typelist.ftl_entries[i].ft_kind == FILETYPE_KIND_TYPE)
            types.push_back(x->typelist.ftl_entries[i].ft_u.ft_type);
}

void cancelled(t_obfile *x, t_atom *rv)
{
    x->filetype = sym("");
    x->filename = sym("");
    x->path = 0;
    if (rv)
        atom_setobj(rv, nullptr);
}

// Opens the file a dialog chose; a file open only the other way round is
// then opened both ways.
void open_chosen(t_obfile *x, const char *name, short path, uint32_t type, t_symbol *other_way, t_atom *rv)
{
    t_symbol *chosen = nullptr;
    fileformat_filetypetosym(type, &chosen);
    x->filetype = chosen ? chosen : sym("");
    x->filename = sym(name);
    x->path = path;
    if (rv)
        atom_setsym(rv, x->filename);
    if (x->access == other_way)
        x->access = s_readwrite;
    obfile_doopen(x);
}

// A folder path name given to a dialog message: the folder's id, or 0 when
// the argument is missing, empty or names no folder.
short named_folder(long ac, t_atom *av)
{
    if (ac < 1 || atom_gettype(av) != ATOM_SYMBOL || !atom_getsym(av)->s_name[0])
        return 0;
    short folder = 0;
    char leaf[k_name_size] = "";
    if (path_frompathname(atom_getsym(av)->s_name, &folder, leaf) != 0 || leaf[0])
        return 0;
    return folder;
}

t_zov_err obfile_opendialog(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    obfile_close(x);
    if (const short folder = named_folder(ac, av))
        interface_opendialog_pathset(folder);
    std::vector<uint32_t> types;
    dialog_types(x, types);
    char name[k_name_size] = "";
    short path = 0;
    uint32_t type = 0;
    if (interface_open_dialog(name, &path, &type, types.data(), static_cast<short>(types.size())) != 0) {
        cancelled(x, rv);
        return 0;
    }
    open_chosen(x, name, path, type, s_write, rv);
    return 0;
}

t_zov_err obfile_savedialog(t_obfile *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    obfile_close(x);
    if (const short folder = named_folder(ac, av))
        interface_saveasdialog_pathset(folder);
    char name[k_name_size] = "";
    if (ac > 1 && atom_gettype(av + 1) == ATOM_SYMBOL)
        std::snprintf(name, sizeof name, "%s", atom_getsym(av + 1)->s_name);
    uint32_t type = 0x3f3f3f3f; // '????'
    if (ac > 2 && atom_gettype(av + 2) == ATOM_SYMBOL && atom_getsym(av + 2)->s_name[0])
        fileformat_cstrtofiletype(atom_getsym(av + 2)->s_name, &type);
    interface_saveas_setselectedtype(type);
    std::vector<uint32_t> types;
    dialog_types(x, types);
    short path = 0;
    if (interface_saveasdialog_extended(name, &path, &type, types.data(), static_cast<short>(types.size())) != 0 ||
        !path) {
        cancelled(x, rv);
        return 0;
    }
    open_chosen(x, name, path, type, s_read, rv);
    return 0;
}

// Attributes: one value into the caller's atom, or a new one.
t_zov_err get_one(long *ac, t_atom **av, const t_atom &value)
{
    if (!ac || !av)
        return -1;
    if (!*ac || !*av) {
        *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
        if (!*av)
            return -4;
    }
    *ac = 1;
    **av = value;
    return 0;
}

t_zov_err get_long(long *ac, t_atom **av, t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return get_one(ac, av, a);
}

t_zov_err get_sym(long *ac, t_atom **av, t_symbol *s)
{
    t_atom a;
    atom_setsym(&a, s);
    return get_one(ac, av, a);
}

t_zov_err position_get(t_obfile *x, t_object *, long *ac, t_atom **av)
{
    t_ptr_uint pos = 0;
    if (x->isopen)
        sysfile_getpos(x->handle, &pos);
    return get_long(ac, av, static_cast<t_atom_long>(pos));
}

t_zov_err position_set(t_obfile *x, t_object *, long ac, t_atom *av)
{
    if (x->isopen && ac > 0)
        sysfile_setpos(x->handle, SYSFILE_FROMSTART, static_cast<t_ptr_int>(atom_getlong(av)));
    return 0;
}

t_zov_err eof_get(t_obfile *x, t_object *, long *ac, t_atom **av)
{
    t_ptr_uint eof = 0;
    if (x->isopen)
        sysfile_geteof(x->handle, &eof);
    return get_long(ac, av, static_cast<t_atom_long>(eof));
}

t_zov_err eof_set(t_obfile *x, t_object *, long ac, t_atom *av)
{
    if (x->isopen && ac > 0 && atom_getlong(av) >= 0)
        sysfile_seteof(x->handle, static_cast<t_ptr_uint>(atom_getlong(av)));
    return 0;
}

t_zov_err foldername_get(t_obfile *x, t_object *, long *ac, t_atom **av)
{
    char name[k_name_size] = "";
    if (x->path)
        path_topathname(x->path, "", name);
    return get_sym(ac, av, sym(name));
}

t_zov_err isopen_get(t_obfile *x, t_object *, long *ac, t_atom **av)
{
    return get_long(ac, av, x->isopen);
}

t_symbol *reduce(t_symbol *s, std::initializer_list<t_symbol *> taken, t_symbol *otherwise)
{
    for (t_symbol *t : taken)
        if (s == t)
            return s;
    return otherwise;
}

t_symbol *first_sym(long ac, t_atom *av)
{
    return ac > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : nullptr;
}

t_zov_err access_set(t_obfile *x, t_object *, long ac, t_atom *av)
{
    x->access = reduce(first_sym(ac, av), {s_write, s_readwrite}, s_read);
    return 0;
}

t_zov_err byteorder_set(t_obfile *x, t_object *, long ac, t_atom *av)
{
    x->byteorder = reduce(first_sym(ac, av), {s_big, s_little}, s_native);
    return 0;
}

t_zov_err linebreak_set(t_obfile *x, t_object *, long ac, t_atom *av)
{
    x->linebreak = reduce(first_sym(ac, av), {s_dos, s_mac, s_unix}, s_native);
    return 0;
}

t_zov_err typelist_get(t_obfile *x, t_object *, long *ac, t_atom **av)
{
    if (!ac || !av)
        return -1;
    const long n = static_cast<long>(x->typelist.ftl_count);
    if (!*ac || !*av || *ac < n) {
        *av = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(std::max<long>(n, 1)) * sizeof(t_atom)));
        if (!*av)
            return -4;
    }
    for (long i = 0; i < n; ++i)
        atom_setsym(*av + i, filetype_getsym(&x->typelist.ftl_entries[i]));
    *ac = n;
    return 0;
}

void set_typelist(t_obfile *x, long ac, t_atom *av)
{
    x->typelist.ftl_count = 0;
    for (long i = 0; i < ac && x->typelist.ftl_count < FILETYPELIST_MAX; ++i)
        if (atom_gettype(av + i) == ATOM_SYMBOL &&
            filetype_setsym(&x->typelist.ftl_entries[x->typelist.ftl_count], atom_getsym(av + i)))
            ++x->typelist.ftl_count;
}

t_zov_err typelist_set(t_obfile *x, t_object *, long ac, t_atom *av)
{
    set_typelist(x, ac, av);
    return 0;
}

void *obfile_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_obfile *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->filename = sym("");
    x->path = 0;
    x->typelist.ftl_count = 0;
    x->filetype = sym("");
    x->byteorder = s_native;
    x->linebreak = s_native;
    x->access = s_read;
    x->isopen = 0;
    x->handle = nullptr;
    if (ac > 0 && atom_gettype(av) == ATOM_SYMBOL)
        x->filename = atom_getsym(av);
    // The constructor's access is taken as given.
    if (ac > 1 && atom_gettype(av + 1) == ATOM_SYMBOL)
        x->access = atom_getsym(av + 1);
    if (ac > 2) {
        set_typelist(x, ac - 2, av + 2);
        if (x->typelist.ftl_count)
            x->filetype = filetype_getsym(&x->typelist.ftl_entries[0]);
    }
    obfile_doopen(x);
    return x;
}

void obfile_free(t_obfile *x)
{
    obfile_close(x);
}

} // namespace

extern "C" {

void obfile_init(void)
{
    if (s_class)
        return;
    s_bytes[0] = sym("");
    for (int i = 1; i < 256; ++i) {
        const char text[2] = {static_cast<char>(i), 0};
        s_bytes[i] = sym(text);
    }
    s_read = sym("read");
    s_write = sym("write");
    s_readwrite = sym("readwrite");
    s_big = sym("big");
    s_little = sym("little");
    s_native = sym("native");
    s_dos = sym("dos");
    s_mac = sym("mac");
    s_unix = sym("unix");
    t_class *c = class_new("obfile", fn_cast<method>(obfile_new), fn_cast<method>(obfile_free), sizeof(t_obfile),
                           nullptr, ATOM_VARARGS, 0);
    class_obexoffset_set(c, offsetof(t_obfile, obex));
    auto get = [](auto fn) { return fn_cast<method>(fn); };
    class_addattr(c, attr_offset_new("filename", _sym_symbol, 0, nullptr, nullptr, offsetof(t_obfile, filename)));
    class_addattr(c, attribute_new("foldername", _sym_symbol, ATTR_FLAG_NO_SET, get(foldername_get), nullptr));
    class_addattr(c, attribute_new("position", _sym_long, 0, get(position_get), get(position_set)));
    class_addattr(c, attribute_new("eof", _sym_long, 0, get(eof_get), get(eof_set)));
    class_addattr(c, attribute_new("isopen", _sym_long, ATTR_FLAG_NO_SET, get(isopen_get), nullptr));
    class_addattr(c, attr_offset_new("access", _sym_symbol, 0, nullptr, get(access_set), offsetof(t_obfile, access)));
    class_addattr(c, attr_offset_new("byteorder", _sym_symbol, 0, nullptr, get(byteorder_set),
                                     offsetof(t_obfile, byteorder)));
    class_addattr(c, attr_offset_new("linebreak", _sym_symbol, 0, nullptr, get(linebreak_set),
                                     offsetof(t_obfile, linebreak)));
    class_addattr(c, attr_offset_new("filetype", _sym_symbol, 0, nullptr, nullptr, offsetof(t_obfile, filetype)));
    class_addattr(c, attribute_new("typelist", _sym_symbol, 0, get(typelist_get), get(typelist_set)));
    class_attr_addattr_parse(c, sym("typelist"), "forcearray", _sym_long, 0, "1");
    class_addmethod(c, fn_cast<method>(obfile_open), "open", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(obfile_close), "close", 0);
    struct row {
        const char *name;
        method fn;
    };
    const row rows[] = {
        {"writebytes", fn_cast<method>(obfile_writebytes)},   {"readbytes", fn_cast<method>(obfile_readbytes)},
        {"writechars", fn_cast<method>(obfile_writechars)},   {"readchars", fn_cast<method>(obfile_readchars)},
        {"writestring", fn_cast<method>(obfile_writestring)}, {"readstring", fn_cast<method>(obfile_readstring)},
        {"writeint16", fn_cast<method>(obfile_writeint16)},   {"readint16", fn_cast<method>(obfile_readint16)},
        {"writeint32", fn_cast<method>(obfile_writeint32)},   {"readint32", fn_cast<method>(obfile_readint32)},
        {"writefloat32", fn_cast<method>(obfile_writefloat32)}, {"readfloat32", fn_cast<method>(obfile_readfloat32)},
        {"writefloat64", fn_cast<method>(obfile_writefloat64)}, {"readfloat64", fn_cast<method>(obfile_readfloat64)},
        {"writeline", fn_cast<method>(obfile_writeline)},     {"readline", fn_cast<method>(obfile_readline)},
        {"readtext", fn_cast<method>(obfile_readtext)},       {"opendialog", fn_cast<method>(obfile_opendialog)},
        {"savedialog", fn_cast<method>(obfile_savedialog)},
    };
    for (const row &r : rows)
        class_addmethod(c, r.fn, r.name, ATOM_VARARGS_RESULT, 0);
    class_register(sym("nobox"), c);
    s_class = c;
}

}
