// A watchpoint's history as text, in a window of the text editor.
#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/jed.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"
#include "zov/wiretap.h"

#include <string>

extern "C" void history_open(t_history *x, t_symbol *classname)
{
    long size = 0;
    char *text = nullptr;
    if (!x || history_totext_count(x, x->h_count, 0, &size, &text) != ERR_NONE || !text)
        return;
    if (*text)
        if (t_object *editor = jed_new(nullptr, 0)) {
            object_method(editor, gensym("settext"), text, gensym("utf-8"));
            const std::string title =
                std::string(str_tr("Wiretap History")) + " (" + (classname ? classname->s_name : "") + ")";
            object_attr_setsym(editor, gensym("title"), gensym(title.c_str()));
        }
    sysmem_freeptr(text);
}
