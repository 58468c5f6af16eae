// The text-field and collective tables. The text-field slots answer through
// the one box text field, which measures in the box's fonts once the toolkit
// has started and with the fixed face headless. The collectives are the
// kernel's own.
#include "app/interfaces/interfaces.h"

#include "core/object/interfaces/textfield_interface.h"
#include "core/object/interfaces/xpcoll_interface.h"
#include "zov/xpcoll.h"

namespace {

// The kernel's table, which does the work for all three text-field slots.
interface_textfield *textfield_builtin()
{
    return textfield_builtin_interface();
}

// Arguments and results pass through unchanged, so with this table installed the answers are the
// same as the kernel's. To change one answer, change its override here.
class zovapp_textfield final : public interface_textfield {
public:
    long textfield_settext(_textfield *tf, const char *text) override
    {
        return textfield_builtin()->textfield_settext(tf, text);
    }
    // Returns nothing: the measurements come back through the five pointers. They are not tested
    // here, so whether one may be null depends on the kernel's function.
    void textfield_getlayoutinfo(_textfield *tf, long wsflag, double *width, double *height, long *lines,
                                 double *minwidth, double *minheight) override
    {
        textfield_builtin()->textfield_getlayoutinfo(tf, wsflag, width, height, lines, minwidth, minheight);
    }
    long textfield_sizeboxtofittext(_textfield *tf, t_symbol *rectname, double minwidth, double maxwidth) override
    {
        return textfield_builtin()->textfield_sizeboxtofittext(tf, rectname, minwidth, maxwidth);
    }
};

// These slots call the global functions directly, with no fallback table and no test for null. The
// leading :: keeps each call from finding the member of the same name.
class zovapp_xpcoll final : public interface_xpcoll {
public:
    // The name is not const, so the called function may rewrite it. Pass a writable buffer, not a
    // string literal.
    short xpcoll_filesearch(char *name, short vol, short *path, uint32_t *type, const uint32_t *types, short count,
                            short *lowpriority) override
    {
        return ::xpcoll_filesearch(name, vol, path, type, types, count, lowpriority);
    }
    t_xpcoll *xpcoll_fromvolid(short vol) override { return ::xpcoll_fromvolid(vol); }
    short xpcoll_getpath(t_xpcoll *x) override { return ::xpcoll_getpath(x); }
    short xpcoll_getvol(t_xpcoll *x) override { return ::xpcoll_getvol(x); }
    short xpcoll_gettemppath_forinstance(t_xpcoll *x) override { return ::xpcoll_gettemppath_forinstance(x); }
    // Mind the order: here the list of types and its count come before the type result, while
    // xpcoll_filesearch takes the type result first.
    short xpcoll_gettype(const char *name, short vol, const uint32_t *types, short count, uint32_t *type) override
    {
        return ::xpcoll_gettype(name, vol, types, count, type);
    }
    long xpcoll_openfile(const char *name, short vol, t_filehandle *f, short perm) override
    {
        return ::xpcoll_openfile(name, vol, f, perm);
    }
    short xpcoll_sourcetype(const char *name, short vol) override { return ::xpcoll_sourcetype(name, vol); }
    // No buffer size is passed, so the caller must provide enough room for the name that is
    // written.
    short xpcoll_voltoname(short vol, char *name) override { return ::xpcoll_voltoname(vol, name); }
    short xpcoll_extload(const char *name, t_symbol *classname, short vol) override
    {
        return ::xpcoll_extload(name, classname, vol);
    }
    t_xpcentry *xpcoll_getnamedentry(t_xpcoll *x, t_symbol *name) override { return ::xpcoll_getnamedentry(x, name); }
};

// The tables themselves add no data; each accessor below returns the same object on every call.
zovapp_textfield s_textfield;
zovapp_xpcoll s_xpcoll;

}

interface_textfield *zovapp_textfield_table()
{
    return &s_textfield;
}

interface_xpcoll *zovapp_xpcoll_table()
{
    return &s_xpcoll;
}
