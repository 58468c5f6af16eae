// The project table: default folders, location through the current
// project, its package folders and device projects from patchers are the
// project module's.
#include "app/interfaces/interfaces.h"

#include "core/object/interfaces/project_interface.h"
#include "projects/project/project.h"

// The project module is the toolkit library's: absent in headless programs.
#pragma weak project_getdefaultpotentialvol
#pragma weak project_object_locatefile
#pragma weak project_getpackagepath
#pragma weak project_newfrompatcherdictionary
#pragma weak project_newfromdevicepatcher

namespace {

// The kernel's answers, used by each slot below when its own project function is not linked.
interface_project *builtin()
{
    return project_builtin_interface();
}

// Each slot tests the very function it is about to call, not one flag for the whole module, so no
// slot depends on another function being present.
class zovapp_project final : public interface_project {
public:
    short project_getdefaultpotentialvol(bool device) override
    {
        // A weak function that was not linked has a null address, and calling it would crash. The
        // test must therefore stay ahead of the call.
        if (!::project_getdefaultpotentialvol)
            return builtin()->project_getdefaultpotentialvol(device);
        return ::project_getdefaultpotentialvol(device ? 1 : 0);
    }
    long project_object_locatefile(t_object *x, char *name, short *path, uint32_t *type, const uint32_t *types,
                                   short count, long flags) override
    {
        // Two cases go to the kernel: the module is absent, or there is no project to search. The
        // project function thus never gets a null project from here.
        if (!::project_object_locatefile || !x)
            return builtin()->project_object_locatefile(x, name, path, type, types, count, flags);
        // The cast checks nothing: a non-null x must really be a project.
        return ::project_object_locatefile(reinterpret_cast<t_project *>(x), name, path, type, types, count, flags);
    }
    t_object *project_newfrompatcherdictionary(t_object *patcher, dictionary *d) override
    {
        if (!::project_newfrompatcherdictionary)
            return builtin()->project_newfrompatcherdictionary(patcher, d);
        // Only the pointer's type changes, so a null result stays null for the caller.
        return reinterpret_cast<t_object *>(::project_newfrompatcherdictionary(patcher, d));
    }
    t_object *project_newfromdevicepatcher(t_symbol *device, t_object *patcher) override
    {
        if (!::project_newfromdevicepatcher)
            return builtin()->project_newfromdevicepatcher(device, patcher);
        return reinterpret_cast<t_object *>(::project_newfromdevicepatcher(device, patcher));
    }
    short project_getpackagepath(const char *name) override
    {
        return ::project_getpackagepath ? ::project_getpackagepath(name) : builtin()->project_getpackagepath(name);
    }
};

zovapp_project s_table;

}

interface_project *zovapp_project_table()
{
    return &s_table;
}
