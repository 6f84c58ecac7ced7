#pragma once
// Identifiers and secrets drawn from the operating system's CSPRNG (OpenSSL RAND_bytes).
// Stateless; callable from any thread.
#include <cstddef>
#include <optional>
#include <string>

namespace Nimbo::Ids {

/// `bytes` random bytes as lower-case hexadecimal (2 characters per byte); nullopt when the generator fails.
std::optional<std::string> RandomHex(std::size_t bytes);

/// A new object id: 12 random bytes as 24 hexadecimal characters.
std::optional<std::string> NewObjectId();

}  // namespace Nimbo::Ids
