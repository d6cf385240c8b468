/*
 * Tests for XmlDocument, XmlNode and XmlNodeList, covering loading, attribute access, path
 * selection, editing and saving. Most tests write input bytes into a ScratchFolder, load them with
 * XmlDocument::Load, and check the values that come back as program text or the exact bytes that
 * Save writes. A file that does not parse leaves an empty document and a Spanish explanation in
 * LoadProblem. A path that cannot be read, a bad name, an unsupported path or a structural mistake
 * throws, and the test compares the message through ErrorOf. Permission tests run their body
 * through PassesAsUnprivilegedUser, and one test wraps the OS environment to count the bytes a
 * load reads.
 */
#include "xml/XmlDocument.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "os/EnvWrapper.h"
#include "tests/support/ErrorText.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/Unprivileged.h"

namespace tto {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::ReadFileBytes;
using testing::ScratchFolder;

// Fixture files live in the xml subfolder of the directory given at build time by
// TTO_FIXTURES_DIR.
const fs::path kXmlFixtures = fs::path(TTO_FIXTURES_DIR) / "xml";

// The named attribute of every element of a list, in list order.
std::vector<std::string> Attributes(const XmlNodeList& list, std::string_view name) {
  // Each item goes through AttributeText, which throws when the attribute is missing, so an
  // element without it makes the whole call throw rather than being skipped.
  std::vector<std::string> values;
  for (std::size_t i = 0; i < list.Count(); ++i) values.push_back(list.Item(i).AttributeText(name));
  return values;
}

// ---------------------------------------------------------------- loading

class SchoolFileEncoding : public ::testing::TestWithParam<const char*> {};

// Runs once per fixture file. Every encoding must decode to the same program-text values, so one
// set of expectations serves all five files.
TEST_P(SchoolFileEncoding, LoadsWithAccentedNamesIntact) {
  XmlDocument doc;
  doc.Load(kXmlFixtures / GetParam());
  const XmlNode root = doc.DocumentElement();
  ASSERT_TRUE(root);
  // The literal is split because a hex escape keeps taking hex digits: written as one string, the
  // following 'a' would join the escape. The same split recurs wherever an escape is followed by a
  // hex letter.
  EXPECT_EQ(root.AttributeText("Nombre"),
            "IES Pe\xF1"
            "alver");
  // Three subject names come back in document order. The last one ends in the same 0x80 byte that
  // later tests write as a reference in ISO-8859-1 and as a raw byte in windows-1252.
  EXPECT_EQ(Attributes(doc.SelectNodes("/Centro/Materias/Materia"), "Nombre"),
            (std::vector<std::string>{"Matem\xE1ticas", "Educaci\xF3n F\xEDsica",
                                      "Econom\xED"
                                      "a \x80"}));
  const XmlNode teacher = doc.SelectSingleNode("/Centro/Profesores/Profesor");
  EXPECT_EQ(teacher.AttributeText("Apellido1"),
            "Pe\xF1"
            "alver");
  EXPECT_EQ(teacher.AttributeText("Apellido2"),
            "N\xFA\xF1"
            "ez");
}

// A changed document must save in the encoding its file declared, and reading the result back must
// give the same values.
TEST_P(SchoolFileEncoding, SavesInTheDeclaredEncodingAndReadsBackTheSame) {
  ScratchFolder scratch;
  XmlDocument doc;
  doc.Load(kXmlFixtures / GetParam());
  // The new value holds the 0x80 byte too, so the write path is exercised for a character that
  // some of the five encodings can only express as a reference.
  doc.SelectSingleNode("/Centro/Profesores/Profesor").SetAttribute("Nombre", "\xC1ngel \x80");
  doc.Save(scratch / "out.xml");

  const std::string original = ReadFileBytes(kXmlFixtures / GetParam());
  const std::string saved = ReadFileBytes(scratch / "out.xml");
  // UTF-16 stays UTF-16 with a byte-order mark (little-endian is what libxml2 writes);
  // 8-bit files keep their declaration as it was.
  const auto utf16 = [](const std::string& bytes) {
    // Either byte-order mark counts as UTF-16, because the saved byte order may differ from the
    // fixture's.
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  };
  // UTF-16 input gives UTF-16 output and 8-bit input gives 8-bit output. The byte order itself is
  // not compared.
  EXPECT_EQ(utf16(saved), utf16(original));
  if (!utf16(original)) {
    // For 8-bit files, the bytes up to the first '>' (the XML declaration) must match exactly,
    // encoding name included.
    EXPECT_EQ(saved.substr(0, saved.find('>')), original.substr(0, original.find('>')));
  }
  // Reloading proves that the saved file parses and that the untouched values and the changed one
  // survive the encoding round trip.
  XmlDocument again;
  again.Load(scratch / "out.xml");
  EXPECT_EQ(again.DocumentElement().AttributeText("Nombre"),
            "IES Pe\xF1"
            "alver");
  EXPECT_EQ(Attributes(again.SelectNodes("/Centro/Materias/Materia"), "Nombre"),
            (std::vector<std::string>{"Matem\xE1ticas", "Educaci\xF3n F\xEDsica",
                                      "Econom\xED"
                                      "a \x80"}));
  EXPECT_EQ(again.SelectSingleNode("/Centro/Profesores/Profesor").AttributeText("Nombre"),
            "\xC1ngel \x80");
}

// Five files times two parameterised tests gives ten test runs.
INSTANTIATE_TEST_SUITE_P(EveryEncoding, SchoolFileEncoding,
                         ::testing::Values("school-utf8.xml", "school-iso-8859-1.xml",
                                           "school-windows-1252.xml", "school-utf16le-bom.xml",
                                           "school-utf16be-bom.xml"));

// Save writes each character the declared encoding can hold as a raw byte, and every other
// character as a numeric reference.
TEST(XmlSave, WritesCharactersTheEncodingLacksAsReferences) {
  ScratchFolder scratch;
  XmlDocument doc;
  doc.Load(kXmlFixtures / "school-iso-8859-1.xml");
  doc.Save(scratch / "out.xml");
  const std::string saved = ReadFileBytes(scratch / "out.xml");
  // The declaration is written back exactly as loaded.
  EXPECT_TRUE(saved.starts_with("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
  EXPECT_NE(saved.find("Econom\xED"
                       "a &#8364;"),
            std::string::npos)
      << saved;                                                // Latin-1 has no euro
  EXPECT_NE(saved.find("Matem\xE1ticas"), std::string::npos);  // but has á

  // The same document object is reloaded; each Load replaces what was there before.
  doc.Load(kXmlFixtures / "school-windows-1252.xml");
  doc.Save(scratch / "out.xml");
  EXPECT_NE(ReadFileBytes(scratch / "out.xml")
                .find("Econom\xED"
                      "a \x80"),
            std::string::npos);
  // A character the file held as a reference, and its encoding lacks, stays a reference.
  doc.Load(scratch.Write("omega.xml",
                         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
                         "<Centro Nombre=\"&#937; \x80\">&#937;</Centro>\n"));
  doc.Save(scratch / "out.xml");
  // Exact equality also shows that nothing else changes, including the single trailing newline.
  EXPECT_EQ(ReadFileBytes(scratch / "out.xml"),
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
            "<Centro Nombre=\"&#937; \x80\">&#937;</Centro>\n");
}

// With no declaration the file is read as UTF-8. A two-byte sequence, a three-byte sequence and a
// numeric reference each become a single '?' because program text cannot hold them.
TEST(XmlLoad, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  ScratchFolder scratch;
  XmlDocument doc;
  doc.Load(scratch.Write("s.xml", "<Centro Nombre=\"\xCE\xA9mega \xE4\xB8\xAD &#x1F600;\"/>"));
  EXPECT_EQ(doc.DocumentElement().AttributeText("Nombre"), "?mega ? ?");
}

// Each case must load as an empty document, with no exception thrown.
TEST(XmlLoad, WhatDoesNotParseLeavesAnEmptyDocument) {
  const std::string cases[] = {
      "",                    // empty file
      "   \r\n",             // blanks only
      "\xEF\xBB\xBF",        // byte-order mark only
      "texto",               // not XML
      "<Centro>",            // unclosed
      "<Centro></centro>",   // mismatched case
      "<Centro/><Centro/>",  // two roots
      "<Centro/>basura",     // text after the root
      "<Centro Nombre=\"Pe\xF1"
      "alver\"/>",  // Latin-1 bytes, no declaration
      "<?xml version=\"1.0\" encoding=\"x-desconocida\"?><Centro/>",  // unknown encoding
      "<Centro a=\"1\" a=\"2\"/>",                                    // attribute twice
      "<Centro>&desconocida;</Centro>",                               // undeclared entity
      std::string("<Centro\0/>", 10),                                 // NUL byte
  };
  ScratchFolder scratch;
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    XmlDocument doc;
    // Loading a good file first shows that a failed load clears the earlier document instead of
    // keeping it.
    doc.Load(kXmlFixtures / "school-utf8.xml");  // a document before: the load replaces it
    doc.Load(scratch.Write("bad.xml", bytes));
    // An empty document answers every query with null or zero instead of throwing.
    EXPECT_FALSE(doc.DocumentElement());
    EXPECT_EQ(doc.SelectNodes("/Centro").Count(), 0u);
    EXPECT_EQ(doc.SelectNodes("/Centro/Materias/Materia").Count(), 0u);
    EXPECT_FALSE(doc.SelectSingleNode("/Centro"));
  }
}

// Why a file does not parse is said in Spanish, by the first fault the parser met (what it
// says after stumbling is about the stumble), with that fault's line once.
TEST(XmlLoad, WhyAFileDoesNotParseIsItsFirstFaultInSpanishWithOneLine) {
  struct Case {
    std::string bytes;
    std::string problem;  // program text
  };
  const Case cases[] = {
      {"<Centro>\n<Materias>\n<Materia Codigo=\"A\"/>\n",
       "el archivo termina sin cerrar el elemento Materias: parece cortado (línea 4)"_ansi},
      {"<Centro>\n<A>\n</B>\n</Centro>",
       "la etiqueta de cierre </B> no cierra el elemento abierto, A (línea 3)"_ansi},
      {"<Centro>\n<Materia Codigo=\"<A\"/>\n</Centro>",
       "el valor de un atributo tiene un '<' (escríbalo &lt;) (línea 2)"_ansi},
      {"<Centro a=\"1\" a=\"2\"/>",
       "el atributo a está dos veces en el mismo elemento (línea 1)"_ansi},
      {"<Centro a=1/>", "el valor de un atributo no empieza con comillas (línea 1)"_ansi},
      {"<Centro a/>", "el atributo a no tiene valor (línea 1)"_ansi},
      {"<Centro>\n\nJuan & Ana</Centro>",
       "tiene un '&' que no empieza ninguna entidad (escríbalo &amp;) (línea 3)"_ansi},
      {"<Centro><Materia Nombre=\"Pe\xF1"
       "alver\"/></Centro>",
       "su texto no está en la codificación que declara (sin declaración, UTF-8) (línea 1)"_ansi},
      {"<?xml version=\"1.0\" encoding=\"x-desconocida\"?><Centro/>",
       "declara una codificación desconocida, x-desconocida (línea 1)"_ansi},
      {"<Centro>&desconocida;</Centro>",
       "usa la entidad &desconocida; sin declararla (línea 1)"_ansi},
      {"texto", "no empieza por un elemento: no es un documento XML (línea 1)"_ansi},
      {"<Centro/>\nbasura", "hay algo más después del final del elemento raíz (línea 2)"_ansi},
  };
  ScratchFolder scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    XmlDocument doc;
    doc.Load(scratch.Write("roto.xml", c.bytes));
    EXPECT_FALSE(doc.DocumentElement());
    // Parse failures do not throw: the reason is read afterwards from LoadProblem.
    EXPECT_EQ(doc.LoadProblem(), c.problem);
  }
}

// A large file that is no document (a disk image, zeros a crash left) is refused from its
// first bytes: neither read through nor held in memory to say why.
TEST(XmlLoad, FileThatIsNoDocumentIsLetGoAtItsFirstFault) {
  // Wraps the OS environment so that every file it opens adds the bytes returned by Read and
  // ReadAt to one shared counter.
  struct CountingEnv : os::EnvWrapper {
    struct File : os::FileWrapper {
      File(std::unique_ptr<os::File> file, std::size_t& bytesRead)
          : FileWrapper(std::move(file)), bytesRead(bytesRead) {}
      std::size_t Read(std::span<std::uint8_t> out) override {
        const std::size_t got = FileWrapper::Read(out);
        bytesRead += got;
        return got;
      }
      std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        const std::size_t got = FileWrapper::ReadAt(offset, out);
        bytesRead += got;
        return got;
      }
      // This refers to the counter in the enclosing CountingEnv, so a File must not outlive that
      // environment.
      std::size_t& bytesRead;
    };
    std::unique_ptr<os::File> Open(const fs::path& path, os::OpenFor how) override {
      return std::make_unique<File>(EnvWrapper::Open(path, how), bytesRead);
    }
    std::size_t bytesRead = 0;
  };
  // 64 << 20 is 64 MiB, that is 67,108,864 bytes.
  constexpr std::uintmax_t kSize = 64u << 20;
  struct Case {
    const char* name;
    std::string start;  // then zeros up to kSize
    const char* problem;
  };
  const Case cases[] = {
      {"zeros", "", "(l\xEDnea 1)"},
      {"a good start, then zeros", "<?xml version=\"1.0\"?>\n<Centro>\n", "(l\xEDnea 3)"},
  };
  ScratchFolder scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = scratch.Write("grande.xml", c.start);
    // resize_file extends the file with zero bytes up to kSize.
    fs::resize_file(file, kSize);
    CountingEnv counting;
    // scoped is declared after counting, so it is destroyed first while counting still exists.
    os::ScopedEnv scoped(counting);
    XmlDocument doc;
    doc.Load(file);
    EXPECT_FALSE(doc.DocumentElement());
    EXPECT_NE(doc.LoadProblem().find(c.problem), std::string::npos) << doc.LoadProblem();
    // Fewer than 1 MiB (1 << 20 bytes) may be read from the 64 MiB file, which is under one
    // sixty-fourth of it.
    EXPECT_LT(counting.bytesRead, 1u << 20);
  }
}

// Unlike a parse failure, a path that cannot be read at all makes Load throw, and the message
// names both the path and the reason.
TEST(XmlLoad, PathThatCannotBeReadIsAnErrorNamingIt) {
  ScratchFolder scratch;
  fs::create_directory(scratch / "carpeta.xml");
  // mode 0600 makes a named pipe. ASSERT ends the test if it cannot be created, since the pipe
  // case below depends on it.
  ASSERT_EQ(mkfifo((scratch / "tuberia.xml").c_str(), 0600), 0);
  struct Case {
    fs::path path;
    const char* reason;
  };
  // A path whose parent folders are missing gives the same reason as a missing file.
  const Case cases[] = {
      {scratch / "falta.xml", "no existe"},
      {scratch / "no" / "hay" / "carpeta.xml", "no existe"},
      {scratch / "carpeta.xml", "es una carpeta"},
      {scratch / "tuberia.xml", "no es un archivo"},  // and does not hang waiting for a writer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    XmlDocument doc;
    EXPECT_EQ(ErrorOf([&] { doc.Load(c.path); }),
              "No se puede leer el archivo XML '" + c.path.string() + "': " + c.reason);
  }
}

TEST(XmlLoad, FileWithoutReadPermissionIsAnErrorNamingIt) {
  // The body runs as an unprivileged user because a privileged one could read the file whatever
  // its mode.
  EXPECT_TRUE(testing::PassesAsUnprivilegedUser([] {
    ScratchFolder scratch;
    const fs::path file = scratch.Write("cerrado.xml", "<Centro/>");
    // perms::none removes every permission bit, so even the owner cannot open the file.
    fs::permissions(file, fs::perms::none);
    XmlDocument doc;
    EXPECT_EQ(ErrorOf([&] { doc.Load(file); }),
              "No se puede leer el archivo XML '" + file.string() + "': permiso denegado");
  }));
}

// ---------------------------------------------------------------- attributes

constexpr const char* kTeachers =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Centro Codigo=\" C1 \">\n"
    "  <Profesores>\n"
    "    <Profesor Codigo=\"\tP1\r\n\" Apellido1=\"Garc\xC3\xAD"
    "a\" Apellido2=\"\"/>\n"
    "    <Profesor Codigo=\"P2\" Apellido1=\"L\xC3\xB3pez\"/>\n"
    "  </Profesores>\n"
    "</Centro>\n";

// kTeachers gives the root a Codigo with surrounding spaces. The first teacher's Codigo holds a
// tab and CR LF, and its Apellido2 is empty; the second teacher has no Apellido2 at all.
TEST(XmlAttributes, AttributeTextIsTrimmedProgramText) {
  ScratchFolder scratch;
  XmlDocument doc;
  doc.Load(scratch.Write("t.xml", kTeachers));
  const XmlNodeList teachers = doc.SelectNodes("/Centro/Profesores/Profesor");
  // Leading and trailing spaces are trimmed: " C1 " reads as "C1".
  EXPECT_EQ(doc.DocumentElement().AttributeText("Codigo"), "C1");
  EXPECT_EQ(teachers.Item(0).AttributeText("Codigo"), "P1");  // tab, CR, LF normalised and trimmed
  // The UTF-8 pair in the file comes back as a single byte of program text.
  EXPECT_EQ(teachers.Item(0).AttributeText("Apellido1"),
            "Garc\xED"
            "a");
  EXPECT_EQ(teachers.Item(0).AttributeText("Apellido2"), "");  // present but empty
  EXPECT_TRUE(teachers.Item(0).HasAttribute("Apellido2"));
  EXPECT_FALSE(teachers.Item(1).HasAttribute("Apellido2"));
  EXPECT_FALSE(teachers.Item(1).HasAttribute("codigo"));  // names match case included
}

TEST(XmlAttributes, MissingAttributeNamesElementAttributeAndLine) {
  ScratchFolder scratch;
  XmlDocument doc;
  doc.Load(scratch.Write("t.xml", kTeachers));
  const XmlNodeList teachers = doc.SelectNodes("/Centro/Profesores/Profesor");
  // Reading a missing attribute throws, whereas HasAttribute only reports false.
  EXPECT_EQ(ErrorOf([&] { teachers.Item(1).AttributeText("Apellido2"); }),
            "Falta el atributo 'Apellido2' en el elemento 'Profesor' (l\xEDnea 6)");
  // The lookup is case-sensitive, so "codigo" is missing even though Codigo exists.
  EXPECT_EQ(ErrorOf([&] { teachers.Item(1).AttributeText("codigo"); }),
            "Falta el atributo 'codigo' en el elemento 'Profesor' (l\xEDnea 6)");
  EXPECT_EQ(ErrorOf([&] { doc.DocumentElement().AttributeText("Version"); }),
            "Falta el atributo 'Version' en el elemento 'Centro' (l\xEDnea 2)");
  // A created element has no line in any file.
  EXPECT_EQ(ErrorOf([&] { doc.CreateElement("horario").AttributeText("dia"); }),
            "Falta el atributo 'dia' en el elemento 'horario'");
  // Reading from no element at all (an empty document's root) is an error too, not a crash.
  XmlDocument empty;
  // Only checks that something is thrown; ErrorOf gives "(no error)" when the call returns
  // normally.
  EXPECT_NE(ErrorOf([&] { empty.DocumentElement().AttributeText("Nombre"); }), "(no error)");
}

// The line numbers must survive values above 65535, the largest a 16-bit count can hold.
TEST(XmlAttributes, LineNumbersBeyond65535AreKept) {
  std::string text = "<Centro>\n<Aulas>\n";
  for (int i = 0; i < 70000; ++i) text += "<Aula Codigo=\"A\"/>\n";
  text += "<Aula/>\n</Aulas>\n</Centro>\n";
  ScratchFolder scratch;
  XmlDocument doc;
  doc.Load(scratch.Write("big.xml", text));
  const XmlNodeList rooms = doc.SelectNodes("/Centro/Aulas/Aula");
  ASSERT_EQ(rooms.Count(), 70001u);
  EXPECT_EQ(ErrorOf([&] { rooms.Item(70000).AttributeText("Codigo"); }),
            "Falta el atributo 'Codigo' en el elemento 'Aula' (l\xEDnea 70003)");
}

// Setting an existing attribute replaces its value in its original position, not at the end.
TEST(XmlAttributes, SetAttributeKeepsTheOrderOfFirstSetting) {
  XmlDocument doc;
  XmlNode element = doc.CreateElement("Centro");
  element.SetAttribute("Codigo", "C1");
  element.SetAttribute("Nombre", "uno");
  element.SetAttribute("CursoEscolar", "2024");
  element.SetAttribute("Nombre", "dos");  // replaced in its place
  doc.AppendChild(element);
  ScratchFolder scratch;
  doc.Save(scratch / "out.xml");
  // A document built from scratch saves with a UTF-8 declaration, and a single empty element stays
  // on one line.
  EXPECT_EQ(ReadFileBytes(scratch / "out.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Centro Codigo=\"C1\" Nombre=\"dos\" CursoEscolar=\"2024\"/>\n");
}

// Each value is written as attribute v0 to v4, saved, reloaded and compared.
TEST(XmlAttributes, ValuesRoundTripWhateverTheyHold) {
  const std::string values[] = {
      "a & b < c > d \" e ' f",  // markup characters
      "&amp; &lt; &#65;",        // text that looks like references stays text
      "Pe\xF1"
      "alver \x80 \x93x\x94",  // Windows-1252 letters and signs
      "  con blancos  ",       // AttributeText trims what SetAttribute kept
      "",
  };
  ScratchFolder scratch;
  XmlDocument doc;
  XmlNode root = doc.CreateElement("Centro");
  doc.AppendChild(root);
  for (std::size_t i = 0; i < std::size(values); ++i) {
    root.SetAttribute("v" + std::to_string(i), values[i]);
  }
  doc.Save(scratch / "out.xml");
  XmlDocument again;
  again.Load(scratch / "out.xml");
  for (std::size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(values[i]);
    // The expectation passes through TrimAttributeText, so the padded value comes back without its
    // blanks and the empty one stays empty.
    EXPECT_EQ(again.DocumentElement().AttributeText("v" + std::to_string(i)),
              TrimAttributeText(values[i]));
  }
}

TEST(XmlAttributes, ControlCharactersXmlCannotHoldBecomeQuestionMarks) {
  ScratchFolder scratch;
  XmlDocument doc;
  XmlNode root = doc.CreateElement("Centro");
  doc.AppendChild(root);
  // The explicit length 7 keeps the embedded NUL, which would otherwise end the literal. The
  // splits stop each hex escape from taking the following letter.
  root.SetAttribute("Nombre", std::string("a\x01"
                                          "b\x1F"
                                          "c\0d",
                                          7));
  doc.Save(scratch / "out.xml");
  XmlDocument again;
  again.Load(scratch / "out.xml");  // still well-formed
  // Each of the three control characters becomes one '?', and the saved file stays parseable.
  EXPECT_EQ(again.DocumentElement().AttributeText("Nombre"), "a?b?c?d");
}

TEST(XmlAttributes, InvalidNamesAreRefused) {
  XmlDocument doc;
  XmlNode element = doc.CreateElement("Centro");
  // An empty name, a name starting with a digit and a name containing a space are each refused
  // with RunError before anything changes.
  EXPECT_THROW(element.SetAttribute("", "x"), RunError);
  EXPECT_THROW(element.SetAttribute("1a", "x"), RunError);
  EXPECT_THROW(element.SetAttribute("a b", "x"), RunError);
  // Element names follow the same rule: markup characters and an empty name throw.
  EXPECT_THROW(doc.CreateElement("<Centro>"), RunError);
  EXPECT_THROW(doc.CreateElement(""), RunError);
}

// ---------------------------------------------------------------- selection

constexpr const char* kRooms =
    "<Centro>\n"
    "  <Aulas><Aula Codigo=\"A1\"/><Aula Codigo=\"A2\"><Aula Codigo=\"dentro\"/></Aula></Aulas>\n"
    "  <Otros><Aula Codigo=\"fuera\"/></Otros>\n"
    "  <Aulas><aula Codigo=\"minuscula\"/><Aula Codigo=\"A3\"/></Aulas>\n"
    "  <x:Aulas xmlns:x=\"urn:x\"><Aula Codigo=\"prefijo\"/></x:Aulas>\n"
    "</Centro>\n";

// kRooms nests an Aula inside A2 and puts another under Otros. Its second Aulas holds a lowercase
// aula, and a prefixed x:Aulas holds one more room.
TEST(XmlSelect, AbsolutePathsGiveExactMatchesInDocumentOrderFromAnyNode) {
  ScratchFolder scratch;
  XmlDocument doc;
  doc.Load(scratch.Write("rooms.xml", kRooms));
  struct Case {
    const char* path;
    std::vector<std::string> codes;
  };
  // Only direct children match at each step, so "dentro" needs its own four-step path. Only exact,
  // case-sensitive names match.
  const Case cases[] = {
      {"/Centro/Aulas/Aula", {"A1", "A2", "A3"}},  // across both Aulas, in order
      {"/Centro/Aulas/Aula/Aula", {"dentro"}},
      {"/Centro/Aulas/aula", {"minuscula"}},  // case matters
      {"/Centro/Otros/Aula", {"fuera"}},
      {"/Centro/x:Aulas/Aula", {"prefijo"}},  // names as written, prefix included
      {"/centro/Aulas/Aula", {}},
      {"/Centro/Aula", {}},
      {"/Aulas/Aula", {}},
      {"/Centro/Profesores/Profesor", {}},
  };
  XmlNode created = doc.CreateElement("suelto");
  // The askers include an unattached element: an absolute path searches from the document whatever
  // node asks.
  const XmlNode askers[] = {doc.DocumentNode(), doc.DocumentElement(),
                            doc.SelectSingleNode("/Centro/Aulas/Aula/Aula"), created};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Attributes(doc.SelectNodes(c.path), "Codigo"), c.codes);
    for (const XmlNode& asker : askers) {
      EXPECT_EQ(Attributes(asker.SelectNodes(c.path), "Codigo"), c.codes);
    }
    const XmlNode first = doc.SelectSingleNode(c.path);
    // SelectSingleNode is null exactly when SelectNodes finds nothing; otherwise it is the first
    // match in document order.
    EXPECT_EQ(first.IsNull(), c.codes.empty());
    if (first) {
      EXPECT_EQ(first.AttributeText("Codigo"), c.codes.front());
    }
  }
}

TEST(XmlSelect, RelativePathsStartAtTheNode) {
  ScratchFolder scratch;
  XmlDocument doc;
  doc.Load(scratch.Write("rooms.xml", kRooms));
  // Item 1 is the second Aulas, holding the lowercase aula and A3, so a relative "Aula" finds only
  // A3.
  const XmlNode secondGroup = doc.SelectNodes("/Centro/Aulas").Item(1);
  EXPECT_EQ(Attributes(secondGroup.SelectNodes("Aula"), "Codigo"), std::vector<std::string>{"A3"});
  // From the root, "Aulas/Aula" covers both groups but stops at direct children, so "dentro" is
  // not included.
  EXPECT_EQ(Attributes(doc.DocumentElement().SelectNodes("Aulas/Aula"), "Codigo"),
            (std::vector<std::string>{"A1", "A2", "A3"}));
}

TEST(XmlSelect, PathsBeyondPlainNamesAreRefused) {
  XmlDocument doc;
  // Descendant, wildcard, index, attribute, trailing-slash, parent and union forms are all
  // refused. This happens even on an empty document, so the path is rejected before any search.
  for (const char* path : {"//Aula", "/Centro/*", "/Centro/Aula[1]", "/Centro/@Codigo", "/Centro/",
                           "/Centro//Aula", "/Centro/../Centro", "/Centro | /Otro"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ErrorOf([&] { doc.SelectNodes(path); }),
              std::string("Ruta XML no admitida: '") + path + "'");
  }
}

TEST(XmlSelect, ListItemsOutOfRangeAreNull) {
  XmlDocument doc;
  const XmlNodeList none = doc.SelectNodes("/Centro");
  EXPECT_EQ(none.Count(), 0u);
  // An index at or past Count gives a null node rather than throwing.
  EXPECT_TRUE(none.Item(0).IsNull());
}

TEST(XmlNodes, ParentsLeadUpToTheDocument) {
  ScratchFolder scratch;
  XmlDocument doc;
  doc.Load(scratch.Write("rooms.xml", kRooms));
  const XmlNode inner = doc.SelectSingleNode("/Centro/Aulas/Aula/Aula");
  EXPECT_EQ(inner.ParentNode().AttributeText("Codigo"), "A2");
  // Three steps up from "dentro" go through A2 and Aulas and reach the root.
  EXPECT_EQ(inner.ParentNode().ParentNode().ParentNode(), doc.DocumentElement());
  EXPECT_EQ(doc.DocumentElement().ParentNode(), doc.DocumentNode());
  // The document node is the root's parent and has no parent itself. An element not yet attached
  // also has no parent.
  EXPECT_EQ(doc.DocumentNode().Name(), "#document");
  EXPECT_TRUE(doc.DocumentNode().ParentNode().IsNull());
  EXPECT_TRUE(doc.CreateElement("x").ParentNode().IsNull());
}

// ---------------------------------------------------------------- changing and saving

TEST(XmlChange, NewRootReplacesTheOldOneAndChildrenFollowInOrder) {
  // prolog.xml has comments and processing instructions around its root. Replacing the root must
  // keep them and write the new tree indented.
  ScratchFolder scratch;
  XmlDocument doc;
  doc.Load(kXmlFixtures / "prolog.xml");
  const XmlNode old = doc.SelectSingleNode("/Centro");
  const std::string name = old.AttributeText("Nombre");
  // Removing the root leaves the prolog, so the document has no element until a new root is
  // appended.
  doc.RemoveChild(old);
  EXPECT_FALSE(doc.DocumentElement());
  EXPECT_FALSE(doc.SelectSingleNode("/Centro"));

  XmlNode root = doc.CreateElement("Centro");
  root.SetAttribute("Codigo", "C1");
  root.SetAttribute("Nombre", name);
  doc.AppendChild(root);
  // CreateNode with XmlNodeType::Element builds the same kind of node as CreateElement.
  XmlNode horario = doc.CreateNode(XmlNodeType::Element, "horario");
  root.AppendChild(horario);
  for (const char* day : {"L", "M", "X"}) {
    XmlNode activity = doc.CreateElement("actividad");
    activity.SetAttribute("dia", day);
    horario.AppendChild(activity);
  }
  EXPECT_EQ(doc.SelectSingleNode("/Centro"), root);
  EXPECT_EQ(doc.DocumentElement(), root);
  EXPECT_EQ(doc.SelectNodes("/Centro/Aulas/Aula").Count(), 0u);  // the old content is gone
  EXPECT_EQ(Attributes(doc.SelectNodes("/Centro/horario/actividad"), "dia"),
            (std::vector<std::string>{"L", "M", "X"}));

  // The new elements are written two spaces per level with one element per line, and the childless
  // actividad elements are self-closed.
  doc.Save(scratch / "ResultadoTarvosprolog.xml");
  // The prolog as loaded; the epilog stays before the new root, which is the last child.
  EXPECT_EQ(ReadFileBytes(scratch / "ResultadoTarvosprolog.xml"),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n"
            "<!-- Exportado por Ordalis -->\n"
            "<?xml-stylesheet type=\"text/xsl\" href=\"centro.xsl\"?>\n"
            "<!-- Segundo comentario: a\xF1o 2024 -->\n"
            "<?ordalis version=\"5.2\"?>\n"
            "<!-- Fin del archivo -->\n"
            "<?ordalis-fin firma=\"abc\"?>\n"
            "<Centro Codigo=\"C1\" Nombre=\"IES Pe\xF1"
            "alver\">\n"
            "  <horario>\n"
            "    <actividad dia=\"L\"/>\n"
            "    <actividad dia=\"M\"/>\n"
            "    <actividad dia=\"X\"/>\n"
            "  </horario>\n"
            "</Centro>\n");
}

// With no edits, Save reproduces the loaded file byte for byte.
TEST(XmlChange, UnchangedDocumentSavesAsLoaded) {
  ScratchFolder scratch;
  XmlDocument doc;
  doc.Load(kXmlFixtures / "prolog.xml");
  doc.Save(scratch / "copy.xml");
  EXPECT_EQ(ReadFileBytes(scratch / "copy.xml"), ReadFileBytes(kXmlFixtures / "prolog.xml"));
}

TEST(XmlChange, DeclarationIsWrittenOnlyAsTheFileHadIt) {
  struct Case {
    std::string loaded;
    std::string saved;
  };
  // No encoding is added to a declaration that lacked one. A line break is written after the
  // declaration and after the root.
  const Case cases[] = {
      // No declaration: none written, UTF-8 text as it is.
      {"<Centro Nombre=\"Pe\xC3\xB1"
       "alver\"/>",
       "<Centro Nombre=\"Pe\xC3\xB1"
       "alver\"/>\n"},
      // A declaration without encoding stays without one; accents stay plain UTF-8.
      {"<?xml version=\"1.0\"?>\n<Centro Nombre=\"Pe\xC3\xB1"
       "alver\"/>",
       "<?xml version=\"1.0\"?>\n<Centro Nombre=\"Pe\xC3\xB1"
       "alver\"/>\n"},
      {"<?xml version=\"1.0\" standalone=\"no\"?><Centro>\xC3\xB1</Centro>",
       "<?xml version=\"1.0\" standalone=\"no\"?>\n<Centro>\xC3\xB1</Centro>\n"},
      // A byte-order mark without declaration: UTF-8 without either.
      {"\xEF\xBB\xBF<Centro/>", "<Centro/>\n"},
      // A leading processing instruction is no declaration.
      {"<?xml-stylesheet href=\"a.xsl\"?><Centro/>",
       "<?xml-stylesheet href=\"a.xsl\"?>\n<Centro/>\n"},
  };
  ScratchFolder scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loaded);
    XmlDocument doc;
    doc.Load(scratch.Write("in.xml", c.loaded));
    doc.Save(scratch / "out.xml");
    EXPECT_EQ(ReadFileBytes(scratch / "out.xml"), c.saved);
  }
}

// Each refused change throws RunError and leaves the tree as it was; the selections at the end
// show all the earlier content still in place.
TEST(XmlChange, StructuralMistakesAreErrorsNotCorruption) {
  ScratchFolder scratch;
  XmlDocument doc;
  doc.Load(scratch.Write("rooms.xml", kRooms));
  XmlNode root = doc.DocumentElement();
  XmlNode group = doc.SelectSingleNode("/Centro/Aulas");
  XmlNode room = doc.SelectSingleNode("/Centro/Aulas/Aula");

  // The document already has a root, so a second one is refused.
  EXPECT_THROW(doc.AppendChild(doc.CreateElement("Centro")), RunError);  // a second root
  // group is room's parent, so this would make the tree a cycle.
  EXPECT_THROW(room.AppendChild(group), RunError);                       // into its own child
  EXPECT_THROW(room.AppendChild(room), RunError);                        // into itself
  // room is a grandchild of root, not a direct child.
  EXPECT_THROW(root.RemoveChild(room), RunError);                        // not its child
  EXPECT_THROW(root.AppendChild(XmlNode()), RunError);
  XmlDocument other;
  EXPECT_THROW(root.AppendChild(other.CreateElement("ajeno")), RunError);  // another document

  // Appending an attached element moves it.
  XmlNode others = doc.SelectSingleNode("/Centro/Otros");
  // The room moves to the end of Otros: Otros now lists "fuera" then A1, and A1 is gone from the
  // first Aulas.
  others.AppendChild(room);
  EXPECT_EQ(Attributes(doc.SelectNodes("/Centro/Otros/Aula"), "Codigo"),
            (std::vector<std::string>{"fuera", "A1"}));
  EXPECT_EQ(Attributes(doc.SelectNodes("/Centro/Aulas/Aula"), "Codigo"),
            (std::vector<std::string>{"A2", "A3"}));
}

// This builds an unattached element holding a created child and a removed teacher, then removes
// the root. Any of these left unowned would leak.
TEST(XmlChange, RemovedAndUnattachedNodesAreFreedWithTheDocument) {
  // Under LeakSanitizer a leak here fails the run; the assertions hold in every build.
  ScratchFolder scratch;
  XmlDocument doc;
  doc.Load(kXmlFixtures / "school-utf8.xml");
  const std::size_t teachers = doc.SelectNodes("/Centro/Profesores/Profesor").Count();
  ASSERT_GT(teachers, 0u);
  XmlNode lost = doc.CreateElement("nunca");
  lost.SetAttribute("a", "b");
  lost.AppendChild(doc.CreateElement("hijo"));
  XmlNode teacher = doc.SelectSingleNode("/Centro/Profesores/Profesor");
  teacher.ParentNode().RemoveChild(teacher);
  lost.AppendChild(teacher);  // a removed node put into an unattached one
  doc.RemoveChild(doc.DocumentElement());
  EXPECT_TRUE(doc.DocumentElement().IsNull());

  // The reload must start from the file, so the teacher count matches the first load.
  doc.Load(kXmlFixtures / "school-utf8.xml");  // a second load frees the first document
  EXPECT_EQ(doc.SelectNodes("/Centro/Profesores/Profesor").Count(), teachers)
      << "the second load starts from the file, not from the changed first document";
  doc.RemoveChild(doc.DocumentElement());
  // A created element is not attached, so the document still has no root.
  doc.CreateElement("tambien");
  EXPECT_TRUE(doc.DocumentElement().IsNull());
}

TEST(XmlChange, NewDocumentSavesAsUtf8) {
  ScratchFolder scratch;
  XmlDocument doc;
  XmlNode root = doc.CreateElement("Centro");
  // The value is program text, and saving to UTF-8 turns its single accented byte into a two-byte
  // sequence.
  root.SetAttribute("Nombre",
                    "Pe\xF1"
                    "alver");
  doc.AppendChild(root);
  doc.Save(scratch / "new.xml");
  EXPECT_EQ(ReadFileBytes(scratch / "new.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Centro Nombre=\"Pe\xC3\xB1"
            "alver\"/>\n");
}

TEST(XmlSave, FailureLeavesTheExistingFileAndNamesThePath) {
  ScratchFolder scratch;
  XmlDocument doc;
  doc.Load(kXmlFixtures / "school-utf8.xml");
  fs::create_directory(scratch / "carpeta.xml");
  // A target that is a folder and a target whose parent folder is missing each give a reason in
  // the message.
  const std::pair<fs::path, const char*> targets[] = {{scratch / "carpeta.xml", "es una carpeta"},
                                                      {scratch / "falta" / "out.xml", "no existe"}};
  for (const auto& [target, reason] : targets) {
    SCOPED_TRACE(target);
    EXPECT_EQ(ErrorOf([&] { doc.Save(target); }),
              "No se puede guardar el archivo XML '" + target.string() + "': " + reason);
  }
  // Afterwards the scratch folder holds only carpeta.xml: no partial file and no new folder are
  // left behind.
  EXPECT_TRUE(fs::is_directory(scratch / "carpeta.xml"));
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
}

TEST(XmlSave, ReadOnlyFolderOrFileIsNotWritten) {
  // The unprivileged child may not read the checkout (a clone in a folder of mode 0700),
  // and saving a loaded document reads its file again: the child loads a copy of its own.
  const std::string school = ReadFileBytes(kXmlFixtures / "school-utf8.xml");
  // A lambda returning normally but failing an EXPECT inside still counts against
  // PassesAsUnprivilegedUser, which is why the outer EXPECT_TRUE checks its result.
  EXPECT_TRUE(testing::PassesAsUnprivilegedUser([&] {
    ScratchFolder files;
    XmlDocument doc;
    doc.Load(files.Write("centro.xml", school));
    ScratchFolder scratch;
    const fs::path earlier = scratch.Write("ResultadoTarvos.xml", "anterior");
    // The folder keeps read and search permission but loses write permission, while the file's own
    // mode is unchanged. The save must still be refused.
    fs::permissions(scratch.path(), fs::perms::owner_read | fs::perms::owner_exec);
    // The save's own refusal, not a failure to read the loaded file again.
    EXPECT_EQ(ErrorOf([&] { doc.Save(earlier); }),
              "No se puede guardar el archivo XML '" + earlier.string() + "': permiso denegado");
    // Write permission is restored because, without it, the entries in the folder could not be
    // deleted afterwards.
    fs::permissions(scratch.path(), fs::perms::owner_all);
    EXPECT_EQ(ReadFileBytes(earlier), "anterior");
  }));
}

TEST(XmlSave, ReplacesAnEarlierResult) {
  ScratchFolder scratch;
  const fs::path target = scratch.Write("ResultadoTarvos.xml", "anterior");
  XmlDocument doc;
  doc.Load(kXmlFixtures / "school-utf8.xml");
  // Save overwrites an existing file completely, and the directory count shows no other file is
  // left next to it.
  doc.Save(target);
  EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(kXmlFixtures / "school-utf8.xml"));
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace tto
