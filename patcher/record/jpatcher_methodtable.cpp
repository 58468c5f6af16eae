// The patcher's message table in registration order, and its registration
// from what the patcher modules staged.
#include "patcher/record/jpatcher_methodtable.h"

#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <unordered_map>

namespace {

// Editors list methods in this order, and every method from "imbed" on is
// marked undocumented, so the order is part of what the class shows.
const std::vector<const char *> kOrder = {
    "noedit", "allowedit", "imbed", "allowmod", "moveboxes", "sizeboxes", "snaptogrid_notify", "script", "dirty",
    "clean", "write", "writeas", "dispose", "patcher", "p", "frontcoll", "setcoll", "wclose", "path", "fullscreen",
    "topmost", "savewindow", "getnextloadbang", "setnextloadbang", "loadbang", "closebang", "filename", "brgb",
    "brgba", "reinitialize", "newobject", "newpatchline", "connect", "disconnect", "sendpatchline", "remove",
    "replace", "deleteobj", "grabfocus", "mousedoubleclick", "dblclick", "editobject", "bringtofront", "sendtoback",
    "bringforward", "sendbackward", "includebg", "excludebg", "setclassnamespace", "appendtodictionary",
    "pastefromdictionary", "saveto", "vis", "ownervis", "front", "frontnocheck", "scale", "scalefonts",
    // the old-format box constructors
    "button", "toggle", "slider", "message", "newobj", "newex", "comment", "number", "flonum", "inlet", "outlet",
    "user", "bpatcher", "vpicture", "preset",
    "hidden", "fasten", "pop", "lcolor", "getlinecount", "background", "origin", "noclick", "setbglock", "error",
    "errorhideable", "errorwithlink", "view", "dumpboxes", "iterate", "traverse", "traverseunique", "traverseclear",
    "getparent", "getvnewobj", "getname", "setname", "settitle", "getcompiledflag", "setcompiledflag", "getdspchain",
    "setdspchain", "getfreed", "getlocked", "getvnewobjparent", "getassoc", "setassoc", "subpatcher", "extension",
    "notify", "patchernotify", "refresh", "linefromobjects", "getboxnames", "getnamedbox", "pupdate", "filechanged",
    "setclass", "clearclass", "makeview", "inspector_rect", "inspector_color", "inspector_title",
    "inspector_customize", "inspector_fontattr", "inspector_toolbarid", "setrock", "find", "offset", "border",
    "openoriginal", "openparent", "opentoppatcher", "listfiles", "collectfiles", "helpname", "getmenuclassname",
    "getnthview", "embedproject", "savetohandle", "savedovadevicetohandle", "notifypreview", "gethub",
    "gethubholder", "baglines", "restorelines", "freelinesconnectedto", "updatepathids", "makemixerpatcherowner",
    "showproject", "getproject", "getneighbors", "signal_getcpuusage", "findconnected", "getoverriddenprototype",
    "releaseresources", "getdontshowsubpatcher", "setdontshowsubpatcher", "candisplayview", "getboxview",
    "holdszdev", "getplugdevice", "isindova", "isinzovtilde", "lockdown", "pastefrompatcher", "defineattributes",
    "saveattributes", "preparetofree", "setprogress", "setprogresscolor", "applytolines", "uniqueglobalpatchername",
    "stopfilewatcher", "startfilewatcher", "vdr_geometry"};

// The messages each class registered that kOrder lacks, filled by the registration and read by
// jpatcher_methodtable_unlisted.
std::unordered_map<t_class *, std::vector<t_symbol *>> s_unlisted;

// Passes seven type slots and a closing 0. A shorter list ends at its own zero: for two longs,
// t[2] is 0 and the slots after it are ignored.
void add_entry(t_class *c, const messlist &e)
{
    const char *t = e.m_type;
    class_addmethod(c, e.m_fun, e.m_sym->s_name, t[0], t[1], t[2], t[3], t[4], t[5], t[6], 0);
}

// A sticky attribute is given to each method added to the class from now on, until it is cleared.
void mark_undocumented(t_class *c)
{
    class_sticky(c, _sym_sticky_method, gensym("undocumented"), attribute_new_long("undocumented", _sym_long, 0, 1));
}

}

// The modules add their methods to a throwaway class first, so that the order of inits does not
// decide the order in c. The entries are then copied to c in kOrder's order, with those kOrder
// lacks at the end.
void jpatcher_methodtable_register(t_class *c, std::initializer_list<jpatcher_methods_init> inits)
{
    if (!c)
        return;
    // Cleared first, so registering a class again does not keep names from the earlier run.
    std::vector<t_symbol *> &unlisted = s_unlisted[c];
    unlisted.clear();
    t_class *staging = class_new(c->c_sym->s_name, nullptr, nullptr, static_cast<long>(c->c_size), nullptr, 0);
    if (!staging)
        return;
    // Entries from here to the closing one are the modules'; those before
    // belong to every new class.
    const t_ptr_int first = staging->c_messcount - 1;
    for (jpatcher_methods_init init : inits)
        init(staging);

    std::unordered_map<t_symbol *, messlist> staged;
    std::vector<t_symbol *> stagedorder;
    // The closing entry is counted in c_messcount, and the first added method takes its place.
    // With a count of 5 before the modules ran, first is 4; three methods later the count is 8 and
    // the loop reads entries 4 to 6.
    for (t_ptr_int i = first; i < staging->c_messcount - 1; ++i) {
        const messlist &e = staging->c_messlist[i];
        // If a message was staged twice, the later entry replaces the earlier one.
        staged[e.m_sym] = e;
        stagedorder.push_back(e.m_sym);
    }
    for (const char *name : kOrder) {
        t_symbol *s = gensym(name);
        // Checked before the lookup, so the marking starts at this place in the order even when no
        // module staged "imbed".
        if (s == gensym("imbed"))
            mark_undocumented(c);
        auto it = staged.find(s);
        // A name in the table that no module staged is skipped without a report.
        if (it == staged.end())
            continue;
        add_entry(c, it->second);
        // Erasing the entry is what keeps the loop over stagedorder from adding it a second time.
        staged.erase(it);
        // The label goes on the method's own object in c, which can be looked up only after
        // add_entry; it is skipped along with the method when "editobject" was not staged.
        if (s == gensym("editobject"))
            object_addattr_parse(class_getmethod_object(c, s), "label", _sym_symbol, 0, "Open");
    }
    // What is left was staged but is not in kOrder. It is still added, so the message works, in
    // the order the modules staged it and marked undocumented; the log and the unlisted record
    // show that kOrder needs the name.
    for (t_symbol *s : stagedorder) {
        auto it = staged.find(s);
        if (it == staged.end())
            continue;
        bug("%s: the message %s is not in the method table", c->c_sym->s_name, s->s_name);
        unlisted.push_back(s);
        add_entry(c, it->second);
    }
    class_free(staging);
    // Runs while the sticky attribute is still in force, so any method it adds to c is marked
    // undocumented too.
    run_class_registration(c);
    // Without this, methods added to the class later would also be marked.
    class_sticky_clear(c, _sym_sticky_method, gensym("undocumented"));
}

// Refers to the constant table itself, which lasts as long as the program, so the caller need not
// copy it.
const std::vector<const char *> &jpatcher_methodtable_order()
{
    return kOrder;
}

// Returns a copy, which a later registration does not change. An empty list means either that
// every message was listed or that the class was never registered here.
std::vector<t_symbol *> jpatcher_methodtable_unlisted(t_class *c)
{
    // find, unlike operator[], adds no entry for a class that is merely asked about.
    auto it = s_unlisted.find(c);
    return it == s_unlisted.end() ? std::vector<t_symbol *>{} : it->second;
}
