// The download class "zovurl" of the "box" name space. "set_dictionary"
// (request, completion, value) starts a download on a thread of its own and
// returns; when it has ended the completion is called there with the
// object, a result dictionary (freed after the call) and the value.
// Request: "http_method" ("get"), "url", "filename_out", "followlocation".
// Result: "status" (absent when no answer came), "body" (when no file was
// asked for), "content_length_download", "filename_out" (when written),
// "header", "redirect_url".
#pragma once

#include "zov/dictionary.h"
#include "zov/object.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*zovurl_completion)(t_object *url, t_dictionary *result, void *value);

// Registers the class once, unless one of that name is there already.
ZOV_API void zovurl_initclass(void);

#ifdef __cplusplus
}
#endif
