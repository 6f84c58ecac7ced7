/*
 * Converts the cache's objects, answers and saved requests to one flat byte record and back, and
 * wraps that record in a length-prefixed gzip frame for disk. Saving runs Serialize and then
 * Frame; loading runs Unframe and then Deserialize. Writer and Reader are mirror images: no field
 * carries a tag, so both sides must handle the same fields in the same order. Reader checks the
 * remaining length before each read, which turns truncated input into a false result instead of an
 * overrun.
 */
#include "server/CacheSerializer.h"

#include <cstring>

#include "core/Compression.h"
#include "core/JsonSerializer.h"
#include "server/ServerObjectFactory.h"

namespace ZDServer::Server {

namespace {

// Deserialize refuses a record that starts with anything else. A changed field layout needs a
// different value here, or records in the old layout would be read with the wrong fields.
constexpr std::string_view MAGIC = "NCR1";

class Writer {
public:
    // Shifts the value out lowest byte first, so the result does not depend on the machine's byte
    // order: 258 (0x102) becomes 02 01 00 00.
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) m_out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    void I64(int64_t value) {
        auto v = static_cast<uint64_t>(value);
        for (int i = 0; i < 8; ++i) m_out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    void Text(std::string_view s) {
        U32(static_cast<uint32_t>(s.size()));
        m_out.append(s);
    }
    void Texts(const std::vector<std::string>& list) {
        U32(static_cast<uint32_t>(list.size()));
        for (const auto& s : list) Text(s);
    }
    void Raw(std::string_view s) { m_out.append(s); }
    std::string Take() { return std::move(m_out); }

private:
    std::string m_out;
};

// Consumes a borrowed view from the front, so the bytes passed in must outlive the reader. After a
// failed read the position may already have moved past a length field; callers give up rather than
// retry.
class Reader {
public:
    explicit Reader(std::string_view in) : m_in(in) {}
    bool U32(uint32_t& v) {
        if (m_in.size() < 4) return false;
        v = 0;
        // The cast to unsigned char prevents sign extension: where char is signed, byte 0xFF would
        // otherwise widen to 0xFFFFFFFF and overwrite the higher bytes.
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(m_in[i])) << (8 * i);
        m_in.remove_prefix(4);
        return true;
    }
    bool I64(int64_t& value) {
        if (m_in.size() < 8) return false;
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(m_in[i])) << (8 * i);
        m_in.remove_prefix(8);
        value = static_cast<int64_t>(v);
        return true;
    }
    bool Byte(uint8_t& b) {
        if (m_in.empty()) return false;
        b = static_cast<uint8_t>(m_in[0]);
        m_in.remove_prefix(1);
        return true;
    }
    bool Text(std::string& s) {
        uint32_t n = 0;
        // U32 has already removed the length field, so n is compared with the bytes that follow
        // it. n equal to the remainder is valid and empties the view.
        if (!U32(n) || n > m_in.size()) return false;
        s.assign(m_in.substr(0, n));
        m_in.remove_prefix(n);
        return true;
    }
    // A count that cannot be right (more entries than bytes left) fails at once.
    bool Count(uint32_t& n) { return U32(n) && n <= m_in.size(); }
    bool Texts(std::vector<std::string>& list) {
        uint32_t n = 0;
        if (!Count(n)) return false;
        // Count has capped n at the bytes left, so a damaged count cannot make this resize run to
        // billions of strings.
        list.resize(n);
        for (auto& s : list)
            if (!Text(s)) return false;
        return true;
    }
    bool Raw(std::string_view expected) {
        // On input shorter than `expected`, substr yields a shorter view and the comparison simply
        // fails.
        if (m_in.substr(0, expected.size()) != expected) return false;
        m_in.remove_prefix(expected.size());
        return true;
    }

private:
    std::string_view m_in;
};

// Valid JSON that is not a table, such as a list or a number, is refused just like text that does
// not parse.
std::optional<JsonTable> DecodeTable(const std::string& text) {
    bool ok = false;
    JsonValue value = ZDCore::Utils::JsonSerializer::JsonDecode(text, ok);
    if (!ok || !value.IsTable()) return std::nullopt;
    return std::move(value.AsTable());
}

}  // namespace

std::string CacheSerializer::Serialize() const {
    Writer w;
    w.Raw(MAGIC);
    // Objects are gathered first because their count precedes them in the record, and entries
    // skipped below must not be counted. The id pointers refer into cacheObjects, which stays
    // unchanged during this const call.
    std::vector<std::pair<const std::string*, std::pair<std::string, std::string>>> objects;
    objects.reserve(cacheObjects.size());
    for (const auto& [id, record] : cacheObjects) {
        if (!record) continue;
        const auto& stored = *record;
        // Looks up the name by the record's runtime type, since CreateInstance needs that name to
        // rebuild the same type on loading.
        std::optional<std::string> type = Requests::ServerObjectFactory::GetObjectType(typeid(stored));
        if (!type) continue;
        std::optional<std::string> json = ZDCore::Utils::JsonSerializer::JsonEncode(JsonValue(record->GenerateCacheTable()));
        if (!json) continue;
        objects.push_back({&id, {std::move(*type), std::move(*json)}});
    }
    w.U32(static_cast<uint32_t>(objects.size()));
    for (const auto& [id, typeAndJson] : objects) {
        w.Text(*id);
        w.Text(typeAndJson.first);
        w.Text(typeAndJson.second);
    }
    w.U32(static_cast<uint32_t>(cacheRequests.size()));
    for (const auto& [key, answer] : cacheRequests) {
        w.Text(key);
        w.I64(answer.creationTime);
        // The explicit length of 1 is needed: built from "\0" alone, the view would end at the
        // terminator and write no byte at all.
        w.Raw(std::string_view(answer.creationKey ? "\1" : "\0", 1));
        // Written even when there is no key, so the layout stays fixed. The flag byte before it
        // separates a missing key from an empty one.
        w.Text(answer.creationKey.value_or(""));
        w.Texts(answer.order);
        w.Texts(answer.hitIDs);
        w.Texts(answer.helperIDs);
    }
    w.U32(static_cast<uint32_t>(localCache.size()));
    for (const auto& [key, request] : localCache) {
        w.Text(key);
        w.Text(request.method);
        w.Text(request.endpoint);
        w.Text(request.uriObject);
        w.Text(request.action);
        w.Text(request.requestHash);
        w.I64(request.utcOffset);
        // If encoding fails, an empty JSON object keeps the field decodable; an empty text could
        // make the whole load fail at this request.
        w.Text(ZDCore::Utils::JsonSerializer::JsonEncode(JsonValue(request.requestData.GetHashtable())).value_or("{}"));
    }
    return w.Take();
}

bool CacheSerializer::Deserialize(std::string_view bytes, CacheSerializer& out) {
    Reader r(bytes);
    if (!r.Raw(MAGIC)) return false;
    uint32_t n = 0;
    if (!r.Count(n)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        std::string id, type, json;
        if (!r.Text(id) || !r.Text(type) || !r.Text(json)) return false;
        std::optional<JsonTable> table = DecodeTable(json);
        if (!table) return false;
        RecordPtr record = Requests::ServerObjectFactory::CreateInstance(type);
        // The skip comes after all three texts are read, so the reader already stands at the next
        // object. Unreadable JSON has failed the load before this point, whatever the type.
        if (!record) continue;  // a type this build no longer knows
        record->ParseResponseInternal(*table, true);
        record->SetPopulated(true);
        out.cacheObjects.emplace_back(std::move(id), std::move(record));
    }
    if (!r.Count(n)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        std::string key, creationKey;
        SerializedAnswer answer;
        uint8_t hasKey = 0;
        if (!r.Text(key) || !r.I64(answer.creationTime) || !r.Byte(hasKey) || !r.Text(creationKey) ||
            !r.Texts(answer.order) || !r.Texts(answer.hitIDs) || !r.Texts(answer.helperIDs))
            return false;
        // Any non-zero flag counts as present. With a zero flag the text just read is dropped and
        // creationKey stays unset.
        if (hasKey) answer.creationKey = std::move(creationKey);
        out.cacheRequests.emplace_back(std::move(key), std::move(answer));
    }
    if (!r.Count(n)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        std::string key, data;
        Requests::Request request;
        if (!r.Text(key) || !r.Text(request.method) || !r.Text(request.endpoint) || !r.Text(request.uriObject) ||
            !r.Text(request.action) || !r.Text(request.requestHash) || !r.I64(request.utcOffset) || !r.Text(data))
            return false;
        std::optional<JsonTable> table = DecodeTable(data);
        if (!table) return false;
        request.requestData = Requests::RequestData::FromHashtable(*table);
        out.localCache.emplace_back(std::move(key), std::move(request));
    }
    return true;
}

std::optional<std::string> CacheSerializer::Frame(std::string_view record) {
    std::optional<std::string> gz = ZDCore::Utils::Compression::GZip(record);
    if (!gz) return std::nullopt;
    std::string out;
    out.reserve(4 + gz->size());
    // The header holds the size before compression, not the gzip size: a 300-byte record gives 2C
    // 01 00 00.
    const auto n = static_cast<uint32_t>(record.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    out += *gz;
    return out;
}

std::optional<std::string> CacheSerializer::Unframe(std::string_view file) {
    Reader r(file);
    uint32_t n = 0;
    // The limit is tested before inflating, so an oversized header costs no decompression work.
    if (!r.U32(n) || n > MAX_RECORD_BYTES) return std::nullopt;
    // The reader advanced only its own view, so the four header bytes must be cut from `file`
    // here. substr(4) cannot throw because U32 has proved that they exist.
    std::optional<std::string> inflated =
        ZDCore::Utils::Compression::GUnzip(file.substr(4), static_cast<std::size_t>(MAX_RECORD_BYTES) * 2);
    // A stream shorter than announced is refused, while a longer one is accepted and trimmed to n
    // bytes below.
    if (!inflated || inflated->size() < n) return std::nullopt;
    inflated->resize(n);
    return inflated;
}

}  // namespace ZDServer::Server
