/*
 * Reads and writes the fixed part of a dBASE table file: the header, the field descriptors and the
 * terminator byte. Header and FieldDescriptor encode and decode their own bytes at level-4 or
 * level-7 offsets. Layout::ComputeLengths derives the header length, record length and field
 * offsets from the fields, and Encode writes them. DecodeLayout goes the other way: it checks each
 * length against the file size and throws FormatError with a Spanish message at the first
 * mismatch. The layout it returns has offsets that sum to the record length and a record count the
 * file holds.
 */
#include "dbase/DbfFormat.h"

#include "base/AnsiLiteral.h"
#include "base/Trim.h"

#include <algorithm>
#include <cstring>

namespace tto::dbf {

namespace {

// Every version byte of a table without anything we cannot skip: dBASE III to 5 (with or
// without memo, SQL tables), level 7, FoxBASE and FoxPro.
bool KnownVersion(std::uint8_t version) {
  // The low three bits carry the level, so any byte whose low bits are 3 or 4 passes whatever its
  // upper bits. For example, 0x83 & 0x07 = 3 and 0x8C & 0x07 = 4.
  const int level = version & 0x07;
  if (level == 3 || level == 4) return true;
  return version == 0x02 || version == 0x30 || version == 0x31 || version == 0x32 ||
         version == 0xF5;
}

std::string Hex(unsigned value) {
  // Only the low byte is shown, as two upper-case digits. 0x1F5 would print as 0xF5.
  static const char* const kDigits = "0123456789ABCDEF";
  std::string text = "0x";
  text += kDigits[(value >> 4) & 0x0F];
  text += kDigits[value & 0x0F];
  return text;
}

// The name in a descriptor's name area: up to the first 0x00, which must be there.
std::string DecodeName(std::span<const std::uint8_t> area, std::size_t index) {
  // The search stays inside the area, so a name that fills it without a 0x00 is rejected rather
  // than read past.
  const auto end = std::find(area.begin(), area.end(), std::uint8_t{0});
  if (end == area.end()) {
    throw FormatError("el nombre del campo " + std::to_string(index + 1) + " no termina");
  }
  // Some writers pad names with blanks before the terminator.
  const std::string name(Trimmed(std::string_view(reinterpret_cast<const char*>(area.data()),
                                                  static_cast<std::size_t>(end - area.begin())),
                                 IsSpace, TrimEnds::Trailing));
  // A name of blanks only trims to empty and is rejected. Field numbers in messages are one-based.
  if (name.empty()) {
    throw FormatError("el campo " + std::to_string(index + 1) + " no tiene nombre");
  }
  return name;
}

// Width a binary field must have, or 0 when any width will do.
int RequiredWidth(char type) {
  // Any type not listed here returns 0, and DecodeLayout then accepts any nonzero width for it.
  switch (type) {
    case 'I':
    case '+':
      return 4;
    case 'O':
    case '@':
    case 'D':
      return 8;
    case 'L':
      return 1;
    default:
      return 0;
  }
}

}  // namespace

std::uint16_t ReadLe16(const std::uint8_t* p) {
  // Little-endian: the bytes 0x34 0x12 give 0x1234.
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t ReadLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void WriteLe16(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}

void WriteLe32(std::uint8_t* p, std::uint32_t value) {
  // The least significant byte is written first, matching ReadLe32.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void Header::EncodeTo(std::span<std::uint8_t> out) const {
  // Zeroing the whole encoded size first leaves the reserved bytes at 0, as well as the tail of
  // the language driver name.
  std::fill_n(out.begin(), EncodedSize(), std::uint8_t{0});
  std::uint8_t* p = out.data();
  p[0] = version;
  p[1] = year;
  p[2] = month;
  p[3] = day;
  WriteLe32(p + 4, recordCount);
  WriteLe16(p + 8, headerLength);
  WriteLe16(p + 10, recordLength);
  p[28] = productionIndex;
  p[29] = languageDriver;
  if (Level7()) {
    // At most size - 1 bytes are copied, so the area's last byte stays 0 and ends the name for
    // DecodeFrom.
    const std::size_t n = std::min(languageDriverName.size(), kLanguageDriverNameSize - 1);
    std::memcpy(p + kHeaderSize, languageDriverName.data(), n);
  }
}

Header Header::DecodeFrom(std::span<const std::uint8_t> bytes) {
  // This covers the bytes read before the level is known. A level-7 header needs more, which is
  // checked once the version shows it.
  if (bytes.size() < kHeaderSize) {
    throw FormatError("el archivo es demasiado corto para una tabla dBase (" +
                      std::to_string(bytes.size()) + " bytes)");
  }
  Header header;
  const std::uint8_t* p = bytes.data();
  header.version = p[0];
  if (!KnownVersion(header.version)) {
    throw FormatError("versión de dBase desconocida ("_ansi + Hex(header.version) + ")");
  }
  header.year = p[1];
  header.month = p[2];
  header.day = p[3];
  header.recordCount = ReadLe32(p + 4);
  header.headerLength = ReadLe16(p + 8);
  header.recordLength = ReadLe16(p + 10);
  header.productionIndex = p[28];
  header.languageDriver = p[29];
  if (header.Level7()) {
    if (bytes.size() < kLevel7HeaderSize) {
      throw FormatError("el archivo es demasiado corto para una tabla dBase de nivel 7 (" +
                        std::to_string(bytes.size()) + " bytes)");
    }
    const auto name = bytes.subspan(kHeaderSize, kLanguageDriverNameSize);
    // The name runs to the first 0x00, or fills the whole area when there is none.
    header.languageDriverName.assign(name.begin(),
                                     std::find(name.begin(), name.end(), std::uint8_t{0}));
  }
  return header;
}

void FieldDescriptor::EncodeTo(std::span<std::uint8_t> out, bool level7) const {
  // out must hold at least one descriptor of the chosen level.
  const std::size_t size = level7 ? kLevel7DescriptorSize : kDescriptorSize;
  std::fill_n(out.begin(), size, std::uint8_t{0});
  std::uint8_t* p = out.data();
  const std::size_t maxName = level7 ? kMaxLevel7NameLength : kMaxNameLength;
  // A longer name is cut to the maximum. The zero fill ends a shorter one.
  std::memcpy(p, name.data(), std::min(name.size(), maxName));
  if (level7) {
    // In level 7 the type follows a 32-byte name area. In level 4 it sits at byte 11, and only
    // level 7 stores nextAutoIncrement.
    p[32] = static_cast<std::uint8_t>(type);
    p[33] = length;
    p[34] = decimals;
    p[37] = productionIndex;
    WriteLe32(p + 42, nextAutoIncrement);
  } else {
    p[11] = static_cast<std::uint8_t>(type);
    p[16] = length;
    p[17] = decimals;
    p[31] = productionIndex;
  }
}

FieldDescriptor FieldDescriptor::DecodeFrom(std::span<const std::uint8_t> bytes, bool level7) {
  // The caller hands exactly one descriptor; the index in messages comes from DecodeLayout.
  FieldDescriptor field;
  const std::uint8_t* p = bytes.data();
  if (level7) {
    field.type = static_cast<char>(p[32]);
    field.length = p[33];
    field.decimals = p[34];
    field.productionIndex = p[37];
    field.nextAutoIncrement = ReadLe32(p + 42);
  } else {
    field.type = static_cast<char>(p[11]);
    field.length = p[16];
    field.decimals = p[17];
    field.productionIndex = p[31];
  }
  return field;
}

void Layout::ComputeLengths() {
  const std::size_t descriptors = fields.size() * header.DescriptorSize();
  // The header length is the fixed part, plus one descriptor per field, plus the terminator byte.
  header.headerLength = static_cast<std::uint16_t>(header.EncodedSize() + descriptors + 1);
  offsets.clear();
  // Byte 0 of each record is kept for the deletion flag, so fields start at 1. Widths 10 and 80
  // give offsets 1 and 11 and a record length of 91.
  std::size_t offset = 1;
  for (const FieldDescriptor& field : fields) {
    offsets.push_back(offset);
    offset += field.length;
  }
  header.recordLength = static_cast<std::uint16_t>(offset);
}

std::vector<std::uint8_t> Layout::Encode() const {
  // headerLength must already fit the fixed part, the descriptors and the terminator, as
  // ComputeLengths sets it. Encode writes up to headerLength - 1.
  std::vector<std::uint8_t> bytes(header.headerLength, 0);
  header.EncodeTo(bytes);
  std::size_t at = header.EncodedSize();
  for (const FieldDescriptor& field : fields) {
    field.EncodeTo(std::span(bytes).subspan(at), header.Level7());
    at += header.DescriptorSize();
  }
  bytes[at] = kTerminator;
  return bytes;
}

Layout DecodeLayout(std::span<const std::uint8_t> bytes, std::uint64_t fileSize) {
  // The caller may hand a buffer longer than the file; bytes past the file's end are never read as
  // header.
  bytes = bytes.first(static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), fileSize)));
  Layout layout;
  layout.header = Header::DecodeFrom(bytes);
  const Header& header = layout.header;
  const std::size_t fixed = header.EncodedSize();
  const std::size_t descriptorSize = header.DescriptorSize();
  const std::size_t headerLength = header.headerLength;
  // This tells a header longer than the file apart from one longer than the bytes handed in.
  if (headerLength > fileSize) {
    throw FormatError("la longitud de cabecera (" + std::to_string(headerLength) +
                      ") supera el tamaño del archivo ("_ansi + std::to_string(fileSize) + ")");
  }
  if (headerLength > bytes.size()) {
    throw FormatError("la cabecera (" + std::to_string(headerLength) +
                      " bytes) no está completa"_ansi);
  }
  // Descriptors run from the fixed header to the terminator, all inside the header length.
  std::size_t at = fixed;
  for (;;) {
    // Reaching the header length without meeting the terminator means the declared length cannot
    // hold the field list.
    if (at >= headerLength) {
      throw FormatError("la longitud de cabecera (" + std::to_string(headerLength) +
                        ") es menor que su lista de campos");
    }
    if (bytes[at] == kTerminator) break;
    // A descriptor may not cross the header length, even if the bytes are there.
    if (at + descriptorSize > headerLength) {
      throw FormatError("la longitud de cabecera (" + std::to_string(headerLength) +
                        ") es menor que su lista de campos");
    }
    const auto area = bytes.subspan(at, descriptorSize);
    const std::size_t index = layout.fields.size();
    FieldDescriptor field = FieldDescriptor::DecodeFrom(area, header.Level7());
    // Level-7 names have a 32-byte area; level-4 names have 11 bytes.
    field.name = DecodeName(area.first(header.Level7() ? 32 : 11), index);
    if (field.length == 0) {
      throw FormatError("el campo " + field.name + " tiene anchura 0");
    }
    const int required = RequiredWidth(field.type);
    // A type-I field of width 2 fails with "en lugar de 4".
    if (required != 0 && field.length != required) {
      throw FormatError("el campo " + field.name + " de tipo " + field.type + " tiene anchura " +
                        std::to_string(field.length) + " en lugar de " + std::to_string(required));
    }
    layout.fields.push_back(std::move(field));
    at += descriptorSize;
  }
  if (layout.fields.empty()) throw FormatError("la tabla no tiene campos");

  std::size_t offset = 1;
  for (const FieldDescriptor& field : layout.fields) {
    layout.offsets.push_back(offset);
    offset += field.length;
  }
  // With widths 10 and 80, offset ends at 91, and the header's record length must be 91.
  if (offset != header.recordLength) {
    throw FormatError("la longitud de registro (" + std::to_string(header.recordLength) +
                      ") no coincide con la de los campos (" + std::to_string(offset) + ")");
  }
  // The header length was checked not to exceed the file size, so this does not underflow. The
  // record length equals offset, which is at least 2 because every field is at least one byte
  // wide, so the division is defined.
  const std::uint64_t available = fileSize - headerLength;
  const std::uint64_t complete = available / header.recordLength;
  if (complete < header.recordCount) {
    // With record length 91, count 3 and 250 bytes available, 2 records are complete and 68 bytes
    // are left over. That case reports an incomplete last record; any larger shortfall reports the
    // count mismatch.
    if (complete + 1 == header.recordCount && available % header.recordLength != 0) {
      throw FormatError("el último registro está incompleto"_ansi);
    }
    throw FormatError("la cabecera cuenta " + std::to_string(header.recordCount) +
                      " registros, pero el archivo solo contiene " + std::to_string(complete));
  }
  // A writer stopped before it counted its last rows in the header (killed, crashed) leaves
  // whole records past the count; reading only the counted ones would lose the others
  // without a word. The end-of-file byte and slack shorter than one record are no rows.
  const std::uint64_t counted = std::uint64_t{header.recordCount} * header.recordLength;
  // With count 2 and length 91, 183 available bytes (182 plus the end-of-file byte) pass. 274
  // bytes hold a further whole record past the count and are rejected. The first test keeps the
  // subtraction from underflowing.
  if (available > counted + 1 && available - counted - 1 >= header.recordLength) {
    throw FormatError("la cabecera cuenta " + std::to_string(header.recordCount) +
                      " registros, pero el archivo contiene " + std::to_string(complete) +
                      ": parece que el programa que la escribía no terminó de guardarla"_ansi);
  }
  return layout;
}

}  // namespace tto::dbf
