#include "graphics/libraries/draw_libraries.h"

#include "platform/forwarded_calls.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <atomic>

// Every call made of each library: result type, name, parameters, arguments,
// and the answer without the library (a failure: no font matched, no face,
// no image read or written).
#define ZOV_FONTCONFIG_CALLS(X) \
    X(FcBool, FcConfigSubstitute, (FcConfig *config, FcPattern *p, FcMatchKind kind), (config, p, kind), FcFalse) \
    X(void, FcDefaultSubstitute, (FcPattern *pattern), (pattern), 0) \
    X(FcPattern *, FcFontMatch, (FcConfig *config, FcPattern *p, FcResult *result), (config, p, result), nullptr) \
    X(FcBool, FcPatternAddInteger, (FcPattern *p, const char *object, int i), (p, object, i), FcFalse) \
    X(FcBool, FcPatternAddString, (FcPattern *p, const char *object, const FcChar8 *s), (p, object, s), FcFalse) \
    X(FcPattern *, FcPatternCreate, (void), (), nullptr) \
    X(void, FcPatternDestroy, (FcPattern *p), (p), 0) \
    X(FcResult, FcPatternGetInteger, (const FcPattern *p, const char *object, int n, int *i), (p, object, n, i), FcResultNoMatch) \
    X(FcResult, FcPatternGetString, (const FcPattern *p, const char *object, int n, FcChar8 **s), (p, object, n, s), FcResultNoMatch)

#define ZOV_FREETYPE_CALLS(X) \
    X(FT_Error, FT_Done_Face, (FT_Face face), (face), FT_Err_Cannot_Open_Resource) \
    X(FT_Error, FT_Done_FreeType, (FT_Library library), (library), FT_Err_Cannot_Open_Resource) \
    X(FT_UInt, FT_Get_Char_Index, (FT_Face face, FT_ULong charcode), (face, charcode), 0) \
    X(FT_ULong, FT_Get_First_Char, (FT_Face face, FT_UInt *agindex), (face, agindex), 0) \
    X(FT_Error, FT_Get_Kerning, (FT_Face face, FT_UInt left_glyph, FT_UInt right_glyph, FT_UInt kern_mode, FT_Vector *akerning), (face, left_glyph, right_glyph, kern_mode, akerning), FT_Err_Cannot_Open_Resource) \
    X(FT_ULong, FT_Get_Next_Char, (FT_Face face, FT_ULong char_code, FT_UInt *agindex), (face, char_code, agindex), 0) \
    X(FT_Error, FT_Init_FreeType, (FT_Library *alibrary), (alibrary), (*alibrary = nullptr, FT_Err_Cannot_Open_Resource)) \
    X(FT_Error, FT_Load_Glyph, (FT_Face face, FT_UInt glyph_index, FT_Int32 load_flags), (face, glyph_index, load_flags), FT_Err_Cannot_Open_Resource) \
    X(FT_Error, FT_New_Face, (FT_Library library, const char *filepathname, FT_Long face_index, FT_Face *aface), (library, filepathname, face_index, aface), FT_Err_Cannot_Open_Resource) \
    X(FT_Error, FT_New_Memory_Face, (FT_Library library, const FT_Byte *file_base, FT_Long file_size, FT_Long face_index, FT_Face *aface), (library, file_base, file_size, face_index, aface), FT_Err_Cannot_Open_Resource) \
    X(FT_Error, FT_Select_Charmap, (FT_Face face, FT_Encoding encoding), (face, encoding), FT_Err_Cannot_Open_Resource) \
    X(FT_Error, FT_Set_Charmap, (FT_Face face, FT_CharMap charmap), (face, charmap), FT_Err_Cannot_Open_Resource)

#define ZOV_PNG_CALLS(X) \
    X(png_infop, png_create_info_struct, (png_const_structrp png_ptr), (png_ptr), nullptr) \
    X(png_structp, png_create_read_struct, (png_const_charp user_png_ver, png_voidp error_ptr, png_error_ptr error_fn, png_error_ptr warn_fn), (user_png_ver, error_ptr, error_fn, warn_fn), nullptr) \
    X(png_structp, png_create_write_struct, (png_const_charp user_png_ver, png_voidp error_ptr, png_error_ptr error_fn, png_error_ptr warn_fn), (user_png_ver, error_ptr, error_fn, warn_fn), nullptr) \
    X(void, png_destroy_read_struct, (png_structpp png_ptr_ptr, png_infopp info_ptr_ptr, png_infopp end_info_ptr_ptr), (png_ptr_ptr, info_ptr_ptr, end_info_ptr_ptr), 0) \
    X(void, png_destroy_write_struct, (png_structpp png_ptr_ptr, png_infopp info_ptr_ptr), (png_ptr_ptr, info_ptr_ptr), 0) \
    X(png_uint_32, png_get_IHDR, (png_const_structrp png_ptr, png_const_inforp info_ptr, png_uint_32 *width, png_uint_32 *height, int *bit_depth, int *color_type, int *interlace_method, int *compression_method, int *filter_method), (png_ptr, info_ptr, width, height, bit_depth, color_type, interlace_method, compression_method, filter_method), 0) \
    X(png_voidp, png_get_error_ptr, (png_const_structrp png_ptr), (png_ptr), nullptr) \
    X(png_voidp, png_get_io_ptr, (png_const_structrp png_ptr), (png_ptr), nullptr) \
    X(png_uint_32, png_get_tRNS, (png_const_structrp png_ptr, png_inforp info_ptr, png_bytep *trans_alpha, int *num_trans, png_color_16p *trans_color), (png_ptr, info_ptr, trans_alpha, num_trans, trans_color), 0) \
    X(png_uint_32, png_get_valid, (png_const_structrp png_ptr, png_const_inforp info_ptr, png_uint_32 flag), (png_ptr, info_ptr, flag), 0) \
    X(void, png_read_end, (png_structrp png_ptr, png_inforp info_ptr), (png_ptr, info_ptr), 0) \
    X(void, png_read_image, (png_structrp png_ptr, png_bytepp image), (png_ptr, image), 0) \
    X(void, png_read_info, (png_structrp png_ptr, png_inforp info_ptr), (png_ptr, info_ptr), 0) \
    X(void, png_set_IHDR, (png_const_structrp png_ptr, png_inforp info_ptr, png_uint_32 width, png_uint_32 height, int bit_depth, int color_type, int interlace_method, int compression_method, int filter_method), (png_ptr, info_ptr, width, height, bit_depth, color_type, interlace_method, compression_method, filter_method), 0) \
    X(void, png_set_add_alpha, (png_structrp png_ptr, png_uint_32 filler, int flags), (png_ptr, filler, flags), 0) \
    X(void, png_set_error_fn, (png_structrp png_ptr, png_voidp error_ptr, png_error_ptr error_fn, png_error_ptr warning_fn), (png_ptr, error_ptr, error_fn, warning_fn), 0) \
    X(void, png_set_expand, (png_structrp png_ptr), (png_ptr), 0) \
    X(void, png_set_gray_to_rgb, (png_structrp png_ptr), (png_ptr), 0) \
    X(void, png_set_packing, (png_structrp png_ptr), (png_ptr), 0) \
    X(void, png_set_read_fn, (png_structrp png_ptr, png_voidp io_ptr, png_rw_ptr read_data_fn), (png_ptr, io_ptr, read_data_fn), 0) \
    X(void, png_set_sBIT, (png_const_structrp png_ptr, png_inforp info_ptr, png_const_color_8p sig_bit), (png_ptr, info_ptr, sig_bit), 0) \
    X(void, png_set_shift, (png_structrp png_ptr, png_const_color_8p true_bits), (png_ptr, true_bits), 0) \
    X(void, png_set_strip_16, (png_structrp png_ptr), (png_ptr), 0) \
    X(void, png_set_write_fn, (png_structrp png_ptr, png_voidp io_ptr, png_rw_ptr write_data_fn, png_flush_ptr output_flush_fn), (png_ptr, io_ptr, write_data_fn, output_flush_fn), 0) \
    X(void, png_write_end, (png_structrp png_ptr, png_inforp info_ptr), (png_ptr, info_ptr), 0) \
    X(void, png_write_info, (png_structrp png_ptr, png_const_inforp info_ptr), (png_ptr, info_ptr), 0) \
    X(void, png_write_rows, (png_structrp png_ptr, png_bytepp row, png_uint_32 num_rows), (png_ptr, row, num_rows), 0)

namespace {

struct fontconfig_calls {
    ZOV_FONTCONFIG_CALLS(ZOV_FORWARDED_SLOT)
    decltype(&::FcFini) FcFini = nullptr;
};

// The configuration is finalised at exit: nothing to finalise before it opens.
std::atomic<bool> fontconfig_opened{false};

// Opened once, by whichever thread asks first, and kept.
const fontconfig_calls &fontconfig()
{
    static const fontconfig_calls found = [] {
        auto c = zov_forwarded::open<fontconfig_calls>("libfontconfig.so.1", [](void *library, fontconfig_calls &c) {
            bool ok = zov_forwarded::bind(library, c.FcFini, "FcFini");
            ZOV_FONTCONFIG_CALLS(ZOV_FORWARDED_BIND)
            return ok;
        });
        fontconfig_opened.store(c.FcFini != nullptr, std::memory_order_release);
        return c;
    }();
    return found;
}

ZOV_FORWARDED_TABLE(freetype, ZOV_FREETYPE_CALLS, "libfreetype.so.6")
ZOV_FORWARDED_TABLE(png, ZOV_PNG_CALLS, "libpng16.so.16")

} // namespace

bool draw_libraries_fontconfig()
{
    return fontconfig().FcFini != nullptr;
}

bool draw_libraries_freetype()
{
    return freetype().FT_Init_FreeType != nullptr;
}

bool draw_libraries_png()
{
    return png().png_create_read_struct != nullptr;
}

#define ZOV_FORWARD_FONTCONFIG(ret, name, params, args, fallback) \
    ZOV_FORWARD(ret, name, params, args, fallback, fontconfig)
#define ZOV_FORWARD_FREETYPE(ret, name, params, args, fallback) ZOV_FORWARD(ret, name, params, args, fallback, freetype)
#define ZOV_FORWARD_PNG(ret, name, params, args, fallback) ZOV_FORWARD(ret, name, params, args, fallback, png)

extern "C" {
ZOV_FONTCONFIG_CALLS(ZOV_FORWARD_FONTCONFIG)
ZOV_FREETYPE_CALLS(ZOV_FORWARD_FREETYPE)
ZOV_PNG_CALLS(ZOV_FORWARD_PNG)

void FcFini(void)
{
    if (fontconfig_opened.load(std::memory_order_acquire))
        fontconfig().FcFini();
}
}
