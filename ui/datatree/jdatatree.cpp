// Data trees as objects: items, the tree, and the two boxes that show one.
#include "ui/datatree/jdatatree.h"
#include "ui/datatree/data_tree_component.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher_views.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>

namespace {

// Also the guard for jdatatree_initclass: once it is set, all four classes are taken as made and
// later calls return at once.
t_class *s_item_class = nullptr;
t_class *s_tree_class = nullptr;
t_class *s_query_class = nullptr;
t_class *s_test_class = nullptr;

constexpr long box_flags = 327;
constexpr uint32_t folder_type = 0x666f6c64; // 'fold'

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The test box's record of a folder or a file.
struct folder_record {
    short kind; // 1 a folder, 0 a file
    short path; // the folder itself, or the folder holding the file
    t_symbol *name;
};

struct t_jdtquery {
    t_jbox box;
    t_jdatatree *tree;
    // The same item as tree->root while a view is up. Set by query_newpatcherview and cleared by
    // query_freepatcherview, not by the item's own freeing.
    t_jdatatreeitem *root;
    void *outlet;
};

struct t_jdatatreetest {
    t_jbox box;
    t_jdatatree *tree;
    void *outlet;
    // Shared with the root item, whose assoc points at it too. When that item is freed,
    // test_notify frees the record and clears this field.
    folder_record *rootrecord;
};

// Items.

void *item_new(t_symbol *name, void *assoc)
{
    auto *x = static_cast<t_jdatatreeitem *>(object_alloc(s_item_class));
    if (!x)
        return nullptr;
    x->name = name;
    x->assoc = assoc;
    // Object and toolkit item point at each other from here on. Either may go first: item_free
    // cuts the toolkit item's link, item_free_cb cuts the object's.
    x->treeitem = new DataTreeItemComponent(&x->ob, name, assoc);
    return x;
}

// The toolkit tree owns the tree item; a tree item still alive hears
// nothing more from its freed object.
void item_free(t_jdatatreeitem *x)
{
    if (x->treeitem)
        x->treeitem->forgetItem();
}

// Runs when the toolkit item is the one that goes. The pointer is cleared before object_free,
// because item_free would otherwise call forgetItem on it.
void item_free_cb(t_jdatatreeitem *x)
{
    x->treeitem = nullptr; // going with the toolkit's item
    object_free(x);
}

// Walks the toolkit's tree, since the objects hold no parent link of their own. The root, an item
// not yet added, and one whose parent has lost its object all give null.
void *item_getparent(t_jdatatreeitem *x)
{
    if (!x->treeitem)
        return nullptr;
    auto *parent = dynamic_cast<DataTreeItemComponent *>(x->treeitem->getParentItem());
    return parent ? parent->getItem() : nullptr;
}

void *item_getname(t_jdatatreeitem *x)
{
    return x->name;
}

void *item_getassoc(t_jdatatreeitem *x)
{
    return x->assoc;
}

void item_setopen(t_jdatatreeitem *x, long open)
{
    if (x->treeitem)
        x->treeitem->setOpen(open != 0);
}

// An item not yet in a shown tree has no owner view, and then nothing is selected. Otherwise the
// other items are deselected first and this one is scrolled into view.
void item_select(t_jdatatreeitem *x)
{
    if (!x->treeitem || !x->treeitem->getOwnerView())
        return;
    x->treeitem->setSelected(true, true, juce::sendNotification);
    x->treeitem->getOwnerView()->scrollToKeepItemVisible(x->treeitem);
}

// Trees.

void *tree_new(t_object *owner)
{
    auto *x = static_cast<t_jdatatree *>(object_alloc(s_tree_class));
    if (x)
        x->owner = owner;
    return x;
}

// Undoes the attachment made in jdatatree_patchervis, so that the item's later messages no longer
// reach this tree. The item itself is not freed here.
void tree_forgetroot(t_jdatatree *x)
{
    if (x->root)
        object_detach_byptr(x, x->root);
    x->root = nullptr;
}

void tree_free(t_jdatatree *x)
{
    tree_forgetroot(x);
}

// Hears from the root through the attachment made in jdatatree_patchervis. The sender alone
// decides, not the message; dropping the pointer keeps query_add from using a root that has gone.
void *tree_notify(t_jdatatree *x, t_symbol *, t_symbol *, void *sender, void *)
{
    if (sender && sender == x->root) {
        object_detach_byptr(x, x->root);
        x->root = nullptr;
    }
    return nullptr;
}

void tree_showroot(t_jdatatree *x, long flag)
{
    // Reduced to 0 or 1 before it goes into a char: a flag of 256 stored directly would come out
    // as 0. The value is kept without a view too, and jdatatree_patchervis applies it to the next
    // one.
    x->showroot = flag ? 1 : 0;
    if (x->view)
        x->view->setRootItemVisible(x->showroot);
}

// The view is let go of, not deleted. With a null pointer, showroot just stores its flag and the
// query box's selection methods return early.
void tree_freepatcherview(t_jdatatree *x)
{
    tree_forgetroot(x);
    x->view = nullptr;
}

// Boxes: both are made alike.

template <typename Box>
Box *box_new(t_class *c, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = static_cast<Box *>(object_alloc(c));
    if (!x)
        return nullptr;
    x->tree = jdatatree_new(&x->box.b_ob);
    const t_zov_err made = jbox_new(&x->box, box_flags, argc, argv);
    x->box.b_firstin = &x->box.b_ob;
    x->outlet = outlet_new(x, nullptr);
    t_object *patcher = nullptr;
    if (object_obex_lookup(x, S("#P"), &patcher) == 0 && patcher)
        jpatcher_addboxlistener(patcher, &x->box.b_ob);
    attr_dictionary_process(x, d);
    // Comes last, when the dictionary's attributes have been set, and is skipped when jbox_new
    // returned an error.
    if (made == ERR_NONE)
        jbox_ready(&x->box);
    return x;
}

template <typename Box>
void box_free(Box *x)
{
    t_object *patcher = nullptr;
    if (object_obex_lookup(x, S("#P"), &patcher) == 0 && patcher)
        jpatcher_removeboxlistener(patcher, &x->box.b_ob);
    // Freeing the box frees its views, which let go of the tree: it goes after them.
    jbox_free(&x->box);
    object_free(x->tree);
    x->tree = nullptr;
}

// Stands in for "paint" in both boxes and for "notify" in the query box, so that those messages
// are answered without effect.
void box_nothing(t_object *) {}

// The query box.

void *query_new(t_symbol *, long argc, t_atom *argv)
{
    return box_new<t_jdtquery>(s_query_class, argc, argv);
}

void query_free(t_jdtquery *x)
{
    box_free(x);
}

void query_showroot(t_jdtquery *x, long flag)
{
    tree_showroot(x->tree, flag);
}

// A view gets a fresh root, so items added for an earlier view do not carry over. The notification
// goes last: a client that answers "vis" with "add" needs both x->root and the tree's root in
// place.
void query_newpatcherview(t_jdtquery *x, t_object *pv)
{
    x->root = jdatatreeitem_new(S("root"), S("xroot"));
    jdatatree_patchervis(x->tree, pv, x->root);
    object_notify(x, S("vis"), nullptr);
}

void query_freepatcherview(t_jdtquery *x, t_object *)
{
    tree_freepatcherview(x->tree);
    x->root = nullptr;
}

void query_getitemtext(t_jdtquery *, t_jdatatreeitem *item, const char **text)
{
    if (item && text)
        *text = item->name ? item->name->s_name : "";
}

// A null parent means the root. Both root pointers are tested because tree_notify clears only the
// tree's when the root item is freed. The new item is appended below its parent, and from then on
// the toolkit's tree holds it.
void *query_add(t_jdtquery *x, t_jdatatreeitem *parent, t_symbol *name, void *assoc)
{
    // The root goes with its view: a box without one makes nothing.
    if (!x->root || !x->tree->root)
        return nullptr;
    juce::TreeViewItem *under = parent ? parent->treeitem : x->root->treeitem;
    if (!under)
        return nullptr;
    t_jdatatreeitem *item = jdatatreeitem_new(name, assoc);
    if (item)
        under->addSubItem(item->treeitem);
    return item;
}

// Asks the view instead of keeping a selection here. With several items selected the first one
// counts; without a view or a selection the answer is null.
void *query_getselected(t_jdtquery *x)
{
    DataTreeComponent *view = x->tree->view;
    if (!view)
        return nullptr;
    auto *selected = dynamic_cast<DataTreeItemComponent *>(view->getSelectedItem(0));
    return selected ? selected->getItem() : nullptr;
}

void query_onselect(t_jdtquery *x, t_jdatatreeitem *item, long selected)
{
    if (selected)
        object_notify(x, S("selected"), item);
}

void query_onopenclose(t_jdtquery *x, t_jdatatreeitem *item, long open)
{
    object_notify(x, S(open ? "itemopened" : "itemclosed"), item);
}

void *query_getdisclosurestyle(t_jdtquery *)
{
    return reinterpret_cast<void *>(1);
}

void query_ensureselecteditemisvisible(t_jdtquery *x)
{
    DataTreeComponent *view = x->tree->view;
    if (!view)
        return;
    if (juce::TreeViewItem *selected = view->getSelectedItem(0))
        view->scrollToKeepItemVisible(selected);
}

// The test box.

void make_root_record(t_jdatatreetest *x)
{
    x->rootrecord = static_cast<folder_record *>(sysmem_newptrclear(sizeof(folder_record)));
    x->rootrecord->kind = 1;
    x->rootrecord->path = path_getdefault();
    char name[MAX_PATH_CHARS] = "";
    short parent = 0;
    path_getname(x->rootrecord->path, name, &parent);
    x->rootrecord->name = S(name);
}

void *test_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = box_new<t_jdatatreetest>(s_test_class, argc, argv);
    if (x)
        make_root_record(x);
    return x;
}

// The box goes first, because root items freed with its views can still reach test_notify, which
// frees the record and clears the field. Freeing the record before that could free it twice.
void test_free(t_jdatatreetest *x)
{
    box_free(x);
    sysmem_freeptr(x->rootrecord);
}

void test_showroot(t_jdatatreetest *x, long flag)
{
    tree_showroot(x->tree, flag);
}

// Builds the branch below parent, depth first. The assoc of a new item is a record of its own, and
// the box attaches to the item so that test_notify can free the record along with it. A folder
// stays open while its subfolders are read, so nesting holds one open folder per level.
void fill_folder(t_jdatatreetest *x, short path, t_jdatatreeitem *parent)
{
    t_folderstate *folder = path_openfolder(path);
    if (!folder)
        return;
    char name[MAX_PATH_CHARS];
    uint32_t type = 0;
    while (path_foldernextfile(folder, &type, name, 0)) {
        // Passes over names that begin with a dot. That would cover "." and ".." too, which would
        // send the recursion back into the same folder or up.
        if (name[0] == '.')
            continue;
        auto *record = static_cast<folder_record *>(sysmem_newptrclear(sizeof(folder_record)));
        if (!record)
            continue;
        record->name = S(name);
        t_jdatatreeitem *item = nullptr;
        if (type == folder_type) {
            char full[MAX_PATH_CHARS];
            char file[MAX_PATH_CHARS];
            short sub = 0;
            // The name is joined to the holding folder's path and resolved again to get the
            // subfolder's own path number. A subfolder numbered 9 inside folder 5 is recorded with
            // path 9 and kind 1, a file there with path 5 and kind 0.
            path_topathname(path, name, full);
            path_frompathname(full, &sub, file);
            record->path = sub;
            record->kind = 1;
            item = jdatatreeitem_new(S(name), record);
            object_attach_byptr_register(x, item, S("nobox"));
            fill_folder(x, sub, item);
        } else {
            record->path = path;
            record->kind = 0;
            item = jdatatreeitem_new(S(name), record);
            object_attach_byptr_register(x, item, S("nobox"));
        }
        if (parent && parent->treeitem && item)
            parent->treeitem->addSubItem(item->treeitem);
    }
    path_closefolder(folder);
}

void test_newpatcherview(t_jdatatreetest *x, t_object *pv)
{
    // The root record went with the last view's root item: each view makes
    // it again.
    if (!x->rootrecord)
        make_root_record(x);
    t_jdatatreeitem *root = nullptr;
    if (x->rootrecord) {
        // The branch is filled before it is shown, so the view gets it complete. With no record
        // the view is put up empty.
        root = jdatatreeitem_new(x->rootrecord->name, x->rootrecord);
        object_attach_byptr_register(x, root, S("nobox"));
        fill_folder(x, x->rootrecord->path, root);
    }
    jdatatree_patchervis(x->tree, pv, root);
}

void test_freepatcherview(t_jdatatreetest *x, t_object *)
{
    tree_freepatcherview(x->tree);
}

void *test_notify(t_jdatatreetest *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (msg != _sym_free || !sender || object_classname(sender) != S("jdatatreeitem"))
        return nullptr;
    auto *item = static_cast<t_jdatatreeitem *>(sender);
    object_detach_byptr(x, item);
    auto *record = static_cast<folder_record *>(item->assoc);
    // Cleared before the record is freed, so that test_newpatcherview makes a new one and
    // test_free does not free this one again.
    if (record == x->rootrecord)
        x->rootrecord = nullptr;
    sysmem_freeptr(record);
    item->assoc = nullptr;
    post("jdatatreetest: free called for %s", item->name ? item->name->s_name : "");
    return nullptr;
}

}

extern "C" {

t_jdatatreeitem *jdatatreeitem_new(t_symbol *name, void *assoc)
{
    jdatatree_initclass();
    return static_cast<t_jdatatreeitem *>(item_new(name, assoc));
}

t_jdatatree *jdatatree_new(t_object *owner)
{
    jdatatree_initclass();
    return static_cast<t_jdatatree *>(tree_new(owner));
}

// Makes a new view for the tree, hands it to the patcher view as the owner's component, and puts
// the root in it. The tree remembers one view, so a later showroot reaches the one made last.
void jdatatree_patchervis(t_jdatatree *x, t_object *pv, t_jdatatreeitem *root)
{
    auto *view = new DataTreeComponent(&x->ob, x->owner);
    if (pv)
        object_method(pv, _sym_setcontainedcomponent, x->owner, view);
    x->view = view;
    if (x->root && x->root != root)
        tree_forgetroot(x);
    // Settled before the root goes in, so that it opens or closes once.
    view->setRootItemVisible(x->showroot);
    view->setDefaultOpenness(x->defaultopen);
    if (root && root->treeitem) {
        view->setRootItem(root->treeitem);
        x->root = root;
        object_attach_byptr_register(x, root, S("nobox"));
    } else {
        view->setRootItem(nullptr);
        x->root = nullptr;
    }
}

void jdatatree_initclass(void)
{
    if (s_item_class)
        return;
    t_class *c = class_new("jdatatreeitem", fn_cast<method>(item_new), fn_cast<method>(item_free),
                           sizeof(t_jdatatreeitem), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(item_free_cb), "free_cb", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(item_getparent), "getparent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(item_getname), "getname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(item_getassoc), "getassoc", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(item_setopen), "setopen", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(item_select), "select", ATOM_PRIVATE, 0);
    class_register(S("nobox"), c);
    s_item_class = c;

    c = class_new("jdatatree", fn_cast<method>(tree_new), fn_cast<method>(tree_free), sizeof(t_jdatatree), nullptr,
                  ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(tree_notify), "notify", ATOM_PRIVATE, 0);
    class_register(S("nobox"), c);
    s_tree_class = c;

    c = class_new("jdtquery", fn_cast<method>(query_new), fn_cast<method>(query_free), sizeof(t_jdtquery), nullptr,
                  ATOM_VARARGS, 0);
    // Has the constructor called with a dictionary, which box_new requires.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 8192);
    class_addmethod(c, fn_cast<method>(box_nothing), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(query_showroot), "showroot", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(box_nothing), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(query_newpatcherview), "newpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(query_freepatcherview), "freepatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(query_getitemtext), "getitemtext", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(query_add), "add", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(query_getselected), "getselected", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(query_onselect), "onselect", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(query_onopenclose), "onopenclose", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(query_getdisclosurestyle), "getdisclosurestyle", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(query_ensureselecteditemisvisible), "ensureselecteditemisvisible",
                    ATOM_PRIVATE, 0);
    class_attr_addattr_parse(c, S("patching_rect"), "default", _sym_float64, 0, "0. 0. 200. 200.");
    class_register(_sym_box, c);
    s_query_class = c;

    c = class_new("jdatatreetest", fn_cast<method>(test_new), fn_cast<method>(test_free), sizeof(t_jdatatreetest),
                  nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 8192);
    // Unlike the query box, which ignores notifications, this one needs them to free its records.
    class_addmethod(c, fn_cast<method>(test_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(test_showroot), "showroot", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(box_nothing), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(test_newpatcherview), "newpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(test_freepatcherview), "freepatcherview", ATOM_PRIVATE, 0);
    class_attr_addattr_parse(c, S("patching_rect"), "default", _sym_float64, 0, "0. 0. 200. 200.");
    class_register(_sym_box, c);
    s_test_class = c;
}

}
