/*
 * Builds a kernel object that stands in for a patcher view and is linked to a real patcher.
 * Messages reach the handlers registered in view_class, which store the focus, count repaints and
 * append the other notices to a log the test reads. The class is made on first use and shared by
 * later views.
 */
#include "support/mapping_view.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/kernel_fixture.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstdio>

namespace zov_test {

namespace {

void view_mappingenabled(mapping_view *v, long on, t_symbol *type, const t_jrgba *c)
{
    char buf[256];
    // A missing type prints as "-" and a missing colour as four -1 values, so a null argument
    // stays visible in the log.
    std::snprintf(buf, sizeof buf, "mappingenabled %ld %s %g %g %g %g", on, type ? type->s_name : "-",
                  c ? c->red : -1, c ? c->green : -1, c ? c->blue : -1, c ? c->alpha : -1);
    v->log->push_back(buf);
}

void view_setfocus(mapping_view *v, t_object *box)
{
    v->focus = box;
    v->log->push_back("setlearningfocusbox");
}

void *view_getfocus(mapping_view *v)
{
    return v->focus;
}

void view_repaint(mapping_view *v)
{
    ++v->repaints;
}

void view_free(mapping_view *v)
{
    delete v->log;
}

t_class *view_class()
{
    static t_class *c = [] {
        t_class *k = class_new("mappingtestview", nullptr, fn_cast<method>(view_free), sizeof(mapping_view), nullptr,
                               0);
        class_addmethod(k, fn_cast<method>(view_mappingenabled), "mappingenabled", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(view_setfocus), "setlearningfocusbox", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(view_getfocus), "getlearningfocusbox", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(view_repaint), "repaintlearningfocusbox", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

}

mapping_view *mapping_view_new(t_object *patcher)
{
    // The kernel has to run before view_class registers a class.
    kernel_init();
    auto *v = static_cast<mapping_view *>(object_alloc(view_class()));
    v->patcher = patcher;
    v->focus = nullptr;
    // The kernel allocates the struct as plain memory, so the vector is held by pointer and
    // deleted in view_free.
    v->log = new std::vector<std::string>;
    v->repaints = 0;
    // Linked last, so the fields are ready for any message the view then gets.
    jpatcher_linkview(patcher, &v->ob);
    return v;
}

void mapping_view_free(mapping_view *v)
{
    if (!v)
        return;
    // Unlinked before it is freed, so the patcher does not keep a pointer to a dead view.
    if (v->patcher)
        jpatcher_unlinkview(v->patcher, &v->ob);
    object_free(&v->ob);
}

}
