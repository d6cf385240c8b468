#pragma once

#include <string>
#include <string_view>

namespace tto {

// The encodings in which the Windows profile functions read and write a settings file, as
// its first bytes tell: a byte order mark for UTF-8 or UTF-16 (little or big endian), else
// the ANSI code page. A file is written back in its own encoding.
enum class IniEncoding { Ansi, Utf8, Utf16Le, Utf16Be };

// A settings file's text, in a form the line rules can work on: ANSI bytes for an ANSI
// file, UTF-8 for the others (without the byte order mark). Decoding and encoding again
// gives the same bytes, whatever they are: UTF-16 that does not pair up is carried through,
// and a last odd byte too.
struct IniText {
  IniEncoding encoding = IniEncoding::Ansi;
  std::string text;
  std::string oddByte;  // UTF-16 only: a last byte without its pair, kept as it was
};

IniText DecodeIni(std::string_view bytes);
std::string EncodeIni(const IniText& ini);

// Program text (ANSI) as it goes into text of the encoding.
std::string ToIniText(std::string_view ansiText, IniEncoding encoding);

}  // namespace tto
