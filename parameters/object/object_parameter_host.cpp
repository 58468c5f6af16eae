// What the host program learns of a device's boxes: the help text of the
// box under the mouse, shown in its info view (the object bound to
// "zfd_kernel"), and the selection of a box its own views do not show.
#include "zov/parameter.h"
#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstddef>
#include <string>

namespace {

// The info view takes a title of at most this many bytes.
constexpr size_t kMostTitleBytes = 1023;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

bool continuation_byte(unsigned char c)
{
    return (c & 0xc0) == 0x80;
}

// Cut before a character that would cross the limit, never inside one: the
// host is handed valid UTF-8 text.
std::string cut_title(const char *title)
{
    std::string t = title ? title : "";
    if (t.size() <= kMostTitleBytes)
        return t;
    size_t end = kMostTitleBytes;
    while (end > 0 && continuation_byte(static_cast<unsigned char>(t[end])))
        --end;
    t.resize(end);
    return t;
}

} // namespace

extern "C" {

void object_parameter_dovainfo_writetext(long visible, const char *title, const char *body, t_object *device,
                                         long toplevel)
{
    auto *kernel = static_cast<t_object *>(sym("zfd_kernel")->s_thing);
    if (!kernel)
        return;
    if (!visible) {
        object_parameter_dovainfo_clear();
        return;
    }
    const std::string cut = cut_title(title);
    object_method(kernel, sym("showhelptext"), cut.c_str(), body ? body : "", device,
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(toplevel ? 1 : 0)));
}

void object_parameter_box_selected(t_object *box)
{
    t_object *object = box ? jbox_get_object(box) : nullptr;
    if (!object || !object_parameter_is_parameter(object))
        return;
    // The host's own views show automated and stored numbers already.
    t_param_object *x = param_record_of(object);
    if (x && object_attr_getlong(object, sym("parameter_enable")) && x->parameter_type <= PARAM_TYPE_ENUM &&
        x->parameter_index >= 0 && x->parameter_invisible == PARAM_VISIBILITY_AUTOMATED)
        return;
    t_object *device = nullptr;
    if (object_parameter_getplugdevice(object, &device) == ERR_NONE && device)
        object_method(device, sym("deviceselected"));
}

}
