// SHA-256 from the system's library: the standard's test vectors, fed whole and in pieces of odd sizes.
#include "platform/sha256.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Two lowercase digits a byte, so a 32-byte digest becomes the 64 characters that the expected
// values have.
std::string hex(const Sha256Digest& digest)
{
    std::string text;
    // Room for two digits and the terminator that snprintf writes.
    char digits[3];
    for (const uint8_t byte : digest) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

// The piece must not be zero, or the loop would never advance. Empty data makes no update call at
// all, so its digest comes from begin followed directly by end.
std::string digest_in_pieces(const std::string& data, std::size_t piece)
{
    Sha256* hash = sha256_begin();
    EXPECT_NE(hash, nullptr);
    // The last piece is cut to what is left: a million bytes in pieces of 4097 make 244 full
    // pieces and one of 332.
    for (std::size_t at = 0; at < data.size(); at += piece)
        EXPECT_TRUE(sha256_update(hash, data.data() + at, std::min(piece, data.size() - at)));
    return hex(sha256_end(hash));
}

TEST(Sha256, StandardVectorsWholeAndInPieces)
{
    const struct {
        std::string data;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        // The first size is larger than every case, so the data goes in whole. 63 and 4097 are no
        // multiples of SHA-256's 64-byte block, so in the million-byte case the pieces end at
        // shifting places inside a block.
        for (const std::size_t piece : {std::size_t{1} << 30, std::size_t{1}, std::size_t{63}, std::size_t{4097}}) {
            if (piece == 1 && c.data.size() > 100000) continue; // a million calls prove nothing more
            EXPECT_EQ(digest_in_pieces(c.data, std::max<std::size_t>(piece, 1)), c.digest)
                << c.data.size() << " bytes in pieces of " << piece;
        }
    }
    EXPECT_EQ(hex(sha256_end(nullptr)), std::string(64, '0')) << "a hash that never began ends harmlessly";
}

} // namespace
