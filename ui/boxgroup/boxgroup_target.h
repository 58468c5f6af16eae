// What a box group needs of its outline in one patcher view. The toolkit
// side makes outlines; without a maker (headless) groups have none and keep
// their whole model.
#pragma once

#include "zov/jboxgroup.h"

class BoxGroupTarget {
public:
    virtual ~BoxGroupTarget() = default;

    /** The patcher view this outline is drawn in. */
    virtual t_object *patcherView() const = 0;
    /** Takes the members again and follows their span. */
    virtual void updateBoxes(long count, t_atom *boxes) = 0;
    /** Shows the outline (unless selected) at once. */
    virtual void show(bool on) = 0;
    virtual void setSelected(bool on) = 0;
    virtual bool isSelected() const = 0;
    /** Fades out and leaves the view. */
    virtual void fade() = 0;
    virtual void repaint() = 0;
};

// Made for one group and view on the view's patcher component; null when
// the view has none.
using BoxGroupTargetMaker = BoxGroupTarget *(*)(t_jboxgroup *group, t_object *view, long count, t_atom *boxes);
void jboxgroup_setcomponentmaker(BoxGroupTargetMaker maker);

// The outline tells its group it is going (a "componentnotify" with "free").
void jboxgroup_componentgone(t_jboxgroup *group, BoxGroupTarget *component);
