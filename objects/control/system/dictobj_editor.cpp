// The dictionary editor of the "dict" box: a text editor window on the
// dictionary as JSON, whose text goes back into the dictionary when it is
// saved or closed, and only when it parses; a text that does not parse
// leaves the dictionary as it was.
#include "objects/control/system/dictobj_editor.h"

#include "objects/data/dict_record.h"

#include "core/object/interfaces/wind_interface.h"
#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <string>

using dataobj::t_dictobj;

namespace {

// The editor's close answers.
enum : short { kCloseWithoutAsking = 3, kDontClose = 4 };

constexpr const char *kCannotParse = "Cannot Parse JSON: Please Fix The Errors";
constexpr const char *kStopAndFix = "Stop and Fix Problem";
constexpr const char *kDiscard = "Discard Changes and Continue";
constexpr const char *kUnableToParse = "unable to parse dictionary from the editor window";
// The reader's error texts fit.
constexpr size_t kErrorSize = 256;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Serialises the dictionary through a temporary jsonwriter object. The result is empty when the
// writer can't be made, when x->dictref is null, when writedictionary answers nonzero or when no
// output comes back.
std::string json_text(t_dictobj *x)
{
    auto *writer = static_cast<t_object *>(object_new(S("nobox"), S("jsonwriter")));
    if (!writer)
        return {};
    std::string text;
    if (x->dictref && !object_method(writer, S("writedictionary"), x->dictref)) {
        char **out = nullptr;
        object_method(writer, S("getoutput"), &out);
        if (out && *out)
            text = *out;
    }
    // Freed only after the output was copied into the string, so the returned text doesn't depend
    // on the writer's memory.
    object_free(writer);
    return text;
}

// Answers false when no editor is open, so a caller has to ask while x->editor is still set.
bool editor_dirty(const t_dictobj *x)
{
    return x->editor && object_attr_getchar(x->editor, S("dirty"));
}

t_object *editor_window(const t_dictobj *x)
{
    return x->editor ? object_attr_getobj(x->editor, S("wind")) : nullptr;
}

// The text parsed into the dictionary: true when it was a dictionary.
bool take_text(t_dictobj *x, const char *text, char *errors)
{
    t_dictionary *parsed = nullptr;
    // Success with a null result counts as a failure too, and a dictionary that comes back
    // together with an error is released here.
    if (dictobj_dictionaryfromstring(&parsed, text, 1, errors) != ERR_NONE || !parsed) {
        if (parsed)
            object_free(parsed);
        return false;
    }
    // The parsed contents are cloned into the dictionary x already has, so x->dictref keeps
    // pointing at the same object. Without a dictref the text still counts as taken, but nothing
    // is stored or marked modified.
    if (x->dictref) {
        dictionary_clone_to_existing(parsed, x->dictref);
        dictobj_modify(&x->ob, nullptr);
    }
    object_free(parsed);
    return true;
}

void open_now(t_dictobj *x, t_symbol *, short, t_atom *)
{
    // A second "edit" only shows the existing editor again. Its text is not reloaded, so edits in
    // progress stay in the window.
    if (x->editor) {
        object_attr_setchar(x->editor, S("visible"), 1);
        return;
    }
    const std::string text = json_text(x);
    // x goes along as the argument that ties the editor to this object, whose callbacks are
    // registered at the end of the file.
    x->editor = static_cast<t_object *>(object_new(S("nobox"), S("jed"), x));
    if (!x->editor)
        return;
    object_attr_setsym(x->editor, S("title"), S("Dictionary Editor"));
    object_attr_setchar(x->editor, S("scratch"), 1);
    object_method(x->editor, S("settext"), text.c_str(), S("utf-8"));
    if (x->filename && *x->filename->s_name)
        object_method(x->editor, S("filename"), x->filename->s_name,
                      reinterpret_cast<void *>(static_cast<t_ptr_int>(x->pathid)));
    object_method(x->editor, S("openwindow"));
}

// "edit" may come from any thread: the window opens on the main one.
void dictobj_edit(t_dictobj *x)
{
    defer(x, fn_cast<method>(open_now), nullptr, 0, nullptr);
}

// The editor is tested here and not in dictobj_wclose, because it may have closed between the
// deferral and this call.
void wclose_now(t_dictobj *x, t_symbol *, short, t_atom *)
{
    if (x->editor)
        object_method(x->editor, S("wclose"));
}

void dictobj_wclose(t_dictobj *x)
{
    defer(x, fn_cast<method>(wclose_now), nullptr, 0, nullptr);
}

long dictobj_edcansave(t_dictobj *x, t_handle text, long, const char *, short)
{
    // Starts as a terminated string, because the dialog shows it even if the parser writes no
    // message.
    char errors[kErrorSize] = "";
    // text is a handle, so both the handle and the pointer inside it are tested before use. 1 is
    // returned only when the text became the dictionary's contents.
    if (take_text(x, text && *text ? *text : "", errors))
        return 1;
    // Only one button is offered, so there is no discard here. Any answer other than 1 also posts
    // the error to the console, and the save is answered with 0 in both cases.
    if (interface_wind_advise_explain(editor_window(x), kCannotParse, errors, kStopAndFix, nullptr, nullptr) != 1)
        object_error(&x->ob, "%s", kUnableToParse);
    return 0;
}

void dictobj_eddidsave(t_dictobj *x, const char *name, short path)
{
    if (!name)
        return;
    // The path is passed by address, so the watch must start after this call to use whatever value
    // it leaves there.
    dictobj_cache_filepath(&x->ob, &path, name);
    dictobj_watch_begin(&x->ob, path, name);
}

void dictobj_okclose(t_dictobj *x, char *, short *result)
{
    // With no editor or no text, *result is left as the caller set it.
    if (!result || !x->editor)
        return;
    char *text = nullptr;
    object_method(x->editor, S("gettext"), &text);
    if (!text || !*text) {
        // The buffer from gettext belongs to this function, which releases it on the early exit as
        // well as after parsing.
        sysmem_freeptr(text);
        return;
    }
    char errors[kErrorSize] = "";
    const bool taken = take_text(x, text, errors);
    sysmem_freeptr(text);
    if (taken) {
        *result = kCloseWithoutAsking;
        return;
    }
    // Answer 1 keeps the window open for repairs. Any other answer gives up the text: the error is
    // posted, the window may close and the dictionary keeps its old contents.
    if (interface_wind_advise_explain(editor_window(x), kCannotParse, errors, kStopAndFix, kDiscard, nullptr) == 1) {
        *result = kDontClose;
        return;
    }
    object_error(&x->ob, "%s", kUnableToParse);
    *result = kCloseWithoutAsking;
}

void dictobj_edclose(t_dictobj *x, void *, void *)
{
    // The dirty flag must be read before the pointer is cleared, since editor_dirty answers false
    // for a null editor.
    const bool modified = editor_dirty(x);
    // Cleared before the notification, so a listener that reacts to "editor_closed" by sending
    // "edit" gets a new editor instead of the closing one.
    x->editor = nullptr;
    object_notify(x, S("editor_closed"), x->name);
    if (modified)
        dictobj_modify(&x->ob, nullptr);
}

// The symbol is given both as the return value and through out, which may be null.
t_symbol *dictobj_getsyntax(t_dictobj *, t_symbol **out)
{
    t_symbol *json = S(".json");
    if (out)
        *out = json;
    return json;
}

}

extern "C" {

void dictobj_register_editor(t_class *c)
{
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(dictobj_edit), "edit", 0);
    // Shares the handler of "edit"; the label is then set on the method's own object, if the class
    // returns one.
    class_addmethod(c, fn_cast<method>(dictobj_edit), "dblclick", ATOM_PRIVATE, 0);
    if (t_object *mo = class_getmethod_object(c, S("dblclick")))
        object_addattr_parse(mo, "label", _sym_symbol, 0, "Edit");
    class_addmethod(c, fn_cast<method>(dictobj_wclose), "wclose", 0);
    class_addmethod(c, fn_cast<method>(dictobj_edclose), "edclose", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dictobj_edcansave), "edcansave", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dictobj_eddidsave), "eddidsave", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dictobj_okclose), "okclose", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dictobj_getsyntax), "getsyntax", ATOM_PRIVATE, 0);
}

}
