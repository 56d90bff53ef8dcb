#pragma once

#include <QString>

// Makes every text built from now on appear in `language`: "de", the texts the program is
// written in, or "en". False for a language the program does not know.
bool UseLanguage(const QString& language);
