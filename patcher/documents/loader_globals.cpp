// The patcher loader's process-wide state, touched on the main thread only.
#include "patcher/documents/loader_globals.h"

#include "core/sched/system/sysmem_document.h"
#include "zov/atom.h"
#include "zov/object.h"

namespace {

t_dictionary *s_disposable = nullptr;
}

t_dictionary *loader_disposable_settings()
{
    return s_disposable;
}

loader_disposable_scope::loader_disposable_scope(t_dictionary *settings) : was_(s_disposable)
{
    s_disposable = settings;
}

loader_disposable_scope::~loader_disposable_scope()
{
    s_disposable = was_;
}

void loader_dispose_element(t_atom *element)
{
    if (atom_gettype(element) != ATOM_OBJECT)
        return;
    auto *o = static_cast<t_object *>(atom_getobj(element));
    element->a_type = ATOM_NONE;
    element->a_w.w_obj = nullptr;
    // The blocks read with it go back to the document's runs; those added
    // to it as its box was made go to the cache.
    sysmem_document_freeing_scope freeing;
    if (o)
        object_free(o);
}

extern "C" {

char g_zov_no_unlock = 0;
}
