#include <string>
#include <unordered_map>
#include <vector>

#include "base/AnsiText.h"
#include "core/WorkingTables.h"
#include "intake/BuilderReads.h"
#include "intake/IntakeBuilders.h"
#include "intake/MainList.h"
#include "intake/RunNotes.h"
#include "intake/SchoolFilePlace.h"
#include "intake/SchoolGroup.h"
#include "intake/TeachingLoad.h"

// ASIGT: one row for every subject a group is taught, group by group in document order,
// with the load in sessions Velmora plans with.

namespace tto {
namespace {

struct Subject {
  std::string code;
  float load = 0.0f;
};

void AppendLoadRow(Table& asigt, const SchoolGroup& group, const Subject& subject) {
  asigt.Append();
  asigt.SetText("CASIG", subject.code);
  asigt.SetText("CPROF", "");
  asigt.SetText("CGRUP", group.code);
  asigt.SetText("CAULA", "");
  asigt.SetText("TURNO", group.shift);
  asigt.SetText("NIVEL", group.teaching);
  asigt.SetText("CURSO", group.year);
  asigt.SetText("GRUPO", group.letter);
  asigt.SetFloat("HORAS", static_cast<double>(subject.load));
  asigt.SetText("SESIONES", SessionPattern(subject.load));
  asigt.SetText("CTAREA", "CCM");
  asigt.SetText("ASIG_GESTION", group.code);
  asigt.Post();
}

// A group owns the subject elements whose enclosing Grupo carries its code: compared as
// the document holds that code, so a group code with a character that Windows-1252 lacks
// (a '?' in program text) owns none.
using SubjectsByGroupCode = std::unordered_map<std::string, std::vector<Subject>>;

// The first group's pass visits every subject element of the file in document order: each
// one's hours are converted, so a defective element anywhere ends the run here, after the
// rows already posted. The pass also sorts the subjects by their group's code, so that the
// later groups find theirs without visiting the whole list again.
SubjectsByGroupCode FirstGroupPass(RunState& state, const XmlNodeList& subjects,
                                   const SessionLengths& lengths, Table& asigt,
                                   const SchoolGroup& firstGroup) {
  SubjectsByGroupCode byGroup;
  const std::string firstKey = AnsiToUtf8(firstGroup.code);
  for (std::size_t i = 0; i < subjects.Count(); ++i) {
    const XmlNode element = subjects.Item(i);
    Subject subject;
    std::string hours;
    reads::ReadAttributes(element, reads::kMateriasGrupo.attributes, subject.code, hours);
    LoadFate fate;
    subject.load = ConvertingAttribute(element, reads::kHoras,
                                       [&] { return TeachingLoad(hours, lengths, &fate); });
    if (fate.negative) {
      state.summary.Note(NoteKind::NegativeHours, [&] {
        return ElementExample(element, subject.code, {}, "horas " + hours);
      });
    }
    if (fate.roundedUp) {
      state.summary.Note(NoteKind::LoadRoundedUp, [&] {
        return ElementExample(element, subject.code, {}, "horas " + hours);
      });
    }
    if (subject.code.empty()) continue;

    std::string groupKey = element.ParentNode().ParentNode().AttributeTextUtf8("Codigo");
    if (groupKey == firstKey) AppendLoadRow(asigt, firstGroup, subject);
    byGroup[std::move(groupKey)].push_back(std::move(subject));
  }
  return byGroup;
}

}  // namespace

void CrearTablaAsignaciones(RunState& state) {
  const std::filesystem::path folder = state.exchange.Resolve();
  const TableSchema& schema = working_tables::Asigt();
  Table asigtTable(schema.name);
  OpenTable asigt(asigtTable, folder, schema.fields);
  OpenTable grupos(state.wwTableGrupos, folder);
  OpenTable nomAsg(state.wwTableNomAsg, folder);

  const XmlNodeList groups = state.DocXML->SelectNodes(reads::kGrupos.path);
  const XmlNodeList subjects = state.DocXML->SelectNodes(reads::kMateriasGrupo.path);
  const SessionLengths lengths{state.Duracion1, state.Duracion2, state.Duracion3};

  if (TakesMainList(groups)) {
    const SchoolGroup first = ReadSchoolGroup(groups.Item(0));
    const SubjectsByGroupCode byGroup = FirstGroupPass(state, subjects, lengths, *asigt, first);
    for (std::size_t g = 1; g < groups.Count(); ++g) {
      const SchoolGroup group = ReadSchoolGroup(groups.Item(g));
      const auto owned = byGroup.find(AnsiToUtf8(group.code));
      if (owned == byGroup.end()) continue;
      for (const Subject& subject : owned->second) AppendLoadRow(*asigt, group, subject);
    }
  }

  const std::int64_t rows = asigt->RecordCount();
  asigt.Close();
  state.summary.TableWritten(asigtTable.TableName(), rows);
  grupos.Close();
  nomAsg.Close();
}

}  // namespace tto
