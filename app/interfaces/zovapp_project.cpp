// The project table. Projects do not exist yet: every slot gives the
// kernel's built-in answer.
#include "app/interfaces/interfaces.h"

#include "core/object/interfaces/project_interface.h"

namespace {

interface_project *builtin()
{
    return project_builtin_interface();
}

class zovapp_project final : public interface_project {
public:
    short project_getdefaultpotentialvol(bool device) override
    {
        return builtin()->project_getdefaultpotentialvol(device);
    }
    long project_object_locatefile(t_object *x, char *name, short *path, uint32_t *type, const uint32_t *types,
                                   short count, long flags) override
    {
        return builtin()->project_object_locatefile(x, name, path, type, types, count, flags);
    }
    t_object *project_newfrompatcherdictionary(t_object *patcher, dictionary *d) override
    {
        return builtin()->project_newfrompatcherdictionary(patcher, d);
    }
    t_object *project_newfromdevicepatcher(t_symbol *device, t_object *patcher) override
    {
        return builtin()->project_newfromdevicepatcher(device, patcher);
    }
    short project_getpackagepath(const char *name) override { return builtin()->project_getpackagepath(name); }
};

zovapp_project s_table;

}

interface_project *zovapp_project_table()
{
    return &s_table;
}
