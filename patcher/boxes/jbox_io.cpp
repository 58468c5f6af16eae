// A box's inlets and outlets: the hosted object's lists, their placement,
// the order in which an outlet sends, and the tests for a new patch cord.
#include "patcher/boxes/jbox_internal.h"
#include "patcher/cords/jpatcher_cordindex.h"
#include "patcher/cords/jpatchline.h"

#include "core/object/messages/inlet.h"
#include "core/object/instances/object.h"
#include "core/object/messages/outlet.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/nametab.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/systhread.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

long list_inlet_count(t_object *target)
{
    long n = 0;
    for (auto *in = static_cast<t_inlet *>(inlet_nth(target, 1)); in; in = in->i_next)
        ++n;
    return n;
}

// The symbol under which an outlet's pending-call count is kept.
t_symbol *pending_key(void *outlet)
{
    char buf[64];
    std::snprintf(buf, sizeof(buf), "##pending %p##", outlet);
    return gensym(buf);
}

bool class_has_no_inlet(t_object *o)
{
    t_class *c = object_class_of(o);
    return c && c->c_noinlet;
}

struct connection_key {
    t_dll *node;
    double x;
    double y;
};

// a sends before b: further right, or at the same whole x further down.
bool precedes(const connection_key &a, const connection_key &b)
{
    auto ax = static_cast<t_atom_long>(a.x), bx = static_cast<t_atom_long>(b.x);
    if (ax != bx)
        return static_cast<t_atom_long>(a.x - b.x) > 0;
    return static_cast<t_atom_long>(a.y - b.y) > 0;
}


// The box that made a port of a subpatcher: an inlet port sends on to its
// maker's outlet, an outlet port is fed by its maker's chained inlet. Ports
// are told apart from boxes of the same class names by class pointer.
t_object *port_maker(void *port, bool outlet)
{
    t_outlet *o = nullptr;
    if (outlet) {
        t_outlet *out = outlet_cast(port);
        auto *in = out ? static_cast<t_inlet *>(out->o_chainedinlet) : nullptr;
        return in && inlet_isinlet(in) ? in->i_owner : nullptr;
    }
    if (inlet_isinlet(port))
        o = outlet_cast(static_cast<t_inlet *>(port)->i_receiver);
    return o ? o->o_owner : nullptr;
}

// The x, in the subpatcher, of the inlet (outlet) box that made the port on
// the enclosing box; none when the port has no such maker there.
bool maker_x(t_object *sub, void *port, bool outlet, double *x)
{
    static t_symbol *const inlet_kind = gensym("inlet"), *const outlet_kind = gensym("outlet");
    t_symbol *kind = outlet ? outlet_kind : inlet_kind;
    // The port's own wiring names its maker: no attribute need be asked.
    t_object *maker = port_maker(port, outlet);
    if (!maker || jbox_getobject(maker) != maker || jbox_get_patcher(maker) != sub || object_classname(maker) != kind)
        return false;
    *x = reinterpret_cast<t_jbox *>(maker)->b_patching_rect.x;
    return true;
}

// The ports in list order and the position the moved one takes among the
// others: before the first whose maker stands at its x or further right.
template <typename Port>
std::vector<Port *> resorted(t_jbox *b, std::vector<Port *> ports, Port *moved, bool outlet)
{
    std::erase(ports, moved);
    long index = 0;
    auto *sub = static_cast<t_object *>(object_subpatcher(jbox_target(b), &index, nullptr));
    if (sub && object_classname(sub) != gensym("jpatcher"))
        sub = nullptr;
    double X = 0;
    if (!sub || !maker_x(sub, moved, outlet, &X))
        X = 1e300;
    auto at = sub ? ports.begin() : ports.end();
    for (; at != ports.end(); ++at) {
        double x = 0;
        if (maker_x(sub, *at, outlet, &x) && x >= X)
            break;
    }
    ports.insert(at, moved);
    return ports;
}

long io_placement(t_jbox *b, long n, long index, t_rect *r, double *extra, long isoutlet);

// The cords at the box take their numbers from the ports they hold, which
// the box's lists now number otherwise; saving them writes those numbers.
void renumber_cords(t_jbox *b)
{
    for (t_jpatchline *l : jpatcher_cords_at(jbox_patcher_record(b), &b->b_ob)) {
        long inlet = l->l_inletnum, outlet = l->l_outletnum;
        if (l->l_box2 == &b->b_ob)
            jpatchline_updateinletnum(l, 0);
        if (l->l_box1 == &b->b_ob)
            jpatchline_updateoutletnum(l, 0);
        if (l->l_inletnum != inlet || l->l_outletnum != outlet)
            jpatchline_notifychanged(l);
    }
}

void after_move(t_jbox *b)
{
    if (b->b_mark & JBOX_MARK_IMBEDDING) {
        b->b_mark |= JBOX_MARK_PORTS_MOVED;
        return;
    }
    jbox_io(b);
    renumber_cords(b);
    jbox_tell(b, "inletoutlet");
    jbox_redraw(b);
}

}

extern "C" {

void jbox_io(t_jbox *b)
{
    t_object *target = b->b_firstin;
    if (!target)
        return;
    // An interface box is its own hosted object: its lists are already its own.
    auto *in = static_cast<t_inlet *>(inlet_nth(target, 1));
    if (target != &b->b_ob) {
        b->b_ob.o_inlet = in;
        b->b_ob.o_outlet = target->o_outlet;
    }
    long first = b->b_drawfirstin ? 1 : 0;
    long n = first;
    for (t_inlet *i = in; i; i = i->i_next)
        ++n;
    // Inlet k + 1 follows inlet k: the list is walked once more.
    for (long k = 1; in; ++k, in = in->i_next) {
        t_rect r{};
        if (io_placement(b, n, k - 1 + first, &r, nullptr, 0) == 0)
            in->i_position = static_cast<short>(r.x);
    }
}

void jbox_iosetup(t_jbox *b, t_object *obj)
{
    if (obj && !class_has_no_inlet(obj))
        b->b_drawfirstin = 1;
    jbox_io(b);
}

void jbox_setinlet(t_jbox *b, t_object *obj)
{
    jbox_redraw(b);
    b->b_drawfirstin = 0;
    b->b_firstin = obj;
    b->b_ob.o_inlet = nullptr;
    b->b_ob.o_outlet = nullptr;
    if (!obj)
        return;
    if (zgetfn(obj, JBOX_SYM("imbed"))) {
        // A subpatcher moves each of its ports into place: laid out once.
        char mark = b->b_mark & (JBOX_MARK_IMBEDDING | JBOX_MARK_PORTS_MOVED);
        b->b_mark = static_cast<char>((b->b_mark & ~JBOX_MARK_PORTS_MOVED) | JBOX_MARK_IMBEDDING);
        object_method(obj, JBOX_SYM("imbed"), b);
        bool moved = b->b_mark & JBOX_MARK_PORTS_MOVED;
        b->b_mark = static_cast<char>((b->b_mark & ~(JBOX_MARK_IMBEDDING | JBOX_MARK_PORTS_MOVED)) | mark);
        if (moved)
            after_move(b);
        return;
    }
    if (!class_has_no_inlet(obj))
        b->b_drawfirstin = 1;
    jbox_io(b);
}

void *jbox_getinlet(t_jbox *b, long n)
{
    if (n < 0)
        return nullptr;
    t_object *target = jbox_target(b);
    if (b->b_drawfirstin)
        return n == 0 ? target : inlet_nth(target, n);
    return inlet_nth(target, n + 1);
}

void *jbox_getoutlet(t_jbox *b, long n)
{
    return n < 0 ? nullptr : outlet_nth(jbox_target(b), n);
}

long jbox_numinlets(t_jbox *b)
{
    return (b->b_drawfirstin ? 1 : 0) + list_inlet_count(jbox_target(b));
}

long jbox_numoutlets(t_jbox *b)
{
    return outlet_count(jbox_target(b));
}

long jbox_getinletindex(t_jbox *b, void *inlet)
{
    if (!b->b_firstin || !inlet)
        return 0;
    long k = 1;
    for (auto *in = static_cast<t_inlet *>(inlet_nth(b->b_firstin, 1)); in; in = in->i_next, ++k)
        if (in == inlet)
            return k;
    return 0;
}

long jbox_getoutletindex(t_jbox *b, void *outlet)
{
    if (!b->b_firstin || !outlet)
        return 0;
    long k = 1;
    for (auto *o = static_cast<t_outlet *>(b->b_firstin->o_outlet); o; o = o->o_next, ++k)
        if (o == outlet)
            return k;
    return 0;
}

long jbox_ioplacement(t_jbox *b, void *, long index, t_rect *r, double *extra, long isoutlet)
{
    if (!b || !r)
        return -1;
    return io_placement(b, isoutlet ? jbox_numoutlets(b) : jbox_numinlets(b), index, r, extra, isoutlet);
}

}

namespace {

// jbox_ioplacement among n ports: a box lays out all of its inlets with
// one count.
long io_placement(t_jbox *b, long n, long index, t_rect *r, double *extra, long isoutlet)
{
    if (index >= n || index < 0)
        return -1;
    t_jpatcher *p = jbox_patcher_record(b);
    double W = p ? p->p_inlettargetwidth : 7, R = p ? p->p_inletscaleratio : 0.85;
    double E = p ? p->p_inletinset : 6, C = p ? p->p_corner_size : 0;
    double B = b->b_patching_rect.width;
    double start = W * 0.5 + E;
    // Vertical values are worked out in 32-bit floats, as the views draw them.
    if (isoutlet) {
        float height = static_cast<float>(p ? p->p_outlet_height : 8);
        r->height = height;
        r->y = static_cast<float>(b->b_patching_rect.height) - height * 0.5f -
               static_cast<float>(p ? p->p_outlet_offset : 0);
    } else {
        float height = static_cast<float>(p ? p->p_inlet_height : 8);
        r->height = height;
        r->y = static_cast<float>(p ? p->p_inlet_offset : 0) - height * 0.5f;
    }
    if (extra)
        *extra = p ? p->p_iolet_extra : 3;
    double width;
    if (n == 1) {
        if (W * 0.5 + start <= B - 3) {
            width = W;
        } else {
            double d = (B - 3) - start;
            if (d >= 3) {
                width = 2 * d;
            } else {
                if (B - 9 > 1) {
                    r->x = B - 9;
                    r->width = 6;
                } else {
                    r->x = 0.1 * B;
                    r->width = 0.8 * B;
                    if (r->width > 6)
                        r->width = 6;
                }
                return 0;
            }
        }
    } else {
        double dn = static_cast<double>(n);
        width = (B - 2 * start) * R / (dn - R);
        if (width > W)
            width = W;
        if (width < 4) {
            width = 4;
            if (dn * 4 > B - 2 * start + 4)
                start = std::max(C * 0.3, (B - 4 * (dn - 1)) * 0.5);
        }
        if (index > 0)
            start = start + (B - 2 * start) * static_cast<double>(index) / (dn - 1);
    }
    double x = start - width * 0.5;
    if (x < 0) {
        x = 0;
    } else if (index == 0 && x > E) {
        x = E;
        width = W;
    }
    r->x = x;
    r->width = width;
    return 0;
}

}

extern "C" {

void jbox_moveinlet(t_jbox *b, void *inlet)
{
    t_object *target = jbox_target(b);
    auto *moved = static_cast<t_inlet *>(inlet);
    if (!inlet_isinlet(moved))
        return;
    std::vector<t_inlet *> ports;
    for (auto *in = static_cast<t_inlet *>(inlet_nth(target, 1)); in; in = in->i_next)
        ports.push_back(in);
    ports = resorted(b, ports, moved, false);
    // The head of the list also carries its owner's extension table.
    critical_enter(nullptr);
    hashtab *obex = ports.empty() ? nullptr : static_cast<t_inlet *>(target->o_inlet)->i_obex;
    if (!ports.empty())
        static_cast<t_inlet *>(target->o_inlet)->i_obex = nullptr;
    for (size_t i = 0; i < ports.size(); ++i)
        ports[i]->i_next = i + 1 < ports.size() ? ports[i + 1] : nullptr;
    target->o_inlet = ports.front();
    ports.front()->i_obex = obex;
    critical_exit(nullptr);
    after_move(b);
}

void jbox_moveoutlet(t_jbox *b, void *outlet)
{
    t_object *target = jbox_target(b);
    t_outlet *moved = outlet_cast(outlet);
    if (!moved)
        return;
    std::vector<t_outlet *> ports;
    for (t_outlet *o = static_cast<t_outlet *>(target->o_outlet); o; o = o->o_next)
        ports.push_back(o);
    ports = resorted(b, ports, moved, true);
    critical_enter(nullptr);
    for (size_t i = 0; i < ports.size(); ++i)
        ports[i]->o_next = i + 1 < ports.size() ? ports[i + 1] : nullptr;
    target->o_outlet = ports.front();
    critical_exit(nullptr);
    after_move(b);
}

// A move lays the box out again; anything else only shows the lists.
void jbox_inlet(t_jbox *b, void *inlet)
{
    if (inlet_isinlet(inlet))
        jbox_moveinlet(b, inlet);
    else
        jbox_io(b);
}

void jbox_outlet(t_jbox *b, void *outlet)
{
    if (outlet_cast(outlet))
        jbox_moveoutlet(b, outlet);
    else
        jbox_io(b);
}

void jbox_sort_outlet(t_jbox *b, void *outlet)
{
    t_outlet *o = outlet_cast(outlet);
    // One connection is in order already: most outlets have no more.
    if (!o || !o->o_connections || !o->o_connections->d_next)
        return;
    // Run on every cord made: the keys live on the stack unless the fan-out
    // is large. Insertion keeps ties in their present order.
    constexpr size_t kInline = 16;
    size_t count = 0;
    for (t_dll *c = o->o_connections; c; c = c->d_next)
        ++count;
    connection_key inline_keys[kInline];
    std::vector<connection_key> heap_keys(count > kInline ? count : 0);
    connection_key *sorted = count > kInline ? heap_keys.data() : inline_keys;
    size_t n = 0;
    for (t_dll *c = o->o_connections; c; c = c->d_next) {
        connection_key key{c, 0, 0};
        t_object *dest = static_cast<t_object *>(c->d_x1);
        if (inlet_isinlet(dest)) {
            auto *in = static_cast<t_inlet *>(c->d_x1);
            key.x = in->i_position;
            dest = in->i_owner;
        }
        if (auto *box = reinterpret_cast<t_jbox *>(jpatcher_getjboxfromobj(b->b_patcher, dest))) {
            key.x += box->b_patching_rect.x;
            key.y = box->b_patching_rect.y;
        }
        size_t at = 0;
        while (at < n && !precedes(key, sorted[at]))
            ++at;
        std::copy_backward(sorted + at, sorted + n, sorted + n + 1);
        sorted[at] = key;
        ++n;
    }
    bool same = true;
    t_dll *c = o->o_connections;
    for (size_t i = 0; i < n && same; ++i, c = c->d_next)
        same = c == sorted[i].node;
    if (same)
        return;
    std::vector<void *> targets(n);
    for (size_t i = 0; i < n; ++i)
        targets[i] = sorted[i].node->d_x1;
    outlet_reorder(o, targets.data(), static_cast<long>(n));
}

namespace {

struct port_ref {
    t_object *box;
    long isoutlet;
    long n;
};

long cord_meets_port(void *item, void *arg)
{
    const auto *port = static_cast<const port_ref *>(arg);
    auto *l = jpatchline_cast(static_cast<t_object *>(item));
    if (!l)
        return 0;
    return port->isoutlet ? l->l_box1 == port->box && l->l_outletnum == port->n
                          : l->l_box2 == port->box && l->l_inletnum == port->n;
}

}

// One walk down the cords: every port of every box asks this while drawing.
long jbox_io_isconnected(t_jbox *b, long isoutlet, long n)
{
    t_jpatcher *p = jbox_patcher_record(b);
    if (!p || !p->p_lines)
        return 0;
    port_ref port{&b->b_ob, isoutlet, n};
    return linklist_findfirst(p->p_lines, nullptr, fn_cast<method>(cord_meets_port), &port) >= 0 ? 1 : 0;
}

void jbox_pending(t_jbox *b, void *outlet, long count)
{
    object_obex_storelong(b, pending_key(outlet), count);
    jbox_tell(b, "pendingoutletcalls");
}

long jbox_getpendingoutletcallcount(t_jbox *b, long n)
{
    void *outlet = outlet_nth(jbox_target(b), n);
    if (!outlet)
        return -1;
    t_atom_long count = 0;
    object_obex_lookuplong(b, pending_key(outlet), &count);
    return static_cast<long>(count);
}

long jbox_outletcanconnecttoinlet(t_jbox *dst, t_jbox *src, long o, long i)
{
    if (!dst || !src || dst == src || (o == -1 && i == -1))
        return 0;
    long ninlets = jbox_numinlets(dst), noutlets = jbox_numoutlets(src);
    if (ninlets == 0 || noutlets == 0)
        return 0;
    void *outlet = o == -1 ? nullptr : jbox_getoutlet(src, o);
    if (o != -1 && !outlet)
        return 0;
    auto free_cord = [&](long out, long in) {
        return !jpatcher_getpatchline(src->b_patcher, &src->b_ob, out, &dst->b_ob, in);
    };
    if (i == -1) {
        for (long k = 0; k < ninlets; ++k)
            if (outlet_canadd(outlet, jbox_getinlet(dst, k)) && free_cord(o, k))
                return 1;
        return 0;
    }
    void *inlet = jbox_getinlet(dst, i);
    if (!inlet)
        return 0;
    if (o == -1) {
        for (long k = 0; k < noutlets; ++k)
            if (outlet_canadd(jbox_getoutlet(src, k), inlet) && free_cord(k, i))
                return 1;
        return 0;
    }
    if (!outlet_canadd(outlet, inlet) || !free_cord(o, i))
        return 0;
    t_object *hosted = jbox_target(src);
    if (zgetfn(hosted, sym("connectionaccept")))
        return object_method(hosted, sym("connectionaccept"), jbox_target(dst), reinterpret_cast<void *>(o),
                             reinterpret_cast<void *>(i), outlet, inlet)
                   ? 1
                   : 0;
    return 1;
}

long jbox_outletcanconnect(t_jbox *dst, t_jbox *src, long o)
{
    return jbox_outletcanconnecttoinlet(dst, src, o, -1);
}

long jbox_inletcanconnect(t_jbox *src, t_jbox *dst, long i)
{
    return jbox_outletcanconnecttoinlet(dst, src, -1, i);
}

void jbox_dynlet_begin(void)
{
    critical_enter(nullptr);
}

void jbox_dynlet_end(t_jbox *b)
{
    jbox_dynlet_update(b);
    critical_exit(nullptr);
}

void jbox_dynlet_update(t_jbox *b)
{
    jbox_io(b);
    renumber_cords(b);
    jbox_tell(b, "inletoutlet");
    jbox_redraw(b);
}

}
