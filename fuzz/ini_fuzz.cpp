// The settings-file update from an arbitrary existing file. Properties:
//   - only the one value changes: the bytes the update removes lie inside one line (the
//     old value), or it removes none and only adds (the key, or the section and key);
//   - the file reads back (by the Windows profile rules, read here on their own) with the
//     new value under the section and key;
//   - writing the same value again changes no byte.
// The reading is written here again on purpose: a check that shared the writer's code
// would share its faults.
// A file that opens with a byte order mark is checked on its decoded text.
// Input: the names and the value are taken from the first bytes (FuzzedDataProvider),
// the rest is the existing file.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "winrules/IniEncoding.h"
#include "winrules/IniFile.h"

namespace {

using namespace tto;
using namespace tto::fuzzing;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Where the value of section/key stands: [begin, end) in text, the first key line of the
// first section of that name. nullopt when there is none.
struct ValuePlace {
  std::size_t begin;
  std::size_t end;
};
std::optional<ValuePlace> FindValue(std::string_view text, std::string_view section,
                                    std::string_view key) {
  bool inSection = false;
  bool seen = false;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t newline = text.find('\n', at);
    const std::size_t lineEnd = newline == std::string_view::npos ? text.size() : newline;
    std::size_t contentBegin = at;
    std::size_t contentEnd = lineEnd;
    if (contentEnd > at && text[contentEnd - 1] == '\r') --contentEnd;
    at = newline == std::string_view::npos ? text.size() : newline + 1;
    if (contentBegin == 0 && text.substr(0, 3) == "\xEF\xBB\xBF") contentBegin = 3;
    if (contentBegin > contentEnd) contentBegin = contentEnd;
    const std::string_view content = text.substr(contentBegin, contentEnd - contentBegin);
    const std::string_view trimmed = Trim(content);
    if (!trimmed.empty() && trimmed.front() == '[') {
      if (inSection) return std::nullopt;
      const std::size_t close = trimmed.find(']');
      const std::string_view name = Trim(
          trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
      inSection = !seen && EqualsIgnoringAsciiCase(name, section);
      seen = seen || inSection;
      continue;
    }
    if (!inSection) continue;
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos ||
        !EqualsIgnoringAsciiCase(Trim(content.substr(0, equals)), key)) {
      continue;
    }
    std::size_t begin = contentBegin + equals + 1;
    while (begin < contentEnd && IsBlank(text[begin])) ++begin;
    return ValuePlace{begin, contentEnd};
  }
  return std::nullopt;
}

// A name as a person writes one: letters and digits, first and last not blank.
std::string Name(FuzzedDataProvider& input, std::string_view usual) {
  const std::string picked = input.ConsumeRandomLengthString(12);
  std::string name;
  for (char c : picked) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
      name += c;
    }
  }
  return name.empty() ? std::string(usual) : name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Scratch scratch("ini");
  scratch.Clear();
  FuzzedDataProvider input(data, size);
  const std::string sectionName = Name(input, "Transformadores");
  const std::string keyName = Name(input, "Transformado");
  std::string valueText = std::to_string(input.ConsumeIntegral<int>());
  if (input.ConsumeBool()) valueText = Name(input, "");  // a text value (may be empty)
  const std::string existingBytes = input.ConsumeRemainingBytesAsString();
  const std::filesystem::path file = scratch.Write("Velmora.ini", existingBytes);

  WriteIniString(file, sectionName, keyName, valueText);
  const std::string updatedBytes = ReadBytes(file);

  // A file with a byte order mark (UTF-8, UTF-16) is written back in its own encoding; the
  // properties below hold for its text, the names and value in that encoding too.
  const IniText before = DecodeIni(existingBytes);
  const IniText after = DecodeIni(updatedBytes);
  Require(after.encoding == before.encoding, "the update changed the file's encoding");
  Require(after.oddByte == before.oddByte, "the update changed the file's odd last byte");
  const std::string& existing = before.text;
  const std::string& updated = after.text;
  const std::string section = ToIniText(sectionName, before.encoding);
  const std::string key = ToIniText(keyName, before.encoding);
  const std::string value = ToIniText(valueText, before.encoding);

  std::size_t prefix = 0;
  while (prefix < existing.size() && prefix < updated.size() &&
         existing[prefix] == updated[prefix]) {
    ++prefix;
  }
  std::size_t suffix = 0;
  while (suffix < existing.size() - prefix && suffix < updated.size() - prefix &&
         existing[existing.size() - 1 - suffix] == updated[updated.size() - 1 - suffix]) {
    ++suffix;
  }
  const std::string_view removed =
      std::string_view(existing).substr(prefix, existing.size() - prefix - suffix);
  if (!removed.empty()) {
    const std::optional<ValuePlace> old = FindValue(existing, section, key);
    Require(old && prefix >= old->begin && prefix + removed.size() <= old->end,
            "the update changed bytes outside the key's old value");
  }

  const std::optional<ValuePlace> now = FindValue(updated, section, key);
  Require(now.has_value(), "the updated file has no such section and key");
  Require(std::string_view(updated).substr(now->begin, now->end - now->begin) == value,
          "the updated file does not read back the written value");

  WriteIniString(file, sectionName, keyName, valueText);
  Require(ReadBytes(file) == updatedBytes, "writing the same value again changed the file");
  return 0;
}
