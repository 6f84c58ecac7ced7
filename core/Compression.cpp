#include "core/Compression.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <new>

#include "core/Base64.h"
#include "core/Debugger.h"

namespace ZDCore::Utils {
namespace {

constexpr int GZIP_WINDOW_BITS = 15 + 16;  // 15-bit window, gzip wrapper
constexpr std::size_t CHUNK = 64 * 1024;

// zlib counts in uInt: feed big inputs in slices.
uInt Slice(std::size_t n) { return static_cast<uInt>(n < UINT_MAX ? n : UINT_MAX); }

// One deflate stream per thread, reset between uses: setting up zlib's window and tables (a few hundred
// KiB allocated and cleared) costs more than compressing a save bucket's few hundred bytes. A reset
// stream writes exactly the bytes a newly set-up one would.
class Deflater {
public:
    ~Deflater() {
        if (m_ready) deflateEnd(&m_zs);
    }
    /// The stream, ready for a new input; nullptr (after logging) when zlib cannot set one up.
    z_stream* Take() {
        if (m_ready && deflateReset(&m_zs) == Z_OK) return &m_zs;
        if (m_ready) deflateEnd(&m_zs);
        m_zs = z_stream{};
        m_ready = deflateInit2(&m_zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, GZIP_WINDOW_BITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        if (!m_ready) {
            Debugger::Error("Compression: deflateInit2 failed");
            return nullptr;
        }
        return &m_zs;
    }

private:
    z_stream m_zs{};
    bool m_ready = false;
};

thread_local Deflater t_deflater;

}  // namespace

std::optional<std::string> Compression::GZip(std::string_view bytes) {
    z_stream* stream = t_deflater.Take();
    if (stream == nullptr) return std::nullopt;
    z_stream& zs = *stream;
    std::string out;
    try {
        out.resize(deflateBound(&zs, static_cast<uLong>(bytes.size())) + 32);
    } catch (const std::bad_alloc&) {
        Debugger::Error("Compression: out of memory");
        return std::nullopt;
    }
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    std::size_t inLeft = bytes.size();
    std::size_t written = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (zs.avail_in == 0 && inLeft > 0) {
            zs.avail_in = Slice(inLeft);
            inLeft -= zs.avail_in;
        }
        if (written == out.size()) out.resize(out.size() * 2);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + written);
        zs.avail_out = Slice(out.size() - written);
        const uInt before = zs.avail_out;
        rc = deflate(&zs, inLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
        written += before - zs.avail_out;
        if (rc == Z_BUF_ERROR) rc = Z_OK;  // no progress possible without more room: loop grows the buffer
    }
    zs.next_in = nullptr;  // the caller's bytes are not kept past this call
    if (rc != Z_STREAM_END) {
        Debugger::Error("Compression: deflate failed");
        return std::nullopt;
    }
    out.resize(written);
    return out;
}

std::optional<std::string> Compression::GUnzip(std::string_view gzipBytes, std::size_t maxBytes) {
    z_stream zs{};
    if (inflateInit2(&zs, GZIP_WINDOW_BITS) != Z_OK) {
        Debugger::Error("Compression: inflateInit2 failed");
        return std::nullopt;
    }
    std::string out;
    const char* failure = nullptr;
    try {
        const auto* in = reinterpret_cast<const Bytef*>(gzipBytes.data());
        std::size_t inLeft = gzipBytes.size();
        zs.next_in = const_cast<Bytef*>(in);
        bool memberEnded = false;
        std::size_t written = 0;
        out.resize(std::min<std::size_t>(maxBytes + 1, std::max<std::size_t>(CHUNK, gzipBytes.size() * 4)));
        for (;;) {
            if (zs.avail_in == 0 && inLeft > 0) {
                zs.avail_in = Slice(inLeft);
                inLeft -= zs.avail_in;
            }
            if (memberEnded) {
                if (zs.avail_in == 0) break;  // clean end after the last member
                // Another member must follow; anything else is trailing garbage.
                if (zs.avail_in < 2 || zs.next_in[0] != 0x1F || zs.next_in[1] != 0x8B) {
                    failure = "bytes after the gzip stream";
                    break;
                }
                inflateReset(&zs);
                memberEnded = false;
            }
            if (written > maxBytes) {
                failure = "inflated size over the limit";
                break;
            }
            // Room for one byte past the limit, so that a stream of exactly maxBytes still completes.
            if (written == out.size()) out.resize(std::min(maxBytes + 1, out.size() * 2));
            zs.next_out = reinterpret_cast<Bytef*>(out.data() + written);
            zs.avail_out = Slice(out.size() - written);
            const uInt before = zs.avail_out;
            const int rc = inflate(&zs, Z_NO_FLUSH);
            written += before - zs.avail_out;
            if (written > maxBytes) {
                failure = "inflated size over the limit";
                break;
            }
            if (rc == Z_STREAM_END) {
                memberEnded = true;
                continue;
            }
            if (rc == Z_OK) continue;
            if (rc == Z_BUF_ERROR && zs.avail_out == 0) continue;  // needs room: grow and retry
            failure = rc == Z_BUF_ERROR ? "truncated gzip stream" : "damaged gzip stream";
            break;
        }
        out.resize(written);
    } catch (const std::bad_alloc&) {
        failure = "out of memory";
    }
    inflateEnd(&zs);
    if (failure) {
        Debugger::Warning(std::string("Compression: ") + failure);
        return std::nullopt;
    }
    return out;
}

std::string Compression::CompressStringGZip(std::string_view inputString) {
    auto gz = GZip(inputString);
    return gz ? Base64::Encode(*gz) : std::string();
}

std::optional<std::string> Compression::DecompressStringGZip(std::string_view compressedString) {
    auto bytes = Base64::Decode(compressedString);
    if (!bytes) {
        Debugger::Warning("Compression: text is not Base64");
        return std::nullopt;
    }
    return GUnzip(*bytes);
}

}  // namespace ZDCore::Utils
