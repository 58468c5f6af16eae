/* The matrix engine layer: matrix records shared by the geometry and
   renderer-wrapper bundles. */
#ifndef ZOV_VIDRA_H
#define ZOV_VIDRA_H

#include "zov/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VDR_MATRIX_MAX_DIMCOUNT 32
#define VDR_MATRIX_MAX_PLANECOUNT 32

/* Conversion flags of `t_vdr_matrix_conv_info`. */
#define VDR_MATRIX_CONVERT_SRCDIM 4 /* use srcdimstart/srcdimend */
#define VDR_MATRIX_CONVERT_DSTDIM 8 /* use dstdimstart/dstdimend */

/* A matrix's shape. `type` is one of the symbols "char" (8-bit unsigned),
   "long" (32-bit signed), "float32", "float64"; `dimstride` is in bytes. */
typedef struct _vdr_matrix_info {
    long size; /* bytes of cell data */
    t_symbol *type;
    long flags;
    long dimcount;
    long dim[VDR_MATRIX_MAX_DIMCOUNT];
    long dimstride[VDR_MATRIX_MAX_DIMCOUNT];
    long planecount;
} t_vdr_matrix_info;

/* How `frommatrix` copies: destination plane k takes source plane
   planemap[k] (a negative or out-of-range entry leaves the plane alone);
   inclusive cell ranges per dimension when the flags ask for them. */
typedef struct _vdr_matrix_conv_info {
    long flags;
    long planemap[VDR_MATRIX_MAX_PLANECOUNT];
    long srcdimstart[VDR_MATRIX_MAX_DIMCOUNT];
    long srcdimend[VDR_MATRIX_MAX_DIMCOUNT];
    long dstdimstart[VDR_MATRIX_MAX_DIMCOUNT];
    long dstdimend[VDR_MATRIX_MAX_DIMCOUNT];
} t_vdr_matrix_conv_info;

/* Method types of vdr_class_addmethod: private (called by code with raw
   arguments) and a public message run on the main thread's low-priority
   queue (its function takes the object, the message and an atom list). */
#define VDR_METHOD_PRIVATE 9
#define VDR_METHOD_DEFER_LOW 67
/* Any other code is the kernel's (8: a typed atom list, (x, s, ac, av)). */

/* Classes of the layer's own name space. Type lists end with 0. */
ZOV_API void *vdr_class_new(const char *name, method mnew, method mfree, long size, ...);
ZOV_API t_zov_err vdr_class_addmethod(void *c, method m, const char *name, ...);
ZOV_API t_zov_err vdr_class_register(void *c);
ZOV_API void *vdr_class_findbyname(t_symbol *name);

/* Objects. vdr_object_new_imp is null when the class is missing or its
   constructor fails; vdr_object_method_imp is 0 when the method is missing. */
ZOV_API void *vdr_object_alloc(void *c);
ZOV_API void *vdr_object_new_imp(t_symbol *classname, void *p1, void *p2, void *p3, void *p4, void *p5,
                                 void *p6, void *p7, void *p8);
/* Callers pad with null pointers, so the eight reads stay inside the call. */
ZOV_API void *vdr_object_new(t_symbol *classname, ...);
#define vdr_object_new(...) vdr_object_new(__VA_ARGS__, (void *)0, (void *)0, (void *)0, (void *)0, \
                                               (void *)0, (void *)0, (void *)0, (void *)0)
ZOV_API t_zov_err vdr_object_free(void *x);
ZOV_API void *vdr_object_method_imp(void *x, t_symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5,
                                    void *p6, void *p7, void *p8);
ZOV_API void *vdr_object_method(void *x, t_symbol *s, ...);
#define vdr_object_method(x, ...) vdr_object_method(x, __VA_ARGS__, (void *)0, (void *)0, (void *)0, \
                                                        (void *)0, (void *)0, (void *)0, (void *)0, (void *)0)
ZOV_API t_zov_err vdr_object_method_typed(void *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
/* Whether x answers s (its interface included); call it through
   vdr_object_method, which hands the interface its own object. */
ZOV_API method vdr_object_getmethod(void *x, t_symbol *s);
ZOV_API t_symbol *vdr_object_classname(void *x);
ZOV_API void *vdr_object_register(void *x, t_symbol *name);
ZOV_API t_zov_err vdr_object_unregister(void *x);
ZOV_API void *vdr_object_findregistered(t_symbol *name);
ZOV_API void *vdr_object_attach(t_symbol *name, void *client);
ZOV_API t_zov_err vdr_object_detach(t_symbol *name, void *client);
ZOV_API t_zov_err vdr_object_notify(void *x, t_symbol *msg, void *data);
ZOV_API void vdr_object_error(void *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
ZOV_API t_symbol *vdr_symbol_unique(void);

/* Attributes: objects made with vdr_object_new(_vdr_sym_vdr_attr_offset,
   name, type, flags, getter, setter, byte offset) or
   vdr_object_new(_vdr_sym_vdr_attr_offset_array, name, type, size, flags,
   getter, setter, count offset, byte offset); name and type are symbols,
   the numbers longs passed as pointers. Flag bits: */
#define VDR_ATTR_GET_OPAQUE_USER 0x100   /* users' messages cannot read it */
#define VDR_ATTR_SET_OPAQUE_USER 0x200   /* users' messages cannot set it */
#define VDR_ATTR_GET_DEFER_LOW 0x40000   /* users' reads run on the low-priority queue */
#define VDR_ATTR_SET_USURP_LOW 0x8000000 /* users' sets run there, the last one winning */
ZOV_API t_zov_err vdr_class_addattr(void *c, void *attr);
ZOV_API void *vdr_class_attr_get(void *c, t_symbol *name);
/* proc(owner, attr, ac, av) runs before every set and may change the atoms. */
ZOV_API t_zov_err vdr_attr_addfilterset_proc(void *attr, method proc);

/* An interface object, held in the instance at byteoffset, answers every
   method and attribute of its class that the owner's class itself lacks:
   vdr_object_method and the kernel's attribute calls reach it through the
   owner. A class may carry several interfaces, each at its own place; a
   name goes to the first one, in attaching order, whose class knows it.
   The same interface class twice is ERR_FAILED; a place outside the
   instance, before its header's end or overlapping another interface's is
   ERR_BAD_POINTER. */
ZOV_API t_zov_err vdr_class_addinterface(void *c, void *interfaceclass, long byteoffset, long flags);
/* The object that answers s on x: x itself or one of its interfaces (x
   when none knows s). */
ZOV_API void *vdr_object_target(void *x, t_symbol *s);

/* Attribute access through the layer (the interface included). */
ZOV_API t_atom_long vdr_attr_getlong(void *x, t_symbol *name);
ZOV_API t_zov_err vdr_attr_setlong(void *x, t_symbol *name, t_atom_long value);
ZOV_API t_symbol *vdr_attr_getsym(void *x, t_symbol *name);
ZOV_API t_zov_err vdr_attr_setsym(void *x, t_symbol *name, t_symbol *value);
ZOV_API t_atom_float vdr_attr_getfloat(void *x, t_symbol *name);
ZOV_API t_zov_err vdr_attr_setfloat(void *x, t_symbol *name, t_atom_float value);

/* Symbols of the text after the prefix; _vdr_sym_nothing is the empty one.
   Set before the first class or object of the layer is made. */
ZOV_API extern t_symbol *_vdr_sym_nothing, *_vdr_sym_getinfo, *_vdr_sym_setinfo, *_vdr_sym_setinfo_ex,
    *_vdr_sym_getdata, *_vdr_sym_frommatrix, *_vdr_sym_getmatrix, *_vdr_sym_get_geometry,
    *_vdr_sym_gl_points, *_vdr_sym_gl_triangles, *_vdr_sym_vdr_attr_offset, *_vdr_sym_vdr_attr_offset_array,
    *_vdr_sym_drawto, *_vdr_sym_update_anim, *_vdr_sym_attr_modified, *_vdr_sym_free;
/* Binds the symbols above and makes the layer's own classes; idempotent. */
ZOV_API void vidra_init(void);

/* Atom readers of the layer (the kernel's conversions). */
ZOV_API t_atom_long vdr_atom_getlong(t_atom *a);
ZOV_API t_atom_float vdr_atom_getfloat(t_atom *a);
ZOV_API t_symbol *vdr_atom_getsym(t_atom *a);

/* Box wrappers. A box class that wraps an engine object keeps this record
   at the byte offset given to zov_vdr_class_obex_setup (its extension
   table first, so the kernel's extension calls work on the box). */
typedef struct _zov_vdr_obex {
    void *obex;
    t_object *vdrob;
    void *dumpout;
} t_zov_vdr_obex;
ZOV_API void zov_vdr_class_obex_setup(void *c, long byteoffset);
/* The box answers the engine class's public messages and its attributes
   (set, "get" + name to the dump outlet, box-text "@" arguments). */
ZOV_API t_zov_err zov_vdr_class_wrap_standard(void *boxclass, void *vdrclass, long flags);
ZOV_API void *zov_vdr_object_alloc(void *c);
ZOV_API void zov_vdr_object_free(void *x);
ZOV_API void zov_vdr_obex_vdrob_set(void *x, void *vdrob);
ZOV_API void *zov_vdr_obex_vdrob_get(void *x);
/* The engine object of any object: null unless it is a wrapping box. */
ZOV_API void *zov_vdr_box_vdrob(void *x);
ZOV_API void zov_vdr_obex_dumpout_set(void *x, void *outlet);
ZOV_API void *zov_vdr_obex_dumpout_get(void *x);
/* A proxy inlet of the box numbered inletnumber. */
ZOV_API void *zov_vdr_obex_proxy_new(void *x, long inletnumber);
/* The inlet the message the box is handling arrived on. */
ZOV_API long zov_vdr_obex_inletnumber_get(void *x);

/* Animation. "vdr_anim_animator" (made with its owner) sends "update_anim"
   to the owner on every frame of the context named by its `drawto`;
   "vdr_gl_implicit" keeps the patcher bound to "#P" at its creation and its
   `drawto` is that patcher's implicit context (empty until set);
   "vdr_gl_node" has a `drawto`. No drawing happens: frames come from
   vidra_frame. */
ZOV_API void vidra_frame(t_symbol *context);
/* Sets the implicit context of every "vdr_gl_implicit" of the patcher and
   notifies "attr_modified" for their `drawto`. */
ZOV_API void vidra_set_implicit_drawto(void *patcher, t_symbol *context);

/* Matrix-operator and 3D-object boxes. mop_wrap makes the engine class's
   public messages and attributes messages of the box, like wrap_standard;
   the box makes its own inlets and outlets. Nothing is drawn, so the 3D
   inlet information and wrapper add nothing further; ob3d_attach makes the
   box listen to the engine object's `name`. */
ZOV_API t_zov_err zov_vdr_class_mop_wrap(void *boxclass, void *vdrclass, long flags);
ZOV_API t_zov_err zov_vdr_class_wrap_ob3d_inletinfo(void *boxclass);
ZOV_API t_zov_err zov_vdr_class_ob3d_wrap(void *boxclass);
ZOV_API t_zov_err zov_vdr_ob3d_attach(void *x, void *vdrob, void *outlet);
/* Sends s with the atoms to the box's engine object and its reply out of
   the dump outlet as s followed by the reply atoms. An engine method that
   replies is private with the arguments (x, s, ac, av, rac, rav): it writes
   at most *rac atoms to rav and sets *rac to their number. */
#define VDR_GIMMEBACK_MAX 64
ZOV_API void zov_vdr_obex_gimmeback_dumpout(void *x, t_symbol *s, long ac, t_atom *av);

/* Box arguments: the index of the first one beginning "@" (ac when none),
   and setting the box's attributes from those arguments. */
ZOV_API long zov_vdr_attr_args_offset(short ac, t_atom *av);
ZOV_API void zov_vdr_attr_args(void *x, short ac, t_atom *av);

/* The "vdr_matrix" class: vdr_object_new(gensym("vdr_matrix"), info) makes
   one; it answers "getinfo" (info), "setinfo" (info), "setinfo_ex" (info),
   "getdata" (address of a pointer) and "frommatrix" (source, conversion
   record or null); the setters and the copy return a t_zov_err. */
ZOV_API void vidra_matrix_initclass(void);

/* The "vdr_matrix_wrapper" class: vdr_object_new(gensym("vdr_matrix_wrapper"))
   makes one holding an empty float32 "vdr_matrix", registered under a
   unique name; it answers "getmatrix" (the matrix) and "getname" (the
   name). Freeing it frees the matrix. */

/* The "vdr_anim_node" class: attributes `position`, `rotatexyz` (degrees)
   and `scale` (3 floats each; every set notifies "attr_modified" with the
   attribute), `name` (registered, unique) and `worldtransform` (16 floats,
   column-major), which "update_node" sets to translate · Rz · Ry · Rx · scale. */

/* One char plane, dimensions 1 × 1, packed strides. */
ZOV_API void vdr_matrix_info_default(t_vdr_matrix_info *info);

#ifdef __cplusplus
}
#endif

#endif
