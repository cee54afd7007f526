/*
 * Encrypts and decrypts whole buffers with AES-128 in CBC mode through OpenSSL's EVP interface.
 * The two public functions check sizes and then share Run, which differs only in a direction flag.
 * Failures are logged and come back as an empty optional.
 */
#include "engine/crypto/Aes.h"

#include <memory>

#include <openssl/evp.h>

#include "engine/log/Log.h"

namespace engine {
namespace {

struct ContextDeleter {
    // Runs on each return path of Run, so the early exits do not leak the context.
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

// Must come before Run: OpenSSL receives bare pointers and reads the full key and IV length from
// them.
bool CheckKeyAndIv(std::string_view method, ByteView key, ByteView iv) {
    if (key.size() != kAesKeySize || iv.size() != kAesBlockSize) {
        Logf(LogLevel::Warning, "[{}] key and IV must be 16 bytes (got {} and {})", method, key.size(), iv.size());
        return false;
    }
    return true;
}

std::optional<Bytes> Run(std::string_view method, bool encrypt, ByteView input, ByteView key, ByteView iv) {
    Context ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
        Logf(LogLevel::Warning, "[{}] cipher set-up failed", method);
        return std::nullopt;
    }
    // Padding adds 1 to 16 bytes, so one spare block is enough: 20 bytes become 32, and 16 also
    // become 32.
    Bytes out(input.size() + kAesBlockSize);
    int written = 0;
    int last = 0;
    // OpenSSL takes int lengths; our payloads are far below 2 GiB.
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(), static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
        Logf(LogLevel::Warning, "[{}] {}", method, encrypt ? "encryption failed" : "bad padding (wrong key or damaged data)");
        return std::nullopt;
    }
    // Cuts the buffer to what was really written.
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

}  // namespace

std::optional<Bytes> AesCbcEncrypt(ByteView plain, ByteView key, ByteView iv) {
    if (!CheckKeyAndIv("AesCbcEncrypt", key, iv)) return std::nullopt;
    return Run("AesCbcEncrypt", true, plain, key, iv);
}

std::optional<Bytes> AesCbcDecrypt(ByteView cipher, ByteView key, ByteView iv) {
    if (!CheckKeyAndIv("AesCbcDecrypt", key, iv)) return std::nullopt;
    // Padding makes even an empty text one block long, so empty input cannot be valid.
    if (cipher.empty() || cipher.size() % kAesBlockSize != 0) {
        Logf(LogLevel::Warning, "[AesCbcDecrypt] {} bytes is not a whole number of blocks", cipher.size());
        return std::nullopt;
    }
    return Run("AesCbcDecrypt", false, cipher, key, iv);
}

}  // namespace engine
