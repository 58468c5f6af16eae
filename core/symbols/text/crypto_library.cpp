/*
 * Looks up libcrypto functions at run time and hands them out as one table of pointers. The first
 * crypto_library() call runs open_library(), which loads the library, fills the table and
 * initialises libcrypto. The result is kept even when it is null, so a failed attempt is not
 * repeated in this process.
 */
#include "core/symbols/text/crypto_library.h"

#include <dlfcn.h>

namespace {

// F is deduced from the field, so the cast takes the type of the header's declaration.
template <typename F>
bool bind(void *library, F &call, const char *name)
{
    call = reinterpret_cast<F>(dlsym(library, name));
    return call != nullptr;
}

crypto_calls *open_library()
{
    void *library = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    static crypto_calls c{};
    decltype(&::OPENSSL_init_crypto) init = nullptr;
    const bool all = bind(library, c.bio_new, "BIO_new") && bind(library, c.bio_f_base64, "BIO_f_base64") &&
                     bind(library, c.bio_s_mem, "BIO_s_mem") && bind(library, c.bio_new_mem_buf, "BIO_new_mem_buf") &&
                     bind(library, c.bio_set_flags, "BIO_set_flags") && bind(library, c.bio_push, "BIO_push") &&
                     bind(library, c.bio_next, "BIO_next") && bind(library, c.bio_write, "BIO_write") &&
                     bind(library, c.bio_read, "BIO_read") && bind(library, c.bio_ctrl, "BIO_ctrl") &&
                     bind(library, c.bio_free, "BIO_free") && bind(library, c.bio_free_all, "BIO_free_all") &&
                     bind(library, c.evp_digest, "EVP_Digest") && bind(library, c.evp_md5, "EVP_md5") &&
                     bind(library, init, "OPENSSL_init_crypto");
    // One missing name rejects the whole table, so callers need to test only the table pointer,
    // not each field.
    if (!all)
        return nullptr;
    init(OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    init(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
    return &c;
}

}

// Opened once, by the first thread that needs it, and kept.
const crypto_calls *crypto_library(void)
{
    static const crypto_calls *const calls = open_library();
    return calls;
}
