/*
 * Records the first fatal error of a libxml2 parse and turns it into a Spanish message with its
 * line. The constructor installs Record as the context's structured error handler and makes the
 * object this thread's current record, remembering the one it replaces; the destructor removes the
 * handler and restores that outer record, so records must end in the reverse order of their
 * creation. Record keeps one error, skipping warnings and namespace errors. Problem maps known
 * codes to Spanish, or keeps the parser's text without its embedded line numbers.
 */
#include "xml/ParseProblem.h"

#include <regex>
#include <string_view>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"

namespace tto::xml {

namespace {

// The parse under way on this thread: libxml2 hands an error its context's user data,
// which its own tree builder needs, so the record is found here.
thread_local FirstParseError* current = nullptr;

// libxml2 leaves str1, str2 or message null when an error has none, and these become empty
// strings.
std::string Utf8OrEmpty(const char* text) {
  return text == nullptr ? std::string() : Utf8ToAnsi(text);
}

// libxml2's text without its line ends and without the line numbers it puts inside
// ("... in tag Materias line 313"): the fault's own line is added once, after it.
std::string WithoutLineNumbers(std::string message) {
  message = std::regex_replace(message, std::regex(" line [0-9]+"), "");
  // Line ends become blanks so the message stays on one line, and the trailing blanks this leaves,
  // such as libxml2's final newline, are then dropped.
  for (char& c : message) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!message.empty() && message.back() == ' ') message.pop_back();
  return message;
}

// The fault in Spanish, for the faults a hand-edited or cut school file shows; empty for
// the rest, which keep the parser's text.
std::string KnownFault(int code, const std::string& name, const std::string& other,
                       std::string_view message) {
  // The names come from str1 and str2: a tag mismatch with name "Aula" and other "Aulas" reads "la
  // etiqueta de cierre </Aulas> no cierra el elemento abierto, Aula".
  switch (code) {
    case XML_ERR_DOCUMENT_EMPTY:
      return "no empieza por un elemento: no es un documento XML";
    case XML_ERR_DOCUMENT_END:
      return "hay algo más después del final del elemento raíz"_ansi;
    case XML_ERR_TAG_NOT_FINISHED:
      return "el archivo termina sin cerrar el elemento " + name + ": parece cortado";
    case XML_ERR_TAG_NAME_MISMATCH:
      return "la etiqueta de cierre </" + other + "> no cierra el elemento abierto, " + name;
    case XML_ERR_GT_REQUIRED:
      return "la etiqueta del elemento " + name + " no termina con '>'";
    case XML_ERR_LT_IN_ATTRIBUTE:
      return "el valor de un atributo tiene un '<' (escríbalo &lt;)"_ansi;
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
      return "el valor de un atributo no empieza con comillas";
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
      return "el valor de un atributo no termina con comillas";
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
      return "el atributo " + name + " no tiene valor";
    case XML_ERR_ATTRIBUTE_REDEFINED:
      return "el atributo " + name + " está dos veces en el mismo elemento"_ansi;
    case XML_ERR_SPACE_REQUIRED:
      return "falta un espacio entre dos atributos";
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
      return "usa la entidad &" + name + "; sin declararla";
    case XML_ERR_NAME_REQUIRED:
      // The same code covers several places, and only the English message tells them apart:
      // EntityRef means a bare '&', and StartTag a stray '<'.
      if (message.find("EntityRef") != std::string_view::npos) {
        return "tiene un '&' que no empieza ninguna entidad (escríbalo &amp;)"_ansi;
      }
      if (message.find("StartTag") != std::string_view::npos) {
        return "tiene un '<' que no empieza ninguna etiqueta (escríbalo &lt;)"_ansi;
      }
      return "falta un nombre, o no es válido (de un elemento o un atributo)"_ansi;
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_ENCODING:
      // Only a message naming UTF-8 marks bytes that do not fit the encoding; other invalid
      // characters get the general text.
      if (message.find("UTF-8") != std::string_view::npos) {
        return "su texto no está en la codificación que declara (sin declaración, UTF-8)"_ansi;
      }
      return "tiene un carácter que XML no admite"_ansi;
    case XML_ERR_UNSUPPORTED_ENCODING:
      return "declara una codificación desconocida, "_ansi + name;
    case XML_ERR_COMMENT_NOT_FINISHED:
      return "un comentario no se cierra (falta -->)";
    case XML_ERR_CDATA_NOT_FINISHED:
      return "una sección CDATA no se cierra (falta ]]>)"_ansi;
    case XML_ERR_PI_NOT_FINISHED:
      return "una instrucción de procesamiento no se cierra (falta ?>)"_ansi;
    case XML_ERR_NO_MEMORY:
      return "no hay memoria suficiente";
    default:
      break;
  }
  return {};
}

}  // namespace

FirstParseError::FirstParseError(xmlParserCtxt* context) : context_(context), outer_(current) {
  // Without a SAX handler nothing reaches Record, and Problem falls back to the context's last
  // error.
  if (context_ != nullptr && context_->sax != nullptr) context_->sax->serror = &Record;
  current = this;
}

FirstParseError::~FirstParseError() {
  if (context_ != nullptr && context_->sax != nullptr) context_->sax->serror = nullptr;
  current = outer_;
}

void FirstParseError::Record(void*, xmlErrorPtr error) {
  // Warnings and namespace complaints do not stop the parse.
  if (current == nullptr || current->seen_ || error == nullptr || error->level == XML_ERR_WARNING ||
      error->domain == XML_FROM_NAMESPACE) {
    return;
  }
  // Once seen_ is set, every later error returns at the check above, so the fields keep the first
  // one.
  current->seen_ = true;
  current->code_ = error->code;
  current->line_ = error->line;
  current->name_ = Utf8OrEmpty(error->str1);
  current->other_ = Utf8OrEmpty(error->str2);
  current->message_ = Utf8OrEmpty(error->message);
}

std::string FirstParseError::Problem() const {
  int code = code_;
  int line = line_;
  std::string name = name_;
  std::string other = other_;
  std::string message = message_;
  // Nothing was recorded, so the context's own last error is used; if it has none, the generic
  // text is returned without a line.
  if (!seen_) {
    const xmlError* last = xmlCtxtGetLastError(context_);
    if (last == nullptr || last->code == XML_ERR_OK) return "no es un documento XML";
    code = last->code;
    line = last->line;
    name = Utf8OrEmpty(last->str1);
    other = Utf8OrEmpty(last->str2);
    message = Utf8OrEmpty(last->message);
  }
  std::string text = KnownFault(code, name, other, message);
  if (text.empty()) text = "no es XML bien formado: " + WithoutLineNumbers(message);
  // A line of 313 appends " (línea 313)"; zero or less means libxml2 gave no line, and nothing is
  // appended.
  if (line > 0) text += " (línea "_ansi + std::to_string(line) + ")";
  return text;
}

}  // namespace tto::xml
