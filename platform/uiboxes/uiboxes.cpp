#include "platform/uiboxes/uiboxes.h"

#include "zov/attr_args.h"
#include "zov/atom.h"
#include "zov/object.h"
#include "zov/sysmem.h"

namespace zov_uiboxes {

void *box_alloc(t_class *c, long flags, long argc, t_atom *argv)
{
    if (!c || !object_dictionaryarg(argc, argv))
        return nullptr;
    auto *b = static_cast<t_jbox *>(object_alloc(c));
    if (!b)
        return nullptr;
    if (jbox_new(b, flags, argc, argv) != ERR_NONE) {
        object_free(b);
        return nullptr;
    }
    b->b_firstin = &b->b_ob;
    return b;
}

void box_finish(void *box, long argc, t_atom *argv)
{
    attr_dictionary_process(box, object_dictionaryarg(argc, argv));
    jbox_ready(static_cast<t_jbox *>(box));
}

std::string words_text(long ac, t_atom *av)
{
    std::string text;
    for (long i = 0; i < ac; ++i) {
        long size = 0;
        char *word = nullptr;
        if (atom_gettext(1, av + i, &size, &word, 0) == 0 && word) {
            text += (i ? " " : "") + std::string(word);
            sysmem_freeptr(word);
        }
    }
    return text;
}

void box_size(t_jbox *b, t_object *view, double *width, double *height)
{
    t_rect r{0, 0, 0, 0};
    if (!view || jbox_get_rect_for_view(&b->b_ob, view, &r) || r.width <= 0)
        jbox_get_patching_rect(&b->b_ob, &r);
    *width = r.width;
    *height = r.height;
}

}

extern "C" void uiboxes_initclasses(void)
{
    zov_uiboxes::swatchboxes_initclasses();
    zov_uiboxes::comment_initclass();
    zov_uiboxes::slider_initclass();
    zov_uiboxes::tab_initclass();
    zov_uiboxes::line_initclass();
    zov_uiboxes::searchentry_initclass();
}
