#include "platform/WindowFont.h"

#include <QStringList>

QFont WindowFont() {
    QFont font;
    // Liberation Sans comes closest to Tahoma's widths, so the labels' texts fit their sizes.
    font.setFamilies({"Tahoma", "Liberation Sans", "DejaVu Sans"});
    font.setPixelSize(11);
    return font;
}
