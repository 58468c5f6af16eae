// Pasting a file's boxes at a point or into an object, and reverting a
// patcher to its saved file. The pasted boxes land relative to the point:
// the controller's own cascading offset is off meanwhile.
#include "ui/editing/attributes/attribute_edits.h"
#include "ui/editing/controller_util.h"
#include "ui/editing/undo_records.h"
#include "ui/editing/workspace/patcher_workspace.h"

#include "core/object/messages/dispatch.h"
#include "core/path/files/locatefile.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/documents/zdev_loader.h"
#include "patcher/record/jpatcher_internal.h"
#include "zov/atom.h"
#include "zov/binbuf.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/nametab.h"
#include "zov/path.h"
#include "zov/post.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Pastes files and dictionaries into a patcher through its controller. A file is located or
// checked, its type code picks the reader, and the resulting patcher dictionary or binbuf goes to
// the controller's paste call. Each placed paste follows one order: disable the cascading offset,
// set the patcher's offset to the point, paste, then restore both. Reverting cuts the existing
// boxes and pastes the patcher's own file at 0, 0 in one transaction, and pasting into an object
// repeats the file paste for its subpatchers.
constexpr uint32_t fourcc(const char (&s)[5])
{
    return static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24
           | static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16
           | static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8
           | static_cast<uint32_t>(static_cast<unsigned char>(s[3]));
}

constexpr long kNewObjectFlags = 23;
constexpr size_t kNameBuffer = 2048;

// Passed to locatefile_extended as the accepted types when no path is given. A new entry also
// needs a look at paste_by_type, where a type without its own branch is read as a binbuf.
const uint32_t kPasteTypes[] = {fourcc("JSON"), fourcc("zovb"), fourcc("TEXT"), fourcc("TrnX"), fourcc("zPrj"),
                                fourcc("zZip"), fourcc("zLsn"), fourcc("zPak"), fourcc("zdev"), fourcc("zSnp")};

// The file name without its type suffix, in at most 512 bytes.
std::string group_name(const char *file)
{
    // Reads at most 511 bytes, so a longer name is cut before the suffix is looked for.
    std::string name(file, strnlen(file, 511));
    // Only the last dot counts, and a leading one is kept: "a.b.json" gives "a.b", while ".json"
    // stays whole.
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// A null patcher pastes nothing, so callers can hand over the result of patcher_of unchecked. With
// wrap set, the patcher goes in as a dictionary holding "group", which holds "name" and "patcher".
void paste_patcher(t_object *controller, t_dictionary *patcher, const char *file, bool wrap)
{
    if (!patcher)
        return;
    if (!wrap) {
        jpatchercontroller_pastefromdictionary(controller, patcher, kNewObjectFlags);
        return;
    }
    t_dictionary *outer = dictionary_new();
    t_dictionary *group = dictionary_new();
    dictionary_appendsym(group, gensym("name"), gensym(group_name(file).c_str()));
    // The group gets a clone because the patcher still belongs to the caller's document, which
    // paste_by_type frees on its own after the paste.
    dictionary_appenddictionary(group, gensym("patcher"), &dictionary_clone(patcher)->d_obj);
    dictionary_appenddictionary(outer, gensym("group"), &group->d_obj);
    jpatchercontroller_pastefromdictionary(controller, outer, kNewObjectFlags);
    object_free(outer);
}

// The result points into doc and is not a copy, so doc must outlive its use. A null doc or a
// missing "patcher" entry gives null.
t_dictionary *patcher_of(t_dictionary *doc)
{
    t_object *p = nullptr;
    return doc && dictionary_getdictionary(doc, gensym("patcher"), &p) == ERR_NONE
               ? reinterpret_cast<t_dictionary *>(p)
               : nullptr;
}

void paste_by_type(t_object *controller, const char *name, short path, uint32_t type, bool wrap)
{
    if (type == fourcc("JSON") || type == fourcc("zSnp")) {
        t_dictionary *doc = nullptr;
        // The paste has to come before doc is freed, since the pasted dictionary is part of it.
        if (dictionary_read(name, path, &doc) == ERR_NONE)
            paste_patcher(controller, patcher_of(doc), name, wrap);
        if (doc)
            object_free(doc);
    } else if (type == fourcc("zdev")) {
        t_dictionary *doc = nullptr;
        // The result of the call is not looked at: doc starts as null, and if it stays so,
        // patcher_of and paste_patcher pass the null along and nothing is pasted.
        loader_getpatcherdictionary_fromzdev(name, path, &doc);
        paste_patcher(controller, patcher_of(doc), name, wrap);
        if (doc)
            object_free(doc);
    } else {
        t_binbuf *b = binbuf_new();
        // Wrapping has no effect on this branch, as a binbuf is pasted directly. The last argument
        // of the read is 1 for "zovb" and 0 for the other types that end up here.
        if (b && binbuf_read(b, name, path, type == fourcc("zovb") ? 1 : 0) == 0)
            jpatchercontroller_pastefrombinbuf(controller, b, 1, kNewObjectFlags);
        if (b)
            object_free(b);
    }
}

// "pastedictobjat" (dictionary, x, y): the dictionary's boxes at the point.
long pastedictobjat_method(t_jpatchercontroller *x, t_dictionary *d, double px, double py)
{
    if (!d || !x->patcher)
        return 0;
    // The returned setting is handed back after the paste, so a caller that had already disabled
    // the offset finds it still disabled.
    const long disabled = jpatchercontroller_disableoffset(&x->ob, 1);
    jpatcher_setoffset(x->patcher, px, py);
    jpatchercontroller_pastefromdictionary(&x->ob, d, kNewObjectFlags);
    jpatchercontroller_disableoffset(&x->ob, disabled);
    jpatcher_setoffset(x->patcher, 0, 0);
    return 0;
}

long reverttosaved_method(t_jpatchercontroller *x, long)
{
    t_jpatcher *p = x->patcher ? jpatcher_cast(x->patcher) : nullptr;
    t_symbol *file = x->patcher ? jpatcher_get_filename(x->patcher) : nullptr;
    if (!p || !file || !*file->s_name)
        return 0;
    t_fileinfo info{};
    // Checked before the transaction opens and any box is cut, so a file that is gone leaves the
    // patcher as it was.
    if (path_fileinfo(file->s_name, p->p_path, &info) != 0) {
        object_error(nullptr, "revert: %s is no longer present", file->s_name);
        return 0;
    }
    jpatchercontroller_begintransaction_command(&x->ob, gensym("reverttosaved"));
    std::vector<t_atom> boxes;
    // The boxes are gathered first and cut in one call, because the walk needs each box still in
    // the list to find the next.
    for (t_object *b = jpatcher_get_firstobject(x->patcher); b; b = jbox_get_nextobject(b)) {
        boxes.emplace_back();
        atom_setobj(&boxes.back(), b);
    }
    if (!boxes.empty())
        jpatchercontroller_cutboxes(&x->ob, static_cast<long>(boxes.size()), boxes.data());
    // With pathgiven set, the patcher's own path is used and no search runs, so a file of the same
    // name elsewhere cannot be picked up.
    jpatchercontroller_dopastefileat(&x->ob, file->s_name, 0, 1, p->p_path, 0, 0);
    jpatchercontroller_endtransaction(&x->ob);
    jpatcher_notifyzovworkspacechange(x->patcher);
    return 0;
}

}

namespace zov_editing {

void register_filepaste_messages(t_class *c)
{
    // The cast drops the parameter types, so a sender must pass exactly a dictionary and two
    // doubles.
    class_addmethod(c, fn_cast<method>(pastedictobjat_method), "pastedictobjat", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(reverttosaved_method), "reverttosaved", ATOM_PRIVATE, 0);
}

}

extern "C" {

long jpatchercontroller_dopastefileat(t_object *controller, const char *filename, long wrapgroup, long pathgiven,
                                      short path, double px, double py)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    if (!x || !x->patcher || !filename)
        return 0;
    // A longer name is not cut: the cut one could name another file.
    if (std::strlen(filename) >= kNameBuffer)
        return 0;
    // The search takes a writable name, hence the copy. The check above leaves room for the end
    // byte: at most 2047 characters fit.
    char name[kNameBuffer];
    std::strcpy(name, filename);
    const long disabled = jpatchercontroller_disableoffset(controller, 1);
    jpatcher_setoffset(x->patcher, px, py);
    uint32_t type = 0;
    bool found = false;
    if (pathgiven) {
        t_fileinfo info{};
        found = path_fileinfo(name, path, &info) == 0;
        type = info.type;
    } else {
        // The search fills in path and type, which replace the caller's path for the read below.
        found = locatefile_extended(name, &path, &type, kPasteTypes,
                                    static_cast<short>(sizeof kPasteTypes / sizeof kPasteTypes[0]))
                == 0;
    }
    if (found)
        paste_by_type(controller, name, path, type, wrapgroup != 0);
    // Reached whether or not the file was found, so a failed lookup does not leave the offsets
    // changed.
    jpatchercontroller_disableoffset(controller, disabled);
    jpatcher_setoffset(x->patcher, 0, 0);
    return 0;
}

long jpatchercontroller_pastefileat(t_object *controller, const char *filename, double px, double py)
{
    return jpatchercontroller_dopastefileat(controller, filename, 0, 0, 0, px, py);
}

long jpatchercontroller_pastefileintoobject(t_object *object, const char *filename)
{
    if (!object)
        return 0;
    // object_subpatcher moves index forward from call to call, and a null result ends the walk. A
    // subpatcher without a controller is skipped, but the walk goes on.
    long index = 0;
    for (;;) {
        const long before = index;
        auto *sub = static_cast<t_object *>(object_subpatcher(object, &index, nullptr));
        if (!sub)
            break;
        if (t_object *controller = jpatcher_get_controller(sub))
            jpatchercontroller_dopastefileat(controller, filename, 0, 0, 0, 0, 0);
        // An owner that does not count on would answer the same one forever.
        if (index == before)
            break;
    }
    return 0;
}

}
