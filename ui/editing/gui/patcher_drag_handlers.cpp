// What a drop onto a patcher makes: boxes of the dropped objects, files,
// attributes and messages at the drop point, file contents pasted there,
// files opened, or the patcher's colours set.
#include "ui/editing/gui/patcher_drag.h"
#include "ui/editing/gui/snippet_drop.h"
#include "ui/editing/prototypes/object_prototypes.h"
#include "core/object/messages/dispatch.h"

#include "core/path/files/locatefile.h"
#include "patcher/documents/jpatcher_file.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher_internal.h"
#include "ui/dragdrop/jdrag.h"
#include "ui/editing/undo_records.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jdrag.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/nametab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/sndfile.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// gensym gives one symbol per distinct spelling, so symbols can be compared by pointer, as the
// table handlers do with s_current.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// A handler's arguments as the drop sends them.
using handler = void (*)(t_object *patcher, t_object *drag, long index, t_object *view, t_symbol *extra);

// The item's name quoted for box text (N) and as it is (n).
std::string quoted(t_object *drag, long i)
{
    // Differs from plain() only in the third argument: 1 asks for the quoted form, which goes into
    // box text. A null answer becomes an empty string, so callers never build a std::string from
    // null.
    const char *s = jdrag_getitemstring(drag, i, 1, 0);
    return s ? s : "";
}

// Used where the name is a value in its own right, such as a file to find, a symbol to store in a
// dictionary or a name to look up. There the quoted form would carry its quote marks along.
std::string plain(t_object *drag, long i)
{
    const char *s = jdrag_getitemstring(drag, i, 0, 0);
    return s ? s : "";
}

// A patcher without a name space attribute, or with an empty one, counts as a box patcher.
// object_with_file_handler uses the answer to choose between a row's own class and its other
// column.
bool in_box_namespace(t_object *patcher)
{
    t_symbol *ns = object_attr_getsym(patcher, S("classnamespace"));
    return !ns || !ns->s_name[0] || ns == _sym_box;
}

// Accepts either an object inside a box or the box itself. When the "#B" lookup finds no box, made
// comes back unchanged, so a box stays a box and null stays null.
t_object *box_of(t_object *made)
{
    t_object *box = nullptr;
    if (made)
        object_obex_lookup(made, S("#B"), &box);
    return box ? box : made;
}

// args is the text after the class name. A file name in it has to come from quoted() or
// jpatcher_drag_format_args(), or a name with spaces would split into several arguments.
t_object *object_box(t_object *drag, t_object *view, const char *classname, const std::string &args, long i)
{
    return jdrag_createnewobj(drag, view, classname, args.c_str(), i);
}

// A box from the dictionary text, with one attribute set to a symbol.
t_object *dictionary_box(t_object *drag, t_object *view, const char *text, long i, const char *attr = nullptr,
                         const std::string &value = "")
{
    // The text is an argument of "%s" and not the format itself, so a percent sign in a dropped
    // name stays literal.
    t_dictionary *d = dictionary_sprintf("%s", text);
    if (!d)
        return nullptr;
    // The value is appended after the text has been parsed, so spaces, quotes or @ signs in a name
    // can't be taken for attribute syntax. Text "@zovclass newobj" with attr "text" and value "my
    // patch" gives a dictionary with two entries, zovclass and text.
    if (attr)
        dictionary_appendsym(d, S(attr), S(value.c_str()));
    t_object *made = jdrag_createobject(drag, view, d, i);
    // The dictionary is still owned here after the call, so it is freed whether or not a box was
    // made.
    object_free(d);
    return made;
}

// atoms holds the arguments without the selector: "read" with one atom gives a message of two
// words, and an empty vector gives the selector alone.
t_object *message_box(t_object *drag, t_object *view, t_symbol *selector, const std::vector<t_atom> &atoms, long i)
{
    return jdrag_createmessage(drag, view, selector, static_cast<long>(atoms.size()),
                               const_cast<t_atom *>(atoms.data()), i);
}

t_object *controller_of(t_object *patcher)
{
    return jpatcher_get_controller(patcher);
}

// The file's contents pasted by the controller with their boxes relative to
// (x, y), as one edit; a full path names its folder, a plain name is searched.
void paste_file_at(t_object *patcher, const std::string &name, double x, double y)
{
    t_object *controller = controller_of(patcher);
    // base below has room for MAX_PATH_CHARS characters including the terminator, so a name of
    // that length or more is turned away first. Plain names go through the same test.
    if (!controller || name.size() >= MAX_PATH_CHARS)
        return;
    if (name.find('/') == std::string::npos) {
        jpatchercontroller_dopastefileat(controller, name.c_str(), 0, 0, 0, x, y);
        return;
    }
    char base[MAX_PATH_CHARS];
    short path = 0;
    // The full name is split into a folder id in path and the file part in base, with 0 for
    // success. "/a/b.pat" is pasted as "b.pat" from the folder /a; when the split fails nothing is
    // pasted.
    if (path_frompathname(name.c_str(), &path, base) == 0)
        jpatchercontroller_dopastefileat(controller, base, 0, 1, path, x, y);
}

void insert_item(t_object *patcher, t_object *drag, long i)
{
    double x = 0, y = 0;
    jdrag_getlocation(drag, i, &x, &y);
    // Each item goes 15 further right and down than the one before, so files dropped together
    // don't cover each other exactly. With a drop location of (100, 40), item 0 lands at (100, 40)
    // and item 2 at (130, 70).
    paste_file_at(patcher, plain(drag, i), x + 15.0 * static_cast<double>(i), y + 15.0 * static_cast<double>(i));
}

// What the dragged attribute object answers.
t_symbol *ask_symbol(t_object *attr, const char *msg)
{
    // Stays null when there is no object or it has no such method, so a single null test in the
    // caller covers both. The zgetfn test keeps the message from going to an object that doesn't
    // answer it.
    t_symbol *s = nullptr;
    if (attr && zgetfn(attr, S(msg)))
        object_method(attr, S(msg), &s);
    return s;
}

// Works as ask_symbol does, with 0 for a missing object or method. An attribute that doesn't
// answer "sendboxattr" is therefore handled as one that needs no "sendbox".
long ask_long(t_object *attr, const char *msg)
{
    long v = 0;
    if (attr && zgetfn(attr, S(msg)))
        object_method(attr, S(msg), &v);
    return v;
}

std::vector<t_atom> ask_atoms(t_object *attr, const char *msg, long max)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (attr && zgetfn(attr, S(msg)))
        object_method(attr, S(msg), &ac, &av);
    // The count is held between 0 and max: a negative count gives an empty vector, and 20 atoms
    // with a max of 16 give the first 16. With no answer av is null and ac is 0, which is an empty
    // range.
    std::vector<t_atom> out(av, av + std::min(std::max(ac, 0L), max));
    // The answered array is owned here. The atoms have been copied by now, so callers have nothing
    // to free.
    sysmem_freeptr(av);
    return out;
}

// ---- Handlers ----

void drag_attr_attrui(t_object *patcher, t_object *drag, long i, t_object *view, t_symbol *)
{
    t_object *attr = jdrag_getobject(drag, i);
    if (!attr)
        return;
    t_object *made = dictionary_box(drag, view, "@zovclass newobj @text attrui", i);
    t_symbol *name = ask_symbol(attr, "getname");
    if (!made || !name)
        return;
    t_atom box, value;
    // The controller sets attributes on boxes, so the created object is turned into its box first.
    // The new attrui then gets the dragged attribute's name as its "attr" value.
    atom_setobj(&box, box_of(made));
    atom_setsym(&value, name);
    jpatchercontroller_setattr(controller_of(patcher), 1, &box, S("attr"), 0, 1, &value);
}

// Shared by the two handlers below. When the attribute answers sendboxattr, the message has to go
// through "sendbox": the name moves from the selector to the first argument, giving "sendbox name
// ..." in place of "name ...".
void attr_message(t_object *drag, long i, t_object *view, bool withformat)
{
    t_object *attr = jdrag_getobject(drag, i);
    if (!attr)
        return;
    const bool onbox = ask_long(attr, "sendboxattr") != 0;
    t_symbol *msg = ask_symbol(attr, "getmsgname");
    if (!msg)
        return;
    std::vector<t_atom> atoms;
    if (onbox) {
        t_atom a;
        atom_setsym(&a, msg);
        atoms.push_back(a);
    }
    // The message is kept to 16 arguments. With sendbox the name already takes one of them, which
    // leaves 15 for the format.
    if (withformat)
        for (const t_atom &a : ask_atoms(attr, "getformat", onbox ? 15 : 16))
            atoms.push_back(a);
    message_box(drag, view, onbox ? S("sendbox") : msg, atoms, i);
}

void drag_attr_dollarargs(t_object *, t_object *drag, long i, t_object *view, t_symbol *)
{
    attr_message(drag, i, view, true);
}

void drag_attr_noargs(t_object *, t_object *drag, long i, t_object *view, t_symbol *)
{
    attr_message(drag, i, view, false);
}

void drag_attr_values(t_object *, t_object *drag, long i, t_object *view, t_symbol *)
{
    t_object *attr = jdrag_getobject(drag, i);
    if (!attr)
        return;
    const bool onbox = ask_long(attr, "sendboxattr") != 0;
    t_symbol *name = ask_symbol(attr, "getname");
    std::vector<t_atom> values = ask_atoms(attr, "getcurrentvalue", 1 << 20);
    // Without values no box is made. attr_message differs here: it makes its box even when the
    // format is empty, with the name alone.
    if (!name || values.empty())
        return;
    // For an attribute called size with the values 1 2, the box reads "size 1 2", or "sendbox size
    // 1 2" when sendboxattr is set.
    if (onbox) {
        t_atom a;
        atom_setsym(&a, name);
        values.insert(values.begin(), a);
    }
    message_box(drag, view, onbox ? S("sendbox") : name, values, i);
}

void drag_message(t_object *, t_object *drag, long i, t_object *view, t_symbol *)
{
    const std::string name = plain(drag, i);
    // These three names are types of message and not words to send, so each gets the UI object for
    // that type instead of a message box with the word in it.
    const char *fixed = name == "int" ? "@zovclass number" : name == "float" ? "@zovclass flonum"
                        : name == "bang"                    ? "@zovclass button"
                                                            : nullptr;
    if (fixed) {
        dictionary_box(drag, view, fixed, i);
        return;
    }
    // Both names stand for arbitrary content, so the box gets the placeholders $1 and $2 to be
    // filled by what arrives, and not the word itself.
    if (name == "list" || name == "anything") {
        dictionary_box(drag, view, "@zovclass message @text \"$1 $2\"", i);
        return;
    }
    message_box(drag, view, S(name.c_str()), {}, i);
}

void drag_patcher_abstraction(t_object *, t_object *drag, long i, t_object *view, t_symbol *)
{
    dictionary_box(drag, view, "@zovclass newobj", i, "text", quoted(drag, i));
}

void drag_patcher_subpatcher(t_object *, t_object *drag, long i, t_object *view, t_symbol *)
{
    // The file's name is only the argument of the p object here. The contents arrive in the loop
    // below, pasted at (0, 0) into the patcher the object holds.
    t_object *made = object_box(drag, view, "p", quoted(drag, i), i);
    if (!made)
        return;
    const std::string file = plain(drag, i);
    // object_subpatcher takes the index by address and answers null when there is no further
    // subpatcher, which is the only way out of the loop. Each patcher found gets the contents.
    for (long k = 0;; ++k) {
        auto *sub = static_cast<t_object *>(object_subpatcher(made, &k, nullptr));
        if (!sub)
            break;
        paste_file_at(sub, file, 0, 0);
    }
}

void drag_patcher_insert(t_object *patcher, t_object *drag, long i, t_object *, t_symbol *)
{
    // Every item goes in with the first run; the others would repeat them.
    if (i != 0)
        return;
    // insert_item uses k for both the name and the offset, so the items still spread by 15 each
    // although a single run places them all.
    for (long k = 0, n = jdrag_itemcount(drag); k < n; ++k)
        insert_item(patcher, drag, k);
}

void drag_patcher_bpatcher(t_object *, t_object *drag, long i, t_object *view, t_symbol *)
{
    dictionary_box(drag, view, "@zovclass bpatcher @embed 1", i, "name", plain(drag, i));
}

void drag_patcher_open(t_object *, t_object *drag, long i, t_object *, t_symbol *)
{
    // The application object is the one bound to the symbol "zov". With nothing bound there
    // s_thing is null and the drop does nothing.
    auto *app = static_cast<t_object *>(S("zov")->s_thing);
    if (!app)
        return;
    t_atom a[2];
    // openfile gets two symbols, a fresh unique one and then the file's name, so no two calls
    // share the first argument.
    atom_setsym(a, symbol_unique());
    atom_setsym(a + 1, S(plain(drag, i).c_str()));
    object_method_typed(app, S("openfile"), 2, a, nullptr);
}

void drag_patcher_dictionary(t_object *patcher, t_object *drag, long i, t_object *, t_symbol *)
{
    const std::string name = plain(drag, i);
    // The lookup retains the dictionary, so every path on which d is set has to reach
    // dictobj_release, including the one where the controller cast gives null.
    t_dictionary *d = dictobj_findregistered_retain(S(name.c_str()));
    if (!d) {
        bug("no dict for %s", name.c_str());
        return;
    }
    auto *x = zov_editing::controller_cast(controller_of(patcher));
    if (x) {
        double px = 0, py = 0;
        jdrag_getlocation(drag, i, &px, &py);
        // The paste takes its place from the patcher's offset, so the offset is the drop point for
        // this one call and offsetdisabled is 1 meanwhile. The flag must be read before it is
        // changed, as it gets its earlier value back; the offset goes to (0, 0) whatever it was
        // before.
        const long disabled = x->offsetdisabled;
        jpatcher_setoffset(patcher, px, py);
        x->offsetdisabled = 1;
        jpatchercontroller_pastefromdictionary(&x->ob, d, 23);
        x->offsetdisabled = disabled;
        jpatcher_setoffset(patcher, 0, 0);
    }
    dictobj_release(d);
}

void drag_object_new(t_object *patcher, t_object *drag, long i, t_object *view, t_symbol *)
{
    const std::string n = plain(drag, i);
    // The class is the text before the first space, at most 255 characters: "cycle~ 440" gives
    // "cycle~". With no space find returns npos, min() picks 255, and substr stops at the end of
    // n.
    const std::string first = n.substr(0, std::min(n.find(' '), static_cast<size_t>(255)));
    t_symbol *ns = object_attr_getsym(patcher, S("classnamespace"));
    t_class *c = class_findbyname(ns && ns->s_name[0] ? ns : _sym_box, S(first.c_str()));
    // A UI class is created from its full text at once. Everything else, including a name that
    // matches no class, starts as an empty newobj whose text the view inserts below.
    if (c && class_is_ui(c)) {
        const std::string text = "@zovclass newobj @text \"" + n + "\"";
        t_object *made = dictionary_box(drag, view, text.c_str(), i);
        // These boxes hold text that the user types, so editing begins straight away. That needs a
        // view, which may be null.
        if (made && view && (first == "newobj" || first == "message" || first == "comment")) {
            t_atom a;
            atom_setobj(&a, box_of(made));
            object_method_typed(view, S("begineditbox"), 1, &a, nullptr);
        }
        return;
    }
    t_object *made = dictionary_box(drag, view, "@zovclass newobj", i);
    if (made && view)
        object_method(view, S("insertboxtext"), box_of(made), n.c_str());
}

void drag_clipping_patcher(t_object *patcher, t_object *drag, long i, t_object *view, t_symbol *)
{
    const std::string n = plain(drag, i);
    // A file that contains a bpatcher is loaded into a bpatcher box. The contents of any other
    // file are pasted as separate boxes, shifted by the item's index as insert_item does.
    if (jpatcher_file_contains_bpatcher(n.c_str()))
        dictionary_box(drag, view, "@zovclass bpatcher @extract 1", i, "name", n);
    else
        insert_item(patcher, drag, i);
}

void drag_snippet(t_object *patcher, t_object *drag, long i, t_object *view, t_symbol *)
{
    jpatcher_snippet_drop(patcher, drag, i, view, plain(drag, i).c_str());
}

void drag_file_message(t_object *, t_object *drag, long i, t_object *view, t_symbol *extra)
{
    // extra is the third column of a drop action in the rules, for example "read" for an image or
    // "open" for a sound. It becomes the selector of the message, so without it there is nothing
    // to make.
    if (!extra)
        return;
    t_atom a;
    atom_setsym(&a, S(plain(drag, i).c_str()));
    message_box(drag, view, extra, {a}, i);
}

// The channel count from the sound file's header, "" when it can't be read.
std::string channels_of(const std::string &name)
{
    char file[MAX_PATH_CHARS];
    std::snprintf(file, sizeof file, "%s", name.c_str());
    short path = 0;
    uint32_t type = 0;
    if (locatefile_extended(file, &path, &type, nullptr, 0) != 0)
        return "";
    // A file named by its whole path comes without its type: read it there.
    t_fileinfo fi{};
    if (!type && path_fileinfo(file, path, &fi) == 0)
        type = fi.type;
    t_sndfile_info info{};
    // A failure gives "" and not "0", which leaves the choice to the caller: drag_audiofile_buffer
    // then writes no count, while drag_pexo_audiofile_buffer writes 1.
    if (sndfile_info(file, path, type, &info) != 0)
        return "";
    return std::to_string(info.sf_channels);
}

void drag_audiofile_sound(t_object *, t_object *drag, long i, t_object *view, t_symbol *)
{
    // The action runs once for each item, but one object takes all the files: the run for item 0
    // formats the whole drag and the later runs do nothing. The next two handlers work the same
    // way.
    if (i == 0)
        object_box(drag, view, "playlist~", jpatcher_drag_format_args(drag, "@autochan 1 @sources"), 0);
}

void drag_movie_playlist(t_object *, t_object *drag, long i, t_object *view, t_symbol *)
{
    if (i == 0)
        object_box(drag, view, "vdr.playlist", jpatcher_drag_format_args(drag, "@sources"), 0);
}

void drag_dict_playlist(t_object *, t_object *drag, long i, t_object *view, t_symbol *)
{
    if (i == 0)
        object_box(drag, view, "playlist", jpatcher_drag_format_args(drag, "@sources"), 0);
}

void drag_audiofile_sfplay(t_object *, t_object *drag, long i, t_object *view, t_symbol *)
{
    t_object *made = object_box(drag, view, "sfplay~", "2 @audiofile " + quoted(drag, i), i);
    // The file is given twice, quoted in the attribute text and then as a plain symbol in an open
    // message, which needs no quotes because nothing parses it.
    if (made)
        object_method(made, S("open"), S(plain(drag, i).c_str()));
}

void drag_audiofile_buffer(t_object *, t_object *drag, long i, t_object *view, t_symbol *)
{
    const std::string N = quoted(drag, i);
    // The item's name serves as the buffer's name and as its file. Quoting aside, a stereo a.wav
    // gives "buffer~ a.wav a.wav -1 2".
    const std::string text = "buffer~ " + N + " " + N + " -1 " + channels_of(plain(drag, i));
    dictionary_box(drag, view, "@zovclass newobj", i, "text", text);
}

// "b_" and the file's last component with every character but ASCII
// letters and digits made "_".
std::string buffer_name(const std::string &path)
{
    // Either separator may end the folder part. "/loops/My Kick.wav" becomes "b_My_Kick_wav": the
    // folder is dropped, and the space and the dot are replaced.
    const size_t slash = path.find_last_of("/\\");
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // isalnum is defined only for unsigned char values and EOF, hence the cast. The test against
    // 127 keeps a locale from letting accented letters through; a letter of two bytes in UTF-8
    // becomes two underscores.
    for (char &ch : base)
        if (!std::isalnum(static_cast<unsigned char>(ch)) || static_cast<unsigned char>(ch) > 127)
            ch = '_';
    return "b_" + base;
}

void drag_pexo_audiofile_buffer(t_object *, t_object *drag, long, t_object *view, t_symbol *)
{
    // The rules add this action once for the whole drag, so the handler walks the items itself and
    // ignores the index it is given.
    const long n = jdrag_itemcount(drag);
    std::string names;
    for (long i = 0; i < n; ++i) {
        const std::string b = buffer_name(plain(drag, i));
        std::string channels = channels_of(plain(drag, i));
        // @channels has to be followed by a value, so a file whose header can't be read counts as
        // mono.
        if (channels.empty())
            channels = "1";
        dictionary_box(drag, view, "@zovclass newobj", i, "text",
                       "buffer~ " + b + " @file " + quoted(drag, i) + " @channels " + channels);
        names += b + " ";
    }
    // Several buffers also get a multibuffer~ that lists them all. It is created with index n, one
    // past the last item, so it shares no index with a buffer~ box. For a.wav and b.wav the list
    // is "b_a_wav b_b_wav ".
    if (n > 1)
        dictionary_box(drag, view, "@zovclass newobj", n, "text", "multibuffer~ change_me @buffers " + names);
}

// Class and argument prefix of an object box made with N.
struct object_with_file {
    const char *selector;
    const char *classname;
    // Joined directly to the quoted name, so a prefix that isn't empty must end in a space: "@file
    // " and a.jxs give "@file a.jxs".
    const char *prefix; // before N; "" for none
    // Split at its first space: "tarn @tarn " gives the class tarn and the prefix "@tarn ". A
    // value here must contain that space for the split to work.
    const char *other;  // outside the "box" name space: class and prefix, or null
};

// The handler stops at the first row with its selector, so selectors must be unique while the
// order is free. A new row is registered by add_table without more code.
const object_with_file k_object_boxes[] = {
    {"drag_patcher_pfft", "pfft~", "", nullptr},
    {"drag_patcher_poly", "poly~", "", nullptr},
    {"drag_audioplugin_vst", "vst~", "", nullptr},
    {"drag_movie_qtmovie", "vdr.movie", "@moviefile ", nullptr},
    {"drag_javascript_js", "js", "", nullptr},
    {"drag_text_text", "text", "", nullptr},
    {"drag_folder_folder", "folder", "", nullptr},
    {"drag_shader_shader", "vdr.gl.shader", "@name new_shader @file ", nullptr},
    {"drag_shader_slab", "vdr.gl.slab", "@file ", nullptr},
    {"drag_pass", "vdr.gl.pass", "@file ", nullptr},
    {"drag_model", "vdr.gl.model", "@file ", nullptr},
    {"drag_material", "vdr.gl.material", "@matfile ", nullptr},
    {"drag_tarndsp", "tarn~", "@tarn ", "tarn @tarn "},
    {"drag_tarnvdr", "vdr.tarn", "@tarn ", "tarn @tarn "},
    {"drag_vdrglpix", "vdr.gl.pix", "@tarn ", "tarn @tarn "},
    {"drag_pexo", "pexo~", "@patchername ", "p @file "},
    {"drag_pexo_attrset", "set", "", nullptr},
    {"drag_zovfordova_zdev", "zdev~", "", nullptr},
    {"drag_zovfordova", "zdev~", "", nullptr},
};

// Boxes from a dictionary text with one attribute set to n.
struct box_with_file {
    const char *selector;
    const char *text;
    const char *attr;
};

// The file's name never becomes part of text. It is stored unquoted, as a symbol, under the
// attribute that attr names.
const box_with_file k_dictionary_boxes[] = {
    {"drag_image_fpic", "@zovclass fpic @autofit 1 @forceaspect 1", "pic"},
    {"drag_image_embedded", "@zovclass fpic @embed 1 @autofit 1 @forceaspect 1", "pic"},
    {"drag_movie_imovie", "@zovclass imovie", "name"},
    {"drag_javascript_jsui", "@zovclass jsui", "filename"},
    {"drag_webpage_veza", "@zovclass veza", "url"},
    {"drag_folder_umenu", "@zovclass umenu @autopopulate 1 @depth 1", "prefix"},
};

// The handlers of the two tables find their row by the selector they were
// sent, which the drop passes to the method's record only as its name.
t_symbol *s_current = nullptr;

void object_with_file_handler(t_object *patcher, t_object *drag, long i, t_object *view, t_symbol *)
{
    for (const object_with_file &row : k_object_boxes) {
        if (S(row.selector) != s_current)
            continue;
        const bool box = in_box_namespace(patcher);
        std::string cls = row.classname, prefix = row.prefix;
        // Only rows with an other column change outside the box name space. There drag_pexo makes
        // "p @file name" instead of "pexo~ @patchername name", while a row with null keeps its own
        // class and prefix.
        if (!box && row.other) {
            const std::string other = row.other;
            const size_t space = other.find(' ');
            cls = other.substr(0, space);
            prefix = other.substr(space + 1);
        }
        object_box(drag, view, cls.c_str(), prefix + quoted(drag, i), i);
        return;
    }
}

void dictionary_box_handler(t_object *, t_object *drag, long i, t_object *view, t_symbol *)
{
    for (const box_with_file &row : k_dictionary_boxes)
        if (S(row.selector) == s_current)
            dictionary_box(drag, view, row.text, i, row.attr, plain(drag, i));
}

void colour(t_object *patcher, t_object *drag, const char *attrname)
{
    // Only the first item's colour is read, so further items in the drag have no influence.
    t_object *o = jdrag_getobject(drag, 0);
    long ac = 0;
    // Starts as null so that the failure branch can free it whether or not the getter had
    // allocated anything.
    t_atom *av = nullptr;
    if (!o || object_attr_getvalueof(o, S("color"), &ac, &av) != ERR_NONE || ac <= 0) {
        sysmem_freeptr(av);
        return;
    }
    jpatchercontroller_setpatcherattr(controller_of(patcher), S(attrname), ac, av);
    sysmem_freeptr(av);
}

void drag_color_bg(t_object *patcher, t_object *drag, long, t_object *, t_symbol *)
{
    colour(patcher, drag, "locked_bgcolor");
}

void drag_color_editingbg(t_object *patcher, t_object *drag, long, t_object *, t_symbol *)
{
    colour(patcher, drag, "editing_bgcolor");
}

// The first box of the prototype named by the item, told its prototype's
// name; nothing when the prototype, its boxes or that box are missing.
void drag_prototype(t_object *, t_object *drag, long i, t_object *view, t_symbol *)
{
    t_symbol *name = jdrag_getitemsymbol(drag, i);
    t_dictionary *prototype = nullptr;
    if (!name || prototype_getdictionary(nullptr, name, &prototype) != 0 || !prototype)
        return;
    t_dictionary *box = prototype_firstbox(prototype);
    if (box) {
        // The name has to be in the dictionary before the box is created from it, since the new
        // box gets its settings from there.
        dictionary_appendsym(box, S("prototypename"), name);
        jdrag_createobject(drag, view, box, i);
    }
    // box was taken out of prototype and is not freed by itself, so the prototype is released only
    // after the box has been made.
    object_free(prototype);
}

void drag_nothing(t_object *, t_object *, long, t_object *, t_symbol *) {}

struct named_handler {
    const char *selector;
    handler fn;
};

// Holds the selectors that have a function of their own; those of the two tables above are
// registered separately. The clipping variants for bpatcher and open share the patcher's handlers,
// as they need nothing but the item's name.
const named_handler k_handlers[] = {
    {"drag_attr_dollarargs", drag_attr_dollarargs},
    {"drag_attr_noargs", drag_attr_noargs},
    {"drag_attr_values", drag_attr_values},
    {"drag_attr_attrui", drag_attr_attrui},
    {"drag_message", drag_message},
    {"drag_patcher_abstraction", drag_patcher_abstraction},
    {"drag_patcher_subpatcher", drag_patcher_subpatcher},
    {"drag_patcher_insert", drag_patcher_insert},
    {"drag_patcher_bpatcher", drag_patcher_bpatcher},
    {"drag_patcher_open", drag_patcher_open},
    {"drag_object_new", drag_object_new},
    {"drag_prototype", drag_prototype},
    {"drag_snippet", drag_snippet},
    {"drag_clipping_patcher", drag_clipping_patcher},
    {"drag_clipping_bpatcher", drag_patcher_bpatcher},
    {"drag_clipping_open", drag_patcher_open},
    {"drag_file_message", drag_file_message},
    {"drag_audiofile_sound", drag_audiofile_sound},
    {"drag_movie_playlist", drag_movie_playlist},
    {"drag_dict_playlist", drag_dict_playlist},
    {"drag_audiofile_sfplay", drag_audiofile_sfplay},
    {"drag_audiofile_buffer", drag_audiofile_buffer},
    {"drag_pexo_audiofile_buffer", drag_pexo_audiofile_buffer},
    {"drag_color_bg", drag_color_bg},
    {"drag_color_editingbg", drag_color_editingbg},
    {"drag_patcher_dictionary", drag_patcher_dictionary},
    // A URL dropped on a patcher does nothing.
    {"drag_url", drag_nothing},
    // Module drops change nothing: what they should do is still open.
    {"drag_module", drag_nothing},
    {"drag_patchermodule", drag_nothing},
};

}

// Builds one argument text for objects that take all dropped files together. Prefix "@sources"
// with the items a.wav and my loop.wav gives @sources a.wav "my loop.wav" with a space after each
// name. A null prefix counts as empty, and a drag without items gives just the prefix and a space.
std::string jpatcher_drag_format_args(t_object *drag, const char *prefix)
{
    std::string out = prefix ? prefix : "";
    out += " ";
    for (long i = 0, n = jdrag_itemcount(drag); i < n; ++i) {
        // Quoted here rather than by the drag: its text has no room for the
        // quotes and backslashes of a name as long as an item holds.
        std::string name;
        for (char ch : plain(drag, i)) {
            if (ch == '"')
                name += '\\';
            name += ch;
        }
        if (name.find_first_of("/\\") != std::string::npos) {
            // Only a name with a separator is treated as a path. The buffer is larger than the
            // name by MAX_PATH_CHARS because the conformed spelling may be longer, and when
            // conforming fails the name stays as it was.
            std::vector<char> conformed(name.size() + MAX_PATH_CHARS);
            if (path_nameconform(name.c_str(), conformed.data(), 3, 3) == 0)
                name = conformed.data();
        }
        // The enclosing quotes go on last, so that path_nameconform doesn't see them as part of
        // the path. A name without spaces stays bare.
        if (name.find(' ') != std::string::npos)
            name = "\"" + name + "\"";
        out += name + " ";
    }
    return out;
}

namespace {

// A method per selector of the two tables: the drop calls the method by the
// selector's name, and the method tells the shared handler which row it is.
template <size_t I, bool Objects>
void table_method(t_object *patcher, t_object *drag, long i, t_object *view, t_symbol *extra)
{
    s_current = S(Objects ? k_object_boxes[I].selector : k_dictionary_boxes[I].selector);
    if (Objects)
        object_with_file_handler(patcher, drag, i, view, extra);
    else
        dictionary_box_handler(patcher, drag, i, view, extra);
    // S() gives a symbol for each row, so with null here no row matches outside a running method.
    s_current = nullptr;
}

// The fold expands to one class_addmethod call per row, each with its own instance of table_method
// whose row index is fixed at compile time.
template <bool Objects, size_t... I>
void add_table(t_class *c, std::index_sequence<I...>)
{
    (class_addmethod(c, fn_cast<method>(table_method<I, Objects>),
                     Objects ? k_object_boxes[I].selector : k_dictionary_boxes[I].selector, ATOM_PRIVATE, 0),
     ...);
}

}

void jpatcher_drag_handlers_register(t_class *c)
{
    // fn_cast hides the parameter types, so a wrong signature would go unnoticed at registration.
    // The handler type of the array checks these functions; table_method has to keep the same
    // parameters without that help.
    for (const named_handler &h : k_handlers)
        class_addmethod(c, fn_cast<method>(h.fn), h.selector, ATOM_PRIVATE, 0);
    // The index sequences are made from the array sizes, so adding or removing a row needs no
    // change here.
    add_table<true>(c, std::make_index_sequence<std::size(k_object_boxes)>{});
    add_table<false>(c, std::make_index_sequence<std::size(k_dictionary_boxes)>{});
}
