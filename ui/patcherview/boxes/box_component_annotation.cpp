// A box's annotation in the window's clue: the box's own annotation text
// under a headline naming it, else the class's one-line digest from the
// reference pages. A view with an owner (a patcher shown inside something)
// leaves annotations to that owner. Inside a host the text goes to the
// host's info view instead, with the parameter's name as its headline.
#include "ui/patcherview/boxes/box_component.h"

#include "app/plugin/plugin_build.h"
#include "database/help_open.h"
#include "database/refpage.h"
#include "ui/clue/jclue.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include "zov/parameter.h"

#include <cstring>
#include <string>

// The application's switch: programs without it are never the plug-in.
#pragma weak zov_plugin_build

namespace {

// The annotation shown for a box is chosen by showAnnotation: inside a host showHostAnnotation
// takes over, otherwise show_box_annotation writes the box's own text and show_class_digest stands
// in when there is none. Both routes fall back on class_headline, which builds the class line and
// also registers the object with the view. Window text ends in jclue_writetext and host text in
// writeAnnotation. An owner with a "boxannotation" method receives the box's own text in place of
// either.
constexpr size_t kHeadlineSize = 1024;

t_symbol *S(const char *s)
{
    return gensym(s);
}

bool filled(const t_symbol *s)
{
    return s && s->s_name && *s->s_name;
}

// Keeps at most size - 1 bytes, as a buffer of that size with its terminator would: with 1024, a
// string of 1024 bytes is cut to 1023 and one of 1023 is left whole. The size must be at least 1,
// since size - 1 would wrap at 0.
std::string cut(std::string s, size_t size)
{
    if (s.size() >= size)
        s.resize(size - 1);
    return s;
}

t_object *view_owner(t_object *view)
{
    return view ? object_attr_getobj(view, S("owner")) : nullptr;
}

// The first word of the box's typed text ("newobj" and "jbogus" boxes).
std::string first_word(t_object *box)
{
    t_object *field = jbox_get_textfield(box);
    char *text = nullptr;
    long size = 0;
    if (field && object_valid(field))
        object_method(field, S("gettextptr"), &text, &size);
    if (!text || size <= 0)
        return {};
    // The reported size is only an upper bound here; strnlen stops at an earlier terminator, so no
    // zero byte ends up in the word.
    const std::string all(text, strnlen(text, static_cast<size_t>(size)));
    const size_t start = all.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return {};
    const size_t end = all.find_first_of(" \t\r\n", start);
    // For "  metro 500" start is 2 and end is 7, so the five characters "metro" remain. Without a
    // later blank the rest of the text is the word.
    return cut(all.substr(start, end == std::string::npos ? std::string::npos : end - start), 256);
}

// The annotation must be neither null nor empty; showAnnotation tests this before calling.
void show_box_annotation(t_object *view, t_object *box, t_object *object, const char *annotation)
{
    t_symbol *name = object ? object_attr_getsym(object, _sym_annotation_name) : nullptr;
    if (t_object *owner = view_owner(view)) {
        // An owner without this method does not silence the box: control falls through to the clue
        // below.
        if (zgetfn(owner, S("boxannotation"))) {
            object_method(owner, S("boxannotation"), box, filled(name) ? name : _sym_nothing, S(annotation));
            return;
        }
    }
    long kind = 2;
    std::string headline;
    // The headline comes from the first filled source: the annotation name, then the scripting
    // name, then the description. With none of them it stays empty and the text is written alone.
    // Only an annotation name can change the kind, from 2 to 8, when its attribute is marked
    // invisible.
    if (filled(name)) {
        headline = name->s_name;
        if (object_attr_attr_getlong(object, _sym_annotation_name, S("invisible")))
            kind = 8;
    } else if (t_symbol *varname = jbox_get_varname(box); filled(varname)) {
        // A slider with the scripting name gain reads "slider (gain)".
        headline = std::string(object ? object_classname(object)->s_name : "") + " (" + varname->s_name + ")";
    } else if (t_symbol *description = object_attr_getsym(box, S("description")); filled(description)) {
        headline = description->s_name;
    }
    jclue_writetext(kind, nullptr, cut(headline, kHeadlineSize).c_str(), annotation);
}

bool inside_host()
{
    // A weak function that was not linked in has a null address, so the address is tested before
    // the call.
    return zov_plugin_build && zov_plugin_build();
}

enum class class_text { none, digest, name };

// The class's digest as "class: digest", or the class name alone when the
// class has no reference page; the box is registered as the one annotated.
class_text class_headline(t_object *view, t_object *box, t_object *object, std::string &head)
{
    t_symbol *boxclass = object_classname(box);
    std::string classname = filled(boxclass) ? boxclass->s_name : "";
    // These boxes are looked up by the word typed in them, even when they hold an object. Other
    // boxes use the class of their object, or their own class if they have none.
    if (boxclass == S("newobj") || boxclass == S("jbogus"))
        classname = first_word(box);
    else if (object)
        classname = object_classname(object)->s_name;
    t_object *patcher = jbox_get_patcher(box);
    t_symbol *name_space = patcher ? object_attr_getsym(patcher, S("classnamespace")) : nullptr;
    t_dictionary *info =
        classname.empty() ? nullptr : object_refpage_get_class_info_fromclassname_ex(name_space, S(classname.c_str()));
    // This comes before the returns below, so the object is registered even when no headline
    // results.
    if (view && object) {
        // The view hears the object go, so the entry never outlives it.
        object_obex_storeflags(view, S("##annotating##"), object, CONTAINER_FLAG_REF);
        object_attach_byptr_register(view, object, S("box"));
    }
    if (info) {
        const char *digest = nullptr;
        // A page without a digest gives no headline at all; the bare class name is used only when
        // there is no page.
        if (dictionary_getstring(info, S("digest"), &digest) != ERR_NONE || !digest)
            return class_text::none;
        head = classname;
        if (classname == "jpatcher")
            if (t_symbol *description = object_attr_getsym(box, S("description")); filled(description))
                head = description->s_name;
        // Class "metro" with the digest "Sends bangs" gives "metro: Sends bangs". For a jpatcher
        // the box's description, if filled, replaces the class name.
        head = cut(head + ": " + digest, kHeadlineSize);
        return class_text::digest;
    }
    if (classname.empty() || classname == "jpatcher")
        return class_text::none;
    head = cut(classname, kHeadlineSize);
    return class_text::name;
}

void show_class_digest(t_object *view, t_object *box, t_object *object)
{
    std::string head;
    if (class_headline(view, box, object, head) != class_text::none)
        jclue_writetext(2, nullptr, head.c_str(), "");
}

}

void BoxComponent::showAnnotation()
{
    annotationShown = true;
    t_object *view = getView();
    t_object *object = jbox_get_object(box);
    const char *annotation = jbox_get_annotation(box);
    // The host route is tried before the annotation is examined, because a parameter is shown
    // there even when its annotation is empty.
    if (inside_host())
        showHostAnnotation(view, object, annotation);
    else if (annotation && *annotation)
        show_box_annotation(view, box, object, annotation);
    else if (!view_owner(view))
        show_class_digest(view, box, object);
}

void BoxComponent::clearAnnotation()
{
    annotationShown = false;
    jclue_clear(0, 0);
}

void BoxComponent::showHostAnnotation(t_object *view, t_object *object, const char *annotation)
{
    long visible = 1;
    std::string title;
    const std::string body = annotation ? annotation : "";
    // A parameter is handled first and never passed to the owner. Its title and visibility both
    // come from the parameter call, which sets visible through the pointer.
    if (object && object_parameter_is_parameter(object)) {
        t_symbol *name = object_parameter_get_effective_annotation_name(object, &visible);
        title = filled(name) ? cut(name->s_name, kHeadlineSize) : std::string();
    } else if (!body.empty()) {
        t_symbol *name = object ? object_attr_getsym(object, _sym_annotation_name) : nullptr;
        if (t_object *owner = view_owner(view); owner && zgetfn(owner, S("boxannotation"))) {
            object_method(owner, S("boxannotation"), box, filled(name) ? name : _sym_nothing, S(annotation));
            return;
        }
        if (filled(name)) {
            title = name->s_name;
            // The attribute says invisible while the host call takes visible, so the value is
            // turned round.
            visible = object_attr_attr_getlong(object, _sym_annotation_name, S("invisible")) ? 0 : 1;
        } else if (t_symbol *varname = jbox_get_varname(box); filled(varname)) {
            // The host's info view names the box by its scripting name alone.
            title = varname->s_name;
        } else if (t_symbol *description = object_attr_getsym(box, S("description")); filled(description)) {
            title = description->s_name;
        }
    } else {
        if (view_owner(view))
            return;
        // The class line goes out as the title with an empty body, and only if class_headline
        // found one.
        if (class_headline(view, box, object, title) != class_text::none)
            writeAnnotation(1, title.c_str(), "");
        return;
    }
    writeAnnotation(visible, title.c_str(), body.c_str());
}

void BoxComponent::writeAnnotation(long visible, const char *title, const char *body)
{
    t_object *patcher = jbox_get_patcher(box);
    t_object *top = patcher ? jpatcher_get_toppatcher(patcher) : nullptr;
    t_object *device = nullptr;
    // The top patcher fills in the device through the pointer. It starts as null, so if none is
    // supplied nothing is written.
    if (top)
        object_method(top, S("getplugdevice"), &device);
    // The last argument is 1 for a box directly in the top patcher and 0 for one in a nested
    // patcher.
    if (device)
        object_parameter_dovainfo_writetext(visible, title, body, device, top == patcher ? 1 : 0);
}
