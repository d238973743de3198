#pragma once
// Detached Ed25519 signatures of the patch list ("Patches.json.sig": the 64 raw signature bytes
// over the list's exact bytes). With a patch-signing key configured, a list whose signature is
// missing or wrong is refused; the archives it names are trusted only through it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Tolvane {

class PatchListSignature {
 public:
  static constexpr size_t kSignatureSize = 64;

  // A public key as PEM ("-----BEGIN PUBLIC KEY-----", SubjectPublicKeyInfo) or as the 32 raw
  // key bytes in 64 hexadecimal digits. Null when the text is neither (logged).
  static std::unique_ptr<PatchListSignature> FromPublicKey(std::string_view key);
  ~PatchListSignature();
  PatchListSignature(const PatchListSignature&) = delete;
  PatchListSignature& operator=(const PatchListSignature&) = delete;

  // True only for a signature of exactly 64 bytes that verifies over `message`; otherwise false
  // with the reason in `why`.
  bool Verify(std::span<const uint8_t> message, std::span<const uint8_t> signature, std::string* why = nullptr) const;
  bool Verify(std::string_view message, std::string_view signature, std::string* why = nullptr) const;

 private:
  explicit PatchListSignature(void* key) : key_(key) {}
  void* key_;  // EVP_PKEY*
};

}  // namespace Tolvane
