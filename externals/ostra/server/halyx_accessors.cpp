/*
 * Connects protocol state nodes to the host objects they mirror, the host being the parent node's
 * userData. Getters read the host at once and fill the caller's whole array, padding with integer
 * 0. Setters convert the incoming atoms and schedule one of the HLXObjectDo functions, which makes
 * the change while the object is named to halyx_set_ignore_updates. Without a host, getters answer
 * zeros or empty text and setters do nothing. HalyxFuncForSymbol hands the accessors out by name.
 */
#include "halyx_accessors.h"

#include "halyx_tables.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/parameter.h"
#include "zov/outlet.h"
#include "zov/sched.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The scheduler takes at most a short's worth of atoms.
constexpr long max_scheduled_atoms = 32767;

t_object *host_of(HLXStateNode *parent)
{
    return parent ? static_cast<t_object *>(parent->userData) : nullptr;
}

// The attribute a parameter stands for: its attribute object's name, else the node's id.
t_symbol *attr_name_of(HLXStateNode *node)
{
    if (node->userData)
        if (auto *name = static_cast<t_symbol *>(object_method(node->userData, gensym("getname"))))
            return name;
    return node->id ? gensym(node->id) : nullptr;
}

// The object that holds the attribute: the host, else the box recorded for it.
t_object *attr_holder(t_object *host, t_symbol *attr)
{
    if (!host || !attr)
        return nullptr;
    if (object_attr_get(host, attr))
        return host;
    // The host comes first and its box is the fallback. When neither has the attribute the answer
    // is null, on which getters report no values and set_attr drops the change.
    t_object *box = halyx_get_object_jbox(host);
    return box && object_attr_get(box, attr) ? box : nullptr;
}

// Starts empty so that a read can store a new array in it, and frees that array at the end of the
// scope, on early returns too. Pass it by reference: a copy would free the same array twice.
struct owned_atoms {
    long ac = 0;
    t_atom *av = nullptr;
    ~owned_atoms()
    {
        if (av)
            sysmem_freeptr(av);
    }
};

// Copes with a count that differs from the number of values. With two values and count 4, slots 2
// and 3 become 0; with three values and count 1, the first alone is written.
void fill_values(const owned_atoms &values, int32_t count, HLXAtom *atoms)
{
    long n = std::min<long>(count, values.ac);
    halyx_atoms_to_protocol(n, values.av, atoms);
    for (int32_t i = (int32_t)n; i < count; ++i)
        HLXAtom_SetInt(&atoms[i], 0);
}

// Puts the value in the first slot as a double and fills the others with integer 0, so no slot is
// left unset.
void fill_doubles(int32_t count, HLXAtom *atoms, double value)
{
    if (count > 0)
        HLXAtom_SetDouble(&atoms[0], value);
    for (int32_t i = 1; i < count; ++i)
        HLXAtom_SetInt(&atoms[i], 0);
}

std::vector<t_atom> converted(int32_t count, const HLXAtom *atoms)
{
    // A negative count gives an empty vector. The upper limit matters because schedule_change
    // casts the size to short, where 32768 would turn negative.
    long n = std::clamp<long>(count, 0, max_scheduled_atoms);
    std::vector<t_atom> out((size_t)n);
    halyx_atoms_from_protocol(n, atoms, out.data());
    return out;
}

// The change happens in the scheduled call, so a getter that runs right after this may still read
// the old value. A null host drops the change, and an empty vector is passed as a null pointer.
void schedule_change(t_object *host, void (*change)(t_object *, t_symbol *, short, t_atom *), t_symbol *s,
                     std::vector<t_atom> &av)
{
    if (host)
        schedule_delay(host, reinterpret_cast<method>(reinterpret_cast<void (*)()>(change)), 0, s, (short)av.size(), av.empty() ? nullptr : av.data());
}

// The scheduled call's symbol carries the message name, which HLXObjectDoTypedmess uses as the
// selector.
void send_message(HLXStateNode *parent, const char *msg, std::vector<t_atom> av)
{
    schedule_change(host_of(parent), HLXObjectDoTypedmess, gensym(msg), av);
}

// The first value as a float when it is a double, else 0.
float first_double(int32_t count, const HLXAtom *atoms)
{
    // An integer does not count: 5 sent as HLX_INT64 gives 0, while 5.0 sent as HLX_DOUBLE gives
    // 5.
    return count > 0 && HLXAtom_GetType(&atoms[0]) == HLX_DOUBLE ? (float)HLXAtom_GetDouble(&atoms[0]) : 0.f;
}

// The mirror of first_double: a double is not truncated, so 3.7 gives 0.
t_atom_long int_or_zero(const HLXAtom &a)
{
    return HLXAtom_GetType(&a) == HLX_INT64 ? (t_atom_long)HLXAtom_GetInt(&a) : 0;
}

std::vector<t_atom> float_atom(float value)
{
    std::vector<t_atom> av(1);
    atom_setfloat(av.data(), value);
    return av;
}

// An atom that is not an integer becomes 0 and is not skipped, so the atoms after it keep their
// positions.
std::vector<t_atom> longs(int32_t count, const HLXAtom *atoms)
{
    std::vector<t_atom> av((size_t)std::clamp<long>(count, 0, max_scheduled_atoms));
    for (size_t i = 0; i < av.size(); ++i)
        atom_setlong(&av[i], int_or_zero(atoms[i]));
    return av;
}

// Reads a host's value atoms into a new array.
using value_reader = t_zov_err (*)(t_object *x, long *ac, t_atom **av);

t_zov_err read_valueof(t_object *x, long *ac, t_atom **av)
{
    return object_getvalueof(x, ac, av);
}

// Reads the whole value just to count it and frees the array on return. A missing host or a failed
// read counts as 0. The cap keeps a wide long from overflowing the int32_t result.
int32_t count_read(HLXStateNode *parent, value_reader read)
{
    owned_atoms values;
    t_object *host = host_of(parent);
    if (!host || read(host, &values.ac, &values.av) != ERR_NONE)
        return 0;
    return (int32_t)std::min<long>(values.ac, INT32_MAX);
}

// Reads the value again, so its length may no longer be the one count_read gave; fill_values cuts
// or pads to the caller's count.
void fill_read(HLXStateNode *parent, value_reader read, int32_t count, HLXAtom *atoms)
{
    owned_atoms values;
    if (t_object *host = host_of(parent))
        read(host, &values.ac, &values.av);
    fill_values(values, count, atoms);
}

// Schedules the change on the holder, which may be the box and not the host itself.
void set_attr(HLXStateNode *parent, HLXStateNode *node, std::vector<t_atom> av)
{
    t_symbol *attr = attr_name_of(node);
    if (t_object *holder = attr_holder(host_of(parent), attr))
        schedule_change(holder, HLXObjectDoSetAttr, attr, av);
}

} // namespace

// The caller provides room for ac atoms in out. A comma travels as the symbol ",", and kinds
// without a case become 0, so every input atom keeps its place.
void halyx_atoms_to_protocol(long ac, const t_atom *av, HLXAtom *out)
{
    for (long i = 0; i < ac; ++i) {
        switch (atom_gettype(&av[i])) {
        case ATOM_LONG: HLXAtom_SetInt(&out[i], (int64_t)atom_getlong(&av[i])); break;
        case ATOM_FLOAT: HLXAtom_SetDouble(&out[i], (double)atom_getfloat(&av[i])); break;
        case ATOM_SYMBOL: HLXAtom_SetString(&out[i], atom_getsym(&av[i])->s_name); break;
        case ATOM_COMMA: HLXAtom_SetSymbol(&out[i], ","); break;
        default: HLXAtom_SetInt(&out[i], 0); break;
        }
    }
}

// Strings and symbols both become symbols, so the difference between them is lost on the way in. A
// null string becomes the empty symbol, as gensym needs text.
void halyx_atoms_from_protocol(long count, const HLXAtom *atoms, t_atom *out)
{
    for (long i = 0; i < count; ++i) {
        switch (HLXAtom_GetType(&atoms[i])) {
        case HLX_INT64: atom_setlong(&out[i], (t_atom_long)HLXAtom_GetInt(&atoms[i])); break;
        case HLX_DOUBLE: atom_setfloat(&out[i], HLXAtom_GetDouble(&atoms[i])); break;
        case HLX_STRING:
        case HLX_SYMBOL: {
            const char *s = HLXAtom_GetString(&atoms[i]);
            atom_setsym(&out[i], gensym(s ? s : ""));
            break;
        }
        default: atom_setlong(&out[i], 0); break;
        }
    }
}

// Names x to halyx_set_ignore_updates for just the length of the change and resets it to null
// afterwards. The two calls belong together: a return between them would leave x set. The three
// functions below keep the same pairing.
void HLXObjectDoSetAttr(t_object *x, t_symbol *attr, short ac, t_atom *av)
{
    halyx_set_ignore_updates(x);
    object_attr_setvalueof(x, attr, ac, av);
    halyx_set_ignore_updates(nullptr);
}

void HLXObjectDoSetValue(t_object *x, t_symbol *, short ac, t_atom *av)
{
    halyx_set_ignore_updates(x);
    object_setvalueof(x, ac, av);
    halyx_set_ignore_updates(nullptr);
}

void HLXObjectDoTypedmess(t_object *x, t_symbol *msg, short ac, t_atom *av)
{
    halyx_set_ignore_updates(x);
    typedmess(x, msg, ac, av);
    halyx_set_ignore_updates(nullptr);
}

void HLXObjectDoStdlist(t_object *x, t_symbol *, short ac, t_atom *av)
{
    halyx_set_ignore_updates(x);
    stdlist(x, gensym("list"), ac, av);
    halyx_set_ignore_updates(nullptr);
}

extern "C" {

// Counts by reading the attribute's value; a missing attribute, a missing host or a failed read
// gives 0.
int32_t AttrGetArgc(HLXState *, HLXStateNode *parent, HLXStateNode *node, void *)
{
    t_symbol *attr = attr_name_of(node);
    t_object *holder = attr_holder(host_of(parent), attr);
    owned_atoms values;
    if (!holder || object_attr_getvalueof(holder, attr, &values.ac, &values.av) != ERR_NONE)
        return 0;
    return (int32_t)std::min<long>(values.ac, INT32_MAX);
}

// Finds the holder and reads afresh, relying on nothing kept from AttrGetArgc. Without a holder,
// values stays empty and the caller's atoms become 0.
void AttrGetArgv(HLXState *, HLXStateNode *parent, HLXStateNode *node, int32_t count, HLXAtom *atoms)
{
    t_symbol *attr = attr_name_of(node);
    t_object *holder = attr_holder(host_of(parent), attr);
    owned_atoms values;
    if (holder)
        object_attr_getvalueof(holder, attr, &values.ac, &values.av);
    fill_values(values, count, atoms);
}

void AttrSetArgs(HLXState *, HLXStateNode *parent, HLXStateNode *node, int32_t count, const HLXAtom *atoms)
{
    set_attr(parent, node, converted(count, atoms));
}

// Stands in the name table as the count function of several accessors that hold one value.
static int32_t CountOne(HLXState *, HLXStateNode *, HLXStateNode *, void *)
{
    return 1;
}

// Ignores what is sent. The name table uses it as the setter of values that can be read but not
// changed.
static void SetNothing(HLXState *, HLXStateNode *, HLXStateNode *, int32_t, const HLXAtom *) {}

// Differs from DistGetArgv in the last number given to object_parameter_value_get. Without a host
// the value stays 0.
static void ValueGetArgv(HLXState *, HLXStateNode *parent, HLXStateNode *, int32_t count, HLXAtom *atoms)
{
    double value = 0;
    if (t_object *host = host_of(parent))
        object_parameter_value_get(host, 0, 2, &value);
    fill_doubles(count, atoms, value);
}

// An empty list changes nothing, but a first atom that is not a double still sets the value to 0.
static void ValueSetArgs(HLXState *, HLXStateNode *parent, HLXStateNode *, int32_t count, const HLXAtom *atoms)
{
    if (count < 1)
        return;
    std::vector<t_atom> av = float_atom(first_double(count, atoms));
    schedule_change(host_of(parent), HLXObjectDoSetValue, nullptr, av);
}

static void DistGetArgv(HLXState *, HLXStateNode *parent, HLXStateNode *, int32_t count, HLXAtom *atoms)
{
    double value = 0;
    if (t_object *host = host_of(parent))
        object_parameter_value_get(host, 0, 0, &value);
    fill_doubles(count, atoms, value);
}

// Sends the number as a "rawfloat" message where ValueSetArgs sets the object's value;
// DovaTextSetArgs does the same with "float".
static void DistSetArgs(HLXState *, HLXStateNode *parent, HLXStateNode *, int32_t count, const HLXAtom *atoms)
{
    if (count >= 1)
        send_message(parent, "rawfloat", float_atom(first_double(count, atoms)));
}

static void DovaTextSetArgs(HLXState *, HLXStateNode *parent, HLXStateNode *, int32_t count, const HLXAtom *atoms)
{
    if (count >= 1)
        send_message(parent, "float", float_atom(first_double(count, atoms)));
}

static int32_t ParamGetArgc(HLXState *, HLXStateNode *parent, HLXStateNode *, void *)
{
    return count_read(parent, &read_valueof);
}

static void ParamGetArgv(HLXState *, HLXStateNode *parent, HLXStateNode *, int32_t count, HLXAtom *atoms)
{
    fill_read(parent, &read_valueof, count, atoms);
}

// Passes on the whole list in its own types. Unlike ValueSetArgs it does not stop at an empty
// list, so the host's value is then set with no atoms.
static void ParamSetArgs(HLXState *, HLXStateNode *parent, HLXStateNode *, int32_t count, const HLXAtom *atoms)
{
    std::vector<t_atom> av = converted(count, atoms);
    schedule_change(host_of(parent), HLXObjectDoSetValue, nullptr, av);
}

static int32_t DovaParamGetArgc(HLXState *, HLXStateNode *parent, HLXStateNode *, void *)
{
    return count_read(parent, &object_parameter_value_getvalueof);
}

static void DovaParamGetArgv(HLXState *, HLXStateNode *parent, HLXStateNode *, int32_t count, HLXAtom *atoms)
{
    fill_read(parent, &object_parameter_value_getvalueof, count, atoms);
}

// Sends exactly three integers: the atoms 4 and 1 go out as setcell 4 1 0, and a fourth atom is
// ignored.
static void GridSetCell(HLXState *, HLXStateNode *parent, HLXStateNode *, int32_t count, const HLXAtom *atoms)
{
    std::vector<t_atom> av(3);
    for (int32_t i = 0; i < 3; ++i)
        atom_setlong(&av[i], i < count ? int_or_zero(atoms[i]) : 0);
    send_message(parent, "setcell", av);
}

static void GridSetDirections(HLXState *, HLXStateNode *parent, HLXStateNode *, int32_t count, const HLXAtom *atoms)
{
    send_message(parent, "directions", longs(count, atoms));
}

static void GridSetConstraint(HLXState *, HLXStateNode *parent, HLXStateNode *, int32_t count, const HLXAtom *atoms)
{
    send_message(parent, "constraint", longs(count, atoms));
}

static void CommentTextArgv(HLXState *, HLXStateNode *parent, HLXStateNode *, int32_t count, HLXAtom *atoms)
{
    const char *text = "";
    t_object *host = host_of(parent);
    if (t_object *field = host ? jbox_get_textfield(host) : nullptr) {
        char *chars = nullptr;
        long size = 0;
        object_method(field, gensym("gettextptr"), &chars, &size);
        // The characters are bounded by size and by a terminator, whichever comes first. The
        // std::string is a temporary, so the text is made a symbol and read from there, which
        // keeps the pointer valid after this line.
        if (chars && size > 0)
            text = gensym(std::string(chars, strnlen(chars, (size_t)size)).c_str())->s_name;
    }
    if (count > 0)
        HLXAtom_SetString(&atoms[0], text);
    for (int32_t i = 1; i < count; ++i)
        HLXAtom_SetInt(&atoms[i], 0);
}

static void CommentTextArgs(HLXState *, HLXStateNode *parent, HLXStateNode *, int32_t count, const HLXAtom *atoms)
{
    // Text alone is accepted: a number is dropped and not written out as digits. Atoms after the
    // first are ignored.
    if (count < 1 || (HLXAtom_GetType(&atoms[0]) != HLX_STRING && HLXAtom_GetType(&atoms[0]) != HLX_SYMBOL))
        return;
    send_message(parent, "set", converted(1, atoms));
}

// Reports the state as a double, the type that ButtonSetArgs accepts.
static void ButtonGetArgv(HLXState *, HLXStateNode *parent, HLXStateNode *, int32_t count, HLXAtom *atoms)
{
    t_object *host = host_of(parent);
    fill_doubles(count, atoms, host && halyx_get_button_state(host) ? 1.0 : 0.0);
}

// A double above 0 sends a bang; 0.0 sends nothing, so a press followed by a release bangs once.
// An integer 1 is ignored.
static void ButtonSetArgs(HLXState *, HLXStateNode *parent, HLXStateNode *, int32_t count, const HLXAtom *atoms)
{
    if (count >= 1 && HLXAtom_GetType(&atoms[0]) == HLX_DOUBLE && HLXAtom_GetDouble(&atoms[0]) > 0)
        send_message(parent, "bang", {});
}

// Reads the status from the host itself, without the fallback to its box that the Attr functions
// have.
static void DSPGetArgv(HLXState *, HLXStateNode *parent, HLXStateNode *, int32_t count, HLXAtom *atoms)
{
    t_object *host = host_of(parent);
    if (count > 0)
        HLXAtom_SetInt(&atoms[0], host ? (int64_t)object_attr_getlong(host, gensym("halyx_dsp_status")) : 0);
    for (int32_t i = 1; i < count; ++i)
        HLXAtom_SetInt(&atoms[i], 0);
}

static void NOOPGetArgv(HLXState *, HLXStateNode *, HLXStateNode *, int32_t count, HLXAtom *atoms)
{
    for (int32_t i = 0; i < count; ++i)
        HLXAtom_SetInt(&atoms[i], 0);
}

// Finds the host's place by name in the order kept for its patcher. The answer is also 0 without
// tables, a host, a patcher or an order for it, so 0 alone does not prove that the object is at
// index 0.
static void ZorderGetArgv(HLXState *, HLXStateNode *parent, HLXStateNode *, int32_t count, HLXAtom *atoms)
{
    long index = 0;
    halyx_tables *t = halyx_tables_get();
    t_object *host = host_of(parent);
    if (t_object *patcher = t && host ? halyx_patcher_of(host) : nullptr) {
        auto order = t->orders.find(halyx_object_findname(patcher));
        if (order != t->orders.end())
            index = halyx_order_getindex(order->second, halyx_object_findname(host));
    }
    if (count > 0)
        HLXAtom_SetInt(&atoms[0], index);
    for (int32_t i = 1; i < count; ++i)
        HLXAtom_SetInt(&atoms[i], 0);
}

static void WantsFocusGetArgv(HLXState *, HLXStateNode *parent, HLXStateNode *, int32_t count, HLXAtom *atoms)
{
    halyx_tables *t = halyx_tables_get();
    t_object *host = host_of(parent);
    // The take_focus hook may be null, which counts as not wanting focus. Its answer is reduced to
    // 0 or 1 below.
    long wants = t && t->take_focus && host ? t->take_focus(host) : 0;
    if (count > 0)
        HLXAtom_SetInt(&atoms[0], wants ? 1 : 0);
    for (int32_t i = 1; i < count; ++i)
        HLXAtom_SetInt(&atoms[i], 0);
}

// Replaces the client number in atom 1 with that client's uid, and atom 2 with its name, then sets
// the attribute as AttrSetArgs does. For atoms a, 7, b the attribute gets a, the uid of client 7
// and its name; atoms from the fourth on pass through. Both places are written, hence the need for
// three atoms.
static void MultiClientAttrSet(HLXState *, HLXStateNode *parent, HLXStateNode *node, int32_t count, const HLXAtom *atoms)
{
    if (count < 3)
        return;
    std::vector<t_atom> av = converted(count, atoms);
    t_symbol *undefined = gensym("undefined");
    long long client = (long long)HLXAtom_GetInt(&atoms[1]);
    // The number read above is used when the atom really is an integer. Without a uid the name is
    // not looked up, and both become "undefined".
    t_symbol *uid = HLXAtom_GetType(&atoms[1]) == HLX_INT64 ? halyx_get_client_data(client, gensym("uid")) : nullptr;
    t_symbol *name = uid ? halyx_get_client_data(client, gensym("name")) : nullptr;
    atom_setsym(&av[1], uid ? uid : undefined);
    atom_setsym(&av[2], name ? name : undefined);
    set_attr(parent, node, av);
}

// The symbol is null because HLXObjectDoStdlist ignores it and supplies "list" itself.
static void SendRawMessage(HLXState *, HLXStateNode *parent, HLXStateNode *, int32_t count, const HLXAtom *atoms)
{
    std::vector<t_atom> av = converted(count, atoms);
    schedule_change(host_of(parent), HLXObjectDoStdlist, nullptr, av);
}

} // extern "C"

// Answers null for an unknown name. The result has lost its type, so the caller must cast it back
// to the signature that belongs to the name. The search compares symbol pointers, so the name must
// come from gensym.
void *HalyxFuncForSymbol(t_symbol *name)
{
    static std::unordered_map<t_symbol *, void *> table;
    static std::once_flag built;
    // Fills the table on the first call; call_once makes other threads wait until it is complete,
    // and after that it is read but not changed.
    std::call_once(built, [] {
        const struct {
            const char *name;
            void *fn;
        } rows[] = {
            {"AttrGetArgc", (void *)&AttrGetArgc}, {"AttrGetArgv", (void *)&AttrGetArgv},
            {"AttrSetArgs", (void *)&AttrSetArgs}, {"ValueGetArgc", (void *)&CountOne},
            {"ValueGetArgv", (void *)&ValueGetArgv}, {"ValueSetArgs", (void *)&ValueSetArgs},
            {"DistGetArgc", (void *)&CountOne}, {"DistGetArgv", (void *)&DistGetArgv},
            {"DistSetArgs", (void *)&DistSetArgs}, {"DovaTextSetArgs", (void *)&DovaTextSetArgs},
            {"ParamGetArgc", (void *)&ParamGetArgc}, {"ParamGetArgv", (void *)&ParamGetArgv},
            {"ParamSetArgs", (void *)&ParamSetArgs}, {"DovaParamGetArgc", (void *)&DovaParamGetArgc},
            {"DovaParamGetArgv", (void *)&DovaParamGetArgv}, {"DovaParamSetArgs", (void *)&SetNothing},
            {"GridSetCell", (void *)&GridSetCell}, {"GridSetDirections", (void *)&GridSetDirections},
            {"GridSetConstraint", (void *)&GridSetConstraint}, {"CommentTextArgc", (void *)&CountOne},
            {"CommentTextArgv", (void *)&CommentTextArgv}, {"CommentTextArgs", (void *)&CommentTextArgs},
            {"ButtonGetArgc", (void *)&CountOne}, {"ButtonGetArgv", (void *)&ButtonGetArgv},
            {"ButtonSetArgs", (void *)&ButtonSetArgs}, {"DSPGetArgc", (void *)&CountOne},
            {"DSPGetArgv", (void *)&DSPGetArgv}, {"DSPSetArgs", (void *)&SetNothing},
            {"NOOPGetArgc", (void *)&CountOne}, {"NOOPGetArgv", (void *)&NOOPGetArgv},
            {"NOOPSetArgs", (void *)&SetNothing}, {"ZorderGetArgc", (void *)&CountOne},
            {"ZorderGetArgv", (void *)&ZorderGetArgv}, {"WantsFocusGetArgc", (void *)&CountOne},
            {"WantsFocusGetArgv", (void *)&WantsFocusGetArgv}, {"MultiClientAttrSet", (void *)&MultiClientAttrSet},
            {"SendRawMessage", (void *)&SendRawMessage},
        };
        for (const auto &row : rows)
            table[gensym(row.name)] = row.fn;
    });
    auto found = table.find(name);
    return found == table.end() ? nullptr : found->second;
}
