#include "ui/newobj/typed_textfield.h"

#include "patcher/boxes/jbox_internal.h"
#include "zov/attr.h"
#include "zov/jtextfield_api.h"
#include "zov/symbol.h"

void typed_textfield_apply(t_jbox *, t_object *tf)
{
    object_attr_setchar(tf, gensym("editwhenunlocked"), 1);
    textfield_set_autofixwidth(tf, 1);
    textfield_set_editonclick(tf, 0);
    textfield_set_wantsreturn(tf, 0);
}

// A field still waiting takes these when it is made.
void typed_textfield_setup(t_jbox *box)
{
    jbox_textfield_setup(box, typed_textfield_apply);
}
