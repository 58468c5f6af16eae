/*
 * Forwards project questions to the registered table, or to a built-in one that answers as if no
 * project existed. Each wrapper asks table() anew, so setting a table changes the very next call.
 */
#include "core/object/interfaces/project_interface.h"

#include "core/object/interfaces/interface_table.h"

namespace {

// Without projects no file is found in one and none is made.
class project_builtin final : public interface_project {
public:
    short project_getdefaultpotentialvol(bool) override { return 0; }
    // Nonzero means not found, so 1 sends the caller on to look elsewhere. The name, path and type
    // are left unwritten and must not be read after this result.
    long project_object_locatefile(t_object *, char *, short *, uint32_t *, const uint32_t *, short, long) override
    {
        return 1;
    }
    t_object *project_newfrompatcherdictionary(t_object *, dictionary *) override { return nullptr; }
    t_object *project_newfromdevicepatcher(t_symbol *, t_object *) override { return nullptr; }
    // 0 stands for no package folder, the same answer as for a package the project lacks.
    short project_getpackagepath(const char *) override { return 0; }
};

project_builtin s_builtin;
interface_table<interface_project> s_table{&s_builtin};

interface_project *table()
{
    return s_table.get();
}

}

extern "C" {

void set_project_interface(interface_project *t) { s_table.set(t); }
interface_project *get_project_interface(void) { return table(); }
interface_project *project_builtin_interface(void) { return s_table.builtin(); }

short interface_project_getdefaultpotentialvol(bool device) { return table()->project_getdefaultpotentialvol(device); }
// Success is 0 here, so the result must not be tested as a truth value for "found".
long interface_project_object_locatefile(t_object *x, char *name, short *path, uint32_t *type,
                                         const uint32_t *types, short count, long flags)
{
    return table()->project_object_locatefile(x, name, path, type, types, count, flags);
}
// Null when no project was made, which is the built-in table's answer for this and the device
// variant.
t_object *interface_project_newfrompatcherdictionary(t_object *patcher, dictionary *d)
{
    return table()->project_newfrompatcherdictionary(patcher, d);
}
t_object *interface_project_newfromdevicepatcher(t_symbol *device, t_object *patcher)
{
    return table()->project_newfromdevicepatcher(device, patcher);
}
short interface_project_getpackagepath(const char *name) { return table()->project_getpackagepath(name); }

}
