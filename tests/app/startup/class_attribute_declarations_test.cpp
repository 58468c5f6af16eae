// Every class the start-up registers answers the attributes of its
// attributes from their declarations as the made attributes answer them.
#include "app/startup/startup.h"

#include "core/object/classes/attr_pending.h"
#include "core/object/classes/object_attr.h"
#include "core/object/instances/object.h"
#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/hashtab.h"
#include "zov/obex.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using zov_test::atoms_text_of;

// The names start-up registration and the inspector read most, and one
// no attribute has.
const char *const k_names[] = {"label", "style", "category", "default", "defaultname", "save", "paint", "order",
                               "enumvals", "invisible", "jboxattr", "alias", "min", "max", "basic", "nosuch"};

// Puts everything the attribute answers about each name in k_names into one text, so that two
// readings compare as plain strings. The error code is part of it, so a name the attribute lacks
// has to fail in the same way both times.
std::string reads_of(t_object *attr)
{
    std::string out;
    for (const char *name : k_names) {
        // Reset for each name: a read that stores nothing then shows no atoms instead of the
        // previous name's, whose memory is already released.
        long ac = 0;
        t_atom *av = nullptr;
        t_zov_err err = object_attr_getvalueof(attr, gensym(name), &ac, &av);
        out += std::string(name) + "=" + std::to_string(err) + ":" + atoms_text_of(ac, av) + " ";
        sysmem_freeptr(av);
        t_symbol *s = object_attr_getsym(attr, gensym(name));
        out += std::string(s ? s->s_name : "(null)") + " " + (attr_attr_present(attr, gensym(name)) ? "+ " : "- ");
    }
    return out;
}

TEST(class_attribute_declarations, answer_as_the_made_attributes_for_every_registered_class)
{
    zov_test::kernel_init_editor();
    jpatcher_api_init();
    long declared = 0;
    for (const char *space : {"box", "nobox"}) {
        long n = 0;
        t_symbol **names = nullptr;
        ASSERT_EQ(class_namespace_getclassnames(gensym(space), &n, &names), ERR_NONE);
        for (long i = 0; i < n; ++i) {
            t_class *c = class_findbyname(gensym(space), names[i]);
            if (!c || !c->c_attributes)
                continue;
            long count = 0;
            t_symbol **keys = nullptr;
            if (hashtab_getkeys(c->c_attributes, &count, &keys) != ERR_NONE)
                continue;
            for (long k = 0; k < count; ++k) {
                t_object *attr = class_attr_get(c, keys[k]);
                // Only attributes still held as declarations are compared; one already made has no
                // earlier state to read.
                if (!attr || !attr_pending_holds(attr, object_class_of(attr)))
                    continue;
                ++declared;
                // The order matters. The first reading has to come before object_obex_get, which
                // turns the declaration into a made attribute; the assertion after it proves the
                // change, so the second reading comes from the made one.
                std::string before = reads_of(attr);
                ASSERT_NE(object_obex_get(attr), nullptr);
                ASSERT_FALSE(attr_pending_holds(attr, object_class_of(attr)));
                EXPECT_EQ(before, reads_of(attr)) << space << " " << names[i]->s_name << " " << keys[k]->s_name;
            }
            // The key array is this loop's to release, as is the array of class names below.
            sysmem_freeptr(keys);
        }
        sysmem_freeptr(names);
    }
    // The box classes' attributes are declared, not made, at start-up.
    EXPECT_GT(declared, 1000);
}

}
