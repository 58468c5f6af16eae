// Text documents: the record, its class, its text and its entries in the
// patcher dictionary.
#include "patcher/documents/textfile_internal.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/filewatcher.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Keeps a text document in memory as a pair of handles, the current text and the one before it,
// and moves that state in and out of a patcher's dictionary. A document starts in textfile_new,
// which fills the record, makes a temporary file if asked, applies the saved entries and only then
// sets ready. Setters that matter to others go through shared helpers, so that the embed notice,
// the watcher and the temporary file follow each change. Owners are reached through methods looked
// up by name, and an owner without such a method is simply not told.
t_class *s_textfile_class = nullptr;

t_symbol *sym_none()
{
    return gensym("none");
}

// Any nonzero value is stored as 1, and a message without arguments changes nothing.
t_zov_err embed_set(t_textfile *x, t_object *, long ac, t_atom *av)
{
    if (ac > 0) {
        x->embed = atom_getlong(av) ? 1 : 0;
        textfile_announceembed(x);
    }
    return ERR_NONE;
}

// Goes through textfile_setautowatch rather than storing the value, because the watcher has to be
// started or freed along with it.
t_zov_err autowatch_set(t_textfile *x, t_object *, long ac, t_atom *av)
{
    if (ac > 0)
        textfile_setautowatch(&x->ob, atom_getlong(av) ? 1 : 0);
    return ERR_NONE;
}

// The temporary file that holds the text of a document without a file.
bool make_tempfile(t_textfile *x)
{
    // A watcher left from an earlier file would go on reporting that file after the name changes
    // below.
    textfile_freewatcher(x);
    x->autowatch = 0;
    x->tempinuse = 1;
    char name[MAX_PATH_CHARS];
    short path = 0;
    if (path_tempfilename(".js", name, &path))
        return false;
    t_filehandle fh = nullptr;
    if (path_createsysfile(name, path, TEXTFILE_TYPE_TEXT, &fh))
        return false;
    // Only the empty file is wanted here; textfile_writetexttofile fills it later, so the handle
    // is closed at once.
    sysfile_close(fh);
    x->filename = gensym(name);
    x->path = path;
    return true;
}

// The dictionary under key, taken when present, else made; *made says
// which (the caller appends a made one).
t_dictionary *subdictionary(t_dictionary *d, t_symbol *key, bool *made)
{
    t_object *sub = nullptr;
    *made = false;
    // An entry of another type under the key counts as absent, so the caller appends a new
    // dictionary under that key.
    if (dictionary_entryisdictionary(d, key) && dictionary_getdictionary(d, key, &sub) == ERR_NONE && sub)
        return reinterpret_cast<t_dictionary *>(sub);
    *made = true;
    return dictionary_new();
}

// The length test comes first because name + n - k would point before the string for a short name.
// With "demo.js" and ".js", n is 7 and k is 3, so the comparison starts at index 4. An empty
// suffix matches every name.
bool ends_with(const char *name, const char *suffix)
{
    size_t n = std::strlen(name), k = std::strlen(suffix);
    return k <= n && std::strcmp(name + n - k, suffix) == 0;
}

// Appends without looking at any suffix already there. A result longer than the buffer is cut by
// snprintf, which still ends it with a zero.
t_symbol *with_suffix(t_symbol *filename, const char *suffix)
{
    char out[MAX_PATH_CHARS];
    std::snprintf(out, sizeof out, "%s%s", filename->s_name, suffix ? suffix : "");
    return gensym(out);
}

}

// Three spellings mean that there is no file: a null symbol, an empty name and the name "none".
bool textfile_isnofile(const t_symbol *name)
{
    return !name || !name->s_name[0] || name == sym_none();
}

bool textfile_hasfile(const t_textfile *x)
{
    return !textfile_isnofile(x->filename);
}

// The flag says the document was set up for a temporary file, tempinuse that it still uses one.
// Saving under another name clears tempinuse but leaves the flag, so both are tested.
bool textfile_tempmode(const t_textfile *x)
{
    return (x->flags & TEXTFILE_FLAG_TEMPFILE) && x->tempinuse;
}

// The handle holds a zero-terminated string, so a handle with an empty string counts as no text.
bool textfile_hastext(const t_textfile *x)
{
    return x->text && (*x->text)[0];
}

method textfile_hook(const t_textfile *x, const char *name)
{
    return x->owner ? zgetfn(x->owner, gensym(name)) : nullptr;
}

// Silent until textfile_new has set ready, so the owner is not called back about a document whose
// pointer it has not yet received.
short textfile_didread(t_textfile *x)
{
    if (!x->ready)
        return 0;
    method m = textfile_hook(x, "textfile_didread");
    return m ? fn_cast<short (*)(t_object *, t_object *)>(m)(x->owner, &x->ob) : 0;
}

// When the owner has an embed attribute of its own, the notice is sent for that one; otherwise the
// document's own attribute is touched.
void textfile_announceembed(t_textfile *x)
{
    object_attr_touch(x->ownerembed ? x->owner : &x->ob, gensym("embed"));
}

void textfile_markpatcherdirty(t_textfile *x)
{
    t_object *patcher = nullptr;
    if (x->owner && object_obex_lookup(x->owner, gensym("#P"), &patcher) == ERR_NONE && patcher)
        object_attr_setchar(patcher, gensym("dirty"), 1);
}

// Returns a handle the caller owns, or null when memory runs out. The size includes the final
// zero: "abc" takes 4 bytes, and a null text gives a 1-byte empty string.
t_handle textfile_texthandle(const char *text)
{
    size_t n = std::strlen(text ? text : "") + 1;
    t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(n));
    if (h)
        std::memcpy(*h, text ? text : "", n);
    return h;
}

// Exchanges the pointers only, so calling it twice restores the first state. The current text
// becomes null if there was no previous one.
void textfile_swaptexts(t_textfile *x)
{
    std::swap(x->text, x->previous);
}

void textfile_freewatcher(t_textfile *x)
{
    if (x->watcher) {
        object_free(x->watcher);
        x->watcher = nullptr;
    }
}

// An existing watcher is kept with the name and path it was made for, so code that changes either
// must call textfile_freewatcher first. The filename must not be null.
void textfile_startwatcher(t_textfile *x)
{
    if (!x->watcher)
        x->watcher = filewatcher_new(&x->ob, x->path, x->filename->s_name);
    if (x->watcher)
        filewatcher_start(x->watcher);
}

extern "C" {

// Called at each textfile_new; the static pointer makes every call after the first return at once.
void textfile_initclass(void)
{
    if (s_textfile_class)
        return;
    t_class *c = class_new("textfile", fn_cast<method>(textfile_new_fromzov), fn_cast<method>(textfile_free),
                           sizeof(t_textfile), nullptr, ATOM_PRIVATE, 0);
    textfile_addeditormethods(c);
    textfile_addfilemethods(c);
    t_symbol *ch = gensym("char");
    class_addattr(c, attr_offset_new("embed", ch, 0, nullptr, fn_cast<method>(embed_set), offsetof(t_textfile, embed)));
    class_addattr(c, attr_offset_new("autowatch", ch, 0, nullptr, fn_cast<method>(autowatch_set),
                                     offsetof(t_textfile, autowatch)));
    class_register(gensym("nobox"), c);
    s_textfile_class = c;
}

t_object *textfile_new(t_object *owner, t_symbol *filename, t_symbol *syntax, t_symbol *name,
                       t_dictionary *patcherdict, t_atom_long flags)
{
    textfile_initclass();
    auto *x = static_cast<t_textfile *>(object_alloc(s_textfile_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->filename = filename;
    x->syntax = syntax;
    x->name = name;
    x->flags = flags;
    // Defaults for a document without saved entries. make_tempfile turns autowatch off again, and
    // the dictionary may then replace both values.
    x->autowatch = 1;
    x->embed = 1;
    x->ownerembed = owner ? object_attr_get(owner, gensym("embed")) : nullptr;
    if ((flags & TEXTFILE_FLAG_TEMPFILE) && textfile_isnofile(filename) && !make_tempfile(x)) {
        object_free(x);
        return nullptr;
    }
    // Taken from the argument, since textfile_frompatcherdictionary replaces x->flags with the
    // saved ones.
    x->createdtemp = (flags & TEXTFILE_FLAG_TEMPFILE) ? 1 : 0;
    if (patcherdict)
        textfile_frompatcherdictionary(&x->ob, patcherdict);
    // Text restored from the dictionary is so far only in memory; this puts it into the temporary
    // file.
    if ((flags & TEXTFILE_FLAG_TEMPFILE) && x->text && textfile_hasfile(x) && x->path)
        textfile_writetexttofile(&x->ob);
    x->ready = 1;
    return &x->ob;
}

// Unpacks the creation dictionary into the arguments of textfile_new. With a null dictionary the
// initial values stand: no owner, no file, flags 0.
t_object *textfile_new_fromzov(t_dictionary *d)
{
    t_object *owner = nullptr, *patcherdict = nullptr;
    t_symbol *syntax = nullptr, *name = nullptr, *filename = nullptr;
    t_atom_long flags = 0;
    if (d) {
        dictionary_getobject(d, gensym("owner"), &owner);
        dictionary_getsym(d, gensym("syntax"), &syntax);
        dictionary_getsym(d, gensym("name"), &name);
        dictionary_getsym(d, gensym("filename"), &filename);
        dictionary_getdictionary(d, gensym("patcherdict"), &patcherdict);
        dictionary_getlong(d, gensym("flags"), &flags);
    }
    return textfile_new(owner, filename, syntax, name, reinterpret_cast<t_dictionary *>(patcherdict), flags);
}

void textfile_free(t_object *o)
{
    t_textfile *x = textfile_record(o);
    if (x->editor) {
        t_object *editor = x->editor;
        // Cleared before the free, so that a call coming back from the editor meanwhile finds a
        // document without one.
        x->editor = nullptr;
        object_free(editor);
    }
    textfile_freewatcher(x);
    sysmem_freehandle(x->text);
    sysmem_freehandle(x->previous);
    x->text = x->previous = nullptr;
}

// Overwrites the current text in place and leaves the previous one alone, so textfile_swaptexts
// cannot undo it. Returns -1 when memory fails; in temporary mode the result is that of writing
// the file. The argument must not point into the document's own text, which resizing may move.
long textfile_settext(t_object *o, const char *text)
{
    t_textfile *x = textfile_record(o);
    size_t n = std::strlen(text ? text : "") + 1;
    if (!x->text)
        x->text = sysmem_newhandle(0);
    if (!x->text || sysmem_resizehandle(x->text, static_cast<t_ptr_size>(n)))
        return -1;
    std::memcpy(*x->text, text ? text : "", n);
    return textfile_tempmode(x) ? textfile_writetexttofile(o) : 0;
}

// The pointer belongs to the document and lasts only until its text is next replaced. Null means
// no text was ever set.
const char *textfile_gettext(t_object *x)
{
    t_handle h = textfile_record(x)->text;
    return h ? *h : nullptr;
}

t_handle textfile_gethandle(t_object *x)
{
    return textfile_record(x)->text;
}

t_symbol *textfile_getfilename(t_object *x)
{
    return textfile_record(x)->filename;
}

void textfile_setfilename(t_object *x, t_symbol *filename)
{
    textfile_record(x)->filename = filename;
}

short textfile_getpath(t_object *x)
{
    return textfile_record(x)->path;
}

char textfile_getembed(t_object *x)
{
    return textfile_record(x)->embed;
}

void textfile_setembed(t_object *o, char embed)
{
    t_textfile *x = textfile_record(o);
    x->embed = embed;
    textfile_announceembed(x);
}

// Returns the masked flag bit, so test it for nonzero rather than for 1.
long textfile_embedisexplicit(t_object *x)
{
    return textfile_record(x)->flags & TEXTFILE_FLAG_EXPLICIT_EMBED;
}

char textfile_getautowatch(t_object *x)
{
    return textfile_record(x)->autowatch;
}

void textfile_setautowatch(t_object *o, char autowatch)
{
    t_textfile *x = textfile_record(o);
    if (x->autowatch == autowatch)
        return;
    x->autowatch = autowatch;
    // Freed on either change: switching on then makes a watcher for the current name and path. A
    // path of 0 or a missing filename leaves the document unwatched.
    textfile_freewatcher(x);
    if (autowatch && x->path && textfile_hasfile(x))
        textfile_startwatcher(x);
}

char textfile_getdirty(t_object *o)
{
    t_textfile *x = textfile_record(o);
    return x->editor ? object_attr_getchar(x->editor, gensym("dirty")) : 0;
}

void textfile_setdirty(t_object *o, char dirty)
{
    t_textfile *x = textfile_record(o);
    if (x->editor)
        object_attr_setchar(x->editor, gensym("dirty"), dirty);
}

void textfile_selectline(t_object *o, long line)
{
    t_textfile *x = textfile_record(o);
    if (x->editor)
        object_method(x->editor, gensym("selectline"), reinterpret_cast<void *>(static_cast<t_ptr_int>(line)));
}

void textfile_errorstatuschanged(t_object *o)
{
    t_textfile *x = textfile_record(o);
    if (x->editor)
        object_method(x->editor, gensym("errorstatuschanged"));
}

long textfile_usetempfile(t_object *x)
{
    return textfile_tempmode(textfile_record(x)) ? 1 : 0;
}

// A document named "code" is stored under "textfile", then "code"; an unnamed one puts its entries
// directly under "textfile". That lets several named documents share one patcher dictionary.
void textfile_appendtodictionary(t_object *o, t_dictionary *d)
{
    t_textfile *x = textfile_record(o);
    if (!d)
        return;
    t_symbol *key = gensym("textfile");
    bool madetop = false, madenamed = false;
    t_dictionary *top = subdictionary(d, key, &madetop);
    if (!top)
        return;
    if (madetop)
        dictionary_appenddictionary(d, key, &top->d_obj);
    t_dictionary *target = top;
    bool named = !textfile_isnofile(x->name);
    if (named && !(target = subdictionary(top, x->name, &madenamed)))
        return;
    // The text is saved when the patcher is to carry it: no file to read it from, embedding on, or
    // only a temporary file behind it.
    if (!textfile_hasfile(x) || x->embed || textfile_tempmode(x))
        dictionary_appendstring(target, gensym("text"), textfile_gettext(o) ? textfile_gettext(o) : "");
    if (!(x->flags & TEXTFILE_FLAG_TEMPFILE))
        dictionary_appendsym(target, gensym("filename"), x->filename ? x->filename : gensym(""));
    dictionary_appendlong(target, gensym("flags"), x->flags);
    dictionary_appendlong(target, gensym("embed"), x->embed);
    dictionary_appendlong(target, gensym("autowatch"), x->autowatch);
    // One found in place is already part of top and was updated there; only a new one has to be
    // added.
    if (named && madenamed)
        dictionary_appenddictionary(top, x->name, &target->d_obj);
}

void textfile_frompatcherdictionary(t_object *o, t_dictionary *d)
{
    t_textfile *x = textfile_record(o);
    t_object *found = nullptr;
    if (!d || dictionary_getdictionary(d, gensym("textfile"), &found) != ERR_NONE || !found)
        return;
    auto *source = reinterpret_cast<t_dictionary *>(found);
    if (!textfile_isnofile(x->name)) {
        // Cleared so that a failed lookup cannot leave the outer dictionary looking like the named
        // one.
        found = nullptr;
        if (dictionary_getdictionary(source, x->name, &found) != ERR_NONE || !found)
            return;
        source = reinterpret_cast<t_dictionary *>(found);
    }
    const char *text = nullptr;
    t_atom_long flags = 0, embed = 1, autowatch = 1;
    dictionary_getstring(source, gensym("text"), &text);
    dictionary_getdeflong(source, gensym("flags"), &flags, 0);
    dictionary_getdeflong(source, gensym("embed"), &embed, 1);
    dictionary_getdeflong(source, gensym("autowatch"), &autowatch, 1);
    x->flags = flags;
    // The string is copied into a handle of the document's own. Without a saved text, or without
    // memory for the copy, the current text stays.
    if (text) {
        t_handle h = textfile_texthandle(text);
        if (h) {
            sysmem_freehandle(x->text);
            x->text = h;
        }
    }
    // A document with a real file is not embedded unless its flags say so explicitly. With
    // filename "demo.js", flags 0 and a saved embed of 1, embed becomes 0; with no filename it
    // stays 1.
    bool filebacked = textfile_hasfile(x) && !(flags & (TEXTFILE_FLAG_EXPLICIT_EMBED | TEXTFILE_FLAG_TEMPFILE));
    x->embed = filebacked ? 0 : (embed ? 1 : 0);
    textfile_announceembed(x);
    // Set directly, so no watcher is started here.
    x->autowatch = autowatch ? 1 : 0;
}

// Adds the suffix instead of replacing another: with ".js", "demo" becomes "demo.js" and
// "demo.txt" becomes "demo.txt.js". Names that mean no file come back unchanged, as does any name
// when the suffix is null.
t_symbol *textfile_enforcesuffix(t_symbol *filename, const char *suffix)
{
    if (!filename || textfile_isnofile(filename) || ends_with(filename->s_name, suffix ? suffix : ""))
        return filename;
    return with_suffix(filename, suffix);
}

t_symbol *textfile_enforcesuffixfromlist(t_symbol *filename, const char *defaultsuffix, long count,
                                         const char **suffixes)
{
    if (!filename || textfile_isnofile(filename))
        return filename;
    // Any suffix in the list is accepted as it is; the default is added only when none fits. With
    // ".js" and ".txt" listed and ".js" as default, "notes.txt" stays and "notes" becomes
    // "notes.js". Empty entries are skipped because they would match every name.
    for (long i = 0; suffixes && i < count; ++i)
        if (suffixes[i] && suffixes[i][0] && ends_with(filename->s_name, suffixes[i]))
            return filename;
    return with_suffix(filename, defaultsuffix);
}

}
