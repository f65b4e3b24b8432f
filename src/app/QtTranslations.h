#pragma once

class QTranslator;

namespace liron {

// Loads Qt's own Russian texts (the file dialogs, the fields' context menus, the standard
// buttons) from Qt's translations folder, where Debian's qt6-translations-l10n puts them, so
// that nothing in the window speaks English. False when they are not installed.
bool LoadQtTranslations(QTranslator& translator);

// The window's language and settings, as the program sets them before its window opens: Russian
// whatever the system's language (Qt's own texts from `qtTexts`, which must outlive the window,
// and what the file dialogs say of a file), the settings in ~/.config/liron/liron.conf.
void SetUpWindowApplication(QTranslator& qtTexts);

}  // namespace liron
