#pragma once

// Why libxml2 found no document in a school file, told in the person's words. Private to
// the XML document service.

#include <libxml/parser.h>

#include <string>

namespace tto::xml {

// Keeps the first error the parser of one context meets, for as long as it lives. The
// first is the cause: once the parser has stumbled, what it says next is about the
// stumble ("Extra content at the end of the document" after an attribute it could not
// read), and only the last one is kept by libxml2 itself.
class FirstParseError {
 public:
  explicit FirstParseError(xmlParserCtxt* context);
  ~FirstParseError();
  FirstParseError(const FirstParseError&) = delete;
  FirstParseError& operator=(const FirstParseError&) = delete;

  // Why the context found no document: the kind of fault in Spanish where it is a known
  // one (the parser's own English text otherwise), and its line, once (program text).
  std::string Problem() const;

 private:
  static void Record(void* userData, xmlErrorPtr error);

  xmlParserCtxt* context_;
  FirstParseError* outer_;
  bool seen_ = false;
  int code_ = 0;
  int line_ = 0;
  std::string name_;   // the element, attribute, entity or encoding concerned (str1)
  std::string other_;  // a second name (str2): the closing tag of a mismatch
  std::string message_;
};

}  // namespace tto::xml
