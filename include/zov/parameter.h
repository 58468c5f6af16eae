/* Parameters for object classes and their objects: an owner's parameter
   record, its value in the forms the host and the owner use, and the hub
   that gathers a patcher tree's records. Operations that take an owner
   answer -1 when it has no record. Valid C and C++. */
#ifndef ZOV_PARAMETER_H
#define ZOV_PARAMETER_H

#include "zov/class.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Kinds of object_parameter_value_set. */
enum e_parameter_value_kind {
    PARAMETER_VALUE_NORMALISED = 0,        /* set from the normalised value, reported */
    PARAMETER_VALUE_REAL = 1,              /* set from the real value, reported */
    PARAMETER_VALUE_READ = 2,              /* read the real and normalised value */
    PARAMETER_VALUE_NORMALISED_SILENT = 3,
    PARAMETER_VALUE_REAL_SILENT = 4
};

/* The block the hub writes to the host's automation output: 40 bytes.
   Index 999999 marks a gesture (value 1 begins it, 0 ends it). */
typedef struct _param_automation_event {
    double time;          /* the audio server's scheduler time, 0 without one */
    t_atom_long index;    /* host index */
    float value;
    char reserved[4];
    union {
        t_atom_long zero[2];
        double ramp; /* a modulation source's ramp in ms; 0 for the hub's records */
    };
} t_param_automation_event;

/* The hub's answer to "api_getinfo". */
typedef struct _parameter_info {
    t_object *owner;
    t_symbol *longname;
    t_symbol *shortname;
    t_atom_long type;
    double minimum;
    double maximum;
    t_atom_long numeric; /* 1 for float, int and enum */
} t_parameter_info;

/* The owner's record, made when create is set and there is none. */
ZOV_API t_object *object_parameter_lookup(t_object *owner, long create);
/* Accessors of "parameter_enable" (the owner's parameter mode). */
ZOV_API t_zov_err object_parameter_enable_get(t_object *owner, t_object *attr, long *ac, t_atom **av);
ZOV_API t_zov_err object_parameter_enable_set(t_object *owner, t_object *attr, long ac, t_atom *av);
/* Takes the parameter mode's traces off the owner; 0. */
ZOV_API t_zov_err object_parameter_free(t_object *owner);
ZOV_API t_object *object_parameter_get_hub(t_object *object);
ZOV_API t_zov_err object_parameter_getplugdevice(t_object *object, t_object **device);
ZOV_API long object_parameter_is_in_Dova(t_object *object);
ZOV_API t_object *object_parameter_getparameter(t_object *object);
ZOV_API long object_parameter_is_parameter(t_object *object);
ZOV_API t_object *object_parameter_get_param_object(t_object *object, t_symbol *longname);

/* Values. */
ZOV_API t_zov_err object_parameter_value_set(t_object *owner, long kind, double *normalised, double *real,
                                             long report);
ZOV_API t_zov_err object_parameter_value_changed(t_object *owner, long report);
ZOV_API t_zov_err object_parameter_value_changed_nonotify(t_object *owner, long report);
ZOV_API t_zov_err object_parameter_value_setvalueof(t_object *owner, long ac, t_atom *av, long report);
ZOV_API t_zov_err object_parameter_value_setvalueof_nonotify(t_object *owner, long ac, t_atom *av, long report);
ZOV_API t_zov_err object_parameter_value_getvalueof(t_object *owner, long *ac, t_atom **av);
/* source 1 the automation value, else the host-form value; form 2 real,
   0 normalised, else as read. */
ZOV_API t_zov_err object_parameter_value_get(t_object *owner, long source, long form, double *out);
ZOV_API t_zov_err object_parameter_current_to_initial(t_object *owner);
/* A new range through the owner's range links (type, minimum and maximum
   atoms, count and atoms); hands back what the owner takes. */
ZOV_API t_zov_err object_parameter_minmax_set_fromrange(t_object *object, long type, t_atom *minimum,
                                                        t_atom *maximum, long ac, t_atom *av, long *outac,
                                                        t_atom **outav);
ZOV_API long object_parameter_is_in_endrestorepreset(t_object *object);
ZOV_API t_symbol *object_parameter_type2symbol(long code);
ZOV_API long object_parameter_symbol2type(t_symbol *name);

/* Class support: the mode and mapping switches, the mirrors of the
   parameter settings ("_parameter_..."), and settings every new record of
   the class takes (the prototype's "##parameter_prototype##"). */
ZOV_API long class_parameter_init(t_class *c);
/* The mirror attributes ("_" and a setting's name) of every setting that
   is saved and shown, or marked for the inspector, and "annotation_name";
   0, or -1 without the "attr_param" class. */
ZOV_API long class_parameter_dummy_attr_init(t_class *c);
/* One mirror of the setting name of the settings class; 0 (also when the
   setting gets none) or -1. */
ZOV_API long class_parameter_add_dummy_attr(t_class *c, t_class *settings, t_symbol *name);
/* A mirror's accessors: the setting of the object's "valueof"; -1 without
   one or for a name not beginning "_parameter_". */
ZOV_API t_zov_err object_parameter_dummy_attr_get(t_object *owner, t_object *attr, long *ac, t_atom **av);
ZOV_API t_zov_err object_parameter_dummy_attr_set(t_object *owner, t_object *attr, long ac, t_atom *av);
/* "annotation_name": the record's info-view title. */
ZOV_API t_zov_err object_annotation_name_get(t_object *owner, t_object *attr, long *ac, t_atom **av);
ZOV_API t_zov_err object_annotation_name_set(t_object *owner, t_object *attr, long ac, t_atom *av);
ZOV_API t_zov_err class_parameter_setinfo(t_class *c, long code, long ac, t_atom *av);
ZOV_API t_zov_err class_parameter_getinfo(t_class *c, long code, long *ac, t_atom **av);
ZOV_API void object_parameter_enable_dummy_attrs(t_object *owner);
ZOV_API void object_parameter_disable_dummy_attrs(t_object *owner);
ZOV_API t_zov_err object_parameter_mappable_get(t_object *owner, t_object *attr, long *ac, t_atom **av);
ZOV_API t_zov_err object_parameter_mappable_set(t_object *owner, t_object *attr, long ac, t_atom *av);
ZOV_API t_symbol *object_parameter_connect_get(t_object *owner);
ZOV_API void object_parameter_connect_set(t_object *owner, long ac, t_atom *av);
ZOV_API void object_parameter_connect_string(t_object *owner, t_symbol **text);

/* A class's range link: how its objects' own range and the parameter
   range stay one. Nine 64-bit fields; see class_parameter_mappable. */
typedef struct _param_mappable_info {
    t_atom_long flags;         /* bits 0-3 the kind; 0x10 the range is the object's; 0x1000 not mappable */
    t_atom_long override_kind; /* 1 minimum and maximum attributes, 2 a size attribute, 3 functions */
    void *first;               /* 1: minimum name, 2: size name (symbols), 3: the range getter */
    void *second;              /* 1: maximum name, 2: read-only flag, 3: the range setter */
    void *third;               /* 1: read-only flag, 3: name of an attribute to watch */
    void *hasminmax_getter;    /* char (*)(t_object *), null: always */
    void *hasminmax_setter;    /* void (*)(t_object *, char), or null */
    void *enum_getter;         /* t_zov_err (*)(t_object *, long *, t_atom **) */
    void *enum_setter;         /* t_zov_err (*)(t_object *, long, t_atom *) */
} t_param_mappable_info;

typedef t_zov_err (*param_range_getter)(t_object *x, double *minimum, double *maximum);
typedef t_zov_err (*param_range_setter)(t_object *x, double minimum, double maximum);
typedef t_zov_err (*param_enum_getter)(t_object *x, long *ac, t_atom **av);
typedef t_zov_err (*param_enum_setter)(t_object *x, long ac, t_atom *av);

ZOV_API t_zov_err class_parameter_mappable(t_class *c, const t_param_mappable_info *info);
ZOV_API t_zov_err object_parameter_hasminmax_get(t_object *x, t_object *attr, long *ac, t_atom **av);
ZOV_API t_zov_err object_parameter_hasminmax_set(t_object *x, t_object *attr, long ac, t_atom *av);
ZOV_API char object_parameter_hasminmax_true(t_object *x);
ZOV_API char object_parameter_hasminmax_false(t_object *x);
ZOV_API t_zov_err object_parameter_minmax_get(t_object *x, t_object *attr, long *ac, t_atom **av);
ZOV_API t_zov_err object_parameter_minmax_set(t_object *x, t_object *attr, long ac, t_atom *av);
ZOV_API t_zov_err object_parameter_override_minimum_set(t_object *x, t_object *attr, long ac, t_atom *av);
ZOV_API t_zov_err object_parameter_override_maximum_set(t_object *x, t_object *attr, long ac, t_atom *av);
ZOV_API t_zov_err object_parameter_override_size_set(t_object *x, t_object *attr, long ac, t_atom *av);
ZOV_API t_zov_err object_parameter_range_from_minmax(t_object *x, long type, long *ac, t_atom **av);
ZOV_API t_zov_err object_parameter_enum_toggle_zeroone(t_object *x, long *ac, t_atom **av);
ZOV_API t_zov_err object_parameter_enum_toggle_offon(t_object *x, long *ac, t_atom **av);

/* Parameter-aware methods. Flags: 0x8000 the message calls m directly;
   0x4 it calls the first extra argument and m is the real method; else it
   calls the default handler of its name, m the real method, with a
   pre-method (0x1) and a post-method (0x2) as extra arguments. Then the
   argument-type codes, ended by 0. -2 for a null class. */
ZOV_API t_zov_err class_parameter_addmethod(t_class *c, method m, const char *name, long flags, ...);
/* 1 found under the name, 2 under "anything", 0 none (all three null). */
ZOV_API long parameter_get_methods(t_class *c, t_symbol *name, long enabled, method *real, method *pre,
                                   method *post);
ZOV_API void parameter_default_int(t_object *x, t_atom_long v);
ZOV_API void parameter_default_float(t_object *x, double v);
ZOV_API void parameter_default_anything(t_object *x, t_symbol *s, long ac, t_atom *av);
ZOV_API void parameter_default_bang(t_object *x);
/* The older way to give a colour attribute a host-theme default. */
ZOV_API t_zov_err class_parameter_register_default_color(t_class *c, t_symbol *attrname, t_symbol *colorname);

/* Object setup. Flags bit 1: the type is fixed. -1 without an extension. */
ZOV_API t_zov_err object_parameter_init_flags(t_object *owner, long type, long flags);
ZOV_API t_zov_err object_parameter_init(t_object *owner, long type);
ZOV_API t_zov_err object_parameter_alloc(t_object *owner);
/* The saved settings of the owner's value attribute, owned by the caller. */
ZOV_API struct dictionary *object_parameter_process_obex(t_object *owner);
ZOV_API t_zov_err object_parameter_dictionary_process(t_object *owner, struct dictionary *d);

/* A record's notification translated for its owner. */
typedef struct _param_notify_info {
    t_atom_long code;  /* parameter info code, -1 for none */
    t_atom_long count;
    t_atom *atoms;     /* allocated for the caller, who frees it */
} param_notify_info;

/* 1 when a notification from the owner's record was translated. */
ZOV_API long object_parameter_notify(t_object *owner, t_symbol *s, t_symbol *msg, t_object *sender, void *data,
                                     param_notify_info *info);

/* Queries: -1 with the parameter mode off. Codes 40, 41 and 42 read the
   real, normalised and linear value, 35 the host device's state. */
ZOV_API t_zov_err object_parameter_getinfo(t_object *owner, long code, long *ac, t_atom **av);
ZOV_API t_zov_err object_parameter_setinfo(t_object *owner, long code, long ac, t_atom *av);
ZOV_API long object_parameter_is_initialized(t_object *owner);
ZOV_API t_atom_long object_parameter_get_order(t_object *owner);
ZOV_API long object_parameter_is_automated(t_object *owner);
ZOV_API t_symbol *object_parameter_get_effective_annotation_name(t_object *owner, long *shown);
/* The host program's context menu for an automated parameter (a count of
   0 otherwise), and the action of one of its items. */
ZOV_API t_zov_err object_parameter_getcontextmenuitems(t_object *owner, long *count, long **items, char ***texts,
                                                       long flags);
ZOV_API t_zov_err object_parameter_contextaction(t_object *owner, long item);
/* Inside the host program: tells its kernel ("zfd_kernel") to clear the
   help text of the device of the object under the mouse. */
ZOV_API void object_parameter_dovainfo_clear(void);
/* Shows the help text of a box of the device in the host's info view
   (title cut to 1,023 bytes; toplevel 1 for the device's top patcher), or
   with visible 0 clears it. Nothing without a "zfd_kernel" object. */
ZOV_API void object_parameter_dovainfo_writetext(long visible, const char *title, const char *body,
                                                 t_object *device, long toplevel);
/* Tells the box's device that a parameter box the host does not show
   (not automated, hidden, or not a number) was selected. */
ZOV_API void object_parameter_box_selected(t_object *box);
/* The hub's answers for the owner's record: -1 without a record or hub. */
ZOV_API long object_parameter_wants_focus(t_object *owner);
ZOV_API long object_parameter_set_active_state(t_object *owner, long state);
ZOV_API long object_parameter_is_in_zovtilde(t_object *object);

/* Texts: the display text of a value in a new 256-byte buffer handed back
   through *text (freed with sysmem_freeptr), and the value of a typed
   text. -1 with the parameter mode off. */
ZOV_API t_zov_err object_parameter_string_get(t_object *owner, char **text, double value);
ZOV_API t_zov_err object_parameter_stringtovalue(t_object *owner, double *value, const char *text);

/* Parameters by long name in the tree of patcher (any object answering
   "gethub"): -1, 0 or null without a hub. dosetvalue takes the atoms as
   they are with raw, else the first as a real value, a whole number when
   within 2^-23 of one. */
ZOV_API t_zov_err parameter_api_getinfo(t_object *patcher, t_symbol *name, t_parameter_info *info);
ZOV_API long parameter_api_verify_paramname(t_object *patcher, t_symbol *name);
ZOV_API t_object *parameter_api_box_fromparamname(t_object *patcher, t_symbol *name);
ZOV_API t_zov_err parameter_api_dosetvalue(t_object *patcher, t_symbol *name, long ac, t_atom *av, long raw);
/* 1 or 0 as the box dictionary being loaded sets "parameter_enable" in its
   saved attributes, -1 when it says nothing. */
ZOV_API long object_parameter_getenable_savestate(void);
/* The "paraminfoprovider" class ("nobox"; made with a patcher): "getnames"
   and "getchanges" list the tree's long names, "getinfo" (long name, out
   dictionary, out box) describes one parameter in a new dictionary the
   caller frees; and "paramlistener" (made
   with a patcher and a long name): "getvalue", "setvalue",
   "setvalue_silent" and "getbox" for that parameter. */
ZOV_API void paraminfoprovider_initclass(void);

/* The "valueof" attribute's accessors. */
ZOV_API t_zov_err object_valueof_get(t_object *owner, t_object *attr, long *ac, t_atom **av);
ZOV_API t_zov_err object_valueof_set(t_object *owner, t_object *attr, long ac, t_atom *av);

ZOV_EXTERN_C_END

#endif
