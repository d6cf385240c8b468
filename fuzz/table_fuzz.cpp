// A table from arbitrary bytes, through the table component as a run uses it: open it,
// read every field of every row, change it (the first row edited and posted as it was,
// one blank row appended) and close it, which rewrites the header and, for a table with
// a production index, the whole index. Then the properties:
//   - what we wrote opens again, and reads as the rows before plus one blank row;
//   - nobody holds the table once it is closed;
//   - every key of every row can be sought in the rewritten index (a descent from the
//     root reaches a leaf that holds it), and a walk of each tag visits every record
//     once, in ascending key order, each branch key being the highest key below it.
// Input: the .DBF, optionally followed by the file marker and the .MDX (fuzz/README.md).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/RunError.h"
#include "dbase/DbfFormat.h"
#include "dbase/DbfSchema.h"
#include "dbase/MdxFormat.h"
#include "dbase/MdxIndex.h"
#include "dbase/Table.h"
#include "fuzz/FuzzSupport.h"

namespace {

using namespace tto;
using namespace tto::fuzzing;

constexpr const char* kName = "FUZZ";

std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at) {
  Require(at + 4 <= bytes.size(), "the index points outside itself");
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

struct NodeView {
  std::vector<std::pair<std::uint32_t, mdx::NumericKey>> entries;
  std::uint32_t rightChild = 0;
};

NodeView ReadNode(std::span<const std::uint8_t> index, std::uint32_t page) {
  const std::size_t at = static_cast<std::size_t>(page) * mdx::kPageSize;
  Require(page >= mdx::kFirstTagPage && at + mdx::kBlockSize <= index.size(),
          "a node page lies outside the index");
  const auto block = index.subspan(at, mdx::kBlockSize);
  const std::uint32_t count = Le32(block, 0);
  Require(count >= 1 && count <= mdx::kMaxKeysPerNode, "a node holds no keys or too many");
  NodeView node;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = mdx::kNodeHeaderSize + i * mdx::kNumericEntrySize;
    mdx::NumericKey key{};
    std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(entry + 4), key.size(), key.begin());
    node.entries.emplace_back(Le32(block, entry), key);
  }
  node.rightChild = Le32(block, mdx::kNodeHeaderSize + count * mdx::kNumericEntrySize);
  return node;
}

struct Walk {
  std::span<const std::uint8_t> index;
  std::vector<int> visits;  // per record, 1-based
  std::optional<mdx::NumericKey> last;
};

// Visits the subtree in key order; answers its highest key.
mdx::NumericKey WalkNode(Walk& walk, std::uint32_t page, int depth) {
  Require(depth < 12, "the index tree is deeper than any table needs");
  const NodeView node = ReadNode(walk.index, page);
  if (node.rightChild == 0) {
    for (const auto& [record, key] : node.entries) {
      Require(record >= 1 && record < walk.visits.size(), "a leaf points at no record");
      ++walk.visits[record];
      Require(!walk.last || mdx::CompareNumericKeys(*walk.last, key) <= 0,
              "a tag's keys are not in ascending order");
      walk.last = key;
    }
    return node.entries.back().second;
  }
  for (const auto& [child, key] : node.entries) {
    Require(mdx::CompareNumericKeys(WalkNode(walk, child, depth + 1), key) == 0,
            "a branch key is not the highest key of its child");
  }
  return WalkNode(walk, node.rightChild, depth + 1);
}

bool Seek(std::span<const std::uint8_t> index, std::uint32_t root, const mdx::NumericKey& key) {
  std::uint32_t page = root;
  for (int depth = 0; depth < 12; ++depth) {
    const NodeView node = ReadNode(index, page);
    if (node.rightChild == 0) {
      for (const auto& entry : node.entries) {
        if (mdx::CompareNumericKeys(entry.second, key) == 0) return true;
      }
      return false;
    }
    page = node.rightChild;
    for (const auto& [child, highest] : node.entries) {
      if (mdx::CompareNumericKeys(highest, key) >= 0) {
        page = child;
        break;
      }
    }
  }
  return false;
}

// The index the table component rewrote, checked against the rows of the table file.
void CheckIndex(const Scratch& scratch) {
  const std::string table = ReadBytes(scratch / "FUZZ.DBF");
  const std::span<const std::uint8_t> dbf(reinterpret_cast<const std::uint8_t*>(table.data()),
                                          table.size());
  const dbf::Layout layout = dbf::DecodeLayout(dbf, dbf.size());
  if (layout.header.productionIndex != 1) return;
  const std::vector<mdx::TagDefinition> tags = mdx::ReadTagDefinitions(scratch / "FUZZ.MDX");
  if (tags.empty()) return;  // nothing to rebuild: the index was left as it came
  const std::string indexBytes = ReadBytes(scratch / "FUZZ.MDX");
  const std::span<const std::uint8_t> index(
      reinterpret_cast<const std::uint8_t*>(indexBytes.data()), indexBytes.size());
  const mdx::FileHeader header = mdx::FileHeader::DecodeFrom(index);
  Require(header.tagsInUse == tags.size(), "the rewritten index lost or gained a tag");
  for (std::size_t t = 0; t < tags.size(); ++t) {
    const mdx::TagEntry entry = mdx::TagEntry::DecodeFrom(
        index.subspan(mdx::kTagTableOffset + t * mdx::kTagEntrySize, mdx::kTagEntrySize));
    const std::size_t headerAt = static_cast<std::size_t>(entry.headerPage) * mdx::kPageSize;
    Require(headerAt + mdx::kBlockSize <= index.size(), "a tag header lies outside the index");
    const mdx::TagHeader tag = mdx::TagHeader::DecodeFrom(index.subspan(headerAt, mdx::kBlockSize));
    std::size_t field = layout.fields.size();
    for (std::size_t i = 0; i < layout.fields.size() && field == layout.fields.size(); ++i) {
      if (dbf::NamesEqual(layout.fields[i].name, tags[t].field)) field = i;
    }
    Require(field < layout.fields.size(), "a tag's field is not in the table");

    std::vector<mdx::NumericKey> keys;  // deleted rows keep their keys
    for (std::uint32_t row = 0; row < layout.header.recordCount; ++row) {
      const std::size_t at = layout.header.headerLength +
                             static_cast<std::size_t>(row) * layout.header.recordLength +
                             layout.offsets[field];
      keys.push_back(
          mdx::EncodeNumericKey(std::string_view(table).substr(at, layout.fields[field].length)));
    }
    if (keys.empty()) continue;
    Walk walk{index, std::vector<int>(keys.size() + 1, 0), std::nullopt};
    WalkNode(walk, tag.rootPage, 0);
    for (std::size_t record = 1; record <= keys.size(); ++record) {
      Require(walk.visits[record] == 1, "a tag walk does not visit every record once");
    }
    for (const mdx::NumericKey& key : keys) {
      Require(Seek(index, tag.rootPage, key), "a row's key cannot be sought in its tag");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Scratch scratch("table");
  scratch.Clear();
  const auto files = SplitFiles(AsText(data, size), 2);
  scratch.Write("FUZZ.DBF", *files[0]);
  if (files[1]) scratch.Write("FUZZ.MDX", *files[1]);

  Table table(kName);
  std::vector<std::vector<std::string>> before;
  try {
    table.Open(scratch.Path());
    before = ReadEveryField(table);
    (void)table.RecordCount();
    if (!before.empty()) {
      table.First();
      table.Edit();
      table.Post();
    }
    table.Append();
    table.Post();
    table.Close();
  } catch (const RunError&) {
    table.CloseQuietly();
    RequireTablesFree(scratch.Path(), {kName});
    return 0;  // refused with a clear error: nothing more to check
  }
  RequireTablesFree(scratch.Path(), {kName});

  try {
    table.Open(scratch.Path());
  } catch (const RunError& error) {
    Fail(std::string("a table we wrote does not open again: ") + error.what());
  }
  std::vector<std::vector<std::string>> after = ReadEveryField(table);
  table.Close();
  Require(after.size() == before.size() + 1, "the appended row is missing or rows were lost");
  after.pop_back();
  Require(after == before, "editing and posting a row unchanged changed the table's values");
  try {
    CheckIndex(scratch);
  } catch (const dbf::FormatError& error) {
    Fail(std::string("the table or index we wrote does not decode: ") + error.what());
  }
  return 0;
}
