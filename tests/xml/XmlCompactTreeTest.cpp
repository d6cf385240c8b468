// A loaded document is read from a compact tree built from the parser's events until its
// first change, then from libxml2's tree. Both must answer every question alike: which
// elements a path selects, their names, lines and parents, and every attribute as the
// document holds it. libxml2 read on its own here lists what to ask about.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/ErrorText.h"
#include "tests/support/ScratchFolder.h"
#include "xml/XmlDocument.h"
#include "xml/XmlEvents.h"
#include "xml/XmlUntrusted.h"

namespace tto {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::ReadFileBytes;
using testing::ScratchFolder;

// Fixture files are read from the folder named by TTO_FIXTURES_DIR.
const fs::path kFixtures = fs::path(TTO_FIXTURES_DIR);

// One element to ask about: the path that selects it, its place in that selection and the
// names of its attributes.
struct Question {
  // Built from qualified names starting at the root, with no positions, such as /Centro/Aula.
  std::string path;
  // Counts the elements with the same path that come earlier in document order, so the second Aula
  // under /Centro gets index 1.
  std::size_t index = 0;
  std::vector<std::string> attributes;
};

// Gives prefix:name when the node's namespace has a prefix, and the bare name for no namespace or
// the default one. Attributes reach it by cast, since xmlAttr starts with the same type, name and
// ns fields that this function reads.
std::string QualifiedName(const xmlNode* node) {
  std::string name;
  if (node->ns != nullptr && node->ns->prefix != nullptr) {
    name = reinterpret_cast<const char*>(node->ns->prefix);
    name += ':';
  }
  return name + reinterpret_cast<const char*>(node->name);
}

// Walks depth first, parent before children, so questions come in document order. seen is shared
// by the whole walk, so one path's indices count across different parents.
void Collect(const xmlNode* parent, const std::string& parentPath,
             std::map<std::string, std::size_t>& seen, std::vector<Question>& out) {
  for (const xmlNode* child = parent->children; child != nullptr; child = child->next) {
    // Text, comments, processing instructions and CDATA are skipped; only elements become
    // questions.
    if (child->type != XML_ELEMENT_NODE) continue;
    Question question;
    question.path = parentPath + "/" + QualifiedName(child);
    // Post-increment: the first element with a path gets index 0 and the next gets 1.
    question.index = seen[question.path]++;
    for (const xmlAttr* a = child->properties; a != nullptr; a = a->next) {
      question.attributes.push_back(QualifiedName(reinterpret_cast<const xmlNode*>(a)));
    }
    // A name no test document gives any element, so each element is also asked about an attribute
    // it lacks.
    question.attributes.push_back("Ausente");
    // The path is copied before question is moved into out, because the recursion still needs it.
    const std::string path = question.path;
    out.push_back(std::move(question));
    Collect(child, path, seen, out);
  }
}

// Parses with libxml2 alone, without network access or error output. A document libxml2 refuses
// yields no questions, so the comparison then covers nothing but the load.
std::vector<Question> QuestionsFor(const std::string& bytes) {
  std::vector<Question> questions;
  xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) return questions;
  std::map<std::string, std::size_t> seen;
  // The document node is passed as the parent, so the root element is its first element child and
  // gets the path /Name.
  Collect(reinterpret_cast<const xmlNode*>(doc), "", seen, questions);
  xmlFreeDoc(doc);
  return questions;
}

// Turns each node into one line of text, so the two trees' results compare as plain strings and a
// mismatch shows both lines.
std::vector<std::string> Answers(const std::vector<XmlNode>& nodes,
                                 const std::vector<Question>& questions) {
  std::vector<std::string> answers;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const XmlNode& node = nodes[i];
    // Parent and grandparent names are asked too, so the root, whose parent is the document, is
    // covered.
    std::string line = node.Name() + " line " + std::to_string(node.Line()) + " parent " +
                       node.ParentNode().Name() + " grandparent " +
                       node.ParentNode().ParentNode().Name();
    for (const std::string& attribute : questions[i].attributes) {
      // Each read goes through ErrorOf, and ErrorOf's result is appended after the read's own
      // text, so differing errors from the two trees also make the lines differ.
      line += " | " + attribute + (node.HasAttribute(attribute) ? "=" : "?") +
              ErrorOf([&] { line += "[" + node.AttributeText(attribute) + "]"; }) +
              ErrorOf([&] { line += "[" + node.AttributeTextUtf8(attribute) + "]"; });
    }
    // The last step of the path is the element's own qualified name, for example Aula from
    // /Centro/Aula, which is then selected relative to the element.
    const std::string child = questions[i].path.substr(questions[i].path.rfind('/') + 1);
    line += " self-named children " + std::to_string(node.SelectNodes(child).Count());
    answers.push_back(line);
  }
  return answers;
}

std::vector<XmlNode> Select(const XmlDocument& doc, const std::vector<Question>& questions) {
  // try_emplace adds an empty list the first time a path appears, and isNew then runs the
  // selection once for it.
  std::map<std::string, XmlNodeList> lists;  // each path selected once
  std::vector<XmlNode> nodes;
  for (const Question& question : questions) {
    auto [list, isNew] = lists.try_emplace(question.path);
    if (isNew) list->second = doc.SelectNodes(question.path);
    // The question's index picks its element out of that path's selection.
    nodes.push_back(list->second.Item(question.index));
  }
  return nodes;
}

std::string LongFile() {
  std::string text = "<Centro>\n";
  // 70000 one-line elements after the opening line, so later elements stand on lines above 65535
  // and their line numbers are compared there.
  for (int i = 0; i < 70000; ++i) text += "<Aula Codigo=\"A" + std::to_string(i) + "\"/>\n";
  return text + "<Ultima/></Centro>\n";
}

struct TreeCase {
  const char* name;
  std::string bytes;
};

const std::vector<TreeCase>& TreeCases() {
  // Built on the first call and kept, so the instantiation and each test see the same cases at the
  // same indices, and the fixtures are read once.
  static const std::vector<TreeCase> cases = {
      {"Realistic", ReadFileBytes(kFixtures / "school" / "realistic.xml")},
      {"Utf16", ReadFileBytes(kFixtures / "xml" / "school-utf16le-bom.xml")},
      {"Latin1", ReadFileBytes(kFixtures / "xml" / "school-iso-8859-1.xml")},
      {"Prolog", ReadFileBytes(kFixtures / "xml" / "prolog.xml")},
      {"InternalEntities", ReadFileBytes(kFixtures / "xml" / "internal-entities.xml")},
      {"Namespaces",
       "<c:Centro xmlns:c=\"urn:c\" xmlns=\"urn:d\"><c:Aulas><Aula c:Codigo=\"1\" Codigo=\"2\" "
       "xml:lang=\"es\"/></c:Aulas><Aulas><Aula/></Aulas></c:Centro>"},
      {"UndeclaredPrefix", "<Centro><p:Aula p:Codigo=\"1\" Codigo=\"2\"/></Centro>"},
      {"DefaultsFromTheDocumentTypeAreNotAttributes",
       "<!DOCTYPE Centro [<!ATTLIST Aula Planta CDATA \"0\" Codigo CDATA #IMPLIED>]>"
       "<Centro><Aula Codigo=\"A\"/><Aula/></Centro>"},
      {"ElementsInsideAnEntityAreNotTheDocuments",
       "<!DOCTYPE Centro [<!ENTITY aulas \"<Aula Codigo='E'/>\">]>"
       "<Centro><Aulas>&aulas;<Aula Codigo=\"R\"/>&aulas;</Aulas></Centro>"},
      {"WhiteSpaceAndReferencesInValues",
       "<Centro a=\"x&#9;y\" b=\"l1\nl2\tz\r\n\" c=\" &lt;&amp;&gt;&quot;&apos; \" "
       "d=\"&#38;&#x3C;\" "
       "e=\"\xC3\xB1&#x20AC;&#x1F600;\"/>"},
      {"TextCdataCommentsAndInstructionsInside",
       "<Centro>texto<!-- c --><?pi x?><![CDATA[<Aula/>]]><Aula>m\xC3\xA1s</Aula>fin</Centro>"},
      {"ReferenceToAnUndeclaredEntityWithAnExternalSubset",
       "<!DOCTYPE Centro SYSTEM \"centro.dtd\"><Centro a=\"x&nada;y\"><Aula "
       "b=\"&nada;\"/></Centro>"},
      {"UndeclaredEntityBesideDeclaredOnes",
       "<!DOCTYPE Centro SYSTEM \"centro.dtd\" [<!ENTITY e \"v\">]><Centro a=\"&nada;\" "
       "b=\"&e;\"/>"},
      {"LinesBeyond65535", LongFile()},
  };
  return cases;
}

class CompactTree : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CompactTree, AnswersAsLibxml2sTreeAndHandlesFollowTheFirstChange) {
  const TreeCase& treeCase = TreeCases()[GetParam()];
  ScratchFolder scratch;
  const fs::path file = scratch.Write("centro.xml", treeCase.bytes);
  const std::vector<Question> questions = QuestionsFor(treeCase.bytes);

  XmlDocument compact;
  compact.Load(file);
  // These handles come from the compact tree, before any change is made.
  const std::vector<XmlNode> handles = Select(compact, questions);
  const std::vector<std::string> before = Answers(handles, questions);

  XmlDocument changed;
  changed.Load(file);
  // Creating an element is a change, so the changed document answers from libxml2's tree.
  changed.CreateElement("cambio");  // libxml2's tree from here on
  // Fresh selections in the changed document must give exactly the compact tree's lines.
  EXPECT_EQ(Answers(Select(changed, questions), questions), before);
  EXPECT_EQ(compact.DocumentElement().Name(), changed.DocumentElement().Name());

  // Now the compact document changes too: the handles taken earlier must still give the same
  // answers and equal fresh selections.
  compact.CreateElement("cambio");
  EXPECT_EQ(Answers(handles, questions), before) << "handles taken before the change";
  EXPECT_EQ(Select(compact, questions), handles);
}

// One test per case, named after it, with the index into TreeCases as the parameter.
INSTANTIATE_TEST_SUITE_P(Documents, CompactTree,
                         ::testing::Range<std::size_t>(0, TreeCases().size()),
                         [](const auto& info) {
                           return std::string(TreeCases()[info.param].name);
                         });

// The first change reads the file again; a file that no longer holds what was loaded is
// refused with an error naming it, never taken for the loaded document.
TEST(CompactTree, FileChangedSinceTheLoadIsNotTakenForTheDocument) {
  ScratchFolder scratch;
  const fs::path file = scratch.Write("centro.xml", "<Centro Codigo=\"1\"><Aula/></Centro>");
  XmlDocument unchanged;
  unchanged.Load(file);
  XmlDocument changed;
  changed.Load(file);
  // The handle is taken while the file still holds the loaded bytes.
  const XmlNode aula = changed.SelectSingleNode("/Centro/Aula");
  scratch.Write("centro.xml", "<Centro Codigo=\"2\"><Aula/></Centro>");
  // Before any change, reads come from what was loaded, not from the rewritten file.
  EXPECT_EQ(changed.DocumentElement().AttributeText("Codigo"), "1") << "reads stay the loaded ones";
  // Removing a child is the first change, which reads the file again and finds other bytes; the
  // error must name the file.
  const std::string error = ErrorOf([&] { aula.ParentNode().RemoveChild(aula); });
  EXPECT_NE(error.find("centro.xml"), std::string::npos) << error;
  EXPECT_NE(error.find("ha cambiado"), std::string::npos) << error;

  // The original bytes are back, so the first change to the other document, loaded from those
  // bytes, succeeds.
  scratch.Write("centro.xml", "<Centro Codigo=\"1\"><Aula/></Centro>");
  unchanged.DocumentElement().SetAttribute("Nombre", "n");  // the same bytes again: fine
  EXPECT_EQ(unchanged.DocumentElement().AttributeText("Nombre"), "n");
}

// Whether a file parses does not depend on how it is read: the events refuse exactly the
// files the tree parser refuses (entity limits and undeclared references included).
TEST(CompactTree, ParsesExactlyWhatTheTreeParses) {
  // Discards every event, so only whether parsing succeeds is compared.
  struct NullSink final : xml::ElementSink {
    void StartElement(std::string_view, long, std::span<const xml::AttributeEvent>) override {}
    void EndElement() override {}
  };
  // Documents that are empty, unclosed or hold two roots, a repeated attribute, undeclared entity
  // references with and without a document type, nested entity expansion, and an unknown encoding.
  std::vector<std::string> cases = {
      "",
      "<Centro>",
      "<Centro/><Centro/>",
      "<Centro a=\"1\" a=\"2\"/>",
      "<Centro>&desconocida;</Centro>",
      "<Centro a=\"&nada;\"/>",
      "<!DOCTYPE Centro SYSTEM \"c.dtd\" [<!ENTITY e \"v\">]><Centro a=\"&nada;\"/>",
      "<!DOCTYPE C [<!ENTITY a \"&b;&b;\"><!ENTITY b \"&c;&c;\"><!ENTITY c \"xx\">]><C v=\"&a;\"/>",
      "<?xml version=\"1.0\" encoding=\"x-desconocida\"?><Centro/>",
  };
  // Every tree case and every fixture in the xml folder are added as well.
  for (const TreeCase& treeCase : TreeCases()) cases.push_back(treeCase.bytes);
  for (const auto& entry : fs::directory_iterator(kFixtures / "xml")) {
    cases.push_back(ReadFileBytes(entry.path()));
  }
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.substr(0, 200));
    NullSink sink;
    // Only success or failure is compared: each parser must refuse exactly the documents the other
    // refuses.
    EXPECT_EQ(xml::ParseUntrustedEvents(bytes, sink) == nullptr,
              xml::ParseUntrusted(bytes) == nullptr);
  }
}

}  // namespace
}  // namespace tto
