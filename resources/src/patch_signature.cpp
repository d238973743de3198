/*
 * Checks detached Ed25519 signatures with OpenSSL. FromPublicKey turns configured text into a key
 * object, or null, and Verify then tests a message against a signature with it. Each path that
 * used OpenSSL clears its error queue, so a refusal here is not mistaken for the failure of a
 * later call on the same thread.
 */
#include "patch_signature.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cctype>
#include <vector>

#include "core/helper_parse.h"
#include "core/logger.h"

namespace Tolvane {
namespace {

// The casts matter: isspace is undefined for negative values, which plain char can give for bytes
// above 0x7F.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

std::unique_ptr<PatchListSignature> PatchListSignature::FromPublicKey(std::string_view text) {
  text = Trim(text);
  EVP_PKEY* key = nullptr;
  if (text.rfind("-----BEGIN", 0) == 0) {
    BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
    if (bio) key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    // PEM can carry other key types, such as RSA, and those are refused.
    if (key && EVP_PKEY_id(key) != EVP_PKEY_ED25519) {
      EVP_PKEY_free(key);
      key = nullptr;
    }
  } else if (text.size() == 64) {
    std::vector<uint8_t> raw(32);
    bool ok = true;
    for (size_t i = 0; i < 32 && ok; ++i) {
      // Two digits make one byte: "1f" gives 1 and 15, so 1 * 16 + 15 = 31. A bad digit ends the
      // loop and no key is made.
      const int hi = Helper::HexDigit(text[2 * i]), lo = Helper::HexDigit(text[2 * i + 1]);
      ok = hi >= 0 && lo >= 0;
      raw[i] = static_cast<uint8_t>((hi << 4) | (lo & 0xF));
    }
    if (ok) key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size());
  }
  ERR_clear_error();
  if (!key) {
    Logger::LogError("[PatchListSignature] The patch-signing key is not an Ed25519 public key");
    return nullptr;
  }
  // The new object owns the key, and its destructor frees it.
  return std::unique_ptr<PatchListSignature>(new PatchListSignature(key));
}

PatchListSignature::~PatchListSignature() { EVP_PKEY_free(static_cast<EVP_PKEY*>(key_)); }

bool PatchListSignature::Verify(std::span<const uint8_t> message, std::span<const uint8_t> signature,
                                std::string* why) const {
  if (signature.size() != kSignatureSize) {
    if (why) *why = "signature of " + std::to_string(signature.size()) + " bytes, not 64";
    return false;
  }
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // The digest stays null because Ed25519 hashes the message itself, which also means the whole
  // message goes in with one call.
  bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(key_)) == 1 &&
            EVP_DigestVerify(ctx, signature.data(), signature.size(), message.data(), message.size()) == 1;
  EVP_MD_CTX_free(ctx);
  ERR_clear_error();
  if (!ok && why) *why = "signature does not match";
  return ok;
}

bool PatchListSignature::Verify(std::string_view message, std::string_view signature, std::string* why) const {
  return Verify(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(message.data()), message.size()),
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(signature.data()), signature.size()), why);
}

}  // namespace Tolvane
