// array.tobuffer and array.frombuffer: arrays written into and read from
// the audio engine's sample buffers through the six routines it binds by
// name when it is loaded.
#include "objects/data/array/array_family.h"

#include "zov/arraybuffer.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/qelem.h"
#include "zov/systhread.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace dataobj::arrays {

namespace {

// The routines, each found once and kept for the life of the process.
struct routines {
    std::atomic<t_buffer_ref_new_fn> ref_new{nullptr};
    std::atomic<t_buffer_ref_getobject_fn> ref_getobject{nullptr};
    std::atomic<t_buffer_getframecount_fn> framecount{nullptr};
    std::atomic<t_buffer_getchannelcount_fn> channelcount{nullptr};
    std::atomic<t_buffer_locksamples_fn> lock{nullptr};
    std::atomic<t_buffer_unlocksamples_fn> unlock{nullptr};
};

// The slots are atomic because bangs on different threads may fill them at the same time. Both
// classes share this one set, and no code here clears a slot.
routines s_routines;

// The symbol's s_thing field holds the routine's address itself, so it is cast straight to the
// function type F. A null s_thing leaves the slot empty, and a later call looks again.
template <typename F>
void bind_one(std::atomic<F> &slot, const char *name)
{
    if (slot.load())
        return;
    if (void *v = gensym(name)->s_thing)
        slot.store(reinterpret_cast<F>(v));
}

// This must have returned true before a slot is loaded and called, since the code that calls
// through the slots does not test them. A repeated call looks up just the slots still empty: if
// five were found on the first bang, the second asks for the sixth alone. The error is posted on
// each failing call.
bool resolve_methods(t_object *x)
{
    routines &r = s_routines;
    bind_one(r.ref_new, "##buffer_ref_new##");
    bind_one(r.ref_getobject, "##buffer_ref_getobject##");
    bind_one(r.framecount, "##buffer_getframecount##");
    bind_one(r.channelcount, "##buffer_getchannelcount##");
    bind_one(r.lock, "##buffer_locksamples##");
    bind_one(r.unlock, "##buffer_unlocksamples##");
    if (r.ref_new && r.ref_getobject && r.framecount && r.channelcount && r.lock && r.unlock)
        return true;
    object_error(x, "can't resolve Sonra methods");
    return false;
}

// One layout serves both classes, because buffer_class takes its attribute offsets from it for
// either. The t_object header has to stay the first member, as the allocated block is used both as
// a t_object and as a t_buffer.
struct t_buffer {
    t_object ob;
    // Set once in buffer_new; it picks the texts that buffer_assist gives.
    char reading;
    t_symbol *buffername;
    t_atom_long frameoffset;
    // -1 stands for no fixed length: all of the input when writing, all frames from frameoffset on
    // when reading. 0 is a real length and moves no frames.
    t_atom_long framelength;
    t_atom_long channelstart;
    // Used when reading; -1 takes the channels from channelstart up to the last one.
    t_atom_long channelcount;
    // When reading exactly one channel, gives a flat list of floats instead of an array holding
    // one nested array.
    char flatsinglechannel;
    // When writing, makes the buffer exactly as large as the data needs, which can also shrink it.
    char resize;
    // Carries 1 or 0 after a write, or the number of channels after a read.
    void *int_outlet;
    t_qelem *deferred; // the rest of a write resized off the main thread
};

t_class *s_tobuffer, *s_frombuffer;

// A buffer reference and its object for one bang, freed when it goes.
class buffer_ref {
public:
    // Needs resolve_methods to have succeeded, since both routines are called without a test. A
    // null or zero-length name creates no reference, and get() then returns null.
    buffer_ref(t_object *owner, t_symbol *name)
    {
        if (name && *name->s_name)
            ref_ = s_routines.ref_new.load()(owner, name);
        // A reference can exist while its buffer object does not, so users test get() and not the
        // reference.
        if (ref_)
            buffer_ = s_routines.ref_getobject.load()(ref_);
    }
    ~buffer_ref()
    {
        if (ref_)
            object_free(ref_);
    }
    // A copy would free the same reference a second time in its destructor.
    buffer_ref(const buffer_ref &) = delete;
    buffer_ref &operator=(const buffer_ref &) = delete;
    t_object *get() const { return buffer_; }

private:
    t_object *ref_ = nullptr;
    t_object *buffer_ = nullptr;
};

// Symbols and objects become 0.0, so a stray element in a list of values writes a zero sample and
// keeps the positions of its neighbours.
float sample_of(const t_atom &a)
{
    return a.a_type == ATOM_LONG || a.a_type == ATOM_FLOAT ? static_cast<float>(atom_getfloat(&a)) : 0.0f;
}

// The array is borrowed from the atom: no reference is taken, so the result may be used only while
// the owning array stays locked.
t_atomarray *nested_of(const t_atom &a)
{
    t_object *o = object_of(&a);
    return kind_of(o) == kind::array ? reinterpret_cast<t_atomarray *>(o) : nullptr;
}

struct lengths {
    t_atom_long frames_needed;
    t_atom_long channels_needed;
    t_atom_long length;
    bool nested;
    bool bad;
};

// Works out the size the buffer must have to hold the input. For two nested arrays of 3 and 5
// values with frameoffset 10, channelstart 1 and framelength -1, length is 5, frames_needed is 10
// + 5 = 15 and channels_needed is 1 + 2 = 3. The caller must hold the lock on the input.
lengths get_lengths(t_buffer *x, t_atomarray *in)
{
    lengths l{0, 0, 0, false, false};
    const long n = static_cast<long>(in->ac);
    // The first element alone decides the format. After a plain first value, the whole input is
    // one channel, and nested arrays further on are written as 0.0 by sample_of.
    l.nested = n > 0 && nested_of(in->av[0]);
    if (!l.nested) {
        l.length = x->framelength >= 0 ? x->framelength : n;
        l.channels_needed = x->channelstart + 1;
    } else {
        t_atom_long longest = 0;
        for (long i = 0; i < n; ++i) {
            t_atomarray *ch = nested_of(in->av[i]);
            // Once the first element is an array, each of the others must be one too;
            // write_samples relies on this when it uses nested_of without a test.
            if (!ch) {
                l.bad = true;
                return l;
            }
            longest = ch->ac > longest ? ch->ac : longest;
        }
        l.length = x->framelength >= 0 ? x->framelength : longest;
        l.channels_needed = x->channelstart + n;
    }
    l.frames_needed = x->frameoffset + l.length;
    return l;
}

// From the locked samples on: writes, marks the buffer dirty; the result.
long write_samples(t_buffer *x, t_object *buffer, t_atomarray *in, const lengths &len)
{
    const routines &r = s_routines;
    // The size is read again here, because a resize may have changed it since the caller asked.
    const t_atom_long frames = r.framecount.load()(buffer), channels = r.channelcount.load()(buffer);
    float *block = r.lock.load()(buffer);
    if (block) {
        const t_atom_long w = x->framelength >= 0 ? x->framelength : len.length;
        // Nothing is to be written when the length is 0, so a start beyond the end is no error
        // then. A start of 0 is also exempt from both tests, which lets an empty buffer pass
        // without a message.
        if (w != 0) {
            const bool bad_offset = x->frameoffset != 0 && x->frameoffset >= frames;
            const bool bad_channel = x->channelstart != 0 && x->channelstart >= channels;
            if (bad_offset)
                object_error(&x->ob, "bad offset, buffer is too short");
            if (bad_channel)
                object_error(&x->ob, "bad channel start, buffer is too short");
            if (bad_offset || bad_channel) {
                // This early way out has to unlock as well, and it leaves before the buffer is
                // marked dirty.
                r.unlock.load()(buffer);
                return -1;
            }
        }
        // A buffer without channels has no place for any frame.
        const t_atom_long room = channels > 0 ? frames - x->frameoffset : 0;
        // Clips to the frames left after the offset: with 100 frames, offset 90 and 25 values, n
        // is 10 and the last 15 values are dropped. A negative n just makes the loops run zero
        // times.
        const t_atom_long n = w < room ? w : room;
        auto put = [&](t_atomarray *values, t_atom_long channel) {
            const t_atom_long count = n < values->ac ? n : values->ac;
            // Samples are interleaved by frame: with 2 channels, frameoffset 4, i 3 and channel 1,
            // the index is (4 + 3) * 2 + 1 = 15. An array shorter than n stops early, and the
            // frames after it are not touched here.
            for (t_atom_long i = 0; i < count; ++i)
                block[(x->frameoffset + i) * channels + channel] = sample_of(values->av[i]);
        };
        if (!len.nested) {
            put(in, x->channelstart);
        } else {
            // Nested arrays that would land past the last channel are dropped without a message.
            for (t_atom_long ch = 0; ch < in->ac && x->channelstart + ch < channels; ++ch)
                put(nested_of(in->av[ch]), x->channelstart + ch);
        }
        r.unlock.load()(buffer);
    }
    object_method_typed(buffer, gensym("dirty"), 0, nullptr, nullptr);
    return block ? 1 : 0;
}

// The first pass runs in the thread of the bang, the second, with deferred true, from the qelem.
// The second pass repeats all the lookups, so it writes what the input and the attributes hold at
// that time.
void tobuffer_write(t_buffer *x, bool deferred)
{
    if (!resolve_methods(&x->ob))
        return;
    // The inner block makes the lock and the buffer reference end before the result is sent, since
    // outlet_int runs the connected objects before it returns.
    long result = 0;
    {
        buffer_ref ref(&x->ob, x->buffername);
        t_object *buffer = ref.get();
        if (!buffer) {
            if (!deferred)
                outlet_int(x->int_outlet, 0);
            return;
        }
        const t_atom_long frames = s_routines.framecount.load()(buffer);
        const t_atom_long channels = s_routines.channelcount.load()(buffer);
        value_lock l(&x->ob);
        t_atomarray *in = l.in(0);
        if (!in)
            return;
        const lengths len = get_lengths(x, in);
        if (len.bad) {
            object_error(&x->ob, "bad format of input array, only values or arrays are permitted");
            l.release();
            outlet_int(x->int_outlet, 0);
            return;
        }
        // Any difference in size triggers a resize, not just a lack of room: a buffer of 1000
        // frames and 2 channels becomes 500 by 1 for 500 plain values at offset 0. The deferred
        // pass skips this, so it cannot queue itself again.
        if (!deferred && x->resize && (len.frames_needed != frames || len.channels_needed != channels)) {
            t_atom size[2];
            atom_setlong(size, len.frames_needed);
            atom_setlong(size + 1, len.channels_needed);
            object_method_typed(buffer, gensym("sizeinsamps"), 2, size, nullptr);
            if (!systhread_ismainthread()) {
                // The main thread finishes the write and sends its result.
                l.release();
                qelem_set(x->deferred);
                return;
            }
        }
        result = write_samples(x, buffer, in, len);
    }
    // A bad start is reported as 0, just like samples that could not be locked.
    outlet_int(x->int_outlet, result < 0 ? 0 : result);
}

void tobuffer_bang(t_buffer *x)
{
    tobuffer_write(x, false);
}

void tobuffer_deferred(t_buffer *x)
{
    tobuffer_write(x, true);
}

// An error on the way returns without sending, so the outlets stay silent. On success the channel
// count goes out before the array, which lets a receiver know the count when the array arrives.
void frombuffer_bang(t_buffer *x)
{
    if (!resolve_methods(&x->ob))
        return;
    const routines &r = s_routines;
    buffer_ref ref(&x->ob, x->buffername);
    t_object *buffer = ref.get();
    if (!buffer)
        return;
    const t_atom_long frames = r.framecount.load()(buffer), channels = r.channelcount.load()(buffer);
    t_atom_long k = 0;
    {
        value_lock l(&x->ob);
        t_atomarray *out = l.out(0);
        if (!out)
            return;
        if (x->frameoffset != 0 && x->frameoffset >= frames) {
            object_error(&x->ob, "bad frame offset");
            return;
        }
        if (x->channelstart != 0 && x->channelstart >= channels) {
            object_error(&x->ob, "bad channel start");
            return;
        }
        t_atom_long n = x->framelength >= 0 ? x->framelength : frames;
        // With 100 frames, frameoffset 90 and framelength -1, n starts as 100 and is cut to 10.
        // The channel count is cut in the same way below.
        n = n < frames - x->frameoffset ? n : frames - x->frameoffset;
        k = x->channelcount >= 0 ? x->channelcount : channels;
        k = k < channels - x->channelstart ? k : channels - x->channelstart;
        n = n < 0 ? 0 : n;
        k = k < 0 ? 0 : k;
        // The old content goes before the samples are locked, so a read of no channels, or a
        // failed lock, leaves an empty array to send.
        atomarray_dispose_nolock(out);
        float *block = k > 0 ? r.lock.load()(buffer) : nullptr;
        if (block) {
            // One scratch list is reused for each channel; it holds floats only, so there are no
            // references to look after.
            std::vector<t_atom> samples(static_cast<size_t>(n));
            for (t_atom_long i = 0; i < k; ++i) {
                for (t_atom_long j = 0; j < n; ++j)
                    atom_setfloat(&samples[static_cast<size_t>(j)],
                                  block[(x->frameoffset + j) * channels + x->channelstart + i]);
                if (k == 1 && x->flatsinglechannel) {
                    out_set(out, static_cast<long>(n), samples.data());
                    break;
                }
                t_atomarray *nested = atomarray_newflags(static_cast<long>(n), samples.data(), 3);
                if (!nested)
                    continue;
                t_atom a;
                atom_setobj(&a, nested);
                // The output takes over the new array's only reference.
                if (atomarray_realloc_nolock(out, out->ac + 1, 1, 1) == ERR_NONE)
                    out->av[out->ac - 1] = a;
                else
                    object_free(nested);
            }
            r.unlock.load()(buffer);
        }
    }
    outlet_int(x->int_outlet, k);
    arrayobj_outlet_send(&x->ob, 0);
}

// Constructor of both classes: the name the object was created under tells which one to allocate,
// and anything but array.frombuffer makes the writing object.
void *buffer_new(t_symbol *s, long ac, t_atom *av)
{
    const bool reading = s == gensym("array.frombuffer");
    auto *x = static_cast<t_buffer *>(object_alloc(reading ? s_frombuffer : s_tobuffer));
    if (!x)
        return nullptr;
    x->reading = reading;
    x->buffername = gensym("");
    x->framelength = -1;
    x->channelcount = -1;
    // Outlets are added from right to left, so making this one ahead of setup_object puts it to
    // the right of the array outlet.
    if (reading)
        x->int_outlet = intout(x);
    setup_object(&x->ob);
    if (!reading) {
        x->int_outlet = intout(x);
        x->deferred = qelem_new(x, as_method(tobuffer_deferred));
        qelem_setowner(x->deferred, &x->ob);
    }
    // A leading symbol argument names the buffer. Attributes are processed afterwards, so an
    // explicit buffername attribute wins over it.
    if (attr_args_offset(ac, av) > 0 && av[0].a_type == ATOM_SYMBOL)
        x->buffername = av[0].a_w.w_sym;
    attr_args_process(x, ac, av);
    return x;
}

// Only the writing object creates a qelem, hence the test.
void buffer_free(t_buffer *x)
{
    if (x->deferred)
        qelem_free(x->deferred);
}

void buffer_assist(t_buffer *x, void *, long io, long index, char *s)
{
    if (io == 1)
        std::snprintf(s, 512, "%s", x->reading ? "messages in" : "array, messages in");
    else if (!x->reading)
        std::snprintf(s, 512, "bang on successful buffer write");
    else
        std::snprintf(s, 512, "%s", index == 0 ? "array out" : "channel count out");
}

void add_attr(t_class *c, const char *name, t_symbol *type, long offset, const char *label, const char *order,
              const char *min)
{
    class_addattr(c, attr_offset_new(name, type, 0, nullptr, nullptr, offset));
    add_label(c, name, label);
    class_attr_addattr_parse(c, gensym(name), "order", _sym_long, 0, order);
    if (min)
        add_limits(c, name, min, nullptr);
}

// Attributes are added before finish registers the class. Both variants share the first four, and
// the order numbers continue from 5 for their own.
t_class *buffer_class(const char *name, long incount, long outcount, method bang, bool reading)
{
    t_class *c = class_new(name, as_method(buffer_new), as_method(buffer_free), sizeof(t_buffer), nullptr,
                           ATOM_VARARGS, 0);
    // array.frombuffer takes no value at all: only "bang" and attributes.
    arrayobj_setupclass(c, incount, outcount, reading ? 0x7F : 0);
    class_addmethod(c, bang, "bang", 0);
    class_addmethod(c, as_method(buffer_assist), "assist", ATOM_PRIVATE, 0);
    add_attr(c, "buffername", _sym_symbol, offsetof(t_buffer, buffername), "Buffer Name", "1", nullptr);
    add_attr(c, "frameoffset", _sym_long, offsetof(t_buffer, frameoffset), "Frame Offset into Buffer", "2", "0");
    add_attr(c, "framelength", _sym_long, offsetof(t_buffer, framelength),
             reading ? "Number of Frames to Read From Buffer" : "Number of Frames to Write To Buffer", "3", "-1");
    add_attr(c, "channelstart", _sym_long, offsetof(t_buffer, channelstart),
             reading ? "First Channel To Read From Buffer" : "First Channel in Buffer To Write", "4", "0");
    if (reading) {
        add_attr(c, "channelcount", _sym_long, offsetof(t_buffer, channelcount),
                 "Number of Channels to Read From Buffer", "5", "-1");
        add_attr(c, "flatsinglechannel", _sym_char, offsetof(t_buffer, flatsinglechannel),
                 "Flatten Single Channel Arrays", "6", nullptr);
        class_attr_addattr_parse(c, gensym("flatsinglechannel"), "style", _sym_symbol, 0, "onoff");
    } else {
        add_attr(c, "resize", _sym_char, offsetof(t_buffer, resize), "Resize Buffer To Fit Data", "5", nullptr);
        class_attr_addattr_parse(c, gensym("resize"), "style", _sym_symbol, 0, "onoff");
    }
    finish(c);
    return c;
}

}

// Has to run before an object of either class is created, because buffer_new allocates from these
// two pointers.
void buffer_init()
{
    s_tobuffer = buffer_class("array.tobuffer", 1, 0, as_method(tobuffer_bang), false);
    s_frombuffer = buffer_class("array.frombuffer", 0, 1, as_method(frombuffer_bang), true);
}

}
