#pragma once

#include <QString>

#include "core/Shell.h"

class QFont;
class QMessageBox;

namespace tto::app {

// How the system's message boxes look: the main window's font; the information icon for
// information ("Proceso finalizado", the reminder before a return) and the warning icon for
// a warning (an error, a missing file); wide enough that the title bar shows the whole caption; and
// for screen readers the kind of message ("Información", "Aviso") as the box's description, since
// they do not see the icon. Call once the box has its caption and text; the box keeps its buttons.
void DressMessageBox(QMessageBox& box, const QFont& font, MessageKind kind);

// Puts a text of several lines below the box's message, as plain text whatever a folder's
// name in it holds, in a box wide enough that its lines need not wrap, as far as two thirds of
// the screen allow. Call before DressMessageBox.
void PutTextBelow(QMessageBox& box, const QString& text, const QFont& font);

// The width a window needs for its title bar to show the caption whole. Window managers
// draw the caption in a title font of their own, usually bold and larger than the
// application's, centred between the window's buttons: room for the caption in such a
// font and for three buttons on either side.
int CaptionWidth(const QString& caption);

}  // namespace tto::app
