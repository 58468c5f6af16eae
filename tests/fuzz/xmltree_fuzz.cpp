// libFuzzer target for the XML document tree (built by tests/fuzz/build.sh
// xmltree). Any bytes are parsed into a document, written in both layouts
// and the written text parsed again: a text that parsed must come back as
// text that parses too. Any input must end without a crash, a leak or a
// hang.
#include "core/object/interfaces/zovcore_interface.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/xmltree.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

void quiet(void *, t_object *, long, long, const char *, const char *) {}

void start()
{
    zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
    zovcore_default_set_posthook(quiet, nullptr, nullptr);
    xmltree_init();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (start(), true);
    (void)started;
    t_xmltree_document *d = xmltree_document_new();
    const long parsed = xmltree_document_parse(d, reinterpret_cast<const char *>(data), static_cast<long>(size), nullptr);
    for (long flags : {0L, long(XMLTREE_WRITE_REFPAGE)}) {
        char *text = nullptr;
        long length = 0;
        if (xmltree_document_write_tobuffer(d, &text, &length, flags) != 0)
            std::abort();
        // Other encodings cannot hold every character: their substitutes
        // need not be XML characters.
        if (parsed == 0 && d->encoding == gensym("utf-8")) {
            t_xmltree_document *again = xmltree_document_new();
            if (xmltree_document_parse(again, text, length, nullptr) != 0) {
                std::fprintf(stderr, "written text does not parse:\n%.*s\n", static_cast<int>(length), text);
                std::abort();
            }
            object_free(again);
        }
        sysmem_freeptr(text);
    }
    object_free(d);
    return 0;
}
