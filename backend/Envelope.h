#pragma once
// The answer envelopes the client decodes:
//   success  {"response": "<JSON text>"} whose text is
//            {"status": {"code": int, "message": text}, "resources": table, "time": server epoch ms}
//   failure  {"status": int, "message": text}, sent with the same HTTP status.
// Stateless; callable from any thread.
#include <cstdint>
#include <string>
#include <string_view>

#include "backend/HttpTypes.h"

namespace Nimbo::Envelope {

/// The text escaped as the contents of a JSON string (no surrounding quotes), as the kit's codec writes it.
std::string EscapeForString(std::string_view text);

/// The success body around an already escaped resource table.
std::string Success(int code, std::string_view message, std::string_view escapedResources, int64_t timeMs);

/// The failure body.
std::string Error(int status, std::string_view message);

/// A whole failure answer: that HTTP status with the failure body.
HttpResponse ErrorResponse(int status, std::string_view message);

/// The short text the server sends with a status code ("Not Found", "Updated"), or "Error".
std::string_view Reason(int status);

}  // namespace Nimbo::Envelope
