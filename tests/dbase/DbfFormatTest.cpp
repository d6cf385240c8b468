// The bytes the store writes for each level and field kind, against the dBase format.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/RunError.h"
#include "dbase/DbfFormat.h"
#include "dbase/DbfValues.h"
#include "dbase/Table.h"
#include "tests/dbase/ForeignTable.h"
#include "tests/support/ScratchFolder.h"

namespace tto {
namespace {

using testing::ReadFileBytes;
using testing::ScratchFolder;

// Prints each byte as two uppercase hex digits, space-separated, high nibble first; for example
// 0xE9 gives "E9", since 0xE9 >> 4 is 14 ('E') and 0xE9 & 15 is 9.
std::string Hex(std::string_view bytes) {
  static const char* const kDigits = "0123456789ABCDEF";
  std::string text;
  for (unsigned char b : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// Creates table T with the given fields, appends one row, lets the caller fill it, then posts it
// and closes the table before reading T.DBF. The bytes returned are therefore those of the closed
// file.
std::string WriteOneRow(const ScratchFolder& folder, const std::vector<FieldDef>& fields,
                        const std::function<void(Table&)>& set) {
  CreateTable(folder.path(), "T", fields);
  Table table("T");
  OpenTable open(table, folder.path());
  table.Append();
  set(table);
  table.Post();
  open.Close();
  return ReadFileBytes(folder / "T.DBF");
}

TEST(DbfFormat, Level4HeaderAndRecordBytes) {
  ScratchFolder folder;
  const std::string bytes = WriteOneRow(folder,
                                        {{"COD", FieldKind::Text, 3},
                                         {"SI", FieldKind::Boolean, 0},
                                         {"NSES", FieldKind::Integer, 0},
                                         {"HORAS", FieldKind::Float, 0}},
                                        [](Table& t) {
                                          t.SetText("COD", "\xE9x");
                                          t.SetBoolean("SI", true);
                                          t.SetInteger("NSES", 25);
                                          t.SetFloat("HORAS", -0.125);
                                        });
  // 32-byte file header, one 32-byte descriptor per field, and one terminator byte: 32 + 128 + 1 =
  // 161, the 0xA1 checked below.
  const std::size_t headerLength = 32 + 4 * 32 + 1;
  // The record is one flag byte plus the widths 3 + 1 + 11 + 20, which makes 36; the final byte is
  // the 0x1A end marker.
  ASSERT_EQ(bytes.size(), headerLength + 36 + 1);
  EXPECT_EQ(Hex(bytes.substr(0, 1)), "03");
  // Bytes 4–7 hold the record count as a little-endian 32-bit value. Bytes 8–9 hold the header
  // length and bytes 10–11 the record length, each little-endian 16-bit.
  EXPECT_EQ(Hex(bytes.substr(4, 8)), "01 00 00 00 A1 00 24 00");  // 1 record, 161, 36
  EXPECT_EQ(Hex(bytes.substr(28, 2)), "00 58");                   // no index, WEurope ANSI
  // The field name takes 11 bytes and is padded with zero bytes.
  EXPECT_EQ(bytes.substr(32, 11), std::string("COD\0\0\0\0\0\0\0\0", 11));
  const char types[] = {'C', 'L', 'N', 'N'};
  const int widths[] = {3, 1, 11, 20};
  const int decimals[] = {0, 0, 0, 4};
  for (int i = 0; i < 4; ++i) {
    // Within each level 4 descriptor, byte 11 is the type, 16 the width and 17 the decimals;
    // integers become N fields 11 wide and floats N fields 20 wide with 4 decimals.
    EXPECT_EQ(bytes[32 + 32 * i + 11], types[i]) << i;
    EXPECT_EQ(bytes[32 + 32 * i + 16], widths[i]) << i;
    EXPECT_EQ(bytes[32 + 32 * i + 17], decimals[i]) << i;
  }
  EXPECT_EQ(bytes[headerLength - 1], '\x0D');
  // Text is left-aligned and space-padded ("\xE9x" plus one space), while numbers are
  // right-aligned in their width with -0.125 written to 4 decimals.
  EXPECT_EQ(bytes.substr(headerLength), " \xE9x T         25             -0.1250\x1A");
}

TEST(DbfFormat, Level7HeaderAndRecordBytes) {
  ScratchFolder folder;
  const std::string bytes = WriteOneRow(folder,
                                        {{"ABREV_GESTION", FieldKind::Text, 2},
                                         {"SI", FieldKind::Boolean, 0},
                                         {"SESION_ORDEN", FieldKind::Integer, 0},
                                         {"N", FieldKind::Integer, 0},
                                         {"HORAS", FieldKind::Float, 0},
                                         {"NADA", FieldKind::Float, 0}},
                                        [](Table& t) {
                                          t.SetText("ABREV_GESTION", "ab");
                                          t.SetInteger("N", -5);
                                          t.SetFloat("HORAS", 2.5);
                                        });
  // Level 7 has a 68-byte file header and 48-byte descriptors: 68 + 288 + 1 = 357. The record is 1
  // + 2 + 1 + 4 + 4 + 8 + 8 = 28 bytes.
  const std::size_t headerLength = 68 + 6 * 48 + 1;
  ASSERT_EQ(bytes.size(), headerLength + 28 + 1);
  EXPECT_EQ(Hex(bytes.substr(0, 1)), "04");
  EXPECT_EQ(Hex(bytes.substr(28, 2)), "00 00");
  // Level 7 stores a zero-terminated name at offset 32 of the header.
  EXPECT_EQ(bytes.substr(32, 9), std::string("DBWINWE0\0", 9));
  EXPECT_EQ(bytes.substr(68, 14), std::string("ABREV_GESTION\0", 14));
  const char types[] = {'C', 'L', 'I', 'I', 'O', 'O'};
  const int widths[] = {2, 1, 4, 4, 8, 8};
  for (int i = 0; i < 6; ++i) {
    // In a level 7 descriptor the name starts at byte 0, the type is at byte 32 and the width at
    // byte 33.
    EXPECT_EQ(bytes[68 + 48 * i + 32], types[i]) << i;
    EXPECT_EQ(bytes[68 + 48 * i + 33], widths[i]) << i;
  }
  EXPECT_EQ(Hex(bytes.substr(headerLength)),
            "20 61 62 20 "                  // live, "ab", boolean never written
            "00 00 00 00 "                  // SESION_ORDEN never written: null
            "7F FF FF FB "                  // -5
            "C0 04 00 00 00 00 00 00 "      // 2.5
            "00 00 00 00 00 00 00 00 1A");  // never written: null
}

// Longs are stored big-endian with the sign bit flipped, so 0 becomes 80 00 00 00 and -1 becomes
// 7F FF FF FF. Doubles set the sign bit when positive and invert every bit when negative, so byte
// order matches numeric order.
TEST(DbfValues, BinaryLongsAndDoublesEncodeAsDbaseLevel7StoresThem) {
  struct LongCase {
    std::int32_t value;
    const char* hex;
  } longs[] = {{0, "80 00 00 00"},
               {1, "80 00 00 01"},
               {25, "80 00 00 19"},
               {-1, "7F FF FF FF"},
               {-5, "7F FF FF FB"}};
  for (const LongCase& c : longs) {
    std::uint8_t out[4];
    dbf::EncodeLong(c.value, out);
    EXPECT_EQ(Hex(std::string_view(reinterpret_cast<char*>(out), 4)), c.hex) << c.value;
    EXPECT_EQ(dbf::DecodeLong(out), c.value);
  }
  struct DoubleCase {
    double value;
    const char* hex;
  } doubles[] = {{0.0, "80 00 00 00 00 00 00 00"},  {-0.0, "80 00 00 00 00 00 00 00"},
                 {1.0, "BF F0 00 00 00 00 00 00"},  {2.5, "C0 04 00 00 00 00 00 00"},
                 {-1.0, "40 0F FF FF FF FF FF FF"}, {-0.125, "40 3F FF FF FF FF FF FF"}};
  for (const DoubleCase& c : doubles) {
    std::uint8_t out[8];
    dbf::EncodeDouble(c.value, out);
    EXPECT_EQ(Hex(std::string_view(reinterpret_cast<char*>(out), 8)), c.hex) << c.value;
    // -0.0 encodes exactly like 0.0, so zero is expected to decode as plain 0.0.
    EXPECT_EQ(dbf::DecodeDouble(out), c.value == 0 ? 0.0 : c.value);
  }
}

TEST(DbfValues, NumbersThatDoNotFitTheirFieldAreRefused) {
  ScratchFolder folder;
  CreateTable(
      folder.path(), "T",
      {{"N", FieldKind::Integer, 0}, {"F", FieldKind::Float, 0}, {"L", FieldKind::Text, 12}});
  Table table("T");
  OpenTable open(table, folder.path());
  table.Append();
  table.SetFloat("F", 999999999999999.0);  // 15 digits, the point and 4 decimals: 20
  std::string error;
  try {
    // 1e16 has 17 integer digits; 17 + 1 + 4 = 22 exceeds the width of 20, so the setter must
    // throw.
    table.SetFloat("F", 1e16);
  } catch (const RunError& e) {
    error = e.what();
  }
  EXPECT_NE(error.find("no cabe en el campo F"), std::string::npos) << error;
  // Setters convert across kinds: text to a number, a number to text.
  table.SetText("N", " 12 ");  // a number field takes a text that converts
  table.SetFloat("N", 2.5);    // and rounds to its decimals
  table.SetFloat("L", 2.5);    // a text field takes the number's text
  table.Post();
  EXPECT_EQ(table.Integer("N"), 2);
  // The text form of a number uses a decimal comma.
  EXPECT_EQ(table.Text("L"), "2,5");
}

// Random damage to valid tables of every level: decoding answers a layout or a
// FormatError, a table whose layout decodes opens, and a table that opens can be read
// through without reading out of bounds (the sanitizer build watches).
TEST(DbfFormat, DamagedBytesNeverReadOutOfBounds) {
  testing::ForeignTable level4(0x03, 0x58);
  level4.Field("ASIG", 'C', 5).Field("DIA", 'N', 3).Field("HORA", 'F', 6, 2).Field("L", 'L', 1);
  level4.Row({"MAT", "  1", "  3.00", "T"}).Row({"GUA", "  2", "  4.50", "?"}, true);
  testing::ForeignTable level7(0x04);
  level7.Field("ABREV_GESTION", 'C', 4).Field("I", 'I', 4).Field("O", 'O', 8).Field("D", 'D', 8);
  level7.Row({"x", testing::LongBytes(3), testing::DoubleBytes(-2), "20260101"});
  // A fixed seed makes every damaged round reproducible.
  std::mt19937 random(20261105);
  ScratchFolder folder;
  for (const std::string& original : {level4.Bytes(), level7.Bytes()}) {
    for (int round = 0; round < 400; ++round) {
      std::string bytes = original;
      // Each round changes between 1 and 4 bytes. A changed byte is zeroed one time in four and
      // randomised otherwise.
      const int changes = 1 + static_cast<int>(random() % 4);
      for (int c = 0; c < changes; ++c) {
        const std::size_t at = random() % bytes.size();
        bytes[at] = static_cast<char>(random() % 4 == 0 ? 0 : random());
      }
      // One round in five also truncates the file to a random shorter length. This can reach zero
      // bytes, though an empty file is never damaged further.
      if (random() % 5 == 0) bytes.resize(random() % bytes.size());
      bool decodes = true;
      try {
        // The decode result is recorded only to compare against what Open does on the same bytes.
        dbf::DecodeLayout(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
            bytes.size());
      } catch (const dbf::FormatError&) {
        decodes = false;
      }
      folder.Write("T.DBF", bytes);
      Table table("T");
      try {
        table.Open(folder.path());
        // A table that opens must also have a decodable layout.
        EXPECT_TRUE(decodes) << "a table opened whose layout does not decode, round " << round;
        const std::size_t fields = table.Fields().size();
        for (table.First(); !table.Eof(); table.Next()) {
          for (std::size_t i = 0; i < fields; ++i) {
            // Reading a bad value may throw RunError, which is accepted here; the loop only has to
            // touch every field of every row.
            try {
              (void)table.Text(i);
              (void)table.Float(i);
            } catch (const RunError&) {
            }
          }
        }
      } catch (const RunError& error) {
        // The header may also say there is a production index, which this folder lacks.
        const bool wantsIndex = bytes.size() > 0x1C && bytes[0x1C] != 0;
        // A failed open is a fault only when the layout decoded, the header does not ask for an
        // index, and the table really is closed.
        if (decodes && !wantsIndex && !table.IsOpen()) {
          ADD_FAILURE() << "a layout that decodes did not open, round " << round << ": "
                        << error.what();
        }
      }
    }
  }
}

}  // namespace
}  // namespace tto
