// libFuzzer target for the JSON reader (built by tests/fuzz/build.sh).
// Any input must parse without a crash, a leak or a hang, explain its
// failure, and a document that parses must come back from the writer as
// text that parses again and writes out the same, byte for byte: the writer
// escapes control bytes as \u00XX, so none is lost on the way back through
// the reader. Inputs ending in a line feed are read once more padded past
// 250,000 bytes, where dictionaries are sized up front: the outcome must not
// change. A check of the text, which makes nothing, passes exactly when the
// parse gives a dictionary and explains a failure as the parse does.
#include "core/containers/jsonreader.h"
#include "zov/json.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The writer's text of a parsed value.
std::string written(const t_atom &a)
{
    t_jsonwriter *w = jsonwriter_new();
    jsonwriter_writeatom(w, &a);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    std::string s = h && *h ? *h : "";
    object_free(w);
    return s;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        return true;
    }();
    (void)started;

    const std::string text(reinterpret_cast<const char *>(data), size);
    t_jsonreader *r = jsonreader_new();
    t_atom a;
    t_zov_err err = jsonreader_parse_len(r, text.data(), static_cast<long>(text.size()), &a);
    char why[256];
    jsonreader_errorstring(r, text.c_str(), why);
    if (std::strlen(why) > 255 || (err != 0 && err != -1) || (err == -1 && a.a_type != ATOM_NONE))
        __builtin_trap();

    const std::string value = a.a_type == ATOM_OBJECT ? written(a) : "";
    const bool dictionary = a.a_type == ATOM_OBJECT && object_classname(a.a_w.w_obj) == gensym("dictionary");
    t_jsonreader *checker = jsonreader_new();
    const t_zov_err checked = jsonreader_check_len(checker, text.data(), static_cast<long>(text.size()));
    char checkwhy[256];
    jsonreader_errorstring(checker, text.c_str(), checkwhy);
    object_free(checker);
    if ((checked == ERR_NONE) != dictionary || (err != ERR_NONE && std::strcmp(checkwhy, why) != 0))
        __builtin_trap();

    if (!text.empty() && text.back() == '\n') {
        const std::string padded = text + std::string(250000, ' ');
        t_atom p;
        t_zov_err perr = jsonreader_parse_len(r, padded.data(), static_cast<long>(padded.size()), &p);
        const std::string pvalue = p.a_type == ATOM_OBJECT ? written(p) : "";
        if (p.a_type == ATOM_OBJECT)
            object_free(p.a_w.w_obj);
        if (perr != err || pvalue != value)
            __builtin_trap();
    }

    if (a.a_type == ATOM_OBJECT) {
        const std::string &first = value;
        object_free(a.a_w.w_obj);
        t_atom b;
        if (jsonreader_parse(r, first.c_str(), &b) != 0 || b.a_type != ATOM_OBJECT)
            __builtin_trap();
        const std::string second = written(b);
        object_free(b.a_w.w_obj);
        if (first != second)
            __builtin_trap();
    }
    object_free(r);
    return 0;
}
