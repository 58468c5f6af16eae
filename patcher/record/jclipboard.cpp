// The data types on the clipboard, as the "clipboard" class sees them. The
// class belongs to the window layer; without it the clipboard holds nothing
// the patcher can use.
#include "zov/clipboard.h"

#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

extern "C" {

long jclipboard_datatypes(void)
{
    auto *clipboard = static_cast<t_object *>(object_new(_sym_nobox, _sym_clipboard));
    if (!clipboard)
        return 0;
    auto types = reinterpret_cast<t_ptr_int>(object_method(clipboard, gensym("datatypes")));
    object_free(clipboard);
    return static_cast<long>(types);
}

}
