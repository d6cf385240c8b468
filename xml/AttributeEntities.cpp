/*
 * Expands entity references in attribute values by hand, using the document's internal subset.
 * AppendValue walks an attribute's child nodes: it copies text nodes and hands each entity
 * reference node to an expander. AppendReference resolves character references, predefined
 * entities and internal general entities; for the last kind it scans the replacement text for
 * further references and counts the nesting depth. Every append draws on the one budget of its
 * expander, so all values expanded through one expander share kExpansionBudget bytes. A false
 * answer at any level is passed up and means the value cannot be built.
 */
#include "xml/AttributeEntities.h"

#include <libxml/chvalid.h>
#include <libxml/entities.h>
#include <libxml/hash.h>

#include "base/AnsiText.h"

namespace tto::xml {
namespace {

// Room enough for any school file that really uses entities in attribute values, and far
// below what would hurt: expansion stops there and the document does not parse.
constexpr std::size_t kExpansionBudget = 1 << 20;
// References nested deeper than this are a loop or an attack.
constexpr int kMaxEntityDepth = 16;

}  // namespace

// True only when an internal subset exists and its entity table holds at least one entry; the
// external subset is not consulted.
bool DeclaresEntities(const xmlDoc* doc) {
  const xmlDtd* subset = doc->intSubset;
  return subset != nullptr && subset->entities != nullptr &&
         xmlHashSize(static_cast<xmlHashTablePtr>(subset->entities)) > 0;
}

// budget_ only ever decreases and is never reset, so an expander spends a single budget over every
// value it expands.
AttributeEntityExpander::AttributeEntityExpander(xmlDoc* doc)
    : doc_(doc), budget_(kExpansionBudget) {}

// depth is 0 for a reference in the attribute itself and grows by one for each replacement text
// entered. A reference found deeper than kMaxEntityDepth fails, which also ends an entity that
// refers to itself.
bool AttributeEntityExpander::AppendReference(std::string& out, std::string_view name, int depth) {
  if (depth > kMaxEntityDepth) return false;
  if (!name.empty() && name[0] == '#') return AppendCharacter(out, name.substr(1));
  const std::string key(name);
  const xmlEntity* entity = xmlGetDocEntity(doc_, reinterpret_cast<const xmlChar*>(key.c_str()));
  if (entity == nullptr || entity->content == nullptr) return false;
  const auto* content = reinterpret_cast<const char*>(entity->content);
  // Only predefined and internal general entities expand, and any other kind fails. Predefined
  // content is appended unscanned, so lt gives "<".
  switch (entity->etype) {
    case XML_INTERNAL_PREDEFINED_ENTITY:
      return Append(out, content);
    case XML_INTERNAL_GENERAL_ENTITY:
      return AppendReplacementText(out, content, depth + 1);
    default:
      return false;
  }
}

// Fails without appending anything when the text is longer than what is left, so the total
// appended never goes beyond the budget.
bool AttributeEntityExpander::Append(std::string& out, std::string_view text) {
  if (text.size() > budget_) return false;
  budget_ -= text.size();
  out += text;
  return true;
}

bool AttributeEntityExpander::AppendCharacter(std::string& out, std::string_view digits) {
  int base = 10;
  if (!digits.empty() && digits[0] == 'x') {
    base = 16;
    digits.remove_prefix(1);
  }
  // At most eight digits keeps cp small before the range checks: "x10FFFF" passes this check and
  // "x110000" fails below.
  if (digits.empty() || digits.size() > 8) return false;
  unsigned long cp = 0;
  for (char c : digits) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') value = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') value = c - 'A' + 10;
    if (value < 0) return false;
    cp = cp * static_cast<unsigned long>(base) + static_cast<unsigned long>(value);
  }
  // Rejects values beyond Unicode, surrogates, and characters XML does not allow.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || !xmlIsCharQ(cp)) {
    return false;
  }
  std::string encoded;
  AppendUtf8(encoded, static_cast<char32_t>(cp));
  return Append(out, encoded);
}

// Tab, newline and carriage return in literal text become spaces. Each '&' up to the next ';'
// names a reference, and a '&' with no ';' after it fails.
bool AttributeEntityExpander::AppendReplacementText(std::string& out, std::string_view text,
                                                    int depth) {
  while (!text.empty()) {
    const std::size_t amp = text.find('&');
    std::string plain(text.substr(0, amp));
    for (char& c : plain) {
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    if (!Append(out, plain)) return false;
    if (amp == std::string_view::npos) break;
    const std::size_t semicolon = text.find(';', amp);
    if (semicolon == std::string_view::npos) return false;
    if (!AppendReference(out, text.substr(amp + 1, semicolon - amp - 1), depth)) return false;
    text.remove_prefix(semicolon + 1);
  }
  return true;
}

// A value with no entity reference child can be used without an expander.
bool HoldsReference(const xmlNode* children) {
  for (const xmlNode* child = children; child != nullptr; child = child->next) {
    if (child->type == XML_ENTITY_REF_NODE) return true;
  }
  return false;
}

// With a null expander, entity reference children are skipped and only text children are joined;
// children of other types are ignored either way.
bool AppendValue(const xmlNode* children, AttributeEntityExpander* expander, std::string& out) {
  for (const xmlNode* child = children; child != nullptr; child = child->next) {
    if (child->type == XML_TEXT_NODE && child->content != nullptr) {
      out += reinterpret_cast<const char*>(child->content);
    } else if (child->type == XML_ENTITY_REF_NODE && expander != nullptr) {
      if (!expander->AppendReference(out, reinterpret_cast<const char*>(child->name), 0)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace tto::xml
