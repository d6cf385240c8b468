// The result file written as it is produced is, byte for byte, what the document service
// saves for the same document built as a tree: the school file's frame (declaration,
// document type, comments and processing instructions in its encoding), then the new root
// and its children, whatever the values hold and whatever the encoding lacks.

#include "xml/XmlStreamWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/RunError.h"
#include "tests/support/ErrorText.h"
#include "tests/support/ScratchFolder.h"
#include "xml/XmlDocument.h"
#include "xml/XmlDocumentFrame.h"

namespace tto {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::ReadFileBytes;
using testing::ScratchFolder;

const fs::path kXmlFixtures = fs::path(TTO_FIXTURES_DIR) / "xml";
// Handed to every XmlStreamWriter as its failure text; these tests never compare it, they only
// expect RunError.
const char* const kFailure = "No se puede guardar el archivo XML '%s'";

// The attribute names of each actividad, in the order both builders use; each kRows row lines up
// with them, so every row must hold exactly three values.
constexpr std::string_view kNames[] = {"tipo", "codigoAula", "dia"};

// Values program text may hold: markup characters, white space the attribute must keep,
// control characters XML cannot hold, Windows-1252 letters some encodings lack (the euro
// sign, the undefined 0x81), blanks at the ends.
const std::vector<std::vector<std::string>> kRows = {
    {"CCM", "A101", "L"},
    {"", "a\"b<c>&d'e", "\t\ttab"},
    {"l\xEDnea\nnueva\r\nfin", "\x01\x1F control",
     "Pe\xF1"
     "alver \x80 \x81 \xFF"},
    {"  blancos  ", "]]>", "&amp;"},
};

// The school file's root replaced by Centro > horario > actividad*, built as a tree.
std::string SavedAsTree(const fs::path& school, std::size_t rows, const fs::path& out) {
  // The reference result: the school file is loaded whole, so its prolog and epilog stay, and only
  // the root is swapped.
  XmlDocument doc;
  doc.Load(school);
  // The old root goes first, so that the new Centro becomes the document's only element.
  doc.RemoveChild(doc.DocumentElement());
  XmlNode centro = doc.CreateElement("Centro");
  // The Codigo value holds a double quote and the Nombre value holds Windows-1252 bytes, so both
  // writers must escape the quote and convert the text into the frame's encoding in exactly the
  // same way.
  centro.SetAttribute("Codigo", "28\"01");
  centro.SetAttribute("Nombre",
                      "IES Pe\xF1"
                      "alver \x80");
  doc.AppendChild(centro);
  XmlNode horario = doc.CreateElement("horario");
  centro.AppendChild(horario);
  // Row i takes kRows[i % 4], so 9 rows run through rows 0..3 twice and then row 0 once more.
  for (std::size_t i = 0; i < rows; ++i) {
    XmlNode actividad = doc.CreateElement("actividad");
    for (std::size_t a = 0; a < std::size(kNames); ++a) {
      actividad.SetAttribute(kNames[a], kRows[i % kRows.size()][a]);
    }
    horario.AppendChild(actividad);
  }
  // The save writes the school file's frame around the new root; the bytes read back are the
  // expected text.
  doc.Save(out);
  return ReadFileBytes(out);
}

// The path under test: only the frame is read from the school file, and the same Centro > horario
// > actividad* is emitted element by element instead of being built as a tree.
std::string Streamed(const fs::path& school, std::size_t rows, const fs::path& out) {
  const XmlDocumentFrame frame = XmlDocumentFrame::Read(school);
  XmlStreamWriter writer(frame, out, kFailure);
  // The names, values and order are the ones SavedAsTree sets, because attribute order shows in
  // the bytes.
  const XmlAttribute centro[] = {{"Codigo", "28\"01"},
                                 {"Nombre",
                                  "IES Pe\xF1"
                                  "alver \x80"}};
  writer.StartElement("Centro", centro);
  writer.StartElement("horario", {});
  // The shape fixes the element name and its attribute names once; each AppendElement then gives
  // only the values, in kNames order, with no matching EndElement.
  const XmlElementShape shape("actividad", kNames);
  for (std::size_t i = 0; i < rows; ++i) {
    const std::vector<std::string>& row = kRows[i % kRows.size()];
    // These views point into kRows, which outlives the call, so no row is copied.
    const std::string_view values[] = {row[0], row[1], row[2]};
    writer.AppendElement(shape, values);
  }
  // Elements close innermost first: this call closes horario, the next one closes Centro.
  writer.EndElement();
  writer.EndElement();
  // Without Commit the result never replaces the file at out, as the uncommitted test below
  // checks.
  writer.Commit();
  return ReadFileBytes(out);
}

// A named school file: the name labels the test instance, and the bytes are written to a scratch
// file on each run.
struct FrameCase {
  const char* name;
  std::string bytes;
};

std::string Fixture(const char* name) {
  return ReadFileBytes(kXmlFixtures / name);
}

// Built once on the first call and kept static, because the instantiation below takes its range
// and its test names from it before any test runs.
const std::vector<FrameCase>& FrameCases() {
  static const std::vector<FrameCase> cases = {
      {"PrologAndEpilogInLatin1", Fixture("prolog.xml")},
      {"Utf8", Fixture("school-utf8.xml")},
      {"Latin1", Fixture("school-iso-8859-1.xml")},
      {"Windows1252", Fixture("school-windows-1252.xml")},
      {"Utf16LittleEndian", Fixture("school-utf16le-bom.xml")},
      {"Utf16BigEndian", Fixture("school-utf16be-bom.xml")},
      {"DocumentTypeWithEntities", Fixture("internal-entities.xml")},
      {"NoDeclaration", "<Centro Codigo=\"1\"><Aulas/></Centro>"},
      {"DeclarationWithoutEncoding", "<?xml version=\"1.0\"?>\n<Centro/>"},
      {"StandaloneNo", "<?xml version=\"1.0\" standalone=\"no\"?><Centro/>"},
      {"ByteOrderMarkOnly", "\xEF\xBB\xBF<Centro/>"},
      {"LeadingProcessingInstruction", "<?xml-stylesheet href=\"a.xsl\"?><Centro/>"},
      {"AsciiDeclared", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><Centro/>"},
      {"CommentsInsideTheRootAreNotTheFrames",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Centro [\n<!-- en el tipo -->\n"
       "<!ATTLIST Aula Planta CDATA \"0\">\n]>\n<Centro><!-- dentro --><?pi dentro?>"
       "<Aulas><![CDATA[texto]]></Aulas></Centro>\n<!-- despu\xC3\xA9s -->"},
  };
  return cases;
}

// The parameters are an index into FrameCases and the number of actividad rows.
class StreamedResult : public ::testing::TestWithParam<std::tuple<std::size_t, std::size_t>> {};

TEST_P(StreamedResult, IsByteForByteWhatTheTreeSaves) {
  const auto [caseIndex, rows] = GetParam();
  const FrameCase& frameCase = FrameCases()[caseIndex];
  ScratchFolder scratch;
  // Every case goes through a scratch file, so inline byte strings and fixtures are loaded the
  // same way.
  const fs::path school = scratch.Write("centro.xml", frameCase.bytes);
  const std::string expected = SavedAsTree(school, rows, scratch / "arbol.xml");
  EXPECT_EQ(Streamed(school, rows, scratch / "flujo.xml"), expected);
}

// Each of the 14 frames is crossed with 0, 1 and 9 rows, 42 instances: 0 leaves horario empty, 1
// takes only the first row, and 9 wraps past the end of kRows.
INSTANTIATE_TEST_SUITE_P(EveryFrame, StreamedResult,
                         ::testing::Combine(::testing::Range<std::size_t>(0, FrameCases().size()),
                                            ::testing::Values(std::size_t{0}, std::size_t{1},
                                                              std::size_t{9})),
                         [](const auto& info) {
                           // Each name joins the case name and the row count, for example
                           // Utf8_9Rows.
                           return std::string(FrameCases()[std::get<0>(info.param)].name) + "_" +
                                  std::to_string(std::get<1>(info.param)) + "Rows";
                         });

// Many rows cross the writer's buffer and the converter's chunks many times over.
TEST(StreamedResult, LargeResultInEveryEncodingMatchesToo) {
  ScratchFolder scratch;
  for (const char* fixture : {"prolog.xml", "school-utf16le-bom.xml", "school-utf8.xml"}) {
    SCOPED_TRACE(fixture);
    const fs::path school = kXmlFixtures / fixture;
    // 20000 rows cycle kRows 5000 times; the two outputs use different file names in the scratch
    // folder, so neither overwrites the other.
    EXPECT_EQ(Streamed(school, 20000, scratch / "flujo.xml"),
              SavedAsTree(school, 20000, scratch / "arbol.xml"));
  }
}

// A writer destroyed without Commit must leave the earlier result untouched and no extra file in
// the folder.
TEST(StreamedResult, UncommittedWriterLeavesTheEarlierFileAndNoTemporary) {
  ScratchFolder scratch;
  const fs::path school = scratch.Write("centro.xml", "<Centro/>");
  // An existing result with known bytes, which only a committed writer may replace.
  const fs::path result = scratch.Write("ResultadoTarvoscentro.xml", "anterior");
  {
    const XmlDocumentFrame frame = XmlDocumentFrame::Read(school);
    XmlStreamWriter writer(frame, result, kFailure);
    writer.StartElement("Centro", {});
    const XmlElementShape shape("actividad", kNames);
    const std::string big(1000, 'x');
    const std::string_view values[] = {big, big, big};
    // 2000 elements with three 1000-byte values each, about 6 MB, so bytes must leave the writer's
    // buffer before it is destroyed uncommitted.
    for (int i = 0; i < 2000; ++i) writer.AppendElement(shape, values);  // past the buffer
  }
  EXPECT_EQ(ReadFileBytes(result), "anterior");
  // Exactly two entries, centro.xml and the result; any third entry would be a leftover temporary
  // file.
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 2);
}

// Bad names are rejected with RunError at the call that gives them, and a second top-level element
// is refused.
TEST(StreamedResult, NamesAreCheckedAndOneRootOnly) {
  ScratchFolder scratch;
  const XmlDocumentFrame frame = XmlDocumentFrame::Read(scratch.Write("c.xml", "<Centro/>"));
  XmlStreamWriter writer(frame, scratch / "r.xml", kFailure);
  // The name "1x" starts with a digit, "a b" holds a space, and "<no>" holds markup characters.
  EXPECT_THROW(writer.StartElement("1x", {}), RunError);
  const XmlAttribute bad[] = {{"a b", "v"}};
  EXPECT_THROW(writer.StartElement("Centro", bad), RunError);
  const std::string_view names[] = {"ok", "<no>"};
  EXPECT_THROW(XmlElementShape("actividad", names), RunError);
  // After the rejected calls the writer still accepts a valid root.
  writer.StartElement("Centro", {});
  writer.EndElement();
  // Centro is already closed, so this would be a second root.
  EXPECT_THROW(writer.StartElement("Otro", {}), RunError);
}

// ---------------------------------------------------------------- the frame

TEST(XmlFrame, RootAttributesReadAsTheTreeReadsThem) {
  ScratchFolder scratch;
  for (const char* fixture : {"internal-entities.xml", "school-utf16be-bom.xml", "prolog.xml"}) {
    // Entity-expanding, UTF-16 big-endian and Latin-1 school files: the frame must decode root
    // attributes exactly as the tree does.
    SCOPED_TRACE(fixture);
    XmlDocument doc;
    doc.Load(kXmlFixtures / fixture);
    const XmlDocumentFrame frame = XmlDocumentFrame::Read(kXmlFixtures / fixture);
    ASSERT_TRUE(frame.HasRoot());
    EXPECT_EQ(frame.RootName(), doc.DocumentElement().Name());
    for (const char* attribute : {"Codigo", "Nombre", "CursoEscolar", "Version", "Falta"}) {
      // Both lookups must end alike, with the same error or none, for present attributes and for
      // absent ones such as Falta.
      EXPECT_EQ(ErrorOf([&] { (void)frame.RootAttributeText(attribute); }),
                ErrorOf([&] { (void)doc.DocumentElement().AttributeText(attribute); }));
      // Values are compared only where the attribute exists; otherwise the error comparison above
      // is the whole check.
      if (doc.DocumentElement().HasAttribute(attribute)) {
        EXPECT_EQ(frame.RootAttributeText(attribute),
                  doc.DocumentElement().AttributeText(attribute));
      }
    }
  }
}

// Empty input, plain text, an unclosed root, text after the root and mismatched tags all leave the
// frame without a root rather than throwing; only a missing file throws.
TEST(XmlFrame, WhatDoesNotParseHasNoRootAndTheFileIsReadToItsEnd) {
  ScratchFolder scratch;
  const std::string cases[] = {"", "texto", "<Centro Codigo=\"1\">", "<Centro/>basura",
                               "<Centro Codigo=\"1\"><a></b></Centro>"};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_FALSE(XmlDocumentFrame::Read(scratch.Write("c.xml", bytes)).HasRoot());
  }
  // A prefixed root keeps its prefix in RootName.
  EXPECT_EQ(XmlDocumentFrame::Read(scratch.Write("c.xml", "<x:Centro xmlns:x=\"u\"/>")).RootName(),
            "x:Centro");
  EXPECT_THROW(XmlDocumentFrame::Read(scratch / "falta.xml"), RunError);
}

}  // namespace
}  // namespace tto
