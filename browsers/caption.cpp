#include "browsers/caption.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/jcolor.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

class CaptionWindow final : public juce::Component {
public:
    CaptionWindow(const std::string &text, juce::Colour textColour, juce::Colour background)
        : text_(juce::String::fromUTF8(text.c_str())), textColour_(textColour), background_(background)
    {
        setOpaque(background.isOpaque());
        setInterceptsMouseClicks(false, false);
    }

    void paint(juce::Graphics &g) override
    {
        g.fillAll(background_);
        g.setColour(textColour_);
        g.setFont(juce::Font(12.0f));
        g.drawFittedText(text_, getLocalBounds().reduced(4, 0), juce::Justification::centredLeft, 1);
    }

    const juce::String &text() const noexcept { return text_; }

private:
    juce::String text_;
    juce::Colour textColour_, background_;
};

struct t_caption {
    t_object ob;
    std::unique_ptr<CaptionWindow> *window;
    std::string *text;
};

t_class *s_class = nullptr;

juce::Colour colour_of(const t_jrgba *given, const char *theme)
{
    t_jrgba c{0, 0, 0, 1};
    if (given)
        c = *given;
    else
        jcolor_getcolor(gensym(theme), &c, nullptr);
    const auto byte = [](double v) { return static_cast<juce::uint8>(juce::jlimit(0.0, 1.0, v) * 255 + 0.5); };
    return juce::Colour(byte(c.red), byte(c.green), byte(c.blue), byte(c.alpha));
}

void *caption_new()
{
    auto *x = static_cast<t_caption *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->window = new std::unique_ptr<CaptionWindow>;
    x->text = new std::string;
    return x;
}

void caption_hide(t_caption *x)
{
    x->window->reset();
    x->text->clear();
}

void caption_free(t_caption *x)
{
    caption_hide(x);
    delete x->window;
    delete x->text;
}

// view, screen rectangle, text, text colour, background (null colours take
// the toolbar's theme colours), and two flags that shape nothing here.
void caption_show(t_caption *x, t_object *, const t_rect *r, const char *text, const t_jrgba *textcolor,
                  const t_jrgba *bgcolor, long, long)
{
    caption_hide(x);
    if (!r || !text || r->width <= 0 || r->height <= 0)
        return;
    *x->text = text;
    auto window = std::make_unique<CaptionWindow>(text, colour_of(textcolor, "toolbar_enabled_off"),
                                                  colour_of(bgcolor, "toolbar_background_active"));
    window->setBounds(juce::roundToInt(r->x), juce::roundToInt(r->y), juce::roundToInt(r->width),
                      juce::roundToInt(r->height));
    window->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks);
    window->setVisible(true);
    *x->window = std::move(window);
}

}

extern "C" void caption_initclass(void)
{
    if (s_class)
        return;
    s_class = class_new("caption", fn_cast<method>(caption_new), fn_cast<method>(caption_free), sizeof(t_caption),
                        nullptr, 0);
    class_addmethod(s_class, fn_cast<method>(caption_show), "show", ATOM_PRIVATE, 0);
    class_addmethod(s_class, fn_cast<method>(caption_hide), "hide", 0);
    class_register(gensym("nobox"), s_class);
}

namespace zov_browsers {

juce::Component *caption_window(t_object *caption)
{
    if (!caption || !object_classname_compare(caption, gensym("caption")))
        return nullptr;
    return reinterpret_cast<t_caption *>(caption)->window->get();
}

const char *caption_text(t_object *caption)
{
    if (!caption || !object_classname_compare(caption, gensym("caption")))
        return "";
    return reinterpret_cast<t_caption *>(caption)->text->c_str();
}

}

extern "C" const char *systemfontname_bold(void)
{
    static char buffer[1024];
    t_symbol *font = systemfontsym();
    std::string name = font ? font->s_name : "";
    const size_t at = name.find("Regular");
    if (at != std::string::npos)
        name.replace(at, 7, "Bold");
    const size_t first = name.find_first_not_of(" \t\r\n");
    const size_t last = name.find_last_not_of(" \t\r\n");
    const bool trimmed_differs = first == std::string::npos ? !name.empty() : first != 0 || last != name.size() - 1;
    if (trimmed_differs)
        name = "\"" + name + "\"";
    std::snprintf(buffer, sizeof buffer, "%s", name.c_str());
    return buffer;
}
