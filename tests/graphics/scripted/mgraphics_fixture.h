// The scripted drawing tests: the drawing fixture with the sketch image and
// drawing-object classes, messages sent as a script bridge sends them, and
// the outside objects the classes meet ("sketch" renderings, owner boxes).
#pragma once

#include "tests/graphics/draw/draw_fixture.h"

#include "core/object/messages/dispatch.h"
#include "graphics/scripted/mgraphics.h"
#include "graphics/scripted/pixel_lock.h"
#include "graphics/scripted/sketch_image.h"
#include "support/atom_builders.h"
#include "support/path_helpers.h"
#include "support/search_path.h"
#include "support/console_capture.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"

#include <array>
#include <cstdlib>
#include <cstddef>
#include <filesystem>
#include <cstdint>
#include <vector>

namespace zov_test {

using atoms = std::vector<t_atom>;

class scripted_test : public draw_test {
protected:
    static void SetUpTestSuite()
    {
        draw_test::SetUpTestSuite();
        sketch_image_init();
        mgraphics_initclass();
    }
};

inline t_object *make(const char *classname, atoms args = {})
{
    return static_cast<t_object *>(
        object_new_typed(_sym_nobox, gensym(classname), static_cast<long>(args.size()), args.data()));
}

// A message as the script bridge sends it; no result.
inline void send(void *x, const char *s, atoms args = {})
{
    object_method_typed(x, gensym(s), static_cast<long>(args.size()), args.data(), nullptr);
}

// A variable-argument message called directly, for its result code.
inline long call(void *x, const char *s, atoms args = {})
{
    return static_cast<long>(reinterpret_cast<intptr_t>(
        object_method_imp(x, gensym(s), gensym(s), reinterpret_cast<void *>(static_cast<intptr_t>(args.size())),
                          args.data(), nullptr, nullptr, nullptr, nullptr, nullptr)));
}

// A message with a result atom: the code and the atom.
struct answer {
    t_zov_err code;
    t_atom value;
};
inline answer ask(void *x, const char *s, atoms args = {})
{
    answer a{};
    a.value.a_type = ATOM_NONE;
    a.code = object_method_typed(x, gensym(s), static_cast<long>(args.size()), args.data(), &a.value);
    return a;
}

// The numbers of a list result, which the receiver frees.
inline std::vector<double> numbers(const answer &a)
{
    std::vector<double> out;
    if (a.value.a_type != ATOM_OBJECT)
        return out;
    auto *list = static_cast<t_atomarray *>(a.value.a_w.w_obj);
    for (long i = 0; i < list->ac; ++i)
        out.push_back(atom_getfloat(list->av + i));
    object_free(list);
    return out;
}

// Bytes of a pixel as stored: blue, green, red, alpha.
inline std::array<int, 4> bytes_at(t_jsurface *s, int x, int y)
{
    zov_scripted::pixel_lock lock(s, true);
    const unsigned char *p = lock.row(y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

inline void put_bytes(t_jsurface *s, int x, int y, std::array<int, 4> bgra)
{
    zov_scripted::pixel_lock lock(s, false);
    unsigned char *p = lock.row(y) + 4 * x;
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(bgra[i]);
}

inline t_jsurface *surface_of(t_object *sketch_image)
{
    return reinterpret_cast<t_sketch_image *>(sketch_image)->surface;
}

// A folder of its own, on the search list while it lives.
struct scratch_folder {
    std::filesystem::path folder;
    short path;

    scratch_folder()
    {
        char name[] = "/tmp/zov-scripted-XXXXXX";
        folder = mkdtemp(name);
        path = folder_id(folder.string());
        search_path_set({folder.string()});
    }
    ~scratch_folder()
    {
        search_path_set({});
        std::filesystem::remove_all(folder);
    }
};

// The outside "sketch" rendering object: a surface it answers "getsurface"
// with and "fsaa" when it renders at twice the size.
struct fake_sketch {
    t_object ob;
    void *obex;
    t_jsurface *surface;
    t_atom_long fsaa;
};

inline t_jsurface *fake_sketch_getsurface(fake_sketch *x)
{
    return x->surface;
}

inline void fake_sketch_free(fake_sketch *x)
{
    jgraphics_surface_destroy(x->surface);
}

inline fake_sketch *fake_sketch_new(int width, int height, bool fsaa)
{
    static t_class *c = [] {
        t_class *k = class_new("sketch", nullptr, fn_cast<method>(fake_sketch_free), sizeof(fake_sketch), nullptr, 0);
        class_obexoffset_set(k, offsetof(fake_sketch, obex));
        class_addmethod(k, fn_cast<method>(fake_sketch_getsurface), "getsurface", ATOM_PRIVATE, 0);
        class_addattr(k, attr_offset_new("fsaa", _sym_long, 0, nullptr, nullptr, offsetof(fake_sketch, fsaa)));
        class_register(_sym_nobox, k);
        return k;
    }();
    auto *x = static_cast<fake_sketch *>(object_alloc(c));
    x->surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, width, height);
    x->fsaa = fsaa ? 1 : 0;
    return x;
}

}
