/*
 * Reads a Grupo element's attributes in the kGrupos order into the seven fields of a SchoolGroup.
 */
#include "intake/SchoolGroup.h"

#include "intake/BuilderReads.h"

namespace tto {

SchoolGroup ReadSchoolGroup(const XmlNode& element) {
  SchoolGroup group;
  reads::ReadAttributes(element, reads::kGrupos.attributes, group.code, group.description,
                        group.teaching, group.shift, group.year, group.letter, group.tutor);
  return group;
}

}  // namespace tto
