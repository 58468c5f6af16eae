/*
 * Reads a text file into a binbuf and evaluates its lines as messages, or hands the formats file
 * of the "init" folder to startupfile() once path_fileinfo() has found it there.
 */
#include "app/startup_formats.h"

#include "zov/binbuf.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"

extern "C" {

const char *const zov_startup_formats_filename = "zov-fileformats.txt";

short zov_startup_runfile(const char *name, short path)
{
    t_handle text = nullptr;
    long size = 0;
    if (!name || readtohandle(name, path, &text, &size) || !text)
        return -1;
    t_binbuf *b = binbuf_new();
    short err = b ? binbuf_text(b, text, size) : -1;
    if (!err) {
        // A line that starts with // is sent to whatever this symbol is bound to, so it borrows
        // the binding of "zov" for the evaluation and gets its own back afterwards.
        t_symbol *comment = gensym("//");
        void *old = comment->s_thing;
        comment->s_thing = gensym("zov")->s_thing;
        binbuf_eval(b, 0, nullptr, nullptr);
        comment->s_thing = old;
    }
    if (b)
        object_free(b);
    sysmem_freehandle(text);
    return err ? -1 : 0;
}

short zov_startup_fileformats(void)
{
    short init = 0;
    t_fileinfo info = {};
    if (path_sysnameinpath("init", &init) || path_fileinfo(zov_startup_formats_filename, init, &info))
        return -1;
    // Its lines are messages to the application object; they yield no patcher.
    startupfile(zov_startup_formats_filename, init, 0x54455854 /* 'TEXT' */);
    return 0;
}

}
