#pragma once
// Url: the one percent-encoder of the engine (RFC 3986) and the link helpers built on it. Escape keeps the
// unreserved characters (A-Z a-z 0-9 - . _ ~) and writes every other byte as %XX (upper-case hex), so a
// space becomes "%20" and a literal "+" becomes "%2B": a mail client reads the text back exactly, where
// form encoding ("+" for a space) would turn a written "+" into a space. Pure; any thread.
#include <string>
#include <string_view>

namespace Engine::Url {

/// `text` percent-encoded (see the file comment).
std::string Escape(std::string_view text);
/// "mailto:" + recipient + "?subject=" + Escape(subject) + "&body=" + Escape(body).
std::string MailTo(std::string_view recipient, std::string_view subject, std::string_view body);
/// True when `url` is an http:// or https:// address with something after the scheme (any case).
bool IsWebUrl(std::string_view url);
/// True when `url` is an app-store link (market:// or itms-apps://) with something after the scheme (any case).
bool IsStoreUrl(std::string_view url);

}  // namespace Engine::Url
