// Password hashes: Argon2id strings from libsodium with the interactive limits.
//
// A password is never stored, logged or compared in the clear: the security store keeps
// only the string HashPassword returns ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"),
// and a log-on checks a typed password against it with VerifyPassword.
#pragma once

#include <string>
#include <string_view>

namespace mb::shell {

// Initialises libsodium. Safe to call more than once; throws mb::Error when the library
// cannot be used. The programs call it once at start; the functions below call it too.
void InitCrypto();

// A new salted hash of the password. Throws mb::Error when hashing fails (out of memory).
std::string HashPassword(std::string_view password);

// True when the password matches the stored hash. A malformed hash never matches.
bool VerifyPassword(std::string_view storedHash, std::string_view password);

// True when the stored hash was made with weaker limits than the current ones.
bool HashNeedsRehash(std::string_view storedHash);

// Overwrites a string's characters before it is released.
void WipeString(std::string& secret);

}  // namespace mb::shell
