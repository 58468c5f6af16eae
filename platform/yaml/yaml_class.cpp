// YAML files as dictionaries: mappings become ordered dictionaries,
// sequences atom arrays, plain numbers numbers, true and false 1 and 0,
// null an empty atom and other scalars string objects, as JSON text reads.
// Writing gives text that reads back the same way.
#include "platform/yaml/yaml_class.h"

#include "core/path/paths/path_replacefile.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <yaml.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct t_yaml {
    t_object ob;
};

t_class *s_yaml_class;

template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

struct file_closer {
    void operator()(FILE *f) const
    {
        if (f)
            std::fclose(f);
    }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

bool full_path(const char *filename, short path, char *out)
{
    return filename && path_toabsolutesystempath(path, filename, out) == 0;
}

// ---- reading ----

bool reads_as(const char *text, const char *const *words)
{
    for (; *words; ++words)
        if (std::strcmp(text, *words) == 0)
            return true;
    return false;
}

void scalar_atom(const yaml_node_t *n, t_atom *a)
{
    const char *text = reinterpret_cast<const char *>(n->data.scalar.value);
    if (n->data.scalar.style != YAML_PLAIN_SCALAR_STYLE) {
        atom_setobj(a, string_new(text));
        return;
    }
    static const char *const nulls[] = {"", "~", "null", "Null", "NULL", nullptr};
    static const char *const trues[] = {"true", "True", "TRUE", nullptr};
    static const char *const falses[] = {"false", "False", "FALSE", nullptr};
    if (reads_as(text, nulls)) {
        a->a_type = ATOM_NONE;
        a->a_w.w_long = 0;
        return;
    }
    if (reads_as(text, trues) || reads_as(text, falses)) {
        atom_setlong(a, reads_as(text, trues) ? 1 : 0);
        return;
    }
    char *end = nullptr;
    errno = 0;
    long long i = std::strtoll(text, &end, 10);
    if (*text && end && *end == 0 && errno == 0) {
        atom_setlong(a, i);
        return;
    }
    double d = std::strtod(text, &end);
    if (*text && end && *end == 0 && std::strpbrk(text, ".eE") && !std::strpbrk(text, "xX")) {
        atom_setfloat(a, d);
        return;
    }
    atom_setobj(a, string_new(text));
}

bool node_atom(yaml_document_t *doc, yaml_node_t *n, t_atom *a, int depth);

t_dictionary *mapping_dict(yaml_document_t *doc, yaml_node_t *n, int depth)
{
    t_dictionary *d = dictionary_new();
    for (yaml_node_pair_t *p = n->data.mapping.pairs.start; p < n->data.mapping.pairs.top; ++p) {
        yaml_node_t *k = yaml_document_get_node(doc, p->key);
        yaml_node_t *v = yaml_document_get_node(doc, p->value);
        if (!k || k->type != YAML_SCALAR_NODE || !v)
            continue;
        t_atom value;
        if (!node_atom(doc, v, &value, depth + 1))
            continue;
        t_symbol *key = gensym(reinterpret_cast<const char *>(k->data.scalar.value));
        dictionary_appendatom(d, key, &value);
    }
    return d;
}

bool node_atom(yaml_document_t *doc, yaml_node_t *n, t_atom *a, int depth)
{
    // Deep nesting comes only from hostile files.
    if (depth > 512)
        return false;
    switch (n->type) {
    case YAML_SCALAR_NODE:
        scalar_atom(n, a);
        return true;
    case YAML_MAPPING_NODE:
        atom_setobj(a, mapping_dict(doc, n, depth));
        return true;
    case YAML_SEQUENCE_NODE: {
        t_atomarray *arr = atomarray_newflags(0, nullptr, 1);
        for (yaml_node_item_t *i = n->data.sequence.items.start; i < n->data.sequence.items.top; ++i) {
            t_atom item;
            if (yaml_node_t *c = yaml_document_get_node(doc, *i); c && node_atom(doc, c, &item, depth + 1))
                atomarray_appendatom(arr, &item);
        }
        atom_setobj(a, arr);
        return true;
    }
    default:
        return false;
    }
}

t_zov_err yaml_read(t_yaml *, const char *filename, short path, t_dictionary **out)
{
    if (!out)
        return ERR_FAILED;
    *out = nullptr;
    char full[MAX_PATH_CHARS];
    if (!full_path(filename, path, full))
        return ERR_FAILED;
    file_ptr f(std::fopen(full, "rb"));
    if (!f)
        return ERR_FAILED;
    yaml_parser_t parser;
    yaml_document_t doc;
    if (!yaml_parser_initialize(&parser))
        return ERR_NO_MEMORY;
    yaml_parser_set_input_file(&parser, f.get());
    t_zov_err err = ERR_FAILED;
    if (yaml_parser_load(&parser, &doc)) {
        yaml_node_t *root = yaml_document_get_root_node(&doc);
        if (root && root->type == YAML_MAPPING_NODE) {
            *out = mapping_dict(&doc, root, 0);
            err = ERR_NONE;
        }
        yaml_document_delete(&doc);
    } else {
        object_error(nullptr, "yaml: %s in %s", parser.problem ? parser.problem : "parse error", filename);
    }
    yaml_parser_delete(&parser);
    return err;
}

// ---- writing ----

class emitter {
public:
    // The text collects in out.
    explicit emitter(std::string *out)
    {
        m_ok = yaml_emitter_initialize(&m_e) != 0;
        if (m_ok) {
            yaml_emitter_set_output(&m_e, append, out);
            yaml_emitter_set_unicode(&m_e, 1);
        }
    }
    ~emitter()
    {
        yaml_emitter_delete(&m_e);
    }
    emitter(const emitter &) = delete;
    emitter &operator=(const emitter &) = delete;

    bool ok() const { return m_ok; }

    bool document(t_dictionary *d)
    {
        yaml_event_t ev;
        return emit(yaml_stream_start_event_initialize(&ev, YAML_UTF8_ENCODING), ev) &&
               emit(yaml_document_start_event_initialize(&ev, nullptr, nullptr, nullptr, 1), ev) && dict(d) &&
               emit(yaml_document_end_event_initialize(&ev, 1), ev) && emit(yaml_stream_end_event_initialize(&ev), ev);
    }

private:
    static int append(void *out, unsigned char *bytes, size_t size)
    {
        static_cast<std::string *>(out)->append(reinterpret_cast<const char *>(bytes), size);
        return 1;
    }

    bool emit(int made, yaml_event_t &ev)
    {
        m_ok = m_ok && made && yaml_emitter_emit(&m_e, &ev);
        return m_ok;
    }

    bool scalar(const std::string &text, yaml_scalar_style_t style)
    {
        yaml_event_t ev;
        auto *v = reinterpret_cast<yaml_char_t *>(const_cast<char *>(text.c_str()));
        return emit(yaml_scalar_event_initialize(&ev, nullptr, nullptr, v, static_cast<int>(text.size()), 1, 1, style),
                    ev);
    }

    bool dict(t_dictionary *d)
    {
        yaml_event_t ev;
        if (!emit(yaml_mapping_start_event_initialize(&ev, nullptr, nullptr, 1, YAML_ANY_MAPPING_STYLE), ev))
            return false;
        long n = 0;
        t_symbol **keys = nullptr;
        dictionary_getkeys_ordered(d, &n, &keys);
        for (long i = 0; i < n && m_ok; ++i) {
            t_atom v;
            scalar(keys[i]->s_name, YAML_DOUBLE_QUOTED_SCALAR_STYLE);
            if (dictionary_getatom_unchanged(d, keys[i], &v) == ERR_NONE)
                atom(v);
            else
                scalar("null", YAML_PLAIN_SCALAR_STYLE);
        }
        if (keys)
            dictionary_freekeys(d, n, keys);
        return emit(yaml_mapping_end_event_initialize(&ev), ev);
    }

    bool atom(const t_atom &a)
    {
        char text[64];
        switch (a.a_type) {
        case ATOM_LONG:
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(a.a_w.w_long));
            return scalar(text, YAML_PLAIN_SCALAR_STYLE);
        case ATOM_FLOAT: {
            double f = a.a_w.w_float;
            if (!std::isfinite(f))
                return scalar(std::isnan(f) ? ".nan" : (f > 0 ? ".inf" : "-.inf"), YAML_PLAIN_SCALAR_STYLE);
            std::snprintf(text, sizeof text, "%.17g", f);
            if (!std::strpbrk(text, ".eE"))
                std::strcat(text, ".0");
            return scalar(text, YAML_PLAIN_SCALAR_STYLE);
        }
        case ATOM_SYMBOL:
            return scalar(a.a_w.w_sym ? a.a_w.w_sym->s_name : "", YAML_DOUBLE_QUOTED_SCALAR_STYLE);
        case ATOM_OBJECT:
            return object(static_cast<t_object *>(a.a_w.w_obj));
        default:
            return scalar("null", YAML_PLAIN_SCALAR_STYLE);
        }
    }

    bool object(t_object *o)
    {
        t_symbol *c = o ? object_classname(o) : nullptr;
        if (c == _sym_dictionary)
            return dict(reinterpret_cast<t_dictionary *>(o));
        if (c == _sym_string)
            return scalar(string_getptr(reinterpret_cast<t_string *>(o)) ?: "", YAML_DOUBLE_QUOTED_SCALAR_STYLE);
        if (c == _sym_atomarray) {
            auto *arr = reinterpret_cast<t_atomarray *>(o);
            yaml_event_t ev;
            if (!emit(yaml_sequence_start_event_initialize(&ev, nullptr, nullptr, 1, YAML_ANY_SEQUENCE_STYLE), ev))
                return false;
            for (t_atom_long i = 0; i < arr->ac && m_ok; ++i)
                atom(arr->av[i]);
            return emit(yaml_sequence_end_event_initialize(&ev), ev);
        }
        return scalar("null", YAML_PLAIN_SCALAR_STYLE);
    }

    yaml_emitter_t m_e{};
    bool m_ok = false;
};

// Written beside the file and renamed over it, so that a failure on the
// way leaves the old contents.
t_zov_err yaml_write(t_yaml *, t_dictionary *d, const char *filename, short path)
{
    std::string text;
    if (!d || !filename) {
        object_error(nullptr, "error %d writing %s", static_cast<int>(ERR_FAILED), filename ? filename : "");
        return ERR_FAILED;
    }
    {
        emitter e(&text);
        if (!e.ok() || !e.document(d)) {
            object_error(nullptr, "error %d writing %s", static_cast<int>(ERR_FAILED), filename);
            return ERR_FAILED;
        }
    }
    if (const short err = path_writefile_replacing(path, filename, text.data(), text.size())) {
        object_error(nullptr, "error %d writing %s", static_cast<int>(err), filename);
        return ERR_FAILED;
    }
    return ERR_NONE;
}

void *yaml_new()
{
    return object_alloc(s_yaml_class);
}

}

extern "C" {

void yaml_initclass(void)
{
    if (s_yaml_class)
        return;
    t_class *c = class_new("yaml", as_method(yaml_new), nullptr, sizeof(t_yaml), nullptr, 0);
    class_addmethod(c, as_method(yaml_read), "dictionary_yamlread", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(yaml_write), "dictionary_yamlwrite", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_yaml_class = c;
}

}
