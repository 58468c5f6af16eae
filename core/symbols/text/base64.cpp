// Base 64 through the crypto library's filters, and its start-up step.
#include "core/symbols/text/base64.h"
#include "core/symbols/text/crypto_library.h"

#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <openssl/buffer.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// A base-64 filter in front of the given sink or source.
BIO *b64_chain(const crypto_calls &c, BIO *end, bool nonl)
{
    BIO *b64 = c.bio_new(c.bio_f_base64());
    if (!b64 || !end) {
        c.bio_free(b64);
        c.bio_free(end);
        return nullptr;
    }
    if (nonl)
        c.bio_set_flags(b64, BIO_FLAGS_BASE64_NO_NL);
    return c.bio_push(b64, end);
}

t_zov_err encode(const char *data, int32_t length, char **out, int32_t *outlength, bool nonl)
{
    if (!out || !outlength)
        return ERR_FAILED;
    *out = nullptr;
    *outlength = 0;
    if (length < 0 || (!data && length > 0))
        return ERR_FAILED;
    const crypto_calls *c = crypto_library();
    if (!c)
        return ERR_NO_MEMORY;
    BIO *chain = b64_chain(*c, c->bio_new(c->bio_s_mem()), nonl);
    if (!chain)
        return ERR_NO_MEMORY;
    t_zov_err err = ERR_NONE;
    if ((length > 0 && c->bio_write(chain, data, length) != length) ||
        c->bio_ctrl(chain, BIO_CTRL_FLUSH, 0, nullptr) != 1) {
        err = ERR_NO_MEMORY;
    } else {
        BUF_MEM *text = nullptr;
        c->bio_ctrl(c->bio_next(chain), BIO_C_GET_BUF_MEM_PTR, 0, &text);
        size_t n = text ? text->length : 0;
        // The out length counts the zero and must fit its 32 bits.
        char *block = n < INT32_MAX ? static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n + 1))) : nullptr;
        if (!block) {
            err = ERR_NO_MEMORY;
        } else {
            if (n)
                std::memcpy(block, text->data, n);
            block[n] = 0;
            *out = block;
            *outlength = static_cast<int32_t>(n + 1);
        }
    }
    c->bio_free_all(chain);
    return err;
}

t_zov_err decode(const char *text, int32_t length, char **out, int32_t *outlength, bool nonl)
{
    if (!out || !outlength)
        return ERR_FAILED;
    *out = nullptr;
    *outlength = 0;
    if (!text || length == 0)
        return ERR_NO_MEMORY;
    if (length < 0)
        return ERR_FAILED;
    const crypto_calls *c = crypto_library();
    if (!c)
        return ERR_NO_MEMORY;
    char *block = static_cast<char *>(sysmem_newptrclear(length));
    if (!block)
        return ERR_NO_MEMORY;
    BIO *chain = b64_chain(*c, c->bio_new_mem_buf(text, length), nonl);
    if (!chain) {
        sysmem_freeptr(block);
        return ERR_NO_MEMORY;
    }
    // Decoded bytes never outnumber the text's characters; a read may stop
    // short of what is there, so read until the filter has no more.
    int32_t total = 0;
    while (total < length) {
        int n = c->bio_read(chain, block + total, length - total);
        if (n <= 0)
            break;
        total += n;
    }
    c->bio_free_all(chain);
    // Text that holds no base 64 decodes to no bytes: the block is still
    // handed over, with a length of 0.
    *out = block;
    *outlength = total;
    return ERR_NONE;
}

} // namespace

extern "C" {

t_zov_err b64_encode(const char *data, int32_t length, char **out, int32_t *outlength)
{
    return encode(data, length, out, outlength, false);
}

t_zov_err b64_encode_nonl(const char *data, int32_t length, char **out, int32_t *outlength)
{
    return encode(data, length, out, outlength, true);
}

t_zov_err b64_unencode(const char *text, int32_t length, char **out, int32_t *outlength)
{
    return decode(text, length, out, outlength, false);
}

t_zov_err b64_unencode_nonl(const char *text, int32_t length, char **out, int32_t *outlength)
{
    return decode(text, length, out, outlength, true);
}

void syscrypto_init(void)
{
    // The crypto library itself is initialised when it is first opened.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    gensym("##b64_encode##")->s_thing = reinterpret_cast<void *>(b64_encode);
    gensym("##b64_encode_nonl##")->s_thing = reinterpret_cast<void *>(b64_encode_nonl);
    gensym("##b64_unencode##")->s_thing = reinterpret_cast<void *>(b64_unencode);
    gensym("##b64_unencode_nonl##")->s_thing = reinterpret_cast<void *>(b64_unencode_nonl);
}

}
