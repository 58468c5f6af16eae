// The device window's class: creation with its owner view, the attributes
// the host sets, and the messages the host and the view send.
#include "ui/window/dovawind.h"
#include "ui/window/dovawind_component.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jgraphics.h"
#include "zov/obex.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Stays null until dovawind_initclass has finished; a later call sees it set and returns at once.
t_class *s_dovawind_class = nullptr;

// Every existing record in creation order; made on first use.
std::vector<t_dovawind *> &instances()
{
    // The list is allocated and not deleted, so a record freed during shutdown can still take
    // itself off it.
    static auto *list = new std::vector<t_dovawind *>;
    return *list;
}

t_symbol *S(const char *name)
{
    return gensym(name);
}

// The host's window keeps the view's place on the screen; a view at the
// origin keeps only its size.
void dovawind_makewind(t_dovawind *x)
{
    // A view gets no bounds here, and the owner's "windowrect" is not asked for.
    if (x->asview) {
        x->component = new DovaDeviceViewComponent(x);
        x->component->setVisible(true);
        return;
    }
    x->component = new DovaDeviceWindowComponent(x);
    double r[4] = {};
    long ac = 0;
    t_atom *av = nullptr;
    // Without an owner, on an error or with fewer than four values, r stays at zeros and the size
    // is set to 0 by 0.
    if (x->assoc && object_attr_getvalueof(x->assoc, S("windowrect"), &ac, &av) == ERR_NONE && av && ac >= 4) {
        for (int i = 0; i < 4; ++i)
            r[i] = atom_getfloat(av + i);
    }
    // The array belongs to this caller once the getter has filled it, so it is freed even when it
    // held too few values to use.
    if (av)
        sysmem_freeptr(av);
    // Rounds to the nearest whole number, halves away from zero: 10.5 gives 11 and -10.5 gives
    // -11.
    const auto whole = [](double v) { return static_cast<int>(std::lround(v)); };
    // One coordinate other than 0 is enough: 0, 40, 300, 200 is placed at (0, 40), while 0, 0,
    // 300, 200 sets only the size.
    if (r[0] != 0.0 || r[1] != 0.0)
        x->component->setBounds(whole(r[0]), whole(r[1]), whole(r[2]), whole(r[3]));
    else
        x->component->setSize(whole(r[2]), whole(r[3]));
}

void *dovawind_new(t_symbol *, long argc, t_atom *argv)
{
    // The first argument must be a non-null owner object, or creation fails before anything is
    // allocated.
    if (argc < 1 || !argv || atom_gettype(argv) != ATOM_OBJECT || !atom_getobj(argv))
        return nullptr;
    auto *x = static_cast<t_dovawind *>(object_alloc(s_dovawind_class));
    if (!x)
        return nullptr;
    // The fields are filled before the component is built, because dovawind_makewind reads assoc
    // and asview and hands x to the component.
    x->component = nullptr;
    x->assoc = static_cast<t_object *>(atom_getobj(argv));
    std::fill(std::begin(x->devicerects), std::end(x->devicerects), 0);
    x->devicerectcount = 0;
    x->scalefactor = 1.0;
    x->nativehandle = nullptr;
    // The optional second argument picks the kind of component; left out or 0, it means a window.
    x->asview = argc > 1 && atom_getlong(argv + 1) != 0;
    object_register(_sym_nobox, symbol_unique(), x);
    // This attachment brings the owner's "free" notice to dovawind_notify, which then clears
    // assoc.
    object_attach_byptr_register(x, x->assoc, _sym_nobox);
    // Its own attribute changes reach it as notices.
    object_attach_byptr(x, x);
    dovawind_makewind(x);
    // Joins the list last, so a walk meets only records whose component has been built.
    instances().push_back(x);
    return x;
}

void dovawind_free(t_dovawind *x)
{
    auto &list = instances();
    // Leaves the list first, so a walk started during the teardown below does not meet this
    // record.
    list.erase(std::remove(list.begin(), list.end(), x), list.end());
    // assoc is already null if the owner was freed first, and there is nothing left to detach
    // from.
    if (x->assoc)
        object_detach_byptr(x, x->assoc);
    object_detach_byptr(x, x);
    // The component was built with x, so it goes while the record is still there and registered.
    // The pointer is cleared afterwards because the methods test it.
    delete x->component;
    x->component = nullptr;
    object_unregister(x);
}

t_zov_err devicerects_get(t_dovawind *x, t_object *, long *ac, t_atom **av)
{
    if (!ac || !av)
        return ERR_FAILED;
    const long n = x->devicerectcount;
    // An empty set succeeds with a count of 0 and leaves the caller's array pointer as it came.
    if (n == 0) {
        *ac = 0;
        return ERR_NONE;
    }
    char alloc = 0;
    if (atom_alloc_array(n, ac, av, &alloc) != 0)
        return ERR_NO_MEMORY;
    for (long i = 0; i < n; ++i)
        atom_setlong(*av + i, x->devicerects[i]);
    return ERR_NONE;
}

// Only a whole set places the device; any other length leaves it where it is.
t_zov_err devicerects_set(t_dovawind *x, t_object *, long ac, t_atom *av)
{
    if (ac != 8 || !av) {
        // The old numbers stay in the array, but a count of 0 hides them from the getter. The
        // setter leaves the count at either 0 or 8.
        x->devicerectcount = 0;
        return ERR_NONE;
    }
    for (long i = 0; i < 8; ++i)
        x->devicerects[i] = atom_getlong(av + i);
    x->devicerectcount = 8;
    return ERR_NONE;
}

t_zov_err assoc_get(t_dovawind *x, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (!ac || !av || atom_alloc(ac, av, &alloc) != 0)
        return ERR_FAILED;
    atom_setobj(*av, x->assoc);
    return ERR_NONE;
}

void dovawind_scrollto(t_dovawind *x, void *a, void *b)
{
    if (x->assoc)
        object_method(x->assoc, S("scrollto"), a, b);
}

using iterate_fn = long (*)(t_object *owner, void *data, t_dovawind *record);

// Each record may be freed by the callback only after the walk: it walks a copy.
long dovawind_iterate(t_dovawind *, iterate_fn fn, void *data)
{
    if (!fn)
        return 0;
    // A callback may create records without disturbing the walk; they are not visited this time.
    // The walk covers the whole list, not just the record that got the message.
    const std::vector<t_dovawind *> list = instances();
    for (t_dovawind *r : list) {
        // The callback can therefore count on an owner that is not null.
        if (!r->assoc)
            continue;
        // The first result other than 0 ends the walk and becomes the answer, so a search can stop
        // at its match. A 0 at the end means that no callback gave one.
        if (long result = fn(r->assoc, data, r))
            return result;
    }
    return 0;
}

t_symbol *attr_name(void *attr)
{
    // Null data gives a null name, which matches neither of the names tested in dovawind_notify.
    return attr ? static_cast<t_symbol *>(object_method(attr, _sym_getname)) : nullptr;
}

void dovawind_notify(t_dovawind *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    // A freed owner is forgotten: nothing reaches it later.
    if (msg == _sym_free && sender == x->assoc && x->assoc) {
        x->assoc = nullptr;
        if (x->component)
            x->component->forgetOwner();
        return;
    }
    // What remains is for the record's own attribute changes, which arrive because dovawind_new
    // attached it to itself. Attribute notices from the owner end here.
    if (sender != x || msg != _sym_attr_modified || !x->component)
        return;
    t_symbol *name = attr_name(data);
    // gensym gives one symbol per name, so comparing pointers is enough.
    if (name == S("devicerects") || name == S("scalefactor"))
        x->component->updateDeviceRects();
}

void dovawind_close(t_dovawind *x)
{
    // The request only goes to the owner; the record is neither hidden nor freed here.
    if (x->assoc)
        object_method(x->assoc, S("close"));
}

void dovawind_vis(t_dovawind *x)
{
    // Once the owner is gone the component is not shown again, whereas hiding it needs no owner.
    if (x->component && x->assoc)
        x->component->makeVisible(x->nativehandle);
}

void dovawind_invis(t_dovawind *x)
{
    if (x->component)
        x->component->makeInvisible();
}

long dovawind_getrect(t_dovawind *x, t_rect *r)
{
    // 0 means that the rectangle was not written; success is -1, here and in dovawind_setrect.
    if (!x->component || !r)
        return 0;
    // JUCE gives bounds relative to the parent, or to the screen for a component on the desktop.
    const juce::Rectangle<int> b = x->component->getBounds();
    *r = {static_cast<double>(b.getX()), static_cast<double>(b.getY()), static_cast<double>(b.getWidth()),
          static_cast<double>(b.getHeight())};
    return -1;
}

long dovawind_setrect(t_dovawind *x, const t_rect *r)
{
    if (!x->component || !r)
        return 0;
    const auto whole = [](double v) { return static_cast<int>(std::lround(v)); };
    // Fractions are rounded as in dovawind_makewind, so a width of 300.4 reads back as 300 if the
    // component takes it unchanged.
    x->component->setBounds(whole(r->x), whole(r->y), whole(r->width), whole(r->height));
    return -1;
}

t_object *dovawind_getassoc(t_dovawind *x)
{
    return x->assoc;
}

void *dovawind_getsyswind(t_dovawind *x)
{
    // A peer exists only while the component or a parent of it is on the desktop, so the handle
    // can be null for an existing record.
    juce::ComponentPeer *peer = x->component ? x->component->getPeer() : nullptr;
    return peer ? peer->getNativeHandle() : nullptr;
}

void dovawind_repaint(t_dovawind *x)
{
    if (x->component)
        x->component->repaint();
}

void dovawind_screentocanvas(t_dovawind *x, long sx, long sy, double *cx, double *cy)
{
    // The outputs keep their earlier values here, so a caller should set them beforehand.
    if (!x->component)
        return;
    // A null source component means that the point is in screen coordinates.
    const auto p = x->component->getLocalPoint(nullptr, juce::Point<int>(static_cast<int>(sx), static_cast<int>(sy)));
    if (cx)
        *cx = p.x;
    if (cy)
        *cy = p.y;
}

void dovawind_canvastoscreen(t_dovawind *x, t_atom_long *sx, t_atom_long *sy, double cx, double cy)
{
    if (!x->component)
        return;
    // The point is rounded before the conversion: a canvas x of 10.6 is converted as 11.
    const auto p = x->component->localPointToGlobal(
        juce::Point<int>(static_cast<int>(std::lround(cx)), static_cast<int>(std::lround(cy))));
    if (sx)
        *sx = p.x;
    if (sy)
        *sy = p.y;
}

t_dovawind *dovawind_getwind(t_dovawind *x)
{
    return x;
}

void dovawind_getcomponentpeer(t_dovawind *x, juce::ComponentPeer **peer)
{
    // Unlike "getsyswind", the answer goes through the pointer, and it is written as null when
    // there is no component or peer.
    if (peer)
        *peer = x->component ? x->component->getPeer() : nullptr;
}

void dovawind_unselectdevice(t_dovawind *x)
{
    if (x->component)
        x->component->UnselectDevice();
}

void add_private(t_class *c, void *fn, const char *name)
{
    // The cast drops the function's type and no argument types are registered, so senders must
    // pass exactly what the function's signature expects.
    class_addmethod(c, reinterpret_cast<method>(fn), name, ATOM_PRIVATE, 0);
}

}

extern "C" void dovawind_initclass(void)
{
    if (s_dovawind_class)
        return;
    t_class *c = class_new("dovawind", fn_cast<method>(dovawind_new), fn_cast<method>(dovawind_free),
                           sizeof(t_dovawind), nullptr, ATOM_VARARGS, 0);
    class_obexoffset_set(c, offsetof(t_dovawind, obex));
    // Can be read but not set: the owner comes from the creation argument and is cleared by its
    // "free" notice.
    class_addattr(c, attribute_new("assoc", _sym_object, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET,
                                   fn_cast<method>(assoc_get), nullptr));
    // Its accessors are written by hand because the count must change together with the values.
    class_addattr(c, attribute_new("devicerects", _sym_long, 0, fn_cast<method>(devicerects_get),
                                   fn_cast<method>(devicerects_set)));
    // Without accessors the value is read and written straight at the offset, so the field's type
    // must stay in step with the type named here.
    class_addattr(c, attr_offset_new("scalefactor", _sym_float64, 0, nullptr, nullptr,
                                     offsetof(t_dovawind, scalefactor)));
    class_addattr(c, attr_offset_new("nativehandle", _sym_object, 0, nullptr, nullptr,
                                     offsetof(t_dovawind, nativehandle)));
    auto fp = [](auto f) { return reinterpret_cast<void *>(f); };
    add_private(c, fp(dovawind_scrollto), "scrollto");
    add_private(c, fp(dovawind_iterate), "iterate");
    add_private(c, fp(dovawind_notify), "notify");
    class_addmethod(c, fn_cast<method>(dovawind_close), "close", 0);
    add_private(c, fp(dovawind_vis), "vis");
    add_private(c, fp(dovawind_invis), "invis");
    add_private(c, fp(dovawind_getrect), "getrect");
    add_private(c, fp(dovawind_setrect), "setrect");
    add_private(c, fp(dovawind_getassoc), "getassoc");
    add_private(c, fp(dovawind_getsyswind), "getsyswind");
    add_private(c, fp(dovawind_repaint), "repaint");
    add_private(c, fp(dovawind_screentocanvas), "screentocanvas");
    add_private(c, fp(dovawind_canvastoscreen), "canvastoscreen");
    add_private(c, fp(dovawind_getwind), "getwind");
    add_private(c, fp(dovawind_getcomponentpeer), "getcomponentpeer");
    add_private(c, fp(dovawind_unselectdevice), "unselectdevice");
    class_register(_sym_nobox, c);
    // Set only after registration, since dovawind_new allocates from this pointer.
    s_dovawind_class = c;
}
