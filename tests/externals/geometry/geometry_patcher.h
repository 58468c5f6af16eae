// A patcher for the geometry box tests: boxes made from their text as a
// loader makes them, cords between them, and messages into their inlets.
#pragma once

#include "externals/geometry/interface/geom_interface.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/kernel_fixture.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/vidra.h"

#include <string>
#include <thread>
#include <vector>

namespace zov_test {

// The kernel, the content boxes, the layer and the operator interface, then
// registerClasses (the operators and boxes a suite needs) once a process,
// as the bundle does: a repeated run would attach their interfaces again.
template <typename Register> void geometry_classes_once(Register registerClasses)
{
    kernel_init();
    static const bool registered = [&] {
        content_box_classes();
        vidra_init();
        jutil::vdr_geom_interface_init();
        registerClasses();
        return true;
    }();
    (void)registered;
}

struct geometry_patcher {
    // "#P" is bound meanwhile, so operators find the patcher's animator.
    t_object *box(const std::string &text)
    {
        t_symbol *hp = gensym("#P");
        void *was = hp->s_thing;
        hp->s_thing = p.patcher();
        t_dictionary *d = box_dictionary({{"zovclass", "newobj"}, {"text", text}, {"patching_rect", "10 10 80 20"}});
        t_object *b = newobject_fromdictionary(p.patcher(), d);
        object_free(d);
        hp->s_thing = was;
        return b ? jbox_get_object(b) : nullptr;
    }
    static t_jbox *boxOf(t_object *o)
    {
        t_object *b = nullptr;
        object_obex_lookup(o, gensym("#B"), &b);
        if (!b)
            return reinterpret_cast<t_jbox *>(o); // a box of its own
        return reinterpret_cast<t_jbox *>(b);
    }
    t_object *cord(t_object *src, long outlet, t_object *dst, long inlet)
    {
        t_atom av[5];
        atom_setobj(av, p.patcher());
        atom_setobj(av + 1, boxOf(src));
        atom_setlong(av + 2, outlet);
        atom_setobj(av + 3, boxOf(dst));
        atom_setlong(av + 4, inlet);
        return static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av));
    }
    static void *engine(t_object *o) { return zov_vdr_obex_vdrob_get(o); }
    // count frames of ctx, each until every operator's background pass and
    // the announcements queued by it have run; no sleeps.
    static void frames(t_symbol *ctx, const std::vector<t_object *> &ops, int count = 1)
    {
        for (int f = 0; f < count; ++f) {
            vidra_frame(ctx);
            for (t_object *o : ops) {
                auto *i = jutil::geomInterfaceOf(engine(o));
                for (long n = 0; n < 10000000 && i->st->busy.load() != 0; ++n) {
                    pump_low_priority_queue();
                    std::this_thread::yield();
                }
            }
            pump_low_priority_queue();
        }
    }
    static void send(t_object *o, long inlet, const char *msg, t_symbol *arg)
    {
        t_atom a;
        atom_setsym(&a, arg);
        void *to = inlet ? inlet_nth(o, inlet) : o;
        typedmess(to, gensym(msg), arg ? 1 : 0, &a);
    }

    patcher_fixture p;
};

} // namespace zov_test
