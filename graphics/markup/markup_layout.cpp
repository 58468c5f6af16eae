// One layout pass of markup text into a hypertext component: expat reads
// the text wrapped in one element, and each tag changes the style or makes
// a link.
#include "graphics/markup/markup.h"
#include "graphics/markup/markup_component.h"

#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "zov/class.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <expat.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t buffer_size = 2048;

// One level of the font stack. A null or empty face, a size of -1 and an all-zero colour mean "not
// set here", and the lookups then go on to the level below.
struct fonttag {
    t_symbol *face;
    long size;
    t_jrgba color;
};

// A bounded text buffer: at most 2,047 bytes, cut at a character boundary.
struct bounded_text {
    std::string text;
    void clear() { text.clear(); }
    void append(const char *s, size_t n)
    {
        // The inner minimum keeps the unsigned subtraction from wrapping. With 2,040 bytes held
        // the room is 7, so a piece of 10 bytes is cut to 7 or slightly fewer; once the buffer is
        // full, further text is dropped.
        const size_t room = buffer_size - 1 - std::min(text.size(), buffer_size - 1);
        text.append(s, zov_markup::utf8_cut(s, n, room));
    }
    void append(const std::string &s) { append(s.data(), s.size()); }
    void assign(const char *s)
    {
        clear();
        if (s)
            append(s, std::strlen(s));
    }
};

// Holds both the settings that outlast a pass (component, initial font, link style) and the values
// layout_initparsing resets for each pass. The parser keeps this object's address as its user
// data, so the object must stay where it is while a parser exists.
struct layout_state {
    long justification = 0;
    std::vector<fonttag> fontstack;
    XML_Parser parser = nullptr;
    std::string source;
    MarkupComponent *component = nullptr;
    fonttag initial{nullptr, 12, {0, 0, 0, 1}};
    long linkbold = 0;
    long linkunderline = 1;
    t_jrgba linkcolor{0, 0, 1, 1};
    long bolddepth = 0, italicdepth = 0, underlinedepth = 0, anchordepth = 0, linkdepth = 0;
    bounded_text target, linktext, plaintext, title;
    // The definition whose text is being collected, borrowed from the element table; null when no
    // defined element is open.
    t_element *current = nullptr;
    t_hashtab *elements = nullptr;

    ~layout_state()
    {
        if (parser)
            XML_ParserFree(parser);
    }
};

// The object header comes first so that the object system can treat the struct as a t_object. The
// C++ members sit behind a pointer, where new and delete run their constructors and destructors.
struct t_markuplayout {
    t_object ob;
    layout_state *state;
};

t_class *s_layout_class = nullptr;

bool all_zero(const t_jrgba &c)
{
    return c.red == 0 && c.green == 0 && c.blue == 0 && c.alpha == 0;
}

std::string lowered(const char *name)
{
    // Tag names are compared in lower case and only their first 511 bytes count. The cast to
    // unsigned char is needed because tolower is undefined for negative values.
    std::string out(name, strnlen(name, 511));
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

juce::Font current_font(layout_state &s, bool link)
{
    t_symbol *face = nullptr;
    long size = -1;
    // Searches from the innermost font tag outwards, for face and size separately: a tag with only
    // a face inside a tag with size 20 gives that face at size 20. The bottom entry is the initial
    // font, so it is asked last.
    for (auto it = s.fontstack.rbegin(); it != s.fontstack.rend() && (!face || size == -1); ++it) {
        if (!face && it->face && it->face->s_name[0])
            face = it->face;
        if (size == -1 && it->size != -1)
            size = it->size;
    }
    int style = juce::Font::plain;
    // A link takes bold and underline from the link style alone and ignores open b and u tags;
    // italics follow the open tags in both cases.
    if (link ? s.linkbold : s.bolddepth > 0)
        style |= juce::Font::bold;
    if (s.italicdepth > 0)
        style |= juce::Font::italic;
    if (link ? s.linkunderline : s.underlinedepth > 0)
        style |= juce::Font::underlined;
    juce::Font font(face ? juce::String::fromUTF8(face->s_name) : juce::Font::getDefaultSansSerifFontName(), 12.0f,
                    style);
    // The height passed to the constructor is only a placeholder; the size is applied here in
    // points, with 12 for a size of zero or less.
    return font.withPointHeight(static_cast<float>(size > 0 ? size : 12));
}

juce::Colour current_colour(layout_state &s, bool link)
{
    // An open defined element decides first, with its own colour or else the link colour. Outside
    // one, links take the link colour and plain text the innermost font tag that has a colour.
    t_jrgba c{0, 0, 0, 0};
    if (s.current)
        c = s.current->hascolor ? s.current->color : s.linkcolor;
    else if (link)
        c = s.linkcolor;
    else
        for (auto it = s.fontstack.rbegin(); it != s.fontstack.rend(); ++it)
            if (!all_zero(it->color)) {
                c = it->color;
                break;
            }
    return juce_color_from_jrgba(&c);
}

HypertextComponent *hypertext(layout_state &s)
{
    return s.component ? s.component->getLayout() : nullptr;
}

void append_text(layout_state &s, const std::string &text, bool link_style = false)
{
    if (HypertextComponent *h = hypertext(s))
        h->appendText(juce::String::fromUTF8(text.c_str()), current_font(s, link_style), current_colour(s, link_style));
}

void append_link(layout_state &s, const std::string &text, const std::string &target, const std::string &tooltip,
                 const juce::Font &font, juce::Colour colour)
{
    if (HypertextComponent *h = hypertext(s))
        h->appendLink(juce::String::fromUTF8(text.c_str()), juce::String::fromUTF8(target.c_str()),
                      juce::String::fromUTF8(tooltip.c_str()), font, colour);
}

void flush_plain(layout_state &s)
{
    // Plain text waits here until the next tag, so it must be added before that tag changes a
    // depth or the font stack; otherwise it would take the style of what follows. The wrapper's
    // end tag flushes the last piece.
    if (s.plaintext.text.empty())
        return;
    append_text(s, s.plaintext.text);
    s.plaintext.clear();
}

const char *attribute(const XML_Char **atts, const char *name, bool anycase)
{
    // Expat passes names and values in turn, ended by a null. The returned value belongs to the
    // parser and lasts only for the callback, so callers copy what they keep.
    for (int i = 0; atts && atts[i]; i += 2)
        if (anycase ? strcasecmp(atts[i], name) == 0 : std::strcmp(atts[i], name) == 0)
            return atts[i + 1];
    return nullptr;
}

t_element *defined(layout_state &s, const std::string &name)
{
    // A lookup result of 0 means found. The name is already in lower case here, so a definition is
    // matched only if its symbol is in lower case.
    void *found = nullptr;
    if (s.elements && hashtab_lookup(s.elements, gensym(name.c_str()), &found) == 0)
        return static_cast<t_element *>(found);
    return nullptr;
}

// Called by expat for each opening tag. The built-in names are tested first, so a definition with
// one of those names is not reached, and a tag that matches nothing leaves the style unchanged
// while its text is still shown.
void XMLCALL start_tag(void *data, const XML_Char *raw, const XML_Char **atts)
{
    layout_state &s = *static_cast<layout_state *>(data);
    flush_plain(s);
    const std::string name = lowered(raw);
    if (name == "b")
        ++s.bolddepth;
    else if (name == "i")
        ++s.italicdepth;
    else if (name == "u")
        ++s.underlinedepth;
    else if (name == "a") {
        ++s.anchordepth;
        s.linktext.clear();
        s.title.clear();
        // An anchor without "href" links to the empty target.
        s.target.assign(attribute(atts, "href", true));
        s.title.assign(attribute(atts, "title", false));
    } else if (name == "font") {
        // These are the "not set" marks, so an attribute left out is inherited from the enclosing
        // font tag.
        fonttag tag{gensym(""), -1, {0, 0, 0, 0}};
        if (const char *face = attribute(atts, "face", false))
            tag.face = gensym(face);
        if (const char *size = attribute(atts, "size", false))
            tag.size = std::strtol(size, nullptr, 10);
        if (const char *color = attribute(atts, "color", false))
            tag.color = zov_markup::parse_colour(color);
        s.fontstack.push_back(tag);
    } else if (name == "link") {
        ++s.linkdepth;
        // The attributes become one message-like text, with values that contain a space put in
        // quotes: to="a b" id="3" gives link to "a b" id 3, followed by a space.
        s.target.assign("link ");
        for (int i = 0; atts && atts[i]; i += 2) {
            const bool quote = std::strchr(atts[i + 1], ' ') != nullptr;
            s.target.append(std::string(atts[i]) + " ");
            s.target.append(quote ? "\"" + std::string(atts[i + 1]) + "\" " : std::string(atts[i + 1]) + " ");
        }
        s.linktext.clear();
        s.title.clear();
    } else if (t_element *e = defined(s, name)) {
        s.linktext.clear();
        s.title.clear();
        s.current = e;
        // Each flag adds at most one, and end_tag takes away the same amount from the same
        // definition, so the depths balance.
        s.bolddepth += e->bold ? 1 : 0;
        s.italicdepth += e->italic ? 1 : 0;
        s.underlinedepth += e->underline ? 1 : 0;
    }
}

// Finishes what start_tag began: styles are lowered, and text gathered for an anchor, link or
// defined element is added to the hypertext in one piece.
void XMLCALL end_tag(void *data, const XML_Char *raw)
{
    layout_state &s = *static_cast<layout_state *>(data);
    flush_plain(s);
    const std::string name = lowered(raw);
    if (name == "b")
        --s.bolddepth;
    else if (name == "i")
        --s.italicdepth;
    else if (name == "u")
        --s.underlinedepth;
    else if (name == "a") {
        if (s.anchordepth <= 0)
            return;
        --s.anchordepth;
        // An anchor inside a defined element takes that element's colour if it has one, otherwise
        // the link colour.
        const t_jrgba c = s.current && s.current->hascolor ? s.current->color : s.linkcolor;
        append_link(s, s.linktext.text, s.target.text, s.title.text, current_font(s, true), juce_color_from_jrgba(&c));
    } else if (name == "br")
        append_text(s, "\r");
    else if (name == "font") {
        // The bottom entry is the initial font and must stay, since it is the last fallback for
        // face, size and colour.
        if (s.fontstack.size() >= 2)
            s.fontstack.pop_back();
    } else if (name == "link") {
        if (s.linkdepth <= 0)
            return;
        --s.linkdepth;
        append_link(s, s.linktext.text, s.target.text, "", current_font(s, true),
                    juce_color_from_jrgba(&s.linkcolor));
    } else if (s.current && name == s.current->name->s_name) {
        t_element *e = s.current;
        if (e->link) {
            // Without a format the target is the element's text itself.
            const std::string target = zov_markup::format_target(e->format ? e->format->s_name : "%s",
                                                                 s.linktext.text.c_str());
            append_link(s, s.linktext.text, target, "", current_font(s, false), juce_color_from_jrgba(&s.linkcolor));
        } else {
            std::string text = s.linktext.text;
            // Spaces at the end of a styled element are dropped; links above keep theirs.
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            append_text(s, text);
        }
        // Lowered only after the text was added, because current_font reads these depths and
        // current_colour reads the current element.
        s.bolddepth -= e->bold ? 1 : 0;
        s.italicdepth -= e->italic ? 1 : 0;
        s.underlinedepth -= e->underline ? 1 : 0;
        s.current = nullptr;
    }
}

// Expat may deliver one run of text in several calls and does not end it with a zero byte, so the
// length is needed and the pieces are appended to what is already held.
void XMLCALL character_data(void *data, const XML_Char *text, int len)
{
    layout_state &s = *static_cast<layout_state *>(data);
    // Each piece the parser hands over collapses its own whitespace.
    const juce::String piece = juce::String::fromUTF8(text, len);
    juce::String collapsed;
    bool in_space = false;
    // A run of whitespace gives one space, written when the run starts: "a", two spaces, a tab and
    // "b" become "a b".
    for (auto p = piece.getCharPointer(); !p.isEmpty(); ++p) {
        if (juce::CharacterFunctions::isWhitespace(*p)) {
            if (!in_space)
                collapsed << ' ';
            in_space = true;
        } else {
            collapsed << juce::String::charToString(*p);
            in_space = false;
        }
    }
    const std::string utf8 = collapsed.toStdString();
    // Text inside an anchor, link or defined element is kept until its end tag; other text waits
    // for flush_plain.
    if (s.anchordepth > 0 || s.linkdepth > 0 || s.current)
        s.linktext.append(utf8);
    else
        s.plaintext.append(utf8);
}

// Methods of "markuplayout".

void *layout_new()
{
    auto *x = static_cast<t_markuplayout *>(object_alloc(s_layout_class));
    if (x)
        x->state = new layout_state;
    return x;
}

void layout_free(t_markuplayout *x)
{
    delete x->state;
    x->state = nullptr;
}

// The component is borrowed. It has to be set before setbgcolor and initparsing, which otherwise
// leave the component untouched, and before parse, which would have nowhere to add the text.
void layout_setcomponent(t_markuplayout *x, MarkupComponent *c)
{
    x->state->component = c;
}

void layout_setjustification(t_markuplayout *x, long j)
{
    x->state->justification = j;
    if (HypertextComponent *h = hypertext(*x->state))
        h->setJustification(juce::Justification(zov_markup::justification_flags(j)));
}

void layout_setinitialfont(t_markuplayout *x, t_symbol *face, long size, t_jrgba *color)
{
    // Takes effect at the next initparsing, which copies it to the bottom of the font stack.
    // Without a colour it is opaque black.
    x->state->initial = {face, size, color ? *color : t_jrgba{0, 0, 0, 1}};
}

void layout_setlinkstyle(t_markuplayout *x, long bold, long underline, t_jrgba *color)
{
    x->state->linkbold = bold;
    x->state->linkunderline = underline;
    // A null colour keeps the previous link colour.
    if (color)
        x->state->linkcolor = *color;
}

void layout_setbgcolor(t_markuplayout *x, t_jrgba *color)
{
    if (x->state->component && color)
        x->state->component->setBackgroundColor(juce_color_from_jrgba(color));
}

// Prepares a pass: a fresh parser, the wrapped source, reset state and an emptied component. It
// comes after the setters and before layout_parse, once for each pass.
void layout_initparsing(t_markuplayout *x, const char *text, t_hashtab *elements)
{
    layout_state &s = *x->state;
    // An expat parser reads one document, so each pass needs a new one; the old one stays until
    // here for layout_geterror.
    if (s.parser)
        XML_ParserFree(s.parser);
    s.parser = XML_ParserCreate(nullptr);
    XML_SetUserData(s.parser, &s);
    XML_SetElementHandler(s.parser, start_tag, end_tag);
    XML_SetCharacterDataHandler(s.parser, character_data);
    // XML allows a single root element, so the wrapper lets the text be loose words and several
    // tags. It adds no line break, so the parser's line numbers are those of the text itself.
    s.source = std::string("<foo>") + (text ? text : "") + "</foo>";
    s.target.clear();
    s.linktext.clear();
    s.plaintext.clear();
    s.title.clear();
    s.bolddepth = s.italicdepth = s.underlinedepth = s.anchordepth = s.linkdepth = 0;
    s.current = nullptr;
    s.fontstack = {s.initial};
    // The table is borrowed and read during layout_parse, so it must still exist then.
    s.elements = elements;
    if (s.component) {
        if (juce::Viewport *v = s.component->getViewport())
            v->setViewPosition(0, 0);
        s.component->getLayout()->clear();
    }
}

long layout_parse(t_markuplayout *x)
{
    layout_state &s = *x->state;
    if (!s.parser)
        return 0;
    // The whole source goes in as one final piece and the callbacks run inside this call. The
    // result is 1 on success and 0 on an error; text added before the error stays in the
    // component.
    return XML_Parse(s.parser, s.source.c_str(), static_cast<int>(s.source.size()), 1);
}

// The parser's state after a failed parse: its line and error text.
void layout_geterror(t_markuplayout *x, long *line, const char **text, const char **source)
{
    // The source pointer is into this object's own string and lasts until the next initparsing or
    // the object's end.
    layout_state &s = *x->state;
    *line = s.parser ? static_cast<long>(XML_GetCurrentLineNumber(s.parser)) : 0;
    *text = s.parser ? XML_ErrorString(XML_GetErrorCode(s.parser)) : "";
    *source = s.source.c_str();
}

}

int zov_markup::justification_flags(long j)
{
    // A value other than 1 or 2 counts as left.
    return j == 1 ? 36 : j == 2 ? 2 : 1;
}

size_t zov_markup::utf8_cut(const char *text, size_t length, size_t limit)
{
    if (length <= limit)
        return length;
    // Reading text[limit] is within bounds because the length is greater than the limit here. For
    // the two-byte "é" and a limit of 1, byte 1 is a continuation byte, so n steps back to 0 and
    // the character is dropped whole.
    size_t n = limit;
    // Step back over continuation bytes to the start of the cut character.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

t_jrgba zov_markup::parse_colour(const char *text)
{
    const t_jrgba black{0, 0, 0, 1};
    if (!text)
        return black;
    if (*text == '#')
        ++text;
    // Exactly six digits are accepted; short forms and trailing characters give black.
    if (std::strlen(text) != 6)
        return black;
    double c[3];
    for (int i = 0; i < 3; ++i) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            const char ch = text[i * 2 + k];
            if (!std::isxdigit(static_cast<unsigned char>(ch)))
                return black;
            // Two digits make one channel: in "#ff8000" the pair "80" is 8 * 16 + 0 = 128, and 128
            // / 255 is about 0.502.
            v = v * 16 + (std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : std::tolower(ch) - 'a' + 10);
        }
        c[i] = v / 255.0;
    }
    return {c[0], c[1], c[2], 1};
}

std::string zov_markup::format_target(const char *format, const char *text)
{
    std::string out;
    bool placed = false;
    // With the text "x", the format "go %s %s %%" gives "go x %s %". The inserted text is not
    // scanned again, so a percent sign in it stays as it is.
    for (const char *p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else if (!placed && p[0] == '%' && p[1] == 's') {
            out += text;
            placed = true;
            ++p;
        } else
            out += *p;
    }
    // The limit applies to the finished result, so a long text can push out the end of the format.
    out.resize(utf8_cut(out.data(), out.size(), buffer_size - 1));
    return out;
}

extern "C" {

void layout_initclass(void)
{
    if (s_layout_class)
        return;
    t_class *c = class_new("markuplayout", fn_cast<method>(layout_new), fn_cast<method>(layout_free),
                           sizeof(t_markuplayout), nullptr, 0, 0);
    class_addmethod(c, fn_cast<method>(layout_setcomponent), "setcomponent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(layout_setjustification), "setjustification", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(layout_setinitialfont), "setinitialfont", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(layout_setlinkstyle), "setlinkstyle", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(layout_setbgcolor), "setbgcolor", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(layout_initparsing), "initparsing", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(layout_parse), "parse", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(layout_geterror), "geterror", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    // Set last; layout_new allocates from this class, and a second call of layout_initclass
    // returns early because of it.
    s_layout_class = c;
}

t_element *element_new(t_symbol *name, t_symbol *format, long link, long bold, long italic, long underline,
                       t_jrgba *color)
{
    auto *e = static_cast<t_element *>(sysmem_newptr(sizeof(t_element)));
    e->name = name;
    e->format = format;
    e->link = link;
    e->bold = bold;
    e->underline = underline;
    e->italic = italic;
    e->color = color ? *color : t_jrgba{0, 0, 0, 0};
    // Opaque black has an alpha of 1 and so counts as a colour; a null or all-zero colour means
    // the link colour is used instead.
    e->hascolor = !all_zero(e->color);
    return e;
}

}
