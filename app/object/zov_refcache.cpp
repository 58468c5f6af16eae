// "invalidaterefcache": the class-information provider forgets what it cached.
#include "app/object/zov_handlers.h"

#include "database/refpage.h"

void zov_invalidaterefcache(t_object *)
{
    classinfo_provider_invalidate(classinfo_provider_instance());
}
