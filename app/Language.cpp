#include "app/Language.h"

#include <QCoreApplication>
#include <QTranslator>

bool UseLanguage(const QString& language) {
    static QTranslator translator;
    QCoreApplication::removeTranslator(&translator);
    if (language == "de") {
        return true;  // the program's own texts are German
    }
    if (language != "en" || !translator.load(":/i18n/twincam_" + language + ".qm")) {
        return false;
    }
    return QCoreApplication::installTranslator(&translator);
}
