// Text in classic single- and double-byte encodings, named by their classic
// encoding numbers, converted to UTF-8 through ICU.
#pragma once

// Status of a conversion that used substitutes for bytes without a mapping.
constexpr long kLegacyEncodingFallbackUsed = -8783;
// Status for an encoding number without a converter.
constexpr long kLegacyEncodingUnknown = -1;

// The converter name of a classic encoding number, or null.
const char *legacy_encoding_name(long encoding);

// Converts length bytes of text (zero bytes included) to UTF-8. On status 0
// or kLegacyEncodingFallbackUsed *out is a new sysmem block of *outlen bytes
// plus a terminator, freed by the caller; otherwise *out is left alone.
long legacy_encoding_to_utf8(long encoding, const char *text, long length, char **out, long *outlen);
