/*
 * Checks the profile-file writers WriteIniInteger and WriteIniString against the rules the Windows
 * profile functions follow. Each table case starts from an optional file, writes one key and
 * compares the exact bytes, covering line endings, case and blanks in names, where a new key or
 * section goes, and the file's own encoding. The remaining tests cover writing through a link,
 * errors that name the file, read-only files and folders, and a fault-injecting environment that
 * fails each write, sync and rename in turn. Every outcome must be the old file or the new one,
 * with no leftover temporary file.
 */
#include "winrules/IniFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstring>

#include <filesystem>
#include <optional>
#include <string>

#include "base/RunError.h"
#include "os/Env.h"
#include "tests/support/FaultEnv.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/Unprivileged.h"

namespace tto {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::ScratchFolder;

// One table row: name becomes the test's name through the generator at the instantiation, so it
// may hold only letters, digits and underscores, as gtest requires of parameter names.
struct IniCase {
  const char* name;
  std::optional<std::string> before;  // nothing: no file yet
  std::string after;                  // after writing Transformadores / Transformado = 1
};

// Parameterized fixture with no state of its own; each test body makes its own ScratchFolder, so
// the cases never see one another's files.
class IniWrite : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniWrite, ChangesOnlyTheOneValue) {
  ScratchFolder scratch;
  const fs::path file = scratch / "Velmora.ini";
  // A case without contents leaves the file absent, so NewFileUsesCrlf exercises creation while
  // EmptyFile exercises an existing zero-byte file; both expect the same bytes.
  if (GetParam().before) scratch.Write("Velmora.ini", *GetParam().before);
  // Every case writes the same section, key and value 1, so the expected texts differ only through
  // the starting file.
  WriteIniInteger(file, "Transformadores", "Transformado", 1);
  // Exact byte comparison: a changed line ending, a lost blank, a dropped comment or an extra
  // newline all fail the case.
  EXPECT_EQ(ReadFileBytes(file), GetParam().after);
  // Nothing else is left in the folder (no temporary file).
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
}

// The lambda names each test after its case, giving for example
// WindowsRules/IniWrite.ChangesOnlyTheOneValue/ValueReplacedInPlace in the output and in
// --gtest_filter.
INSTANTIATE_TEST_SUITE_P(
    WindowsRules, IniWrite,
    ::testing::Values(
        IniCase{"NewFileUsesCrlf", std::nullopt, "[Transformadores]\r\nTransformado=1\r\n"},
        IniCase{"EmptyFile", "", "[Transformadores]\r\nTransformado=1\r\n"},
        IniCase{"ValueReplacedInPlace",
                "[Velmora]\r\nRuta=C:\\ZTEMP\r\n[Transformadores]\r\nTransformado=0\r\nOtro=5\r\n",
                "[Velmora]\r\nRuta=C:\\ZTEMP\r\n[Transformadores]\r\nTransformado=1\r\nOtro=5\r\n"},
        IniCase{"SectionAndKeyIgnoreCase", "[TRANSFORMADORES]\r\ntransformado=-1\r\n",
                "[TRANSFORMADORES]\r\ntransformado=1\r\n"},
        IniCase{"BlanksAroundNamesAndEquals", "  [ Transformadores ]  \n\tTransformado  =  0\n",
                "  [ Transformadores ]  \n\tTransformado  =  1\n"},
        IniCase{"LfFileStaysLf", "[A]\nx=1\n", "[A]\nx=1\n\n[Transformadores]\nTransformado=1\n"},
        IniCase{"KeyAppendedAfterTheSectionsLastKey",
                "[A]\r\nx=1\r\n[Transformadores]\r\nOtro=2\r\n\r\n\r\n[B]\r\ny=3\r\n",
                "[A]\r\nx=1\r\n[Transformadores]\r\nOtro=2\r\nTransformado=1\r\n\r\n\r\n[B]\r\ny="
                "3\r\n"},
        IniCase{"KeyAppendedToEmptySection", "[Transformadores]\r\n\r\n[B]\r\n",
                "[Transformadores]\r\nTransformado=1\r\n\r\n[B]\r\n"},
        IniCase{"SectionAppendedAfterABlankLine", "[A]\r\nx=1\r\n",
                "[A]\r\nx=1\r\n\r\n[Transformadores]\r\nTransformado=1\r\n"},
        IniCase{"NoSecondBlankLineBeforeANewSection", "[A]\r\nx=1\r\n\r\n",
                "[A]\r\nx=1\r\n\r\n[Transformadores]\r\nTransformado=1\r\n"},
        IniCase{"NoFinalNewlineSectionMissing", "[A]\r\nx=1",
                "[A]\r\nx=1\r\n\r\n[Transformadores]\r\nTransformado=1\r\n"},
        IniCase{"NoFinalNewlineKeyMissing", "[Transformadores]\nOtro=2",
                "[Transformadores]\nOtro=2\nTransformado=1\n"},
        IniCase{"NoFinalNewlineKeyPresent", "[Transformadores]\r\nTransformado=0",
                "[Transformadores]\r\nTransformado=1"},
        IniCase{"HeaderOnlyWithoutNewline", "[Transformadores]",
                "[Transformadores]\r\nTransformado=1\r\n"},
        // A last line ended by a lone CR gets only the LF it lacks: a second CR would
        // join the line's text and rename its section or change its value.
        IniCase{"LoneCrEndsTheSectionLine", "[Transformadores]\r",
                "[Transformadores]\r\nTransformado=1\r\n"},
        IniCase{"LoneCrEndsTheSectionsLastKey", "[Transformadores]\nOtro=2\r",
                "[Transformadores]\nOtro=2\r\nTransformado=1\n"},
        IniCase{"LoneCrEndsTheFileSectionMissing", "[A]\r\nx=1\r",
                "[A]\r\nx=1\r\n\r\n[Transformadores]\r\nTransformado=1\r\n"},
        IniCase{"SameKeyInAnotherSectionUntouched", "[Otra]\r\nTransformado=5\r\n",
                "[Otra]\r\nTransformado=5\r\n\r\n[Transformadores]\r\nTransformado=1\r\n"},
        IniCase{"KeyBeforeAnySectionUntouched", "Transformado=5\r\n[Transformadores]\r\n",
                "Transformado=5\r\n[Transformadores]\r\nTransformado=1\r\n"},
        IniCase{"FirstOfTwoSectionsWins",
                "[Transformadores]\r\na=1\r\n[Transformadores]\r\nTransformado=0\r\n",
                "[Transformadores]\r\na=1\r\nTransformado=1\r\n[Transformadores]\r\nTransformado="
                "0\r\n"},
        IniCase{"LongerKeyIsAnotherKey", "[Transformadores]\r\nTransformados=3\r\n",
                "[Transformadores]\r\nTransformados=3\r\nTransformado=1\r\n"},
        IniCase{"EmptyValueReplaced", "[Transformadores]\r\nTransformado=\r\n",
                "[Transformadores]\r\nTransformado=1\r\n"},
        IniCase{
            "CommentsAndOddLinesKept",
            "; Velmora\r\n[Transformadores]\r\n; nota\r\nsin igual\r\nTransformado = 0 ; viejo\r\n",
            "; Velmora\r\n[Transformadores]\r\n; nota\r\nsin igual\r\nTransformado = 1\r\n"},
        IniCase{"ByteOrderMarkBeforeTheFirstSection",
                "\xEF\xBB\xBF[Transformadores]\r\nTransformado=0\r\n",
                "\xEF\xBB\xBF[Transformadores]\r\nTransformado=1\r\n"},
        IniCase{"FirstLineDecidesTheLineEnding", "[A]\nx=1\r\n",
                "[A]\nx=1\r\n\n[Transformadores]\nTransformado=1\n"}),
    [](const ::testing::TestParamInfo<IniCase>& info) { return std::string(info.param.name); });

// UTF-16 text of ASCII and UTF-8 text, in the given byte order, after its byte order mark.
std::string Utf16(std::u16string_view text, bool bigEndian) {
  // The byte order mark comes first, in the requested order, so the writer under test can tell the
  // encoding from the file's opening bytes.
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  // The loop runs over UTF-16 code units. A character outside the basic plane therefore arrives as
  // the two surrogate units the u"" literal already holds, and a lone surrogate passes through as
  // one unit.
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    // Unit 0x0041 becomes bytes 00 41 in big endian and 41 00 in little endian; the casts keep
    // each byte's bit pattern.
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

// A file in UTF-16 or UTF-8 after a byte order mark is written in its own encoding, as the
// Windows profile functions write it: every other character kept, a character outside the
// basic plane and a lone surrogate included; the new key and section in that encoding too.
TEST(IniFile, KeepsTheFilesOwnEncoding) {
  // Texts are held as UTF-16 units so that one case can be encoded in both byte orders through
  // Utf16.
  struct Case {
    const char* name;
    std::u16string before;
    std::u16string after;
  };
  const Case cases[] = {
      {"value replaced",
       u"; Caf\u00E9 \U0001F600 \xD800\r\n[Transformadores]\r\nTransformado=1\r\n",
       u"; Caf\u00E9 \U0001F600 \xD800\r\n[Transformadores]\r\nTransformado=0\r\n"},
      {"section added", u"[Velmora]\r\nRuta=C:\\ZTEMP \u00D1\r\n",
       u"[Velmora]\r\nRuta=C:\\ZTEMP \u00D1\r\n\r\n[Transformadores]\r\nTransformado=0\r\n"},
  };
  for (const Case& c : cases) {
    // Each case runs in both byte orders, each run in a fresh folder, so no run starts from the
    // previous run's output.
    for (const bool bigEndian : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (bigEndian ? ", big endian" : ", little endian"));
      ScratchFolder scratch;
      const fs::path file = scratch.Write("Velmora.ini", Utf16(c.before, bigEndian));
      // The files start with value 1 (or no key) and the test writes 0, so an unchanged file fails
      // the comparison.
      WriteIniInteger(file, "Transformadores", "Transformado", 0);
      EXPECT_EQ(ReadFileBytes(file), Utf16(c.after, bigEndian));
    }
  }
  // A UTF-8 file with a byte order mark: the value passed in program text holds one non-ASCII
  // byte, and the file is expected to hold it as a two-byte sequence, with the existing line left
  // byte for byte.
  ScratchFolder scratch;
  const fs::path file =
      scratch.Write("Velmora.ini", "\xEF\xBB\xBF[Velmora]\r\nNombre=Jos\xC3\xA9\r\n");
  WriteIniString(file, "Transformadores", "Transformado", "S\xED");
  EXPECT_EQ(ReadFileBytes(file),
            "\xEF\xBB\xBF[Velmora]\r\nNombre=Jos\xC3\xA9\r\n\r\n[Transformadores]\r\n"
            "Transformado=S\xC3\xAD\r\n");
}

// A settings file reached through a link (Velmora's folder shared between prefixes) is
// written where the link points; the link stays a link.
TEST(IniFile, ALinkedFileIsWrittenThroughTheLink) {
  ScratchFolder scratch;
  fs::create_directory(scratch / "comun");
  scratch.Write("comun/Velmora.ini", "[Transformadores]\r\nTransformado=1\r\n");
  // The link target is relative, so it is resolved from the link's own folder and names
  // comun/Velmora.ini.
  fs::create_symlink("comun/Velmora.ini", scratch / "Velmora.ini");
  WriteIniInteger(scratch / "Velmora.ini", "Transformadores", "Transformado", 0);
  // Renaming a new file onto the link's path would replace the link with a regular file; the test
  // requires the link to survive.
  EXPECT_TRUE(fs::is_symlink(scratch / "Velmora.ini"));
  // The new contents must reach the file the link points to.
  EXPECT_EQ(ReadFileBytes(scratch / "comun/Velmora.ini"),
            "[Transformadores]\r\nTransformado=0\r\n");
}

TEST(IniFile, AccentedNamesMatchIgnoringCase) {
  ScratchFolder scratch;
  const fs::path file = scratch.Write("a.ini", "[CONFIGURACI\xD3N]\r\nA\xD1O=1\r\n");
  // Lower-case spellings match the upper-case section and key in the file, so the value is
  // replaced in place and the names keep the file's spelling.
  WriteIniString(file, "Configuraci\xF3n", "a\xF1o", "2024");
  EXPECT_EQ(ReadFileBytes(file), "[CONFIGURACI\xD3N]\r\nA\xD1O=2024\r\n");
  // ASCII-only spellings are other names, so a new section is appended after a blank line instead
  // of changing the existing one.
  WriteIniString(file, "Configuracion", "ano", "x");  // e is not é
  EXPECT_EQ(ReadFileBytes(file),
            "[CONFIGURACI\xD3N]\r\nA\xD1O=2024\r\n\r\n[Configuracion]\r\nano=x\r\n");
}

TEST(IniFile, IntegersAreWrittenInDecimal) {
  ScratchFolder scratch;
  const fs::path file = scratch / "Velmora.ini";
  // The loop starts without a file, and -1 checks that the sign is written.
  for (int flag : {-1, 0, 1}) {
    WriteIniInteger(file, "Transformadores", "Transformado", flag);
    // After each write the file holds only that one key, so each call replaces the previous value
    // instead of adding a second line.
    EXPECT_EQ(ReadFileBytes(file),
              "[Transformadores]\r\nTransformado=" + std::to_string(flag) + "\r\n");
  }
}

TEST(IniFile, LineBreaksInAValueCannotSplitTheFile) {
  ScratchFolder scratch;
  const fs::path file = scratch / "Velmora.ini";
  WriteIniString(file, "Transformadores", "Transformado", "1\r\n[Otra]");
  // Each CR and each LF in the value is expected to become one space, giving two spaces here, so
  // the value cannot start a line that would read as a section header.
  EXPECT_EQ(ReadFileBytes(file), "[Transformadores]\r\nTransformado=1  [Otra]\r\n");
}

TEST(IniFile, FileThatCannotBeWrittenIsAnErrorNamingIt) {
  ScratchFolder scratch;
  // A folder named like the file cannot be opened as one.
  fs::create_directory(scratch / "carpeta.ini");
  // The second path's parent folder does not exist.
  const fs::path cases[] = {scratch / "carpeta.ini", scratch / "falta" / "Velmora.ini"};
  for (const fs::path& file : cases) {
    SCOPED_TRACE(file);
    try {
      WriteIniInteger(file, "Transformadores", "Transformado", 1);
      // Reached only when the call returns without throwing.
      ADD_FAILURE() << "no error";
    } catch (const RunError& error) {
      // The system's text, then the system's reason.
      const std::string text = error.what();
      EXPECT_TRUE(text.starts_with("Unable to write to " + file.string() + ": ")) << text;
      // The message must carry some reason after the file's name, not only the prefix.
      EXPECT_GT(text.size(), ("Unable to write to " + file.string() + ": ").size()) << text;
    }
  }
  // The failed attempt must leave the folder in place, must not create the missing folder, and
  // must leave no temporary file beside them.
  EXPECT_TRUE(fs::is_directory(scratch / "carpeta.ini"));
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
}

TEST(IniFile, ReadOnlyFileOrFolderStaysUntouched) {
  // The body runs without privileges, since a privileged user can write despite the permission
  // bits this test sets.
  EXPECT_TRUE(testing::PassesAsUnprivilegedUser([] {
    ScratchFolder scratch;
    const fs::path file = scratch.Write("Velmora.ini", "[Transformadores]\r\nTransformado=0\r\n");
    // First a read-only file inside a writable folder.
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_THROW(WriteIniInteger(file, "Transformadores", "Transformado", 1), RunError);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    // Then a writable file in a folder that refuses new entries, so no temporary file can be
    // created beside it.
    fs::permissions(scratch.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(WriteIniInteger(file, "Transformadores", "Transformado", 1), RunError);
    // Write permission is restored so that ScratchFolder can remove the folder and the file can be
    // read back.
    fs::permissions(scratch.path(), fs::perms::owner_all);
    EXPECT_EQ(ReadFileBytes(file), "[Transformadores]\r\nTransformado=0\r\n");
  }));
}

// Velmora.ini made to fail at every write, sync and rename in turn: the file is the old
// one or the new one, never cut short, and nothing is left beside it.
TEST(IniFile, EveryWriteSyncAndRenameFailingInTurnLeavesTheOldOrTheNewFile) {
  ScratchFolder scratch;
  const std::string old = "; Velmora\r\n[Transformadores]\r\nTransformado=0\r\n[Otra]\r\nX=1\r\n";
  const fs::path file = scratch.Write("Velmora.ini", old);
  // Built without arguments, FaultEnv only counts the operations that pass through it during a
  // successful write.
  testing::FaultEnv counting;
  {
    os::ScopedEnv scoped(counting);
    WriteIniInteger(file, "Transformadores", "Transformado", 1);
  }
  const std::string updated = ReadFileBytes(file);
  ASSERT_NE(updated, old);
  // At least one write, one sync and one rename are expected, so later loops fail each of them.
  ASSERT_GE(counting.Counted(), 3);  // write, sync, rename
  for (const os::ErrorKind error : {os::ErrorKind::NoSpace, os::ErrorKind::Device}) {
    // Run failAt makes the failAt-th counted operation fail with the given error, once for each
    // kind of error.
    for (int failAt = 1; failAt <= counting.Counted(); ++failAt) {
      SCOPED_TRACE(failAt);
      // The old contents are restored before every run, so each run starts from the same file.
      scratch.Write("Velmora.ini", old);
      testing::FaultEnv faulty(failAt, error);
      std::string message;
      {
        os::ScopedEnv scoped(faulty);
        try {
          WriteIniInteger(file, "Transformadores", "Transformado", 1);
        } catch (const RunError& e) {
          message = e.what();
        }
      }
      const std::string now = ReadFileBytes(file);
      EXPECT_TRUE(now == old || now == updated);
      // Only a reported error pins the outcome: then the file must be the old one, and the message
      // must give the file's name followed by the injected reason.
      if (!message.empty()) {
        EXPECT_EQ(now, old);
        EXPECT_EQ(message,
                  "Unable to write to " + file.string() + ": " + testing::InjectedReason(error));
      }
      // Whatever step failed, only the settings file remains in the folder.
      EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
    }
  }
}

}  // namespace
}  // namespace tto
