// The "nobox" class "jed": one text editor window, its document's identity
// and state, routing requests to its owner or to its back end.
#include "ui/text/ced_web_editor.h"
#include "ui/text/jed_back_ends.h"
#include "ui/text/jed_record.h"
#include "ui/text/jed_window.h"

#include "core/object/messages/dispatch.h"
#include "ui/inspector/gui/fontpanel.h"
#include "zov/atom.h"
#include "app/dialogs/alerts.h"
#include "app/prefs/preferences_options.h"
#include "app/toolkit/toolkit.h"
#include "zov/attr.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/jcolor.h"
#include "zov/jgraphics.h"
#include "zov/jwind.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstring>
#include <mutex>

using namespace zov_jed;

namespace {

// Keeps the state of one text editor and turns messages and attributes into calls on its owner and
// on a single back end, which it reaches by message name. For rectangles and syntax the owner is
// asked first, and the back end or the record's own values serve when it gives no answer. The text
// lives in the back end, while the error list is kept here so that it outlasts a rebuilt editor.
// Window places and the default font are shared by all jeds. Closing saves the place and then
// frees the object, which hands the final text to the owner.
t_class *s_jed_class = nullptr;
// Maps a title or filename to four floats: x, y, width and height. It is null until the first
// jed_new makes it, so saving and restoring both test it.
t_dictionary *s_jed_windowlocations = nullptr;
// The family the toolkit resolves for its monospaced placeholder.
t_symbol *s_jed_default_fontname = nullptr;
// Only a starting value: the preferences get its address, and jed_setfont overwrites it with the
// size last set in a window.
double s_jed_default_fontsize = 12.0;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Widens an integer to pointer size so that it can travel as an object_method argument.
void *as_arg(t_atom_long v)
{
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(v));
}

bool toolkit_running()
{
    return patcherview_jucerunning();
}

// The values must hold at least n entries. The alloc flag is not passed on, so a caller that came
// in with a null array has to free the atoms itself, as jed_savelocation does.
t_zov_err give_doubles(long *ac, t_atom **av, const double *values, long n)
{
    char alloc = 0;
    if (atom_alloc_array(n, ac, av, &alloc) != 0)
        return -1;
    for (long i = 0; i < n; ++i)
        atom_setfloat(*av + i, values[i]);
    *ac = n;
    return 0;
}

t_zov_err give_sym(long *ac, t_atom **av, t_symbol *s)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != 0)
        return -1;
    atom_setsym(*av, s);
    return 0;
}

// Asks the owner for a rectangle through a message answering non-zero when it did.
bool owner_rect(t_jed *x, const char *message, t_rect *r)
{
    // An owner without the message counts as not answering, which sends the caller to its
    // fallback. The rectangle goes either way: the "get" messages fill it, the "set" messages read
    // it.
    return x->owner && zgetfn(x->owner, S(message)) && object_method(x->owner, S(message), x, r) != nullptr;
}

// ---- creation and freeing

void *jed_new_routine(t_object *owner, long flags);

void jed_free(t_jed *x)
{
    // The order matters: hide the window, fetch the text while the back end still exists, tell the
    // owner, and only then free the back end.
    if (jed_shows(x) && x->visible) {
        object_method(x->editor, S("invis"));
        x->visible = 0;
    }
    if (x->owner) {
        // The final text goes to the owner; without a copy only "edclose" is skipped.
        if (char *text = jed_fetchtext(x)) {
            const long length = static_cast<long>(std::strlen(text));
            // One byte more than the length, for the terminator: "abc" copies 4 bytes, while
            // "edclose" is told 3.
            t_handle h = sysmem_newhandle(length + 1);
            if (h) {
                std::memcpy(*h, text, length + 1);
                object_method(x->owner, S("edclose"), h, as_arg(length), x);
                // Freed right after the call, so an owner that wants to keep the text has to copy
                // it during "edclose".
                sysmem_freehandle(h);
            } else {
                object_error(&x->ob, "jed_free: error allocating memory");
            }
            sysmem_freeptr(text);
        }
        // From here on, messages that arrive while the back end is being freed find no owner to go
        // to.
        x->owner = nullptr;
    }
    object_unregister(x);
    if (x->editor)
        object_free(x->editor);
    x->editor = nullptr;
    if (x->errors) {
        // The list holds its own clones, made in jed_seterror, so they are freed here.
        for (t_dictionary *d : *x->errors)
            object_free(d);
        delete x->errors;
        x->errors = nullptr;
    }
}

// ---- attributes

t_zov_err visible_set(t_jed *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return -1;
    // Setting 1 always goes through jed_show. Setting 0 on a jed that is already hidden sends no
    // second "invis".
    if (atom_getlong(av) != 0) {
        jed_show(x);
    } else if (jed_shows(x) && x->visible) {
        object_method(x->editor, S("invis"));
        x->visible = 0;
    }
    return 0;
}

t_zov_err filename_set(t_jed *x, t_object *, long ac, t_atom *av)
{
    x->filename = ac > 0 && av && atom_getsym(av) ? atom_getsym(av) : S("");
    if (x->editor)
        object_method(x->editor, S("updatetitle"));
    // The new filename may be the key of a saved place, which the window then moves to. A title
    // that is not empty takes precedence as the key.
    jed_restorelocation(x);
    return 0;
}

t_zov_err syntax_get(t_jed *x, t_object *, long *ac, t_atom **av)
{
    // Worked out on each read from the owner or the filename's suffix; the stored syntax field is
    // not consulted.
    return give_sym(ac, av, jed_getsyntax(x));
}

t_zov_err syntax_set(t_jed *x, t_object *, long ac, t_atom *av)
{
    x->syntax = ac > 0 && av && atom_getsym(av) ? atom_getsym(av) : S("");
    return 0;
}

t_zov_err title_get(t_jed *x, t_object *, long *ac, t_atom **av)
{
    // An empty title falls back to the filename, the same precedence jed_restorelocation uses for
    // its key.
    t_symbol *t = x->title && *x->title->s_name ? x->title : x->filename ? x->filename : S("");
    return give_sym(ac, av, t);
}

t_zov_err title_set(t_jed *x, t_object *, long ac, t_atom *av)
{
    x->title = ac > 0 && av && atom_getsym(av) ? atom_getsym(av) : S("");
    if (x->editor)
        object_method(x->editor, S("updatetitle"));
    jed_restorelocation(x);
    return 0;
}

t_zov_err wind_get(t_jed *x, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != 0)
        return -1;
    atom_setobj(*av, jed_window(x));
    return 0;
}

t_zov_err filepath_get(t_jed *x, t_object *, long *ac, t_atom **av)
{
    const char *file = x->filename ? x->filename->s_name : "";
    // Only a negative path is resolved to a full name. With the initial path of 0, or when
    // path_topathname fails, the bare filename is the answer.
    if (x->path < 0 && *file) {
        char full[MAX_PATH_CHARS] = "";
        if (path_topathname(x->path, file, full) == 0)
            return give_sym(ac, av, S(full));
    }
    return give_sym(ac, av, S(file));
}

t_zov_err rect_get(t_jed *x, t_object *, long *ac, t_atom **av)
{
    t_rect r{x->rect[0], x->rect[1], x->rect[2], x->rect[3]};
    bool answered = false;
    // An owner of this class is not asked for "getrect"; the back end answers instead.
    const bool slab = x->owner && object_classname(x->owner) == S("vdr.gl.slab");
    if (!slab)
        answered = owner_rect(x, "getrect", &r);
    if (!answered && x->editor)
        answered = object_method(x->editor, S("getrect"), &r) != nullptr;
    // Filled again from the record, because an owner or back end that declined may still have
    // written into r.
    if (!answered)
        r = {x->rect[0], x->rect[1], x->rect[2], x->rect[3]};
    const double v[4] = {r.x, r.y, r.width, r.height};
    return give_doubles(ac, av, v, 4);
}

t_zov_err rect_set(t_jed *x, t_object *, long ac, t_atom *av)
{
    if (ac < 4 || !av)
        return -1;
    t_rect r{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    // The owner is asked in either case, even without a back end. The record keeps the rectangle
    // only if the owner took it or there is no back end; otherwise the back end alone holds it,
    // and rect_get asks there.
    if (owner_rect(x, "setrect", &r) || !x->editor) {
        x->rect[0] = r.x, x->rect[1] = r.y, x->rect[2] = r.width, x->rect[3] = r.height;
        return 0;
    }
    object_method(x->editor, S("setrect"), &r);
    return 0;
}

t_zov_err windowrect_get(t_jed *x, t_object *attr, long *ac, t_atom **av)
{
    t_rect r{};
    if (owner_rect(x, "getwindowrect", &r)) {
        const double v[4] = {r.x, r.y, r.width, r.height};
        return give_doubles(ac, av, v, 4);
    }
    // Without an owner's answer the window's rectangle is the same as "rect".
    return rect_get(x, attr, ac, av);
}

t_zov_err windowrect_set(t_jed *x, t_object *, long ac, t_atom *av)
{
    if (ac < 4 || !av)
        return -1;
    t_rect r{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    // The owner or the back end takes the rectangle; unlike rect_set, this does not touch the
    // stored one.
    if (!owner_rect(x, "setwindowrect", &r) && x->editor)
        object_method(x->editor, S("setrect"), &r);
    return 0;
}

void updatecolors_later(t_jed *x)
{
    // This runs some time after it was queued, so the back end is tested again here.
    if (x->editor)
        object_method(x->editor, S("updatecolors"));
}

t_zov_err dummycolor_set(t_jed *x, t_object *, long, t_atom *)
{
    // The value is ignored: setting this attribute, which jed_new links to "jed_background", only
    // signals that colours have to be refreshed. The work is queued, so the setter returns before
    // the editor is repainted.
    defer_low(x, fn_cast<method>(updatecolors_later), nullptr, 0, nullptr);
    return 0;
}

t_zov_err dummycolor_get(t_jed *, t_object *, long *ac, t_atom **av)
{
    const double none[4] = {0, 0, 0, 0};
    return give_doubles(ac, av, none, 4);
}

// ---- internal methods

void jed_filename_message(t_jed *x, const char *name, short path)
{
    jed_setname(x, name, path);
}

void jed_getwind(t_jed *x, t_object **out)
{
    if (out)
        *out = jed_window(x);
}

void jed_getcomponent(t_jed *x, void **out)
{
    // Only the JUCE back end has a component to give. In other cases out is left untouched, so
    // callers should set it to null beforehand.
    if (out && x->editor && object_classname(x->editor) == S("jed_juce_editor"))
        object_method(x->editor, S("getcomponent"), out);
}

void jed_vis(t_jed *x)
{
    jed_show(x);
}

void jed_invis(t_jed *x)
{
    if (jed_shows(x) && x->visible) {
        object_method(x->editor, S("invis"));
        x->visible = 0;
    }
}

void forward(t_jed *x, const char *message)
{
    if (x->editor)
        object_method(x->editor, S(message));
}

void jed_normalize(t_jed *x)
{
    forward(x, "normalize");
}

void jed_setnewlinechars(t_jed *x, const char *chars)
{
    if (x->editor)
        object_method(x->editor, S("setnewlinechars"), chars);
}

long jed_settext(t_jed *x, const char *text, t_symbol *encoding)
{
    return jed_settextwithlength(x, text, 0, encoding);
}

long jed_settextwithlength_message(t_jed *x, const char *text, long length, t_symbol *encoding)
{
    return jed_settextwithlength(x, text, length, encoding);
}

long jed_gettext(t_jed *x, char **out)
{
    // On success the caller owns the text and frees it with sysmem_freeptr. An empty document in
    // the JUCE back end still gives a block holding "", so the answer is 0, not -1.
    if (!out || !x->editor)
        return -1;
    *out = jed_fetchtext(x);
    return *out ? 0 : -1;
}

void jed_getpath(t_jed *x, short *out)
{
    if (out)
        *out = x->path;
}

long jed_saveto_message(t_jed *x, const char *name, short path)
{
    return jed_saveto(x, name, path);
}

// The font window changed this window's font: name, size and face follow.
void jed_fontinfochanged(t_jed *x)
{
    t_symbol *name = nullptr;
    double size = 0;
    long face = 0;
    // The variables start out empty, so a name or size that the font window does not supply leaves
    // the present one in place.
    fontpanel_clientwindow_getfontinfo(&x->ob, &name, &size, &face);
    if (name && *name->s_name)
        x->fontname = name;
    if (size > 0)
        x->fontsize = size;
    // Keeps the two bits jed_setfont understands, 1 for bold and 2 for italic: a face of 5 becomes
    // 1, a face of 3 stays both.
    x->fontstyle = static_cast<char>(face & 3);
    jed_setfont(x);
}

void jed_errorstatuschanged(t_jed *x)
{
    forward(x, "errorstatuschanged");
}

void jed_geterrorstatus(t_jed *x, char **out)
{
    if (x->owner && out && zgetfn(x->owner, S("geterrorstatus")))
        object_method(x->owner, S("geterrorstatus"), out);
}

void jed_openwindow_message(t_jed *x)
{
    jed_openwindow(x);
}

void jed_scroll(t_jed *x, long a, long b)
{
    if (x->editor)
        object_method(x->editor, S("scroll"), as_arg(a), as_arg(b));
}

void jed_findnext(t_jed *x)
{
    forward(x, "findnext");
}

void jed_findprev(t_jed *x)
{
    forward(x, "findprev");
}

void jed_finddone(t_jed *x)
{
    forward(x, "finddone");
}

// Answers find bar messages that need no action here.
void jed_nothing(t_jed *) {}

void jed_selectline(t_jed *x, long line)
{
    if (x->editor)
        object_method(x->editor, S("selectline"), as_arg(line));
}

t_zov_err jed_clearerrors(t_jed *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    // The editor drops its annotations before the dictionaries are freed, because it was handed
    // these same dictionaries.
    forward(x, "clearerrors");
    for (t_dictionary *d : *x->errors)
        object_free(d);
    x->errors->clear();
    if (rv)
        atom_setlong(rv, 0);
    return 0;
}

t_zov_err jed_seterror(t_jed *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (rv)
        atom_setlong(rv, 0);
    // Anything but an object atom is ignored, and the result is still 0, so a caller cannot tell
    // from it whether the error was taken.
    if (ac < 1 || !av || atom_gettype(av) != ATOM_OBJECT)
        return 0;
    // The clone belongs to the jed and the caller keeps its own dictionary. It is listed even
    // without a back end, and jed_reconstructeditor later hands the same clone to the new editor.
    t_dictionary *clone = dictionary_clone(static_cast<t_dictionary *>(atom_getobj(av)));
    if (!clone)
        return 0;
    if (x->editor)
        object_method(x->editor, S("addannotation"), clone);
    x->errors->push_back(clone);
    return 0;
}

// For attributes without a field of their own: get and set do all the work. A null set goes with
// ATTR_FLAG_NO_USER_SET.
void add_attr(t_class *c, const char *name, const char *type, method get, method set, long flags = 0)
{
    class_addattr(c, attribute_new(name, S(type), flags, get, set));
}

// For attributes backed by a field of the record. Where get or set is null, the field at the
// offset is used directly.
void add_offset_attr(t_class *c, const char *name, const char *type, long offset, method get = nullptr,
                     method set = nullptr, long flags = 0)
{
    class_addattr(c, attr_offset_new(name, S(type), flags, get, set, offset));
}

}

// ---- shared with the other jed files

namespace zov_jed {

// A window-less back end counts as shown: nothing is drawn.
bool jed_shows(t_jed *x)
{
    // A JUCE back end whose window could not be made meets neither condition, so it counts as not
    // shown and gets no "vis".
    return x->editor && (jed_window(x) || object_classname(x->editor) == S("jed_text_editor"));
}

t_object *jed_window(t_jed *x)
{
    return x->editor ? object_attr_getobj(x->editor, S("wind")) : nullptr;
}

// The block belongs to the caller, who frees it with sysmem_freeptr. It is null without a back end
// or when the copy failed.
char *jed_fetchtext(t_jed *x)
{
    char *text = nullptr;
    if (x->editor)
        object_method(x->editor, S("gettext"), &text);
    return text;
}

void jed_setname(t_jed *x, const char *name, short path)
{
    x->filename = S(name ? name : "");
    x->path = path;
    // Goes through the attribute so that title_set runs, updating the window's title and restoring
    // its place. Filename and path are set directly beforehand, so both are already new by then.
    object_attr_setsym(x, S("title"), x->filename);
}

t_symbol *jed_getsyntax(t_jed *x)
{
    // An owner that has the method but leaves the answer null does not decide; the filename's
    // suffix is tried next. A jed with neither, such as a new one without a filename, gets the
    // empty symbol.
    if (x->owner && zgetfn(x->owner, S("getsyntax"))) {
        t_symbol *answer = nullptr;
        object_method(x->owner, S("getsyntax"), &answer, x);
        if (answer)
            return answer;
    }
    if (x->filename && *x->filename->s_name)
        return jed_syntax_for_suffix(x->filename->s_name);
    return S("");
}

void jed_reconstructeditor(t_jed *x)
{
    if (!x->editor)
        return;
    // Fetched first, because the rebuilt editor starts with an empty document. The font is set
    // again before the text goes back in.
    char *text = jed_fetchtext(x);
    object_method(x->editor, S("reconstructeditor"));
    jed_setfont(x);
    object_method(x->editor, S("settext"), text ? text : "");
    sysmem_freeptr(text);
    // The new editor has no annotations: the list is put back as it is.
    for (t_dictionary *d : *x->errors)
        object_method(x->editor, S("addannotation"), d);
}

void jed_setfont(t_jed *x)
{
    if (!x->editor)
        return;
    // Without the toolkit no juce::Font is made; only the defaults below are updated.
    if (toolkit_running()) {
        int style = juce::Font::plain;
        // The style counts 0 plain, 1 bold, 2 italic and 3 both, so 3 passes both tests and sets
        // both flags.
        if (x->fontstyle == 1 || x->fontstyle == 3)
            style |= juce::Font::bold;
        if (x->fontstyle == 2 || x->fontstyle == 3)
            style |= juce::Font::italic;
        juce::Font font(juce::String::fromUTF8(x->fontname ? x->fontname->s_name : ""),
                        static_cast<float>(x->fontsize * jgraphics_getfontscale()), style);
        // The font lives on this stack frame, so the back end has to copy it before returning.
        object_method(x->editor, S("setfont"), &font);
    }
    jed_fontname_adopt(&s_jed_default_fontname, x->fontname);
    // The size last set is where the next jed starts: after one window goes to 14, a new one opens
    // at 14.
    s_jed_default_fontsize = x->fontsize;
}

void jed_show(t_jed *x)
{
    if (!jed_shows(x))
        return;
    // The place is set before "vis", so the window comes up where it belongs instead of jumping
    // there.
    if (x->title && *x->title->s_name)
        jed_restorelocation(x);
    object_method(x->editor, S("vis"));
    // The code here only tests for zero or not, so any non-zero value would do.
    x->visible = 255;
}

void jed_savelocation(t_jed *x, t_symbol *key)
{
    // A window without a title has no key, so its place is not remembered.
    if (!key || !*key->s_name || !s_jed_windowlocations)
        return;
    t_rect r{};
    if (!owner_rect(x, "getwindowrect", &r)) {
        long ac = 0;
        t_atom *av = nullptr;
        // The "rect" attribute has its own fallbacks, so this yields the back end's or the stored
        // rectangle. The atoms are allocated for this call and are freed on both ways out.
        if (object_attr_getvalueof(x, S("rect"), &ac, &av) != 0 || ac < 4) {
            sysmem_freeptr(av);
            return;
        }
        r = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
        sysmem_freeptr(av);
    }
    t_atom v[4];
    atom_setfloat(v, r.x);
    atom_setfloat(v + 1, r.y);
    atom_setfloat(v + 2, r.width);
    atom_setfloat(v + 3, r.height);
    // The old entry goes first, so the key holds just the latest place.
    dictionary_deleteentry(s_jed_windowlocations, key);
    dictionary_appendatoms(s_jed_windowlocations, key, 4, v);
}

void jed_restorelocation(t_jed *x)
{
    t_object *wind = jed_window(x);
    // A full-screen window stays as it is, since a saved rectangle would take it out of that
    // state.
    if (!wind || object_attr_getchar(wind, S("fullscreen")) || !s_jed_windowlocations)
        return;
    // jed_setname copies the filename into the title, so a place saved under the title at closing
    // is found again when the same file is opened.
    t_symbol *key = x->title && *x->title->s_name ? x->title : x->filename;
    if (!key || !*key->s_name)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(s_jed_windowlocations, key, &ac, &av) != 0 || ac != 4)
        return;
    t_rect r{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    // The back end needs no test here: a window was found above, and that came from the back end.
    if (!owner_rect(x, "setwindowrect", &r))
        object_method(x->editor, S("setrect"), &r);
}

t_symbol *jed_default_fontname()
{
    return s_jed_default_fontname ? jed_fixedwidth_fontname(&s_jed_default_fontname) : S("DejaVu Sans Mono");
}

double jed_default_fontsize()
{
    return s_jed_default_fontsize;
}

void jed_close(t_jed *x)
{
    // Saved before freeing, while the window can still tell its rectangle. After jed_close the jed
    // must not be used again.
    jed_savelocation(x, x->title);
    object_free(x);
}

}

namespace {

void jed_okclose(t_jed *x, char *prompt, short *result)
{
    // The answer when the owner has no "okclose". It is set first, so the owner can overwrite it
    // or leave it standing.
    if (result)
        *result = x->scratch ? 3 : 0;
    if (x->owner && zgetfn(x->owner, S("okclose"))) {
        // Cleared before the owner is asked, and only for owner classes with this flag, so their
        // "okclose" already sees the 0.
        if (object_class(x->owner)->c_flags & 0x800000)
            g_zov_advise_nosave = 0;
        object_method(x->owner, S("okclose"), prompt, result);
    }
}

void jed_close_message(t_jed *x)
{
    jed_close(x);
}

void jed_wclose(t_jed *x)
{
    forward(x, "wclose");
}

// The class's constructor, so making a "jed" by class name runs the same code as calling jed_new.
void *jed_new_routine(t_object *owner, long flags)
{
    return jed_new(owner, flags);
}

}

extern "C" {

double jgraphics_getfontscale(void)
{
    // No font-size preference scales the text editors.
    return 1.0;
}

t_object *jed_new(t_object *owner, long flags)
{
    // Registers the classes on demand, so the first jed needs no separate set-up call.
    jed_initclass();
    auto *x = static_cast<t_jed *>(object_alloc(s_jed_class));
    if (!x)
        return nullptr;
    if (!s_jed_windowlocations)
        s_jed_windowlocations = dictionary_new();
    // The unique name only makes the jed known in the registry; jed_free takes it out again.
    object_register(S("nobox"), symbol_unique(), x);
    object_attr_setchar(x, S("fontpanel_isfixedwidth"), 1);
    x->owner = owner;
    x->filename = S("");
    x->title = S("");
    x->path = 0;
    // Comes after owner and filename are set, since jed_getsyntax reads both.
    x->syntax = jed_getsyntax(x);
    // This default of 640 by 480 is what rect_get gives when neither owner nor back end answers.
    x->rect[0] = 0, x->rect[1] = 0, x->rect[2] = 640, x->rect[3] = 480;
    x->scratch = 0;
    x->errors = new std::vector<t_dictionary *>;
    x->editor = nullptr;
    // The web editor is the user's choice; the code editor stands in when
    // its page cannot be made.
    if (toolkit_running() && g_prefs.usewebeditor)
        x->editor = ced_web_editor_new(&x->ob, owner);
    if (!x->editor && toolkit_running())
        x->editor = jed_juce_editor_new(&x->ob, owner);
    // The last resort, used without the toolkit and also when the JUCE frame could not be built.
    if (!x->editor)
        x->editor = jed_text_editor_new(&x->ob, owner);
    x->fontname = jed_default_fontname();
    x->fontsize = s_jed_default_fontsize;
    x->fontstyle = 0;
    fontpanel_clientwindow_setfontinfo(&x->ob, x->fontname, 0, x->fontsize);
    jcolor_linkcolor(&x->ob, S("jed_background"), S("dummycolor"));
    // Has to follow the three font fields and the choice of back end, because it sends the one to
    // the other.
    jed_setfont(x);
    // Bit 0 of flags keeps the new window hidden: 0 shows it, 1 does not.
    if (!(flags & 1))
        jed_show(x);
    return &x->ob;
}

long jed_selectedline(t_object *jed)
{
    auto *x = reinterpret_cast<t_jed *>(jed);
    // A null jed, or one without a back end, answers 0.
    return x && x->editor ? reinterpret_cast<t_ptr_int>(object_method(x->editor, S("getselectedline"))) : 0;
}

void jed_preferences_init(void)
{
    static std::once_flag once;
    // jed_initclass comes through here too, and call_once keeps the definitions from being made
    // twice. The fallback name is set first, so the preferences start from a usable value, and
    // both addresses are those of statics that outlive the call.
    std::call_once(once, [] {
        if (!s_jed_default_fontname)
            s_jed_default_fontname = S("DejaVu Sans Mono");
        jed_definepreferences(&s_jed_default_fontname, &s_jed_default_fontsize);
    });
}

void jed_initclass(void)
{
    if (s_jed_class)
        return;
    jed_preferences_init();
    t_class *c = class_new("jed", fn_cast<method>(jed_new_routine), fn_cast<method>(jed_free), sizeof(t_jed),
                           nullptr, ATOM_PRIVATE, 0);
    class_obexoffset_set(c, offsetof(t_jed, obex));
    add_offset_attr(c, "dirty", "char", offsetof(t_jed, dirty));
    add_offset_attr(c, "visible", "char", offsetof(t_jed, visible), nullptr, fn_cast<method>(visible_set));
    // Another name for "visible": same field, same setter, so the two cannot differ.
    add_offset_attr(c, "listwindow", "char", offsetof(t_jed, visible), nullptr, fn_cast<method>(visible_set));
    add_offset_attr(c, "filename", "symbol", offsetof(t_jed, filename), nullptr, fn_cast<method>(filename_set));
    add_attr(c, "syntax", "symbol", fn_cast<method>(syntax_get), fn_cast<method>(syntax_set));
    add_attr(c, "title", "symbol", fn_cast<method>(title_get), fn_cast<method>(title_set));
    add_attr(c, "wind", "object", fn_cast<method>(wind_get), nullptr, ATTR_FLAG_NO_USER_SET);
    add_offset_attr(c, "scratch", "char", offsetof(t_jed, scratch));
    add_attr(c, "filepath", "symbol", fn_cast<method>(filepath_get), nullptr, ATTR_FLAG_NO_USER_SET);
    add_attr(c, "rect", "float64", fn_cast<method>(rect_get), fn_cast<method>(rect_set));
    add_attr(c, "windowrect", "float64", fn_cast<method>(windowrect_get), fn_cast<method>(windowrect_set));
    add_attr(c, "dummycolor", "float64", fn_cast<method>(dummycolor_get), fn_cast<method>(dummycolor_set));
    class_attr_addattr_parse(c, S("dummycolor"), "paint", S("long"), 0, "1");

    // Several of these take C pointers or raw integers instead of atoms, and the casts hide the
    // signatures, so senders have to match the parameters by hand.
    const struct {
        method m;
        const char *name;
    } privates[] = {
        {fn_cast<method>(jed_filename_message), "filename"},
        {fn_cast<method>(jed_getwind), "getwind"},
        {fn_cast<method>(jed_getcomponent), "getcomponent"},
        {fn_cast<method>(jed_normalize), "normalize"},
        {fn_cast<method>(jed_setnewlinechars), "setnewlinechars"},
        {fn_cast<method>(jed_settext), "settext"},
        {fn_cast<method>(jed_settextwithlength_message), "settextwithlength"},
        {fn_cast<method>(jed_gettext), "gettext"},
        {fn_cast<method>(jed_getpath), "getpath"},
        {fn_cast<method>(jed_inserttext), "inserttext"},
        {fn_cast<method>(jed_okclose), "okclose"},
        {fn_cast<method>(jed_saveto_message), "saveto"},
        {fn_cast<method>(jed_geterrorstatus), "geterrorstatus"},
        {fn_cast<method>(jed_scroll), "scroll"},
        {fn_cast<method>(jed_selectline), "selectline"},
    };
    for (const auto &m : privates)
        class_addmethod(c, m.m, m.name, ATOM_PRIVATE, 0);
    // The find bar's events end up here: the return key does the same as the next button, and
    // events without an effect go to jed_nothing.
    const struct {
        method m;
        const char *name;
    } plain[] = {
        {fn_cast<method>(jed_vis), "vis"},
        {fn_cast<method>(jed_invis), "invis"},
        {fn_cast<method>(jed_close_message), "close"},
        {fn_cast<method>(jed_wclose), "wclose"},
        {fn_cast<method>(jed_errorstatuschanged), "errorstatuschanged"},
        {fn_cast<method>(jed_fontinfochanged), "fontinfochanged"},
        {fn_cast<method>(jed_openwindow_message), "openwindow"},
        {fn_cast<method>(jed_findnext), "findnextclicked"},
        {fn_cast<method>(jed_findnext), "findreturnkeypressed"},
        {fn_cast<method>(jed_findprev), "findprevclicked"},
        {fn_cast<method>(jed_finddone), "finddoneclicked"},
        {fn_cast<method>(jed_nothing), "findselectallclicked"},
        {fn_cast<method>(jed_nothing), "findtextchanged"},
        {fn_cast<method>(jed_nothing), "findresults1clicked"},
        {fn_cast<method>(jed_nothing), "findresults2clicked"},
    };
    for (const auto &m : plain)
        class_addmethod(c, m.m, m.name, 0);
    // This type passes the arguments as atoms along with an atom for the result, which both
    // handlers fill only when it is there.
    class_addmethod(c, fn_cast<method>(jed_clearerrors), "clearerrors", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(jed_seterror), "seterror", ATOM_VARARGS_RESULT, 0);
    jed_addfiletypes(c);
    jed_addcommands(c);
    fontpanel_clientwindow_initclass(c);
    class_register(S("nobox"), c);
    // Set before the calls below, so one that comes back to jed_initclass returns at once.
    s_jed_class = c;
    codebox_initclass();
    jed_juce_editor_initclass();
    jed_text_editor_initclass();
    ced_web_editor_initclass();
}

}
