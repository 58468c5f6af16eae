// Whether an attribute holds its declared default.
#include "patcher/style_hooks.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/sysmem.h"

extern "C" {

// Returns 1 only if a non-empty default exists and the current value matches it in count and in
// each atom; an attribute without a default gives 0.
long object_isdefaultattribute(t_object *x, t_symbol *attrname)
{
    if (!x || !attrname || !object_attr_get(x, attrname))
        return 0;
    long dc = 0;
    t_atom *dv = nullptr;
    // The return code is not read; the count and pointer tested below decide instead.
    object_attr_attr_getvalueof(x, attrname, _sym_default, &dc, &dv);
    long result = 0;
    if (dc > 0 && dv) {
        long vc = 0;
        t_atom *vv = nullptr;
        if (object_attr_getvalueof(x, attrname, &vc, &vv) == ERR_NONE && vc == dc) {
            result = 1;
            for (long i = 0; i < vc && result; ++i)
                result = atom_equal(vv + i, dv + i) ? 1 : 0;
        }
        if (vv)
            sysmem_freeptr(vv);
    }
    if (dv)
        sysmem_freeptr(dv);
    return result;
}

}
