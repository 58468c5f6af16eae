// The patcher written into the patcher dictionary: its settings in their
// fixed order and conditions, then "boxes" (oldest first) and "lines" (in
// list order), then the rows the collaborating savers own.
#include "core/object/interfaces/jpatcher_interface.h"
#include "patcher/documents/jpatcher_dictionary.h"

#include "core/object/messages/dispatch.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/record/jpatcher_osc.h"
#include "patcher/record/jpatcher_snapshot.h"
#include "patcher/styles/jpatcher_style.h"
#include "patcher/record/jpatcher_traverse.h"
#include "patcher/cords/jpatchline.h"
#include "parameters/parameter_hub.h"
#include "core/object/interfaces/jpatcher_interface.h"
#include "core/object/interfaces/zovpatcher_interface.h"
#include "zov/parameter_map.h"
#include "patcher/styles/style.h"
#include "patcher/styles/style_hooks.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/legacy.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The first patcher of a nested write: it alone writes the OSC rows and
// never "visible".
t_jpatcher *s_saveroot = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Returns null when the dictionary can't be allocated, which the callers test before adding keys.
// The flag is set while the dictionary is still empty.
t_dictionary *new_unlocked()
{
    t_dictionary *d = dictionary_new();
    if (d)
        dictionary_readonly(d, 1);
    return d;
}

// Copies the item pointers in list order, so callers can reverse or filter them without touching
// the patcher's list. A null list gives an empty vector.
std::vector<t_object *> items_of(linklist *l)
{
    std::vector<t_object *> out;
    if (!l)
        return out;
    out.reserve(static_cast<size_t>(linklist_getsize(l)));
    linklist_funall(l, fn_cast<method>(+[](t_object *item, std::vector<t_object *> *v) { v->push_back(item); }),
                    &out);
    return out;
}

// "If not default": attributes the patcher lacks are never written.
void write_attr(t_jpatcher *x, t_dictionary *d, const char *key, const char *attrname = nullptr)
{
    // The key in the file and the attribute can differ: "default_fontsize" is filled from the
    // attribute "fontsize". Without a second name the key serves as both.
    t_symbol *name = sym(attrname ? attrname : key);
    if (!object_attr_get(x, name) || object_isdefaultattribute(&x->p_ob, name))
        return;
    dictionary_appendattribute(d, sym(key), name, &x->p_ob);
}

void write_attr_if_set(t_jpatcher *x, t_dictionary *d, const char *key, bool flag)
{
    // The flag is an extra condition: write_attr still leaves out an attribute that is missing or
    // at its default.
    if (flag)
        write_attr(x, d, key);
}

void write_nonempty_symbol(t_jpatcher *x, t_dictionary *d, const char *key, t_symbol *value)
{
    // The symbol passed in merely decides whether to write; the value itself is read from the
    // attribute by write_attr.
    if (value && value->s_name[0])
        write_attr(x, d, key);
}

t_atomarray *new_element_array(size_t capacity)
{
    t_atomarray *a = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    if (a && capacity)
        atomarray_reserve(a, static_cast<t_atom_long>(capacity));
    return a;
}

// The collected {key: ...} elements, allocated once at the count given,
// as an owning array under the key of the list.
t_zov_err write_collected(t_object *patcher, t_dictionary *d, const char *listkey, t_symbol *wrapkey,
                          const std::vector<t_object *> &objects)
{
    // The extra atom gives the collector a real buffer even when there are no objects, while its
    // capacity stays at the true object count.
    std::vector<t_atom> atoms(objects.size() + 1);
    t_jpatcher_collector c{patcher, wrapkey, 0, atoms.data(), static_cast<t_atom_long>(objects.size())};
    for (t_object *o : objects)
        jpatcher_appendobjtoatomarray(o, &c);
    // The array is built from the number of elements collected, which the collector counts up from
    // 0, and not from the number of objects offered.
    t_atomarray *out = atomarray_newflags(static_cast<long>(c.count), atoms.data(), ATOMARRAY_FLAG_OWNED);
    // Without the owning array nothing else would release the collected elements, so they are
    // freed here one by one.
    if (!out) {
        for (t_atom_long i = 0; i < c.count; ++i)
            object_free(atom_getobj(atoms.data() + i));
        return ERR_NO_MEMORY;
    }
    return dictionary_appendatomarray(d, sym(listkey), reinterpret_cast<t_object *>(out));
}

// "boxes" runs oldest first: the list holds the newest box at its head, so a
// reader adding each box at the head restores the order.
t_zov_err write_boxes(t_jpatcher *x, t_dictionary *d, bool markedonly)
{
    std::vector<t_object *> boxes = items_of(x->p_boxes);
    std::reverse(boxes.begin(), boxes.end());
    // The filter relies on marks made beforehand, as jpatcher_appendboxestodictionary does. Since
    // it runs on the reversed list, marked boxes are also written oldest first, whatever order
    // they were marked in.
    if (markedonly)
        std::erase_if(boxes, [x](t_object *b) { return !jpatcher_box_checktemp(&x->p_ob, b); });
    return write_collected(&x->p_ob, d, "boxes", _sym_box, boxes);
}

t_zov_err write_lines(t_jpatcher *x, t_dictionary *d, bool flaggedonly)
{
    std::vector<t_object *> cords = items_of(x->p_lines);
    // l_linetemp is set by jpatcher_appendlinestodictionary just before this call. Unlike the
    // boxes, the cords are not reversed.
    if (flaggedonly)
        std::erase_if(cords, [](t_object *c) { return !jpatchline_cast(c)->l_linetemp; });
    return write_collected(&x->p_ob, d, "lines", sym("patchline"), cords);
}

// A root view is one that names itself when asked for its root view. The first such view decides
// the answer; views that don't know the message are passed over, and with no root view the patcher
// counts as not visible.
bool root_view_visible(t_jpatcher *x)
{
    for (t_object *view : items_of(x->p_views)) {
        if (!zgetfn(view, sym("rootpatcherview")))
            continue;
        if (object_method(view, sym("rootpatcherview")) == view)
            return object_attr_getlong(view, sym("visible")) != 0;
    }
    return false;
}

void write_rects(t_jpatcher *x, t_dictionary *d)
{
    const t_rect &r = x->p_openrect;
    // A NaN compares unequal to 0, so it counts as set.
    bool origin_empty = r.x == 0 && r.y == 0;
    // Origin and size are judged separately, so both keys can appear. A rectangle of 0, 0, 640,
    // 480 writes "rect" and "openrect", 100, 80, 640, 480 writes just "openrect", and all zeros
    // writes just "rect".
    bool size_empty = r.width == 0 && r.height == 0;
    if (origin_empty || size_empty)
        dictionary_appendattribute(d, sym("rect"), sym("rect"), &x->p_ob);
    if (!(origin_empty && size_empty))
        dictionary_appendattribute(d, sym("openrect"), sym("openrect"), &x->p_ob);
}

void write_snippet(t_jpatcher *x, t_dictionary *d)
{
    if (!x->p_snippetinfo)
        return;
    // This request runs before the keys are read and the information is cloned below, so changes
    // it makes to p_snippetinfo reach the saved file.
    if (zgetfn(&x->p_ob, sym("getsnippetinfo")))
        object_method(x, sym("getsnippetinfo"), nullptr, x->p_snippetinfo, nullptr, nullptr);
    // The patcher's own keys are written empty when unset: empty counts as absent.
    for (const char *key : {"tags", "description"}) {
        const char *text = nullptr;
        // With "tags" empty in the patcher and "synth" in the snippet information, "synth" is
        // written. A patcher that has "bass" keeps it.
        const bool own = dictionary_getstring(d, sym(key), &text) == ERR_NONE && text && text[0];
        if (!own && dictionary_getstring(x->p_snippetinfo, sym(key), &text) == ERR_NONE && text)
            dictionary_appendstring(d, sym(key), text);
    }
    // The target dictionary takes over what is appended to it, so it gets a clone and the patcher
    // keeps its own p_snippetinfo.
    if (t_dictionary *copy = dictionary_clone(x->p_snippetinfo))
        dictionary_appenddictionary(d, sym("snippetinfo"), reinterpret_cast<t_object *>(copy));
    // The file browser lists snippets by their information: it hears of the edit.
    auto *browser = static_cast<t_object *>(sym("##nesvara_file##")->s_thing);
    // The browser is optional: the symbol may have nothing bound to it, or an object that is no
    // longer valid or lacks the callback. The snippet is already in the saved dictionary by now,
    // so returning here loses just the notification.
    if (!browser || !object_valid(browser) || !zgetfn(browser, sym("snippet_callback")))
        return;
    // A second clone carries the "id", which therefore stays out of the saved file. It is added if
    // the patcher has a file name and a path and the lookup finds an entry. The clone is lent to
    // the browser for the call and freed right after it.
    if (t_dictionary *told = dictionary_clone(x->p_snippetinfo)) {
        t_atom a[2];
        if (x->p_filename && x->p_filename->s_name[0] && x->p_path)
            if (void *id = zovpatcher_snippet_file_to_dbid(x->p_filename->s_name, x->p_path))
                dictionary_appendlong(told, sym("id"), reinterpret_cast<t_atom_long>(id));
        atom_setsym(a, sym("snippet_edited"));
        atom_setobj(a + 1, told);
        object_method_typed(browser, sym("snippet_callback"), 2, a, nullptr);
        object_free(told);
    }
}

// A project the patcher owns travels inside it.
void write_project(t_jpatcher *x, t_dictionary *d)
{
    if (!x->p_ownsproject || !x->p_project || !zgetfn(x->p_project, sym("serialize")))
        return;
    // The dictionary that "serialize" returns is handed on to the saved one without cloning; a
    // null result leaves the key out.
    if (auto *pd = static_cast<t_dictionary *>(object_method(x->p_project, sym("serialize"))))
        dictionary_appenddictionary(d, sym("project"), reinterpret_cast<t_object *>(pd));
}

void write_attributedefiner(t_jpatcher *x, t_dictionary *d)
{
    hashtab *obex = object_obex_get(x);
    void *definer = nullptr;
    if (!obex || hashtab_lookup(obex, sym("##attributedefiner##"), &definer) != ERR_NONE)
        return;
    // Three cases: no entry under this key writes nothing, an entry holding null makes the patcher
    // itself the target, and any other entry is the object asked to save its attributes.
    auto *target = definer ? static_cast<t_object *>(definer) : &x->p_ob;
    if (zgetfn(target, sym("saveattributes")))
        object_method(target, sym("saveattributes"), x, d);
}

// Keys reach the file in the order they are appended here, so moving a call changes the text of
// saved patchers. Several steps also depend on earlier ones: write_snippet looks at the "tags" and
// "description" that the attribute rows may have written.
void write_settings(t_jpatcher *x, t_dictionary *s, bool visible)
{
    // Taken from s_saveroot, which jpatcher_appendtodictionary sets before calling. It is false
    // for a patcher written while another one is being saved.
    bool root = s_saveroot == x;
    dictionary_appendlong(s, sym("fileversion"), x->p_fileversion);                        // 1
    jpatcher_appendappversiontodictionary(s);                                              // 2
    jpatcher_appendclassnamespacetodictionary(&x->p_ob, s);                                // 3
    write_rects(x, s);                                                                     // 4-5
    write_attr(x, s, "bglocked");                                                          // 6
    write_attr(x, s, "openinpresentation");                                                // 7
    write_attr(x, s, "default_fontsize", "fontsize");                                      // 8-10
    write_attr(x, s, "default_fontface", "fontface");
    write_attr(x, s, "default_fontname", "fontname");
    // The key's presence carries the setting: any nonzero field is written as 2, and zero writes
    // no key.
    if (x->p_gridonopen)                                                                   // 11
        dictionary_appendlong(s, sym("gridonopen"), 2);
    write_attr(x, s, "gridsize");                                                          // 12
    if (x->p_gridsnaponopen)                                                               // 13
        dictionary_appendlong(s, sym("gridsnaponopen"), 2);
    for (const char *key : {"objectsnaponopen", "statusbarvisible", "toolbarvisible", "lefttoolbarpinned",
                            "toptoolbarpinned", "righttoolbarpinned", "bottomtoolbarpinned"})
        write_attr(x, s, key);                                                             // 14
    // The first view is given the chance to update the attribute before the next step reads it, so
    // this call has to stay ahead of the write.
    if (t_object *view = x->p_views ? static_cast<t_object *>(linklist_getindex(x->p_views, 0)) : nullptr)
        if (zgetfn(view, sym("update_jpatcher_toolbars_unpinned_last_save_attr")))
            object_method(view, sym("update_jpatcher_toolbars_unpinned_last_save_attr"));
    write_attr(x, s, "toolbars_unpinned_last_save");                                       // 15
    for (const char *key : {"tallnewobj", "boxanimatetime", "imprint", "enablehscroll", "enablevscroll",
                            "devicewidth", "description", "digest", "tags", "style", "subpatcher_template"})
        if (std::strcmp(key, "style") != 0)                                                // 16
            write_attr(x, s, key);
        else if (t_symbol *style = object_attr_getsym(x, sym(key)); style && style->s_name[0])
            write_attr(x, s, key); // no named style is the default, though the attribute has none
    // The condition is inverted: this key is written when the field is off, while the flags below
    // it are written when they are on.
    write_attr_if_set(x, s, "showrootpatcherontab", !x->p_showrootpatcherontab);           // 17
    write_attr_if_set(x, s, "showontab", x->p_tabimpl != nullptr);                         // 18
    write_attr_if_set(x, s, "helpsidebarclosed", x->p_helpsidebarclosed);                  // 19
    write_attr_if_set(x, s, "workspacedisabled", x->p_workspacedisabled);
    write_attr_if_set(x, s, "isolateaudio", x->p_isolateaudio);
    write_attr(x, s, "assistshowspatchername");                                            // 20
    write_attr(x, s, "cluebar");
    write_attr_if_set(x, s, "enabletransparentbgwithtitlebar", x->p_enabletransparentbgwithtitlebar); // 21
    write_attr_if_set(x, s, "integercoordinates", x->p_integercoordinates);
    interface_jpatcher_savedependencies(&x->p_ob, s);                                      // 22
    write_nonempty_symbol(x, s, "globalpatchername", x->p_globalpatchername);              // 23
    write_nonempty_symbol(x, s, "defaultfocusbox", x->p_defaultfocusbox);
    write_nonempty_symbol(x, s, "title", x->p_title);
    // Written for a patcher inside a box that is not the one being saved, whose root view was
    // visible when its write began, and whose box returns nothing for "displaycontainingview".
    // Saving the same patcher on its own leaves the key out.
    if (visible && x->p_box && !root && !object_method(x->p_box, sym("displaycontainingview"))) // 24
        dictionary_appendlong(s, sym("visible"), 1);
    write_boxes(x, s, false);                                                              // 25
    write_lines(x, s, false);                                                              // 26
    if (t_object *hub = parameter_get_hub_for_patcher(&x->p_ob, 0))                        // 27
        object_method(hub, _sym_appendtodictionary, s);
    parameter_map_appendtodictionary(&x->p_ob, s);
    interface_jpatcher_doappenddependencycachetodictionary(&x->p_ob, s, 1);                // 28
    write_attributedefiner(x, s);                                                          // 29
    write_project(x, s);                                                                   // 30
    write_snippet(x, s);                                                                   // 31-32
    jpatcher_snapshot_appendtodictionary(&x->p_ob, s);                                     // 33
    zovpatcher_jboxgroup_appendtodictionary(&x->p_ob, s);                                  // 34
    jpatcher_boxstyles_appendtodictionary(&x->p_ob, s);                                    // 35
    interface_jpatcher_toolbarmods_appendtodictionary(&x->p_ob, s);                       // 36
    jpatcher_stylecolors_appendtodictionary(&x->p_ob, s);                                  // 37
    object_append_saved_attr_attributes(&x->p_ob, s);                                      // 38
    if (root)                                                                              // 39-41
        jpatcher_osc_appendtodictionary(&x->p_ob, s);
}

// "styles": one dictionary per name that has a style, "name" first.
void write_styles(t_jpatcher *x, t_dictionary *d, const std::vector<t_symbol *> &names)
{
    std::vector<t_dictionary *> written;
    // A name without a style, or one whose dictionary can't be made, is skipped. If nothing is
    // left, the "styles" key is not written at all, so the file gets no empty list.
    for (t_symbol *name : names) {
        t_object *style = style_lookup(&x->p_ob, name);
        t_dictionary *sd = style ? new_unlocked() : nullptr;
        if (!sd)
            continue;
        dictionary_appendsym(sd, sym("name"), name);
        object_method(style, _sym_appendtodictionary, sd);
        written.push_back(sd);
    }
    if (written.empty())
        return;
    t_atomarray *out = new_element_array(written.size());
    for (t_dictionary *sd : written) {
        t_atom a;
        atom_setobj(&a, sd);
        atomarray_appendatom(out, &a);
    }
    dictionary_appendatomarray(d, sym("styles"), reinterpret_cast<t_object *>(out));
}

/* Messages. */

t_zov_err jpatcher_appendtodictionary_method(t_jpatcher *x, t_dictionary *d)
{
    return jpatcher_appendtodictionary(&x->p_ob, d);
}

}

// Accepts a null dictionary and answers null for it, which lets the sorter chain lookups without
// testing each step. The result still belongs to the dictionary it was found in and must not be
// freed by the caller.
t_dictionary *jpatcher_subdictionary(t_dictionary *d, t_symbol *key)
{
    t_object *o = nullptr;
    return d && dictionary_getdictionary(d, key, &o) == ERR_NONE ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

// The dictionary is stored with the patcher on first use, so later calls return the same one and
// keys added to it stay. With make false, a patcher that has none gives null and nothing is
// created.
t_dictionary *jpatcher_keptkeys(t_object *patcher, bool make)
{
    t_object *held = nullptr;
    object_obex_lookup(patcher, sym("##keptkeys##"), &held);
    if (!held && make) {
        held = reinterpret_cast<t_object *>(new_unlocked());
        if (held)
            object_obex_store(patcher, sym("##keptkeys##"), held);
    }
    return reinterpret_cast<t_dictionary *>(held);
}

extern "C" {

t_zov_err jpatcher_appendtodictionary(t_object *patcher, t_dictionary *d)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !d)
        return ERR_FAILED;
    // The first patcher to arrive claims the root. If A contains B, B's call during A's write
    // finds A here and leaves it, so B is not treated as root.
    if (!s_saveroot)
        s_saveroot = x;
    // The visibility is read before any setting is written, since writing sends messages to views
    // and boxes.
    bool visible = root_view_visible(x);
    t_dictionary *settings = new_unlocked();
    if (settings) {
        // The settings are attached to the caller's dictionary while empty and filled afterwards,
        // so from here on they are owned by it and need no cleanup.
        dictionary_appenddictionary(d, sym("patcher"), reinterpret_cast<t_object *>(settings));
        write_settings(x, settings, visible);
    }
    // The patcher that claimed the root is the one that releases it. If it stayed set, the next
    // separate save would be taken for a nested one and would lose its OSC rows.
    if (s_saveroot == x)
        s_saveroot = nullptr;
    return settings ? ERR_NONE : ERR_NO_MEMORY;
}

// With markedonly set, this uses whatever marks are current and neither sets nor clears them.
t_zov_err jpatcher_doappendboxestodictionary(t_object *patcher, t_dictionary *d, long markedonly)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !d)
        return ERR_FAILED;
    return write_boxes(x, d, markedonly != 0);
}

t_zov_err jpatcher_appendboxestodictionary(t_object *patcher, t_dictionary *d, long count, t_atom *boxes)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !d)
        return ERR_FAILED;
    // A mark level of its own, so a selection written inside another keeps both.
    jpatcher_box_pushtemp(patcher);
    jpatcher_box_cleartemp(patcher);
    // The atoms merely select boxes; the order written comes from the patcher's list. The mark
    // level must last until write_boxes has filtered on it, so it is popped after the write, and
    // the write's result is kept across the pop.
    jpatcher_box_marktemp(patcher, count, boxes);
    t_zov_err err = write_boxes(x, d, true);
    jpatcher_box_poptemp(patcher);
    return err;
}

t_zov_err jpatcher_appendlinestodictionary(t_object *patcher, t_dictionary *d, long count, t_atom *cords)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !d)
        return ERR_FAILED;
    // Flags stay set after a call, so the previous selection is wiped first. Otherwise its cords
    // would be written again with the new ones.
    for (t_object *c : items_of(x->p_lines))
        jpatchline_cast(c)->l_linetemp = 0;
    for (long i = 0; i < count && cords; ++i) {
        if (atom_gettype(cords + i) != ATOM_OBJECT)
            continue;
        // Each object is resolved through the patcher before the cast. Anything that is not a
        // cord, or is a cord of another patcher, is ignored, and a cord given twice is written
        // once because it is just flagged.
        t_object *o = jpatcher_objectformoniker(patcher, static_cast<t_object *>(atom_getobj(cords + i)));
        if (t_jpatchline *l = jpatchline_cast(o); l && l->l_patcher == patcher)
            l->l_linetemp = 1;
    }
    return write_lines(x, d, true);
}

t_zov_err jpatcher_appendclassnamespacetodictionary(t_object *patcher, t_dictionary *d)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !d)
        return ERR_FAILED;
    // A patcher without a namespace is written under the box namespace, so the key does not depend
    // on the field being set.
    return dictionary_appendsym(d, sym("classnamespace"), x->p_classnamespace ? x->p_classnamespace : _sym_box);
}

t_zov_err jpatcher_appendappversiontodictionary(t_dictionary *d)
{
    t_dictionary *v = d ? new_unlocked() : nullptr;
    if (!v)
        return ERR_FAILED;
    // The version packs three numbers of four bits each: 0x123 gives major 1, minor 2, revision 3.
    // Each part can therefore run from 0 to 15.
    long version = zovversion();
    dictionary_appendlong(v, sym("major"), (version >> 8) & 0xF);
    dictionary_appendlong(v, sym("minor"), (version >> 4) & 0xF);
    dictionary_appendlong(v, sym("revision"), version & 0xF);
    dictionary_appendsym(v, sym("architecture"), sym("x64"));
    dictionary_appendlong(v, sym("modernui"), 1);
    return dictionary_appenddictionary(d, sym("appversion"), reinterpret_cast<t_object *>(v));
}

// Makes a new dictionary on every call, which the caller receives unattached, or null if it can't
// be allocated. It has the same keys as the version written on saving, apart from "modernui".
t_dictionary *jpatcher_fallback_version(void)
{
    t_dictionary *v = new_unlocked();
    if (!v)
        return nullptr;
    dictionary_appendlong(v, sym("major"), 5);
    dictionary_appendlong(v, sym("minor"), 0);
    dictionary_appendlong(v, sym("revision"), 0);
    dictionary_appendsym(v, sym("architecture"), sym("x86"));
    return v;
}

long jpatcher_dictionary_version(void)
{
    // While a dictionary is bound to this symbol, its "appversion" decides. If the binding, the
    // version dictionary or its "major" is missing, the running program's major number is
    // returned, taken from the same four bits as on saving.
    auto *loading = static_cast<t_dictionary *>(sym("#PD")->s_thing);
    t_object *appversion = nullptr;
    t_atom_long major = 0;
    if (loading && dictionary_getdictionary(loading, sym("appversion"), &appversion) == ERR_NONE && appversion &&
        dictionary_getlong(reinterpret_cast<t_dictionary *>(appversion), sym("major"), &major) == ERR_NONE)
        return static_cast<long>(major);
    return (zovversion() >> 8) & 0xF;
}


void jpatcher_boxstyles_appendtodictionary(t_object *patcher, t_dictionary *d)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !d)
        return;
    long n = 0;
    t_symbol **names = nullptr;
    style_getnames(patcher, &n, &names);
    // A null name array gives an empty list whatever the count says. The symbols are copied out
    // because the array is freed before they are used.
    std::vector<t_symbol *> list(names, names + (names ? n : 0));
    if (names)
        sysmem_freeptr(names);
    write_styles(x, d, list);
}

void jpatcher_relevant_boxstyles_appendtodictionary(t_object *patcher, long count, t_atom *boxes, t_dictionary *d)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !d)
        return;
    std::vector<t_symbol *> names;
    for (long i = 0; i < count && boxes; ++i) {
        t_object *box = jpatcher_boxfromatom(patcher, boxes + i);
        t_symbol *name = box && object_attr_get(box, sym("style")) ? object_attr_getsym(box, sym("style")) : nullptr;
        // The style, then each parent in turn, each name once.
        while (name && name->s_name[0] && std::find(names.begin(), names.end(), name) == names.end()) {
            t_object *style = style_lookup(patcher, name);
            // An unknown style ends the chain, as there is no object to ask for a parent; names
            // collected before it are kept.
            if (!style)
                break;
            names.push_back(name);
            name = style_getparentname(style);
        }
    }
    write_styles(x, d, names);
}

}

void jpatcher_dictionarymethods_init(t_class *c)
{
    // The message leads to the same function as the direct C call, so both share the root handling
    // of nested writes.
    class_addmethod(c, fn_cast<method>(jpatcher_appendtodictionary_method), "appendtodictionary", ATOM_PRIVATE, 0);
    jpatcher_readermethods_init(c);
}
