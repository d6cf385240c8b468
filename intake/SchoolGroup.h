#pragma once

#include <string>

#include "xml/XmlDocument.h"

namespace tto {

// A Grupo element of the school file, as the group and teaching-load builders read it.
struct SchoolGroup {
  std::string code;         // Codigo
  std::string description;  // Denominacion
  std::string teaching;     // CodigoEnsenanza
  std::string shift;        // Turno
  std::string year;         // Curso
  std::string letter;       // Letra
  std::string tutor;        // CodigoTutor
};

// Reads the attributes in this order, so a missing one is the first that the group builder
// meets; the teaching-load builder comes later and so never meets one.
SchoolGroup ReadSchoolGroup(const XmlNode& element);

}  // namespace tto
