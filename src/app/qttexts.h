#pragma once

class QCoreApplication;

// Qt's own texts (the standard buttons はい/いいえ, the file dialogs, the scroll bars' menus) in
// Japanese, whatever the locale: the interface is Japanese by design. False when Qt's
// translations are not installed; Qt's English texts then stay.
bool InstallQtJapaneseTexts(QCoreApplication& application);
