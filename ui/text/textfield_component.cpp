// Drawing a box's text: the text field's text in the box's font and text
// colour, wrapped unless the field says not, unless the box paints its text
// itself.
#include "ui/text/textfield_component.h"

#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/patcherview/box_component.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/jtextfield_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Whether the box's object draws its text itself ("willpainttext").
bool paints_own_text(t_object *box)
{
    t_object *o = box ? jbox_get_object(box) : nullptr;
    method m = o ? zgetfn(o, S("willpainttext")) : nullptr;
    char answer = 0;
    if (m)
        fn_cast<void (*)(t_object *, char *)>(m)(o, &answer);
    return answer != 0;
}

}

TextfieldComponent::TextfieldComponent(BoxComponent *b, t_object *tf)
    : ZoomableComponent(b ? b->getZoomController() : nullptr), box(b), textfield(tf)
{
    // Clicks reach the box until the text can be edited in place.
    setInterceptsMouseClicks(false, false);
    setMouseCursor(juce::MouseCursor::IBeamCursor);
}

void TextfieldComponent::somethingChanged()
{
    updateComponentBounds();
    repaint();
}

juce::Rectangle<double> TextfieldComponent::getTargetBoundsCanvasRelative() const
{
    if (!box || !box->getParentComponent())
        return {};
    const juce::Rectangle<double> b = box->getBoundsCanvasRelative();
    const double m = BoxComponent::getMargin();
    double left = 0, top = 0, right = 0, bottom = 0;
    textfield_get_textmargins(textfield, &left, &top, &right, &bottom);
    if (right >= 3)
        right -= 3;
    return {b.getX() + m + left, b.getY() + m + top, b.getWidth() - (2 * m + left + right),
            b.getHeight() - (2 * m + top + bottom)};
}

void TextfieldComponent::paint(juce::Graphics &g, const juce::AffineTransform &t)
{
    if (!textfield || !box || (object_attr_get(textfield, S("visible")) && !object_attr_getlong(textfield, S("visible"))))
        return;
    t_object *b = box->getObject();
    if (paints_own_text(b))
        return;
    char *text = nullptr;
    long size = 0;
    if (!zgetfn(textfield, S("gettextptr")))
        return;
    object_method(textfield, S("gettextptr"), &text, &size);
    if (!text || !*text)
        return;
    const juce::Rectangle<double> area = getTargetBoundsCanvasRelative();
    t_jrgba colour{0, 0, 0, 1};
    textfield_get_textcolor(textfield, &colour);
    t_jfont *font = jbox_createfont(b);
    t_jgraphics *ctx = jgraphics_create_internal(g, t, area.getWidth(), area.getHeight());
    t_jtextlayout *layout = jtextlayout_create();
    // The field keeps the drawing interface's justification bits.
    const long j = static_cast<unsigned char>(textfield_get_justification(textfield));
    long justification = (j & JGRAPHICS_TEXT_JUSTIFICATION_RIGHT)      ? JGRAPHICS_TEXT_JUSTIFICATION_RIGHT
                         : (j & JGRAPHICS_TEXT_JUSTIFICATION_HCENTERED) ? JGRAPHICS_TEXT_JUSTIFICATION_HCENTERED
                                                                        : JGRAPHICS_TEXT_JUSTIFICATION_LEFT;
    justification |= (j & JGRAPHICS_TEXT_JUSTIFICATION_BOTTOM)      ? JGRAPHICS_TEXT_JUSTIFICATION_BOTTOM
                     : (j & JGRAPHICS_TEXT_JUSTIFICATION_VCENTERED) ? JGRAPHICS_TEXT_JUSTIFICATION_VCENTERED
                                                                    : JGRAPHICS_TEXT_JUSTIFICATION_TOP;
    const long flags = textfield_get_wordwrap(textfield) ? 0 : JGRAPHICS_TEXTLAYOUT_NOWRAP;
    jtextlayout_set(layout, text, font, 0, 0, area.getWidth(), area.getHeight(),
                    static_cast<t_jgraphics_text_justification>(justification),
                    static_cast<t_jgraphics_textlayout_flags>(flags));
    jtextlayout_settextcolor(layout, &colour);
    jtextlayout_draw(layout, ctx);
    jtextlayout_destroy(layout);
    jfont_destroy(font);
    jgraphics_destroy(ctx);
}
