/*
 * Turns the bridge's environment variables and the two command-line parameters into a BridgeCall.
 * ReadBridgeCall parses through an injected lookup, so it never touches the real environment
 * itself; TakeBridgeCall feeds it the process environment and then unsets every bridge variable.
 * The folders are always read; handleSeen and the X window fields follow only when the handle
 * matches.
 */
#include "app/BridgeCall.h"

#include <charconv>
#include <string_view>

#include <QtGlobal>

#include "wine/BridgeProtocol.h"

namespace tto::app {

namespace {

using bridge::kExchange;
using bridge::kFolder;
using bridge::kFrame;
using bridge::kHandle;
using bridge::kOffset;
using bridge::kXWindow;

template <typename Number>
bool ParseWhole(std::string_view text, Number& value, int base = 10) {
  if (text.empty()) return false;
  // Only a whole match counts: "12a" stops at 'a', leaving end short of the text's end, and fails;
  // a value out of the type's range sets an error and fails too.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size();
}

// "A,B" as two integers.
bool ParsePair(const std::optional<std::string>& text, int& a, int& b) {
  if (!text) return false;
  const std::size_t comma = text->find(',');
  if (comma == std::string::npos) return false;
  const std::string_view all(*text);
  return ParseWhole(all.substr(0, comma), a) && ParseWhole(all.substr(comma + 1), b);
}

std::optional<std::filesystem::path> NonEmptyPath(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  return std::filesystem::path(*text);
}

}  // namespace

BridgeCall ReadBridgeCall(const QStringList& parameters, const EnvironmentLookup& lookup) {
  BridgeCall call;
  call.programFolder = NonEmptyPath(lookup(kFolder));
  call.exchange = NonEmptyPath(lookup(kExchange));
  const std::optional<std::string> handle = lookup(kHandle);
  // Exactly two parameters, and the handle variable equal to the second one; otherwise only the
  // two folders are returned.
  if (parameters.size() != 2 || !handle || *handle != parameters[1].toStdString()) return call;
  call.handleSeen = true;

  const std::optional<std::string> window = lookup(kXWindow);
  int x = 0, y = 0, width = 0, height = 0;
  std::uint32_t id = 0;
  // Any bad piece, such as a missing "0x", a pair without a comma, or a zero width, leaves xWindow
  // at 0 with no offset or frame, while handleSeen stays true.
  if (!window || !window->starts_with("0x") ||
      !ParseWhole(std::string_view(*window).substr(2), id, 16) ||
      !ParsePair(lookup(kOffset), x, y) || !ParsePair(lookup(kFrame), width, height) ||
      width <= 0 || height <= 0) {
    return call;
  }
  call.xWindow = id;
  call.offset = {x, y};
  call.frame = {width, height};
  return call;
}

BridgeCall TakeBridgeCall(const QStringList& parameters) {
  const BridgeCall call = ReadBridgeCall(parameters, [](const char* name) {
    if (!qEnvironmentVariableIsSet(name)) return std::optional<std::string>();
    return std::optional<std::string>(qgetenv(name).toStdString());
  });
  for (const char* name : bridge::kVariables) qunsetenv(name);
  return call;
}

}  // namespace tto::app
