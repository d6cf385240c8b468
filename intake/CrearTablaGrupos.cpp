#include <string>

#include "core/FirstMatchIndex.h"
#include "core/WorkingTables.h"
#include "intake/BuilderReads.h"
#include "intake/CodigosTabla.h"
#include "intake/IntakeBuilders.h"
#include "intake/MainList.h"
#include "intake/NamesByCode.h"
#include "intake/RunNotes.h"
#include "intake/SchoolGroup.h"

// GRUPOST: Velmora's groups, with a code of at most four characters that is also the code
// the return run writes back, the teaching named in the description, and the tutor when
// the tutor is one of PROFT's teachers. The same rebuild removes CURSOST, which Velmora
// must not find left over from another converter.

namespace tto {

void CrearTablaGrupos(RunState& state) {
  const std::filesystem::path folder = state.exchange.Resolve();
  const TableSchema& schema = working_tables::Grupost();
  DeleteTableFiles(folder, working_tables::kCursost);

  CodigosTabla registry;
  Table grupostTable(schema.name);
  OpenTable grupost(grupostTable, folder, schema.fields);
  OpenTable proft(state.wwTableProfesor, folder);

  const XmlNodeList groups = state.DocXML->SelectNodes(reads::kGrupos.path);

  if (TakesMainList(groups)) {
    NamesByCode teachings(*state.DocXML, reads::kEnsenanzas);
    // A tutor must be a teacher of PROFT: its code as ABREV, as Locate finds it.
    FirstMatchIndex teachers(*proft, "ABREV", {});
    for (std::size_t i = 0; i < groups.Count(); ++i) {
      const XmlNode element = groups.Item(i);
      SchoolGroup group = ReadSchoolGroup(element);

      if (!group.tutor.empty() && teachers.Find(group.tutor) == nullptr) {
        state.summary.Note(NoteKind::TutorNotTeacher, [&] {
          return ElementExample(element, group.code, group.description,
                                "tutor '" + group.tutor + "'");
        });
        group.tutor.clear();
      }

      if (!group.teaching.empty()) {
        if (const auto name = teachings.Find(group.teaching)) {
          group.description += " (" + *name + ")";
        }
      }

      CodeFate fate;
      const std::string code =
          GiveOutCode(group.code, registry, LongCodeRule::FirstTwoLastTwo, &fate);
      NoteCodeFate(state, element, fate, group.code, group.description, code);

      grupost->Append();
      grupost->SetText("ABREV", code);
      grupost->SetText("TURNO", group.shift);
      grupost->SetText("NIVEL", group.teaching);
      grupost->SetText("CURSO", group.year);
      grupost->SetText("GRUPO", group.letter);
      grupost->SetText("DESCRIP", group.description);
      grupost->SetText("TUTOR", group.tutor);
      grupost->Post();
    }
  }

  const std::int64_t rows = grupost->RecordCount();
  grupost.Close();
  state.summary.TableWritten(schema.name, rows);
  proft.Close();
}

}  // namespace tto
