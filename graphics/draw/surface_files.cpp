// Image surfaces from and to files, encoded bytes, base64 text and bundle
// resources, and the named-surface cache.
#include "graphics/draw/draw_records.h"
#include "graphics/draw/fallback_image.h"
#include "graphics/draw/jgraphics_juce.h"

#include "core/object/interfaces/zov_core_init.h"
#include "core/path/paths/path_replacefile.h"
#include "platform/bundle/bundle.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Loads surfaces from files, memory, base64 text and bundle resources, and encodes them back as
// PNG or JPEG. Files that JUCE can't read go to the movie box, and base64 bytes that hold no image
// are replaced by a built-in one. Named lookups share surfaces through this table, which stores
// uncounted pointers; surface_cache_forget must therefore remove an entry before its surface is
// deleted. The writers encode into memory before they hand anything on.
t_hashtab *named_surfaces = nullptr;

t_jsurface *surface_of(juce::Image image)
{
    return image.isValid() ? jgraphics_image_surface_create_from_juce_image(image) : nullptr;
}

// An empty File comes back when the conversion fails or its result is not an absolute path.
juce::File native_file(const char *system_name)
{
    char native[MAX_PATH_CHARS];
    if (path_nameconform(system_name, native, pathstyle_native, pathform_posix) || native[0] != '/')
        return {};
    return juce::File(juce::String::fromUTF8(native));
}

// pHYs after IHDR: JUCE writes no resolution.
void add_resolution(juce::MemoryBlock &png, double dpi)
{
    // Signature 8, then IHDR's length 4, type 4, data 13 and CRC 4: the new chunk goes in at byte
    // 33, ahead of the pixel data as PNG requires.
    constexpr size_t after_ihdr = 8 + 4 + 4 + 13 + 4;
    if (dpi <= 0 || png.getSize() < after_ihdr)
        return;
    // PNG counts pixels per metre: 72 dpi is 72 / 0.0254 = 2834.6, stored as 2835.
    auto per_metre = static_cast<juce::uint32>(std::lround(dpi / 0.0254));
    unsigned char chunk[4 + 4 + 9 + 4] = {0, 0, 0, 9, 0x70, 0x48, 0x59, 0x73}; // "pHYs"
    for (int i = 0; i < 2; ++i)
        for (int b = 0; b < 4; ++b)
            chunk[8 + i * 4 + b] = static_cast<unsigned char>(per_metre >> (24 - 8 * b));
    chunk[16] = 1; // per metre
    // A PNG chunk's CRC covers its type and data, 13 bytes here, and leaves out the length field.
    juce::uint32 crc = static_cast<juce::uint32>(crc32(0, chunk + 4, 4 + 9));
    for (int b = 0; b < 4; ++b)
        chunk[17 + b] = static_cast<unsigned char>(crc >> (24 - 8 * b));
    png.insert(chunk, sizeof chunk, after_ihdr);
}

// Format 0 is PNG and 1 is JPEG; any other fails. for_file adds the resolution to a PNG and raises
// the JPEG quality to the top.
bool encode(const juce::Image &image, long format, juce::MemoryOutputStream &out, bool for_file, double dpi)
{
    if (format == 0) {
        juce::PNGImageFormat png;
        if (!png.writeImageToStream(image, out))
            return false;
        if (for_file && dpi > 0) {
            juce::MemoryBlock block = out.getMemoryBlock();
            add_resolution(block, dpi);
            out.reset();
            out.write(block.getData(), block.getSize());
        }
        return true;
    }
    if (format == 1) {
        juce::JPEGImageFormat jpeg;
        if (!for_file)
            return jpeg.writeImageToStream(image, out);
        jpeg.setQuality(1.0f);
        // JPEG has no alpha channel, so an image with one is converted to RGB first.
        return jpeg.writeImageToStream(image.hasAlphaChannel() ? image.convertedToFormat(juce::Image::RGB) : image,
                                       out);
    }
    return false;
}

// Encoded in memory first, then put in place: a failure keeps the old file.
t_zov_err write_file(t_jsurface *s, const char *filename, short path, long format, double dpi)
{
    if (!s || !s->image.isValid() || !filename)
        return -1;
    juce::MemoryOutputStream out(32768);
    if (!encode(s->image, format, out, true, dpi))
        return -1;
    return path_writefile_replacing(path, filename, static_cast<const char *>(out.getData()), out.getDataSize())
               ? -1
               : 0;
}

// With the name knob and the extension png the path ends in /Contents/Resources/knob.png; a null
// or empty extension leaves the bare name.
std::string resource_file(const platform_bundle *bundle, const char *name, const char *extension)
{
    std::string file = bundle->folder + "/Contents/Resources/" + name;
    if (extension && *extension)
        file += std::string(".") + extension;
    return file;
}

// Packs four characters with the first in the high byte: "PNG " gives 0x504E4720. The fifth
// element is the literal's closing zero.
constexpr uint32_t fourcc(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}

}

namespace zov_draw {

// Called by jgraphics_surface_destroy before the delete. A surface that was never named has no key
// and leaves the table alone.
void surface_cache_forget(t_jsurface *s)
{
    if (s->cache_key && named_surfaces)
        hashtab_chuckkey(named_surfaces, s->cache_key);
    s->cache_key = nullptr;
}

}

// A frame read through the matrix engine's movie box. Without a "vdr.movie"
// class or a bound engine the answer is null. One read at a time: the box's
// own loading may open images again.
t_jsurface *jgraphics_image_surface_create_from_vdr_movie(const char *fullpath)
{
    static bool reading = false;
    if (reading || !fullpath)
        return nullptr;
    reading = true;
    auto *box = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("vdr.movie"), 0, nullptr));
    const auto inner_of = reinterpret_cast<void *(*)(void *)>(obex_vdr_init() ? obex_vdr_entry(VDR_OBEX_VDROB_GET)
                                                                                 : nullptr);
    // Both the box and the engine's entry are needed. The guard is cleared on this way out too, or
    // later reads would all be refused.
    if (!box || !inner_of) {
        if (box)
            object_free(box);
        reading = false;
        return nullptr;
    }
    t_jsurface *surface = nullptr;
    if (void *movie = inner_of(box)) {
        object_attr_setchar(movie, gensym("forceloadwithengine"), 1);
        t_atom args[4], result;
        atom_setsym(args, gensym(fullpath));
        atom_setfloat(args + 1, 0.0);
        atom_setlong(args + 2, 0);
        atom_setlong(args + 3, 0);
        // Preset to null, so a call that succeeds without setting a result gives no surface.
        atom_setobj(&result, nullptr);
        if (object_method_typed(movie, gensym("frameasjsurface"), 4, args, &result) == ERR_NONE)
            surface = static_cast<t_jsurface *>(atom_getobj(&result));
        // The movie came from the box, so it is disposed of before the box is freed.
        object_method(movie, gensym("dispose"));
    }
    object_free(box);
    reading = false;
    return surface;
}

t_jsurface *jgraphics_image_surface_create_from_base64(const char *text, long length)
{
    if (!text || length <= 0)
        return nullptr;
    char *bytes = nullptr;
    int32_t count = 0;
    if (b64_unencode_nonl(text, static_cast<int32_t>(length), &bytes, &count) != ERR_NONE || !bytes)
        return nullptr;
    t_jsurface *s = count > 0 ? jgraphics_image_surface_create_from_filedata(bytes, count) : nullptr;
    sysmem_freeptr(bytes);
    // Text that decodes to no bytes gives null; the fallback is for bytes that are no readable
    // image.
    if (s || count == 0)
        return s;
    const char *fallback = zov_draw::fallback_image_base64;
    // The fallback goes through this same function, so its text must decode to a readable image
    // for the recursion to stop.
    return jgraphics_image_surface_create_from_base64(fallback, static_cast<long>(std::strlen(fallback)));
}

// Once the arguments pass the check, a failure leaves *base64 null and *size as it was, so the
// text is what to test.
void jgraphics_write_image_surface_to_base64(t_jsurface *s, long format, char **base64, long *size)
{
    if (!s || !base64 || !size)
        return;
    *base64 = nullptr;
    void *data = nullptr;
    long count = 0;
    jgraphics_write_image_surface_to_filedata(s, format, &data, &count);
    if (!data)
        return;
    char *text = nullptr;
    int32_t length = 0;
    if (count > 0 && b64_encode_nonl(static_cast<const char *>(data), static_cast<int32_t>(count), &text, &length) ==
                         ERR_NONE) {
        *base64 = text;
        *size = length;
    }
    sysmem_freeptr(data);
}

extern "C" {

t_jsurface *jgraphics_image_surface_create_from_file(const char *filename, short path)
{
    // Path 0 is refused; a positive one goes through a temporary copy and a negative one is read
    // in place.
    if (!path || !filename)
        return nullptr;
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", filename);
    short file_path = path;
    bool temporary = false;
    if (path > 0) {
        // A file inside a collective is read from a copy.
        if (path_copytotempfile(path, filename, &file_path, name)) {
            post("jgraphics_image_surface_create_from_file: unable to write temp file");
            return nullptr;
        }
        temporary = true;
    }
    t_jsurface *s = nullptr;
    char system_name[MAX_PATH_CHARS];
    if (!path_topathname(file_path, name, system_name)) {
        juce::File file = native_file(system_name);
        juce::Image image = file == juce::File() ? juce::Image() : juce::ImageFileFormat::loadFrom(file);
        // Images without an alpha channel are converted to ARGB; a file JUCE can't decode is tried
        // as a movie.
        if (image.isValid())
            s = surface_of(image.hasAlphaChannel() ? image : image.convertedToFormat(juce::Image::ARGB));
        else
            s = jgraphics_image_surface_create_from_vdr_movie(system_name);
    }
    // Deleted after both readers are done, as the movie box reads the same file. name and
    // file_path refer to the copy by now.
    if (temporary)
        path_deletefile(name, file_path);
    return s;
}

t_jsurface *jgraphics_image_surface_create_referenced(const char *filename, short path)
{
    if (!filename)
        return nullptr;
    char key_text[520];
    // knob.png in path 3 has the key knob.png_3, so files of one name in different folders stay
    // apart.
    std::snprintf(key_text, sizeof key_text, "%s_%d", filename, path);
    t_symbol *key = gensym(key_text);
    if (!named_surfaces)
        named_surfaces = hashtab_new(0);
    void *found = nullptr;
    if (hashtab_lookup(named_surfaces, key, &found) == ERR_NONE && found)
        return jgraphics_surface_reference(static_cast<t_jsurface *>(found));
    t_jsurface *s = jgraphics_image_surface_create_from_file(filename, path);
    // Failed loads aren't stored, so the next call tries the file again.
    if (s) {
        hashtab_store(named_surfaces, key, s);
        s->cache_key = key;
    }
    return s;
}

t_jsurface *jgraphics_image_surface_create_from_filedata(const void *data, unsigned long datalen)
{
    if (!data || !datalen)
        return nullptr;
    return surface_of(juce::ImageFileFormat::loadFrom(data, datalen));
}

long jgraphics_get_resource_data(const void *resource_bundle, const char *resource_name, long numtypes,
                                 t_atom *typesyms, void **data, unsigned long *datasize)
{
    auto *bundle = static_cast<const platform_bundle *>(resource_bundle);
    if (!bundle || !resource_name)
        return 0;
    juce::File found;
    // Types are tried in order and the first existing file wins; the bare name comes last.
    for (long i = 0; i < numtypes && typesyms && found == juce::File(); ++i) {
        t_symbol *type = atom_getsym(typesyms + i);
        juce::File f(juce::String::fromUTF8(resource_file(bundle, resource_name, type->s_name).c_str()));
        if (f.existsAsFile())
            found = f;
    }
    if (found == juce::File()) {
        juce::File f(juce::String::fromUTF8(resource_file(bundle, resource_name, nullptr).c_str()));
        if (!f.existsAsFile())
            return 0;
        found = f;
    }
    juce::MemoryBlock bytes;
    if (!found.loadFileAsData(bytes))
        return 0;
    // The caller gets a sysmem block, to be freed with sysmem_freeptr.
    void *block = sysmem_newptr(static_cast<t_ptr_size>(bytes.getSize()));
    if (!block)
        return 0;
    std::memcpy(block, bytes.getData(), bytes.getSize());
    // Without a pointer to fill, the block is freed and the size alone is reported.
    if (data)
        *data = block;
    else
        sysmem_freeptr(block);
    if (datasize)
        *datasize = bytes.getSize();
    // The result is 0 on success as well, so callers test the block they asked for.
    return 0;
}

t_jsurface *jgraphics_image_surface_create_from_resource(const void *resource_bundle, const char *resource_name)
{
    t_atom types[2];
    // png comes first, so it wins when both files exist.
    atom_setsym(types, gensym("png"));
    atom_setsym(types + 1, gensym("jpg"));
    void *data = nullptr;
    unsigned long size = 0;
    jgraphics_get_resource_data(resource_bundle, resource_name, 2, types, &data, &size);
    if (!data)
        return nullptr;
    t_jsurface *s = jgraphics_image_surface_create_from_filedata(data, size);
    sysmem_freeptr(data);
    return s;
}

// A dpi of 0 or less writes no resolution.
t_zov_err jgraphics_image_surface_writepng(t_jsurface *s, const char *filename, short path, long dpi)
{
    return write_file(s, filename, path, 0, static_cast<double>(dpi));
}

t_zov_err jgraphics_image_surface_writejpeg(t_jsurface *s, const char *filename, short path)
{
    return write_file(s, filename, path, 1, 0);
}

void jgraphics_write_image_surface_to_filedata(t_jsurface *s, long format, void **data, long *size)
{
    // Cleared before any check, so every early return leaves null and 0 in the pointers given.
    if (data)
        *data = nullptr;
    if (size)
        *size = 0;
    if (!s || !s->image.isValid() || !data || !size)
        return;
    juce::MemoryOutputStream out(1024);
    if (!encode(s->image, format, out, false, 0) || out.getDataSize() == 0)
        return;
    void *block = sysmem_newptr(static_cast<t_ptr_size>(out.getDataSize()));
    if (!block)
        return;
    std::memcpy(block, out.getData(), out.getDataSize());
    *data = block;
    *size = static_cast<long>(out.getDataSize());
}

void jgraphics_getfiletypes(void *, long *count, uint32_t **filetypes, char *alloc)
{
    static uint32_t types[] = {
        fourcc("MooV"), fourcc("sooV"), fourcc("TVex"), fourcc("MPG "), fourcc("MPEG"), fourcc("VfW "), fourcc("dvc!"), fourcc("FLI "), fourcc("GIFf"), fourcc("BINA"), fourcc("qmed"), fourcc("Cach"),
        fourcc("SWFL"), fourcc("RTSP"), fourcc("SDP "), fourcc("SwaT"), fourcc(".SMI"), fourcc("JPEG"), fourcc("3DMF"), fourcc("MPGv"), fourcc("MPGx"), fourcc("BMP "), fourcc("8BPS"), fourcc("PNGf"),
        fourcc("PNG "), fourcc("qdgx"), fourcc("qtif"), fourcc("SGI "), fourcc("TPIC"), fourcc("TIFF"), fourcc("FLI "), fourcc("PICS"), fourcc("PICT"), fourcc("svg "),
    };
    if (count)
        *count = sizeof types / sizeof types[0];
    if (filetypes)
        *filetypes = types;
    // 0 goes with a static list, which the caller must not free.
    if (alloc)
        *alloc = 0;
}

}
