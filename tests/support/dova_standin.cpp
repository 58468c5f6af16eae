#include "support/dova_standin.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/nametab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace zov_test {
namespace {

// The t_object header has to stay first, because pointers are cast freely between the header and
// the whole struct. The long fields are the storage of the attributes that register_classes
// declares by offset.
struct standin_device {
    t_object ob;
    void *obex;
    dova_standin *owner;
    t_atom_long ready;
    t_atom_long padra_play_usage;
    t_atom_long padra_play_pad_map;
    t_atom_long padra_play_in_tune_location;
    t_atom_long padra_play_flat_zone;
    t_atom_long padra_play_slide_height;
    t_atom_long padra_play_note_colors_count;
    t_atom_long padra_play_note_colors[128];
};

// One layout serves both the buffer and the output class, which differ only in the method
// registered on them.
struct standin_part {
    t_object ob;
    dova_standin *owner;
};

// s_device also marks that the first four classes are registered. s_infoview has its own check in
// dova_infoview_bind, so either side can be used without the other.
t_class *s_device, *s_plug, *s_buffer, *s_output, *s_infoview;

struct standin_infoview {
    t_object ob;
    dova_infoview *owner;
};

// The cast drops the signature, so nothing checks that the argument types named at registration
// fit the function's real parameters; keep the two in step by hand.
template <class F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Floats keep six significant digits: 0.1234567 becomes "0.123457", and 2.0 becomes "2", the same
// text as the integer 2. Objects give their class name, which stays the same from run to run where
// an address would not.
std::string atom_text(const t_atom *a)
{
    switch (atom_gettype(a)) {
    case ATOM_LONG:
        return std::to_string(atom_getlong(a));
    case ATOM_FLOAT: {
        char b[64];
        std::snprintf(b, sizeof b, "%g", atom_getfloat(a));
        return b;
    }
    case ATOM_SYMBOL:
        return atom_getsym(a)->s_name;
    case ATOM_OBJECT: {
        auto *o = static_cast<t_object *>(atom_getobj(a));
        return o ? object_classname(o)->s_name : "<null>";
    }
    default:
        return "?";
    }
}

// Joins the parts with single spaces, so set_modulation_depth with 3 and 0.5 is kept as
// "set_modulation_depth 3 0.5".
void record(standin_device *x, t_symbol *s, long ac, t_atom *av)
{
    std::string call = s->s_name;
    for (long i = 0; i < ac; ++i)
        call += " " + atom_text(av + i);
    x->owner->calls.push_back(call);
    if (x->owner->echo)
        x->owner->echo(call);
}

// Sends the replies in script order. A client may make another request while it takes a reply; the
// results of that inner request then land in answers before the outer one. The list is a reference
// into the script, so that entry must not change while this runs.
void answer(dova_standin *x, const std::string &identity, const std::vector<dova_reply> &replies)
{
    for (const dova_reply &r : replies)
        x->answers.push_back(dova_standin_send(x, identity, r.selector, r.text));
}

// Expects the identity and selector as symbols and the text as a string object. A shorter or
// differently typed request is dropped without being recorded.
void handle_request(standin_device *x, long ac, t_atom *av)
{
    if (ac < 3 || atom_gettype(av) != ATOM_SYMBOL || atom_gettype(av + 1) != ATOM_SYMBOL)
        return;
    auto *text_object = static_cast<t_string *>(atom_getobj(av + 2));
    const std::string identity = atom_getsym(av)->s_name, selector = atom_getsym(av + 1)->s_name;
    const std::string text = text_object ? string_getptr(text_object) : "";
    // The request as it came, with the argument text in place of the string.
    std::string call = "api_handlemessage " + identity + " " + selector + " " + text;
    x->owner->calls.push_back(call);
    dova_standin *owner = x->owner;
    // The key keeps its space even when the text is empty, so such a request matches "selector "
    // here or, further down, the plain "selector".
    auto with_argument = owner->script.find(selector + " " + text);
    if (selector == "path_set_path") {
        std::string id = "1";
        // Just the text of the first scripted reply is used, as the id; its selector and further
        // replies have no effect.
        if (with_argument != owner->script.end() && !with_argument->second.empty())
            id = with_argument->second.front().text;
        owner->answers.push_back(dova_standin_send(owner, identity, "path_curr_id", id));
        return;
    }
    if (selector == "mod_set_id") {
        owner->answers.push_back(
            dova_standin_send(owner, identity, "register_timeable_error", std::to_string(owner->timeable_error)));
        return;
    }
    // An entry for the exact argument wins even when its reply list is empty, which lets a test
    // silence one argument while the plain selector still answers the others.
    if (with_argument != owner->script.end()) {
        answer(owner, identity, with_argument->second);
        return;
    }
    if (auto plain = owner->script.find(selector); plain != owner->script.end())
        answer(owner, identity, plain->second);
}

// The last parameter is the result atom that ATOM_VARARGS_RESULT methods receive; it is left
// untouched. The caller gets ERR_NONE even when the script holds no answer.
t_zov_err device_typed(standin_device *x, t_symbol *s, long ac, t_atom *av, t_atom *)
{
    if (s == gensym("api_handlemessage"))
        handle_request(x, ac, av);
    else
        record(x, s, ac, av);
    return ERR_NONE;
}

void device_varargs(standin_device *x, t_symbol *s, long ac, t_atom *av)
{
    record(x, s, ac, av);
}

// The result is a double, which the cast to method hides, so a caller has to call through a
// pointer of the matching type to read it.
double buffer_schedtime(standin_part *x)
{
    return x->owner->schedule_time;
}

// The count is an integer carried in a pointer parameter; zero or less stores nothing. Records are
// copied, so the caller may reuse its array afterwards.
void *output_write(standin_part *x, void *, void *count, t_param_automation_event *records)
{
    const auto n = reinterpret_cast<t_ptr_int>(count);
    for (t_ptr_int i = 0; i < n; ++i)
        x->owner->records.push_back(records[i]);
    return reinterpret_cast<void *>(1);
}

// The interface hands out its buffer and its output: the second and third
// parts made with it.
struct standin_plug {
    t_object ob;
    dova_standin *owner;
    // Both parts are set by dova_standin_new and freed by dova_standin_free, not by this object.
    t_object *buffer;
    t_object *output;
    t_atom_long plugcontext; // 1: a device inside the host
};

void *plug_audiobuffer(standin_plug *x)
{
    return x->buffer;
}

void *plug_output(standin_plug *x)
{
    return x->output;
}

void register_classes()
{
    if (s_device)
        return;
    s_device = class_new("zfd_device", nullptr, nullptr, sizeof(standin_device), nullptr, 0);
    // The class needs the place of the obex pointer within the struct; taking it by offsetof keeps
    // it right when fields move.
    class_obexoffset_set(s_device, offsetof(standin_device, obex));
    for (const char *name : {"api_handlemessage", "set_modulation_depth", "set_padra_play_pref_long", "miditool_out"})
        class_addmethod(s_device, as_method(device_typed), name, ATOM_VARARGS_RESULT, 0);
    // The MIDI-tool input calls these without a result atom.
    // The host learns of box selection and console reveals by these.
    for (const char *name : {"miditool_in_register", "miditool_in_deregister", "miditool_patchstate_changed",
                             "deviceselected", "revealdevice"})
        class_addmethod(s_device, as_method(device_varargs), name, ATOM_VARARGS, 0);
    // These attributes have no accessors and work directly on the struct's memory, so each field
    // must remain a t_atom_long to fit the type named here.
    t_symbol *longtype = gensym("long");
    struct {
        const char *name;
        size_t offset;
    } longs[] = {
        {"ready", offsetof(standin_device, ready)},
        {"padra_play_usage", offsetof(standin_device, padra_play_usage)},
        {"padra_play_pad_map", offsetof(standin_device, padra_play_pad_map)},
        {"padra_play_in_tune_location", offsetof(standin_device, padra_play_in_tune_location)},
        {"padra_play_flat_zone", offsetof(standin_device, padra_play_flat_zone)},
        {"padra_play_slide_height", offsetof(standin_device, padra_play_slide_height)},
    };
    for (const auto &l : longs)
        class_addattr(s_device, attr_offset_new(l.name, longtype, 0, nullptr, nullptr, static_cast<long>(l.offset)));
    // The count field tells how many of the 128 array entries are in use.
    class_addattr(s_device, attr_offset_array_new("padra_play_note_colors", longtype, 128, 0, nullptr, nullptr,
                                                  offsetof(standin_device, padra_play_note_colors_count),
                                                  offsetof(standin_device, padra_play_note_colors)));
    class_register(gensym("nobox"), s_device);

    s_plug = class_new("dovastandin_pluginterface", nullptr, nullptr, sizeof(standin_plug), nullptr, 0);
    class_addattr(s_plug, attr_offset_new("plugcontext", longtype, 0, nullptr, nullptr,
                                          offsetof(standin_plug, plugcontext)));
    class_addmethod(s_plug, as_method(plug_audiobuffer), "audiobuffer", ATOM_PRIVATE, 0);
    class_addmethod(s_plug, as_method(plug_output), "automationoutput", ATOM_PRIVATE, 0);
    class_addmethod(s_plug, as_method(plug_output), "automationoutput_audio", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), s_plug);
    s_buffer = class_new("dovastandin_audiobuffer", nullptr, nullptr, sizeof(standin_part), nullptr, 0);
    class_addmethod(s_buffer, as_method(buffer_schedtime), "server_getschedtime", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), s_buffer);
    s_output = class_new("dovastandin_parambuffer", nullptr, nullptr, sizeof(standin_part), nullptr, 0);
    class_addmethod(s_output, as_method(output_write), "write", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), s_output);
}

// The client answering to identity: the box whose box path it is, in the
// patcher or any subpatcher below it, or the object under KEY in that
// box's object's table.
t_object *client_in(t_object *patcher, const std::string &path, const std::string &key, int depth)
{
    // The top patcher has depth 0, so patchers down to depth 32 are searched and the recursion
    // ends at 33.
    if (!patcher || depth > 32)
        return nullptr;
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
        t_object *o = jbox_get_object(b);
        t_symbol *p = jbox_get_boxpath(reinterpret_cast<t_jbox *>(b));
        if (p && path == p->s_name) {
            // The first box with the path settles the search: if its table lacks the key, the
            // result is null and no further box is tried.
            if (key.empty())
                return o;
            t_object *sub = nullptr;
            object_obex_lookup(o, gensym(key.c_str()), &sub);
            return sub;
        }
        // The index carries the position from one call to the next, so an object with several
        // subpatchers has each searched before the walk moves on to the next box.
        long index = 0;
        while (t_object *inner = o ? static_cast<t_object *>(object_subpatcher(o, &index, nullptr)) : nullptr)
            if (t_object *found = client_in(inner, path, key, depth + 1))
                return found;
    }
    return nullptr;
}

// Splits at the first space only: "a::b KEY" gives the path "a::b" and the key "KEY". With no
// space the whole identity is the path and the key is empty, which selects the box's object
// itself.
t_object *client_of(dova_standin *x, const std::string &identity)
{
    const size_t space = identity.find(' ');
    return client_in(x->patcher, identity.substr(0, space),
                     space == std::string::npos ? std::string() : identity.substr(space + 1), 0);
}

void infoview_record(standin_infoview *x, const std::string &call)
{
    x->owner->calls.push_back(call);
    if (x->owner->echo)
        x->owner->echo(call);
}

// Null texts are written as empty, so title "A" with no body, no device and toplevel 1 is recorded
// as "showhelptext A||none|1".
void infoview_show(standin_infoview *x, const char *title, const char *body, t_object *device, void *toplevel)
{
    const char *device_class = device ? object_classname(device)->s_name : "none";
    infoview_record(x, std::string("showhelptext ") + (title ? title : "") + "|" + (body ? body : "") + "|" +
                           device_class + "|" + std::to_string(reinterpret_cast<t_ptr_int>(toplevel)));
}

void infoview_clear(standin_infoview *x, t_object *device)
{
    infoview_record(x, std::string("clearhelptext ") + (device ? object_classname(device)->s_name : "none"));
}

} // namespace

dova_infoview *dova_infoview_bind()
{
    if (!s_infoview) {
        s_infoview = class_new("dovastandin_infoview", nullptr, nullptr, sizeof(standin_infoview), nullptr, 0);
        class_addmethod(s_infoview, as_method(infoview_show), "showhelptext", ATOM_PRIVATE, 0);
        class_addmethod(s_infoview, as_method(infoview_clear), "clearhelptext", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), s_infoview);
    }
    auto *x = new dova_infoview;
    auto *receiver = static_cast<standin_infoview *>(object_alloc(s_infoview));
    receiver->owner = x;
    x->receiver = &receiver->ob;
    // Replaces whatever the symbol held, without keeping it for later.
    gensym("zfd_kernel")->s_thing = x->receiver;
    return x;
}

void dova_infoview_unbind(dova_infoview *x)
{
    if (!x)
        return;
    // Cleared only while it still names this receiver, so unbinding an older view leaves a newer
    // binding in place. This comes before the free so that the symbol does not point at a freed
    // object.
    if (gensym("zfd_kernel")->s_thing == x->receiver)
        gensym("zfd_kernel")->s_thing = nullptr;
    object_free(x->receiver);
    delete x;
}

dova_standin *dova_standin_new(t_object *patcher)
{
    register_classes();
    auto *x = new dova_standin;
    x->patcher = patcher;
    auto *device = static_cast<standin_device *>(object_alloc(s_device));
    // Owners are filled in before anything is stored in the patcher, because the methods follow
    // them without a null check.
    device->owner = x;
    x->device = &device->ob;
    auto *plug = static_cast<standin_plug *>(object_alloc(s_plug));
    plug->owner = x;
    plug->plugcontext = 1;
    auto *buffer = static_cast<standin_part *>(object_alloc(s_buffer));
    buffer->owner = x;
    auto *output = static_cast<standin_part *>(object_alloc(s_output));
    output->owner = x;
    plug->buffer = &buffer->ob;
    plug->output = &output->ob;
    x->pluginterface = &plug->ob;
    object_obex_storeflags(patcher, gensym("##plugdevice##"), x->device, CONTAINER_FLAG_REF);
    object_obex_storeflags(patcher, gensym("##pluginterface##"), x->pluginterface, CONTAINER_FLAG_REF);
    return x;
}

void dova_standin_free(dova_standin *x)
{
    if (!x)
        return;
    // The buffer and output are reachable only through the interface, so they are freed before it.
    // The patcher's entries then point at freed objects and must not be followed.
    auto *plug = reinterpret_cast<standin_plug *>(x->pluginterface);
    object_free(plug->buffer);
    object_free(plug->output);
    object_free(x->pluginterface);
    object_free(x->device);
    delete x;
}

// Sends no notification; a test that wants clients to react follows this with dova_standin_notify.
void dova_standin_set_ready(dova_standin *x, long ready)
{
    reinterpret_cast<standin_device *>(x->device)->ready = ready;
}

void dova_standin_notify(dova_standin *x, const char *message)
{
    object_notify(x->device, gensym(message), nullptr);
}

long dova_standin_send(dova_standin *x, const std::string &identity, const std::string &selector,
                       const std::string &text)
{
    t_object *client = client_of(x, identity);
    // The method is looked up first so that a client without it gives -2, distinct from the 0 and
    // -1 a client returns.
    if (!client || !zgetfn(client, gensym("api_sendmessage")))
        return -2;
    return static_cast<long>(reinterpret_cast<t_ptr_int>(
        object_method(client, gensym("api_sendmessage"), selector.c_str(), text.c_str())));
}

dova_standin *dova_standin_of(t_object *device)
{
    // Symbols are unique per name, so comparing pointers is enough; the check must come before the
    // cast, which is valid for this class alone.
    return device && object_classname(device) == gensym("zfd_device") ? reinterpret_cast<standin_device *>(device)->owner
                                                                      : nullptr;
}

} // namespace zov_test
