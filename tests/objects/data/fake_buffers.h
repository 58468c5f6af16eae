// A stand-in for the audio engine's sample buffers: "nobox" buffers of F
// frames of C interleaved floats kept in a name table, answering
// "sizeinsamps" and "dirty", and the six routines bound to their symbols.
// Once bound, the routines stay bound for the process.
#pragma once

#include "zov/arraybuffer.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <map>
#include <string>
#include <vector>

namespace zov_test {

// The t_object has to stay the first member, because the routines below cast between t_object
// pointers and this struct. The vector is held by pointer: scoped_buffer creates it and the
// class's free method deletes it.
struct fake_buffer {
    t_object ob;
    t_atom_long frames;
    t_atom_long channels;
    std::vector<float> *samples;
    long dirty;
    // Counts only resizes that arrive as a "sizeinsamps" message, not the initial sizing by
    // scoped_buffer.
    long resizes;
    bool lock_fails;
};

// Keeps the name and not the buffer, so each lookup goes through the table again. A reference can
// therefore be made before its buffer exists and finds nothing once the buffer is gone.
struct fake_buffer_ref {
    t_object ob;
    t_symbol *name;
};

// The static inside an inline function gives one table to all source files that include this
// header. Its pointers do not own the buffers.
inline std::map<t_symbol *, fake_buffer *> &fake_buffer_table()
{
    static std::map<t_symbol *, fake_buffer *> table;
    return table;
}

// Wipes the content as well as resizing: 4 frames of 2 channels leave 8 zeros. Sample pointers
// handed out earlier may dangle afterwards.
inline void fake_buffer_resize(fake_buffer *b, t_atom_long frames, t_atom_long channels)
{
    b->frames = frames;
    b->channels = channels;
    b->samples->assign(static_cast<size_t>(frames * channels), 0.0f);
}

inline t_class *fake_buffer_class()
{
    // The static initializer runs once, so the class is registered a single time however often
    // this is called.
    static t_class *c = [] {
        t_class *k = class_new("zovtest_buffer", nullptr,
                               as_method(+[](fake_buffer *b) { delete b->samples; }), sizeof(fake_buffer), nullptr,
                               0);
        class_addmethod(k, as_method(+[](fake_buffer *b, t_symbol *, long ac, t_atom *av) {
                            // A message with any other number of arguments changes nothing and is
                            // not counted.
                            if (ac == 2) {
                                fake_buffer_resize(b, atom_getlong(av), atom_getlong(av + 1));
                                ++b->resizes;
                            }
                        }),
                        "sizeinsamps", ATOM_VARARGS, 0);
        class_addmethod(k, as_method(+[](fake_buffer *b, t_symbol *, long, t_atom *) { ++b->dirty; }), "dirty",
                        ATOM_VARARGS, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

inline t_class *fake_ref_class()
{
    static t_class *c = [] {
        t_class *k = class_new("zovtest_buffer_ref", nullptr, nullptr, sizeof(fake_buffer_ref), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Binds the six routines over the name table.
inline void fake_buffers_bind()
{
    const t_buffer_ref_new_fn ref_new = [](t_object *, t_symbol *name) -> t_object * {
        auto *r = static_cast<fake_buffer_ref *>(object_alloc(fake_ref_class()));
        r->name = name;
        return &r->ob;
    };
    const t_buffer_ref_getobject_fn getobject = [](t_object *ref) -> t_object * {
        auto it = fake_buffer_table().find(reinterpret_cast<fake_buffer_ref *>(ref)->name);
        return it == fake_buffer_table().end() ? nullptr : &it->second->ob;
    };
    const t_buffer_getframecount_fn frames = [](t_object *b) { return reinterpret_cast<fake_buffer *>(b)->frames; };
    const t_buffer_getchannelcount_fn channels = [](t_object *b) {
        return reinterpret_cast<fake_buffer *>(b)->channels;
    };
    // Sample c of frame f sits at f * channels + c behind this pointer. Setting lock_fails lets a
    // test see how its subject copes with a null lock.
    const t_buffer_locksamples_fn lock = [](t_object *b) -> float * {
        auto *f = reinterpret_cast<fake_buffer *>(b);
        return f->lock_fails ? nullptr : f->samples->data();
    };
    const t_buffer_unlocksamples_fn unlock = [](t_object *) {};
    // s_thing carries a function address here, not an object. Whoever reads it must cast it back
    // to the matching function type before the call.
    gensym("##buffer_ref_new##")->s_thing = reinterpret_cast<t_object *>(ref_new);
    gensym("##buffer_ref_getobject##")->s_thing = reinterpret_cast<t_object *>(getobject);
    gensym("##buffer_getframecount##")->s_thing = reinterpret_cast<t_object *>(frames);
    gensym("##buffer_getchannelcount##")->s_thing = reinterpret_cast<t_object *>(channels);
    gensym("##buffer_locksamples##")->s_thing = reinterpret_cast<t_object *>(lock);
    gensym("##buffer_unlocksamples##")->s_thing = reinterpret_cast<t_object *>(unlock);
}

// A buffer in the table for the scope.
class scoped_buffer {
public:
    scoped_buffer(const char *name, t_atom_long frames, t_atom_long channels) : name_(gensym(name))
    {
        b_ = static_cast<fake_buffer *>(object_alloc(fake_buffer_class()));
        // The vector must exist before the resize fills it, and the buffer enters the table only
        // when it is ready for use. A second buffer of the same name replaces the first one's
        // entry.
        b_->samples = new std::vector<float>;
        fake_buffer_resize(b_, frames, channels);
        fake_buffer_table()[name_] = b_;
    }
    ~scoped_buffer()
    {
        // The entry goes first, so that no lookup can return a buffer already freed.
        fake_buffer_table().erase(name_);
        object_free(b_);
    }
    // A copy would free the same buffer a second time.
    scoped_buffer(const scoped_buffer &) = delete;
    scoped_buffer &operator=(const scoped_buffer &) = delete;
    fake_buffer *operator->() const { return b_; }
    std::vector<float> &samples() const { return *b_->samples; }

private:
    t_symbol *name_;
    fake_buffer *b_;
};

}
