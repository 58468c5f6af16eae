// A jed's text in and out: setting it with its encoding, saving, opening
// files and message buffers, and whether a window or an external editor
// shows it.
#include "ui/text/jed_record.h"
#include "ui/text/jed_window.h"

#include "app/dialogs/alerts.h"
#include "app/interface/open_files.h"
#include "app/prefs/preferences_options.h"
#include "core/object/interfaces/dialog_interface.h"
#include "core/object/interfaces/preferences_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "patcher/documents/loader_globals.h"
#include "ui/inspector/gui/fontpanel.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/binbuf.h"
#include "zov/charset.h"
#include "zov/dictionary_text.h"
#include "zov/external.h"
#include "zov/fileformat.h"
#include "zov/jdialog.h"
#include "zov/jwind.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <juce_core/juce_core.h>

#include <cstring>

namespace zov_jed {

namespace {

// Four-character file type codes, packed with the first letter in the highest byte.
constexpr uint32_t k_text_type = 'T' << 24 | 'E' << 16 | 'X' << 8 | 'T';
constexpr uint32_t k_binary_patcher_type = 'z' << 24 | 'o' << 16 | 'v' << 8 | 'b';

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Several suffixes may share one syntax, as ".cp" and ".cpp" do. The comparison in
// jed_syntax_for_suffix() is exact, so the case of the letters counts.
const struct {
    const char *suffix, *syntax;
} s_jed_syntax[] = {
    {".cp", ".cpp"},         {".cpp", ".cpp"},   {".js", ".js"},     {".mjs", ".js"},   {".lua", ".lua"},
    {".tarnexpr", ".tarnexpr"}, {".json", ".json"}, {".coll", ".coll"}, {".jxs", ".jxs"}, {".jxp", ".jxp"},
};

// A jed without a name, or with an empty one, is never on disk. Otherwise both the lookup and the
// reading of the file type must return 0.
bool file_exists(t_jed *x)
{
    uint32_t type = 0;
    return x->filename && *x->filename->s_name && path_exists(x->path, x->filename->s_name) == 0 &&
           path_getzovfiletype(x->filename->s_name, x->path, &type) == 0;
}

// The window hands the file to the external editor; the jed goes.
void hand_to_external_editor(t_jed *x)
{
    if (t_object *wind = jed_window(x))
        object_method(wind, S("openexternaleditor"));
    // The location is saved first because it needs the jed and its title. The jed is gone
    // afterwards, so callers have to return without touching x.
    jed_savelocation(x, x->title);
    object_free(x);
}

// "defaultresponse" in the preferences folder's "zovexttextprefs.json": 1 or 2, else 0.
long remembered_response(short *folder)
{
    *folder = 0;
    // On failure the folder stays 0, which jed_openwindow() later takes as a reason not to write
    // the answer.
    if (preferences_path(nullptr, 1, folder) != 0)
        return 0;
    t_dictionary *d = nullptr;
    t_atom_long answer = 0;
    if (dictionary_read("zovexttextprefs.json", *folder, &d) == 0 && d)
        dictionary_getlong(d, S("defaultresponse"), &answer);
    if (d)
        object_free(d);
    // Other values, say 3 or a missing entry, read as 0, which means nothing is remembered and the
    // user is asked.
    return answer == 1 || answer == 2 ? answer : 0;
}

void remember_response(short folder, long answer)
{
    // Built from nothing, so the dictionary written holds this one entry and carries over nothing
    // read earlier.
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, S("defaultresponse"), answer);
    dictionary_write(d, "zovexttextprefs.json", folder);
    object_free(d);
}

t_zov_err fontname_get(t_object *, t_object *, long *ac, t_atom **av);
t_zov_err fontname_set(t_object *, t_object *, long ac, t_atom *av);
t_zov_err fontsize_get(t_object *, t_object *, long *ac, t_atom **av);
t_zov_err fontsize_set(t_object *, t_object *, long ac, t_atom *av);

// These point at the variables handed to jed_definepreferences(). The getters and setters below
// use them without a null test, so they may run only after that call.
t_symbol **s_fontname = nullptr;
double *s_fontsize = nullptr;
// A name set through the preference is made fixed-width when an editor first
// takes it, not when it is set: looking a font up makes the toolkit read
// every font file of the system, which a run that draws no text never needs.
bool s_fontname_unchecked = false;

t_zov_err fontname_get(t_object *, t_object *, long *ac, t_atom **av)
{
    // Supplies the atom when the caller brought none; without one there is nowhere to put the
    // value and the getter fails.
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != 0)
        return -1;
    atom_setsym(*av, *s_fontname);
    return 0;
}

t_zov_err fontname_set(t_object *, t_object *, long ac, t_atom *av)
{
    // An empty name or a call without arguments keeps the current font and still returns 0. The
    // new name is stored unchecked and flagged for jed_fixedwidth_fontname().
    if (ac > 0 && av && atom_getsym(av) && *atom_getsym(av)->s_name) {
        *s_fontname = atom_getsym(av);
        s_fontname_unchecked = true;
    }
    return 0;
}

t_zov_err fontsize_get(t_object *, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != 0)
        return -1;
    atom_setfloat(*av, *s_fontsize);
    return 0;
}

t_zov_err fontsize_set(t_object *, t_object *, long ac, t_atom *av)
{
    if (ac > 0 && av)
        *s_fontsize = atom_getfloat(av);
    return 0;
}

// Owner first for the save dialog's file types, then the plain-text defaults.
void getfiletypelist(t_jed *x, void *list)
{
    if (x->owner && zgetfn(x->owner, S("getfiletypelist"))) {
        object_method(x->owner, S("getfiletypelist"), list);
        return;
    }
}

// There is no default list here: without an owner that answers, the result is -1. The next three
// methods fall back to plain text and return 0 instead.
long getfiletypelist_answer(t_jed *x, void *list)
{
    if (x->owner && zgetfn(x->owner, S("getfiletypelist")))
        return reinterpret_cast<t_ptr_int>(object_method(x->owner, S("getfiletypelist"), list));
    return -1;
}

long gettypelist(t_jed *x, short *count, uint32_t **types)
{
    if (x->owner && zgetfn(x->owner, S("gettypelist")))
        return reinterpret_cast<t_ptr_int>(object_method(x->owner, S("gettypelist"), count, types));
    // Static because the caller receives its address and reads it after this call has returned.
    static uint32_t text_type = k_text_type;
    if (count)
        *count = 1;
    if (types)
        *types = &text_type;
    return 0;
}

long getdefext(t_jed *x, char **ext)
{
    if (x->owner && zgetfn(x->owner, S("getdefext")))
        return reinterpret_cast<t_ptr_int>(object_method(x->owner, S("getdefext"), ext));
    // Static for the same reason, and an array rather than a literal because the caller gets a
    // writable char pointer. All callers share this one buffer.
    static char txt[] = ".txt";
    if (ext)
        *ext = txt;
    return 0;
}

long getdeftype(t_jed *x, uint32_t *type)
{
    if (x->owner && zgetfn(x->owner, S("getdeftype")))
        return reinterpret_cast<t_ptr_int>(object_method(x->owner, S("getdeftype"), type));
    if (type)
        *type = k_text_type;
    return 0;
}

}

// Gives the empty symbol, never null, for a missing name, a name without a suffix or a suffix
// outside the table. A ".mjs" file gives ".js", while a ".txt" file gives the empty symbol.
t_symbol *jed_syntax_for_suffix(const char *filename)
{
    char suffix[MAX_FILENAME_CHARS] = "";
    if (!filename || !fileformat_suffix(filename, suffix))
        return S("");
    for (const auto &entry : s_jed_syntax)
        if (std::strcmp(entry.suffix, suffix) == 0)
            return S(entry.syntax);
    return S("");
}

void jed_addfiletypes(t_class *c)
{
    class_addmethod(c, fn_cast<method>(getfiletypelist_answer), "getfiletypelist", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(gettypelist), "gettypelist", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(getdefext), "getdefext", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(getdeftype), "getdeftype", ATOM_PRIVATE, 0);
    (void)getfiletypelist;
}

t_symbol *jed_fixedwidth_fontname(t_symbol **fontname)
{
    // Compares the address of the variable, not the font's name: only the preference's own
    // variable can hold an unchecked name. The corrected name is written back and the flag
    // cleared, so the costly lookup runs once for each name set.
    if (fontname == s_fontname && s_fontname_unchecked) {
        *fontname = fontpanel_enforce_fixedwidth(*fontname);
        s_fontname_unchecked = false;
    }
    return *fontname;
}

// Stores a name that needs no further check. If it goes into the preference's variable, the flag
// left by an earlier set is dropped, or the next jed_fixedwidth_fontname() would check this name
// as well.
void jed_fontname_adopt(t_symbol **fontname, t_symbol *name)
{
    *fontname = name;
    if (fontname == s_fontname)
        s_fontname_unchecked = false;
}

void jed_definepreferences(t_symbol **fontname, double *fontsize)
{
    // Only the addresses are kept, so both variables must live as long as the preferences can be
    // read or set. They are stored before the definitions so that the accessors find them from the
    // first call.
    s_fontname = fontname;
    s_fontsize = fontsize;
    interface_preferences_define("jed_fontname", "symbol", "Text Editor Font", "font", "Font", 0,
                                 fn_cast<method>(fontname_get), fn_cast<method>(fontname_set), 0);
    interface_preferences_define("jed_fontsize", "float64", "Text Editor Font Size", nullptr, "Font", 0,
                                 fn_cast<method>(fontsize_get), fn_cast<method>(fontsize_set), 0);
}

// Replaces the back end's text and returns 0 on success. The text is brought to UTF-8, tested for
// binary content and passed on as a terminated copy, so the caller keeps its buffer. Without a
// jed, a text or a back end it returns -1 and changes nothing.
long jed_settextwithlength(t_jed *x, const char *text, long length, t_symbol *encoding)
{
    if (!x || !text || !x->editor)
        return -1;
    // A length of 0 or less means the text is terminated and is to be measured. An empty buffer
    // passed with length 0 must therefore still hold a NUL.
    const long bytes = length > 0 ? length : static_cast<long>(std::strlen(text));
    // Without a given encoding, bytes that are valid UTF-8 are taken as that and anything else as
    // "macroman".
    if (!encoding || !*encoding->s_name)
        encoding = charset_isvalidutf8(text, bytes, nullptr) ? S("utf-8") : S("macroman");
    const char *utf8 = text;
    long utf8bytes = bytes;
    char *converted = nullptr;
    if (encoding != S("utf-8")) {
        const t_zov_err err = charset_convert(encoding, text, bytes, S("utf-8"), &converted, &utf8bytes);
        // A conversion that reports no error but yields no buffer still has to fail, hence the -1.
        if (!converted)
            return err ? err : -1;
        utf8 = converted;
        // Trailing NULs of the converted text are not content. Left in, they would make the test
        // below call the text binary: four bytes "abc" and a NUL become three here and pass.
        while (utf8bytes > 0 && !utf8[utf8bytes - 1])
            --utf8bytes;
    }
    // Binary text holds a NUL within its length (which would also cut it
    // short); valid UTF-8 without one is never classified binary.
    const bool binary = std::memchr(utf8, 0, utf8bytes) != nullptr;
    if (!binary && juce::CharPointer_UTF8::isValidString(utf8, static_cast<int>(utf8bytes))) {
        // The back end takes a terminated string; the caller's may run on past the length.
        char *copy = static_cast<char *>(sysmem_newptrclear(utf8bytes + 1));
        if (copy) {
            std::memcpy(copy, utf8, utf8bytes);
            object_method(x->editor, S("settext"), copy);
            sysmem_freeptr(copy);
        }
        sysmem_freeptr(converted);
        // Failing to get memory for the copy also gives -1, with the back end's old text left in
        // place.
        return copy ? 0 : -1;
    }
    sysmem_freeptr(converted);
    object_error(x->owner, "invalid text data, could not display in editor window");
    return -1;
}

// Unlike jed_settextwithlength(), a missing encoding is taken as UTF-8 and not guessed. If the
// conversion yields nothing, nothing is inserted.
void jed_inserttext(t_jed *x, const char *text, t_symbol *encoding)
{
    if (!x->editor || !text)
        return;
    char *converted = nullptr;
    if (encoding && encoding != S("utf-8")) {
        long outbytes = 0;
        charset_convert(encoding, text, static_cast<long>(std::strlen(text)), S("utf-8"), &converted, &outbytes);
        if (!converted)
            return;
    }
    object_method(x->editor, S("inserttext"), converted ? converted : text);
    sysmem_freeptr(converted);
}

// Saves the text under the given name by offering it to the owner first and writing a file only if
// the owner did not deal with it. Returns 0 only when the text was really saved by one of the two.
long jed_saveto(t_jed *x, const char *name, short path)
{
    char *text = jed_fetchtext(x);
    const long length = text ? static_cast<long>(std::strlen(text)) : 0;
    // One byte more than the length, for the terminator. The owner is told the length without it.
    t_handle h = text ? sysmem_newhandle(length + 1) : nullptr;
    if (!h) {
        sysmem_freeptr(text);
        object_error(&x->ob, "%s: error allocating memory to write file", name ? name : "");
        return -1;
    }
    std::memcpy(*h, text, length + 1);
    sysmem_freeptr(text);
    bool saved = false, handled = false;
    if (x->owner) {
        // An owner whose "edcansave" returns 0 refuses the save: handled is set but saved is not,
        // so no file is written and the result is -1. Otherwise "edsave" may take over, and a
        // non-zero result means the owner saved the text itself. If it returns 0 or is absent, the
        // file is written below.
        if (zgetfn(x->owner, S("edcansave")) &&
            !object_method(x->owner, S("edcansave"), h, reinterpret_cast<void *>(static_cast<t_ptr_int>(length)), name,
                           reinterpret_cast<void *>(static_cast<t_ptr_int>(path)))) {
            handled = true;
        } else if (zgetfn(x->owner, S("edsave")) &&
                   object_method(x->owner, S("edsave"), h, reinterpret_cast<void *>(static_cast<t_ptr_int>(length)),
                                 name, reinterpret_cast<void *>(static_cast<t_ptr_int>(path)))) {
            handled = saved = true;
        }
    }
    if (!handled) {
        t_filehandle f = nullptr;
        if (const short err = path_createsysfile(name, path, k_text_type, &f)) {
            object_error(&x->ob, "%s: error %d creating file", name, err);
        } else {
            if (const t_zov_err err = sysfile_writetextfile(f, h, 1))
                object_error(&x->ob, "%s: error %d writing file", name, static_cast<int>(err));
            else
                saved = true;
            sysfile_close(f);
        }
    }
    sysmem_freehandle(h);
    jed_savelocation(x, S(name ? name : ""));
    jed_setname(x, name, path);
    if (saved) {
        // The jed and its back end are marked as saved before "eddidsave", so the owner already
        // finds the clean state when it is told.
        x->dirty = 0;
        object_method(x->editor, S("setsavepoint"));
        if (x->owner && zgetfn(x->owner, S("eddidsave")))
            object_method(x->owner, S("eddidsave"), name, reinterpret_cast<void *>(static_cast<t_ptr_int>(path)));
    }
    // Asked again now that the name is set, as it may call for another syntax. Symbols are unique,
    // so comparing pointers is enough, and the editor is rebuilt only on a real change.
    t_symbol *syntax = jed_getsyntax(x);
    if (syntax != x->syntax) {
        x->syntax = syntax;
        jed_reconstructeditor(x);
    }
    // Nothing saved: the window's close must not take it as saved.
    return saved ? 0 : -1;
}

// Shows the jed in its own window or passes its file to the external editor. Several paths free
// the jed, so a caller must not use x after this call.
void jed_openwindow(t_jed *x)
{
    if (loader_in_dropload() || !g_prefs.useexternaleditor) {
        jed_show(x);
        return;
    }
    // Text that the owner embeds is shown here whatever the preference says.
    if (x->owner && object_attr_getlong(x->owner, S("embed"))) {
        jed_show(x);
        return;
    }
    if (x->filename && *x->filename->s_name) {
        if (file_exists(x))
            hand_to_external_editor(x);
        return;
    }
    short folder = 0;
    long answer = remembered_response(&folder);
    if (!answer) {
        // With dialogs suppressed there is nobody to ask, so the jed is closed just as for an
        // answer of 0.
        if (g_zov_testing_dialogsuppress) {
            jed_savelocation(x, x->title);
            object_free(x);
            return;
        }
        long ticked = 0;
        answer = cocoa_utils_textdialog(str_tr("The contents are unsaved. Would you like to save them now?"),
                                        str_tr("Only files on disk can be opened using the external editor"),
                                        str_tr("Remember this choice and don't show this dialog again."), 0x34,
                                        nullptr, &ticked);
        // An answer of 0 is never remembered, even with the box ticked, and without a preferences
        // folder there is no place to write to.
        if (answer > 0 && ticked && folder)
            remember_response(folder, answer);
    }
    // 0 closes the jed, 1 saves it and then hands over the file, and anything else opens the
    // ordinary window.
    if (answer == 0) {
        jed_savelocation(x, x->title);
        object_free(x);
    } else if (answer == 1) {
        object_method(x->editor, S("windsaveas"));
        // The dialog may end without a file, so the external editor is called only if one is there
        // now.
        if (file_exists(x))
            hand_to_external_editor(x);
    } else {
        jed_show(x);
    }
}

}

using namespace zov_jed;

extern "C" {

// Reads the file whole, makes a jed for it, then sets name, syntax and text before opening the
// window. Returns -1 if the file could not be read or no jed was made, otherwise the result of
// setting the text; the window is opened even if that failed.
long jed_openfile(const char *name, short path)
{
    uint32_t type = 0;
    path_getzovfiletype(name, path, &type);
    t_handle text = nullptr;
    long size = 0;
    // A binary patcher is turned into text through a binbuf; other files are read as they are. A
    // failed read leaves text null, which ends the call below.
    if (type == k_binary_patcher_type) {
        t_binbuf *b = binbuf_new();
        if (const short err = binbuf_read(b, name, path, 1)) {
            object_error(nullptr, "%s: read failed error %d", name, err);
        } else if (g_zov_no_unlock) {
            object_error(nullptr, "%s: file is protected", name);
            // The flag is global and is cleared here so that it does not block the next file too.
            g_zov_no_unlock = 0;
            object_free(b);
            return -1;
        } else {
            text = sysmem_newhandle(0);
            if (!text || binbuf_totext(b, text, &size) != 0) {
                binbuf_clear(b);
                sysmem_freehandle(text);
                text = nullptr;
                object_error(nullptr, "jed_openfile: binbuf_totext ran out of memory!");
            }
        }
        object_free(b);
    } else if (const short err = readtohandle(name, path, &text, &size)) {
        object_error(nullptr, "%s: can't open, error %d", name, err);
        text = nullptr;
    }
    if (!text)
        return -1;
    auto *x = reinterpret_cast<t_jed *>(jed_new(nullptr, 1));
    // Room for the terminator: 10 bytes of text need a handle of 11, with the NUL at index 10. For
    // an empty file this NUL is what lets the text be measured as 0 long.
    if (!x || sysmem_resizehandle(text, size + 1) != 0) {
        sysmem_freehandle(text);
        if (x)
            object_free(x);
        return -1;
    }
    (*text)[size] = 0;
    // A binary patcher whose name could not be a text file's does not pass its name to the jed,
    // which holds a text form of it; the window gets an untitled name instead.
    if (type != k_binary_patcher_type || fileformat_suffixcouldmap(name, k_text_type)) {
        jed_setname(x, name, path);
    } else {
        object_attr_setsym(x, S("title"), jwind_nextuntitled());
    }
    t_symbol *syntax = jed_getsyntax(x);
    if (syntax != x->syntax) {
        x->syntax = syntax;
        jed_reconstructeditor(x);
    }
    t_symbol *encoding = charset_isvalidutf8(*text, size, nullptr) ? S("utf-8") : S("macroman");
    const long result = jed_settextwithlength(x, *text, size, encoding);
    jed_openwindow(x);
    // Freed only now because the encoding test and the setting of the text read it; the back end
    // was given a copy. The jed may already be gone here, so only the saved result is returned.
    sysmem_freehandle(text);
    return result;
}

// Makes a jed with the binbuf's contents as text and returns it without opening its window, or
// null on failure. The binbuf stays the caller's: a failed conversion empties it but does not free
// it.
void *jed_binbuf(t_binbuf *b)
{
    t_handle text = sysmem_newhandle(0);
    long size = 0;
    if (!b || !text || binbuf_totext(b, text, &size) != 0 || sysmem_resizehandle(text, size + 1) != 0) {
        if (b)
            binbuf_clear(b);
        sysmem_freehandle(text);
        object_error(nullptr, "jed_binbuf: binbuf_totext ran out of memory!");
        return nullptr;
    }
    (*text)[size] = 0;
    t_object *x = jed_new(nullptr, 0);
    if (x)
        object_method(x, S("settext"), *text, S("utf-8"));
    sysmem_freehandle(text);
    return x;
}

void jed_open(void)
{
    uint32_t types[TYPELIST_MAXTYPES];
    short count = 0;
    typelist_make(types, 1, &count);
    interface_dialog_setkey('o' << 24 | 't' << 16 | 'x' << 8 | 't');
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    uint32_t type = 0;
    // A result of 0 means a file was chosen; with any other nothing is opened.
    if (interface_open_dialog(name, &path, &type, types, count) == 0)
        jed_openfile(name, path);
}

}
