// The video owner's pictures: thumbnails kept in the file cache and the
// moving preview of one grid cell through a hidden "vdr.movie" box (the
// clip view). Without that class there is no moving preview: the cell
// keeps its thumbnail.
#include "browsers/categories/grid_categoryowner.h"

#include "database/packages/packages.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/clock.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/qelem.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"
#include "zov/zovcache.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

using owner = _grid_categoryowner;

// Answers a video tile with the running preview's frame or with a still, decided in
// grid_video_supplyimage by row and file. The clip view is made on first need and kept until
// grid_video_free, and its movie is null when the box could not be made. video_playpreview starts,
// resumes or stops the movie; while previewing is set, a clock rearms itself and triggers a queue
// element that asks the grid to refresh. After an asynchronous read, readpending holds frames back
// until grid_video_notify sees the reply, and the first frame then clears the grid's own pending
// mark.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Null both before the clip view exists and when it has no movie, so callers need a single test.
t_object *movie_of(const owner *x)
{
    return x->clipview ? x->clipview->movie : nullptr;
}

// Without a movie the answer is 0, which movie_playing reads as not playing.
long movie_long(t_object *movie, const char *attr)
{
    return movie ? static_cast<long>(object_attr_getlong(movie, S(attr))) : 0;
}

bool movie_playing(const owner *x)
{
    return movie_long(movie_of(x), "playing") != 0;
}

void set_long(t_object *o, const char *attr, long v)
{
    object_attr_setlong(o, S(attr), v);
}

void set_dim(t_object *movie, long w, long h)
{
    const t_atom_long d[2] = {w, h};
    object_attr_setlong_array(movie, S("dim"), 2, d);
}

_clipview *clipview_new()
{
    // The memory is cleared, so the pointers stay null if the movie box cannot be made.
    auto *c = static_cast<_clipview *>(sysmem_newptrclear(sizeof(_clipview)));
    c->previewsize = 120;
    t_atom args[2];
    long ac = 0;
    // The engine arguments are passed only when the package is found; otherwise the count stays 0
    // and the array is not read.
    if (packages_getpackagepath("PELLIX")) {
        atom_setsym(args, S("@engine"));
        atom_setsym(args + 1, S("pellix"));
        ac = 2;
    }
    c->movie = static_cast<t_object *>(object_new_typed(S("box"), S("vdr.movie"), ac, args));
    // The empty clip view is returned all the same, so ensure_clipview does not try to make the
    // box again on each call.
    if (!c->movie)
        return c;
    // No matrix engine wraps the movie here: the box itself answers the
    // matrix messages.
    c->matrixobject = c->movie;
    // A name of its own keeps this movie's output apart from that of other movies.
    c->outname = symbol_unique();
    object_attr_setsym(c->movie, S("out_name"), c->outname);
    for (const char *a : {"autostart", "loop", "vol", "output_texture"})
        set_long(c->movie, a, 0);
    // Looked up only after out_name is set, because the matrix is found under that name.
    c->outmatrix = static_cast<t_object *>(object_findregistered(S("vidra"), c->outname));
    return c;
}

void clipview_free(_clipview *c)
{
    if (!c)
        return;
    // Only the movie is freed: matrixobject is the same object, and outmatrix was looked up, not
    // created here.
    if (c->movie)
        object_free(c->movie);
    sysmem_freeptr(c);
}

// Reads the movie into the clip view; false when it cannot be played.
bool clipview_read(_clipview *c, t_symbol *file, bool async)
{
    t_object *m = c->movie;
    if (!m)
        return false;
    c->stopped = 0;
    // An asynchronous read returns before the movie's size is known, so a fixed size is set
    // beforehand. True means only that the read was begun; the outcome arrives in
    // grid_video_notify.
    if (async) {
        set_long(m, "adapt", 0);
        set_dim(m, 160, 120);
        object_method(m, S("asyncread"), file);
        return true;
    }
    object_method(m, S("dispose"));
    set_long(m, "adapt", 1);
    object_method(m, S("read"), file);
    // A duration of zero after a synchronous read is taken as a failed read.
    if (movie_long(m, "duration") == 0)
        return false;
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(m, S("movie_dim"), &ac, &av);
    // Fewer than two atoms give 0 for both sides, and the scaling below is left out.
    const long w = ac >= 2 ? static_cast<long>(atom_getlong(av)) : 0;
    const long h = ac >= 2 ? static_cast<long>(atom_getlong(av + 1)) : 0;
    if (av)
        sysmem_freeptr(av);
    const long p = c->previewsize;
    // Scales down only when both sides exceed the cell, and makes the shorter side equal to it.
    // With a cell of 120, a 640 by 360 movie becomes 213 by 120; a 320 by 100 movie keeps its
    // size.
    if (h != 0 && w != 0 && p < w && p < h) {
        set_long(m, "adapt", 0);
        if (w > h)
            set_dim(m, p * w / h, p);
        else
            set_dim(m, p, p * h / w);
    }
    return true;
}

void ensure_clipview(owner *x)
{
    if (x->clipview)
        return;
    x->clipview = clipview_new();
    // The attachment is what brings the movie's read reply to the owner's notify method.
    if (x->clipview->matrixobject)
        object_attach_byptr(x, x->clipview->matrixobject);
}

void preview_tick(owner *x)
{
    // Not rearming the clock is how the chain of ticks ends once previewing is cleared.
    if (!x->previewing)
        return;
    // The refresh runs from the queue element instead of inside the clock's call. A delay of 33 ms
    // gives about 30 refreshes a second.
    qelem_set(x->previewqelem);
    clock_fdelay(static_cast<t_clock *>(x->previewclock), 33);
}

void preview_refresh(owner *x)
{
    if (x->previewgrid)
        object_method(x->previewgrid, S("refreshpreview"));
}

void set_gridpending(owner *x, long on)
{
    if (x->previewgrid)
        object_attr_setlong(x->previewgrid, S("readpending"), on);
}

// The grid names the tile's file as text.
void video_playpreview(owner *x, t_object *grid, long row, const char *filename, long, long on)
{
    t_symbol *file = gensym(filename ? filename : "");
    // Noted even when there is no movie; the file then does not become previewfile, and the tile
    // keeps its still.
    x->previewgrid = grid;
    x->previewrow = row;
    x->previewing = on ? 1 : 0;
    ensure_clipview(x);
    t_object *m = movie_of(x);
    if (!m)
        return;
    if (on && file == x->previewfile) {
        // A movie that ran to its end is rewound, while one the user stopped goes on from where it
        // stood.
        if (!x->clipview->stopped && !movie_playing(x))
            set_long(m, "time", 0);
        object_method(m, S("start"));
        x->clipview->stopped = 0;
        clock_fdelay(static_cast<t_clock *>(x->previewclock), 0);
    } else if (on) {
        // Only this engine is read asynchronously; with others the read completes inside
        // clipview_read.
        const bool async = object_attr_getsym(m, S("engine")) == S("avf");
        // Clears what a read of an earlier file may have left pending, in the owner and in the
        // grid.
        x->readpending = x->clearpending = 0;
        set_gridpending(x, 0);
        // Returning before previewfile is set keeps the tile on its still picture.
        if (!clipview_read(x->clipview, file, async))
            return;
        if (async) {
            // The two flags end at different moments: readpending with the reply, clearpending
            // with the first frame delivered after it.
            x->readpending = x->clearpending = 1;
            set_gridpending(x, 1);
        }
        x->previewfile = file;
        object_method(m, S("start"));
        x->clipview->stopped = 0;
        clock_fdelay(static_cast<t_clock *>(x->previewclock), 0);
    } else if (file == x->previewfile) {
        // Marking the stop lets the next start of the same file resume, and lets preview_frame
        // tell it from a movie that ended by itself.
        object_method(m, S("stop"));
        x->clipview->stopped = 1;
    }
}

void video_imagedimensions(owner *x, long width, long)
{
    // The width is stored in the clip view, so it has to exist before any preview is played. The
    // new size counts from the next synchronous read.
    ensure_clipview(x);
    x->clipview->previewsize = width;
}

void video_results_customize(owner *x, t_object *results)
{
    ensure_clipview(x);
    if (!results)
        return;
    object_attr_setlong(results, S("itemsize"), 120);
    // Names this owner as the object the results ask for pictures. The item size of 120 equals the
    // clip view's initial preview size.
    object_attr_setobj(results, S("imagesupplier"), &x->ob);
    object_attr_setlong(results, S("canpreview"), 1);
}

// The current frame of the previewed cell.
t_jsurface *preview_frame(owner *x, double *position)
{
    t_object *m = movie_of(x);
    if (x->previewing) {
        // The new movie has no frame to show until the read has been answered.
        if (x->readpending)
            return nullptr;
        // The movie ended without being stopped, so the preview is over, and clearing previewing
        // also ends the clock's ticks.
        if (m && !movie_playing(x) && !x->clipview->stopped) {
            x->previewing = 0;
            return nullptr;
        }
    }
    if (!m || !x->clipview->outmatrix)
        return nullptr;
    // Has to come before the surface is fetched, so that the output matrix holds the current
    // frame.
    object_method(m, S("outputmatrix"));
    auto *s = static_cast<t_jsurface *>(object_method(x->clipview->outmatrix, S("get_image_surface")));
    if (position)
        *position = static_cast<double>(object_attr_getfloat(m, S("position")));
    // The first frame after an asynchronous read tells the grid that waiting is over.
    if (s && x->clearpending) {
        x->clearpending = 0;
        set_gridpending(x, 0);
    }
    return s;
}

t_jsurface *thumbnail(owner *x, t_symbol *file, long path)
{
    if (!file)
        return nullptr;
    char cached[512];
    // The full file name is kept, so clip.mov is stored as clip.mov.jpg and does not collide with
    // clip.mp4.
    std::snprintf(cached, sizeof cached, "%s.jpg", file->s_name);
    if (x->cachepath)
        if (t_jsurface *s = jgraphics_image_surface_create_from_file(cached, x->cachepath)) {
            zovcache_usefile(cached, static_cast<short>(path), file->s_name);
            return s;
        }
    // Reached when the cache has no picture; the movie box is then asked for a frame of the file.
    ensure_clipview(x);
    t_object *matrix = x->clipview->matrixobject;
    if (!matrix || !zgetfn(matrix, S("frameasjsurface")))
        return nullptr;
    double at = 0.2;
    auto *s = static_cast<t_jsurface *>(object_method(matrix, S("frameasjsurface"), file, &at,
                                                      reinterpret_cast<void *>(160L), reinterpret_cast<void *>(120L)));
    // Stored for the next request. Without a cache folder the frame is made anew each time.
    if (s && x->cachepath)
        jgraphics_image_surface_writejpeg(s, cached, x->cachepath);
    return s;
}

}

void grid_video_addmethods(t_class *c)
{
    class_addmethod(c, fn_cast<method>(video_results_customize), "results_customize", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(video_imagedimensions), "imagedimensions", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(video_playpreview), "playpreview", ATOM_PRIVATE, 0);
}

void grid_video_init(owner *x)
{
    // Made with the owner, before any clip view, so that grid_video_close can unset both even if
    // nothing was previewed.
    x->previewclock = clock_new(x, fn_cast<method>(preview_tick));
    x->previewqelem = qelem_new(x, fn_cast<method>(preview_refresh));
    x->previewrow = -1;
}

// The reply of a successful asynchronous read ends the pending state.
void grid_video_notify(owner *x, t_symbol *msg, void *sender, void *data)
{
    if (!x->clipview || sender != x->clipview->matrixobject || msg != S("typedmess") || !data)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(static_cast<t_atomarray *>(data), &ac, &av);
    // The reply has to begin with "read" and carry a nonzero third atom; any other message leaves
    // the pending state as it is.
    if (ac >= 3 && atom_getsym(av) == S("read") && atom_getlong(av + 2) && x->previewgrid)
        x->readpending = 0;
}

void grid_video_close(owner *x)
{
    if (t_object *m = movie_of(x)) {
        // The movie is stopped and its file let go, but the box stays for the next opening of the
        // browser.
        object_method(m, S("stop"));
        object_method(m, S("dispose"));
        x->clipview->stopped = 0;
    }
    x->previewrow = -1;
    x->previewing = x->readpending = x->clearpending = 0;
    // With no preview file, the next start reads the file again, which is needed after the dispose
    // above.
    x->previewfile = nullptr;
    // Cancels a tick and a refresh that may already be waiting, so neither reaches the grid after
    // the close.
    clock_unset(static_cast<t_clock *>(x->previewclock));
    qelem_unset(x->previewqelem);
}

void grid_video_free(owner *x)
{
    // Must come before clipview_free, because the object to detach from is the movie freed there.
    if (x->clipview && x->clipview->matrixobject)
        object_detach_byptr(x, x->clipview->matrixobject);
    clipview_free(x->clipview);
    x->clipview = nullptr;
    if (x->previewclock)
        object_free(x->previewclock);
    if (x->previewqelem)
        qelem_free(x->previewqelem);
}

t_jsurface *grid_video_supplyimage(owner *x, long row, t_symbol *file, long path, double *position)
{
    if (position)
        *position = 0;
    // Row and file must both match, since a new listing can put another file in the same row. The
    // first test keeps the idle value of -1 from matching.
    if (x->previewrow >= 0 && row == x->previewrow && file == x->previewfile)
        return preview_frame(x, position);
    return thumbnail(x, file, path);
}
