#include "app/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool UseLanguage(const QString& language) {
    static QTranslator translator;
    // Qt's own texts: the buttons of the message boxes, the edit fields' context menu.
    static QTranslator qtTranslator;
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::removeTranslator(&qtTranslator);
    if (language != "de" && language != "en") {
        return false;
    }
    // Without Qt's translations installed its texts stay English.
    if (qtTranslator.load("qtbase_" + language,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&qtTranslator);
    }
    if (language == "de") {
        return true;  // the program's own texts are German
    }
    if (!translator.load(":/i18n/twincam_" + language + ".qm")) {
        return false;
    }
    return QCoreApplication::installTranslator(&translator);
}
