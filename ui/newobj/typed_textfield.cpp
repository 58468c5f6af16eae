#include "ui/newobj/typed_textfield.h"

#include "zov/attr.h"
#include "zov/jtextfield_api.h"
#include "zov/symbol.h"

void typed_textfield_setup(t_jbox *box)
{
    t_object *tf = box ? jbox_get_textfield(&box->b_ob) : nullptr;
    if (!tf)
        return;
    object_attr_setchar(tf, gensym("editwhenunlocked"), 1);
    textfield_set_autofixwidth(tf, 1);
    textfield_set_editonclick(tf, 0);
    textfield_set_wantsreturn(tf, 0);
}
