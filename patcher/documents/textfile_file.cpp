// Text documents and their files: reading, locating by name along the
// search path, writing the text back, and watching the file.
#include "patcher/documents/textfile_internal.h"

#include "core/object/interfaces/dialog_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "core/path/files/locatefile.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Reads a text document's file into its record, finds the file by name, writes the text back and
// rereads on a change. textfile_read settles name and folder, stores them in the record and calls
// textfile_readagain; the watcher's message enters there too, so both roads replace the text
// through textfile_readfile. After a good read textfile_readagain starts the watcher when
// autowatch is set. A template skips that step and calls textfile_readfile directly.
constexpr long kDialogKey = 0x54464f44; // 'TFOD'

using extensions_hook = void (*)(t_object *owner, t_object *doc, long *count, const char ***suffixes);

// Strips a copy and compares it with the name: a difference means there was a suffix to take off.
// A name too long for the buffer is cut and so counts as having one.
bool ends_with_text_suffix(const char *name)
{
    char stripped[MAX_PATH_CHARS];
    std::snprintf(stripped, sizeof stripped, "%s", name);
    fileformat_stripsuffixnosub(stripped, &TEXTFILE_TYPE_TEXT, 1, 0);
    return std::strcmp(stripped, name) != 0;
}

// The first of the owner's suffixes that, added to the name, names a file.
bool locate_with_suffix(const t_textfile *x, const char *name, char *found, short *path)
{
    method m = textfile_hook(x, "textfile_extensions");
    if (!m || ends_with_text_suffix(name))
        return false;
    // Both start out empty, so a hook that sets neither of them leaves the loop without a pass.
    long count = 0;
    const char **suffixes = nullptr;
    fn_cast<extensions_hook>(m)(x->owner, const_cast<t_object *>(&x->ob), &count, &suffixes);
    for (long i = 0; suffixes && i < count; ++i) {
        char candidate[MAX_PATH_CHARS];
        // snprintf returns the length it wanted, so a result of the buffer size or more means the
        // candidate was cut. It is skipped, since a cut name could match a different file.
        if (!suffixes[i] ||
            std::snprintf(candidate, sizeof candidate, "%s%s", name, suffixes[i]) >= static_cast<int>(sizeof candidate))
            continue;
        uint32_t type = 0;
        if (locatefile_extended(candidate, path, &type, nullptr, 0) == 0) {
            std::snprintf(found, MAX_PATH_CHARS, "%s", candidate);
            return true;
        }
    }
    return false;
}

// "filechanged" from the watcher, with the file's name: the file is read
// again and an open editor shown the new text when it differs. A document
// whose text is empty still takes what was written to its file.
void textfile_filechanged(t_textfile *x, const char *name, short)
{
    if (!x->autowatch || !name || !*name)
        return;
    // The name only gates the call: what is read is the file held in the record.
    if (!x->createdtemp)
        textfile_markpatcherdirty(x);
    textfile_readagain(&x->ob);
    if (!x->editor)
        return;
    // The editor hands over an allocated copy, which is freed below. A file rewritten with the
    // same text sends no "settext".
    char *shown = nullptr;
    object_method(x->editor, gensym("gettext"), &shown);
    const char *now = textfile_gettext(&x->ob);
    if (std::strcmp(shown ? shown : "", now ? now : "") != 0)
        object_method(x->editor, gensym("settext"), now ? now : "", gensym("utf-8"));
    sysmem_freeptr(shown);
}

}

void textfile_addfilemethods(t_class *c)
{
    class_addmethod(c, fn_cast<method>(textfile_filechanged), "filechanged", ATOM_PRIVATE, 0);
}

extern "C" {

long textfile_read(t_object *o, t_symbol *filename, long argc, t_atom *argv)
{
    t_textfile *x = textfile_record(o);
    short path = 0;
    // A number in the first argument wins. Otherwise the stored folder is reused when the symbol
    // is the record's own; symbols are unique, so comparing pointers compares names. A path still
    // 0 means the file has to be searched for.
    if (argc > 0 && argv && atom_gettype(argv) == ATOM_LONG)
        path = static_cast<short>(atom_getlong(argv));
    else if (filename && filename == x->filename)
        path = x->path;
    char name[MAX_PATH_CHARS] = "";
    if (textfile_isnofile(filename)) {
        uint32_t type = 0;
        interface_dialog_setkey(kDialogKey);
        if (interface_open_dialog(name, &path, &type, &TEXTFILE_TYPE_TEXT, 1))
            return -1;
    } else {
        std::snprintf(name, sizeof name, "%s", filename->s_name);
    }
    if (!path && textfile_locatefile(o, name, &path)) {
        if (!x->embed) {
            object_error(x->owner, "can't find file %s", filename ? filename->s_name : "<unknown>");
            return -1;
        }
        if (!textfile_embedisexplicit(o)) {
            x->embed = 1;
            textfile_announceembed(x);
        }
        // With embed on, a missing file is no error as long as the document holds text: that text
        // stays and the owner is told as after a read. Filename and path keep their old values.
        if (!textfile_hastext(x))
            return -1;
        textfile_didread(x);
        return 0;
    }
    if (!textfile_tempmode(x)) {
        x->embed = 0;
        textfile_announceembed(x);
    }
    // The name may have gained a suffix in the search. If "a" was found as "a.txt", a later read
    // of "a" searches again, while "a.txt" reuses the stored path.
    x->filename = gensym(name);
    x->path = path;
    return textfile_readagain(o) ? -1 : 0;
}

long textfile_readagain(t_object *o)
{
    t_textfile *x = textfile_record(o);
    if (!textfile_hasfile(x) || !x->path)
        return -1;
    long err;
    {
        // The inner block ends the owner's context before the watcher is started.
        textfile_ownercontext context(x);
        err = textfile_readfile(o, x->filename->s_name, x->path);
    }
    if (err == 0 && x->autowatch)
        textfile_startwatcher(x);
    return err;
}

long textfile_readfile(t_object *o, const char *filename, short path)
{
    t_textfile *x = textfile_record(o);
    if (!filename)
        return -1;
    t_filehandle fh = nullptr;
    if (path_opensysfile(filename, path, &fh, PATH_READ_PERM)) {
        // In temp mode a file that can't be opened is created empty. The text stays as it was and
        // "textfile_didread" is not called.
        if (textfile_tempmode(x) && path_createsysfile(filename, path, TEXTFILE_TYPE_TEXT, &fh) == 0) {
            sysfile_close(fh);
            return 0;
        }
        object_error(x->owner, "error reading %s\n", filename);
        return -1;
    }
    t_handle h = sysmem_newhandle(0);
    long err = h ? sysfile_readtextfile(fh, h, 0, TEXT_LB_NATIVE | TEXT_NULL_TERMINATE) : -1;
    if (err == 0) {
        // Up to the first zero byte; an empty file gives the empty string.
        t_ptr_size n = sysmem_handlesize(h);
        std::string text(n ? *h : "", n ? strnlen(*h, n) : 0);
        // The copy is made before the old text is freed, so running out of memory keeps the old
        // text.
        if (t_handle copy = textfile_texthandle(text.c_str())) {
            sysmem_freehandle(x->text);
            x->text = copy;
        }
    }
    sysmem_freehandle(h);
    sysfile_close(fh);
    if (err)
        return err;
    // A 3 from the owner's hook turns the read into a failure, though the new text is already in
    // place. Other results count as success.
    if (textfile_didread(x) == 3) {
        object_error(x->owner, "error(s) in file %s", filename);
        return -1;
    }
    return 0;
}

short textfile_locatefile(t_object *o, char *name, short *path)
{
    t_textfile *x = textfile_record(o);
    textfile_ownercontext context(x);
    char found[MAX_PATH_CHARS];
    std::snprintf(found, sizeof found, "%s", name);
    short where = 0;
    uint32_t type = 0;
    short err = locatefile_extended(found, &where, &type, nullptr, 0);
    // A file of another type is only second choice: the owner's suffixes are tried first, and it
    // is kept when none of them matches. The search limited to text files runs only when nothing
    // was found at all.
    if (err || type != TEXTFILE_TYPE_TEXT) {
        if (locate_with_suffix(x, name, found, &where)) {
            err = 0;
        } else if (err) {
            std::snprintf(found, sizeof found, "%s", name);
            err = locatefile_extended(found, &where, &type, &TEXTFILE_TYPE_TEXT, 1);
        }
    }
    if (err == 0) {
        std::snprintf(name, MAX_PATH_CHARS, "%s", found);
        *path = where;
    }
    return err;
}

long textfile_loadtemplate(t_object *o, t_symbol *filename)
{
    t_textfile *x = textfile_record(o);
    if (textfile_isnofile(filename))
        return -1;
    // The record's filename and path are left alone, so a later write doesn't go to the template.
    textfile_ownercontext context(x);
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", filename->s_name);
    short path = 0;
    if (textfile_locatefile(o, name, &path))
        return -1;
    return textfile_readfile(o, name, path) ? -1 : 0;
}

long textfile_writetexttofile(t_object *o)
{
    t_textfile *x = textfile_record(o);
    const char *name = textfile_hasfile(x) ? x->filename->s_name : "<unknown>";
    t_filehandle fh = nullptr;
    short err = textfile_hasfile(x) ? path_opensysfile(name, x->path, &fh, PATH_WRITE_PERM) : -1;
    if (err) {
        object_error(x->owner, "couldn't open %s for writing", name);
        return err;
    }
    const char *text = textfile_gettext(o);
    t_ptr_uint count = text ? std::strlen(text) : 0;
    // Emptying the file first keeps a shorter text from leaving the old tail behind: 4 bytes over
    // 10 would otherwise keep the last 6. An empty text leaves an empty file.
    long result = sysfile_seteof(fh, 0);
    if (result == 0 && count)
        result = sysfile_write(fh, &count, text);
    // The file is closed even after a failed write, and the earlier error is the one returned.
    long closed = sysfile_close(fh);
    return result ? result : closed;
}

}
