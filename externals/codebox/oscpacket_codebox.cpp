// Packets may arrive on any thread: the decoded bundle goes into the content
// dictionary under the box's lock, and the text is written from it on the
// main thread, once per run however many packets came.
#include "oscpacket_codebox.h"
#include "codebox_subclass.h"

#include "platform/memory/readable_bytes.h"

#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/json.h"
#include "zov/object.h"
#include "zov/osc.h"
#include "zov/post.h"
#include "zov/qelem.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <cstring>
#include <mutex>
#include <new>

#include <initializer_list>

namespace {

// Turns a bundle given as a length and a memory address into the JSON text of a code box. A packet
// is checked, decoded into a dictionary of its own and copied to the content, and then the refresh
// element is set. The element's callback writes the content out as JSON and sends it to the box as
// setcode. Clearing takes the same route with an emptied dictionary.
struct t_oscpacket_codebox {
    t_codebox cb;
    char caption[k_codebox_caption_bytes];
    t_qelem *refresh;
    // Guards content. It is a pointer because the struct comes from the object system without a
    // C++ constructor call, so the mutex is made in oscpacket_new and deleted in oscpacket_free.
    std::mutex *lock;
    t_dictionary *content;
};

t_class *s_class = nullptr;

template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

void oscpacket_refresh(t_oscpacket_codebox *x)
{
    t_jsonwriter *writer = jsonwriter_new();
    if (!writer)
        return;
    x->cb.updating = 1;
    {
        // Held only while content is read. The text is set after the release, so a packet arriving
        // on another thread does not wait for the box to take its new text.
        std::lock_guard<std::mutex> hold(*x->lock);
        jsonwriter_writedictionary(writer, x->content);
    }
    t_handle output = nullptr;
    jsonwriter_getoutput(writer, &output);
    t_string *s = string_new(output && *output ? *output : "");
    object_method(x, gensym("setcode"), s);
    object_free(s);
    object_free(writer);
    x->cb.updating = 0;
    jbox_redraw(&x->cb.box);
}

void oscpacket_fullpacket(t_oscpacket_codebox *x, t_atom_long length, t_atom_long address)
{
    const auto *bytes = reinterpret_cast<const char *>(address);
    // 16 bytes is the shortest OSC bundle: 8 for "#bundle" with its closing zero and 8 for the
    // time tag. A refresh element exists only if lock and content do too, so this test also covers
    // their use below.
    if (length < 16 || !bytes || !x->refresh)
        return;
    // The address is a number a message box can hold.
    if (!zov_platform::bytes_readable(bytes, static_cast<size_t>(length))) {
        object_error(reinterpret_cast<t_object *>(x), "FullPacket %lld %lld: no packet at that address",
                     static_cast<long long>(length), static_cast<long long>(address));
        return;
    }
    if (std::memcmp(bytes, "#bundle", 8) != 0)
        return;
    t_dictionary *decoded = dictionary_new();
    if (!decoded)
        return;
    // Decoding is done before the lock is taken, which keeps the locked part down to a copy. A
    // packet that fails to decode empties the content, so the box does not go on showing the
    // previous one.
    const bool failed = osc_util_OSCBundleToDictionary(static_cast<long>(length), bytes, decoded) != 0;
    {
        std::lock_guard<std::mutex> hold(*x->lock);
        if (failed)
            dictionary_clear(x->content);
        else
            dictionary_clone_to_existing(decoded, x->content);
    }
    qelem_set(x->refresh);
    object_free(decoded);
}

void oscpacket_clear(t_oscpacket_codebox *x)
{
    {
        std::lock_guard<std::mutex> hold(*x->lock);
        dictionary_clear(x->content);
    }
    if (x->refresh)
        qelem_set(x->refresh);
}

t_symbol *oscpacket_getcaption(t_oscpacket_codebox *x)
{
    return codebox_caption(x->caption, "oscpacket.codebox", nullptr, 0);
}

void *oscpacket_new(t_symbol *s, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (d && !dictionary_hasentry(d, gensym("code")))
        dictionary_appendstring(d, gensym("code"), "{\n\n}");
    auto *x = reinterpret_cast<t_oscpacket_codebox *>(codebox_subclass_construct(s_class, s, argc, argv));
    if (!x)
        return nullptr;
    x->caption[0] = 0;
    codebox_default_syntax(&x->cb, d, ".json");
    // Its text is what it was given: not embedded unless the box says so.
    if (!d || !dictionary_hasentry(d, gensym("embed")))
        x->cb.embed = 0;
    for (const char *own : {"embed", "editlocked"}) {
        codebox_attr_save(&x->cb.box.b_ob, own, true);
        codebox_attr_visible(&x->cb.box.b_ob, own, true);
    }
    x->lock = new (std::nothrow) std::mutex;
    x->content = dictionary_new();
    // Made last and only with both parts present, because its callback uses lock and content
    // without testing them.
    x->refresh = x->lock && x->content ? qelem_new(x, as_method(oscpacket_refresh)) : nullptr;
    return x;
}

void oscpacket_free(t_oscpacket_codebox *x)
{
    // The element goes first: its callback would otherwise still be able to run on a deleted lock
    // and a freed dictionary.
    if (x->refresh)
        qelem_free(x->refresh);
    x->refresh = nullptr;
    if (x->content)
        object_free(x->content);
    x->content = nullptr;
    delete x->lock;
    x->lock = nullptr;
}

}

void oscpacket_codebox_initclass()
{
    if (s_class)
        return;
    t_class *c = codebox_subclass_new("oscpacket.codebox", as_method(oscpacket_new), as_method(oscpacket_free),
                                      sizeof(t_oscpacket_codebox));
    if (!c)
        return;
    class_addmethod(c, as_method(oscpacket_fullpacket), "FullPacket", ATOM_LONG, ATOM_LONG, 0);
    class_addmethod(c, as_method(oscpacket_clear), "clear", 0);
    class_addmethod(c, as_method(oscpacket_getcaption), "getcaption", 0);
    s_class = c;
    class_register(gensym("box"), c);
}
