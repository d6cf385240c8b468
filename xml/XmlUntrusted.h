#pragma once

// Reading a school file that may be hostile: the one place where libxml2's parser is
// configured. Private to the XML document service.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "os/Env.h"

namespace tto::xml {

struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

struct ParserContextFree {
  void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
using ParserContextPtr = std::unique_ptr<xmlParserCtxt, ParserContextFree>;

// How every school file is parsed: no network, no messages; nothing else of libxml2's
// options (entities are not substituted, no DTD is loaded, no limit is lifted).
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Sets up libxml2 once for the process: external entities are refused whoever asks, its
// messages go nowhere, and windows-1252 is known (Windows1252Codec.h). Called before every
// parse and every save.
void PrepareLibrary();

// The line where an element of a parsed document starts (0 for created elements).
long LineOf(const xmlNode* element);

// A school file read a piece at a time, so that the parser need not have it whole in
// memory. What was read is remembered as a fingerprint (its size and a hash), by which the
// same file can be recognised later, and its first bytes. A path that names no readable
// regular file (missing, a folder, a device, no permission) is a RunError naming it, and
// so is a read that fails on the way (at Finish).
class FileReader {
 public:
  struct Fingerprint {
    std::size_t size = 0;
    std::uint64_t hash = 0;
    bool operator==(const Fingerprint&) const = default;
  };

  explicit FileReader(const std::filesystem::path& path);
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  std::size_t Size() const { return size_; }  // as the file stood when opened
  // Up to length bytes into buffer: how many, 0 at the end, -1 after a read error.
  int Read(char* buffer, int length);
  // The first bytes read (enough to tell an XML declaration).
  std::string_view Head() const { return head_; }
  // After the last Read: what was read, or the RunError of a read that failed.
  Fingerprint Finish();

 private:
  static constexpr std::size_t kHeadSize = 64;
  static constexpr std::size_t kBlockSize = 4096;
  void Remember(std::string_view piece);
  void HashBlock();

  std::filesystem::path path_;
  std::unique_ptr<os::File> file_;
  std::size_t size_ = 0;
  std::string error_;  // why a read failed (program text); empty while none has
  std::size_t bytesRead_ = 0;
  std::uint64_t hash_ = 0xCBF29CE484222325ULL;
  std::string head_;
  std::string block_;
};

// The whole file, through a FileReader (the same errors), and its fingerprint if asked.
std::string ReadWholeFile(const std::filesystem::path& path,
                          FileReader::Fingerprint* fingerprint = nullptr);

// The document the bytes hold, or null when they are not a well-formed document (empty
// bytes included) or would expand entities beyond reason. Nothing outside the bytes is
// ever read: no external entity, no external DTD, no network.
// When problem is given, it receives why the bytes are not a document: the kind of fault
// and its line (program text, xml/ParseProblem.h).
DocPtr ParseUntrusted(std::string_view bytes, std::string* problem = nullptr);

// Whether the bytes open with an XML declaration (in any of the encodings a school file
// may use), so that saving writes one only where the file had one.
bool StartsWithDeclaration(std::string_view bytes);

}  // namespace tto::xml
