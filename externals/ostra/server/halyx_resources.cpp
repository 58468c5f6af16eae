/*
 * Answers clients' requests for facts about a named file, for its contents and for a picture of a
 * patcher's visible area. The two file requests share take_request, which parses the JSON, checks
 * the name and searches for the file; the name and folder it fills in are what the later steps
 * open. SVG contents are rendered to pixels or PNG, while other files are sent as they are. The
 * reply carries the request's own JSON back. The picture request goes through a temporary file in
 * the default folder instead.
 */
#include "halyx_resources.h"

#include "halyx_global.h"
#include "halyx_mirror.h"
#include "hlx_log.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/path.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"

#include <jansson.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Past this a rendered picture is no thumbnail a device can show: a
// request that large is refused rather than filling memory.
constexpr long kMaxSide = 16384;

struct json_release {
    void operator()(json_t *j) const { json_decref(j); }
};
using json_ptr = std::unique_ptr<json_t, json_release>;

// The defaults stand for missing optional keys: context 0 means no object, size 0 asks for the
// natural size and scale 1.0 leaves it unchanged. `json` is kept because answer_for puts the same
// object into the reply.
struct request {
    json_ptr json;
    std::string name;
    int64_t context = 0;
    long width = 0, height = 0;
    double scale = 1.0;
    bool png = false;
};

bool is_text(const HLXAtom &a)
{
    return HLXAtom_GetType(&a) == HLX_STRING || HLXAtom_GetType(&a) == HLX_SYMBOL;
}

// False when the request has no usable name; text that does not parse has none.
bool parse_request(int32_t count, HLXAtom *atoms, request *r)
{
    if (count != 1 || !is_text(atoms[0]) || !HLXAtom_GetString(&atoms[0]))
        return false;
    // The request owns the document from here, so each early return frees it; `j` and the strings
    // read from it are borrowed.
    r->json.reset(json_loads(HLXAtom_GetString(&atoms[0]), 0, nullptr));
    json_t *j = r->json.get();
    if (!json_is_object(j))
        return false;
    const char *name = json_string_value(json_object_get(j, "kHLXResourceKey_Name"));
    // A missing key or a value that is not a string gives null. The limit leaves room for the
    // terminating zero, so the copy made in locate cannot cut the name short.
    if (!name || std::strlen(name) >= MAX_PATH_CHARS)
        return false;
    r->name = name;
    // json_integer_value reads 0 for a missing key and for anything but a JSON integer: a width
    // written as 300.0 counts as 0, which later selects the natural size.
    r->context = json_integer_value(json_object_get(j, "kHLXResourceKey_Context"));
    r->width = (long)json_integer_value(json_object_get(j, "kHLXResourceKey_Width"));
    r->height = (long)json_integer_value(json_object_get(j, "kHLXResourceKey_Height"));
    if (json_t *s = json_object_get(j, "kHLXResourceKey_Scale"); json_is_number(s))
        r->scale = json_number_value(s);
    r->png = json_integer_value(json_object_get(j, "kHLXResourceKey_DoRenderPNG")) != 0;
    return true;
}

bool is_svg(const std::string &name)
{
    return name.find(".svg") != std::string::npos;
}

// Searches the file, from the folder of the context object's patcher too
// when the context names a node of a live object.
short lookup_file_for_object_with_uid(t_halyx_global *server, int64_t context, char *name, short *path)
{
    t_object *patcher = nullptr;
    if (context > 0) {
        HLXState *state = HLXEndpoint_GetState(server->endpoint);
        HLXStateNode *node = state ? HLXState_GetNodeForUID(state, context) : nullptr;
        auto *x = node ? static_cast<t_object *>(node->userData) : nullptr;
        // The node holds a plain pointer, so its validity is asked before the object is used. A
        // patcher is its own context; another object leads to the patcher holding it.
        if (x && object_valid(x))
            patcher = object_classname(x) == gensym("jpatcher") ? x : halyx_patcher_of(x);
    }
    uint32_t type = 0;
    if (!patcher)
        return locatefile_extended(name, path, &type, nullptr, 0);
    // The patcher is lent to the server object as its "#P" entry, and the event context names that
    // object during the search. Both are undone whether or not the file was found, so the next
    // request does not inherit this patcher.
    object_obex_store(server, gensym("#P"), patcher);
    eventcontext_begin(EVENTCONTEXT_CLASS_QUEUE, 0, 0, &server->ob);
    short err = locatefile_extended(name, path, &type, nullptr, 0);
    eventcontext_end();
    object_obex_store(server, gensym("#P"), nullptr);
    return err;
}

// The whole file; false with the failing step's code in `err`.
bool read_file(const char *name, short path, std::vector<unsigned char> *bytes, short *err)
{
    t_filehandle fh = nullptr;
    if ((*err = path_opensysfile(name, path, &fh, PATH_READ_PERM)) != 0)
        return false;
    t_ptr_uint size = 0;
    *err = (short)sysfile_geteof(fh, &size);
    if (*err == 0) {
        bytes->assign(size, 0);
        // `got` goes in as the bytes wanted and comes back as the bytes read. A short read without
        // an error code becomes -1, so part of a file is not passed on; an empty file skips the
        // read and succeeds.
        t_ptr_uint got = size;
        *err = size ? (short)sysfile_read(fh, &got, bytes->data()) : 0;
        if (*err == 0 && got != size)
            *err = -1;
    }
    sysfile_close(fh);
    return *err == 0;
}

std::string answer_text(json_t *answer)
{
    char *text = json_dumps(answer, JSON_COMPACT);
    std::string out = text ? text : "";
    free(text);
    return out;
}

json_ptr answer_for(const request &r)
{
    json_ptr answer(json_object());
    // json_object_set adds a reference, so the request keeps its own; the _new form takes over the
    // reference of a value made on the spot. Swapping the two would release the request twice or
    // leak the value.
    json_object_set(answer.get(), "kHLXResourceKey_Request", r.json.get());
    json_object_set_new(answer.get(), "kHLXResourceKey_Type", json_integer(is_svg(r.name) ? 0 : 1));
    return answer;
}

// Locates the requested file; false (logged) when it is refused or not found.
bool locate(t_halyx_global *server, const request &r, char *found, short *path)
{
    if (!halyx_resource_name_is_allowed(r.name.c_str())) {
        HLXError_Log(2, "Refused resource name %s", r.name.c_str());
        return false;
    }
    std::strncpy(found, r.name.c_str(), MAX_PATH_CHARS - 1);
    found[MAX_PATH_CHARS - 1] = 0;
    if (short err = lookup_file_for_object_with_uid(server, r.context, found, path)) {
        HLXError_Log(2, "Couldn't locate file... %d", err);
        return false;
    }
    return true;
}

// The request's first steps, logged; false when it is not to be answered.
bool take_request(t_halyx_global *server, const char *kind, int32_t count, HLXAtom *atoms, request *r, char *found,
                  short *path)
{
    HLXError_Log(3, "Got resource %s request\n", kind);
    if (!parse_request(count, atoms, r))
        return false;
    HLXError_Log(3, "Request for %s from file: %s\n", kind, r->name.c_str());
    return locate(server, *r, found, path);
}

} // namespace

// "logo.svg" passes; "img/logo.svg", "C:logo.svg" and "a..svg" do not, because the separators, the
// colon and the double dot are refused wherever they stand in the name.
bool halyx_resource_name_is_allowed(const char *name)
{
    return name && *name && !std::strpbrk(name, "/\\:") && !std::strstr(name, "..");
}

std::vector<unsigned char> halyx_create_SVG_data(const char *svg, long *width, long *height, double *scale, bool png)
{
    std::vector<unsigned char> out;
    t_jsvg *image = svg ? jsvg_create_from_xmlstring(svg) : nullptr;
    if (!image)
        return out;
    double sw = 0, sh = 0;
    jsvg_get_size(image, &sw, &sh);
    if (*width != 0 && *height != 0) {
        *scale = 1.0;
    } else {
        *width = (long)(sw * *scale);
        *height = (long)(*scale * sh);
    }
    // Tested once the size is settled, so that a large scale is caught like a large request, and
    // before the allocation and the divisions by `sw` and `sh`.
    if (*width < 1 || *height < 1 || *width > kMaxSide || *height > kMaxSide || sw <= 0 || sh <= 0) {
        jsvg_destroy(image);
        return out;
    }
    // At the limit this is 16384 × 16384 × 4 = 1073741824 bytes. Zeroed ARGB is transparent, so
    // unpainted areas stay see-through.
    std::vector<unsigned char> pixels((size_t)*width * (size_t)*height * 4, 0);
    t_jsurface *surface = jgraphics_image_surface_create_for_data(pixels.data(), JGRAPHICS_FORMAT_ARGB32, (int)*width,
                                                                  (int)*height, (int)*width * 4, nullptr, nullptr);
    if (surface) {
        t_jgraphics *g = jgraphics_create(surface);
        HLXError_Log(3, "Scaling to %f, %f", *width / sw, *height / sh);
        jgraphics_scale(g, *width / sw, *height / sh);
        jsvg_render(image, g);
        jgraphics_destroy(g);
        if (png) {
            void *data = nullptr;
            long size = 0;
            jgraphics_write_image_surface_to_filedata(surface, 0, &data, &size);
            if (data)
                out.assign(static_cast<unsigned char *>(data), static_cast<unsigned char *>(data) + size);
            sysmem_freeptr(data);
        } else {
            // Moving hands over the same buffer, so the surface still points at live memory when
            // it is destroyed below.
            out = std::move(pixels);
        }
        jgraphics_surface_destroy(surface);
    }
    jsvg_destroy(image);
    return out;
}

// Request and type go into each reply; width and height join them when an SVG loads. An SVG that
// was found but does not load is still answered, without the two size keys.
int HLXGetResourceInfo(HLXEndpoint *endpoint, HLXOSCMessage *, HLXConnection *connection, int32_t count,
                       HLXAtom *atoms, void *data)
{
    request r;
    char found[MAX_PATH_CHARS];
    short path = 0;
    if (!take_request(static_cast<t_halyx_global *>(data), "info", count, atoms, &r, found, &path))
        return 1;
    json_ptr answer = answer_for(r);
    if (is_svg(r.name)) {
        if (t_jsvg *svg = jsvg_create_from_file(found, path)) {
            double w = 0, h = 0;
            jsvg_get_size(svg, &w, &h);
            HLXError_Log(3, "Recovered SVG width: %f, height: %f", w, h);
            json_object_set_new(answer.get(), "kHLXResourceKey_Width", json_integer((json_int_t)w));
            json_object_set_new(answer.get(), "kHLXResourceKey_Height", json_integer((json_int_t)h));
            jsvg_destroy(svg);
        }
    }
    std::string text = answer_text(answer.get());
    HLXAtom arg;
    HLXAtom_SetString(&arg, text.c_str());
    HLXEndpoint_CallRemoteFunction(endpoint, connection, "HandleResourceInfo", 1, &arg);
    return 1;
}

int HLXGetResourceData(HLXEndpoint *endpoint, HLXOSCMessage *, HLXConnection *connection, int32_t count,
                       HLXAtom *atoms, void *data)
{
    request r;
    char found[MAX_PATH_CHARS];
    short path = 0;
    if (!take_request(static_cast<t_halyx_global *>(data), "data", count, atoms, &r, found, &path))
        return 1;
    std::vector<unsigned char> bytes;
    short err = 0;
    if (!read_file(found, path, &bytes, &err)) {
        HLXError_Log(2, "Couldn't locate file... %d", err);
        return 1;
    }
    if (is_svg(r.name)) {
        HLXError_Log(3, "Making an SVG with width:%f height: %f", (double)r.width, (double)r.height);
        bytes.push_back(0); // the loader reads text
        // The rendering is complete before the assignment replaces the text it was made from. The
        // applied size and scale land in `r`, from where the reply below takes them.
        bytes = halyx_create_SVG_data(reinterpret_cast<const char *>(bytes.data()), &r.width, &r.height, &r.scale,
                                      r.png);
        if (bytes.empty())
            return 1;
    }
    json_ptr answer = answer_for(r);
    json_object_set_new(answer.get(), "kHLXResourceKey_Width", json_integer(r.width));
    json_object_set_new(answer.get(), "kHLXResourceKey_Height", json_integer(r.height));
    json_object_set_new(answer.get(), "kHLXResourceKey_Scale", json_real(r.scale));
    std::string text = answer_text(answer.get());
    HLXAtom args[2];
    HLXAtom_SetString(&args[0], text.c_str());
    HLXAtom_SetBlob(&args[1], bytes.data(), bytes.size());
    HLXEndpoint_CallRemoteFunction(endpoint, connection, "HandleResourceData", 2, args);
    return 1;
}

int HLXCreateThumbnail(HLXEndpoint *endpoint, HLXOSCMessage *, HLXConnection *connection, int32_t count,
                       HLXAtom *atoms, void *data)
{
    auto *server = static_cast<t_halyx_global *>(data);
    HLXError_Log(3, "Got a thumbnail request for the current patch");
    if (count != 1 || HLXAtom_GetType(&atoms[0]) != HLX_INT64)
        return 1;
    HLXState *state = HLXEndpoint_GetState(server->endpoint);
    HLXStateNode *node = state ? HLXState_GetNodeForUID(state, HLXAtom_GetInt(&atoms[0])) : nullptr;
    // Only a patcher's node has a view to picture.
    auto *patcher = node ? static_cast<t_object *>(node->userData) : nullptr;
    if (!patcher || !object_valid(patcher) || object_classname(patcher) != gensym("jpatcher"))
        return 1;
    t_object *view = jpatcher_get_firstview(patcher);
    if (!view)
        return 1;
    double rect[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(view, gensym("visiblecanvasrect"), 4, rect);
    const short folder = path_getdefault();
    char full[MAX_PATH_CHARS] = "";
    if (short err = path_topotentialname(folder, "tempThumb.png", full, 0)) {
        HLXError_Log(2, "Error opening temporary file: %d", err);
        return 1;
    }
    t_rect area = {rect[0], rect[1], rect[2], rect[3]};
    // object_method takes untyped, pointer-sized arguments, hence the casts; `area` is passed by
    // address and lives until the function returns.
    object_method(view, gensym("exportimage"), gensym(full), reinterpret_cast<void *>((t_atom_long)90), &area);
    HLXError_Log(3, "Exported thumbnail to %s", full);
    // Read from where it was written: a search could find another file of that name.
    std::vector<unsigned char> bytes;
    short err = 0;
    if (read_file("tempThumb.png", folder, &bytes, &err)) {
        HLXAtom args[2];
        HLXAtom_SetInt(&args[0], HLXIDForObject(patcher));
        HLXAtom_SetBlob(&args[1], bytes.data(), bytes.size());
        HLXEndpoint_CallRemoteFunction(endpoint, connection, "HandleThumbnailImage", 2, args);
        path_deletefile("tempThumb.png", folder);
    }
    return 1;
}
