/* Attributes of a box's text field ("textfield", reached with
   jbox_get_textfield) read and written by name, so that the field's own
   notifications run. Valid C. */
#ifndef ZOV_JTEXTFIELD_API_H
#define ZOV_JTEXTFIELD_API_H

#include "zov/jgraphics.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

ZOV_API t_object *textfield_get_owner(t_object *tf);

/* -1 for a missing field or colour, the attribute error (the field has no
   "bgcolor"), -1 unless four values, else 0. */
ZOV_API t_zov_err textfield_get_textcolor(t_object *tf, t_jrgba *c);
ZOV_API t_zov_err textfield_set_textcolor(t_object *tf, const t_jrgba *c);
ZOV_API t_zov_err textfield_get_bgcolor(t_object *tf, t_jrgba *c);
ZOV_API t_zov_err textfield_set_bgcolor(t_object *tf, const t_jrgba *c);

/* Fills the outputs given (any may be null); -1 for a missing field or
   unless the margins are four values, which leaves every output alone. */
ZOV_API t_zov_err textfield_get_textmargins(t_object *tf, double *left, double *top, double *right,
                                            double *bottom);
ZOV_API t_zov_err textfield_set_textmargins(t_object *tf, double left, double top, double right, double bottom);

ZOV_API t_symbol *textfield_get_emptytext(t_object *tf);
ZOV_API t_zov_err textfield_set_emptytext(t_object *tf, t_symbol *s);

/* The flags: 0 for a missing field; setters answer the attribute result. */
ZOV_API char textfield_get_editonclick(t_object *tf);
ZOV_API t_zov_err textfield_set_editonclick(t_object *tf, char c);
ZOV_API char textfield_get_selectallonedit(t_object *tf);
ZOV_API t_zov_err textfield_set_selectallonedit(t_object *tf, char c);
ZOV_API char textfield_get_noactivate(t_object *tf);
ZOV_API t_zov_err textfield_set_noactivate(t_object *tf, char c);
ZOV_API char textfield_get_readonly(t_object *tf);
ZOV_API t_zov_err textfield_set_readonly(t_object *tf, char c);
ZOV_API char textfield_get_wordwrap(t_object *tf);
ZOV_API t_zov_err textfield_set_wordwrap(t_object *tf, char c);
ZOV_API char textfield_get_useellipsis(t_object *tf);
ZOV_API t_zov_err textfield_set_useellipsis(t_object *tf, char c);
ZOV_API char textfield_get_autoscroll(t_object *tf);
ZOV_API t_zov_err textfield_set_autoscroll(t_object *tf, char c);
ZOV_API char textfield_get_wantsreturn(t_object *tf);
ZOV_API t_zov_err textfield_set_wantsreturn(t_object *tf, char c);
ZOV_API char textfield_get_wantstab(t_object *tf);
ZOV_API t_zov_err textfield_set_wantstab(t_object *tf, char c);
ZOV_API char textfield_get_underline(t_object *tf);
ZOV_API t_zov_err textfield_set_underline(t_object *tf, char c);
ZOV_API char textfield_get_justification(t_object *tf);
ZOV_API t_zov_err textfield_set_justification(t_object *tf, char c);
ZOV_API char textfield_get_autofixwidth(t_object *tf);
ZOV_API t_zov_err textfield_set_autofixwidth(t_object *tf, char c);

ZOV_EXTERN_C_END

#endif
