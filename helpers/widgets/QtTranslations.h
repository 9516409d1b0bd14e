#pragma once
// Qt's own texts (file choosers, the overwrite question, standard buttons)
// in Traditional Chinese, from the translations installed with Qt.
class QTranslator;

// Installs the translator on the application (its owner) and gives it, or
// nullptr when the translations are not installed (Qt's texts then stay in
// English).
QTranslator* LoadQtTranslations();
