/*
 * Every hash is created from one shared provider and has its own handle, which sha256_end destroys
 * together with the record. A failure sticks to the hash: further updates return false and the
 * digest is all zeros.
 */
#include "platform/sha256.hpp"

#include <windows.h>
#include <bcrypt.h>

namespace {

// One provider for the whole run: opening it is the costly part, and it may be shared between threads.
BCRYPT_ALG_HANDLE sha256_provider()
{
    // The language runs this initializer once even when threads arrive together. A failed opening
    // is kept too, so every later sha256_begin then returns null.
    static const BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE handle = nullptr;
        if (BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0) handle = nullptr;
        return handle;
    }();
    return provider;
}

} // namespace

struct Sha256 {
    BCRYPT_HASH_HANDLE handle = nullptr;
    bool failed = false;
};

Sha256* sha256_begin()
{
    const BCRYPT_ALG_HANDLE provider = sha256_provider();
    if (provider == nullptr) return nullptr;
    BCRYPT_HASH_HANDLE handle = nullptr;
    // With no buffer given, CNG allocates the hash object itself and BCryptDestroyHash frees it.
    // Negative status values are failures.
    if (BCryptCreateHash(provider, &handle, nullptr, 0, nullptr, 0, 0) < 0) return nullptr;
    return new Sha256{handle, false};
}

bool sha256_update(Sha256* hash, const void* data, std::size_t size)
{
    if (hash == nullptr || hash->failed) return false;
    auto* bytes = static_cast<UCHAR*>(const_cast<void*>(data)); // CNG takes a non-const pointer but only reads
    while (size > 0 && !hash->failed) {
        // ULONG is 32 bits wide, so the data goes in parts of at most 1 GiB; 2.5 GiB takes three
        // calls.
        const ULONG part = static_cast<ULONG>(size > 0x40000000 ? 0x40000000 : size);
        hash->failed = BCryptHashData(hash->handle, bytes, part, 0) < 0;
        bytes += part;
        size -= part;
    }
    return !hash->failed;
}

Sha256Digest sha256_end(Sha256* hash)
{
    Sha256Digest digest{};
    if (hash == nullptr) return digest;
    if (hash->failed || BCryptFinishHash(hash->handle, digest.data(), static_cast<ULONG>(digest.size()), 0) < 0)
        digest = {};
    BCryptDestroyHash(hash->handle);
    delete hash;
    return digest;
}
