// windows-1252 school and result files read and write through the program's own converter
// (xml/Windows1252Codec.h), on every system the same: each defined byte reads as its
// character and writes back as itself, the five undefined bytes make the file unreadable
// as glibc's iconv does, and a character the code page lacks is written as a reference.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/ScratchFolder.h"
#include "xml/XmlDocument.h"

namespace tto {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::ScratchFolder;

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n";

// Where two long texts first differ, and what each holds there: enough to see a fault.
std::string FirstDifference(std::string_view a, std::string_view b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  if (at == a.size() && at == b.size()) return "";
  return "at byte " + std::to_string(at) + ": \"" + std::string(a.substr(at, 16)) + "\" vs \"" +
         std::string(b.substr(at, 16)) + "\"";
}

bool IsUndefined(unsigned char byte) {
  return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

// Every byte an attribute holds and saves as it stands in a windows-1252 file: all but the
// controls and blanks, the markup characters and the five undefined bytes.
std::string EveryDefinedByte() {
  std::string bytes;
  for (unsigned value = 0x21; value < 0x100; ++value) {
    const auto byte = static_cast<unsigned char>(value);
    if (byte == '<' || byte == '>' || byte == '&' || byte == '"' || IsUndefined(byte)) continue;
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

TEST(Windows1252Codec, EveryDefinedByteReadsAsProgramTextAndSavesAsItself) {
  ScratchFolder scratch;
  // Long enough that libxml2 converts it in many blocks, each split in its own place.
  std::string value;
  for (int i = 0; i < 400; ++i) value += EveryDefinedByte();
  const std::string file = std::string(kDeclaration) + "<Centro Nombre=\"" + value + "\">" +
                           std::string(50000, '\x80') + "</Centro>\n";
  XmlDocument doc;
  doc.Load(scratch.Write("centro.xml", file));
  ASSERT_TRUE(doc.DocumentElement());
  // Program text is windows-1252 itself: what was read is the file's bytes.
  EXPECT_EQ(FirstDifference(doc.DocumentElement().AttributeText("Nombre"), value), "");
  doc.Save(scratch / "out.xml");
  EXPECT_EQ(FirstDifference(ReadFileBytes(scratch / "out.xml"), file), "");
}

TEST(Windows1252Codec, NamesTheCodePageAsIconvDoes) {
  for (const char* name : {"windows-1252", "WINDOWS-1252", "cp1252", "CP1252", "MS-ANSI"}) {
    SCOPED_TRACE(name);
    ScratchFolder scratch;
    XmlDocument doc;
    doc.Load(scratch.Write("centro.xml", std::string("<?xml version=\"1.0\" encoding=\"") + name +
                                             "\"?><Centro Nombre=\"\x80\x9F\xE9\"/>"));
    ASSERT_TRUE(doc.DocumentElement());
    EXPECT_EQ(doc.DocumentElement().AttributeText("Nombre"), "\x80\x9F\xE9");
  }
}

TEST(Windows1252Codec, AnUndefinedByteMakesTheFileUnreadable) {
  for (const unsigned char byte : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    SCOPED_TRACE(static_cast<int>(byte));
    ScratchFolder scratch;
    // Far into the file, past the first block libxml2 converts.
    const std::string file = std::string(kDeclaration) + "<Centro>" + std::string(20000, 'a') +
                             static_cast<char>(byte) + "</Centro>";
    XmlDocument doc;
    doc.Load(scratch.Write("centro.xml", file));
    EXPECT_FALSE(doc.DocumentElement());
  }
}

TEST(Windows1252Codec, CharactersTheCodePageLacksAreSavedAsReferences) {
  ScratchFolder scratch;
  XmlDocument doc;
  // U+0081 (the control the undefined byte 81 stands for), Omega, a CJK character and an
  // emoji, from references in the file.
  doc.Load(scratch.Write("centro.xml", std::string(kDeclaration) +
                                           "<Centro>&#129;&#937;&#20013;&#x1F600;\x80</Centro>"));
  ASSERT_TRUE(doc.DocumentElement());
  doc.Save(scratch / "out.xml");
  EXPECT_EQ(ReadFileBytes(scratch / "out.xml"),
            std::string(kDeclaration) + "<Centro>&#129;&#937;&#20013;&#128512;\x80</Centro>\n");
}

}  // namespace
}  // namespace tto
