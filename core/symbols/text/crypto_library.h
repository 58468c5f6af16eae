// The crypto library's base-64 filters and digests, opened the first time
// one is used (and initialised then): the program starts without loading it.
// Null when the library cannot be opened; the callers then fail as for an
// allocation that failed.
#pragma once

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

struct crypto_calls {
    decltype(&::BIO_new) bio_new;
    decltype(&::BIO_f_base64) bio_f_base64;
    decltype(&::BIO_s_mem) bio_s_mem;
    decltype(&::BIO_new_mem_buf) bio_new_mem_buf;
    decltype(&::BIO_set_flags) bio_set_flags;
    decltype(&::BIO_push) bio_push;
    decltype(&::BIO_next) bio_next;
    decltype(&::BIO_write) bio_write;
    decltype(&::BIO_read) bio_read;
    decltype(&::BIO_ctrl) bio_ctrl;
    decltype(&::BIO_free) bio_free;
    decltype(&::BIO_free_all) bio_free_all;
    decltype(&::EVP_Digest) evp_digest;
    decltype(&::EVP_md5) evp_md5;
};

const crypto_calls *crypto_library(void);
