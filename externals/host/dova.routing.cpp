// dova.routing: one audio or MIDI port of the device and its routing in
// the host. The port list of the chosen kind is observed; the port at the
// index gets an info object, which observes the port's available types and
// channels and reads and writes its current ones. Observers are sub-clients
// that take the replies of one request slot of their owner. All host work
// runs on the main thread.
#include "dova_api.h"
#include "dova_client.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/qelem.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The routing object's request slots.
enum : int32_t { kObject = 0, kPath = 1, kPorts = 2, kFinal = 3 };
// The info object's slots and the properties its object requests read.
enum : int32_t { kTypes = 1, kChannels = 2 };
// Kept in the info object's property field while a value is read, so that info_reply knows which
// notification to send. A property of 0 stands for none of them.
enum : int32_t { kRoutingType = 2, kRoutingChannel = 3, kChannelIsNone = 4 };

// Used twice: as the key of the port observer in the routing object's table and as the name of the
// sub-client that its requests go out under.
constexpr const char *kPortObserverKey = "dova_routing_obs_port";

// The routing object owns at most one info object, for the port at index. It turns that object's
// notifications into output.
struct t_dova_routing {
    t_object ob;
    void *obex;
    dova_client client;
    t_atom_long deviceid;
    t_object *info;
    void *outlets[5]; // current type, current channel, types, channels, dumpout
    // The slot of the request being handled. Replies are sorted by it, so it must be set before a
    // request and put back afterwards.
    int32_t slot;
    int32_t port;
    // The number of ports in the last list, which is half its atoms because each port takes two.
    t_atom_long listsize;
    t_atom_long index;
    t_object *saved_channels; // clones of the last arrays
    t_object *saved_types;
    t_symbol *boxpath; // the attribute's storage, kept equal to the client's
    // boxpath and device are copied from the client by sync_attributes, because info_new reads
    // them as attributes and does not see the client.
    t_object *device;  // likewise
};

// The owner is borrowed, and so is the device, which routing_notify sets to null when the device
// goes away. The dictionaries, the observers and the queue element belong to this object and are
// given up in info_free.
struct t_routing_info {
    t_object ob;
    void *obex;
    t_object *owner;
    t_object *device;
    int32_t slot;
    int32_t property;
    t_atom_long portid;
    t_symbol *boxpath;
    // The last available lists, empty until the first reply. info_select takes the element to
    // write from them.
    t_dictionary *types;
    t_dictionary *channels;
    // One per slot, created by info_request the first time the slot is used.
    t_object *observers[3];
    t_qelem *refresh;
};

// A relay without state of its own: it adds its slot number to whatever passes through and hands
// it to the owner.
struct t_routing_observer {
    t_object ob;
    t_object *owner;
    t_symbol *uniqueid;
    t_atom_long slot;
};

t_class *s_routing, *s_info, *s_observer;
const dova_check_rules kRules{false, true, true};

template <class F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// f run with the request slot set to s, then the slot as it was.
template <class F> t_atom_long in_slot(int32_t &slot, t_atom_long s, F f)
{
    // The old value is kept on the stack, so calls may nest: work for slot 1 that starts while
    // slot 0 is current ends with slot 0 current again.
    const int32_t previous = slot;
    slot = static_cast<int32_t>(s);
    const t_atom_long r = f();
    slot = previous;
    return r;
}

// ---- Observers ----

t_object *observer_new(t_object *owner, t_atom_long slot)
{
    auto *x = static_cast<t_routing_observer *>(object_alloc(s_observer));
    if (!x)
        return nullptr;
    // The owner must be set before anything is sent through the observer, since both of its
    // methods give up without one.
    x->owner = owner;
    x->slot = slot;
    // The generated part makes the name different for each observer, so that several of them can
    // share the owner's table and client without mixing up their requests.
    x->uniqueid = gensym((std::string("dova_routing_") + symbol_unique()->s_name).c_str());
    return &x->ob;
}

// Passes a message for this sub-client on to the owner, which handles it with the observer's slot
// current. The slot travels in a pointer-sized argument because object_method takes untyped
// arguments; the receiver declares it as t_atom_long again.
t_atom_long observer_sendmessage(t_routing_observer *x, const char *selector, const char *text)
{
    if (!x->owner)
        return -1;
    return reinterpret_cast<t_atom_long>(object_method(x->owner, sym("sendmessage_fromobserver"),
                                                       reinterpret_cast<void *>(x->slot),
                                                       const_cast<char *>(selector), const_cast<char *>(text)));
}

// Runs as the free method of the class. The requests go back through the owner, so the owner must
// still have its device and still know this observer while object_free runs. The ids are set to 0
// before the final "free".
void observer_release(t_routing_observer *x)
{
    if (!x->owner)
        return;
    static const char *const releases[3][2] = {{"obj_set_id", "0"}, {"obs_set_id", "0"}, {"free", ""}};
    for (const auto &r : releases)
        object_method(x->owner, sym("handlemessage_fromobserver"), reinterpret_cast<void *>(x->slot),
                      const_cast<char *>(r[0]), const_cast<char *>(r[1]));
}

// ---- Info object ----

void info_request(t_routing_info *x, const char *selector, const char *text)
{
    // A null device turns requests into no-ops, which is how the object falls silent after the
    // device is gone. The slot test also guards the index into the three observers.
    if (!x->device || !x->boxpath || x->slot < 0 || x->slot > 2)
        return;
    t_object *&observer = x->observers[x->slot];
    if (!observer)
        observer = observer_new(&x->ob, x->slot);
    if (!observer)
        return;
    t_symbol *key = reinterpret_cast<t_routing_observer *>(observer)->uniqueid;
    t_object *stored = nullptr;
    // The observer goes into the owner's table and not the info object's, because the request
    // below is made for the owner and names the observer by this key. Later requests find it there
    // and do not store it again.
    if (object_obex_lookup(x->owner, key, &stored) != ERR_NONE || !stored)
        object_obex_store(x->owner, key, observer);
    // The device and identity are the owner's: one client, sub-clients by key.
    dova_client c;
    c.owner = x->owner;
    c.device = x->device;
    c.boxpath = x->boxpath;
    dova_client_request(c, kRules, selector, text, key->s_name);
}

// info_reply reads slot and property as they are when it runs, so both must describe a request
// before it is sent and stay unchanged until its reply has been taken.
void info_at(t_routing_info *x, int32_t slot, int32_t property)
{
    x->slot = slot;
    x->property = property;
}

// Reads the current channel and type again, then restores slot and property.
void info_reread(t_routing_info *x)
{
    // This also runs from the queue element, so it must not leave its own values behind for a
    // caller that is in the middle of something else.
    const int32_t slot = x->slot, property = x->property;
    info_at(x, kObject, kRoutingChannel);
    info_request(x, "obj_get", "routing_channel");
    x->property = kRoutingType;
    info_request(x, "obj_get", "routing_type");
    info_at(x, slot, property);
}

// Sorts a reply by the current slot and the name of the message: the two list slots deliver whole
// dictionaries, and the object slot delivers the single property asked for last. Other
// combinations are ignored.
void info_reply(t_routing_info *x, t_symbol *, long ac, t_atom *av)
{
    dova_client_take_reply(ac, av, [x](t_symbol *s, long n, t_atom *, const char *text) {
        if (n < 1)
            return;
        if ((x->slot == kChannels || x->slot == kTypes) && s == sym("obs_dict_val")) {
            t_dictionary *d = nullptr;
            t_symbol *name = nullptr;
            if (dova_api_dictionary_fromstring(text, &d, &name) != 0)
                return;
            // The old dictionary is released only after the new text has parsed, so a reply that
            // cannot be parsed leaves the previous list usable.
            t_dictionary *&held = x->slot == kChannels ? x->channels : x->types;
            if (held)
                dictobj_release(held);
            held = d;
            object_notify(x, sym(x->slot == kChannels ? "available_routing_channels" : "available_routing_types"), d);
            // A new list can move the current type or channel to another position, so both are
            // read again, later and from the queue. By then the notification above has given the
            // owner the new list to search.
            qelem_set(x->refresh);
        } else if (x->slot == kObject && s == sym("obj_prop_val")) {
            if (x->property == kRoutingType || x->property == kRoutingChannel) {
                t_dictionary *d = nullptr;
                t_symbol *name = nullptr;
                if (dova_api_dictionary_fromstring(text, &d, &name) == 0) {
                    // The dictionary is released right after the notification, so a receiver must
                    // read it at once and not keep it.
                    object_notify(x, sym(x->property == kRoutingType ? "routing_type" : "routing_channel"), d);
                    dictobj_release(d);
                } else {
                    // Here the data is plain text, not a dictionary. The message name must stay
                    // different from the four that routing_notify treats as carrying a dictionary.
                    object_notify(x, sym("unknown"), const_cast<char *>(text));
                }
            } else if (x->property == kChannelIsNone) {
                object_notify(x, sym("default_external_routing_channel_is_none"), const_cast<char *>(text));
            } else {
                object_notify(x, sym("unknown"), const_cast<char *>(text));
            }
        }
    });
}

t_atom_long info_sendmessage_fromobserver(t_routing_info *x, t_atom_long slot, const char *selector, const char *text)
{
    return in_slot(x->slot, slot, [&] { return dova_client_defer_reply(&x->ob, as_method(info_reply), selector, text); });
}

void info_handlemessage_fromobserver(t_routing_info *x, t_atom_long slot, const char *selector, const char *text)
{
    // info_request returns nothing, so the comma expression supplies the number that in_slot
    // expects from its function.
    in_slot(x->slot, slot, [&] { return info_request(x, selector, text), t_atom_long{0}; });
}

// The element at position i of the available list, written as the port's
// current type or channel.
void info_select(t_routing_info *x, t_atom_long i, bool channel)
{
    // The position counts from 0 over all elements of the array, the same count that take_current
    // sends out, so a number from the outlet can be sent back as a selection.
    t_dictionary *d = channel ? x->channels : x->types;
    t_object *array = nullptr;
    if (!d || dictionary_getatomarray(d, sym(channel ? "available_routing_channels" : "available_routing_types"),
                                      &array) != ERR_NONE ||
        !array)
        return;
    long count = 0;
    t_atom *items = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(array), &count, &items);
    // A position outside the list, or an element that is not a dictionary, ends the call before
    // slot and property are touched.
    if (i < 0 || i >= count || atom_gettype(items + i) != ATOM_OBJECT ||
        object_classname(static_cast<t_object *>(atom_getobj(items + i))) != sym("dictionary"))
        return;
    // Each exit from here on has to restore these two.
    const int32_t slot = x->slot, property = x->property;
    info_at(x, kObject, channel ? kRoutingChannel : kRoutingType);
    t_handle json = nullptr;
    // The element is turned into JSON text held in a handle, which is freed on the failing path
    // and, after quoting, on the normal one.
    const auto failed = reinterpret_cast<t_ptr_int>(object_method(atom_getobj(items + i), sym("serializeblob"), &json));
    if (failed != ERR_NONE || !json || !*json) {
        if (json)
            sysmem_freehandle(json);
        info_at(x, slot, property);
        return;
    }
    char *quoted = nullptr;
    const t_atom_long enquoted = dova_api_enquote_string(*json, &quoted);
    sysmem_freehandle(json);
    if (enquoted != 0 || !quoted) {
        info_at(x, slot, property);
        return;
    }
    // Every run of white space as one space.
    std::string collapsed;
    bool in_run = false;
    for (const char *c = quoted; *c; ++c) {
        // The range from tab to carriage return covers tab, line feed, vertical tab, form feed and
        // carriage return. A line feed followed by four spaces of indentation thus becomes a
        // single space.
        const bool space = *c == ' ' || (*c >= '\t' && *c <= '\r');
        if (space && !in_run)
            collapsed += ' ';
        else if (!space)
            collapsed += *c;
        in_run = space;
    }
    sysmem_freeptr(quoted);
    // The request is the property name followed by the value as one quoted argument, which is why
    // the JSON text was enquoted first.
    const std::string text = std::string(channel ? "routing_channel" : "routing_type") + " \"" + collapsed + "\"";
    auto *copy = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(text.size() + 1)));
    if (copy) {
        // The extra byte copies the terminating zero.
        std::memcpy(copy, text.c_str(), text.size() + 1);
        if (char *host_text = dova_api_restring_todova(copy)) {
            info_request(x, "obj_set", host_text);
            sysmem_freeptr(host_text);
            // Reading back after the write makes the outlets show what the host now holds, whether
            // or not it took the requested value.
            info_reread(x);
        }
    }
    info_at(x, slot, property);
}

void info_type(t_routing_info *x, t_atom_long i)
{
    info_select(x, i, false);
}

void info_channel(t_routing_info *x, t_atom_long i)
{
    info_select(x, i, true);
}

// Reads the box path and device from the owner's attributes, so sync_attributes must have run
// before. The replies to the requests made here may reach the owner before this function returns.
t_routing_info *info_new(t_object *owner, t_atom_long portid)
{
    auto *x = static_cast<t_routing_info *>(object_alloc(s_info));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->portid = portid;
    x->boxpath = object_attr_getsym(owner, sym("boxpath"));
    x->device = object_attr_getobj(owner, sym("device"));
    x->refresh = qelem_new(x, as_method(info_reread));
    // The owner is attached before the first request, because the replies are passed on as
    // notifications and would otherwise not reach it.
    object_attach_byptr_register(owner, x, sym("nobox"));
    const std::string id = std::to_string(portid);
    // The available lists are requested before the current values: take_current searches the lists
    // that take_available saved and sends nothing out when there are none.
    info_at(x, kChannels, 0);
    info_request(x, "obs_set_id", id.c_str());
    info_request(x, "obs_set_prop", "available_routing_channels");
    info_at(x, kTypes, 0);
    info_request(x, "obs_set_id", id.c_str());
    info_request(x, "obs_set_prop", "available_routing_types");
    // From here the object slot reads three properties one after the other, and property is
    // changed before each read so that its reply is recognised.
    info_at(x, kObject, kRoutingChannel);
    info_request(x, "obj_set_id", id.c_str());
    info_request(x, "obj_get", "routing_channel");
    x->property = kRoutingType;
    info_request(x, "obj_get", "routing_type");
    x->property = kChannelIsNone;
    info_request(x, "obj_get", "default_external_routing_channel_is_none");
    info_at(x, kObject, 0);
    return x;
}

// Each observer releases its ids under its own identity, then leaves the
// owner's table.
void info_free(t_routing_info *x)
{
    // Goes first, so that no queued reread can run on an object that is being taken apart.
    if (x->refresh)
        qelem_free(x->refresh);
    x->refresh = nullptr;
    for (t_object *&observer : x->observers) {
        if (!observer)
            continue;
        // The key is read while the observer exists, since it is needed again after object_free.
        t_symbol *key = reinterpret_cast<t_routing_observer *>(observer)->uniqueid;
        // Freeing calls observer_release, which comes back through info_handlemessage_fromobserver
        // to info_request. The array entry and the table entry must both still be there at that
        // point; with the array entry cleared first, info_request would create a new observer.
        object_free(observer);
        object_obex_chuck(x->owner, key);
        observer = nullptr;
    }
    if (x->types)
        dictobj_release(x->types);
    if (x->channels)
        dictobj_release(x->channels);
    x->types = x->channels = nullptr;
}

// ---- Routing object ----

const char *const kPortNames[4] = {"audio_inputs", "audio_outputs", "midi_inputs", "midi_outputs"};

// Accepts a number or one of three spellings for each port. 7 is clamped to 3, "midi_in" gives 2,
// and an unknown name or an atom of another type gives 1, the audio outputs. The result is
// therefore a valid index into kPortNames.
int32_t port_of(const t_atom *a)
{
    if (atom_gettype(a) == ATOM_LONG)
        return static_cast<int32_t>(std::clamp<t_atom_long>(atom_getlong(a), 0, 3));
    if (atom_gettype(a) != ATOM_SYMBOL)
        return 1;
    static const char *const names[4][3] = {{"audioin", "audio_in", "audio_inputs"},
                                            {"audioout", "audio_out", "audio_outputs"},
                                            {"midiin", "midi_in", "midi_inputs"},
                                            {"midiout", "midi_out", "midi_outputs"}};
    t_symbol *s = atom_getsym(a);
    for (int32_t k = 0; k < 4; ++k)
        for (const char *n : names[k])
            if (s == sym(n))
                return k;
    return 1;
}

// The attributes read by the info object follow the client's state.
void sync_attributes(t_dova_routing *x)
{
    // The attribute holds an empty symbol instead of null while the client has no path.
    x->boxpath = x->client.boxpath ? x->client.boxpath : sym("");
    x->device = x->client.device;
}

// The attributes are brought up to date whether the check succeeds or not, since the check may
// change the client in both cases.
bool routing_check(t_dova_routing *x)
{
    const bool ok = dova_client_check(x->client, kRules);
    sync_attributes(x);
    return ok;
}

// Sends a request under the identity that belongs to the current slot: the port slot uses the
// observer's key, the other three the main client.
void routing_request(t_dova_routing *x, const char *selector, const char *text)
{
    switch (x->slot) {
    case kObject:
    case kPath:
    case kFinal: dova_client_request(x->client, kRules, selector, text); break;
    case kPorts: {
        t_object *observer = nullptr;
        // No observer is created while the object is being freed. The requests that the observer
        // makes on its own release also come through here, after its table entry is gone, and must
        // not bring up a replacement.
        if (!x->client.freeing &&
            (object_obex_lookup(x, sym(kPortObserverKey), &observer) != ERR_NONE || !observer)) {
            observer = observer_new(&x->ob, kPorts);
            if (!observer)
                return;
            object_obex_store(x, sym(kPortObserverKey), observer);
        }
        dova_client_request(x->client, kRules, selector, text, kPortObserverKey);
        break;
    }
    default: break;
    }
}

void drop_info(t_dova_routing *x)
{
    if (!x->info)
        return;
    // Detaching first keeps the owner from being notified by an object that is on its way out.
    object_detach_byptr(x, x->info);
    object_free(x->info);
    x->info = nullptr;
}

// Does nothing while an info object exists, so a repeated device notification is harmless; to
// start over, call routing_rebuild. The requests build on each other: clear the old ids, resolve
// the device's path to an id, then observe that device's port list.
void routing_setup(t_dova_routing *x)
{
    if (!routing_check(x) || x->info)
        return;
    x->slot = kObject;
    routing_request(x, "obj_set_id", "0");
    routing_request(x, "obs_set_id", "0");
    routing_request(x, "obs_set_prop", "");
    x->slot = kPath;
    // routing_reply stores the id from the reply in deviceid, so this request has to come before
    // the test below.
    routing_request(x, "path_set_path", "this_device");
    if (x->deviceid != 0) {
        x->slot = kPorts;
        routing_request(x, "obs_set_id", std::to_string(x->deviceid).c_str());
        // Naming the property starts the observation. The list it delivers reaches take_ports,
        // which creates the info object.
        routing_request(x, "obs_set_prop", kPortNames[x->port]);
    }
    x->slot = kObject;
}

void routing_rebuild(t_dova_routing *x)
{
    drop_info(x);
    routing_setup(x);
}

// The list holds two atoms for each port, and only the second is a number, its id. With the atoms
// word 5 word 9, n is 4 and listsize 2; index 0 picks id 5 and index 1 picks id 9.
void take_ports(t_dova_routing *x, long n, t_atom *a)
{
    if (n < 1) {
        // The outlet further right goes first, the usual order in a patcher.
        outlet_anything(x->outlets[3], sym("<none>"), 0, nullptr);
        outlet_anything(x->outlets[2], sym("<none>"), 0, nullptr);
        return;
    }
    x->listsize = n / 2;
    t_atom_long count = 0;
    for (long i = 0; i < n; ++i) {
        if (atom_gettype(a + i) != ATOM_LONG)
            continue;
        // Only numbers are counted, so count is the position of the port and not that of the atom.
        if (count++ != x->index)
            continue;
        // The list can arrive again at any time while it is observed, so the info object of the
        // earlier list is removed before a new one is made.
        drop_info(x);
        // Notifications sent during info_new arrive while x->info is still null. routing_notify
        // therefore recognises the sender by its class and not by this field.
        t_routing_info *info = info_new(&x->ob, atom_getlong(a + i));
        x->info = info ? &info->ob : nullptr;
        return;
    }
}

void routing_reply(t_dova_routing *x, t_symbol *, long ac, t_atom *av)
{
    dova_client_take_reply(ac, av, [x](t_symbol *s, long n, t_atom *a, const char *) {
        // The device id is taken whatever the slot is, but a list counts as the port list only
        // while the port slot is current.
        if (s == sym("path_curr_id") && n > 0)
            x->deviceid = atom_getlong(a);
        else if (x->slot == kPorts && s == sym("obs_list_val"))
            take_ports(x, n, a);
    });
}

t_atom_long routing_sendmessage(t_dova_routing *x, const char *selector, const char *text)
{
    return dova_client_defer_reply(&x->ob, as_method(routing_reply), selector, text);
}

t_atom_long routing_sendmessage_fromobserver(t_dova_routing *x, t_atom_long slot, const char *selector,
                                             const char *text)
{
    return in_slot(x->slot, slot, [&] { return routing_sendmessage(x, selector, text); });
}

void routing_handlemessage_fromobserver(t_dova_routing *x, t_atom_long slot, const char *selector, const char *text)
{
    in_slot(x->slot, slot, [&] { return routing_request(x, selector, text), t_atom_long{0}; });
}

// The display names of an available list, and the list kept for positions.
void take_available(t_dova_routing *x, t_dictionary *d, bool channels)
{
    t_symbol *key = sym(channels ? "available_routing_channels" : "available_routing_types");
    t_object *array = nullptr;
    if (!d || dictionary_getatomarray(d, key, &array) != ERR_NONE || !array)
        return;
    long count = 0;
    t_atom *items = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(array), &count, &items);
    std::vector<t_symbol *> names;
    for (long i = 0; i < count; ++i) {
        if (atom_gettype(items + i) != ATOM_OBJECT)
            continue;
        // An element without a display name is left out of the names sent out, while its place in
        // the saved list remains.
        auto *item = static_cast<t_object *>(atom_getobj(items + i));
        t_symbol *name = nullptr;
        if (item && object_classname(item) == sym("dictionary") &&
            dictionary_getsym(reinterpret_cast<t_dictionary *>(item), sym("display_name"), &name) == ERR_NONE &&
            name)
            names.push_back(name);
    }
    // With no names nothing is sent, and the size of the vector below cannot wrap around. The list
    // is saved all the same.
    if (!names.empty()) {
        std::vector<t_atom> rest(names.size() - 1);
        for (size_t i = 1; i < names.size(); ++i)
            atom_setsym(&rest[i - 1], names[i]);
        // The first name is the message itself and the others are its arguments: three names give
        // one selector and two atoms.
        outlet_anything(x->outlets[channels ? 3 : 2], names[0], static_cast<short>(rest.size()), rest.data());
    }
    t_object *&saved = channels ? x->saved_channels : x->saved_types;
    if (saved)
        object_free(saved);
    // A copy is needed because the array belongs to a dictionary that the info object releases
    // when the next list arrives.
    saved = static_cast<t_object *>(object_clone(array));
}

// The position of the current type or channel in the list kept.
void take_current(t_dova_routing *x, t_dictionary *d, bool channel)
{
    // The match is made on the identifier number and not on the display name. If the saved list
    // has the identifiers 11, 17 and 20 and the current one is 17, the outlet sends 1. Without a
    // saved list or a match nothing is sent.
    t_object *current = nullptr;
    t_atom_long identifier = 0;
    t_object *saved = channel ? x->saved_channels : x->saved_types;
    if (!d || !saved ||
        dictionary_getdictionary(d, sym(channel ? "routing_channel" : "routing_type"), &current) != ERR_NONE ||
        !current ||
        dictionary_getlong(reinterpret_cast<t_dictionary *>(current), sym("identifier"), &identifier) != ERR_NONE)
        return;
    long count = 0;
    t_atom *items = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(saved), &count, &items);
    for (long i = 0; i < count; ++i) {
        if (atom_gettype(items + i) != ATOM_OBJECT)
            continue;
        auto *item = static_cast<t_object *>(atom_getobj(items + i));
        t_atom_long id = 0;
        if (item && object_classname(item) == sym("dictionary") &&
            dictionary_getlong(reinterpret_cast<t_dictionary *>(item), sym("identifier"), &id) == ERR_NONE &&
            id == identifier) {
            outlet_int(x->outlets[channel ? 1 : 0], i);
            return;
        }
    }
}

// Two kinds of sender matter: the device, whose coming and going starts or stops the work, and an
// info object, whose dictionaries become output.
t_zov_err routing_notify(t_dova_routing *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (!sender)
        return ERR_NONE;
    if (sender == x->client.device) {
        if (msg == sym("free")) {
            // The client is cleared before the attributes are copied from it, so that the device
            // attribute does not keep the old pointer.
            dova_client_forget(x->client);
            sync_attributes(x);
            // The info object holds the device too; it asks nothing more.
            if (x->info)
                reinterpret_cast<t_routing_info *>(x->info)->device = nullptr;
        } else if (msg == sym("deviceready") || msg == sym("deviceready_nobang")) {
            routing_setup(x);
        }
        return ERR_NONE;
    }
    if (object_classname(static_cast<t_object *>(sender)) != sym("dova.routing.deviceio.info"))
        return ERR_NONE;
    // The pointer is a dictionary only for the four names handled below. For other messages the
    // data may be text, so d must not be used there.
    auto *d = static_cast<t_dictionary *>(data);
    if (msg == sym("available_routing_types"))
        take_available(x, d, false);
    else if (msg == sym("available_routing_channels"))
        take_available(x, d, true);
    else if (msg == sym("routing_type"))
        take_current(x, d, false);
    else if (msg == sym("routing_channel"))
        take_current(x, d, true);
    else
        cpost("unhandled deviceio message: %s\n", msg->s_name);
    return ERR_NONE;
}

void routing_type_do(t_dova_routing *x, t_symbol *, long ac, t_atom *av)
{
    // x->info is read when the deferred call runs, so the selection goes to the info object that
    // exists then. The position is passed as a pointer-sized value, and info_type and info_channel
    // take it as a number.
    if (x->info && ac > 0)
        object_method(x->info, sym("type"), reinterpret_cast<void *>(atom_getlong(av)));
}

void routing_channel_do(t_dova_routing *x, t_symbol *, long ac, t_atom *av)
{
    if (x->info && ac > 0)
        object_method(x->info, sym("channel"), reinterpret_cast<void *>(atom_getlong(av)));
}

void routing_type(t_dova_routing *x, t_symbol *s, long ac, t_atom *av)
{
    defer(x, as_method(routing_type_do), s, static_cast<short>(ac), av);
}

void routing_channel(t_dova_routing *x, t_symbol *s, long ac, t_atom *av)
{
    defer(x, as_method(routing_channel_do), s, static_cast<short>(ac), av);
}

void routing_savebang(t_dova_routing *x)
{
    // Placed at the low-priority end of the queue, so the rebuild comes after work that is already
    // waiting.
    defer_low(x, as_method(routing_rebuild), nullptr, 0, nullptr);
}

void routing_assist(t_dova_routing *, void *, long kind, long i, char *text)
{
    static const char *outlets[] = {"current type", "current channel", "available types (list)",
                                    "available channels (list)", "dumpout"};
    if (kind == 1 && i == 0)
        std::strcpy(text, "int, messages in");
    else if (kind == 2 && i >= 0 && i < 5)
        std::strcpy(text, outlets[i]);
}

// The port is stored as a number while the attribute is a symbol, so the value has to be
// translated here and cannot be read from the field directly.
t_zov_err get_port(t_dova_routing *x, t_object *, long *ac, t_atom **av)
{
    if (dova_answer_one(ac, av) != ERR_NONE)
        return ERR_FAILED;
    atom_setsym(*av, x->port >= 0 && x->port < 4 ? sym(kPortNames[x->port]) : sym(""));
    return ERR_NONE;
}

t_zov_err set_port(t_dova_routing *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1)
        return ERR_NONE;
    x->port = port_of(av);
    // The rebuild is deferred because it frees and creates host objects, which must happen on the
    // main thread whichever thread sets the attribute.
    defer(x, as_method(routing_rebuild), nullptr, 0, nullptr);
    return ERR_NONE;
}

t_zov_err set_index(t_dova_routing *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1)
        return ERR_NONE;
    const t_atom_long v = atom_getlong(av);
    x->index = v >= 1 ? std::min(v, x->listsize - 1) : 0;
    defer(x, as_method(routing_rebuild), nullptr, 0, nullptr);
    return ERR_NONE;
}

void *routing_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_dova_routing *>(object_alloc(s_routing));
    if (!x)
        return nullptr;
    // The client needs its owner before the first request, and the setters run by
    // attr_args_process may already lead to one.
    x->client.owner = &x->ob;
    // Outlets are created from right to left, so the dumpout at the far right comes first and the
    // loop counts down from 3 to 0.
    x->outlets[4] = outlet_new(x, nullptr);
    object_obex_store(x, sym("dumpout"), static_cast<t_object *>(x->outlets[4]));
    for (int i = 3; i >= 0; --i)
        x->outlets[i] = outlet_new(x, nullptr);
    // The audio outputs are the default and are set before the arguments are read, so that any
    // given port replaces them.
    x->port = 1;
    x->boxpath = sym("");
    // Counts the plain arguments in front of the first attribute. For "midi_in 1" it is 2, which
    // gives port 2 and index 1. Attributes are processed afterwards and so win over plain
    // arguments.
    const long plain = attr_args_offset(ac, av);
    if (plain > 0)
        x->port = port_of(av);
    if (plain > 1)
        x->index = atom_getlong(av + 1);
    attr_args_process(x, ac, av);
    routing_setup(x);
    return x;
}

void routing_free(t_dova_routing *x)
{
    // Set before anything else, so that routing_request creates no port observer during the steps
    // below.
    x->client.freeing = true;
    // The info object goes while the client still has its device, because its observers send their
    // release requests through that device and this object's table.
    drop_info(x);
    x->slot = kObject;
    routing_request(x, "path_set_path", "");
    routing_request(x, "obj_set_id", "0");
    routing_request(x, "obs_set_id", "0");
    // The main client's "free" has a slot of its own and follows the requests that clear its path
    // and ids.
    x->slot = kFinal;
    routing_request(x, "free", "");
    x->slot = kObject;
    // The port observer releases its ids before the device is forgotten.
    t_object *observer = nullptr;
    if (object_obex_lookup(x, sym(kPortObserverKey), &observer) == ERR_NONE && observer) {
        // Taken out of the table before it is freed, so the table holds no pointer to a freed
        // object. Its release requests still go out under the same key, which routing_request
        // passes as a constant.
        object_obex_chuck(x, sym(kPortObserverKey));
        object_free(observer);
    }
    dova_client_forget(x->client);
    if (x->saved_channels)
        object_free(x->saved_channels);
    if (x->saved_types)
        object_free(x->saved_types);
}

// Adds an attribute without a getter or setter, read straight from the field at the offset. It is
// hidden from the user but open to object_attr_getsym and object_attr_getobj, which info_new
// relies on.
void add_invisible(t_class *c, const char *name, const char *type, long offset)
{
    class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, nullptr, offset));
    class_attr_addattr_parse(c, gensym(name), "invisible", gensym("long"), 0, "1");
}

void register_info_classes()
{
    // routing_notify compares this class name to recognise its info objects, so the two spellings
    // must stay the same.
    s_info = class_new("dova.routing.deviceio.info", nullptr, as_method(info_free), sizeof(t_routing_info), nullptr,
                       0);
    class_obexoffset_set(s_info, offsetof(t_routing_info, obex));
    // The private type passes arguments on unconverted, which matches the raw number that
    // routing_type_do and routing_channel_do send.
    class_addmethod(s_info, as_method(info_type), "type", ATOM_PRIVATE, 0);
    class_addmethod(s_info, as_method(info_channel), "channel", ATOM_PRIVATE, 0);
    class_addmethod(s_info, as_method(info_sendmessage_fromobserver), "sendmessage_fromobserver", ATOM_PRIVATE, 0);
    class_addmethod(s_info, as_method(info_handlemessage_fromobserver), "handlemessage_fromobserver", ATOM_PRIVATE,
                    0);
    class_register(gensym("nobox"), s_info);

    s_observer = class_new("dova.routing.observer", nullptr, as_method(observer_release),
                           sizeof(t_routing_observer), nullptr, 0);
    // The entry point for a sub-client's replies: from here they go to the owner's
    // sendmessage_fromobserver and on to info_reply or routing_reply.
    class_addmethod(s_observer, as_method(observer_sendmessage), "api_sendmessage", ATOM_PRIVATE, 0);
    class_addattr(s_observer, attr_offset_new("uniqueid", gensym("symbol"), 0, nullptr, nullptr,
                                              offsetof(t_routing_observer, uniqueid)));
    class_attr_addattr_parse(s_observer, gensym("uniqueid"), "invisible", gensym("long"), 0, "1");
    class_register(gensym("nobox"), s_observer);
}

} // namespace

extern "C" ZOV_API void ext_main(void *)
{
    // The helper classes must exist before a routing object is created, since its setup can create
    // observers and an info object at once.
    register_info_classes();
    s_routing = class_new("dova.routing", as_method(routing_new), as_method(routing_free), sizeof(t_dova_routing),
                          nullptr, ATOM_VARARGS, 0);
    class_obexoffset_set(s_routing, offsetof(t_dova_routing, obex));
    class_addmethod(s_routing, as_method(routing_type), "type", ATOM_VARARGS, 0);
    class_addmethod(s_routing, as_method(routing_channel), "channel", ATOM_VARARGS, 0);
    class_addmethod(s_routing, as_method(routing_savebang), "savebang", ATOM_PRIVATE, 0);
    class_addmethod(s_routing, as_method(routing_sendmessage), "api_sendmessage", ATOM_PRIVATE, 0);
    class_addmethod(s_routing, as_method(routing_sendmessage_fromobserver), "sendmessage_fromobserver", ATOM_PRIVATE,
                    0);
    class_addmethod(s_routing, as_method(routing_handlemessage_fromobserver), "handlemessage_fromobserver",
                    ATOM_PRIVATE, 0);
    class_addmethod(s_routing, as_method(routing_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(s_routing, as_method(object_obex_dumpout), "dumpout", ATOM_PRIVATE, 0);
    class_addmethod(s_routing, as_method(routing_assist), "assist", ATOM_PRIVATE, 0);
    // The field at this offset is an int32_t although the attribute is a symbol, so both accessors
    // are required; default ones would treat the number as a symbol pointer.
    class_addattr(s_routing, attr_offset_new("port", gensym("symbol"), 0, as_method(get_port), as_method(set_port),
                                             offsetof(t_dova_routing, port)));
    // Reading uses the field directly, since it already has the attribute's type. Only setting
    // needs a function, to limit the value and start a rebuild.
    class_addattr(s_routing, attr_offset_new("index", gensym("long"), 0, nullptr, as_method(set_index),
                                             offsetof(t_dova_routing, index)));
    add_invisible(s_routing, "boxpath", "symbol", offsetof(t_dova_routing, boxpath));
    add_invisible(s_routing, "device", "object", offsetof(t_dova_routing, device));
    class_register(gensym("box"), s_routing);
}
