/*
 * Makes requests and converts their signed arguments to and from the table form, and to JSON text.
 */
#include "server/Request.h"

#include "core/JsonSerializer.h"
#include "core/TimeUtils.h"

namespace ZDServer::Requests {

JsonTable RequestData::GetHashtable() const {
    JsonTable table;
    table.Reserve(3);
    // Missing arguments are written as null, not left out, so the table keeps its three keys and
    // FromHashtable reads them back as nullopt.
    table.Set("args", args ? JsonValue(*args) : JsonValue());
    table.Set("time", time);
    table.Set("uri", uri);
    return table;
}

std::string RequestData::GetJson() const {
    return JSON::JsonEncode(JsonValue(GetHashtable())).value_or("");
}

RequestData RequestData::FromHashtable(const JsonTable& table) {
    RequestData data;
    if (const JsonTable* args = table.GetTable("args")) data.args = *args;
    data.time = table.GetInt64("time");
    data.uri = table.GetString("uri");
    return data;
}

Request Request::Make(std::string method, std::string endpoint, JsonTable args, std::string uriObject,
                      std::string action) {
    Request r;
    r.method = std::move(method);
    r.endpoint = std::move(endpoint);
    r.uriObject = std::move(uriObject);
    r.action = std::move(action);
    r.requestData.args = std::move(args);
    // The time is taken here, at creation rather than at sending; uri is still empty at this
    // point.
    r.requestData.time = ZDCore::Utils::TimeUtils::GetEpochTimeMills();
    return r;
}

}  // namespace ZDServer::Requests
