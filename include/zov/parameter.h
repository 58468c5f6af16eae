/* Parameters for object classes and their objects: an owner's parameter
   record, its value in the forms the host and the owner use, and the hub
   that gathers a patcher tree's records. Operations that take an owner
   answer -1 when it has no record. Valid C and C++. */
#ifndef ZOV_PARAMETER_H
#define ZOV_PARAMETER_H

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
    t_atom_long zero[2];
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

/* The "valueof" attribute's accessors. */
ZOV_API t_zov_err object_valueof_get(t_object *owner, t_object *attr, long *ac, t_atom **av);
ZOV_API t_zov_err object_valueof_set(t_object *owner, t_object *attr, long ac, t_atom *av);

ZOV_EXTERN_C_END

#endif
