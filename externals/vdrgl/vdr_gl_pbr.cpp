// "vdr.gl.pbr": eight texture or matrix inlets into the material engine
// object, and its name bound as `material` on the 3D objects it is patched to.
#include "vdrgl.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/fileusage.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/preferences.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// Cleared when its controller is freed or loses its window, so that it does not point at a dead
// one.
t_pbrcontroller *s_pbr_browser_controller = nullptr;

namespace {

struct t_vdr_gl_pbr_box {
    t_object ob;
    t_zov_vdr_obex obex;
    void *outlet; // the material outlet
};

t_class *s_pbr_class = nullptr;
// Also the length of kChannels, whose order is the order of the inlets.
constexpr long kInlets = 8;
// Limits what one call to the editor carries, not how many targets are kept.
constexpr std::size_t kMaxTargets = 128;
const char *const kChannels[kInlets] = {"albedo / diffuse", "normal", "roughness", "metallic",
                                         "ambient occlusion", "height", "emission", "environment"};

template <typename F> method to_method(F f) { return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f)); }
long as_long(void *p) { return long(reinterpret_cast<std::intptr_t>(p)); }

void *pbr_new(t_symbol *, long ac, t_atom *av)
{
    // Checked before anything is allocated, so a refusal has nothing to undo.
    if (preferences_getsym("glengine") != gensym("gl3")) {
        object_warn(nullptr, "vdr.gl.pbr only supported in glcore engine, using vdr.gl.material instead");
        return nullptr;
    }
    auto *x = static_cast<t_vdr_gl_pbr_box *>(zov_vdr_object_alloc(s_pbr_class));
    if (!x)
        return nullptr;
    t_symbol *context = _vdr_sym_nothing;
    // The context is a symbol standing before the attributes: "vdr.gl.pbr ctx @name a" has offset
    // 1 and uses ctx, while "vdr.gl.pbr @name a" has offset 0 and keeps the empty context.
    if (zov_vdr_attr_args_offset(short(ac), av) > 0 && atom_gettype(av) == ATOM_SYMBOL)
        context = atom_getsym(av);
    void *ob = vdr_object_new(gensym("vdr_gl_pbr"), context);
    if (!ob) {
        object_error(&x->ob, "vdr.gl.pbr: could not allocate object");
        zov_vdr_object_free(x);
        object_free(x);
        return nullptr;
    }
    zov_vdr_obex_vdrob_set(x, ob);
    // Inlet 0 is the box's own, so proxies are needed for 7 down to 1 only; they are made from
    // right to left.
    for (long i = kInlets - 1; i >= 1; --i)
        zov_vdr_obex_proxy_new(x, i);
    // Outlets are also made from right to left: the dumpout comes first and ends up right of the
    // material outlet.
    zov_vdr_obex_dumpout_set(x, outlet_new(x, nullptr));
    x->outlet = outlet_new(x, nullptr);
    zov_vdr_ob3d_attach(x, ob, x->outlet);
    // Comes last, when the engine object that attributes may be meant for is in place.
    zov_vdr_attr_args(x, short(ac), av);
    return x;
}

void pbr_free(t_vdr_gl_pbr_box *x)
{
    // The engine object is fetched through the box's obex data, so it must be freed before that
    // data is.
    vdr_object_free(zov_vdr_obex_vdrob_get(x));
    zov_vdr_object_free(x);
}

// The inlet travels as the first atom: it is only known while the message arrives.
void pbr_input_now(t_vdr_gl_pbr_box *x, t_symbol *s, short ac, t_atom *av)
{
    void *ob = zov_vdr_obex_vdrob_get(x);
    if (!ob || ac < 1)
        return;
    // Selects the input first, because the message passed on below no longer carries the inlet
    // number.
    vdr_attr_setlong(ob, gensym("activeinput"), atom_getlong(av));
    vdr_object_method_typed(ob, s, ac - 1, av + 1, nullptr);
}

// Puts the inlet number in front and defers: a texture name arriving in the third inlet travels as
// 2 and the name, and pbr_input_now splits them again.
void pbr_input(t_vdr_gl_pbr_box *x, t_symbol *s, long ac, t_atom *av)
{
    std::vector<t_atom> with(std::size_t(ac) + 1);
    atom_setlong(with.data(), zov_vdr_obex_inletnumber_get(x));
    std::copy(av, av + ac, with.begin() + 1);
    defer_low(x, to_method(pbr_input_now), s, short(with.size()), with.data());
}

void pbr_query_now(t_vdr_gl_pbr_box *x, t_symbol *s, short ac, t_atom *av)
{
    zov_vdr_obex_gimmeback_dumpout(x, s, ac, av);
}

// Deferred like the input messages, so a query sent after a texture does not overtake it.
void pbr_query(t_vdr_gl_pbr_box *x, t_symbol *s, long ac, t_atom *av)
{
    defer_low(x, to_method(pbr_query_now), s, short(ac), av);
}

void pbr_assist(t_vdr_gl_pbr_box *, void *, long io, long index, char *s)
{
    if (io == 1 && index >= 0 && index < kInlets)
        std::snprintf(s, 512, index == 0 ? "messages / (texture/matrix) %s " : "(texture/matrix) %s ",
                      kChannels[index]);
    else if (io == 2)
        std::snprintf(s, 512, "%s", index == 0 ? "connect to 3d objects to set material attribute to this" : "dumpout");
}

// Keeps the `material` attribute of connected objects in step with the patch cords of the first
// outlet.
void pbr_patchlineupdate(t_vdr_gl_pbr_box *x, void *, void *kind, void *src, void *srcOutlet, void *dst, void *)
{
    // Cords into this box or out of its dumpout do not count, and having a "drawto" attribute is
    // what marks the other end as a 3D object.
    if (src != x || as_long(srcOutlet) != 0 || !dst || !object_attr_get(dst, gensym("drawto")))
        return;
    t_symbol *name = object_attr_getsym(x, gensym("name"));
    if (as_long(kind) == 1)
        object_attr_setsym(dst, gensym("material"), name);
    else if (as_long(kind) == 0 && object_attr_getsym(dst, gensym("material")) == name)
        object_attr_setsym(dst, gensym("material"), _vdr_sym_nothing);
}

void pbr_fileusage(t_vdr_gl_pbr_box *, void *w)
{
    fileusage_addpackage(w, "Vidra Tools", nullptr);
    fileusage_addpackage(w, "gl3", nullptr);
}

// The controller.

void controller_call_editor(t_pbrcontroller *x, const std::vector<t_object *> &objects)
{
    // The editor is a box; the call has to go to the engine object inside it.
    void *engine = x->editor ? zov_vdr_box_vdrob(x->editor) : nullptr;
    if (!engine) {
        object_error(&x->ob, "invalid material editor in the Materials Browser");
        if (x->window)
            object_method(x->window, gensym("wclose"));
        return;
    }
    // The first atom names the function to call and the targets follow, so two targets make three
    // atoms. An empty list sends the name alone.
    std::vector<t_atom> av(objects.size() + 1);
    atom_setsym(av.data(), gensym("set_target_material"));
    for (std::size_t i = 0; i < objects.size(); ++i)
        atom_setobj(&av[i + 1], objects[i]);
    vdr_object_method_typed(engine, gensym("call"), long(av.size()), av.data(), nullptr);
}

void controller_resend(t_pbrcontroller *x)
{
    // With 130 targets the first 128 are sent. The rest stay in the list and move up as earlier
    // ones are removed.
    const std::size_t n = std::min(x->targets->size(), kMaxTargets);
    controller_call_editor(x, std::vector<t_object *>(x->targets->begin(), x->targets->begin() + long(n)));
}

// Calls the editor with an empty list, then detaches from each target before forgetting it, so
// that no later notice comes from an object the list no longer holds.
void controller_drop_targets(t_pbrcontroller *x)
{
    if (x->editor && !x->targets->empty())
        controller_call_editor(x, {});
    for (t_object *t : *x->targets)
        object_detach_byptr(x, t);
    x->targets->clear();
}

void *controller_new()
{
    auto *x = static_cast<t_pbrcontroller *>(object_alloc(class_findbyname(gensym("nobox"), gensym("pbrcontroller"))));
    if (!x)
        return nullptr;
    x->targets = new std::vector<t_object *>;
    x->app = static_cast<t_object *>(gensym("zov")->s_thing);
    if (x->app)
        object_attach_byptr_register(x, x->app, gensym("nobox"));
    x->watched = x->window = x->editor = nullptr;
    x->flag = 0;
    return x;
}

// Gives up the global pointer first, then closes the window and undoes the attachments. The target
// list is deleted last because the detach loop reads it.
void controller_free(t_pbrcontroller *x)
{
    if (s_pbr_browser_controller == x)
        s_pbr_browser_controller = nullptr;
    if (x->window)
        object_method(x->window, gensym("wclose"));
    for (t_object *t : *x->targets)
        object_detach_byptr(x, t);
    if (x->watched)
        object_detach_byptr(x, x->watched);
    if (x->app)
        object_detach_byptr(x, x->app);
    delete x->targets;
}

void controller_free_later(t_pbrcontroller *x, t_symbol *, short, t_atom *) { object_free(x); }

// Acts on the freeing of the window, the watched object or a target; a notice from another sender
// changes nothing.
t_zov_err controller_notify(t_pbrcontroller *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (msg != gensym("free") || !sender)
        return ERR_NONE;
    if (sender == x->window) {
        // Must come before `editor` is cleared, because the editor is told through that pointer.
        controller_drop_targets(x);
        // With `window` null, the deferred controller_free does not send "wclose" to a window that
        // is gone.
        x->window = x->editor = nullptr;
        if (x->watched)
            object_detach_byptr(x, x->watched);
        x->watched = nullptr;
        if (s_pbr_browser_controller == x)
            s_pbr_browser_controller = nullptr;
        // The controller is still inside its own notification here, so freeing it has to wait
        // until this call has returned.
        defer_low(x, to_method(controller_free_later), nullptr, 0, nullptr);
    } else if (sender == x->watched) {
        // The window stays open and the controller alive; just the targets go.
        controller_drop_targets(x);
        x->flag = 0;
        x->watched = nullptr;
    } else {
        auto &t = *x->targets;
        auto it = std::find(t.begin(), t.end(), static_cast<t_object *>(sender));
        if (it == t.end())
            return ERR_NONE;
        // Removed before the resend, so that the editor is not handed the object being freed.
        t.erase(it);
        controller_resend(x);
    }
    return ERR_NONE;
}

} // namespace

void pbrcontroller_addtarget(t_pbrcontroller *x, t_object *target)
{
    if (!x || !target)
        return;
    // Attaching is what brings the "free" notice by which controller_notify takes the target out
    // again.
    object_attach_byptr_register(x, target, gensym("box"));
    x->targets->push_back(target);
    controller_resend(x);
}

// Replaces the watched object, detaching from the old one first. Null just stops the watching, and
// the targets stay as they are.
void pbrcontroller_setwatched(t_pbrcontroller *x, t_object *watched)
{
    if (!x)
        return;
    if (x->watched)
        object_detach_byptr(x, x->watched);
    x->watched = watched;
    if (watched)
        object_attach_byptr_register(x, watched, gensym("box"));
}

void vdr_gl_pbr_initclass()
{
    if (s_pbr_class)
        return;
    // Has to run before the engine class "vdr_gl_pbr" is looked up by name below.
    vidra_init();
    t_class *c = class_new("vdr.gl.pbr", to_method(pbr_new), to_method(pbr_free), sizeof(t_vdr_gl_pbr_box), nullptr,
                           ATOM_VARARGS, 0);
    // Tells the wrapper library where in the box struct its own data lies; the wrapping calls
    // below build on this.
    zov_vdr_class_obex_setup(c, offsetof(t_vdr_gl_pbr_box, obex));
    zov_vdr_class_mop_wrap(c, vdr_class_findbyname(gensym("vdr_gl_pbr")), 0xfffffff);
    zov_vdr_class_wrap_ob3d_inletinfo(c);
    for (const char *m : {"vdr_matrix", "vdr_gl_texture", "clear"})
        class_addmethod(c, to_method(pbr_input), m, ATOM_VARARGS, 0);
    for (const char *m : {"getparamlist", "getparamtype", "getparamval", "getparamdefault"})
        class_addmethod(c, to_method(pbr_query), m, ATOM_VARARGS, 0);
    class_addmethod(c, to_method(pbr_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, to_method(pbr_patchlineupdate), "patchlineupdate", ATOM_PRIVATE, 0);
    class_addmethod(c, to_method(pbr_fileusage), "fileusage", ATOM_PRIVATE, 0);
    zov_vdr_class_ob3d_wrap(c);
    class_register(gensym("box"), c);
    s_pbr_class = c;

    // Registered under "nobox", the same name space in which controller_new looks the class up
    // when it allocates.
    t_class *k = class_new("pbrcontroller", to_method(controller_new), to_method(controller_free),
                           sizeof(t_pbrcontroller), nullptr, 0);
    class_addmethod(k, to_method(controller_notify), "notify", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), k);
}
