#include "intake/SchoolGroup.h"

namespace tto {

SchoolGroup ReadSchoolGroup(const XmlNode& element) {
  SchoolGroup group;
  group.code = element.AttributeText("Codigo");
  group.description = element.AttributeText("Denominacion");
  group.teaching = element.AttributeText("CodigoEnsenanza");
  group.shift = element.AttributeText("Turno");
  group.year = element.AttributeText("Curso");
  group.letter = element.AttributeText("Letra");
  group.tutor = element.AttributeText("CodigoTutor");
  return group;
}

}  // namespace tto
