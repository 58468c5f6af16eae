/* Parameter banks of a device patcher: numbered pages of eight parameter
   slots and eight button slots holding parameter long names ("-" for an
   empty slot), owned by the top patcher's parameter hub and kept
   contiguous from 0. Every function takes the hub first; x is the object
   on whose behalf a change is made (messages are posted against it), and
   may be null. Changes return 0 or -1 and change nothing on -1.
   Valid C and C++. */
#ifndef ZOV_PARAM_BANKS_H
#define ZOV_PARAM_BANKS_H

#include "zov/types.h"

#include <stdint.h>

ZOV_EXTERN_C_BEGIN

#define PARAM_BANK_SLOTS 8
/* The highest bank index: banks are pages of the automapping indices
   1..32768. */
#define PARAM_BANK_MAX_INDEX 4095

typedef struct _param_bank_info {
    long index;
    t_symbol *name; /* the empty symbol when unnamed */
    t_symbol *parameters[PARAM_BANK_SLOTS];
    t_symbol *buttons[PARAM_BANK_SLOTS];
    char placeholder; /* only fills a gap in the numbering */
} t_param_bank_info;

struct linklist;
struct dictionary;

ZOV_API void param_banks_init(void);
/* The hub's bank list (of t_param_bank_info), made and filled on first use
   from the saved banks, else from the automapping indices. */
ZOV_API struct linklist *param_banks_getbanks(t_object *hub);
ZOV_API void param_banks_free(t_object *hub);
ZOV_API void param_banks_fromdictionary(t_object *hub, struct dictionary *d);
ZOV_API void param_banks_fromautomapping_index(t_object *hub);
/* A new dictionary of the banks keyed "%ld", or null without banks. */
ZOV_API struct dictionary *param_banks_todictionary(t_object *hub);
ZOV_API t_zov_err param_banks_state_get(t_object *hub, t_object *attr, long *ac, t_atom **av);
ZOV_API t_zov_err param_banks_state_set(t_object *hub, t_object *attr, long ac, t_atom *av);

/* Edits: direct in the locked runtime (target flag 0x04), else through the
   editing controller of x's patcher (the hub's when x is null). */
ZOV_API long param_banks_newbank(t_object *hub, t_object *x, long index, t_symbol *name, long ac, t_atom *av);
ZOV_API long param_banks_editbank(t_object *hub, t_object *x, long index, t_symbol *name, long ac, t_atom *av);
ZOV_API long param_banks_editbank_direct(t_object *hub, t_object *x, t_param_bank_info *bank);
ZOV_API long param_banks_deletebank(t_object *hub, t_object *x, long index);
/* The edits as the editing controller performs them (also undo, redo). */
ZOV_API long param_banks_newbank_fromcontroller(t_object *hub, t_object *x, long index, t_symbol *name, long ac,
                                                t_atom *av);
ZOV_API long param_banks_editbank_fromcontroller(t_object *hub, t_object *x, long index, t_symbol *name, long ac,
                                                 t_atom *av);
ZOV_API long param_banks_deletebank_fromcontroller(t_object *hub, t_object *x, long index);

/* The steps. A bank argument list: up to 8 parameter names, "@buttons",
   up to 8 button names. */
ZOV_API t_param_bank_info *param_banks_newbank_info(struct linklist *list, long index, t_symbol *name, long ac,
                                                    t_atom *av);
ZOV_API long param_banks_newbank_impl(t_object *hub, t_object *x, struct linklist *list, long index, t_symbol *name,
                                      long ac, t_atom *av);
ZOV_API long param_banks_deletebank_impl(t_object *x, struct linklist *list, long index);
/* 1 accepted (slots cleaned), 0 refused. */
ZOV_API long param_banks_verify_info(t_object *hub, t_object *x, t_param_bank_info *info);
ZOV_API void param_banks_appendandsort(t_object *hub, struct linklist *list, t_param_bank_info *info);
/* 0, or -1 after posting a bad argument (the pairs before it applied). */
ZOV_API long param_banks_editbank_parseparams(t_param_bank_info *bank, long index, t_symbol *name, long ac,
                                              t_atom *av);
ZOV_API long param_banks_sortbyindex(void *a, void *b);
ZOV_API long param_banks_findindex(void *item, void *index);
ZOV_API void param_banks_newbank_notify(t_object *hub, long index);
ZOV_API void param_banks_editbank_notify(t_object *hub, long index);
ZOV_API void param_banks_deletebank_notify(t_object *hub, long index);
ZOV_API void param_banks_do_bankschanged(t_object *hub);

/* Queries of the host; a negative index counts as 0. */
ZOV_API long param_banks_getbankcount(t_object *hub);
ZOV_API t_symbol *param_banks_getbankname(t_object *hub, long index);
ZOV_API t_zov_err param_banks_getbankparameters(t_object *hub, long index, long count, int32_t *indices);
ZOV_API t_zov_err param_banks_getbankbuttonparameters(t_object *hub, long index, long count, int32_t *indices);
ZOV_API t_zov_err param_banks_getbankparamnames(t_object *hub, long index, long count, t_atom *names);
/* Whether the host takes button parameters in banks (asked once). */
ZOV_API long dova_has_buttonsupport(t_object *hub);

ZOV_EXTERN_C_END

#endif
