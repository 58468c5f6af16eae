#include "core/object/classes/external_bundle_check.h"

#include "app/services/frontmost_patcher.h"
#include "database/index/zovdb.h"
#include "database/index/zovdb_user.h"
#include "patcher/record/jpatcher_obtrusive.h"
#include "zov/path.h"
#include "zov/symbol.h"

#ifndef ZOV_UNSIGNED_EXTERNALS_URL
#define ZOV_UNSIGNED_EXTERNALS_URL ""
#endif

namespace {

// The deployment's help article on loading unsigned external objects.
constexpr const char *kLearnMoreUrl = ZOV_UNSIGNED_EXTERNALS_URL;

} // namespace

extern "C" {

long external_bundleload_checkvalid(short path, const char *filename)
{
    if (!zovdb_gate())
        return 0;
    // The application's own bundles are never checked.
    if (path_inpath(path, path_getsupportpath()))
        return 0;
    return userdb_external_bundleload_alreadychecked(path, filename) ? 0 : 1;
}

void external_bundleload_markaschecked(short path, const char *filename)
{
    if (zovdb_gate())
        userdb_external_bundleload_markaschecked(path, filename);
}

void external_bundleload_obtrusiveerror(void)
{
    if (!zovdb_gate())
        return;
    t_object *patcher = jpatcher_frontmost_or_zovwindow();
    if (!patcher)
        return;
    // Without an address the bar shows no link: one would lead nowhere.
    const bool link = kLearnMoreUrl[0] != '\0';
    jpatcher_error_obtrusive(patcher, nullptr, "Could not load external(s) due to system security policy.",
                             link ? "Learn more..." : nullptr, link ? kLearnMoreUrl : nullptr,
                             gensym("external_bundleload_security"));
}

}
