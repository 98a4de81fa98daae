#pragma once
// SHA-256 from the system's own library, which uses the CPU's SHA instructions where it has them: CNG (bcrypt) on
// Windows, OpenSSL's libcrypto elsewhere. A hash in progress is an opaque handle with free functions.

#include <array>
#include <cstddef>
#include <cstdint>

using Sha256Digest = std::array<uint8_t, 32>;

struct Sha256; // a hash in progress

// Null when the system offers no SHA-256.
Sha256* sha256_begin();
// False when the system failed; the hash is then of no use but must still be ended.
bool sha256_update(Sha256* hash, const void* data, std::size_t size);
// The digest of everything given; ends the hash (also a null one, giving zeros).
Sha256Digest sha256_end(Sha256* hash);
