// The production index of an open table: its tags learnt at Open, and the whole index
// rebuilt from the rows and replaced in one step at Close.

#include "dbase/TableImpl.h"

#include "base/AnsiLiteral.h"
#include "dbase/DbfSchema.h"
#include "os/AtomicFile.h"
#include "os/FileNames.h"
#include "os/Files.h"

namespace tto {

using namespace tables;

std::string tables::IndexWriteFailure(const std::string& table) {
  return "No se puede escribir la tabla " + table + " (%s)";
}

void Table::Impl::LoadIndexDefinitions() {
  tags.clear();
  tagFields.clear();
  indexProblem.clear();
  indexPath.clear();
  if (layout.header.productionIndex != 1) return;
  indexPath = FindFileIgnoringCase(folder, name + ".MDX");
  if (!indexPath.empty() && files::IsSymbolicLink(indexPath)) {
    indexProblem = "su índice "_ansi + name + ".MDX es un enlace simbólico"_ansi;
    return;
  }
  if (indexPath.empty()) {
    indexProblem = "falta su índice "_ansi + name + ".MDX";
    return;
  }
  // Close replaces the index, which is never done to a read-only file: changes are
  // refused up front rather than leaving the rows written and the index behind.
  if (!files::MayWrite(indexPath)) {
    indexProblem = "su índice "_ansi + name + ".MDX es de solo lectura";
    return;
  }
  try {
    tags = mdx::ReadTagDefinitions(indexPath);
    ResolveTagFields();
  } catch (const dbf::FormatError& error) {
    indexProblem = std::string("su índice no se puede mantener: "_ansi) + error.what();
  } catch (const files::FileError& error) {
    indexProblem = "su índice no se puede leer: "_ansi + files::ReasonText(error);
  }
}

void Table::Impl::ResolveTagFields() {
  tagFields.clear();
  for (const mdx::TagDefinition& tag : tags) {
    auto it = std::find_if(
        layout.fields.begin(), layout.fields.end(),
        [&](const dbf::FieldDescriptor& f) { return dbf::NamesEqual(f.name, tag.field); });
    if (it == layout.fields.end() || (it->type != 'N' && it->type != 'F')) {
      throw dbf::FormatError("la etiqueta " + tag.name +
                             " no es una clave sobre un campo "
                             "numérico de la tabla"_ansi);
    }
    tagFields.push_back(static_cast<std::size_t>(it - layout.fields.begin()));
  }
}

std::vector<std::uint8_t> Table::Impl::IndexBytes() const {
  std::vector<mdx::TagContent> contents;
  for (std::size_t t = 0; t < tags.size(); ++t) {
    mdx::TagContent content;
    content.definition = tags[t];
    content.keys.reserve(recordCount);
    contents.push_back(std::move(content));
  }
  // Deleted rows keep their keys, as in every dBase index.
  for (std::uint32_t row = 0; row < recordCount; ++row) {
    const std::uint8_t* record = Record(row);
    for (std::size_t t = 0; t < tags.size(); ++t) {
      const auto bytes = FieldBytes(record, tagFields[t]);
      const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      contents[t].keys.push_back(mdx::KeyEntry{mdx::EncodeNumericKey(text), row + 1});
    }
  }
  mdx::IndexFileInfo info;
  info.tableName = name;
  info.languageDriver = layout.header.languageDriver;
  info.date = Today().IndexDate();
  return mdx::BuildIndexFile(info, std::move(contents));
}

void Table::Impl::WriteIndex() {
  WriteFileAtomically(indexPath, IndexBytes(), IndexWriteFailure(name));
}

}  // namespace tto
