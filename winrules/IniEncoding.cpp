/*
 * Reads and writes a settings file's bytes around a text form the line rules can edit. DecodeIni
 * looks at the leading byte order mark: a UTF-8 mark is stripped, a UTF-16 mark is stripped and
 * the units are turned into UTF-8, and bytes without a mark are kept as ANSI. EncodeIni works the
 * other way: it writes the mark of the recorded encoding, turns the text back into UTF-16 when
 * needed, and appends any odd byte that was kept. ToIniText brings program text into the same form
 * before it is inserted, so the calls go decode, edit, then encode.
 */
#include "winrules/IniEncoding.h"

#include <cstdint>

#include "base/AnsiText.h"

namespace tto {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// Ansi has no mark, so the answer is an empty view and EncodeIni writes no prefix.
std::string_view MarkOf(IniEncoding encoding) {
  switch (encoding) {
    case IniEncoding::Utf8:
      return kUtf8Mark;
    case IniEncoding::Utf16Le:
      return kUtf16LeMark;
    case IniEncoding::Utf16Be:
      return kUtf16BeMark;
    case IniEncoding::Ansi:
      break;
  }
  return {};
}

// Writes one 16-bit unit as two bytes: unit 0x00E9 becomes E9 00 in little endian and 00 E9 in big
// endian.
void AppendUnit(std::string& out, std::uint32_t unit, bool bigEndian) {
  const char high = static_cast<char>(unit >> 8);
  const char low = static_cast<char>(unit & 0xFF);
  out += bigEndian ? high : low;
  out += bigEndian ? low : high;
}

bool IsHighSurrogate(std::uint32_t unit) {
  return unit >= 0xD800 && unit < 0xDC00;
}
bool IsLowSurrogate(std::uint32_t unit) {
  return unit >= 0xDC00 && unit < 0xE000;
}

// Reads the bytes in pairs, so callers pass an even count (DecodeIni removes an odd last byte
// first). A high surrogate followed by a low one makes one code point: D83D DE00 gives 0x10000 +
// (0x3D << 10) + 0x200 = 0x1F600. Every other unit, an unpaired surrogate included, goes to
// AppendUtf8 alone.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  auto unitAt = [&](std::size_t i) -> std::uint32_t {
    const auto first = static_cast<std::uint8_t>(bytes[i]);
    const auto second = static_cast<std::uint8_t>(bytes[i + 1]);
    return bigEndian ? (first << 8) | second : (second << 8) | first;
  };
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const std::uint32_t unit = unitAt(i);
    if (IsHighSurrogate(unit) && i + 3 < bytes.size() && IsLowSurrogate(unitAt(i + 2))) {
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00));
      i += 2;
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

// The inverse of Utf16ToUtf8; the text is its output with valid UTF-8 put in.
std::string Utf8ToUtf16(std::string_view text, bool bigEndian) {
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    // The length comes from the lead byte alone; continuation bytes are not checked, and the loop
    // below stops at the end of the text when a sequence is cut short.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t point = length == 1   ? lead
                          : length == 2 ? lead & 0x1F
                          : length == 3 ? lead & 0x0F
                                        : lead & 0x07;
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      point = (point << 6) | (static_cast<std::uint8_t>(text[i + k]) & 0x3F);
    }
    i += length;
    // A code point above 0xFFFF is split into a surrogate pair again: 0x1F600 minus 0x10000 is
    // 0xF600, giving 0xD800 + 0x3D and 0xDC00 + 0x200.
    if (point >= 0x10000) {
      AppendUnit(out, 0xD800 + ((point - 0x10000) >> 10), bigEndian);
      AppendUnit(out, 0xDC00 + ((point - 0x10000) & 0x3FF), bigEndian);
    } else {
      AppendUnit(out, point, bigEndian);
    }
  }
  return out;
}

}  // namespace

IniText DecodeIni(std::string_view bytes) {
  IniText ini;
  if (bytes.starts_with(kUtf8Mark)) {
    ini.encoding = IniEncoding::Utf8;
    ini.text = bytes.substr(kUtf8Mark.size());
  } else if (bytes.starts_with(kUtf16LeMark) || bytes.starts_with(kUtf16BeMark)) {
    const bool bigEndian = bytes.starts_with(kUtf16BeMark);
    ini.encoding = bigEndian ? IniEncoding::Utf16Be : IniEncoding::Utf16Le;
    std::string_view units = bytes.substr(2);
    // A last byte without a partner cannot form a unit, so it is kept in oddByte for EncodeIni to
    // put back after the text.
    if (units.size() % 2 != 0) {
      ini.oddByte = units.back();
      units.remove_suffix(1);
    }
    ini.text = Utf16ToUtf8(units, bigEndian);
  } else {
    ini.text = bytes;
  }
  return ini;
}

std::string EncodeIni(const IniText& ini) {
  std::string out(MarkOf(ini.encoding));
  switch (ini.encoding) {
    case IniEncoding::Utf16Le:
    case IniEncoding::Utf16Be:
      out += Utf8ToUtf16(ini.text, ini.encoding == IniEncoding::Utf16Be);
      // oddByte is empty unless DecodeIni found an odd byte count in a UTF-16 file.
      out += ini.oddByte;
      break;
    case IniEncoding::Utf8:
    case IniEncoding::Ansi:
      out += ini.text;
      break;
  }
  return out;
}

std::string ToIniText(std::string_view ansiText, IniEncoding encoding) {
  // The three encodings that have a mark hold their text as UTF-8, so ANSI input is converted;
  // EncodeIni produces any UTF-16 later.
  return encoding == IniEncoding::Ansi ? std::string(ansiText) : AnsiToUtf8(ansiText);
}

}  // namespace tto
