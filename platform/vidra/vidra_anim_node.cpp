// The "vdr_anim_node" class: a position, a rotation about x, y and z in
// degrees and a scale, turned by "update_node" into one world transform.
// Every set reaches the node's listeners as "attr_modified".
#include "zov/vidra.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cmath>
#include <cstring>

namespace {

// Each array has its count beside it because the array attributes are described by two offsets,
// count and data. The transform is derived from the other three and is brought up to date only by
// node_update, not by a set.
struct t_vdr_anim_node {
    t_object ob;
    t_symbol *name;
    long position_count;
    float position[3];
    long rotatexyz_count;
    float rotatexyz[3];
    long scale_count;
    float scale[3];
    long worldtransform_count;
    float worldtransform[16];
};

template <typename F> method to_method(F f) { return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f)); }

void identity(float *m)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1;
}

// r := a · b, column-major 4 × 4.
void multiply(const float *a, const float *b, float *r)
{
    // Collected apart from r, so that r may be one of the operands, as in multiply(m, r, m) below.
    float out[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + row] * b[c * 4 + k];
            out[c * 4 + row] = s;
        }
    std::memcpy(r, out, sizeof out);
}

void *node_new(void)
{
    auto *x = static_cast<t_vdr_anim_node *>(vdr_object_alloc(vdr_class_findbyname(gensym("vdr_anim_node"))));
    if (!x)
        return nullptr;
    // The counts are fixed here and node_set3 does not change them.
    x->position_count = x->rotatexyz_count = x->scale_count = 3;
    x->worldtransform_count = 16;
    for (int k = 0; k < 3; ++k) {
        x->position[k] = 0;
        x->rotatexyz[k] = 0;
        x->scale[k] = 1;
    }
    identity(x->worldtransform);
    x->name = vdr_symbol_unique();
    vdr_object_register(x, x->name);
    return x;
}

void node_free(t_vdr_anim_node *x) { vdr_object_unregister(x); }

// worldtransform := translate · Rz · Ry · Rx · scale.
void node_update(t_vdr_anim_node *x)
{
    // Read right to left, a point is scaled, turned about x, y and z, then moved. With scale 2, a
    // z rotation of 90 and position (5, 0, 0), the point (1, 0, 0) becomes (2, 0, 0), then (0, 2,
    // 0), then (5, 2, 0).
    float m[16], r[16];
    identity(m);
    // In column-major order the fourth column, elements 12 to 14, holds the translation.
    m[12] = x->position[0], m[13] = x->position[1], m[14] = x->position[2];
    // z comes first because each turn is multiplied on the right of m, which makes x the first to
    // act on a point.
    const int axes[3] = {2, 1, 0};
    for (int axis : axes) {
        const double a = double(x->rotatexyz[axis]) * 3.14159265358979323846 / 180.0;
        const float c = float(std::cos(a)), s = float(std::sin(a));
        identity(r);
        // The two axes that turn, in cyclic order. For z (axis 2) i is 0 and j is 1, so r[0] and
        // r[5] get c, r[1] gets s and r[4] gets -s: at 90 degrees x turns into y. For y (axis 1) i
        // is 2 and j is 0.
        const int i = (axis + 1) % 3, j = (axis + 2) % 3;
        r[i * 4 + i] = c, r[j * 4 + i] = -s;
        r[i * 4 + j] = s, r[j * 4 + j] = c;
        multiply(m, r, m);
    }
    identity(r);
    r[0] = x->scale[0], r[5] = x->scale[1], r[10] = x->scale[2];
    multiply(m, r, x->worldtransform);
}

t_zov_err node_set3(t_vdr_anim_node *x, t_object *attr, long ac, t_atom *av)
{
    t_symbol *name = static_cast<t_symbol *>(object_method(attr, gensym("getname")));
    // One setter serves three attributes and tells them apart by name. Anything but the first two
    // lands in scale, so a further attribute using this setter needs its own case.
    float *dst = name == gensym("position") ? x->position : name == gensym("rotatexyz") ? x->rotatexyz : x->scale;
    // Values beyond the third are ignored and missing ones keep what they were: setting "scale" to
    // a single 2 on a new node gives (2, 1, 1).
    for (long k = 0; k < 3 && k < ac; ++k)
        dst[k] = float(atom_getfloat(av + k));
    // The attribute system announces the set ("attr_modified") itself.
    return ERR_NONE;
}

} // namespace

void vidra_anim_node_initclass(void)
{
    if (vdr_class_findbyname(gensym("vdr_anim_node")))
        return;
    void *c = vdr_class_new("vdr_anim_node", to_method(node_new), to_method(node_free), sizeof(t_vdr_anim_node),
                            VDR_METHOD_PRIVATE, 0);
    using N = t_vdr_anim_node;
    // The offsets let one loop describe the three arrays; the names must match those node_set3
    // compares.
    const struct {
        const char *name;
        long count, offset;
    } vectors[] = {{"position", offsetof(N, position_count), offsetof(N, position)},
                   {"rotatexyz", offsetof(N, rotatexyz_count), offsetof(N, rotatexyz)},
                   {"scale", offsetof(N, scale_count), offsetof(N, scale)}};
    for (const auto &v : vectors)
        class_addattr(static_cast<t_class *>(c), attr_offset_array_new(v.name, gensym("float32"), 3, 0, nullptr,
                                                                       to_method(node_set3), v.count, v.offset));
    // Users can read this but not set it, since node_update would overwrite the value.
    class_addattr(static_cast<t_class *>(c),
                  attr_offset_array_new("worldtransform", gensym("float32"), 16, VDR_ATTR_SET_OPAQUE_USER, nullptr,
                                        nullptr, offsetof(N, worldtransform_count), offsetof(N, worldtransform)));
    class_addattr(static_cast<t_class *>(c),
                  attr_offset_new("name", gensym("symbol"), VDR_ATTR_SET_OPAQUE_USER, nullptr, nullptr, offsetof(N, name)));
    vdr_class_addmethod(c, to_method(node_update), "update_node", VDR_METHOD_PRIVATE, 0);
    vdr_class_register(c);
}
