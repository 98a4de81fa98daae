/*
 * Each hash owns one OpenSSL context from its beginning until sha256_end frees both. A failed
 * update is remembered, so later ones are refused and the digest comes out as zeros.
 */
#include "platform/sha256.hpp"

#include <openssl/evp.h>

struct Sha256 {
    EVP_MD_CTX* context = nullptr;
    bool failed = false;
};

Sha256* sha256_begin()
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (context == nullptr) return nullptr;
    if (EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(context);
        return nullptr;
    }
    return new Sha256{context, false};
}

bool sha256_update(Sha256* hash, const void* data, std::size_t size)
{
    if (hash == nullptr || hash->failed) return false;
    hash->failed = EVP_DigestUpdate(hash->context, data, size) != 1;
    return !hash->failed;
}

Sha256Digest sha256_end(Sha256* hash)
{
    Sha256Digest digest{};
    if (hash == nullptr) return digest;
    unsigned int size = 0;
    // A failed or short result may have left bytes behind, so the digest is cleared again.
    if (hash->failed || EVP_DigestFinal_ex(hash->context, digest.data(), &size) != 1 || size != digest.size())
        digest = {};
    EVP_MD_CTX_free(hash->context);
    delete hash;
    return digest;
}
