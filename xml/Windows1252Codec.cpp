#include "xml/Windows1252Codec.h"

#include <libxml/encoding.h>

#include <array>
#include <cstddef>

#include "base/Windows1252.h"

namespace tto::xml {
namespace {

// The UTF-8 bytes of each byte of the code page; empty for the five it leaves undefined.
struct Utf8Of {
  std::array<unsigned char, 3> bytes{};
  unsigned char length = 0;
};

constexpr bool IsUndefined(unsigned char byte) {
  return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

constexpr std::array<Utf8Of, 256> MakeDecodeTable() {
  std::array<Utf8Of, 256> table{};
  for (unsigned value = 0; value < 256; ++value) {
    const auto byte = static_cast<unsigned char>(value);
    if (IsUndefined(byte)) continue;
    const char32_t cp = windows1252::CodePointOf(byte);
    Utf8Of& entry = table[value];
    if (cp < 0x80) {
      entry.bytes[0] = static_cast<unsigned char>(cp);
      entry.length = 1;
    } else if (cp < 0x800) {
      entry.bytes[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
      entry.bytes[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      entry.length = 2;
    } else {
      entry.bytes[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
      entry.bytes[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
      entry.bytes[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
      entry.length = 3;
    }
  }
  return table;
}

constexpr std::array<Utf8Of, 256> kDecode = MakeDecodeTable();

// The byte of a character, or -1 where the code page lacks it (the undefined five too).
int EncodeCharacter(char32_t cp) {
  if (cp >= 0x80 && cp <= 0x9F) return -1;
  return windows1252::ByteOf(cp);
}

// libxml2's converters: they fill out from in, set *outlen to the bytes written and
// *inlen to the bytes used, and return the bytes written, or -2 at a byte they cannot
// convert, with both lengths set to what came before it.

int DecodeWindows1252(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
  const int inSize = *inlen;
  const int outSize = *outlen;
  int read = 0;
  int written = 0;
  int status = 0;
  while (read < inSize) {
    const Utf8Of& utf8 = kDecode[in[read]];
    if (utf8.length == 0) {
      status = -2;
      break;
    }
    if (written + utf8.length > outSize) break;
    for (unsigned char i = 0; i < utf8.length; ++i) out[written++] = utf8.bytes[i];
    ++read;
  }
  *inlen = read;
  *outlen = written;
  return status == 0 ? written : status;
}

int EncodeWindows1252(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
  if (in == nullptr) {  // the call that asks for what opens the output: nothing does
    *outlen = 0;
    *inlen = 0;
    return 0;
  }
  const int inSize = *inlen;
  const int outSize = *outlen;
  int read = 0;
  int written = 0;
  int status = 0;
  while (read < inSize && written < outSize) {
    const unsigned char lead = in[read];
    int length = 1;
    char32_t cp = lead;
    if (lead >= 0xF0) {
      length = 4;
      cp = lead & 0x07;
    } else if (lead >= 0xE0) {
      length = 3;
      cp = lead & 0x0F;
    } else if (lead >= 0xC0) {
      length = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0x80) {
      status = -2;  // a continuation byte where a character should start
      break;
    }
    if (read + length > inSize) break;  // the rest of the character comes with the next block
    for (int i = 1; i < length; ++i) cp = (cp << 6) | (in[read + i] & 0x3F);
    const int byte = EncodeCharacter(cp);
    if (byte < 0) {
      status = -2;
      break;
    }
    out[written++] = static_cast<unsigned char>(byte);
    read += length;
  }
  *inlen = read;
  *outlen = written;
  return status == 0 ? written : status;
}

}  // namespace

void RegisterWindows1252Codec() {
  // libxml2 keeps the handler, and frees it in xmlCleanupCharEncodingHandlers.
  xmlNewCharEncodingHandler("WINDOWS-1252", DecodeWindows1252, EncodeWindows1252);
  xmlAddEncodingAlias("WINDOWS-1252", "CP1252");
  xmlAddEncodingAlias("WINDOWS-1252", "MS-ANSI");
}

}  // namespace tto::xml
