#pragma once
// The string compressor: text <-> Base64 of its gzip (RFC 1952). Save buckets keep their payload this way,
// and the raw gzip helpers serve the backend cache files. Stateless; callable from any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ZDCore::Utils {

/// gzip over zlib, plus the Base64 text form. Static only.
class Compression {
public:
    /// Largest inflated size accepted (bytes); a stream that inflates beyond it is refused, so a small hostile
    /// payload cannot exhaust memory.
    static constexpr std::size_t MAX_DECOMPRESSED_BYTES = 256u * 1024u * 1024u;

    /// Base64 (standard alphabet, padded) of the gzip of the text's UTF-8 bytes. Empty only when zlib cannot
    /// start (out of memory), which is logged.
    static std::string CompressStringGZip(std::string_view inputString);
    /// The text back: Base64-decode, gunzip, the bytes as they were compressed. nullopt (logged as a warning)
    /// for text that is not Base64, data that is not a complete gzip stream, a failed checksum, or more than
    /// MAX_DECOMPRESSED_BYTES of output; never partial text.
    static std::optional<std::string> DecompressStringGZip(std::string_view compressedString);

    /// The gzip stream (RFC 1952, default level) of the bytes; nullopt when zlib fails (logged).
    static std::optional<std::string> GZip(std::string_view bytes);
    /// The inflated bytes of one or more concatenated gzip members, or nullopt for a damaged, truncated or
    /// oversized stream (more than maxBytes out) or trailing bytes that are not another member.
    static std::optional<std::string> GUnzip(std::string_view gzipBytes, std::size_t maxBytes = MAX_DECOMPRESSED_BYTES);
};

}  // namespace ZDCore::Utils
