/*
 * Provides a scriptable image class whose instances each hold one 32-bit ARGB buffer. Script
 * messages arrive as lists of atoms; each handler reads its arguments with defaults, locks the
 * buffer through pixel_lock and passes a plain view of it to the pixel routines. Width, height and
 * surface form the state the handlers share: operations that change the size either rebuild a
 * black buffer or make a second surface and hand it over through take_surface. Other images,
 * drawings and matrices are copied in, so the buffer stays the object's own. sketch_image_init has
 * to run before an instance can be made.
 */
#include "graphics/scripted/sketch_image.h"

#include "core/object/messages/dispatch.h"
#include "core/path/files/locatefile.h"
#include "graphics/draw/draw_records.h"
#include "graphics/scripted/matrix_exchange.h"
#include "graphics/scripted/pixel_lock.h"
#include "graphics/scripted/sketch_pixels.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/bitwrap.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <vector>

// The resampler is the application library's: programs without it (the
// drawing library's own tests) find no resampler, and "scale" fails there.
#pragma weak bitwrap_interp
#pragma weak bitwrap_filter_default

namespace {

using namespace zov_scripted;

// Null until sketch_image_init has finished; it serves both as the guard against registering twice
// and as the class that sketch_image_new allocates from.
t_class *s_class = nullptr;

// Equal text gives the same symbol pointer, which is why class names and matrix types below are
// compared with == and not by their characters.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// The parameter doubles as the output slot: the value passed in is what comes back unless the call
// writes an argument over it. arg_float and arg_sym work the same way.
t_atom_long arg_long(long i, long ac, t_atom *av, t_atom_long fallback)
{
    atom_arg_getlong(&fallback, i, ac, av);
    return fallback;
}

float arg_float(long i, long ac, t_atom *av, float fallback)
{
    atom_arg_getfloat(&fallback, i, ac, av);
    return fallback;
}

t_symbol *arg_sym(long i, long ac, t_atom *av, const char *fallback)
{
    t_symbol *s = gensym(fallback);
    atom_arg_getsym(&s, i, ac, av);
    return s;
}

// The view owns nothing and points straight into the locked pixels, so it must not be used after
// its lock has gone.
pixels view_of(const pixel_lock &lock)
{
    return {lock.row(0), lock.width(), lock.height(), lock.stride()};
}

// A new opaque black buffer, or null after posting the failure.
t_jsurface *new_buffer(t_atom_long width, t_atom_long height)
{
    t_jsurface *s = nullptr;
    // The range is checked before the casts: with a 64-bit t_atom_long, a width of 4294967297
    // would otherwise turn into 1 and quietly give a tiny image.
    if (width <= INT_MAX && height <= INT_MAX)
        s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, static_cast<int>(width),
                                           static_cast<int>(height));
    if (!s) {
        object_error(nullptr, "sketch_image: could not create image");
        return nullptr;
    }
    pixel_lock lock(s, false);
    if (lock.ok())
        fill_word(view_of(lock), 0xff000000u);
    return s;
}

// Takes ownership of s and gives up the old surface, so the caller must not destroy s afterwards,
// and no lock on the old surface may still be open. The size is read back from the surface to keep
// the three fields in step; with a null s the former width and height stay.
void take_surface(t_sketch_image *x, t_jsurface *s)
{
    jgraphics_surface_destroy(x->surface);
    x->surface = s;
    if (s) {
        x->width = jgraphics_image_surface_get_width(s);
        x->height = jgraphics_image_surface_get_height(s);
    }
}

// Discards the picture and makes a black one of the current width and height, so callers set those
// two first. When no buffer can be made, surface is null while the fields still hold the requested
// size.
void rebuild(t_sketch_image *x)
{
    jgraphics_surface_destroy(x->surface);
    x->surface = new_buffer(x->width, x->height);
}

// Images read from files that are not four bytes a pixel (JPEG) are turned
// into ARGB, so that every operation can work on them.
void make_argb(t_jsurface *s)
{
    if (s->image.getFormat() != juce::Image::ARGB)
        s->image = s->image.convertedToFormat(juce::Image::ARGB);
}

t_zov_err read_file(t_sketch_image *x, t_symbol *name)
{
    char found[MAX_PATH_CHARS];
    // The search gets a writable local copy, because a symbol's text is shared by all users of
    // that symbol. strncpy adds no terminator to a name that fills the buffer, hence the next
    // line.
    std::strncpy(found, name->s_name, sizeof found - 1);
    found[sizeof found - 1] = 0;
    short path = 0;
    uint32_t type = 0;
    if (locatefile_extended(found, &path, &type, nullptr, 0)) {
        object_error(nullptr, "sketch_image: can't find file %s", name->s_name);
        return ERR_FAILED;
    }
    t_jsurface *s = jgraphics_image_surface_create_from_file(found, path);
    if (!s)
        return ERR_FAILED;
    make_argb(s);
    // The only step that changes the object, and it comes last: a name that isn't found or a file
    // that can't be loaded leaves the present picture and size as they were.
    take_surface(x, s);
    return ERR_NONE;
}

void copy_surface(t_sketch_image *x, t_jsurface *other)
{
    pixel_lock from(other, true);
    if (!from.ok())
        return;
    x->width = from.width();
    x->height = from.height();
    rebuild(x);
    pixel_lock to(x->surface, false);
    if (!to.ok())
        return;
    // Copied row by row because the two buffers may have different strides; only the width x 4
    // bytes of real pixels are moved, not the padding.
    for (int y = 0; y < from.height(); ++y)
        std::memcpy(to.row(y), from.row(y), static_cast<size_t>(from.width()) * 4);
}

// The surface stays the property of the object that answered. It is borrowed for the operation at
// hand and not destroyed here.
t_jsurface *ask_surface(t_object *o, const char *message)
{
    return static_cast<t_jsurface *>(object_method(o, S(message)));
}

// A source of the copy and blend messages: another sketch image or a
// "sketch" rendering (twice the size when it smooths).
struct source {
    t_jsurface *surface = nullptr;
    source_kind kind = source_kind::image;
};

source source_of(const t_atom *a)
{
    source src;
    // An atom that isn't an object, or an object of some other class, leaves surface null; callers
    // test that field to learn whether there is a source at all.
    t_object *o = atom_gettype(a) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(a)) : nullptr;
    if (!o)
        return src;
    t_symbol *c = object_classname(o);
    if (c == S("sketch_image")) {
        // The cast is valid only because the class name has just been matched. The buffer is read
        // directly, without sending a message.
        src.surface = reinterpret_cast<t_sketch_image *>(o)->surface;
    } else if (c == S("sketch")) {
        src.surface = ask_surface(o, "getsurface");
        src.kind = object_attr_getlong(o, S("fsaa")) ? source_kind::rendering2x : source_kind::rendering;
    }
    return src;
}

// The source's pixels for one operation: locked, or copied first when the
// source is the image itself (so a copy onto itself does not smear).
class source_pixels {
public:
    // For a foreign source, lock_ holds the surface for the life of this object and view_ points
    // into it. For the image itself, lock_ gets null and the pixels go into copy_ under a short
    // read lock, which ends with the constructor so that the caller can then lock the same surface
    // for writing.
    source_pixels(t_jsurface *src, t_jsurface *own) : lock_(src == own ? nullptr : src, true)
    {
        if (src != own) {
            ok_ = lock_.ok();
            if (ok_)
                view_ = view_of(lock_);
            return;
        }
        pixel_lock self(own, true);
        if (!self.ok())
            return;
        const int w = self.width();
        copy_.resize(static_cast<size_t>(w) * self.height());
        for (int y = 0; y < self.height(); ++y)
            std::memcpy(&copy_[static_cast<size_t>(y) * w], self.row(y), static_cast<size_t>(w) * 4);
        // The copy is packed without padding, so its stride is exactly w x 4 bytes, whatever the
        // surface's own stride is.
        view_ = {reinterpret_cast<unsigned char *>(copy_.data()), w, self.height(), static_cast<std::ptrdiff_t>(w) * 4};
        ok_ = true;
    }
    bool ok() const { return ok_; }
    const pixels &view() const { return view_; }

private:
    pixel_lock lock_;
    std::vector<uint32_t> copy_;
    pixels view_{nullptr, 0, 0, 0};
    bool ok_ = false;
};

t_zov_err copy_pixels(t_sketch_image *x, const source &src, region r, copy_mode mode, float alpha)
{
    // Must come before the write lock: when source and destination are the same surface, the
    // private copy has to be finished and its read lock released first.
    source_pixels from(src.surface, x->surface);
    pixel_lock to(x->surface, false);
    if (!from.ok() || !to.ok())
        return ERR_FAILED;
    const pixels &s = from.view();
    const bool halved = src.kind == source_kind::rendering2x;
    // Regions count finished pixels, not buffer pixels. A smoothed rendering held at 640 x 480 is
    // clipped as 320 x 240, and copy_region averages each 2 x 2 block into one pixel.
    clipped c = clip_region(r, halved ? s.width / 2 : s.width, halved ? s.height / 2 : s.height, to.width(),
                            to.height());
    // clip_region returns all zeros when nothing overlaps, so testing the width is enough. An
    // empty overlap counts as success.
    if (c.width > 0)
        copy_region(s, src.kind, view_of(to), c, mode, alpha);
    return ERR_NONE;
}

void from_object(t_sketch_image *x, t_object *o)
{
    if (o) {
        t_symbol *c = object_classname(o);
        if (c == S("sketch_image")) {
            copy_surface(x, reinterpret_cast<t_sketch_image *>(o)->surface);
        } else if (c == S("mgraphics") || c == S("mgraphics_pattern")) {
            copy_surface(x, ask_surface(o, "get_surface_private"));
        } else if (c == S("sketch")) {
            source src;
            src.surface = ask_surface(o, "getsurface");
            src.kind = object_attr_getlong(o, S("fsaa")) ? source_kind::rendering2x : source_kind::rendering;
            if (src.surface) {
                const bool halved = src.kind == source_kind::rendering2x;
                // The image takes the finished size of the drawing, half the buffer on each axis
                // when it is smoothed; this has to be set before rebuild makes the destination.
                x->width = jgraphics_image_surface_get_width(src.surface) / (halved ? 2 : 1);
                x->height = jgraphics_image_surface_get_height(src.surface) / (halved ? 2 : 1);
                rebuild(x);
                // Six zeros mean the whole source at the top left corner. Plain mode keeps the
                // rendering's own alpha, where copy mode would write one constant alpha over it.
                copy_pixels(x, src, {0, 0, 0, 0, 0, 0}, copy_mode::plain, 1);
            }
        }
    }
    // Reached without a surface for a null object, an unsupported class or a failed copy; the
    // script then gets a black image instead of one without a buffer.
    if (!x->surface)
        rebuild(x);
}

void *sketch_image_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_sketch_image *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->width = 32;
    x->height = 32;
    // Has to be null before any helper runs, since rebuild and take_surface both hand the old
    // pointer to jgraphics_surface_destroy.
    x->surface = nullptr;
    if (ac <= 0 || !av) {
        rebuild(x);
        return x;
    }
    const t_atom *first = nullptr;
    long next = 0;
    // A leading object or symbol names the source, and the size numbers then start one place
    // later.
    if (atom_gettype(av) == ATOM_OBJECT || atom_gettype(av) == ATOM_SYMBOL) {
        first = av;
        next = 1;
    }
    if (!first || ac > 1) {
        t_atom_long w = arg_long(next, ac, av, x->width);
        // A missing height takes the width: a single argument of 64 gives 64 x 64. Anything below
        // 2 ends up as 1.
        t_atom_long h = arg_long(next + 1, ac, av, w);
        x->width = w < 2 ? 1 : w;
        x->height = h < 2 ? 1 : h;
    }
    // A size given next to a source is only a fallback here: a successful copy or read replaces it
    // with the source's own size.
    if (first && atom_gettype(first) == ATOM_OBJECT)
        from_object(x, static_cast<t_object *>(atom_getobj(first)));
    else if (first)
        read_file(x, atom_getsym(first));
    else
        rebuild(x);
    return x;
}

void sketch_image_free(t_sketch_image *x)
{
    jgraphics_surface_destroy(x->surface);
    x->surface = nullptr;
}

t_zov_err sketch_read(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    return read_file(x, atom_getsym(av));
}

t_zov_err sketch_setpixel(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    const t_atom_long px = arg_long(0, ac, av, 0), py = arg_long(1, ac, av, 0);
    pixel_lock lock(x->surface, false);
    // The bounds are tested on the full t_atom_long values, before the row number is narrowed to
    // int.
    if (!lock.ok() || px < 0 || py < 0 || px >= lock.width() || py >= lock.height())
        return ERR_FAILED;
    unsigned char *p = lock.row(static_cast<int>(py)) + 4 * px;
    // Bytes lie in memory as blue, green, red, alpha, while the arguments come as red, green,
    // blue, alpha. The colours are stored as given, not multiplied by alpha; float_to_byte clamps
    // and cuts off, so 0.5 becomes 127.
    p[2] = static_cast<unsigned char>(float_to_byte(arg_float(2, ac, av, 0)));
    p[1] = static_cast<unsigned char>(float_to_byte(arg_float(3, ac, av, 0)));
    p[0] = static_cast<unsigned char>(float_to_byte(arg_float(4, ac, av, 0)));
    p[3] = static_cast<unsigned char>(float_to_byte(arg_float(5, ac, av, 1)));
    return ERR_NONE;
}

t_zov_err sketch_getpixel(t_sketch_image *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    const t_atom_long px = arg_long(0, ac, av, 0), py = arg_long(1, ac, av, 0);
    // This is also the answer for a position outside the image or a failed lock: opaque black,
    // with no error returned.
    float rgba[4] = {0, 0, 0, 1};
    {
        pixel_lock lock(x->surface, true);
        if (lock.ok() && px >= 0 && py >= 0 && px < lock.width() && py < lock.height()) {
            const unsigned char *p = lock.row(static_cast<int>(py)) + 4 * px;
            // Maps red, green, blue, alpha to their byte positions in the pixel.
            const int order[4] = {2, 1, 0, 3};
            for (int i = 0; i < 4; ++i)
                rgba[i] = static_cast<float>(p[order[i]]) / 255.0f;
        }
    }
    t_atom list[4];
    for (int i = 0; i < 4; ++i)
        atom_setfloat(list + i, rgba[i]);
    atom_setobj(rv, atomarray_new(4, list));
    return ERR_NONE;
}

t_zov_err sketch_clear(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    pixel_lock lock(x->surface, false);
    if (!lock.ok())
        return ERR_FAILED;
    // Packs the arguments as alpha, red, green, blue from the top byte down. Red alone (1 0 0,
    // alpha left at 1) gives 0xffff0000.
    const uint32_t word = static_cast<uint32_t>(float_to_byte(arg_float(3, ac, av, 1))) << 24 |
                          static_cast<uint32_t>(float_to_byte(arg_float(0, ac, av, 0))) << 16 |
                          static_cast<uint32_t>(float_to_byte(arg_float(1, ac, av, 0))) << 8 |
                          static_cast<uint32_t>(float_to_byte(arg_float(2, ac, av, 0)));
    fill_word(view_of(lock), word);
    return ERR_NONE;
}

t_zov_err sketch_clearchannel(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    // Without a name the red channel is meant; a name channel_byte doesn't know gives -1, and the
    // message fails without touching a pixel.
    const int channel = channel_byte(arg_sym(0, ac, av, "red")->s_name);
    pixel_lock lock(x->surface, false);
    if (channel < 0 || !lock.ok())
        return ERR_FAILED;
    fill_channel(view_of(lock), channel, static_cast<unsigned char>(float_to_byte(arg_float(1, ac, av, 1))));
    return ERR_NONE;
}

t_zov_err sketch_alphachroma(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    pixel_lock lock(x->surface, false);
    if (!lock.ok())
        return ERR_FAILED;
    // Filled by position, so the argument order is the order in which chroma_key declares its
    // fields. Missing values are 0, except the last, which is 1.
    chroma_key key{arg_float(0, ac, av, 0), arg_float(1, ac, av, 0), arg_float(2, ac, av, 0),
                   arg_float(3, ac, av, 0), arg_float(4, ac, av, 0), arg_float(5, ac, av, 0),
                   arg_float(6, ac, av, 1)};
    alphachroma(view_of(lock), key);
    return ERR_NONE;
}

region region_from(long first, long ac, t_atom *av)
{
    // Missing numbers read as 0, and clip_region takes a width or height below 1 as that of the
    // whole source, so a source without a region is copied entire.
    return {arg_long(first, ac, av, 0),     arg_long(first + 1, ac, av, 0), arg_long(first + 2, ac, av, 0),
            arg_long(first + 3, ac, av, 0), arg_long(first + 4, ac, av, 0), arg_long(first + 5, ac, av, 0)};
}

t_zov_err sketch_copypixels(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    source src = ac > 0 ? source_of(av) : source{};
    // No usable source means nothing to do and still reports success, whereas channel_message
    // returns a failure in the same case.
    if (!src.surface)
        return ERR_NONE;
    return copy_pixels(x, src, region_from(1, ac, av), copy_mode::copy, 1);
}

t_zov_err sketch_blendpixels(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    source src = ac > 0 ? source_of(av) : source{};
    if (!src.surface)
        return ERR_NONE;
    // The opacity sits between source and region, which is why the region starts at argument 2
    // here and at 1 in sketch_copypixels.
    return copy_pixels(x, src, region_from(2, ac, av), copy_mode::blend, arg_float(1, ac, av, 1));
}

t_zov_err channel_message(t_sketch_image *x, long ac, t_atom *av, bool blend)
{
    source src = ac > 0 ? source_of(av) : source{};
    // Copying takes source, from, to, invert; blending puts an opacity after the source, which
    // moves the rest along by one.
    const long first = blend ? 2 : 1;
    const int from_channel = channel_byte(arg_sym(first, ac, av, "red")->s_name);
    const int to_channel = channel_byte(arg_sym(first + 1, ac, av, "red")->s_name);
    if (!src.surface || from_channel < 0 || to_channel < 0)
        return ERR_FAILED;
    source_pixels from(src.surface, x->surface);
    pixel_lock to(x->surface, false);
    if (!from.ok() || !to.ok())
        return ERR_FAILED;
    copy_channel(from.view(), from_channel, view_of(to), to_channel, arg_long(first + 2, ac, av, 0) != 0, blend,
                 blend ? arg_float(1, ac, av, 1) : 1);
    return ERR_NONE;
}

t_zov_err sketch_copychannel(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    return channel_message(x, ac, av, false);
}

t_zov_err sketch_blendchannel(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    return channel_message(x, ac, av, true);
}

t_zov_err sketch_flip(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    pixel_lock lock(x->surface, false);
    if (!lock.ok())
        return ERR_FAILED;
    // Both axes default to on, so a bare "flip" turns the picture by 180 degrees.
    flip(view_of(lock), arg_long(0, ac, av, 1) != 0, arg_long(1, ac, av, 1) != 0);
    return ERR_NONE;
}

t_zov_err sketch_adjustchannel(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    const int channel = channel_byte(arg_sym(0, ac, av, "red")->s_name);
    pixel_lock lock(x->surface, false);
    if (channel < 0 || !lock.ok())
        return ERR_FAILED;
    // Scale defaults to 1 and offset to 0, which changes nothing. With 0.5 and 0.25 a byte of 200
    // becomes 100 + 63 = 163; results are clamped to 0..255.
    adjust_channel(view_of(lock), channel, arg_float(1, ac, av, 1), arg_float(2, ac, av, 0));
    return ERR_NONE;
}

t_zov_err sketch_swapxy(t_sketch_image *x, t_symbol *, long, t_atom *)
{
    t_jsurface *swapped = nullptr;
    {
        pixel_lock from(x->surface, true);
        if (!from.ok())
            return ERR_FAILED;
        // Height and width trade places, and the loop mirrors the picture along its main diagonal,
        // which is not a rotation: in a 3 x 2 image the pixel at (2, 0) lands at (0, 2) of a 2 x 3
        // one.
        swapped = new_buffer(from.height(), from.width());
        pixel_lock to(swapped, false);
        if (!to.ok()) {
            jgraphics_surface_destroy(swapped);
            return ERR_FAILED;
        }
        for (int y = 0; y < from.height(); ++y)
            for (int px = 0; px < from.width(); ++px)
                to.words(px)[y] = from.words(y)[px];
    }
    // Outside the block on purpose: the read lock on the old surface must have ended before
    // take_surface destroys it.
    take_surface(x, swapped);
    return ERR_NONE;
}

t_zov_err sketch_scale(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    // The two resampler functions are weak symbols, so their addresses are null in a program that
    // doesn't link them; calling them untested would crash there.
    if (ac < 1 || !av || !x->surface || !bitwrap_interp || !bitwrap_filter_default)
        return ERR_FAILED;
    // A missing number keeps the present size of that axis, unlike creation, where the height
    // follows the width. Both are raised to at least 4 below.
    t_atom_long w = arg_long(0, ac, av, x->width);
    t_atom_long h = arg_long(1, ac, av, x->height);
    w = w < 5 ? 4 : w;
    h = h < 5 ? 4 : h;
    t_jsurface *scaled = new_buffer(w, h);
    if (!scaled)
        return ERR_FAILED;
    {
        pixel_lock from(x->surface, true);
        pixel_lock to(scaled, false);
        if (!from.ok() || !to.ok()) {
            jgraphics_surface_destroy(scaled);
            return ERR_FAILED;
        }
        pixels s = view_of(from), d = view_of(to);
        // The wraps only point at the locked pixels, so both locks must last through the
        // interpolation and end before take_surface replaces the old buffer.
        t_bitwrap src{s.data, s.width, s.height, static_cast<int32_t>(s.stride), 4, 8};
        t_bitwrap dst{d.data, d.width, d.height, static_cast<int32_t>(d.stride), 4, 8};
        bitwrap_interp(&src, &dst, bitwrap_filter_default(&src, &dst), 0);
    }
    take_surface(x, scaled);
    return ERR_NONE;
}

t_zov_err sketch_fromnamedmatrix(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    t_object *m = ac > 0 ? matrix_find(atom_getsym(av)) : nullptr;
    if (!m)
        return ERR_FAILED;
    // Taken before the layout and the data pointer are read, and held to the end of the function,
    // through the early returns too.
    matrix_lock held(m);
    matrix_info info{};
    matrix_getinfo(m, &info);
    const unsigned char *data = matrix_getdata(m);
    // Everything about the matrix is checked before rebuild, so an unsuitable one leaves the
    // picture alone.
    if (!data || info.type != S("char") || info.planecount != 4 || info.dim[0] < 1 || info.dim[1] < 1)
        return ERR_FAILED;
    x->width = info.dim[0];
    x->height = info.dim[1];
    rebuild(x);
    pixel_lock lock(x->surface, false);
    if (!lock.ok())
        return ERR_FAILED;
    for (int y = 0; y < lock.height(); ++y) {
        // Rows are found by the matrix's own stride, which may be larger than width x 4. Cells run
        // alpha, red, green, blue, the reverse of the image's byte order.
        const unsigned char *cell = data + y * info.dimstride[1];
        unsigned char *p = lock.row(y);
        for (int px = 0; px < lock.width(); ++px, cell += 4, p += 4) {
            p[3] = cell[0];
            p[2] = cell[1];
            p[1] = cell[2];
            p[0] = cell[3];
        }
    }
    // The planes are taken as straight colour, while the image keeps colour multiplied by alpha:
    // red 200 at alpha 128 is stored as (200 x 128 + 127) >> 8 = 100.
    premultiply(view_of(lock));
    return ERR_NONE;
}

t_zov_err sketch_tonamedmatrix(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    t_object *m = ac > 0 ? matrix_find(atom_getsym(av)) : nullptr;
    if (!m || !x->surface)
        return ERR_FAILED;
    matrix_info info{};
    matrix_getinfo(m, &info);
    info.dimcount = 2;
    info.dim[0] = x->width;
    info.dim[1] = x->height;
    info.type = S("char");
    matrix_setinfo(m, &info);
    matrix_lock held(m);
    // Read again because the matrix need not have accepted the requested size and type. The plane
    // count was not changed by the request, so a matrix without four planes is turned down below.
    matrix_getinfo(m, &info);
    unsigned char *data = matrix_getdata(m);
    if (!data || info.type != S("char") || info.planecount != 4)
        return ERR_FAILED;
    pixel_lock lock(x->surface, true);
    if (!lock.ok())
        return ERR_FAILED;
    // Only the cells the matrix says it has are written.
    const t_atom_long rows = std::min<t_atom_long>(lock.height(), info.dim[1]);
    const t_atom_long columns = std::min<t_atom_long>(lock.width(), info.dim[0]);
    for (t_atom_long y = 0; y < rows; ++y) {
        unsigned char *cell = data + y * info.dimstride[1];
        const unsigned char *p = lock.row(static_cast<int>(y));
        for (t_atom_long px = 0; px < columns; ++px, cell += 4, p += 4) {
            unsigned char straight[4];
            // The result goes to a local array because the image is locked for reading only. Red
            // 100 at alpha 128 comes out as (512 x 100) >> 8 = 200.
            unpremultiply_pixel(p, straight);
            cell[0] = straight[3];
            cell[1] = straight[2];
            cell[2] = straight[1];
            cell[3] = straight[0];
        }
    }
    return ERR_NONE;
}

t_zov_err sketch_premultiply(t_sketch_image *x, t_symbol *, long, t_atom *)
{
    pixel_lock lock(x->surface, false);
    if (!lock.ok())
        return ERR_FAILED;
    // Not repeatable without loss: each call multiplies again, so 200 at alpha 128 becomes 100,
    // then 50. Opaque pixels stay unchanged.
    premultiply(view_of(lock));
    return ERR_NONE;
}

t_zov_err sketch_unpremultiply(t_sketch_image *x, t_symbol *, long, t_atom *)
{
    pixel_lock lock(x->surface, false);
    if (!lock.ok())
        return ERR_FAILED;
    // Can't fully restore what premultiply rounded away: 200 at alpha 1 is stored as 1 and comes
    // back as 255. Pixels with alpha 0 keep their colour bytes.
    unpremultiply(view_of(lock));
    return ERR_NONE;
}

t_jsurface *sketch_getsurface(t_sketch_image *x)
{
    // The image remains the owner. The pointer goes stale as soon as a read, a scale, a swapxy, a
    // matrix import or a new size replaces the buffer.
    return x->surface;
}

t_zov_err size_get(t_sketch_image *x, void *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc_array(2, ac, av, &alloc))
        return ERR_NO_MEMORY;
    atom_setlong(*av, x->width);
    atom_setlong(*av + 1, x->height);
    *ac = 2;
    return ERR_NONE;
}

// Sizes below 1 give 1, as creation does.
t_zov_err size_set(t_sketch_image *x, void *, long ac, t_atom *av)
{
    // An empty list is ignored without an error, and the picture is kept.
    if (ac < 1 || !av)
        return ERR_NONE;
    const t_atom_long w = atom_getlong(av);
    const t_atom_long h = ac > 1 ? atom_getlong(av + 1) : w;
    x->width = w < 1 ? 1 : w;
    x->height = h < 1 ? 1 : h;
    // Setting the size does not scale: the picture is lost and a black one takes its place, even
    // when the numbers are the same as before.
    rebuild(x);
    return ERR_NONE;
}

}

extern "C" {

void sketch_image_init(void)
{
    if (s_class)
        return;
    t_class *c = class_new("sketch_image", fn_cast<method>(sketch_image_new), fn_cast<method>(sketch_image_free),
                           sizeof(t_sketch_image), nullptr, ATOM_VARARGS, 0);
    class_obexoffset_set(c, offsetof(t_sketch_image, obex));
    const struct {
        const char *name;
        method m;
    } messages[] = {
        {"read", fn_cast<method>(sketch_read)},
        {"setpixel", fn_cast<method>(sketch_setpixel)},
        {"clear", fn_cast<method>(sketch_clear)},
        {"clearchannel", fn_cast<method>(sketch_clearchannel)},
        {"alphachroma", fn_cast<method>(sketch_alphachroma)},
        {"copypixels", fn_cast<method>(sketch_copypixels)},
        {"blendpixels", fn_cast<method>(sketch_blendpixels)},
        {"copychannel", fn_cast<method>(sketch_copychannel)},
        {"blendchannel", fn_cast<method>(sketch_blendchannel)},
        {"flip", fn_cast<method>(sketch_flip)},
        {"adjustchannel", fn_cast<method>(sketch_adjustchannel)},
        {"swapxy", fn_cast<method>(sketch_swapxy)},
        {"scale", fn_cast<method>(sketch_scale)},
        {"fromnamedmatrix", fn_cast<method>(sketch_fromnamedmatrix)},
        {"tonamedmatrix", fn_cast<method>(sketch_tonamedmatrix)},
        {"premultiply", fn_cast<method>(sketch_premultiply)},
        {"unpremultiply", fn_cast<method>(sketch_unpremultiply)},
    };
    // These handlers share one signature (object, symbol, count, atoms), as ATOM_VARARGS expects;
    // getpixel is added separately because it also takes a result atom.
    for (const auto &m : messages)
        class_addmethod(c, m.m, m.name, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(sketch_getpixel), "getpixel", ATOM_VARARGS_RESULT, 0);
    // ask_surface-style calls use these names to obtain the raw pointer; both lead to the same
    // function.
    class_addmethod(c, fn_cast<method>(sketch_getsurface), "getsurface", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(sketch_getsurface), "get_image_surface", ATOM_PRIVATE, 0);
    // Reads and writes go through size_get and size_set, since a new size also needs a new buffer.
    // The attribute describes two values starting at width, so height must stay directly behind it
    // in the struct.
    class_addattr(c, attr_offset_array_new("size", _sym_long, 2, 0, fn_cast<method>(size_get),
                                           fn_cast<method>(size_set), 0, offsetof(t_sketch_image, width)));
    class_register(_sym_nobox, c);
    s_class = c;
}

}
