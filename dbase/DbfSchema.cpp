/*
 * Checks a table's field and index definitions and turns them into the new file's layout plus its
 * list of index tags. MakeSchema runs in a fixed order: it checks every field (count, names,
 * repeats, text widths) and picks level 7 as soon as one name is longer than ten characters, then
 * maps each field kind to a descriptor type and width for that level, then checks each index and
 * marks its field and the header as production-indexed, and last fills in the lengths. Every
 * refusal goes through Refuse, which throws RunError with the table's name in the text.
 */
#include "dbase/DbfSchema.h"

#include <algorithm>

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"

namespace tto::dbf {

namespace {

bool ValidNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Marked noreturn, so each check can call it inside an if with no else branch and no value to
// return.
[[noreturn]] void Refuse(std::string_view tableName, const std::string& why) {
  throw RunError("No se puede crear la tabla " + std::string(tableName) + ": " + why);
}

}  // namespace

// The length test comes first so std::equal never reads past the end of b; "Code" and "CODE"
// compare equal, but "Cod" and "Code" do not.
bool NamesEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiUpper(x) == AsciiUpper(y);
         });
}

Schema MakeSchema(std::string_view tableName, const std::vector<FieldDef>& fields,
                  const std::vector<IndexDef>& indexes) {
  if (fields.empty()) Refuse(tableName, "no tiene campos");
  if (fields.size() > kMaxFields) Refuse(tableName, "tiene más de 255 campos"_ansi);
  bool level7 = false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldDef& field = fields[i];
    if (field.name.empty() || field.name.size() > kMaxLevel7NameLength ||
        !std::all_of(field.name.begin(), field.name.end(), ValidNameCharacter)) {
      Refuse(tableName, "el nombre de campo '" + field.name +
                            "' no es válido (de 1 a 31 letras, cifras o _)"_ansi);
    }
    // Each name is compared only with the names before it, so each pair is tested once; the
    // comparison ignores case, so "Total" after "TOTAL" is refused.
    for (std::size_t j = 0; j < i; ++j) {
      if (NamesEqual(fields[j].name, field.name)) {
        Refuse(tableName, "el campo " + field.name + " está repetido"_ansi);
      }
    }
    // Only text fields carry a width from the caller; the other kinds get the fixed widths chosen
    // in the switch below.
    if (field.kind == FieldKind::Text && (field.width < 1 || field.width > kMaxTextWidth)) {
      Refuse(tableName, "el campo de texto " + field.name + " tiene anchura " +
                            std::to_string(field.width) + " (de 1 a 254)");
    }
    // Names beyond ten characters exist only at level 7; a shorter level would cut them
    // and Velmora reads them by their whole names.
    if (field.name.size() > kMaxNameLength) level7 = true;
  }
  // This runs only after every field has been scanned, because one long name anywhere forces level
  // 7 for the whole table.
  if (level7 && !indexes.empty()) {
    Refuse(tableName,
           "sus nombres de campo de más de 10 caracteres exigen dBase nivel 7, "
           "y este programa no escribe índices para ese nivel"_ansi);
  }

  Schema schema;
  Header& header = schema.layout.header;
  header.version = level7 ? kVersionLevel7 : kVersionLevel4;
  // Levels 3 to 5 carry the language driver as a one-byte ID, while level 7 carries its name and
  // leaves the ID at 0.
  header.languageDriver = level7 ? 0 : kLanguageDriverWEurope;
  header.languageDriverName = level7 ? kLanguageDriverNameWEurope : "";
  for (const FieldDef& field : fields) {
    FieldDescriptor descriptor;
    descriptor.name = field.name;
    switch (field.kind) {
      case FieldKind::Text:
        descriptor.type = 'C';
        descriptor.length = static_cast<std::uint8_t>(field.width);
        break;
      case FieldKind::Boolean:
        descriptor.type = 'L';
        descriptor.length = 1;
        break;
      case FieldKind::Integer:
        // Level 7 stores numbers in binary (I: 4 bytes, O: 8 bytes); lower levels store them as N
        // text with 11 or 20 characters, and 4 decimals for floats.
        descriptor.type = level7 ? 'I' : 'N';
        descriptor.length = static_cast<std::uint8_t>(level7 ? kLongWidth : kIntegerWidth);
        break;
      case FieldKind::Float:
        descriptor.type = level7 ? 'O' : 'N';
        descriptor.length = static_cast<std::uint8_t>(level7 ? kDoubleWidth : kFloatWidth);
        descriptor.decimals = static_cast<std::uint8_t>(level7 ? 0 : kFloatDecimals);
        break;
    }
    schema.layout.fields.push_back(descriptor);
  }

  if (indexes.size() > mdx::kMaxTags) Refuse(tableName, "tiene más de 47 índices"_ansi);
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    const IndexDef& index = indexes[i];
    if (index.name.empty() || index.name.size() > mdx::kMaxTagNameLength ||
        !std::all_of(index.name.begin(), index.name.end(), ValidNameCharacter)) {
      Refuse(tableName, "el nombre de índice '"_ansi + index.name +
                            "' no es válido (de 1 a 10 letras, cifras o _)"_ansi);
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (NamesEqual(indexes[j].name, index.name)) {
        Refuse(tableName, "el índice "_ansi + index.name + " está repetido"_ansi);
      }
    }
    // The index's field is found by a case-blind search, but the tag keeps the field's own
    // spelling (field->name) and not the spelling used in the index.
    auto field = std::find_if(fields.begin(), fields.end(),
                              [&](const FieldDef& f) { return NamesEqual(f.name, index.field); });
    if (field == fields.end()) {
      Refuse(tableName, "el índice "_ansi + index.name + " se refiere al campo " + index.field +
                            ", que la tabla no tiene");
    }
    if (field->kind != FieldKind::Integer && field->kind != FieldKind::Float) {
      Refuse(tableName, "el índice "_ansi + index.name + " está sobre el campo "_ansi +
                            field->name +
                            ", y solo se escriben índices sobre campos numéricos"_ansi);
    }
    std::string upperName = index.name;
    std::transform(upperName.begin(), upperName.end(), upperName.begin(), AsciiUpper);
    schema.tags.push_back(mdx::TagDefinition{upperName, field->name});
    // The iterator's distance from fields.begin() is also the descriptor's position, because the
    // loop above pushed exactly one descriptor per field, in the same order.
    schema.layout.fields[static_cast<std::size_t>(field - fields.begin())].productionIndex = 1;
  }
  header.productionIndex = schema.tags.empty() ? 0 : 1;
  // This runs last, once every descriptor's type and length are final, because the record length
  // and the offsets come from them.
  schema.layout.ComputeLengths();
  return schema;
}

}  // namespace tto::dbf
