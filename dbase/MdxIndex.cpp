/*
 * Builds a whole .MDX file image in memory, and reads back the tag definitions of an existing one.
 * BuildIndexFile keeps pages 0 to 3 for the file header and tag table. For each tag it allocates a
 * header block, lets WriteTree lay out that tag's B-tree after it (sorted keys in evenly filled
 * leaves, then branch levels up to one root), and encodes the header afterwards so it can carry
 * the root and first-leaf pages. It then links the tag entries by name and writes the file header
 * last, with the final page count. ReadTagDefinitions checks the header and tag table and refuses
 * any tag other than an ascending numeric key on one field.
 */
#include "dbase/MdxIndex.h"

#include <algorithm>

#include "base/AnsiLiteral.h"
#include "dbase/DbfFormat.h"
#include "os/FileIo.h"
#include "os/Files.h"

namespace tto::mdx {

namespace {

using dbf::FormatError;

// A node already placed: its page and the highest key it (or its subtree) holds.
struct Placed {
  std::uint32_t page = 0;
  // For a leaf this is its last key after sorting; for a branch it is the high key of its
  // right-most child.
  NumericKey high{};
};

// Splits count items into the fewest groups of at most capacity, as even as possible,
// so that no node is left nearly empty at the end of a level.
std::vector<std::size_t> GroupSizes(std::size_t count, std::size_t capacity) {
  // Example: 130 keys at capacity 63 give 3 groups of 43, and the remainder of 1 makes them 44,
  // 43, 43. A count of 0 still gives one group of size 0, so a tag with no keys gets one empty
  // leaf.
  const std::size_t groups = std::max<std::size_t>(1, (count + capacity - 1) / capacity);
  std::vector<std::size_t> sizes(groups, count / groups);
  for (std::size_t i = 0; i < count % groups; ++i) ++sizes[i];
  return sizes;
}

// Hands out block-sized runs of pages in rising order and holds the growing file image, which
// starts as pages 0 to 3 of zeros.
class PageWriter {
 public:
  std::uint32_t Allocate() {
    const std::uint32_t page = next_;
    next_ += kBlockPages;
    bytes_.resize(static_cast<std::size_t>(next_) * kPageSize, 0);
    return page;
  }
  // The span points into bytes_, so a later Allocate may move the buffer under it; use each span
  // before allocating again.
  std::span<std::uint8_t> Block(std::uint32_t page) {
    return std::span(bytes_).subspan(static_cast<std::size_t>(page) * kPageSize, kBlockSize);
  }
  std::uint32_t Pages() const { return next_; }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }

 private:
  std::uint32_t next_ = kFirstTagPage;
  std::vector<std::uint8_t> bytes_ = std::vector<std::uint8_t>(kFirstTagPage * kPageSize, 0);
};

// Writes one tag's B-tree, bottom up; answers the tag header describing it.
TagHeader WriteTree(PageWriter& writer, std::vector<KeyEntry>& keys) {
  // Sorting by key and then by record puts duplicate keys in record order, so the same rows always
  // give the same file.
  std::stable_sort(keys.begin(), keys.end(), [](const KeyEntry& a, const KeyEntry& b) {
    const int order = CompareNumericKeys(a.key, b.key);
    return order != 0 ? order < 0 : a.record < b.record;
  });
  TagHeader header;
  std::uint32_t previous = 0;
  // Each node placed is linked to the node placed before it. Because leaves go first and then each
  // branch level, the chain runs through every node of the tag and ends at the root.
  auto place = [&](Node& node) {
    const std::uint32_t page = writer.Allocate();
    node.previousPage = previous;
    previous = page;
    node.EncodeTo(writer.Block(page));
    return page;
  };

  std::vector<Placed> level;
  std::size_t at = 0;
  for (std::size_t size : GroupSizes(keys.size(), kMaxKeysPerNode)) {
    Node leaf;
    for (std::size_t i = 0; i < size; ++i, ++at)
      leaf.entries.emplace_back(keys[at].record, keys[at].key);
    const std::uint32_t page = place(leaf);
    // A single empty leaf takes a value-initialized key, which nothing reads: with one leaf the
    // loop below never runs, and that leaf is the root.
    level.push_back(Placed{page, size > 0 ? keys[at - 1].key : NumericKey{}});
  }
  header.firstLeafPage = level.front().page;
  std::size_t nodes = level.size();
  while (level.size() > 1) {
    std::vector<Placed> upper;
    std::size_t child = 0;
    // Each branch takes up to 63 children: 62 keyed entries plus rightChild. Example: 130 keys
    // make 3 leaves, then one branch with 2 entries, whose rightChild is the third leaf.
    for (std::size_t size : GroupSizes(level.size(), kMaxKeysPerBranch + 1)) {
      Node branch;
      for (std::size_t i = 0; i + 1 < size; ++i, ++child) {
        branch.entries.emplace_back(level[child].page, level[child].high);
      }
      branch.rightChild = level[child].page;
      // The children are in key order, so the high key of the right-most child is the branch's
      // high key.
      const NumericKey high = level[child].high;
      ++child;
      upper.push_back(Placed{place(branch), high});
    }
    nodes += upper.size();
    level = std::move(upper);
  }
  header.hasKeys = keys.empty() ? 0 : 1;
  header.rootPage = level.front().page;
  // The last node placed is the root.
  header.lastNodePage = previous;
  // Counts leaves and branches only; the header block is not included.
  header.nodePages = static_cast<std::uint32_t>(nodes * kBlockPages);
  return header;
}

// Links the tag entries into the binary tree of names that dBASE keeps: tag 1 is the
// root; each later tag goes left when its name sorts before, right otherwise.
void ThreadTags(std::vector<TagEntry>& entries) {
  // Equal names go right. Example: names B, A, C give B.leftThread 2 and B.rightThread 3, and both
  // get backThread 1.
  for (std::size_t i = 1; i < entries.size(); ++i) {
    std::size_t parent = 0;
    for (;;) {
      std::uint8_t& next = entries[i].name < entries[parent].name ? entries[parent].leftThread
                                                                  : entries[parent].rightThread;
      if (next == 0) {
        next = static_cast<std::uint8_t>(i + 1);
        entries[i].backThread = static_cast<std::uint8_t>(parent + 1);
        break;
      }
      parent = next - 1u;
    }
  }
}

}  // namespace

// The tags are taken by value because WriteTree sorts each tag's keys in place. Each header block
// is allocated before its tree, so it comes before the tree's nodes in the file.
std::vector<std::uint8_t> BuildIndexFile(const IndexFileInfo& info, std::vector<TagContent> tags) {
  PageWriter writer;
  std::vector<TagEntry> entries;
  for (TagContent& tag : tags) {
    const std::uint32_t headerPage = writer.Allocate();
    TagHeader header = WriteTree(writer, tag.keys);
    header.languageDriver = info.languageDriver;
    header.expression = tag.definition.field;
    header.date = info.date;
    // The span is taken only after WriteTree's allocations, so it points into the buffer as it now
    // stands.
    header.EncodeTo(writer.Block(headerPage));
    TagEntry entry;
    entry.headerPage = headerPage;
    entry.name = tag.definition.name;
    entries.push_back(entry);
  }
  ThreadTags(entries);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i].EncodeTo(std::span(writer.Bytes()).subspan(kTagTableOffset + i * kTagEntrySize));
  }
  FileHeader header;
  header.created = info.date;
  header.updated = info.date;
  header.tableName = info.tableName;
  header.tagsInUse = static_cast<std::uint16_t>(tags.size());
  header.languageDriver = info.languageDriver;
  // Read only after every allocation, so it is the whole file length divided by 512.
  header.pages = writer.Pages();
  header.EncodeTo(writer.Bytes());
  return std::move(writer.Bytes());
}

std::vector<TagDefinition> ReadTagDefinitions(const std::filesystem::path& indexFile) {
  const std::vector<std::uint8_t> head =
      files::ReadFileRange(indexFile, 0, kFirstTagPage * kPageSize);
  const FileHeader header = FileHeader::DecodeFrom(head);
  // The block size must be a whole, nonzero number of 512-byte pages.
  if (header.blockPages == 0 || header.blockBytes != header.blockPages * kPageSize) {
    throw FormatError("el índice tiene un tamaño de bloque no válido"_ansi);
  }
  if (header.tagEntrySize != kTagEntrySize || header.tagsInUse > kTagSlots) {
    throw FormatError("la tabla de etiquetas del índice no es válida"_ansi);
  }
  // Guards against a head too short to hold the tag entries that tagsInUse announces.
  if (head.size() < kTagTableOffset + header.tagsInUse * kTagEntrySize) {
    throw FormatError("la tabla de etiquetas del índice está incompleta"_ansi);
  }
  std::vector<TagDefinition> definitions;
  for (std::size_t i = 0; i < header.tagsInUse; ++i) {
    const TagEntry entry =
        TagEntry::DecodeFrom(std::span(head).subspan(kTagTableOffset + i * kTagEntrySize));
    const std::vector<std::uint8_t> block = files::ReadFileRange(
        indexFile, static_cast<std::uint64_t>(entry.headerPage) * kPageSize, header.blockBytes);
    // TagHeader::DecodeFrom reads one full block, so fewer bytes mean the header page lies beyond
    // the file's end.
    if (block.size() < kBlockSize) {
      throw FormatError("la etiqueta " + entry.name + " apunta fuera del índice"_ansi);
    }
    const TagHeader tag = TagHeader::DecodeFrom(block);
    // The expression must be a bare field name: "AMOUNT" passes, while "AMOUNT*2" or "UPPER(NAME)"
    // fail on the operator or parenthesis characters.
    const bool keepable = (tag.keyType == 'N' || tag.keyType == 'F') &&
                          (tag.keyFormat & (kDescending | kUnique)) == 0 && tag.unique == 0 &&
                          tag.hasFilter == 0 && !tag.expression.empty() &&
                          tag.expression.find_first_of(" +-*/()'\"") == std::string::npos;
    if (!keepable) {
      throw FormatError("la etiqueta " + entry.name + " (" + tag.expression +
                        ") no es una clave numérica ascendente sobre un campo"_ansi);
    }
    definitions.push_back(TagDefinition{entry.name, tag.expression});
  }
  return definitions;
}

}  // namespace tto::mdx
