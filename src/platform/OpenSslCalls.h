/*
 * Declares a table of libcrypto function pointers and a macro that calls through it. One list of
 * names drives both the struct's members here and the dlsym lookups that fill them, so a function
 * cannot have a member without also being looked up. The types come from OpenSSL's own headers, so
 * the compiler still checks arguments and results. A use of the macro passes through get(), which
 * fills the table on its first call and returns the same one afterwards.
 */
#pragma once

// The libcrypto functions the app calls, bound the first time one of them is
// called. Linked directly, libcrypto would be mapped and relocated at every
// start although nothing calls it before the first window is on screen (the
// relay handshake, push payloads and keys, the local server's proof and
// update signatures come later). Callers write HALVERY_OPENSSL(EVP_foo)(...)
// for EVP_foo(...), and HALVERY_OPENSSL(EVP_foo) where they pass the function
// itself. Without the library the app ends with a message at that first call.

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

// Takes the name of another macro and applies it to each function, so the user of the list decides
// what an entry turns into. An entry has to be a real exported function declared by one of the
// headers above: its type is taken at compile time and its name is looked up at run time, so a
// function-like macro does not work here. A name the installed library lacks ends the process at
// the first use of the table, whichever function was wanted.
#define HALVERY_OPENSSL_FUNCTIONS(X)                                                                                   \
    X(CRYPTO_memcmp)                                                                                                   \
    X(EVP_CIPHER_CTX_ctrl)                                                                                             \
    X(EVP_CIPHER_CTX_free)                                                                                             \
    X(EVP_CIPHER_CTX_new)                                                                                              \
    X(EVP_DecryptFinal_ex)                                                                                             \
    X(EVP_DecryptInit_ex)                                                                                              \
    X(EVP_DecryptUpdate)                                                                                               \
    X(EVP_Digest)                                                                                                      \
    X(EVP_DigestVerify)                                                                                                \
    X(EVP_DigestVerifyInit)                                                                                            \
    X(EVP_EncryptFinal_ex)                                                                                             \
    X(EVP_EncryptInit_ex)                                                                                              \
    X(EVP_EncryptUpdate)                                                                                               \
    X(EVP_KDF_CTX_free)                                                                                                \
    X(EVP_KDF_CTX_new)                                                                                                 \
    X(EVP_KDF_derive)                                                                                                  \
    X(EVP_KDF_fetch)                                                                                                   \
    X(EVP_KDF_free)                                                                                                    \
    X(EVP_MD_CTX_free)                                                                                                 \
    X(EVP_MD_CTX_new)                                                                                                  \
    X(EVP_PKEY_CTX_free)                                                                                               \
    X(EVP_PKEY_CTX_new)                                                                                                \
    X(EVP_PKEY_derive)                                                                                                 \
    X(EVP_PKEY_derive_init)                                                                                            \
    X(EVP_PKEY_derive_set_peer)                                                                                        \
    X(EVP_PKEY_free)                                                                                                   \
    X(EVP_PKEY_get_raw_public_key)                                                                                     \
    X(EVP_PKEY_new_raw_private_key)                                                                                    \
    X(EVP_PKEY_new_raw_public_key)                                                                                     \
    X(EVP_aes_256_gcm)                                                                                                 \
    X(EVP_sha256)                                                                                                      \
    X(HMAC)                                                                                                            \
    X(OSSL_PARAM_construct_end)                                                                                        \
    X(OSSL_PARAM_construct_octet_string)                                                                               \
    X(OSSL_PARAM_construct_utf8_string)                                                                                \
    X(RAND_bytes)

namespace halvery {

// Members start as null and are filled by load(). Take the table from get(), as a
// default-constructed one holds only null pointers.
struct OpenSslCalls
{
// For EVP_sha256 this gives decltype(&::EVP_sha256) EVP_sha256 = nullptr. The leading :: picks the
// global function, not the member of the same name being declared. decltype does not evaluate its
// operand, so naming the function leaves no reference for the linker to resolve.
#define HALVERY_OPENSSL_MEMBER(name) decltype(&::name) name = nullptr;
    HALVERY_OPENSSL_FUNCTIONS(HALVERY_OPENSSL_MEMBER)
#undef HALVERY_OPENSSL_MEMBER

    // Loads libcrypto and binds every function once (thread-safe).
    static const OpenSslCalls &get();
};

} // namespace halvery

// Expands HALVERY_OPENSSL(RAND_bytes) to the member of that name in the shared table. The outer
// parentheses let an argument list follow, or the pointer be passed on as a value. A name that is
// not in the list fails to compile, as the struct has no such member.
#define HALVERY_OPENSSL(name) (::halvery::OpenSslCalls::get().name)
