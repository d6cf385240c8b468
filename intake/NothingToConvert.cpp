#include "intake/NothingToConvert.h"

#include "base/AnsiLiteral.h"
#include "base/AnsiText.h"
#include "base/RunError.h"
#include "intake/MainList.h"

namespace tto {

namespace {

// The main lists the builders take their rows from.
constexpr const char* kConvertedLists[] = {
    "/Centro/Materias/Materia",    "/Centro/TiposActividad/TipoActividad",
    "/Centro/Profesores/Profesor", "/Centro/Aulas/Aula",
    "/Centro/Grupos/Grupo",        "/Centro/Sesiones/Sesion",
};

}  // namespace

void RefuseNothingToConvert(const XmlDocument& document, const std::filesystem::path& schoolFile) {
  const std::string file = PathToAnsi(schoolFile);
  const XmlNode root = document.DocumentElement();
  if (root.IsNull()) {
    throw RunError("El archivo XML " + file + " no se puede leer: " + document.LoadProblem() +
                   ". No se ha modificado ninguna tabla.");
  }
  if (root.Name() != "Centro") {
    throw RunError("El elemento raíz del archivo XML "_ansi + file + " es " + root.Name() +
                   ", no Centro: no es un archivo de centro de Ordalis. No se ha modificado "
                   "ninguna tabla.");
  }
  // A list of one element converts as an empty one does: a file of such lists would empty
  // every table and still end as a completed run.
  for (const char* list : kConvertedLists) {
    if (TakesMainList(document.SelectNodes(list))) return;
  }
  throw RunError("El archivo XML " + file +
                 " no contiene nada que convertir: sus listas de materias, tipos de actividad, "
                 "profesores, aulas, grupos y sesiones están vacías o tienen un solo elemento, "
                 "y una lista se convierte solo cuando tiene al menos dos. No se ha modificado "
                 "ninguna tabla."_ansi);
}

}  // namespace tto
