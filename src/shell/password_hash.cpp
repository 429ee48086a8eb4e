/*
 * Wraps libsodium's Argon2id string functions, and each entry point first initialises the library.
 * HashPassword makes a salted string with the interactive limits. VerifyPassword and
 * HashNeedsRehash copy a stored string into a NUL-terminated buffer of the library's fixed size
 * before checking it, and WipeString zeroes a secret before clearing it.
 */
#include "shell/password_hash.h"

#include <sodium.h>

#include "core/errors.h"

namespace mb::shell {

void InitCrypto() {
  // sodium_init returns 0 on the first call, 1 when already initialised and a negative value on
  // failure, so only a negative result throws.
  if (sodium_init() < 0) throw Error("The password library cannot be initialised.");
}

std::string HashPassword(std::string_view password) {
  InitCrypto();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw Error("Not enough memory to protect the password.");
  return std::string(out);
}

bool VerifyPassword(std::string_view storedHash, std::string_view password) {
  InitCrypto();
  // A hash of STRBYTES characters or more leaves no room for the terminating NUL, so it is treated
  // as malformed.
  if (storedHash.empty() || storedHash.size() >= crypto_pwhash_STRBYTES) return false;
  // The library wants a NUL-terminated string in a buffer of its own size.
  char buffer[crypto_pwhash_STRBYTES] = {};
  storedHash.copy(buffer, storedHash.size());
  return crypto_pwhash_str_verify(buffer, password.data(), password.size()) == 0;
}

bool HashNeedsRehash(std::string_view storedHash) {
  InitCrypto();
  if (storedHash.empty() || storedHash.size() >= crypto_pwhash_STRBYTES) return true;
  char buffer[crypto_pwhash_STRBYTES] = {};
  storedHash.copy(buffer, storedHash.size());
  return crypto_pwhash_str_needs_rehash(buffer, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

void WipeString(std::string& secret) {
  if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
  secret.clear();
}

}  // namespace mb::shell
