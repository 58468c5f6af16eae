// A movie's frame comes through the matrix engine's "vdr.movie" box: with no
// such class the answer is null; with one and a bound engine the box's inner
// object is asked for the frame, disposed and the box freed.
#include "tests/graphics/draw/draw_fixture.h"

#include "core/object/interfaces/zov_core_init.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <string>
#include <vector>

namespace {

// What the inner movie object was told, in order.
std::vector<std::string> s_calls;
t_jsurface *s_frame = nullptr;
long s_boxes = 0;

struct movie {
    t_object ob;
    char forceload;
};

struct movie_box {
    t_object ob;
    movie *inner;
};

t_class *s_movie = nullptr, *s_box = nullptr;

t_zov_err frameasjsurface(movie *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    std::string call = "frameasjsurface " + std::to_string(x->forceload);
    if (ac == 4)
        call += std::string(" ") + atom_getsym(av)->s_name + " " + std::to_string(atom_getfloat(av + 1)) + " " +
                std::to_string(atom_getlong(av + 2)) + " " + std::to_string(atom_getlong(av + 3));
    s_calls.push_back(call);
    atom_setobj(rv, s_frame);
    return ERR_NONE;
}

void dispose(movie *)
{
    s_calls.push_back("dispose");
}

void *box_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<movie_box *>(object_alloc(s_box));
    x->inner = static_cast<movie *>(object_alloc(s_movie));
    x->inner->forceload = 0;
    ++s_boxes;
    return x;
}

void box_free(movie_box *x)
{
    object_free(x->inner);
    --s_boxes;
}

void *inner_of(movie_box *x)
{
    return x->inner;
}

// The engine: every entry point the kernel binds, the inner-object accessor
// the one that matters here.
t_object *engine()
{
    static const char *const names[] = {
        "exp_vdr_object_getmethod",           "exp_vdr_object_findregistered",   "exp_zov_vdr_obex_vdrob_get",
        "exp_zov_vdr_method_is_attr",         "exp_zov_vdr_method_is_undocumented",
        "exp_zov_vdr_method_is_groupreference", "exp_zov_vdr_obex_attrlist_get", "exp_vdr_mop_ioproc_tosym",
        "exp_zov_vdr_classex_get",            "exp_zov_defer_method",            "exp_zov_vdr_usurp_method",
    };
    t_class *c = class_new("surface_movie_engine", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    for (const char *name : names)
        class_addmethod(c, fn_cast<method>(inner_of), name, ATOM_PRIVATE, 0);
    return static_cast<t_object *>(object_alloc(c));
}

class surface_movie_test : public zov_test::draw_test {};

TEST_F(surface_movie_test, no_movie_class_gives_no_frame)
{
    EXPECT_EQ(jgraphics_image_surface_create_from_vdr_movie("/tmp/clip.mov"), nullptr);
}

TEST_F(surface_movie_test, the_movie_box_gives_its_first_frame_and_goes)
{
    s_movie = class_new("surface_movie_inner", nullptr, nullptr, sizeof(movie), nullptr, 0);
    class_addmethod(s_movie, fn_cast<method>(frameasjsurface), "frameasjsurface", ATOM_VARARGS_RESULT, 0);
    class_addmethod(s_movie, fn_cast<method>(dispose), "dispose", 0);
    class_addattr(s_movie, attr_offset_new("forceloadwithengine", _sym_char, 0, nullptr, nullptr,
                                           offsetof(movie, forceload)));
    class_register(_sym_nobox, s_movie);
    s_box = class_new("vdr.movie", fn_cast<method>(box_new), fn_cast<method>(box_free), sizeof(movie_box), nullptr,
                      ATOM_VARARGS, 0);
    class_register(_sym_box, s_box);

    // The class alone is not enough: the engine must be bound.
    EXPECT_EQ(jgraphics_image_surface_create_from_vdr_movie("/tmp/clip.mov"), nullptr);
    EXPECT_TRUE(s_calls.empty());
    EXPECT_EQ(s_boxes, 0);

    t_object *vidra = engine();
    gensym("vidra")->s_thing = vidra;
    t_jsurface *frame = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 2, 2);
    s_frame = frame;
    EXPECT_EQ(jgraphics_image_surface_create_from_vdr_movie("/tmp/clip.mov"), frame);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"frameasjsurface 1 /tmp/clip.mov 0.000000 0 0", "dispose"}));
    EXPECT_EQ(s_boxes, 0) << "the box is freed";

    // No frame answered: null, and the box still goes.
    s_calls.clear();
    s_frame = nullptr;
    EXPECT_EQ(jgraphics_image_surface_create_from_vdr_movie("/tmp/other.mov"), nullptr);
    EXPECT_EQ(s_calls.size(), 2u);
    EXPECT_EQ(s_boxes, 0);
    gensym("vidra")->s_thing = nullptr;
    object_free(vidra);
    jgraphics_surface_destroy(frame);
}

}
