#pragma once

#include "base/AnsiLiteral.h"

// The system's own message texts, in program text (Windows-1252).

namespace tto::messages {

inline constexpr const char* kApplicationTitle = "TransTarvosOrdalis";
inline constexpr const char* kNoExisteArchivo = "No existe archivo";
inline constexpr const char* kProcesoFinalizado = "Proceso finalizado";
inline constexpr const char* kNoExisteArchivoXmlOSolucion =
    "No existe archivo XML o Solución."_ansi;
inline constexpr const char* kAbrirFicheroOrdalis =
    "Deberá Abrir el fichero XML de ORDALIS,\r\n"_ansi
    "desde el cual realizó la Importación a Velmora"_ansi;

// Added to every error of an intake: the tables change together or not at all.
inline constexpr const char* kNingunaTablaCambiada = "\r\nNo se ha modificado ninguna tabla.";

}  // namespace tto::messages
