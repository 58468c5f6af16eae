// The box group object: its members, its outlines and what it hears from
// boxes and views.
#include "ui/boxgroup/jboxgroup_internal.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

t_class *s_class = nullptr;
// Constant-initialized, so a maker registered by another file's static initializer is not
// overwritten, whatever order the files start in.
BoxGroupTargetMaker s_maker = nullptr;
// Groups made since jboxgroup_beginlognewgroups(); null while no log is open. It only refers to
// the groups and does not own them.
t_linklist *s_log = nullptr;

t_symbol *list_key()
{
    return gensym("##jboxgrouplist##");
}

// A view has at most one outline per group, because jboxgroup_updaterect() looks here before it
// makes one.
BoxGroupTarget *component_for(t_jboxgroup *x, t_object *view)
{
    for (BoxGroupTarget *c : x->components)
        if (c->patcherView() == view)
            return c;
    return nullptr;
}

// Taken out of the list first, so its "free" finds nothing to drop.
void delete_component(t_jboxgroup *x, BoxGroupTarget *c)
{
    std::erase(x->components, c);
    delete c;
}

// Undoes add_member(): the attachment and the list entry go together. The box is passed by value,
// so a caller may hand in boxes.back() although the erase removes that element.
void detach_box(t_jboxgroup *x, t_object *box)
{
    object_detach_byptr(x, box);
    std::erase(x->boxes, box);
}

t_symbol *attr_name(void *attr)
{
    return attr ? static_cast<t_symbol *>(object_method(attr, _sym_getname)) : nullptr;
}

// Showing comes first because it makes the outline if there is none yet, and because
// jboxgroup_show() passes over an outline that is already selected. A selection that misses the
// group makes nothing; it only deselects an outline that exists.
void selection_changed(t_jboxgroup *x, t_object *view)
{
    bool meets = jboxgroup_intersects_selection(x, view) != 0;
    if (meets)
        jboxgroup_show(x, view);
    if (BoxGroupTarget *c = component_for(x, view))
        c->setSelected(meets);
}

// Hears from both members and views, as the group is attached to both. The sender is the box or
// view itself; what data holds depends on the message.
void group_notify(t_jboxgroup *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    auto *from = static_cast<t_object *>(sender);
    // The sender may be a box or a view, so it is taken out of both lists, and a view's outline is
    // deleted with it. The group stays even when this leaves fewer than two members;
    // removal_deletes() with a count of 0 finds such groups.
    if (msg == _sym_free) {
        object_detach_byptr(x, from);
        std::erase(x->boxes, from);
        std::erase(x->views, from);
        if (BoxGroupTarget *c = component_for(x, from))
            delete_component(x, c);
        return;
    }
    // Here data is the view the move happened in, and the outline there is measured again.
    if (msg == gensym("moved_or_resized")) {
        if (data)
            jboxgroup_show(x, static_cast<t_object *>(data));
        return;
    }
    if (msg != _sym_attr_modified)
        return;
    t_symbol *name = attr_name(data);
    if (!name)
        return;
    if (name == gensym("selectedboxes")) {
        selection_changed(x, from);
    } else if (name == gensym("locked")) {
        BoxGroupTarget *c = component_for(x, from);
        if (!c)
            return;
        // Locking fades the outline out. Unlocking measures the span again before showing, since
        // nothing is shown while the view is locked.
        if (patcherview_get_locked(from)) {
            c->fade();
        } else {
            jboxgroup_updaterect(x, from);
            jboxgroup_show(x, from);
        }
    } else if (name == gensym("presentation")) {
        jboxgroup_show(x, from);
    }
}

// Only forgets the outline and must not delete it: the message is sent from the outline's own
// destructor.
void group_componentnotify(t_jboxgroup *x, t_symbol *msg, BoxGroupTarget *c)
{
    if (msg == _sym_free)
        std::erase(x->components, c);
}

void *group_getindex(t_jboxgroup *x)
{
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(x->index));
}

}

namespace zov_boxgroup {

// The list hangs on the patcher under list_key(), so each patcher has its own. With make false a
// patcher without groups is left untouched, which lets queries run without adding anything to it.
t_linklist *group_list(t_object *patcher, bool make)
{
    if (!patcher)
        return nullptr;
    t_object *found = nullptr;
    if (object_obex_lookup(patcher, list_key(), &found) == ERR_NONE && found)
        return reinterpret_cast<t_linklist *>(found);
    if (!make)
        return nullptr;
    t_linklist *list = linklist_new();
    if (list)
        object_obex_store(patcher, list_key(), &list->l_ob);
    return list;
}

std::vector<t_jboxgroup *> groups_of(t_object *patcher)
{
    std::vector<t_jboxgroup *> out;
    t_linklist *list = group_list(patcher, false);
    if (!list)
        return out;
    // One walk of the list: reading it by index walks it again for each group.
    std::vector<void *> items(static_cast<size_t>(std::max<t_atom_long>(linklist_getsize(list), 0)));
    // The loop goes by the number of items written, not by the buffer's size. An empty list skips
    // the call, as there is no buffer to fill.
    const t_atom_long n = items.empty() ? 0 : linklist_makearray(list, items.data(), static_cast<t_atom_long>(items.size()));
    for (t_atom_long i = 0; i < n; ++i)
        out.push_back(static_cast<t_jboxgroup *>(items[static_cast<size_t>(i)]));
    return out;
}

bool has_member(const t_jboxgroup *x, t_object *box)
{
    return std::find(x->boxes.begin(), x->boxes.end(), box) != x->boxes.end();
}

t_object *first_box(long count, const t_atom *atoms)
{
    for (long i = 0; atoms && i < count; ++i)
        if (atom_gettype(atoms + i) == ATOM_OBJECT)
            if (auto *b = static_cast<t_object *>(atom_getobj(atoms + i)))
                return b;
    return nullptr;
}

// Repeated boxes stay repeated here; add_member() and append_boxes() drop the repeats themselves.
std::vector<t_object *> boxes_of(long count, const t_atom *atoms)
{
    std::vector<t_object *> out;
    for (long i = 0; atoms && i < count; ++i)
        if (atom_gettype(atoms + i) == ATOM_OBJECT)
            if (auto *b = static_cast<t_object *>(atom_getobj(atoms + i)))
                out.push_back(b);
    return out;
}

t_atom *new_atoms(const std::vector<t_object *> &boxes)
{
    if (boxes.empty())
        return nullptr;
    auto *out = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_atom) * boxes.size())));
    for (size_t i = 0; out && i < boxes.size(); ++i)
        atom_setobj(out + i, boxes[i]);
    return out;
}

// Deleting through the list both unlinks and frees the group. One that was made but never put in a
// list is freed directly.
void delete_group(t_jboxgroup *x)
{
    t_linklist *list = group_list(x->patcher, false);
    if (list && linklist_objptr2index(list, x) >= 0)
        linklist_deleteobject(list, x);
    else
        object_free(x);
}

// Closes the gaps deletions leave: of groups 1, 2 and 3, deleting the second turns 3 into 2.
// add_group() numbers by list length, so with the gap left in, the next group would be a second 3.
void renumber(t_object *patcher)
{
    long i = 0;
    for (t_jboxgroup *g : groups_of(patcher)) {
        g->index = ++i;
        for (BoxGroupTarget *c : g->components)
            c->repaint();
    }
}

t_object *view_patcher(t_object *view)
{
    return view ? patcherview_get_patcher(view) : nullptr;
}

void add_member(t_jboxgroup *x, t_object *box)
{
    if (!box || has_member(x, box))
        return;
    x->boxes.push_back(box);
    object_attach_byptr_register(x, box, _sym_box);
}

void attach_view(t_jboxgroup *x, t_object *view)
{
    if (std::find(x->views.begin(), x->views.end(), view) != x->views.end())
        return;
    x->views.push_back(view);
    object_attach_byptr_register(x, view, _sym_nobox);
}

long add_group(t_object *view, t_object *patcher, t_linklist *list, long count, t_atom *boxes)
{
    if (!patcher || !list || count <= 0 || !boxes)
        return -1;
    t_jboxgroup *x = jboxgroup_new(nullptr, count, boxes);
    if (!x)
        return -1;
    // Replaces the patcher jboxgroup_new() took from the first box, so that delete_group() looks
    // in the list the group is appended to.
    x->patcher = patcher;
    linklist_append(list, x);
    // Read after the append, so the length is the group's own place counted from 1: the first
    // group gets 1.
    x->index = static_cast<long>(linklist_getsize(list));
    if (view) {
        attach_view(x, view);
        jboxgroup_show(x, view);
        // Marked selected without asking the view for its selection; the next "selectedboxes"
        // change sets it by the real one. It follows jboxgroup_show(), which makes the outline.
        if (BoxGroupTarget *c = component_for(x, view))
            c->setSelected(true);
    }
    return 0;
}

}

using namespace zov_boxgroup;

void jboxgroup_setcomponentmaker(BoxGroupTargetMaker maker)
{
    s_maker = maker;
}

void jboxgroup_componentgone(t_jboxgroup *group, BoxGroupTarget *component)
{
    if (group)
        object_method(group, gensym("componentnotify"), _sym_free, component);
}

extern "C" {

void jboxgroup_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("jboxgroup", fn_cast<method>(jboxgroup_new), fn_cast<method>(jboxgroup_free),
                           sizeof(t_jboxgroup), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(group_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(group_componentnotify), "componentnotify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(group_getindex), "getindex", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jboxgroup_getboxes), "getboxes", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    gensym("##jboxgrouplist##");
    gensym("boxgroups");
    s_class = c;
}

// Returns null unless the atoms hold at least one box, so a group never starts empty. The group
// has index 0 and is in no patcher's list until add_group() puts it there.
t_jboxgroup *jboxgroup_new(t_symbol *, long argc, t_atom *argv)
{
    jboxgroup_initclass();
    t_object *first = first_box(argc, argv);
    if (!first)
        return nullptr;
    auto *x = static_cast<t_jboxgroup *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->index = 0;
    x->patcher = jbox_get_patcher(first);
    // object_alloc() runs no C++ constructors, so the vectors are built in place here before
    // anything uses them. jboxgroup_free() destroys them by hand to match.
    new (&x->boxes) std::vector<t_object *>;
    new (&x->components) std::vector<BoxGroupTarget *>;
    new (&x->views) std::vector<t_object *>;
    x->made = true;
    // An upper bound: repeated boxes and atoms that are not objects take no place.
    x->boxes.reserve(static_cast<size_t>(argc));
    // A box named twice is one member: its "free" must leave none behind.
    for (long i = 0; i < argc; ++i)
        if (atom_gettype(argv + i) == ATOM_OBJECT)
            add_member(x, static_cast<t_object *>(atom_getobj(argv + i)));
    if (s_log)
        linklist_append(s_log, x);
    return x;
}

// The order matters. The log lets go first so that it keeps no dead pointer, and the outlines are
// deleted while the vectors still exist, because each outline's destructor calls back into the
// components list.
void jboxgroup_free(t_jboxgroup *x)
{
    if (!x || !x->made)
        return;
    if (s_log)
        linklist_chuckobject(s_log, x);
    while (!x->boxes.empty())
        detach_box(x, x->boxes.back());
    while (!x->components.empty())
        delete_component(x, x->components.back());
    // The patcher may be on its way out: only what the group holds is touched.
    for (t_object *v : x->views)
        object_detach_byptr(x, v);
    std::destroy_at(&x->boxes);
    std::destroy_at(&x->components);
    std::destroy_at(&x->views);
    // A second call then returns at the top instead of touching destroyed vectors.
    x->made = false;
}

long jboxgroup_getindex(t_jboxgroup *x)
{
    return x ? x->index : 0;
}

// The array is a new copy that the caller frees with sysmem_freeptr(). A null or empty group gives
// a count of 0 and a null array.
void jboxgroup_getboxes(t_jboxgroup *x, long *count, t_atom **boxes)
{
    if (count)
        *count = x ? static_cast<long>(x->boxes.size()) : 0;
    if (boxes)
        *boxes = x ? new_atoms(x->boxes) : nullptr;
}

long jboxgroup_newforpatcherview(t_object *view, t_object *patcher, long count, t_atom *boxes)
{
    // Checked before group_list() is asked to make a list, so a call with no boxes leaves no empty
    // list on the patcher.
    if (!patcher || count <= 0 || !first_box(count, boxes))
        return -1;
    return add_group(view, patcher, group_list(patcher, true), count, boxes);
}

// Returns 1 when the group itself was freed, after which x must not be used, and 0 otherwise, also
// when the box was no member.
long jboxgroup_removebox(t_jboxgroup *x, t_object *box, t_object *view)
{
    if (!x || !box || !has_member(x, box))
        return 0;
    detach_box(x, box);
    // Two members are the least a group keeps here. Losing one of three leaves two and the outline
    // shrinks to them; losing one of two deletes the group.
    if (x->boxes.size() > 1) {
        if (view)
            jboxgroup_show(x, view);
        return 0;
    }
    delete_group(x);
    return 1;
}

long jboxgroup_boxes_forbox(t_object *box, long *count, t_atom **boxes)
{
    std::vector<t_jboxgroup *> groups = groups_of(box ? jbox_get_patcher(box) : nullptr);
    // Walks from the end of the list, so a box held by several groups answers with the one added
    // last.
    for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
        if (!has_member(*g, box))
            continue;
        // Without both outputs the call is a plain membership test, which is how
        // jboxgroup_boxisgrouped() uses it.
        if (!count || !boxes)
            return 0;
        if ((*g)->boxes.empty())
            return -1;
        jboxgroup_getboxes(*g, count, boxes);
        return 0;
    }
    return -1;
}

long jboxgroup_boxisgrouped(t_object *box)
{
    return box && jboxgroup_boxes_forbox(box, nullptr, nullptr) == 0;
}

long jboxgroup_intersects_selection(t_jboxgroup *x, t_object *view)
{
    if (!x || !view)
        return 0;
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(view, gensym("selectedboxes"), &ac, &av) != ERR_NONE)
        return 0;
    bool meets = false;
    for (t_object *b : boxes_of(ac, av))
        meets = meets || has_member(x, b);
    // The attribute getter allocated this array for the caller, so it is freed whether or not a
    // member was found.
    if (av)
        sysmem_freeptr(av);
    return meets;
}

void jboxgroup_updaterect(t_jboxgroup *x, t_object *view)
{
    if (!x || !view || x->boxes.empty())
        return;
    std::vector<t_atom> atoms(x->boxes.size());
    for (size_t i = 0; i < atoms.size(); ++i)
        atom_setobj(&atoms[i], (x->boxes)[i]);
    t_rect span{};
    jpatcher_boxspan(x->patcher, view, static_cast<long>(atoms.size()), atoms.data(), &span);
    // An empty span neither moves an existing outline nor makes a new one; the outline keeps its
    // last place.
    if (span.width <= 0 || span.height <= 0)
        return;
    if (BoxGroupTarget *c = component_for(x, view)) {
        c->updateBoxes(static_cast<long>(atoms.size()), atoms.data());
        return;
    }
    if (!s_maker)
        return;
    // The maker returns null when the view has no patcher component. Nothing is stored then, so a
    // later call tries again. A stored outline belongs to the group.
    if (BoxGroupTarget *c = s_maker(x, view, static_cast<long>(atoms.size()), atoms.data()))
        x->components.push_back(c);
}

void jboxgroup_show(t_jboxgroup *x, t_object *view)
{
    if (!x || !view)
        return;
    // Done even in a locked view, so the outline exists and fits its members before it may be
    // shown.
    jboxgroup_updaterect(x, view);
    BoxGroupTarget *c = component_for(x, view);
    if (!c || patcherview_get_locked(view) || c->isSelected())
        return;
    c->show(true);
}

// Gives a view the groups its patcher already has: each one listens to the view and gets an
// outline there. Calling it again for the same view attaches nothing twice.
void jboxgroup_attach_patcherview(t_object *view)
{
    for (t_jboxgroup *g : groups_of(view_patcher(view))) {
        attach_view(g, view);
        jboxgroup_show(g, view);
    }
}

void jboxgroup_beginlognewgroups(void)
{
    if (!s_log)
        s_log = linklist_new();
    // The groups belong to their patchers' lists. Without this flag, freeing the log would free
    // them too.
    if (s_log)
        linklist_flags(s_log, CONTAINER_FLAG_REF);
}

long jboxgroup_loggedgroupscount(void)
{
    return s_log ? static_cast<long>(linklist_getsize(s_log)) : 0;
}

long jboxgroup_boxes_forloggedgroup(long index, long *count, t_atom **boxes)
{
    if (!s_log || !count || !boxes || index < 0)
        return -1;
    auto *g = static_cast<t_jboxgroup *>(linklist_getindex(s_log, index));
    if (!g || g->boxes.empty())
        return -1;
    jboxgroup_getboxes(g, count, boxes);
    return 0;
}

void jboxgroup_endlognewgroups(void)
{
    if (!s_log)
        return;
    t_linklist *log = s_log;
    // Cleared before the list is freed, so nothing that runs during the free can reach the log
    // through s_log.
    s_log = nullptr;
    object_free(log);
}

}
