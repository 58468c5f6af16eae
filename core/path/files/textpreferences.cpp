// Text preference files: small files of messages in the preferences folder,
// read by running them and written from a message buffer.
#include "zov/textpreferences.h"

#include "core/object/interfaces/zovcore_interface.h"
#include "core/path/paths/path_replacefile.h"
#include "core/path/paths/pathobject.h"
#include "zov/binbuf.h"
#include "zov/atom.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Builds preference messages in a buffer, writes the buffer out as text, and reads a preference
// file back by loading it so that its messages run. A writer opens a buffer, adds messages to it
// and closes it, and closing both saves and frees it. Most messages start with the symbol zov; the
// raw form leaves the whole message to the caller.
constexpr int kMaxAtoms = 64;

// The atoms of the format after the given leading ones; then one message.
void add_message(t_binbuf *b, short lead, const t_atom *leading, const char *fmt, va_list args)
{
    t_atom atoms[kMaxAtoms];
    short n = 0;
    for (; n < lead; ++n)
        atoms[n] = leading[n];
    // Each known letter takes one argument, and other characters are skipped without taking any.
    // The leading atoms count towards the limit of 64, so after one leading atom at most 63
    // arguments are used.
    for (const char *c = fmt; c && *c && n < kMaxAtoms; ++c) {
        switch (*c) {
        case 's': atom_setsym(&atoms[n++], va_arg(args, t_symbol *)); break;
        case 'l': atom_setlong(&atoms[n++], va_arg(args, int)); break;
        // A float passed through variable arguments arrives as a double, so it must be fetched as
        // one.
        case 'f': atom_setfloat(&atoms[n++], static_cast<float>(va_arg(args, double))); break;
        case 'o': atom_setobj(&atoms[n++], va_arg(args, void *)); break;
        default: break;
        }
    }
    binbuf_insert(b, nullptr, n, atoms);
}

short fallback(short flag)
{
    return zovcore_get_interface()->textpreferences_default(flag);
}

} // namespace

extern "C" {

// A nonzero mustbezero returns success without reading anything. When the folder or file is not
// found, a nonzero flag hands the result over to the application's default handling, and a zero
// flag returns the error.
short textpreferences_read(const char *filename, short mustbezero, short flag)
{
    if (mustbezero)
        return 0;
    short prefs = 0;
    short err = preferences_path(nullptr, 1, &prefs);
    if (err)
        return flag ? fallback(flag) : err;
    t_fileinfo info;
    if (!filename || path_fileinfo(filename, prefs, &info))
        return flag ? fallback(flag) : -1;
    // Taken before the load so that it can be put back afterwards, which happens only for a
    // negative id.
    short before = path_getdefault();
    zovcore_interface *app = zovcore_get_interface();
    // The earlier setting is kept and restored after the load, so a caller that had already turned
    // it on finds it unchanged.
    long old = app->loader_setdisablesetoldreadatom(1);
    app->primload(filename, prefs);
    app->loader_setdisablesetoldreadatom(old);
    // Running the file may have changed the default folder.
    if (before < 0)
        path_setdefault(before, 0);
    return 0;
}

t_binbuf *textpreferences_open(void)
{
    return binbuf_new();
}

void textpreferences_add(t_binbuf *b, const char *fmt, ...)
{
    t_atom zov;
    atom_setsym(&zov, gensym("zov"));
    va_list args;
    va_start(args, fmt);
    add_message(b, 1, &zov, fmt, args);
    va_end(args);
}

void textpreferences_addraw(t_binbuf *b, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    add_message(b, 0, nullptr, fmt, args);
    va_end(args);
}

// With the format "sl", a symbol and a number, the message has four atoms: zov, setoption, the
// symbol and the number.
void textpreferences_addoption(t_binbuf *b, const char *fmt, ...)
{
    t_atom lead[2];
    atom_setsym(&lead[0], gensym("zov"));
    atom_setsym(&lead[1], gensym("setoption"));
    va_list args;
    va_start(args, fmt);
    add_message(b, 2, lead, fmt, args);
    va_end(args);
}

// The four numbers are stored in the order given. A null selector becomes the empty symbol, so the
// message keeps its six atoms.
void textpreferences_addrect(t_binbuf *b, const char *selector, long a, long c, long d, long e)
{
    t_atom atoms[6];
    atom_setsym(&atoms[0], gensym("zov"));
    atom_setsym(&atoms[1], gensym(selector ? selector : ""));
    atom_setlong(&atoms[2], a);
    atom_setlong(&atoms[3], c);
    atom_setlong(&atoms[4], d);
    atom_setlong(&atoms[5], e);
    binbuf_insert(b, nullptr, 6, atoms);
}

// Written beside the file and renamed into place, so a failed write never
// leaves the preference file empty.
short textpreferences_close(t_binbuf *b, const char *filename, short path)
{
    // The buffer is used up here even when no file name is given, so the caller must not touch it
    // after this call.
    t_handle text = sysmem_newhandle(0);
    long size = 0;
    if (b) {
        binbuf_totext(b, text, &size);
        object_free(b);
    }
    short err = -1;
    if (filename && text)
        err = path_writefile_if_changed(path, filename, *text, static_cast<size_t>(size));
    sysmem_freehandle(text);
    return err;
}

}
