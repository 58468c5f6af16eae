#include "platform/yaml/yaml_library.h"

#include "platform/forwarded_calls.h"

#include <yaml.h>

#include <cstdio>

// Every call the YAML object makes: result type, name, parameters,
// arguments, and the answer without the library (libyaml's own failure, 0,
// or no node).
#define ZOV_YAML_CALLS(X) \
    X(int, yaml_parser_initialize, (yaml_parser_t *parser), (parser), 0) \
    X(void, yaml_parser_set_input_file, (yaml_parser_t *parser, FILE *file), (parser, file), 0) \
    X(int, yaml_parser_load, (yaml_parser_t *parser, yaml_document_t *document), (parser, document), 0) \
    X(void, yaml_parser_delete, (yaml_parser_t *parser), (parser), 0) \
    X(yaml_node_t *, yaml_document_get_root_node, (yaml_document_t *document), (document), nullptr) \
    X(yaml_node_t *, yaml_document_get_node, (yaml_document_t *document, int index), (document, index), nullptr) \
    X(void, yaml_document_delete, (yaml_document_t *document), (document), 0) \
    X(int, yaml_emitter_initialize, (yaml_emitter_t *emitter), (emitter), 0) \
    X(void, yaml_emitter_set_output, (yaml_emitter_t *emitter, yaml_write_handler_t *handler, void *data), (emitter, handler, data), 0) \
    X(void, yaml_emitter_set_unicode, (yaml_emitter_t *emitter, int unicode), (emitter, unicode), 0) \
    X(void, yaml_emitter_delete, (yaml_emitter_t *emitter), (emitter), 0) \
    X(int, yaml_emitter_emit, (yaml_emitter_t *emitter, yaml_event_t *event), (emitter, event), 0) \
    X(int, yaml_stream_start_event_initialize, (yaml_event_t *event, yaml_encoding_t encoding), (event, encoding), 0) \
    X(int, yaml_stream_end_event_initialize, (yaml_event_t *event), (event), 0) \
    X(int, yaml_document_start_event_initialize, (yaml_event_t *event, yaml_version_directive_t *version_directive, yaml_tag_directive_t *tag_directives_start, yaml_tag_directive_t *tag_directives_end, int implicit), (event, version_directive, tag_directives_start, tag_directives_end, implicit), 0) \
    X(int, yaml_document_end_event_initialize, (yaml_event_t *event, int implicit), (event, implicit), 0) \
    X(int, yaml_scalar_event_initialize, (yaml_event_t *event, const yaml_char_t *anchor, const yaml_char_t *tag, const yaml_char_t *value, int length, int plain_implicit, int quoted_implicit, yaml_scalar_style_t style), (event, anchor, tag, value, length, plain_implicit, quoted_implicit, style), 0) \
    X(int, yaml_mapping_start_event_initialize, (yaml_event_t *event, const yaml_char_t *anchor, const yaml_char_t *tag, int implicit, yaml_mapping_style_t style), (event, anchor, tag, implicit, style), 0) \
    X(int, yaml_mapping_end_event_initialize, (yaml_event_t *event), (event), 0) \
    X(int, yaml_sequence_start_event_initialize, (yaml_event_t *event, const yaml_char_t *anchor, const yaml_char_t *tag, int implicit, yaml_sequence_style_t style), (event, anchor, tag, implicit, style), 0) \
    X(int, yaml_sequence_end_event_initialize, (yaml_event_t *event), (event), 0)

namespace {

ZOV_FORWARDED_TABLE(yaml, ZOV_YAML_CALLS, "libyaml-0.so.2")

} // namespace

bool yaml_library_open()
{
    return yaml().yaml_parser_initialize != nullptr;
}

#define ZOV_FORWARD_YAML(ret, name, params, args, fallback) ZOV_FORWARD(ret, name, params, args, fallback, yaml)

extern "C" {
ZOV_YAML_CALLS(ZOV_FORWARD_YAML)
}
