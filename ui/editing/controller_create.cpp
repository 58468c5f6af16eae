// Boxes made through the controller from a box dictionary (drops, for now).
#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"
#include "zov/symbol.h"

// Makes one box in the controller's patcher from a dictionary that stays the caller's, wrapping it
// under the box key for newobject_fromdictionary and detaching it again before the wrapper is
// freed.
extern "C" t_object *jpatchercontroller_createobject(t_object *x, t_dictionary *d, long flags)
{
    t_object *patcher = jpatchercontroller_getpatcher(x);
    if (!patcher || !d)
        return nullptr;
    t_dictionary *wrapper = dictionary_new();
    if (!wrapper)
        return nullptr;
    dictionary_appenddictionary(wrapper, _sym_box, reinterpret_cast<t_object *>(d));
    t_object *box = newobject_fromdictionary(patcher, wrapper);
    // The caller keeps its dictionary.
    dictionary_chuckentry(wrapper, _sym_box);
    object_free(wrapper);
    if (!box)
        return nullptr;
    // Each flag acts only if the box has the matching method: 0x9 brings it to the front and fixes
    // its width.
    if ((flags & 0x1) && my_object_getmethod(box, _sym_bringtofront))
        object_method(box, _sym_bringtofront);
    if ((flags & 0x8) && my_object_getmethod(box, gensym("fixwidth")))
        object_method(box, gensym("fixwidth"));
    // The caller gets the object inside the box, not the box; null means that nothing was made.
    return jbox_getobject(box);
}
