#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

#include "xml/XmlDocument.h"

// What each intake builder reads of the school file: a list of elements by its path, and
// the attributes read from every element of it, in the order they are read. A missing
// attribute ends the intake with the document service's error about the first one a
// builder meets; `check` walks the same descriptions to name every missing one at once, so
// the two cannot drift apart. The builders read their attributes through ReadAttributes,
// which takes one value per name: a name added here fails to compile in its builder until
// the builder takes its value.

namespace tto::reads {

template <std::size_t N>
struct ListRead {
  std::string_view path;
  std::array<std::string_view, N> attributes;
};

// A code and the name it stands for: the catalogue's entries and the lists that
// NamesByCode looks codes up in.
inline constexpr std::array<std::string_view, 2> kCodeAndName = {"Codigo", "Denominacion"};

// CrearTablaMaterias and CrearTablaActividades, each a main list of catalogue entries.
inline constexpr ListRead<2> kMaterias{"/Centro/Materias/Materia", kCodeAndName};
inline constexpr ListRead<2> kTiposActividad{"/Centro/TiposActividad/TipoActividad", kCodeAndName};

// CrearTablaProfesores: the teachers, and when it takes them, the departments by code.
inline constexpr ListRead<5> kProfesores{
    "/Centro/Profesores/Profesor", {"Codigo", "Nombre", "Apellido1", "Apellido2", "CodigoDep"}};
inline constexpr ListRead<2> kDepartamentos{"/Centro/Departamentos/Departamento", kCodeAndName};

// CrearTablaAulas.
inline constexpr ListRead<2> kAulas{"/Centro/Aulas/Aula", {"Denominacion", "Codigo"}};

// CrearTablaGrupos (through ReadSchoolGroup): the groups, and when it takes them, the
// teachings by code.
inline constexpr ListRead<7> kGrupos{
    "/Centro/Grupos/Grupo",
    {"Codigo", "Denominacion", "CodigoEnsenanza", "Turno", "Curso", "Letra", "CodigoTutor"}};
inline constexpr ListRead<2> kEnsenanzas{"/Centro/Ensenanzas/Ensenanza", kCodeAndName};

// CrearTablaTramos: the day of every session, and the start and end times of a session
// whose day is not empty.
inline constexpr ListRead<1> kSesiones{"/Centro/Sesiones/Sesion", {"Dia"}};
inline constexpr std::array<std::string_view, 2> kSesionTimes = {"HoraInicio", "HoraFin"};

// CrearTablaAsignaciones: when it takes the groups (kGrupos.path), every subject any group
// is taught, however few, with its weekly hours.
inline constexpr ListRead<2> kMateriasGrupo{"/Centro/Grupos/Grupo/MateriasGrupo/MateriaGrupo",
                                            {"Codigo", "Horas"}};
// The hours' name, for the place of an error about their value.
inline constexpr std::string_view kHoras = kMateriasGrupo.attributes[1];

// Reads the named attributes of element into values, one for each name, in their order.
template <std::size_t N, typename... Values>
requires(sizeof...(Values) == N && (std::same_as<Values, std::string> && ...)) void ReadAttributes(
    const XmlNode& element, const std::array<std::string_view, N>& names, Values&... values) {
  std::size_t i = 0;
  ((values = element.AttributeText(names[i++])), ...);
}

}  // namespace tto::reads
