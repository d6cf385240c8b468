/*
 * Defines each Velmora table's schema once. Each is a function-local static, built on its first
 * call and returned by reference, so every caller shares one object for the program's lifetime.
 * Text builds a text field of a given width. Of builds a field of another kind with width 0.
 * CreateTable hands a schema's parts to the lower-level overload of the same name.
 */
#include "core/WorkingTables.h"

namespace tto {

namespace working_tables {

namespace {

FieldDef Text(const char* name, int width) {
  return {name, FieldKind::Text, width};
}

FieldDef Of(const char* name, FieldKind kind) {
  return {name, kind, 0};
}

}  // namespace

const TableSchema& Asignomt() {
  // C++ makes this first initialization thread-safe, and the reference stays valid until the
  // program ends. The same holds for every schema below.
  static const TableSchema schema{
      std::string(kAsignomt),
      {Text("COD", 10), Text("CODLARGO", 10), Text("NOMBRE", 80), Text("CODTAREA", 12),
       Of("ESTAREA", FieldKind::Boolean), Text("ABREV_GESTION", 10)},
      {}};
  return schema;
}

const TableSchema& Proft() {
  static const TableSchema schema{
      std::string(kProft), {Text("ABREV", 10), Text("NOMBRE", 80), Text("DEPART", 40)}, {}};
  return schema;
}

const TableSchema& Aulat() {
  static const TableSchema schema{std::string(kAulat),
                                  {Text("ABREV", 10), Text("NOMBRE", 80), Text("EDIFICIO", 1),
                                   Of("MAXALUM", FieldKind::Integer), Text("ABREV_GESTION", 20)},
                                  {}};
  return schema;
}

const TableSchema& Grupost() {
  static const TableSchema schema{
      std::string(kGrupost),
      {Text("ABREV", 10), Text("TURNO", 1), Text("NIVEL", 5), Text("CURSO", 3), Text("GRUPO", 2),
       Text("DESCRIP", 80), Text("TUTOR", 10)},
      {}};
  return schema;
}

const TableSchema& Diashorast() {
  static const TableSchema schema{
      std::string(kDiashorast),
      {Text("DIHO", 10), Text("CODDIHO", 10), Text("DIA", 20), Text("TEXTODIA", 20),
       Text("HORA", 8), Text("TEXTOHOR", 15), Text("HORADESDE", 8), Text("HORAHASTA", 8),
       Text("MINUTOS", 8), Of("SESION_ORDEN", FieldKind::Integer), Text("PLANTILLA", 20)},
      {}};
  return schema;
}

const TableSchema& Countses() {
  // Of all these schemas, COUNTSES alone has an index: one entry naming NSES twice. The others
  // pass an empty list.
  static const TableSchema schema{std::string(kCountses),
                                  {Text("DURACION", 10), Of("NSES", FieldKind::Integer)},
                                  {{"NSES", "NSES"}}};
  return schema;
}

const TableSchema& Asigt() {
  static const TableSchema schema{
      std::string(kAsigt),
      {Text("CASIG", 10), Text("CPROF", 10), Text("CGRUP", 10), Text("CAULA", 10), Text("TURNO", 1),
       Text("NIVEL", 5), Text("CURSO", 3), Text("GRUPO", 2), Of("HORAS", FieldKind::Float),
       Text("SESIONES", 20), Text("CTAREA", 10), Text("ASIG_GESTION", 10)},
      {}};
  return schema;
}

const TableSchema& Soluc() {
  // SOLUC is not in kIntakeTables, so the intake's run over its seven tables does not create it.
  // Its schema serves those who write it as Velmora does and those who read it back.
  static const TableSchema schema{
      std::string(kSoluc),
      {Text("ASIG", 10), Text("TAREA", 10), Of("DIA", FieldKind::Integer),
       Of("HORA", FieldKind::Float), Text("CODGRUPO", 10), Text("PROF", 10), Text("AULA", 10)},
      {}};
  return schema;
}

}  // namespace working_tables

void CreateTable(const std::filesystem::path& folder, const TableSchema& schema) {
  // The schema's name carries no extension, as the overload receives it.
  CreateTable(folder, schema.name, schema.fields, schema.indexes);
}

}  // namespace tto
