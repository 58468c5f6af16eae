// A patcher's OSC settings: eleven saved attributes that start and stop the
// UDP sender and receiver of its parameters, each following the
// application preference of the same name on "App Default" (0).
#pragma once

#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/jpatcher_api.h"
#include "zov/types.h"

struct _jpatcher;

extern "C" {

// Defines the eleven attributes on the patcher class.
ZOV_API void jpatcher_init_oscattrs(t_class *c);
// Makes all eleven attributes of the patcher invisible.
ZOV_API void jpatcher_disableOSC(t_object *patcher);
ZOV_API void jpatcher_startudpsender(t_object *patcher, t_symbol *address, long port);
ZOV_API void jpatcher_startudpreceiver(t_object *patcher, long port);
ZOV_API void jpatcher_stopudpreceiver(t_object *patcher);

// The attribute setters and getters; -1 for an object that is no patcher,
// and from the mode setters in host mode.
ZOV_API t_zov_err jpatcher_attrsetoscsendmode(t_object *patcher, t_object *attr, long ac, t_atom *av);
ZOV_API t_zov_err jpatcher_attrsetoscsendudpaddr(t_object *patcher, t_object *attr, long ac, t_atom *av);
ZOV_API t_zov_err jpatcher_attrsetoscsendudpport(t_object *patcher, t_object *attr, long ac, t_atom *av);
ZOV_API t_zov_err jpatcher_attrsetoscreceivemode(t_object *patcher, t_object *attr, long ac, t_atom *av);
ZOV_API t_zov_err jpatcher_attrsetoscreceiveudpport(t_object *patcher, t_object *attr, long ac, t_atom *av);
ZOV_API t_zov_err jpatcher_attrsetoscqueryenable(t_object *patcher, t_object *attr, long ac, t_atom *av);
ZOV_API t_zov_err jpatcher_attrsetoscprefixmode(t_object *patcher, t_object *attr, long ac, t_atom *av);
ZOV_API t_zov_err jpatcher_attrsetoscprefix(t_object *patcher, t_object *attr, long ac, t_atom *av);
ZOV_API t_zov_err jpatcher_attrsetoscvaluemode(t_object *patcher, t_object *attr, long ac, t_atom *av);
ZOV_API t_zov_err jpatcher_attrgetoscsendudpaddr(t_object *patcher, t_object *attr, long *ac, t_atom **av);
ZOV_API t_zov_err jpatcher_attrgetoscsendudpport(t_object *patcher, t_object *attr, long *ac, t_atom **av);
ZOV_API t_zov_err jpatcher_attrgetoscprefix(t_object *patcher, t_object *attr, long *ac, t_atom **av);

// What a patcher dictionary without the key gives.
#define JPATCHER_OSC_DEFAULT_SENDADDR "127.0.0.1"
#define JPATCHER_OSC_DEFAULT_SENDPORT 30337
#define JPATCHER_OSC_DEFAULT_RECEIVEPORT 30338

// Writes the stored settings (the patcher's own, not the application's) that
// differ from what reading them back without the key gives.
ZOV_API void jpatcher_osc_appendtodictionary(t_object *patcher, t_dictionary *d);

// The stored values, unresolved ("App Default" stays 0).
ZOV_API t_symbol *jpatcher_getoscprefix(t_object *patcher);
ZOV_API t_atom_long jpatcher_getoscuseparamprefix(t_object *patcher);
ZOV_API t_atom_long jpatcher_getoscvaluemode(t_object *patcher);
ZOV_API t_atom_long jpatcher_getoscenableddefault(t_object *patcher);

}

// The port the patcher's parameters receive OSC on: its receiver's bound
// port, 0 when it receives none.
long jpatcher_osc_receiveport(t_object *patcher);
// At creation, after the settings were read: runs the setters in order
// (in host mode only hides the attributes).
void jpatcher_osc_setup(struct _jpatcher *x);
// At free: unregisters from the receiver, frees the sender and the
// parameter-OSC object.
void jpatcher_osc_free(struct _jpatcher *x);
// The notification cases of the parameter-OSC object and the application
// object; false when the notification is neither's.
bool jpatcher_osc_notify(struct _jpatcher *x, t_symbol *msg, void *sender, void *data);
