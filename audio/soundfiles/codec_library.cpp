/*
 * Passes FLAC, Ogg and Vorbis calls on to shared libraries opened at run time. Two macro lists
 * name the calls, and each list is expanded three times: into a struct of function pointers, into
 * the code that looks those pointers up, and into the forwarding functions at the end. Each struct
 * is filled on first use and kept, so a failed load is not tried again. codec_library_flac and
 * codec_library_vorbis report whether a complete set was found.
 */
#include "audio/soundfiles/codec_library.h"

#include "platform/forwarded_calls.h"

#include <FLAC/all.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

// Every call the toolkit makes: result type, name, parameters, arguments,
// and the answer without the library (which no caller sees: the formats
// refuse files first).
#define ZOV_FLAC_CALLS(X) \
    X(void, FLAC__stream_decoder_delete, (FLAC__StreamDecoder * d), (d), 0) \
    X(FLAC__StreamDecoderInitStatus, FLAC__stream_decoder_init_stream, \
      (FLAC__StreamDecoder * d, FLAC__StreamDecoderReadCallback r, FLAC__StreamDecoderSeekCallback s, \
       FLAC__StreamDecoderTellCallback t, FLAC__StreamDecoderLengthCallback l, FLAC__StreamDecoderEofCallback e, \
       FLAC__StreamDecoderWriteCallback w, FLAC__StreamDecoderMetadataCallback m, \
       FLAC__StreamDecoderErrorCallback er, void *c), \
      (d, r, s, t, l, e, w, m, er, c), FLAC__STREAM_DECODER_INIT_STATUS_ERROR_OPENING_FILE) \
    X(FLAC__StreamDecoder *, FLAC__stream_decoder_new, (void), (), nullptr) \
    X(FLAC__bool, FLAC__stream_decoder_process_single, (FLAC__StreamDecoder * d), (d), false) \
    X(FLAC__bool, FLAC__stream_decoder_process_until_end_of_metadata, (FLAC__StreamDecoder * d), (d), false) \
    X(FLAC__bool, FLAC__stream_decoder_process_until_end_of_stream, (FLAC__StreamDecoder * d), (d), false) \
    X(FLAC__bool, FLAC__stream_decoder_reset, (FLAC__StreamDecoder * d), (d), false) \
    X(FLAC__bool, FLAC__stream_decoder_seek_absolute, (FLAC__StreamDecoder * d, FLAC__uint64 s), (d, s), false) \
    X(void, FLAC__stream_encoder_delete, (FLAC__StreamEncoder * e), (e), 0) \
    X(FLAC__bool, FLAC__stream_encoder_finish, (FLAC__StreamEncoder * e), (e), false) \
    X(FLAC__StreamEncoderInitStatus, FLAC__stream_encoder_init_stream, \
      (FLAC__StreamEncoder * e, FLAC__StreamEncoderWriteCallback w, FLAC__StreamEncoderSeekCallback s, \
       FLAC__StreamEncoderTellCallback t, FLAC__StreamEncoderMetadataCallback m, void *c), \
      (e, w, s, t, m, c), FLAC__STREAM_ENCODER_INIT_STATUS_ENCODER_ERROR) \
    X(FLAC__StreamEncoder *, FLAC__stream_encoder_new, (void), (), nullptr) \
    X(FLAC__bool, FLAC__stream_encoder_process, (FLAC__StreamEncoder * e, const FLAC__int32 *const b[], uint32_t n), \
      (e, b, n), false) \
    X(FLAC__bool, FLAC__stream_encoder_set_bits_per_sample, (FLAC__StreamEncoder * e, uint32_t v), (e, v), false) \
    X(FLAC__bool, FLAC__stream_encoder_set_blocksize, (FLAC__StreamEncoder * e, uint32_t v), (e, v), false) \
    X(FLAC__bool, FLAC__stream_encoder_set_channels, (FLAC__StreamEncoder * e, uint32_t v), (e, v), false) \
    X(FLAC__bool, FLAC__stream_encoder_set_compression_level, (FLAC__StreamEncoder * e, uint32_t v), (e, v), false) \
    X(FLAC__bool, FLAC__stream_encoder_set_do_escape_coding, (FLAC__StreamEncoder * e, FLAC__bool v), (e, v), false) \
    X(FLAC__bool, FLAC__stream_encoder_set_do_mid_side_stereo, (FLAC__StreamEncoder * e, FLAC__bool v), (e, v), \
      false) \
    X(FLAC__bool, FLAC__stream_encoder_set_loose_mid_side_stereo, (FLAC__StreamEncoder * e, FLAC__bool v), (e, v), \
      false) \
    X(FLAC__bool, FLAC__stream_encoder_set_sample_rate, (FLAC__StreamEncoder * e, uint32_t v), (e, v), false)

// The rows cover three libraries: ogg_ names from libogg, ov_ names from libvorbisfile, and
// vorbis_ names from libvorbis and libvorbisenc. The last field has to suit the caller's test:
// ov_open_callbacks answers -1, a failed open, and ogg_page_eos answers 1, so a loop that runs to
// the last page ends. Rows returning void carry a 0 as well, because every expansion takes five
// fields.
#define ZOV_VORBIS_CALLS(X) \
    X(int, ogg_page_eos, (const ogg_page *p), (p), 1) \
    X(int, ogg_stream_clear, (ogg_stream_state * s), (s), 0) \
    X(int, ogg_stream_flush, (ogg_stream_state * s, ogg_page *p), (s, p), 0) \
    X(int, ogg_stream_init, (ogg_stream_state * s, int n), (s, n), -1) \
    X(int, ogg_stream_packetin, (ogg_stream_state * s, ogg_packet *p), (s, p), -1) \
    X(int, ogg_stream_pageout, (ogg_stream_state * s, ogg_page *p), (s, p), 0) \
    X(int, ov_clear, (OggVorbis_File * f), (f), 0) \
    X(vorbis_comment *, ov_comment, (OggVorbis_File * f, int l), (f, l), nullptr) \
    X(vorbis_info *, ov_info, (OggVorbis_File * f, int l), (f, l), nullptr) \
    X(int, ov_open_callbacks, (void *d, OggVorbis_File *f, const char *i, long n, ov_callbacks c), (d, f, i, n, c), -1) \
    X(int, ov_pcm_seek, (OggVorbis_File * f, ogg_int64_t p), (f, p), -1) \
    X(ogg_int64_t, ov_pcm_tell, (OggVorbis_File * f), (f), 0) \
    X(ogg_int64_t, ov_pcm_total, (OggVorbis_File * f, int i), (f, i), 0) \
    X(long, ov_read_float, (OggVorbis_File * f, float ***p, int n, int *b), (f, p, n, b), 0) \
    X(int, vorbis_analysis, (vorbis_block * b, ogg_packet *p), (b, p), -1) \
    X(int, vorbis_analysis_blockout, (vorbis_dsp_state * v, vorbis_block *b), (v, b), 0) \
    X(float **, vorbis_analysis_buffer, (vorbis_dsp_state * v, int n), (v, n), nullptr) \
    X(int, vorbis_analysis_headerout, \
      (vorbis_dsp_state * v, vorbis_comment *c, ogg_packet *p, ogg_packet *pc, ogg_packet *pcode), \
      (v, c, p, pc, pcode), -1) \
    X(int, vorbis_analysis_init, (vorbis_dsp_state * v, vorbis_info *i), (v, i), -1) \
    X(int, vorbis_analysis_wrote, (vorbis_dsp_state * v, int n), (v, n), -1) \
    X(int, vorbis_bitrate_addblock, (vorbis_block * b), (b), -1) \
    X(int, vorbis_bitrate_flushpacket, (vorbis_dsp_state * v, ogg_packet *p), (v, p), 0) \
    X(int, vorbis_block_clear, (vorbis_block * b), (b), 0) \
    X(int, vorbis_block_init, (vorbis_dsp_state * v, vorbis_block *b), (v, b), -1) \
    X(void, vorbis_comment_add_tag, (vorbis_comment * c, const char *t, const char *v), (c, t, v), 0) \
    X(void, vorbis_comment_clear, (vorbis_comment * c), (c), 0) \
    X(void, vorbis_comment_init, (vorbis_comment * c), (c), 0) \
    X(char *, vorbis_comment_query, (vorbis_comment * c, const char *t, int n), (c, t, n), nullptr) \
    X(void, vorbis_dsp_clear, (vorbis_dsp_state * v), (v), 0) \
    X(int, vorbis_encode_init_vbr, (vorbis_info * i, long c, long r, float q), (i, c, r, q), -1) \
    X(void, vorbis_info_clear, (vorbis_info * i), (i), 0) \
    X(void, vorbis_info_init, (vorbis_info * i), (i), 0)

namespace {

// The row for ov_clear becomes a member ov_clear of type "pointer to ::ov_clear", initially null.
// The leading :: picks the function declared in the library's header, not the member of the same
// name, and taking the type from there keeps pointer and declaration in step.
#define ZOV_SLOT(ret, name, params, args, fallback) decltype(&::name) name = nullptr;
struct flac_calls {
    bool open = false;
    ZOV_FLAC_CALLS(ZOV_SLOT)
};
struct vorbis_calls {
    // Stays false until every pointer below is set, so one flag answers for the whole struct.
    bool open = false;
    ZOV_VORBIS_CALLS(ZOV_SLOT)
};
#undef ZOV_SLOT

using zov_forwarded::bind;

// The call to bind stands left of &&, so it runs for each name even after a failure, and one
// missing name keeps ok false to the end.
#define ZOV_BIND(ret, name, params, args, fallback) ok = bind(library, c.name, #name) && ok;

// Opened once, by whichever thread meets a FLAC file first, and kept.
const flac_calls &flac()
{
    // A static local is initialised once even when several threads arrive together; the others
    // wait until the lambda has returned.
    static const flac_calls found = [] {
        flac_calls c;
        // The number in the file name stands for one binary interface. The pointer types come from
        // the FLAC headers used for the build, so header and library have to be changed together.
        // RTLD_LOCAL keeps the library's own symbols out of the global lookup, where the same
        // names are in use.
        void *library = dlopen("libFLAC.so.12", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return c;
        bool ok = true;
        // Expands to one lookup per row. If any fails, a fresh struct is returned in place of the
        // half-filled one, so no caller sees a mix of set and null pointers.
        ZOV_FLAC_CALLS(ZOV_BIND)
        if (!ok)
            return flac_calls{};
        c.open = true;
        return c;
    }();
    return found;
}

// The encoder and the file reader stand on libvorbis and libogg: opening
// them opens those too, and one handle per library finds every name.
const vorbis_calls &vorbis()
{
    static const vorbis_calls found = [] {
        vorbis_calls c;
        void *file = dlopen("libvorbisfile.so.3", RTLD_NOW | RTLD_LOCAL);
        // The encoder is opened only after the file reader, so the single test of enc below covers
        // both. The handles are not closed on success: the pointers are valid only while the
        // libraries stay loaded.
        void *enc = file ? dlopen("libvorbisenc.so.2", RTLD_NOW | RTLD_LOCAL) : nullptr;
        if (!enc)
            return c;
        bool ok = true;
// The file reader's handle is asked first and the encoder's only when that fails. So ov_read_float
// comes from the first, and vorbis_encode_init_vbr from the second. Only a name that neither
// handle knows clears ok.
#define ZOV_BIND_EITHER(ret, name, params, args, fallback) \
    ok = (bind(file, c.name, #name) || bind(enc, c.name, #name)) && ok;
        ZOV_VORBIS_CALLS(ZOV_BIND_EITHER)
#undef ZOV_BIND_EITHER
        if (!ok)
            return vorbis_calls{};
        c.open = true;
        return c;
    }();
    return found;
}

#undef ZOV_BIND

} // namespace

// The first call does the loading and may take time; later ones just read the stored flag. False
// means that the library is absent or lacks one of the listed names.
bool codec_library_flac()
{
    return flac().open;
}

// Needs both libvorbisfile and libvorbisenc, so without the encoder library Vorbis files cannot be
// read either.
bool codec_library_vorbis()
{
    return vorbis().open;
}

// The lists hand over five fields while ZOV_FORWARD takes six; these two adapters add the accessor
// of the struct in which the pointer is found.
#define ZOV_FORWARD_FLAC(ret, name, params, args, fallback) ZOV_FORWARD(ret, name, params, args, fallback, flac)
#define ZOV_FORWARD_VORBIS(ret, name, params, args, fallback) ZOV_FORWARD(ret, name, params, args, fallback, vorbis)

extern "C" {
// Expanded at global scope with C linkage, because the names must be the very ones that the
// library headers declare. To forward a further call, add a row to its list: the member, the
// lookup and the function all follow from it.
ZOV_FLAC_CALLS(ZOV_FORWARD_FLAC)
ZOV_VORBIS_CALLS(ZOV_FORWARD_VORBIS)
}
