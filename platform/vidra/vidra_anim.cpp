// The animation classes the geometry objects rely on, without drawing:
// frames come from vidra_frame, implicit contexts from
// vidra_set_implicit_drawto. Everything here runs on the main thread.
#include "zov/vidra.h"

#include "zov/attr.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <vector>

namespace {

// Ties an owner to the context whose frames drive it. The owner is only pointed to: freeing the
// animator leaves it alone.
struct t_vdr_anim_animator {
    t_object ob;
    t_symbol *drawto;
    void *owner;
};

// Shared by "vdr_gl_implicit" and "vdr_gl_node", which differ in how they are made and in that
// only implicit contexts are listed in s_implicits.
struct t_vdr_gl_context {
    t_object ob;
    t_symbol *drawto;
    t_symbol *name;
    void *patcher; // the implicit context's patcher; null for a node
};

std::vector<t_vdr_anim_animator *> s_animators;
std::vector<t_vdr_gl_context *> s_implicits;
// The last context set for each patcher, kept so that implicit contexts made later start with it.
std::map<void *, t_symbol *> s_implicit_drawto;

// GCC accepts the step through void (*)() without its function-type warning. Nothing checks the
// signature afterwards, so the argument types given at registration must fit the function.
template <typename F> method to_method(F f) { return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f)); }

void *animator_new(void *owner)
{
    auto *x = static_cast<t_vdr_anim_animator *>(vdr_object_alloc(vdr_class_findbyname(gensym("vdr_anim_animator"))));
    if (!x)
        return nullptr;
    // Until "drawto" is set the animator belongs to no context, and vidra_frame passes it over.
    x->drawto = _vdr_sym_nothing;
    x->owner = owner;
    s_animators.push_back(x);
    return x;
}

void animator_free(t_vdr_anim_animator *x)
{
    s_animators.erase(std::remove(s_animators.begin(), s_animators.end(), x), s_animators.end());
}

void context_register(t_vdr_gl_context *x, t_symbol *name)
{
    // A null or empty name gets a unique one, so the object can be found by name in either case.
    x->name = name && name != _vdr_sym_nothing ? name : vdr_symbol_unique();
    vdr_object_register(x, x->name);
}

void *implicit_new()
{
    auto *x = static_cast<t_vdr_gl_context *>(vdr_object_alloc(vdr_class_findbyname(gensym("vdr_gl_implicit"))));
    if (!x)
        return nullptr;
    // The patcher is whatever "#P" is bound to at this moment. With none bound the context keeps
    // an empty "drawto", and vidra_set_implicit_drawto, which refuses a null patcher, does not
    // reach it.
    x->patcher = gensym("#P")->s_thing;
    auto known = s_implicit_drawto.find(x->patcher);
    x->drawto = x->patcher && known != s_implicit_drawto.end() ? known->second : _vdr_sym_nothing;
    context_register(x, nullptr);
    s_implicits.push_back(x);
    return x;
}

void *node_new(t_symbol *name)
{
    auto *x = static_cast<t_vdr_gl_context *>(vdr_object_alloc(vdr_class_findbyname(gensym("vdr_gl_node"))));
    if (!x)
        return nullptr;
    x->patcher = nullptr;
    x->drawto = _vdr_sym_nothing;
    context_register(x, name);
    return x;
}

void context_free(t_vdr_gl_context *x)
{
    vdr_object_unregister(x);
    // For a node the search finds nothing and the erase does nothing, so both classes can share
    // this function.
    s_implicits.erase(std::remove(s_implicits.begin(), s_implicits.end(), x), s_implicits.end());
}

// Makes the attribute through the class "vdr_attr_offset", so vidra_attr_initclasses has to run
// first. Flags and offset travel as pointers because the constructor takes them so, and it turns
// them back into numbers. The argument order is name, type, flags, getter, setter, offset.
void add_symbol_attr(void *c, const char *name, long flags, std::size_t offset)
{
    vdr_class_addattr(c, vdr_object_new(_vdr_sym_vdr_attr_offset, gensym(name), gensym("symbol"),
                                        reinterpret_cast<void *>(flags), nullptr, nullptr,
                                        reinterpret_cast<void *>(offset)));
}

} // namespace

void vidra_anim_initclasses(void)
{
    void *c = vdr_class_new("vdr_anim_animator", to_method(animator_new), to_method(animator_free),
                            sizeof(t_vdr_anim_animator), VDR_METHOD_PRIVATE, 0);
    add_symbol_attr(c, "drawto", 0, offsetof(t_vdr_anim_animator, drawto));
    vdr_class_register(c);

    // The type list is just the closing 0, as implicit_new takes no arguments; the other two
    // constructors take a pointer.
    c = vdr_class_new("vdr_gl_implicit", to_method(implicit_new), to_method(context_free), sizeof(t_vdr_gl_context),
                      0);
    add_symbol_attr(c, "drawto", 0, offsetof(t_vdr_gl_context, drawto));
    // The object is registered under this name, and writing the field would not register it anew,
    // so users may not set it.
    add_symbol_attr(c, "name", VDR_ATTR_SET_OPAQUE_USER, offsetof(t_vdr_gl_context, name));
    vdr_class_register(c);

    c = vdr_class_new("vdr_gl_node", to_method(node_new), to_method(context_free), sizeof(t_vdr_gl_context),
                      VDR_METHOD_PRIVATE, 0);
    add_symbol_attr(c, "drawto", 0, offsetof(t_vdr_gl_context, drawto));
    add_symbol_attr(c, "name", VDR_ATTR_SET_OPAQUE_USER, offsetof(t_vdr_gl_context, name));
    vdr_class_register(c);
}

void vidra_frame(t_symbol *context)
{
    // New animators hold the empty symbol as "drawto"; without this test a frame for that symbol
    // would update all those not yet assigned.
    if (!context || context == _vdr_sym_nothing)
        return;
    // A frame may free animators or make new ones: walk a copy, and skip
    // those gone meanwhile.
    const std::vector<t_vdr_anim_animator *> now = s_animators;
    for (t_vdr_anim_animator *a : now) {
        if (std::find(s_animators.begin(), s_animators.end(), a) == s_animators.end())
            continue;
        if (a->drawto == context && a->owner)
            vdr_object_method(a->owner, _vdr_sym_update_anim);
    }
}

void vidra_set_implicit_drawto(void *patcher, t_symbol *context)
{
    if (!patcher || !context)
        return;
    vidra_init();
    // Stored before the contexts are told, so an implicit context made by a listener during the
    // loop already starts with the new value.
    s_implicit_drawto[patcher] = context;
    const std::vector<t_vdr_gl_context *> now = s_implicits;
    for (t_vdr_gl_context *x : now)
        if (x->patcher == patcher && std::find(s_implicits.begin(), s_implicits.end(), x) != s_implicits.end())
            // The kernel's setter notifies "attr_modified" with the attribute.
            object_attr_setsym(x, _vdr_sym_drawto, context);
}
