// The class-information provider behind the reference-page functions of
// zov/refpage.h, and the registration that tests use in place of class
// information read from reference pages.
#pragma once

#include "zov/dictionary.h"
#include "zov/refpage.h"
#include "zov/types.h"

struct hashtab;

struct t_classinfo_provider {
    t_object ob;
    struct hashtab *cache;
    t_object *listener; // the file database's listener, when attached
    // Objects owned, and lists whose items are not: object, object, list,
    // list, object, object, list, list, object, object, object.
    void *items[11];
};

// The provider made at start-up, or null before it and after shutdown.
t_classinfo_provider *classinfo_provider_instance();

// Takes the dictionary over as the class's reference information, freeing
// what was there; null forgets it.
void object_refpage_register_class_info(t_symbol *name_space, t_symbol *classname, t_dictionary *info);

extern "C" {

ZOV_API t_classinfo_provider *classinfo_provider_new(void);
ZOV_API void classinfo_provider_free(t_classinfo_provider *x);
// Clears the cache and the cached items.
ZOV_API void classinfo_provider_invalidate(t_classinfo_provider *x);
// "free" from a sender detaches from it; "update" without data invalidates
// on the main thread.
ZOV_API long classinfo_provider_notify(t_classinfo_provider *x, t_symbol *sender_name, t_symbol *msg, void *sender,
                                       void *data);

}
