// Data trees: tree item objects, the tree that a box shows, the query tree
// box a client fills item by item and a test box that shows the folders
// below the default path.
#pragma once

#include "zov/types.h"

class DataTreeComponent;
class DataTreeItemComponent;

struct t_jdatatreeitem {
    t_object ob;
    t_symbol *name;
    void *assoc;
    DataTreeItemComponent *treeitem;
};

struct t_jdatatree {
    t_object ob;
    t_object *owner;
    t_jdatatreeitem *root;
    DataTreeComponent *view;
    char showroot;
    char defaultopen;
};

extern "C" {

ZOV_API void jdatatree_initclass(void);
ZOV_API t_jdatatreeitem *jdatatreeitem_new(t_symbol *name, void *assoc);
ZOV_API t_jdatatree *jdatatree_new(t_object *owner);
ZOV_API void jdatatree_patchervis(t_jdatatree *x, t_object *pv, t_jdatatreeitem *root);

}
