/*
 * Turns boxes into a picture and snippet files back into one. On the way out the view draws the
 * boxes onto a temporary surface, which is encoded as text; on the way in the text is looked up
 * two dictionaries deep and decoded to a surface. The two directions share no state, and each
 * hands its result to the caller.
 */
#include "ui/editing/gui/snippet_picture.h"

#include "graphics/draw/jgraphics_juce.h"
#include "ui/patcherview/patcherview_internal.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstring>

extern "C" {

char *snippet_picture_base64(t_object *view, long count, t_atom *boxes)
{
    // The view check has to come before the cast below, which trusts the pointer's layout.
    if (!view || count <= 0 || !boxes || !patcherview_detail::is_view(view))
        return nullptr;
    auto *x = reinterpret_cast<patcherview_detail::view *>(view);
    t_jsurface *s = patcherview_detail::patcherview_getexportimagesurface_ex(x, 0, count, boxes, 0, 1, nullptr);
    if (!s)
        return nullptr;
    char *text = nullptr;
    long size = 0;
    jgraphics_write_image_surface_to_base64(s, 0, &text, &size);
    jgraphics_surface_destroy(s);
    return text;
}

t_jsurface *snippet_getimage(const char *filename, short path)
{
    t_dictionary *d = nullptr;
    if (!filename || dictionary_read(filename, path, &d) != ERR_NONE || !d)
        return nullptr;
    t_jsurface *s = nullptr;
    t_object *patcher = nullptr, *info = nullptr;
    const char *image = nullptr;
    if (dictionary_getdictionary(d, gensym("patcher"), &patcher) == ERR_NONE && patcher &&
        dictionary_getdictionary(reinterpret_cast<t_dictionary *>(patcher), gensym("snippetinfo"), &info) ==
            ERR_NONE &&
        info && dictionary_getstring(reinterpret_cast<t_dictionary *>(info), gensym("image"), &image) == ERR_NONE &&
        image && image[0])
        s = jgraphics_image_surface_create_from_base64(image, static_cast<long>(std::strlen(image)));
    // The image text lives inside the dictionary, so it must be decoded before this; the surface
    // no longer needs it.
    object_free(d);
    return s;
}

}
