/*
 * Adds the "meta" parameters to the shared tree and answers two of the calls clients make.
 * "version" and "adname" pair a count of one with a getter that writes at most one atom, and have
 * no setter. The motion parameters are the reverse: they have only a setter, so their values flow
 * from clients into halyx_motion_set. The client functions check count and types before they pass
 * anything on to the tables they receive as `data`.
 */
#include "halyx_functions.h"

#include "halyx_accessors.h"
#include "halyx_motion.h"
#include "halyx_patchers.h"

namespace {

const char *const motion_ids[] = {"rawaccel", "rawgyro", "rawmagnet", "device", "rotationrate",
                                  "gravity", "accel", "compass", "orientation"};

int32_t count_one(HLXState *, HLXStateNode *, HLXStateNode *, void *)
{
    return 1;
}

void version_value(HLXState *, HLXStateNode *, HLXStateNode *, int32_t count, HLXAtom *atoms)
{
    if (count > 0)
        HLXAtom_SetString(&atoms[0], "1.2.0");
}

void adname_value(HLXState *, HLXStateNode *, HLXStateNode *, int32_t count, HLXAtom *atoms)
{
    halyx_tables *t = halyx_tables_get();
    // Loaded once into a local, so the null test and the use below see the same name. Without
    // tables or a name the answer is an empty string.
    t_symbol *name = t ? t->adname.load() : nullptr;
    if (count > 0)
        HLXAtom_SetString(&atoms[0], name ? name->s_name : "");
}

bool is_text(const HLXAtom &a)
{
    return HLXAtom_GetType(&a) == HLX_STRING || HLXAtom_GetType(&a) == HLX_SYMBOL;
}

} // namespace

void halyx_create_meta_parameters(halyx_tables *t)
{
    int64_t uid = 0;
    HLXState_CreateParameter(t->state, 0, "meta", "version", &count_one, &version_value, nullptr, HLX_PARAM_ORDERED,
                             nullptr, &uid);
    for (const char *id : motion_ids)
        HLXState_CreateParameter(t->state, 0, "meta", id, nullptr, nullptr, &halyx_motion_set,
                                 HLX_PARAM_UDP | HLX_PARAM_NO_FORWARD, nullptr, &uid);
}

void halyx_create_adname_parameter(halyx_tables *t)
{
    int64_t uid = 0;
    HLXState_CreateParameter(t->state, 0, "meta", "adname", &count_one, &adname_value, nullptr, HLX_PARAM_ORDERED,
                             nullptr, &uid);
}

int HLXSetSupportedObjects(HLXEndpoint *, HLXOSCMessage *, HLXConnection *, int32_t count, HLXAtom *atoms, void *data)
{
    auto *t = static_cast<halyx_tables *>(data);
    // Anything but exactly one text atom becomes null, and that null is still handed to
    // halyx_set_supported_objects rather than dropped here.
    const char *json = count == 1 && is_text(atoms[0]) ? HLXAtom_GetString(&atoms[0]) : nullptr;
    halyx_set_supported_objects(t, json);
    return 1;
}

int HLXSetClientParam(HLXEndpoint *endpoint, HLXOSCMessage *, HLXConnection *connection, int32_t count,
                      HLXAtom *atoms, void *data)
{
    auto *t = static_cast<halyx_tables *>(data);
    // A call that fails these checks changes nothing yet answers 1 like a good one. Atoms past the
    // third are ignored.
    if (count < 3 || HLXAtom_GetType(&atoms[0]) != HLX_INT64 || !is_text(atoms[1]) || !is_text(atoms[2]))
        return 1;
    const char *key = HLXAtom_GetString(&atoms[1]), *value = HLXAtom_GetString(&atoms[2]);
    if (!key || !value)
        return 1;
    // -1 stands for the sender when there is no endpoint or connection to ask.
    int64_t from = endpoint && connection ? HLXEndpoint_GetConnectionUID(endpoint, connection) : -1;
    halyx_set_client_param(t, HLXAtom_GetInt(&atoms[0]), from, gensym(key), gensym(value));
    return 1;
}
