// The patcher loader's process-wide state, touched on the main thread only.
#include "patcher/documents/loader_globals.h"

#include "core/sched/system/sysmem_document.h"
#include "patcher/documents/document_spans.h"
#include "zov/json.h"
#include "core/object/classes/legacy_class.h"
#include "zov/atom.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

t_dictionary *s_disposable = nullptr;
t_dictionary *s_deferred_settings = nullptr;
const loader_deferred *s_deferred = nullptr;
}

const loader_deferred *loader_deferred_elements(t_dictionary *settings)
{
    return settings && settings == s_deferred_settings ? s_deferred : nullptr;
}

loader_deferred_scope::loader_deferred_scope(t_dictionary *settings, const loader_deferred *deferred)
    : was_settings_(s_deferred_settings), was_(s_deferred)
{
    s_deferred_settings = deferred ? settings : nullptr;
    s_deferred = deferred;
}

loader_deferred_scope::~loader_deferred_scope()
{
    s_deferred_settings = was_settings_;
    s_deferred = was_;
}

t_dictionary *loader_read_element(const loader_deferred *deferred, const document_span &span)
{
    t_atom parsed;
    atom_setobj(&parsed, nullptr);
    // Read among the patcher's blocks: freed once its box is made, its
    // blocks wait in the cache for the next element.
    t_zov_err err = jsonreader_parse_len(deferred->reader, deferred->text + span.begin,
                                         static_cast<long>(span.end - span.begin), &parsed);
    if (err == ERR_NONE && parsed.a_type == ATOM_OBJECT && object_classname(parsed.a_w.w_obj) == gensym("dictionary"))
        return static_cast<t_dictionary *>(parsed.a_w.w_obj);
    if (parsed.a_type == ATOM_OBJECT && parsed.a_w.w_obj)
        object_free(parsed.a_w.w_obj);
    g_zov_memislow = 1;
    return nullptr;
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

namespace {

t_object *element_take(t_atom *element)
{
    if (atom_gettype(element) != ATOM_OBJECT)
        return nullptr;
    auto *o = static_cast<t_object *>(atom_getobj(element));
    element->a_type = ATOM_NONE;
    element->a_w.w_obj = nullptr;
    return o;
}

}

void loader_dispose_element(t_atom *element)
{
    t_object *o = element_take(element);
    // The blocks read with it go back to the document's runs; those added
    // to it as its box was made go to the cache.
    sysmem_document_freeing_scope freeing;
    if (o)
        object_free(o);
}

void loader_dispose_read_element(t_atom *element)
{
    // Its blocks are none of the document's runs: each free takes the
    // cache's inline path rather than asking its run.
    if (t_object *o = element_take(element))
        object_free(o);
}

extern "C" {

char g_zov_no_unlock = 0;
}
