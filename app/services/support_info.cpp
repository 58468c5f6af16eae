// Fills the support information with the scheduler, mixer and video
// settings and the installed packages.
#include "app/services/support_info.h"

#include "database/packages/packages.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

// Looks up whatever object is bound to the symbol and checks its class before the cast, since
// s_thing is an untyped pointer. Nothing is created here: an unbound symbol or an object of
// another class gives null.
t_dictionary *support_dictionary()
{
    auto *thing = static_cast<t_object *>(gensym("#zov:supportinfo")->s_thing);
    return thing && object_classname(thing) == gensym("dictionary") ? reinterpret_cast<t_dictionary *>(thing)
                                                                    : nullptr;
}

// The packages' versions; empty before the first build.
t_dictionary *installed_packages()
{
    t_dictionary *d = packages_cloneinfo(1);
    // With no clone to use, a new dictionary stands in, so the report still gets its "packages"
    // entry.
    return d ? d : dictionary_new();
}

t_symbol *on_off(t_atom_long v)
{
    return gensym(v ? "on" : "off");
}

// Narrowing to float drops the digits beyond single precision: an attribute of 0.1 reads back as
// about 0.100000001 once widened again.
float as_float32(t_object *x, const char *attr)
{
    return static_cast<float>(object_attr_getfloat(x, gensym(attr)));
}

} // namespace

extern "C" {

void zov_makesupportinfo(void)
{
    t_dictionary *d = support_dictionary();
    auto *x = static_cast<t_object *>(gensym("zov")->s_thing);
    // Both objects are needed before the first append, so a missing one leaves the dictionary
    // untouched rather than half filled.
    if (!d || !x)
        return;
    dictionary_appendlong(d, gensym("eventinterval"), object_attr_getlong(x, gensym("eventinterval")));
    dictionary_appendsym(d, gensym("overdrive"), on_off(object_attr_getlong(x, gensym("overdrive"))));
    // The report's key and the attribute's name differ here, in the next two lines and for
    // "schedslop", so neither can be derived from the other.
    dictionary_appendlong(d, gensym("pollthrottle"), object_attr_getlong(x, gensym("setpollthrottle")));
    dictionary_appendlong(d, gensym("queuethrottle"), object_attr_getlong(x, gensym("setqueuethrottle")));
    dictionary_appendlong(d, gensym("sysqelemthrottle"), object_attr_getlong(x, gensym("setsysqelemthrottle")));
    dictionary_appendfloat(d, gensym("refreshrate"), as_float32(x, "refreshrate"));
    dictionary_appendfloat(d, gensym("schedslop"), as_float32(x, "setslop"));
    dictionary_appendlong(d, gensym("eventprobing"), object_attr_getlong(x, gensym("eventprobing")));
    dictionary_appendsym(d, gensym("mixerparallel"), on_off(object_attr_getlong(x, gensym("mixerparallel"))));
    // Stored as the number read, not as on or off, so a value above 1 stays visible.
    dictionary_appendlong(d, gensym("mixercrossfade"), object_attr_getlong(x, gensym("mixergbitmode")));
    dictionary_appendfloat(d, gensym("mixerlatency"), object_attr_getfloat(x, gensym("mixerlatency")));
    dictionary_appendfloat(d, gensym("mixerramptime"), object_attr_getfloat(x, gensym("mixerramptime")));
    dictionary_appendsym(d, gensym("videoengine"), object_attr_getsym(x, gensym("videoengine")));
    dictionary_appendsym(d, gensym("gfxengine"), object_attr_getsym(x, gensym("gfxengine")));
    // The support dictionary takes over the packages dictionary, which is why it is not freed
    // here.
    dictionary_appenddictionary(d, gensym("packages"), reinterpret_cast<t_object *>(installed_packages()));
}

}
