// Text documents and their editor: opening the "jed" window on the text
// and the messages the editor sends its document while it is open.
#include "patcher/documents/textfile_internal.h"

#include "core/object/interfaces/wind_interface.h"
#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <cstdio>
#include <string>

namespace {

// Runs the editor window of a text document and answers the messages it sends back about closing
// and saving. Text edited in the window is copied into the document by take_over, which keeps the
// replaced text so that a refused save or an unsaved close can bring it back. Two marks carry a
// close from message to message: okclose sets dirtyatclose and closing, edcansave and eddidsave
// adjust to them, and edclose settles the text and clears both. At most of these points the owner
// may have a hook that decides or is told.
enum : short { kCloseAsk = 0, kCloseWithoutAsking = 3, kDontClose = 4 };

using okclose_hook = void (*)(t_object *owner, t_object *doc, char *prompt, short *answer);
using edcansave_hook = short (*)(t_object *owner, t_object *doc, t_handle text, long length, const char *name,
                                 short path);
using edsave_hook = short (*)(t_object *owner, t_handle text, long length, const char *name, short path);
using eddidsave_hook = void (*)(t_object *owner, short path, const char *name);
using edclose_hook = long (*)(t_object *owner, void *a, void *b);
using filetypelist_hook = long (*)(t_object *owner, void *typelist);

char editor_dirty(const t_textfile *x)
{
    return x->editor ? object_attr_getchar(x->editor, gensym("dirty")) : 0;
}

// The editor's text, a block the caller frees; null without editor.
char *editor_text(const t_textfile *x)
{
    char *text = nullptr;
    if (x->editor)
        object_method(x->editor, gensym("gettext"), &text);
    return text;
}

// The text becomes current and the current one previous, so that one
// take-over can be undone.
void take_over(t_textfile *x, const char *text)
{
    // Made before anything is freed, so a failed allocation leaves both texts as they were. With
    // current A and previous Z, taking over B frees Z and leaves B current and A previous. A
    // second take-over would lose A.
    t_handle h = textfile_texthandle(text);
    if (!h)
        return;
    sysmem_freehandle(x->previous);
    x->previous = x->text;
    x->text = h;
}

void take_over_editor_text(t_textfile *x)
{
    if (char *text = editor_text(x)) {
        take_over(x, text);
        // take_over made its own copy, so the block from the editor is released here.
        sysmem_freeptr(text);
    }
}

// One editor serves the document: a second open shows the existing one again and does not reload
// the text into it.
void textfile_open(t_textfile *x)
{
    if (x->editor) {
        object_attr_setchar(x->editor, gensym("visible"), 1);
    } else {
        x->editor = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jed"), x));
        if (!x->editor)
            return;
        object_method(x->editor, gensym("setnewlinechars"), "\n");
        std::string title = std::string("Untitled") + (x->syntax ? x->syntax->s_name : "");
        object_attr_setsym(x->editor, gensym("title"), gensym(title.c_str()));
        object_attr_setchar(x->editor, gensym("scratch"), 0);
        if (x->text)
            object_method(x->editor, gensym("settext"), *x->text, gensym("utf-8"));
    }
    // The name of a temporary file is not shown to the editor, which keeps its untitled title. The
    // path is widened to pointer size because object_method passes its arguments untyped.
    if (!textfile_tempmode(x) && textfile_hasfile(x))
        object_method(x->editor, gensym("filename"), x->filename->s_name,
                      reinterpret_cast<void *>(static_cast<t_ptr_int>(x->path)));
    object_method(x->editor, gensym("openwindow"));
}

void textfile_okclose(t_textfile *x, char *prompt, short *answer)
{
    // The text is taken whether or not it was edited; the text from before the close is then in
    // previous, where edclose can fetch it.
    take_over_editor_text(x);
    x->dirtyatclose = editor_dirty(x);
    // Only unsaved edits that the patcher will not store need a question. Dirty with embed 0 gives
    // 0, ask; dirty with embed 1 gives 3, close without asking. The hook receives this value and
    // may overwrite it.
    short result = (!x->dirtyatclose || x->embed) ? kCloseWithoutAsking : kCloseAsk;
    if (method m = textfile_hook(x, "textfile_okclose"))
        fn_cast<okclose_hook>(m)(x->owner, &x->ob, prompt, &result);
    if (answer)
        *answer = result;
    // With answer 4 the window stays open, so no close is under way.
    if (result != kDontClose)
        x->closing = 1;
}

// Returns 0 only when the owner's hook returned 0; the edits are then rolled back. An empty editor
// text, or an owner without the hook, gives 1 without a question.
short textfile_edcansave(t_textfile *x, t_handle text, long length, const char *name, short path)
{
    x->dirtyatclose = editor_dirty(x);
    char *shown = editor_text(x);
    if (!shown || !shown[0]) {
        sysmem_freeptr(shown);
        return 1;
    }
    // During a close okclose has already taken this text. Taking it again would push the text from
    // before the edits out of previous, and edclose could not restore it.
    if (!x->closing)
        take_over(x, shown);
    sysmem_freeptr(shown);
    method m = textfile_hook(x, "textfile_edcansave");
    if (!m)
        return 1;
    if (short answer = fn_cast<edcansave_hook>(m)(x->owner, &x->ob, text, length, name, path))
        return answer;
    // Undoes the take-over made above. During a close none was made here, and the swap is left to
    // edclose.
    if (!x->closing)
        textfile_swaptexts(x);
    textfile_didread(x);
    return 0;
}

short textfile_edsave(t_textfile *x, t_handle text, long length, const char *name, short path)
{
    method m = textfile_hook(x, "textfile_edsave");
    return m ? fn_cast<edsave_hook>(m)(x->owner, text, length, name, path) : 0;
}

void textfile_eddidsave(t_textfile *x, const char *name, short path)
{
    t_symbol *saved = gensym(name ? name : "");
    // Saving under a name of its own ends temporary mode. Watching, which make_tempfile had
    // switched off, makes sense again for a real file.
    if (textfile_tempmode(x) && saved != x->filename) {
        x->tempinuse = 0;
        x->autowatch = 1;
    }
    // A watcher of the file saved before would tell of the wrong file.
    if (saved != x->filename || path != x->path)
        textfile_freewatcher(x);
    // Stored after the comparisons with the old name and path, and before startwatcher, which
    // reads both.
    x->filename = saved;
    x->path = path;
    if (method m = textfile_hook(x, "textfile_eddidsave"))
        fn_cast<eddidsave_hook>(m)(x->owner, path, saved->s_name);
    if (x->autowatch && textfile_hasfile(x))
        textfile_startwatcher(x);
    // The file now holds the text, so the patcher need not, unless embedding was asked for
    // explicitly.
    if (!textfile_embedisexplicit(&x->ob)) {
        x->embed = 0;
        textfile_announceembed(x);
    }
    // Tells edclose that nothing is left unsaved. A close with edits goes from 1 to 0 here, and
    // edclose then keeps the new text instead of swapping it away.
    x->dirtyatclose = 0;
}

long textfile_edclose(t_textfile *x, void *a, void *b)
{
    if (textfile_tempmode(x))
        textfile_writetexttofile(&x->ob);
    if (x->dirtyatclose) {
        if (x->embed) {
            // Embedded edits are kept in the document and reach disk only with the patcher, so the
            // patcher is marked as changed.
            textfile_markpatcherdirty(x);
        } else {
            // Closed without saving: the edits taken over are dropped.
            textfile_swaptexts(x);
            // The owner may be using the dropped edits, so it is told that the text is a different
            // one now.
            textfile_didread(x);
        }
    }
    // Cleared before the owner's hook runs, so the hook sees a document without an editor.
    x->editor = nullptr;
    method m = textfile_hook(x, "textfile_edclose");
    long answer = m ? fn_cast<edclose_hook>(m)(x->owner, a, b) : 0;
    x->dirtyatclose = 0;
    x->closing = 0;
    return answer;
}

// Returns 1 to leave the saving to the editor, 0 when the document has done it. A document
// "demo.js" outside temporary mode gives 1; one with no file and embed 1 is handled here. With no
// file and embed 0 the editor saves as well.
long textfile_windsave(t_textfile *x)
{
    if ((textfile_hasfile(x) || !x->embed) && !textfile_tempmode(x))
        return 1; // the editor saves to the file itself
    take_over_editor_text(x);
    // A failed write returns before the dirty mark is cleared, so the edits still count as
    // unsaved.
    if (textfile_tempmode(x) && textfile_writetexttofile(&x->ob))
        return 1;
    textfile_didread(x);
    if (x->editor)
        object_attr_setchar(x->editor, gensym("dirty"), 0);
    textfile_markpatcherdirty(x);
    return 0;
}

void wclose_now(t_textfile *x, t_symbol *, short, t_atom *)
{
    // Tested here and not in textfile_wclose, because the editor may have gone by the time the
    // deferred call runs. The local copy stays usable if edclose clears the field during wclose.
    if (t_object *editor = x->editor) {
        object_method(editor, gensym("wclose"));
        x->editor = nullptr;
    }
}

// Any thread: the window is closed on the main thread.
void textfile_wclose(t_textfile *x)
{
    defer(x, fn_cast<method>(wclose_now), nullptr, 0, nullptr);
}

void textfile_getsyntax(t_textfile *x, t_symbol **out)
{
    if (out)
        *out = x->syntax;
}

long textfile_getfiletypelist(t_textfile *x, void *typelist)
{
    method m = textfile_hook(x, "getfiletypelist");
    return m ? fn_cast<filetypelist_hook>(m)(x->owner, typelist) : 0;
}

void textfile_appendtodictionary_message(t_textfile *x, t_dictionary *d)
{
    textfile_appendtodictionary(&x->ob, d);
}

long textfile_settext_message(t_textfile *x, const char *text)
{
    return textfile_settext(&x->ob, text);
}

void textfile_reveal(t_textfile *x)
{
    t_symbol *nobox = gensym("nobox"), *workspace = gensym("workspace");
    // The class is looked up first, so that object_new is not asked for one that is not
    // registered.
    if (!textfile_hasfile(x) || !x->path || !class_findbyname(nobox, workspace))
        return;
    if (auto *w = static_cast<t_object *>(object_new(nobox, workspace))) {
        object_method(w, gensym("revealinfinder"), reinterpret_cast<void *>(static_cast<t_ptr_int>(x->path)),
                      x->filename->s_name);
        // The object exists only to carry this one message.
        object_free(w);
    }
}

}

// Called from textfile_initclass before the class is registered. The ATOM_PRIVATE entries take raw
// C arguments, so their callers must pass exactly the parameters of the functions above.
void textfile_addeditormethods(t_class *c)
{
    class_addmethod(c, fn_cast<method>(textfile_wclose), "wclose", 0);
    class_addmethod(c, fn_cast<method>(textfile_open), "open", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(textfile_okclose), "okclose", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(textfile_edcansave), "edcansave", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(textfile_edsave), "edsave", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(textfile_eddidsave), "eddidsave", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(textfile_edclose), "edclose", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(textfile_windsave), "windsave", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(textfile_getsyntax), "getsyntax", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(textfile_getfiletypelist), "getfiletypelist", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(textfile_appendtodictionary_message), "appendtodictionary", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(textfile_settext_message), "settext", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(textfile_reveal), "reveal", ATOM_PRIVATE, 0);
}

// Meant for an owner in the middle of a close: closeanswer can be the answer pointer its
// textfile_okclose hook received. When the dialog returns 1, it is set to keep the window open and
// 1 is returned. Any other result leaves closeanswer untouched, posts the error text in the
// owner's name and returns 2.
extern "C" long textfile_dialog_advise_errors(t_object *o, const char *message, const char *explanation,
                                              const char *button1, const char *button2, const char *errortext,
                                              short *closeanswer)
{
    t_textfile *x = textfile_record(o);
    t_object *wind = x->editor ? object_attr_getobj(x->editor, gensym("wind")) : nullptr;
    if (interface_wind_advise_explain(wind, message, explanation, button1, button2, nullptr) == 1) {
        if (closeanswer)
            *closeanswer = kDontClose;
        return 1;
    }
    object_error(x->owner, "%s\n", errortext ? errortext : "");
    return 2;
}
