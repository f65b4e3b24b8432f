#pragma once

class QTranslator;

namespace liron {

// Loads Qt's own Russian texts (the file dialogs, the fields' context menus, the standard
// buttons) from Qt's translations folder, where Debian's qt6-translations-l10n puts them, so
// that nothing in the window speaks English. False when they are not installed.
bool LoadQtTranslations(QTranslator& translator);

}  // namespace liron
