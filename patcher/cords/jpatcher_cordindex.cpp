// The per-box cord index. It is built from the cord list only when a second
// query arrives with no change in between: while cords are being added
// between queries (a patcher loading), a plain walk of the list is cheaper
// than building a table that the next cord makes stale.
#include "patcher/cords/jpatcher_cordindex.h"

#include "patcher/record/jpatcher_internal.h"

#include <unordered_map>

struct jpatcher_cordindex {
    bool asked = false; // queried since the last change
    bool built = false;
    std::unordered_map<t_object *, std::vector<t_jpatchline *>> at;
};

namespace {

jpatcher_cordindex &index_of(t_jpatcher *x)
{
    if (!x->p_cordindex)
        x->p_cordindex = new jpatcher_cordindex;
    return *x->p_cordindex;
}

bool attached(const t_jpatchline *l, const t_object *box)
{
    return l->l_box1 == box || l->l_box2 == box;
}

void build(jpatcher_cordindex &index, t_jpatcher *x)
{
    index.at.clear();
    for (t_jpatchline *l : jpatcher_cords_of(x)) {
        if (l->l_box1)
            index.at[l->l_box1].push_back(l);
        if (l->l_box2 && l->l_box2 != l->l_box1)
            index.at[l->l_box2].push_back(l);
    }
    index.built = true;
}

}

std::vector<t_jpatchline *> jpatcher_cords_at(t_jpatcher *x, t_object *box)
{
    std::vector<t_jpatchline *> out;
    if (!x || !x->p_lines || !box)
        return out;
    jpatcher_cordindex &index = index_of(x);
    if (!index.built && !index.asked) {
        index.asked = true;
        for (t_jpatchline *l : jpatcher_cords_of(x))
            if (attached(l, box))
                out.push_back(l);
        return out;
    }
    if (!index.built)
        build(index, x);
    if (auto it = index.at.find(box); it != index.at.end())
        out = it->second;
    return out;
}

void jpatcher_update_cords_at(t_jpatcher *x, t_object *box)
{
    for (t_jpatchline *l : jpatcher_cords_at(x, box))
        jpatchline_updateifconnected_func(l, box);
}

void jpatcher_cordindex_drop(t_jpatcher *x)
{
    if (x && x->p_cordindex && (x->p_cordindex->asked || x->p_cordindex->built)) {
        x->p_cordindex->asked = false;
        x->p_cordindex->built = false;
        x->p_cordindex->at.clear();
    }
}

void jpatcher_cordindex_free(t_jpatcher *x)
{
    if (!x)
        return;
    delete x->p_cordindex;
    x->p_cordindex = nullptr;
}
