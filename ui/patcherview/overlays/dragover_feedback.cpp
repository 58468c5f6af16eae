// While boxes are moved or sized, badges mark where one would be taken in:
// a moved box over a box that accepts it, or a box under a moved box that
// takes boxes in.
#include "ui/patcherview/overlays/edit_aids.h"
#include "ui/patcherview/component/patcher_component.h"

#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <vector>

namespace {

// Finds badge targets in two passes over the moved boxes, using the patcher's boxes that
// understand the feedback message. The first pass badges a moved box lying over a taker and notes
// which moved boxes are takers themselves; the second badges the boxes under those. The second
// pass's hits are kept in dragoverHits, so the next call can clear the ones that no longer apply.
t_symbol *S(const char *s)
{
    return gensym(s);
}

t_object *target_of(t_object *box)
{
    // Falls back to the box itself when it holds no separate object.
    t_object *o = jbox_get_object(box);
    return o ? o : box;
}

bool accepts(t_object *taker, t_object *box)
{
    return object_method(target_of(taker), S("testdragoverfeedback"), box) != nullptr;
}

std::vector<t_atom> boxes_meeting(t_object *patcher, const std::vector<t_atom> &candidates, t_object *box,
                                  t_symbol *rectname)
{
    t_rect r{};
    if (jbox_get_rect_for_sym(box, rectname, &r) != ERR_NONE)
        return {};
    // The intersection test narrows its array in place, so it gets a copy; the same candidates
    // serve each moved box.
    std::vector<t_atom> found = candidates;
    long count = static_cast<long>(found.size());
    if (count == 0 || jpatcher_rectintersectsboxrect(patcher, &r, rectname, &count, found.data()) != 0)
        return {};
    found.resize(static_cast<size_t>(count));
    return found;
}

void badge(BoxComponent *on, t_object *target)
{
    // Called on every step of a drag, so a badge already there is left alone.
    if (on && !edit_aids_find_dragover_badge(on))
        edit_aids_add_dragover_badge(on, target);
}

}

void PatcherComponent::updateDragoverFeedback(bool final)
{
    // The final call has to pass even when the move or size flags are already cleared, since it
    // removes the badges.
    if (!final && !movingBoxes && !sizingBoxes)
        return;
    if (!patcher)
        return;
    std::vector<t_atom> all;
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
        all.emplace_back();
        atom_setobj(&all.back(), b);
    }
    std::vector<t_atom> takers = all;
    long count = static_cast<long>(takers.size());
    if (count > 0 && jpatcher_understands(patcher, S("testdragoverfeedback"), &count, takers.data()) == 0)
        takers.resize(static_cast<size_t>(count));
    else
        takers.clear();
    if (takers.empty())
        return;
    t_symbol *rectname = rectAttributeForView();
    std::vector<BoxComponent *> asideBoxes;
    for (const MovedBox &m : movedBoxes) {
        BoxComponent *moved = m.component.getComponent();
        if (!moved)
            continue;
        bool taken = false;
        for (const t_atom &a : boxes_meeting(patcher, takers, moved->box, rectname)) {
            auto *t = static_cast<t_object *>(atom_getobj(&a));
            // A moved box meets its own rectangle, so finding itself among the takers shows that
            // it can take boxes in.
            if (t == moved->box) {
                asideBoxes.push_back(moved);
            } else if (accepts(t, moved->box)) {
                taken = true;
                badge(moved, t);
            }
        }
        // On the final call the badge goes even if a taker accepted the box.
        if (final || !taken)
            edit_aids_remove_dragover_badge(moved);
    }
    std::vector<juce::Component::SafePointer<BoxComponent>> hits;
    if (!final) {
        for (BoxComponent *m : asideBoxes)
            for (const t_atom &a : boxes_meeting(patcher, all, m->box, rectname)) {
                auto *o = static_cast<t_object *>(atom_getobj(&a));
                BoxComponent *oc = o == m->box ? nullptr : getBoxComponent(o);
                if (oc && accepts(m->box, o)) {
                    badge(oc, m->box);
                    hits.emplace_back(oc);
                }
            }
    }
    // After a final call hits is empty, so each old badge whose box still exists is removed.
    // During a drag, boxes hit again keep theirs.
    for (auto &old : dragoverHits)
        if (old && std::none_of(hits.begin(), hits.end(), [&](const auto &h) { return h == old; }))
            edit_aids_remove_dragover_badge(old);
    dragoverHits = std::move(hits);
}
