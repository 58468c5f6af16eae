/* The parameter-OSC object of a hub-holding patcher (class "paraminfo",
   "nobox"): every parameter at an OSC address, incoming messages setting
   raw or normalized values, the current values kept as ready-made OSC
   bundles, and the description of the address space as a dictionary, a
   bundle and OSCQuery answers. Valid C and C++. */
#ifndef ZOV_PARAMINFO_H
#define ZOV_PARAMINFO_H

#include "zov/osc.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct dictionary;
struct dictionary_entry;

/* Value modes: what is sent for a parameter. Patcher and parameter
   settings store the mode plus 1, 0 leaving it to the next level. */
enum e_paraminfo_valuemode {
    PARAMINFO_VALUEMODE_RAW = 0,
    PARAMINFO_VALUEMODE_RAW_SUFFIX = 1,
    PARAMINFO_VALUEMODE_NORMALIZED = 2,
    PARAMINFO_VALUEMODE_NORMALIZED_SUFFIX = 3,
    PARAMINFO_VALUEMODE_BOTH = 4
};

/* Datagrams that may wait for the queue timer. */
#define PARAMINFO_QUEUE_LIMIT 2048

typedef struct _paraminfo t_paraminfo;

/* Registers "paraminfo" once (in host mode without methods). */
ZOV_API void paraminfo_initclass(void);

/* Life: made with the patcher (an object atom) and an optional non-zero
   integer that flags every parameter at once. */
ZOV_API void paraminfo_init(t_paraminfo *x);
ZOV_API void paraminfo_parameter_hub_added(t_paraminfo *x, t_object *hub);
ZOV_API t_object *paraminfo_getparamhub(t_paraminfo *x);
ZOV_API t_object *paraminfo_getparaminfoprovider(t_paraminfo *x);

/* Effective settings of a parameter record: 1 or 0, and 0 to 4. */
ZOV_API long paraminfo_osc_enabled(t_paraminfo *x, t_object *record);
ZOV_API long paraminfo_getvaluemode(t_paraminfo *x, t_object *record);
/* The address of a parameter name with the middle part ("/param" or
   empty) in the patcher's prefix: writes at most size bytes (ended by a
   zero) and returns the whole length, which may be larger. */
ZOV_API long paraminfo_makeaddrwithpatchernameandpfx(t_paraminfo *x, t_symbol *name, const char *middle,
                                                     char *buffer, long size);

/* Incoming. Each returns the number of setter calls. */
ZOV_API void paraminfo_enqueue_dgram(t_paraminfo *x, t_object *datagram);
ZOV_API long paraminfo_FullPacket(t_paraminfo *x, long size, const char *data);
ZOV_API long paraminfo_dispatchoscmsg(t_paraminfo *x, long size, const char *message);
ZOV_API long paraminfo_dispatchmaxmsg(t_paraminfo *x, t_symbol *address, long argc, t_atom *argv);
/* The two setters, by long name in the patcher's tree. */
ZOV_API t_zov_err paraminfo_setscaledvalue(t_object *patcher, t_symbol *name, long argc, t_atom *argv);
ZOV_API t_zov_err paraminfo_setnormalizedvalue(t_object *patcher, t_symbol *name, long argc, t_atom *argv);

/* Outgoing. */
ZOV_API void paraminfo_flagparamforupdate(t_paraminfo *x, t_symbol *name);
ZOV_API void paraminfo_flagallparamsforupdate(t_paraminfo *x);
ZOV_API void paraminfo_removeparam(t_paraminfo *x, t_symbol *name);
/* The caller holds the object's lock. */
ZOV_API void paraminfo_removeparam_nolock(t_paraminfo *x, t_symbol *name);
ZOV_API void paraminfo_invalidatecache(t_paraminfo *x);
ZOV_API void paraminfo_updatevalues(t_paraminfo *x);
/* Fill the caller's packet, which the caller frees (osc_packet_freecontents). */
ZOV_API void paraminfo_getoscvaluesforallparams(t_paraminfo *x, t_osc_packet *p);
ZOV_API void paraminfo_getoscvaluesformostrecentparam(t_paraminfo *x, t_osc_packet *p);
ZOV_API void paraminfo_getoscvaluesforparams(t_paraminfo *x, t_osc_packet *p, long argc, t_atom *argv);
ZOV_API void paraminfo_notify(t_paraminfo *x, t_symbol *s, t_symbol *msg, void *sender, void *data);

/* Descriptions. The information dictionary of one parameter (the caller
   frees it) and its box: 0, the provider's error, or -1. */
ZOV_API t_zov_err paraminfo_getparaminfo(t_paraminfo *x, t_symbol *name, void *unused, struct dictionary **info,
                                         t_object **box);
ZOV_API void paraminfo_getparamoscdictionary(t_paraminfo *x, struct dictionary *d);
ZOV_API void paraminfo_getparamoscbundle(t_paraminfo *x, t_osc_packet *p);

/* The walk that writes the description dictionary as a bundle. */
typedef struct _paraminfo_walk {
    char *path;   /* grows as needed */
    long length;  /* used */
    long capacity;
    t_osc_packet *bundle;
} t_paraminfo_walk;
ZOV_API void paraminfo_dictentry_osc_cb_ex(struct dictionary_entry *entry, t_paraminfo_walk *walk);
ZOV_API void paraminfo_dictentry_branchfn_oscbndl(t_paraminfo_walk *walk, t_symbol *key, struct dictionary *d);
ZOV_API void paraminfo_dictentry_leaffn_oscbndl(t_paraminfo_walk *walk, t_symbol *key, long argc, t_atom *argv);

/* Fills answer with the OSCQuery nodes below the query path. */
ZOV_API void paraminfo_oscquery(t_paraminfo *x, struct dictionary *answer, void *unused1, void *unused2,
                                const char *path, long length);

ZOV_EXTERN_C_END

#endif
