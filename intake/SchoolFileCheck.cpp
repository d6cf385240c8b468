/*
 * Checks a loaded school file before any table changes and throws a RunError naming the file in
 * three cases: the document has no root, the root is not Centro, or none of the six converted
 * lists has an element.
 */
#include "intake/SchoolFileCheck.h"

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"

namespace tto {

namespace {

// The lists the builders take their rows from.
constexpr const char* kConvertedLists[] = {
    "/Centro/Materias/Materia",    "/Centro/TiposActividad/TipoActividad",
    "/Centro/Profesores/Profesor", "/Centro/Aulas/Aula",
    "/Centro/Grupos/Grupo",        "/Centro/Sesiones/Sesion",
};

}  // namespace

void RefuseNothingToConvert(const XmlDocument& document, const std::string& schoolFile) {
  const std::string file = PathToAnsi(schoolFile);
  const XmlNode root = document.DocumentElement();
  if (root.IsNull()) {
    // LoadProblem supplies the parser's reason why the load failed.
    throw RunError("El archivo XML " + file + " no se puede leer: " + document.LoadProblem() +
                   ". No se ha modificado ninguna tabla.");
  }
  if (root.Name() != "Centro") {
    throw RunError("El elemento raíz del archivo XML "_ansi + file + " es " + root.Name() +
                   ", no Centro: no es un archivo de centro de Ordalis. No se ha modificado "
                   "ninguna tabla.");
  }
  // The first list that holds any element ends the check, so a file with a single Aula passes.
  for (const char* list : kConvertedLists) {
    if (document.SelectNodes(list).Count() > 0) return;
  }
  throw RunError("El archivo XML " + file +
                 " no contiene nada que convertir (ni materias, ni tipos de actividad, ni "
                 "profesores, ni aulas, ni grupos, ni sesiones). No se ha modificado ninguna "
                 "tabla.");
}

}  // namespace tto
