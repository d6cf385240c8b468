#include <optional>
#include <string>

#include "core/WorkingTables.h"
#include "intake/BuilderReads.h"
#include "intake/CodigosTabla.h"
#include "intake/IntakeBuilders.h"
#include "intake/MainList.h"
#include "intake/NamesByCode.h"
#include "intake/RunNotes.h"

namespace tto {

// Rebuilds the teacher table PROFT: one row per teacher with a code distinct within the
// table (ignoring letter case), the full name and the department's name.
void CrearTablaProfesores(RunState& state) {
  const std::filesystem::path folder = state.exchange.Resolve();
  Table& proft = state.wwTableProfesor;
  CodigosTabla registry;
  // A teacher's DEPART is the name of its department, or the code itself where no
  // department has it.
  NamesByCode departments(*state.DocXML, reads::kDepartamentos);

  const XmlNodeList teachers = state.DocXML->SelectNodes(reads::kProfesores.path);
  OpenTable open(proft, folder, working_tables::Proft().fields);
  if (TakesMainList(teachers)) {
    for (std::size_t i = 0; i < teachers.Count(); ++i) {
      const XmlNode teacher = teachers.Item(i);
      std::string code;
      std::string nombre;
      std::string apellido1;
      std::string apellido2;
      std::string departmentCode;
      reads::ReadAttributes(teacher, reads::kProfesores.attributes, code, nombre, apellido1,
                            apellido2, departmentCode);

      const std::string fullName = nombre + ", " + apellido1 + " " + apellido2;
      const std::optional<std::string> departmentName =
          departmentCode.empty() ? std::nullopt : departments.Find(departmentCode);
      const std::string depart = departmentName.value_or(departmentCode);
      if (!departmentCode.empty() && !departmentName) {
        state.summary.Note(NoteKind::DepartmentMissing, [&] {
          return ElementExample(teacher, code, fullName, "departamento '" + departmentCode + "'");
        });
      }
      // The registry compares whole codes; the store cuts ABREV to its width afterwards.
      CodeFate fate;
      const std::string abrev = GiveOutCode(code, registry, LongCodeRule::Keep, &fate);
      NoteCodeFate(state, teacher, fate, code, fullName, abrev);
      NoteCut(state, teacher, abrev, 10, fullName);

      proft.Append();
      proft.SetText("ABREV", abrev);
      proft.SetText("NOMBRE", fullName);
      proft.SetText("DEPART", depart);
      proft.Post();
    }
  }
  const std::int64_t rows = proft.RecordCount();
  open.Close();
  state.summary.TableWritten(proft.TableName(), rows);
}

}  // namespace tto
