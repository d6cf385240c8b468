/*
 * Writes the benchmarks' input files to disk. WriteSchoolFile streams a fixed-order XML school
 * file, padding codes with Number. WriteReturnFixture writes a small school file and then dBase
 * working tables through WriteTable, which creates each table, opens it, and appends and posts one
 * row per index. Every value is derived from a row or group index by modular arithmetic, so the
 * same arguments always give the same files.
 */
#include "bench/Fixtures.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include "core/WorkingTables.h"
#include "dbase/Table.h"

namespace tto::bench {

namespace {

// Subject codes run MAT000 to MAT299, so three digits are always enough for Number.
constexpr int kSubjectCodes = 300;
constexpr int kTeachings = 40;

// Pads with leading zeros up to width and never cuts: Number(7, 3) gives "007", Number(1234, 3)
// gives "1234".
std::string Number(int value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), '0');
  return text;
}

// Creates a table and appends `rows` rows, each filled by `fill`.
template <typename FillRow>
void WriteTable(const std::filesystem::path& folder, const TableSchema& schema, std::int64_t rows,
                FillRow fill) {
  // The table is created before it is opened. A row count of zero leaves it created with no rows,
  // as for ASIGT below.
  CreateTable(folder, schema.name, schema.fields);
  Table table{schema.name};
  OpenTable open(table, folder);
  for (std::int64_t i = 0; i < rows; ++i) {
    table.Append();
    fill(table, i);
    table.Post();
  }
  open.Close();
}

}  // namespace

void WriteSchoolFile(const std::filesystem::path& path, int groups) {
  std::ofstream out(path, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<Centro Codigo=\"28000001\" Nombre=\"Federaci\xC3\xB3n\" CursoEscolar=\"2024/2025\" "
         "Version=\"1\">\n";
  out << "<Materias>\n";
  for (int i = 0; i < kSubjectCodes; ++i) {
    out << "<Materia Codigo=\"MAT" << Number(i, 3) << "\" Denominacion=\"Materia " << i << "\"/>\n";
  }
  out << "</Materias>\n<TiposActividad>\n";
  for (int i = 0; i < 20; ++i) {
    out << "<TipoActividad Codigo=\"ACT" << i << "\" Denominacion=\"Actividad " << i << "\"/>\n";
  }
  out << "</TiposActividad>\n<Departamentos>\n";
  for (int i = 0; i < 30; ++i) {
    out << "<Departamento Codigo=\"D" << i << "\" Denominacion=\"Departamento " << i << "\"/>\n";
  }
  // For 5000 groups this gives 2502 teachers. The +2 keeps at least two teachers for tiny inputs,
  // and every tutor code P(g % teachers) names one of them.
  const int teachers = groups / 2 + 2;
  out << "</Departamentos>\n<Profesores>\n";
  for (int i = 0; i < teachers; ++i) {
    out << "<Profesor Codigo=\"P" << Number(i, 5) << "\" Nombre=\"Nombre\" Apellido1=\"Uno\" "
        << "Apellido2=\"Dos\" CodigoDep=\"D" << i % 30 << "\"/>\n";
  }
  out << "</Profesores>\n<Aulas>\n";
  for (int i = 0; i < groups / 2 + 2; ++i) {
    out << "<Aula Codigo=\"A" << Number(i, 5) << "\" Denominacion=\"Aula " << i << "\"/>\n";
  }
  out << "</Aulas>\n<Ensenanzas>\n";
  for (int i = 0; i < kTeachings; ++i) {
    out << "<Ensenanza Codigo=\"E" << i
        << "\" Denominacion=\"Ense\xC3\xB1"
           "anza "
        << i << "\"/>\n";
  }
  out << "</Ensenanzas>\n<Grupos>\n";
  // Hours cycle by (g + s) % 6, so neighbouring groups and subjects get different values, one of
  // them zero.
  static const char* const kHours[] = {"04,00", "03,00", "02,50", "01,33", "00,00", "02,00"};
  for (int g = 0; g < groups; ++g) {
    out << "<Grupo Codigo=\"G" << Number(g, 5) << "\" Denominacion=\"Grupo " << g
        << "\" CodigoEnsenanza=\"E" << g % kTeachings << "\" Turno=\"M\" Curso=\"" << g % 4 + 1
        << "\" Letra=\"A\" CodigoTutor=\"P" << Number(g % teachers, 5) << "\">\n<MateriasGrupo>\n";
    // Codes (g + 7s) % 300 stay distinct within a group because 7 × 9 = 63 < 300: group 0 takes
    // MAT000, MAT007, …, MAT063.
    for (int s = 0; s < kSubjectsPerGroup; ++s) {
      out << "<MateriaGrupo Codigo=\"MAT" << Number((g + s * 7) % kSubjectCodes, 3) << "\" Horas=\""
          << kHours[(g + s) % 6] << "\"/>\n";
    }
    out << "</MateriasGrupo>\n</Grupo>\n";
  }
  out << "</Grupos>\n<Sesiones>\n";
  for (const char* day : {"L", "M", "X", "J", "V"}) {
    for (int slot = 0; slot < 7; ++slot) {
      // Slots are 55 minutes from 08:00. Slot 0 runs 08:00–08:55 and slot 6 starts at 480 + 330 =
      // 810 minutes, so it runs 13:30–14:25.
      const int start = 8 * 60 + slot * 55;
      out << "<Sesion Dia=\"" << day << "\" HoraInicio=\"" << Number(start / 60, 2) << ":"
          << Number(start % 60, 2) << "\" HoraFin=\"" << Number((start + 55) / 60, 2) << ":"
          << Number((start + 55) % 60, 2) << "\"/>\n";
    }
  }
  out << "</Sesiones>\n</Centro>\n";
  // A failed write leaves the stream failed, so this one check covers every write above.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

ReturnFiles WriteReturnFixture(const std::filesystem::path& folder, std::int64_t rows, int scale) {
  // create_directory throws if the given folder is missing, but not if ZTEMP already exists.
  const ReturnFiles files{folder / "ZTEMP", folder / "centro.xml"};
  std::filesystem::create_directory(files.exchange);
  std::ofstream school(files.schoolFile, std::ios::binary);
  school << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Centro Codigo=\"28012345\" "
            "Nombre=\"IES Banco de Pruebas\" CursoEscolar=\"2024/2025\" Version=\"3.2\"/>\n";
  // The school file is checked before any table is written.
  if (!school.flush()) throw std::runtime_error("cannot write " + files.schoolFile.string());

  const int groups = 40 * scale, teachers = 80 * scale, rooms = 60 * scale;
  const int subjects = 120 * scale, taskTypes = 15 * scale, days = 5, slotsPerDay = 7;
  const auto code = [](char prefix, std::int64_t n) { return prefix + std::to_string(n); };

  WriteTable(files.exchange, working_tables::Asignomt(), subjects + taskTypes,
             [&](Table& t, std::int64_t i) {
               t.SetText("COD", code(i < subjects ? 'S' : 'T', i));
               t.SetText("NOMBRE", "Materia " + std::to_string(i));
               t.SetBoolean("ESTAREA", i >= subjects);
               t.SetText("ABREV_GESTION", code('M', i));
             });
  WriteTable(files.exchange, working_tables::Proft(), teachers, [&](Table& t, std::int64_t i) {
    t.SetText("ABREV", code('P', i));
    t.SetText("NOMBRE", "Nombre, Apellido " + std::to_string(i));
  });
  WriteTable(files.exchange, working_tables::Aulat(), rooms, [&](Table& t, std::int64_t i) {
    t.SetText("ABREV", code('A', i));
    t.SetText("ABREV_GESTION", code('R', i));
  });
  WriteTable(files.exchange, working_tables::Grupost(), groups,
             [&](Table& t, std::int64_t i) { t.SetText("ABREV", code('G', i)); });
  // DIHO joins day and slot: i = 9 gives DIA "2", HORA "3", DIHO "23". Every slot gets the same
  // times.
  WriteTable(files.exchange, working_tables::Diashorast(), days * slotsPerDay,
             [&](Table& t, std::int64_t i) {
               const auto dia = std::to_string(i / slotsPerDay + 1);
               const auto hora = std::to_string(i % slotsPerDay + 1);
               t.SetText("DIHO", dia + hora);
               t.SetText("DIA", dia);
               t.SetText("HORA", hora);
               t.SetText("HORADESDE", "08:00");
               t.SetText("HORAHASTA", "08:55");
             });
  WriteTable(files.exchange, working_tables::Asigt(), 0, [](Table&, std::int64_t) {});
  WriteTable(files.exchange, working_tables::Soluc(), rows, [&](Table& t, std::int64_t i) {
    // Row i = 12 is a lesson on DIA 3 at HORA (12/5 % 7) + 1 = 3, in G36 with P52 and A36. The
    // multipliers 3, 11 and 13 spread consecutive rows over different groups, teachers and rooms.
    const bool task = i % 20 == 0;
    const std::string asig =
        task ? code('T', subjects + i % taskTypes) : code('S', (i * 7) % subjects);
    t.SetText("ASIG", asig);
    t.SetText("TAREA", task ? asig : "CCM");
    // Rows with i % 50 == 1 get DIA 0, the unplaced rows. All others get days 1 to 5.
    t.SetInteger("DIA", i % 50 == 1 ? 0 : static_cast<int>(i % days) + 1);
    t.SetFloat("HORA", static_cast<double>((i / days) % slotsPerDay + 1));
    t.SetText("CODGRUPO", code('G', (i * 3) % groups));
    t.SetText("PROF", code('P', (i * 11) % teachers));
    t.SetText("AULA", code('A', (i * 13) % rooms));
  });
  return files;
}

}  // namespace tto::bench
