/* Small runtime utilities: tolerant float comparison, interface-text
   translation, version strings, base 64, random generators, the steady
   clock. Valid C and C++. */
#ifndef ZOV_UTILS_H
#define ZOV_UTILS_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct hashtab;

/* Tolerant comparison. */

/* 1 when a and b count as equal with tolerance e: relative to the larger
   magnitude, or absolute (e times the smallest normal double) near zero.
   e of 0 asks for exact equality; a NaN never equals anything. */
ZOV_API long fuzzy_floatcmp(double a, double b, double e);
/* Runs the built-in comparison cases and posts their outcome. */
ZOV_API void fuzzy_floatcmp_runtests(void);
/* 1 for an infinity or a NaN, else 0. */
ZOV_API long illegalfloat(double f);

/* Interface-text translation through a table of English text symbols to
   translated symbols. Until a table is installed every lookup gives back
   its input. */
ZOV_API void translation_core_map(struct hashtab *table);
ZOV_API t_symbol *gensym_tr(const char *s);
ZOV_API t_symbol *symbol_tr(t_symbol *s);
/* Without a table, s itself; else the name of the translated or interned symbol. */
ZOV_API const char *str_tr(const char *s);
/* Formats with the translated format; dst must hold the result. Returns the
   number of characters written. */
ZOV_API int sprintf_tr(char *dst, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

/* Semantic versions: major.minor.patch[.build][-prerelease][+metadata]. */
typedef struct semver {
    int32_t major;
    int32_t minor;
    int32_t patch;
    char *metadata;   /* after the first "+", or null; owned */
    char *prerelease; /* after the first "-" before any "+", or null; owned */
} semver;
typedef semver t_semver;

/* 0 and the filled record (release its strings with semver_free), or -1. */
ZOV_API long semver_parse(const char *text, t_semver *v);
/* 1 when the text is shorter than 256 characters of ASCII letters, digits,
   "+", "-" and ".". */
ZOV_API long semver_is_valid(const char *text);
/* The numeric part alone: up to four dot-separated decimal parts. */
ZOV_API long semver_parse_version(const char *text, t_semver *v);
/* -1, 0 or 1 by semantic-version precedence; metadata is ignored. */
ZOV_API long semver_compare(t_semver a, t_semver b);
ZOV_API long semver_compare_prerelease(t_semver a, t_semver b);
ZOV_API long semver_gte(t_semver a, t_semver b);
ZOV_API void semver_free(t_semver *v);

/* 1 when b is newer, -1 when a is newer or the two do not compare (different
   prerelease kinds; with flag bit 0, a release against b's prerelease), 0 when
   equal or when either cannot be parsed. */
ZOV_API long versioncmp_flags(const char *a, const char *b, long flags);
ZOV_API long versioncmp(const char *a, const char *b);
ZOV_API long versioncanparse(const char *text);

/* Base 64. The results are blocks from sysmem_newptr that the caller frees.
   Encoding ends the text with a zero that the out length counts; the plain
   variants break lines every 64 characters and end with a line feed.
   Encoding gives 0; ERR_FAILED for missing out pointers, a negative length
   or missing data, ERR_NO_MEMORY when no block can be had. */
ZOV_API t_zov_err b64_encode(const char *data, int32_t length, char **out, int32_t *outlength);
ZOV_API t_zov_err b64_encode_nonl(const char *data, int32_t length, char **out, int32_t *outlength);
/* 0 and the decoded bytes: text without base 64 in it gives a block and a
   length of 0. ERR_NO_MEMORY with a null block for an empty (or null) text
   or when no block can be had; ERR_FAILED for missing out pointers or a
   negative length. */
ZOV_API t_zov_err b64_unencode(const char *text, int32_t length, char **out, int32_t *outlength);
ZOV_API t_zov_err b64_unencode_nonl(const char *text, int32_t length, char **out, int32_t *outlength);

/* The xoshiro256+ generator; the state belongs to its caller. */
typedef struct random_xoshiro256_state {
    uint64_t s[4];
} random_xoshiro256_state;

/* Fills the state from the seed through SplitMix64; seed 0 takes the steady
   clock in nanoseconds. Returns the seed used. */
ZOV_API uint64_t random_xoshiro256_seed(uint64_t seed, random_xoshiro256_state *state);
/* In [0, 1). */
ZOV_API double random_xoshiro256_nextdouble_unipolar(random_xoshiro256_state *state);
/* In [0, 2^60). */
ZOV_API t_atom_long random_xoshiro256_nextint(random_xoshiro256_state *state);

/* Milliseconds of the steady (monotonic) clock, with a sub-millisecond fraction. */
ZOV_API double steadyclock_gettime(void);

/* Logs the sanitizer options the kernel runs with. */
ZOV_API void orv_enable_asan_options(void);

ZOV_EXTERN_C_END

#endif
