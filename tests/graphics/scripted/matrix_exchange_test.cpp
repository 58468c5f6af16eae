// Named matrices of a fake matrix engine, bound for this whole program: the
// sketch image's matrix messages and the drawing object's matrix arguments.
#include "tests/graphics/scripted/mgraphics_fixture.h"

#include "core/object/interfaces/zov_core_init.h"
#include "graphics/scripted/matrix_exchange.h"
#include "zov/registration.h"

#include <cstring>

namespace {

using namespace zov_test;
using zov_scripted::matrix_info;
using bgra = std::array<int, 4>;

// The engine's eleven entry points; only the lookup does anything.
void *engine_findregistered(t_symbol *name_space, t_symbol *name)
{
    // The name space comes from the caller, so a lookup succeeds only for an object registered
    // under that same symbol, as matrix() does with "vidra".
    return object_findregistered(name_space, name);
}

// One function stands behind all ten names listed in bind_engine, so code that calls any of those
// entry points gets null.
void *engine_other()
{
    return nullptr;
}

struct fake_engine {
    t_object ob;
};

// The work sits in the initializer of a static, so it runs once per process however many suites
// call it. The engine object is not freed and stays bound until the program ends.
void bind_engine()
{
    static bool bound = [] {
        const char *names[] = {
            "exp_vdr_object_getmethod",           "exp_zov_vdr_obex_vdrob_get",    "exp_zov_vdr_method_is_attr",
            "exp_zov_vdr_method_is_undocumented", "exp_zov_vdr_method_is_groupreference",
            "exp_zov_vdr_obex_attrlist_get",      "exp_vdr_mop_ioproc_tosym",      "exp_zov_vdr_classex_get",
            "exp_zov_defer_method",               "exp_zov_vdr_usurp_method",
        };
        t_class *c = class_new("zovtest_matrix_engine", nullptr, nullptr, sizeof(fake_engine), nullptr, 0);
        class_addmethod(c, fn_cast<method>(engine_findregistered), "exp_vdr_object_findregistered", ATOM_PRIVATE, 0);
        for (const char *n : names)
            class_addmethod(c, fn_cast<method>(engine_other), n, ATOM_PRIVATE, 0);
        // The symbol "vidra" has two roles here: its s_thing carries the engine object, and
        // matrix() uses the symbol itself as the name space for registered matrices.
        gensym("vidra")->s_thing = object_alloc(c);
        return true;
    }();
    (void)bound;
}

// A matrix of the engine: rows padded past their cells, so that the row
// stride is what counts.
struct fake_matrix {
    // The header has to stay the first member, because the pointer from object_alloc is cast
    // straight to fake_matrix.
    t_object ob;
    matrix_info info;
    // Held by pointer because object_alloc is given only the struct's size and cannot run C++
    // constructors. matrix() creates both vectors and matrix_free deletes them.
    std::vector<unsigned char> *cells;
    t_atom_long locked;
    // Each state passed to lock, in order, so a test can check the whole sequence and not just the
    // final state.
    std::vector<t_atom_long> *lock_calls;
    t_jsurface *image;
};

// Derives both strides from dim and planecount and then zeroes all cells, so earlier contents are
// lost. With 4 planes, 3 x 2 cells give rows of 3 * 4 + 8 = 20 bytes and 40 bytes in total. A
// plane counts as one byte whatever the type says.
void lay_out(fake_matrix *x)
{
    x->info.dimstride[0] = x->info.planecount;
    x->info.dimstride[1] = x->info.dim[0] * x->info.planecount + 8;
    x->cells->assign(static_cast<size_t>(x->info.dimstride[1] * x->info.dim[1]), 0);
}

// The state travels as a pointer-sized integer both ways. Starting from 7, lock(1) returns 7, and
// lock(7) then puts it back, which leaves {1, 7} in lock_calls.
void *matrix_lock(fake_matrix *x, void *state)
{
    const t_atom_long previous = x->locked;
    x->locked = reinterpret_cast<t_atom_long>(state);
    x->lock_calls->push_back(x->locked);
    return reinterpret_cast<void *>(previous);
}

void *matrix_getinfo(fake_matrix *x, matrix_info *info)
{
    *info = x->info;
    return nullptr;
}

// planecount is not copied, so a matrix keeps its planes through a resize; the three-plane case of
// the tonamedmatrix test depends on that. The new layout also clears the cells.
void *matrix_setinfo(fake_matrix *x, matrix_info *info)
{
    x->info.type = info->type;
    x->info.dimcount = info->dimcount;
    x->info.dim[0] = info->dim[0];
    x->info.dim[1] = info->dim[1];
    lay_out(x);
    return nullptr;
}

// The pointer leads into the vector, so it holds only until the next setinfo lays the cells out
// again. A matrix without cells answers null.
void *matrix_getdata(fake_matrix *x, unsigned char **data)
{
    *data = x->cells->empty() ? nullptr : x->cells->data();
    return nullptr;
}

// The caller's reference: released by the caller after use.
void *matrix_get_image_surface(fake_matrix *x)
{
    return jgraphics_surface_reference(x->image);
}

// Gives up only the matrix's own reference to the image; a pattern that took another one keeps the
// surface alive.
void matrix_free(fake_matrix *x)
{
    delete x->cells;
    delete x->lock_calls;
    jgraphics_surface_destroy(x->image);
}

class matrix_exchange_test : public scripted_test {
protected:
    // This static function hides the base class's one of the same name, so the base must be called
    // by hand, and before bind_engine creates its class.
    static void SetUpTestSuite()
    {
        scripted_test::SetUpTestSuite();
        bind_engine();
    }
    // Objects under test go first, while the matrices they may have used still exist. Each matrix
    // is unregistered before it is freed, so its name cannot lead to released memory.
    void TearDown() override
    {
        for (t_object *o : made)
            object_free(o);
        for (fake_matrix *m : matrices) {
            object_unregister(m);
            object_free(m);
        }
    }
    // The class is built on the first call and shared by later ones. The fixture owns the result,
    // and tests must not free it.
    fake_matrix *matrix(const char *name, const char *type, long planes, long width, long height)
    {
        static t_class *c = [] {
            t_class *k = class_new("zovtest_matrix", nullptr, fn_cast<method>(matrix_free), sizeof(fake_matrix),
                                   nullptr, 0);
            class_addmethod(k, fn_cast<method>(matrix_lock), "lock", ATOM_PRIVATE, 0);
            class_addmethod(k, fn_cast<method>(matrix_getinfo), "getinfo", ATOM_PRIVATE, 0);
            class_addmethod(k, fn_cast<method>(matrix_setinfo), "setinfo", ATOM_PRIVATE, 0);
            class_addmethod(k, fn_cast<method>(matrix_getdata), "getdata", ATOM_PRIVATE, 0);
            class_addmethod(k, fn_cast<method>(matrix_get_image_surface), "get_image_surface", ATOM_PRIVATE, 0);
            class_register(_sym_nobox, k);
            return k;
        }();
        auto *x = static_cast<fake_matrix *>(object_alloc(c));
        x->cells = new std::vector<unsigned char>;
        x->lock_calls = new std::vector<t_atom_long>;
        x->info.size = sizeof(matrix_info);
        x->info.type = gensym(type);
        x->info.dimcount = 2;
        x->info.dim[0] = width;
        x->info.dim[1] = height;
        x->info.planecount = planes;
        x->locked = 7; // whatever state it had is given back
        // Must come after type, dim and planecount are set and the vector exists, since the
        // strides and the cell storage are computed from them.
        lay_out(x);
        // The image is always 4 x 4 opaque green, whatever the size or cells of the matrix. Green
        // in a drawing therefore shows that the surface was used and not the zeroed cells.
        x->image = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 4, 4);
        zov_scripted::pixel_lock lock(x->image, false);
        for (int y = 0; y < 4; ++y)
            for (int i = 0; i < 4; ++i)
                lock.words(y)[i] = 0xff00ff00u;
        object_register(gensym("vidra"), gensym(name), x);
        matrices.push_back(x);
        return x;
    }
    t_object *keep(t_object *o)
    {
        made.push_back(o);
        return o;
    }
    // Steps 4 bytes per column, so it suits four-plane matrices only. In a matrix 3 wide, cell (2,
    // 1) lies at 20 + 8 = 28.
    unsigned char *cell(fake_matrix *m, long x, long y) { return m->cells->data() + y * m->info.dimstride[1] + 4 * x; }
    std::vector<t_object *> made;
    std::vector<fake_matrix *> matrices;
};

TEST_F(matrix_exchange_test, the_engine_is_bound_and_finds_registered_matrices)
{
    fake_matrix *m = matrix("frames", "char", 4, 2, 2);
    EXPECT_EQ(obex_vdr_init(), 1);
    EXPECT_EQ(zov_scripted::matrix_find(gensym("frames")), &m->ob);
    EXPECT_EQ(zov_scripted::matrix_find(gensym("nothing")), nullptr);
}

TEST_F(matrix_exchange_test, fromnamedmatrix_reads_argb_cells_and_premultiplies)
{
    fake_matrix *m = matrix("frames", "char", 4, 3, 2);
    // Cells are alpha, red, green, blue, while bytes_at answers blue, green, red, alpha. In a, red
    // 200 at alpha 128 becomes 200 * 128 / 255, about 100, and green 10 becomes 5. The opaque b
    // keeps its values and only changes order.
    const unsigned char a[4] = {128, 200, 10, 0}, b[4] = {255, 1, 2, 3};
    std::memcpy(cell(m, 0, 0), a, 4);
    // The last column of the second row is found only by a reader that uses the padded row stride
    // of 20; a tight stride of 12 would miss it.
    std::memcpy(cell(m, 2, 1), b, 4);
    t_object *x = keep(make("sketch_image"));
    EXPECT_EQ(call(x, "fromnamedmatrix", {S("frames")}), 0);
    EXPECT_EQ(jgraphics_image_surface_get_width(surface_of(x)), 3);
    EXPECT_EQ(jgraphics_image_surface_get_height(surface_of(x)), 2);
    EXPECT_EQ(bytes_at(surface_of(x), 0, 0), (bgra{0, 5, 100, 128}));
    EXPECT_EQ(bytes_at(surface_of(x), 2, 1), (bgra{3, 2, 1, 255}));
    EXPECT_EQ(*m->lock_calls, (std::vector<t_atom_long>{1, 7})) << "locked, then given back its state";
}

TEST_F(matrix_exchange_test, matrices_other_than_four_plane_char_leave_the_image)
{
    // The cases fail on the plane count, on the type, and on both at once.
    const struct {
        const char *type;
        long planes;
    } cases[] = {{"char", 3}, {"long", 4}, {"float32", 1}};
    for (const auto &c : cases) {
        fake_matrix *m = matrix("odd", c.type, c.planes, 5, 5);
        // The image starts at 2 x 3, so taking on the 5 x 5 size of the matrix would show in its
        // width.
        t_object *x = keep(make("sketch_image", {L(2), L(3)}));
        EXPECT_EQ(call(x, "fromnamedmatrix", {S("odd")}), -1) << c.type << c.planes;
        EXPECT_EQ(jgraphics_image_surface_get_width(surface_of(x)), 2);
        EXPECT_EQ(m->locked, 7) << "the lock state is given back on failure too";
        // Frees the name "odd" for the matrix of the next round; the object itself stays in the
        // list for TearDown.
        object_unregister(m);
    }
    t_object *x = keep(make("sketch_image"));
    EXPECT_EQ(call(x, "fromnamedmatrix", {S("nowhere")}), -1);
}

TEST_F(matrix_exchange_test, tonamedmatrix_sizes_the_matrix_and_writes_straight_colour)
{
    // Starts as a 1 x 1 "long" matrix, so both the size and the type have to be changed by the
    // message.
    fake_matrix *m = matrix("out", "long", 4, 1, 1);
    t_object *x = keep(make("sketch_image", {L(3), L(2)}));
    // Red 100 at alpha 128 must come out as 200, the reverse of the pair in the reading test.
    put_bytes(surface_of(x), 1, 1, {0, 0, 100, 128});
    EXPECT_EQ(call(x, "tonamedmatrix", {S("out")}), 0);
    EXPECT_EQ(m->info.dim[0], 3);
    EXPECT_EQ(m->info.dim[1], 2);
    EXPECT_EQ(m->info.type, gensym("char"));
    // The pointer is taken after the message, because setinfo replaces the cell storage and its
    // strides.
    const unsigned char *c = cell(m, 1, 1);
    EXPECT_EQ((bgra{c[0], c[1], c[2], c[3]}), (bgra{128, 200, 0, 0}));
    // A pixel nobody wrote to shows that a new sketch image is opaque black.
    c = cell(m, 0, 0);
    EXPECT_EQ((bgra{c[0], c[1], c[2], c[3]}), (bgra{255, 0, 0, 0}));
    EXPECT_EQ(bytes_at(surface_of(x), 1, 1), (bgra{0, 0, 100, 128})) << "the image stays premultiplied";
    EXPECT_EQ(m->locked, 7);

    // The resize happens before the planes are refused, so the call fails and yet the width has
    // gone from 1 to 3.
    fake_matrix *three = matrix("three", "char", 3, 1, 1);
    EXPECT_EQ(call(x, "tonamedmatrix", {S("three")}), -1);
    EXPECT_EQ(three->info.dim[0], 3) << "the matrix keeps its new size";
}

TEST_F(matrix_exchange_test, drawing_messages_take_matrices_by_name_and_release_their_surface)
{
    fake_matrix *m = matrix("movie", "char", 4, 1, 1);
    t_object *g = keep(make("mgraphics", {L(10), L(10)}));
    t_jsurface *target = static_cast<t_jsurface *>(object_method(g, gensym("get_surface_private")));
    // The name may follow the word "vdr_matrix" or stand alone, as in the next draw. This 2 x 2
    // source leaves pixel (2, 2) empty, which the later 3 x 3 draw then fills.
    send(g, "image_surface_draw", {S("vdr_matrix"), S("movie"), L(0), L(0), L(2), L(2)});
    EXPECT_EQ(bytes_at(target, 1, 1), (bgra{0, 255, 0, 255}));
    EXPECT_EQ(bytes_at(target, 3, 3), (bgra{0, 0, 0, 0})) << "the source rectangle read after the name";
    send(g, "image_surface_draw", {S("movie"), L(0), L(0), L(3), L(3)});
    EXPECT_EQ(bytes_at(target, 2, 2), (bgra{0, 255, 0, 255}));
    // Each draw was handed an extra reference by get_image_surface; a count of 1 shows that both
    // were given back.
    EXPECT_EQ(m->image->refcount, 1);

    answer a = ask(g, "pattern_create_for_surface", {S("movie")});
    ASSERT_EQ(a.value.a_type, ATOM_OBJECT);
    EXPECT_EQ(m->image->refcount, 2) << "the pattern holds the image";
    // Freed here and not through keep(), so that the drop in the count can be seen within the
    // test.
    object_free(a.value.a_w.w_obj);
    EXPECT_EQ(m->image->refcount, 1);
}

}
