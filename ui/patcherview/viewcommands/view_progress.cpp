// The progress shown in the bottom toolbar of the view's window.
#include "ui/patcherview/viewcommands/view_commands.h"

#include "ui/toolbar/patcher_toolbar_component.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/class.h"

namespace patcherview_detail {

namespace {

// Reuses the bottom toolbar's progress bar and adds one at the first request. A view without a
// frame, or a frame without that toolbar, gives null, and both setters then do nothing.
ToolbarProgressComponent *progress_of(view *x)
{
    PatcherToolbarComponent *bar = x->patcherframe ? x->patcherframe->getToolbar(PatcherToolbarComponent::bottom) : nullptr;
    if (!bar)
        return nullptr;
    ToolbarProgressComponent *p = bar->getProgressBar();
    return p ? p : bar->addProgressBar();
}

void setprogress(view *x, double value)
{
    // Shown as a float, clamped by the bar.
    if (ToolbarProgressComponent *p = progress_of(x))
        p->setProgress(static_cast<float>(value));
}

void setprogresscolor(view *x, t_symbol *name)
{
    if (ToolbarProgressComponent *p = progress_of(x))
        p->setColourName(name);
}

}

void patcherview_addprogressmessages(t_class *c)
{
    // These two take typed arguments, a float and a symbol, and the casts hide the C signatures,
    // so the type lists must be kept matching the functions.
    class_addmethod(c, fn_cast<method>(setprogress), "setprogress", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(setprogresscolor), "setprogresscolor", ATOM_SYMBOL, 0);
}

}
