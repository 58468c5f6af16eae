/*
 * Hands requests for a text editor to the current table; with the built-in one both requests fail
 * without side effects.
 */
#include "core/object/interfaces/jed_interface.h"

#include "core/object/interfaces/interface_table.h"

namespace {

// Without an application no editor window opens.
class jed_builtin final : public interface_jed {
public:
    // Here 0 means success, so -1 tells the caller that the file was not opened; the name is not
    // looked at.
    long jed_openfile(const char *, short) override { return -1; }
    void *jed_binbuf(binbuf *) override { return nullptr; }
};

jed_builtin s_builtin;
interface_table<interface_jed> s_table{&s_builtin};

}

extern "C" {

void set_jed_interface(interface_jed *t) { s_table.set(t); }
interface_jed *get_jed_interface(void) { return s_table.get(); }
interface_jed *jed_builtin_interface(void) { return s_table.builtin(); }

long interface_jed_openfile(const char *filename, short path) { return s_table.get()->jed_openfile(filename, path); }
void *interface_jed_binbuf(binbuf *b) { return s_table.get()->jed_binbuf(b); }

}
