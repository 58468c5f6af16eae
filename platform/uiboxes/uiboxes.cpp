/*
 * Holds the steps the box classes share: creation in two halves, text building and drawing, and
 * measuring. A constructor calls box_alloc, sets its outlets and defaults, then calls box_finish,
 * in that order. draw_text_line takes its font from box_font, and uiboxes_initclasses registers
 * the classes.
 */
#include "platform/uiboxes/uiboxes.h"

#include "zov/attr_args.h"
#include "zov/atom.h"
#include "zov/object.h"
#include "zov/sysmem.h"

namespace zov_uiboxes {

void *box_alloc(t_class *c, long flags, long argc, t_atom *argv)
{
    // Tested before allocating, so a call without a dictionary or before class registration leaves
    // nothing to free.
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
    // Attributes are applied before jbox_ready, so the box becomes ready with its saved values in
    // place.
    attr_dictionary_process(box, object_dictionaryarg(argc, argv));
    jbox_ready(static_cast<t_jbox *>(box));
}

std::string words_text(long ac, t_atom *av)
{
    std::string text;
    for (long i = 0; i < ac; ++i) {
        // A symbol is its text as it is: one with spaces is not quoted.
        if (atom_gettype(av + i) == ATOM_SYMBOL) {
            // The space depends on the atom's position: the symbol "low pass" followed by 3 gives
            // "low pass 3".
            text += (i ? " " : "") + std::string(atom_getsym(av + i)->s_name);
            continue;
        }
        long size = 0;
        char *word = nullptr;
        // With size 0 and a null pointer, atom_gettext allocates the text itself, so each word
        // must be freed once it is copied.
        if (atom_gettext(1, av + i, &size, &word, 0) == 0 && word) {
            text += (i ? " " : "") + std::string(word);
            sysmem_freeptr(word);
        }
    }
    return text;
}

t_jfont *box_font(t_jbox *b)
{
    t_symbol *name = jbox_get_fontname(&b->b_ob);
    const double size = jbox_get_fontsize(&b->b_ob);
    return jfont_create(name && *name->s_name ? name->s_name : "Arial", JGRAPHICS_FONT_SLANT_NORMAL,
                        JGRAPHICS_FONT_WEIGHT_NORMAL, size > 0 ? size : 12);
}

void draw_text_line(t_jgraphics *g, t_jbox *b, const char *text, const t_jrgba &colour, const t_rect &area,
                    long justification)
{
    t_jfont *font = box_font(b);
    t_jtextlayout *layout = jtextlayout_create();
    if (font && layout) {
        jtextlayout_set(layout, text, font, area.x, area.y, area.width, area.height,
                        static_cast<t_jgraphics_text_justification>(justification), JGRAPHICS_TEXTLAYOUT_NOWRAP);
        jtextlayout_settextcolor(layout, &colour);
        jtextlayout_draw(layout, g);
    }
    // Either object may have failed to be created, so each is released on its own test.
    if (layout)
        jtextlayout_destroy(layout);
    if (font)
        jfont_destroy(font);
}

void box_size(t_jbox *b, t_object *view, double *width, double *height)
{
    t_rect r{0, 0, 0, 0};
    // A nonzero result is an error. A missing view, an error or an empty width all fall back to
    // the patching rectangle.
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
    zov_uiboxes::flonum_initclass();
    zov_uiboxes::panel_initclass();
    zov_uiboxes::radiogroup_initclass();
    zov_uiboxes::rslider_initclass();
    zov_uiboxes::fpic_initclass();
    zov_uiboxes::textbutton_initclass();
    zov_uiboxes::umenu_initclass();
}
