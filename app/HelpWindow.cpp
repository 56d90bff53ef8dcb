/*
 * Shows a fixed table of inputs and their actions in a read-only window and places it beside
 * another window. The constructor translates the entries once into table cells, and the list
 * handed out is read back from those cells, so both keep the language in force when the window was
 * built. Row heights depend on the column width, so each resize event schedules a new measurement.
 * A place is computed only while the window is hidden; a visible one stays where the user put it.
 */
#include "app/HelpWindow.h"

#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Both texts are lookup keys, not yet translated: QT_TRANSLATE_NOOP only marks them for the
// translation tools under the context THelpWindow, which is the one tr uses in the constructor. A
// key name such as "F5" is not marked, and tr returns a text unchanged when it finds no
// translation.
struct THelpEntry {
    const char* input;
    const char* action;
};

// The English texts of the first column are the README's, word for word.
const THelpEntry kEntries[] = {
    {QT_TRANSLATE_NOOP("THelpWindow", "linke Maustaste + Ziehen"),
     QT_TRANSLATE_NOOP("THelpWindow", "Kamera seitwärts und hoch/runter bewegen")},
    {QT_TRANSLATE_NOOP("THelpWindow", "Mausrad"),
     QT_TRANSLATE_NOOP("THelpWindow",
                       "entlang der Bildschirmachse bewegen; mit einem Modell: zum Gezeigten "
                       "unter dem Mauszeiger hin zoomen (über dem Himmel zum Drehpunkt)")},
    {QT_TRANSLATE_NOOP("THelpWindow", "rechte Maustaste + Ziehen"),
     QT_TRANSLATE_NOOP("THelpWindow", "um den Drehpunkt drehen")},
    {QT_TRANSLATE_NOOP("THelpWindow", "rechte Maustaste + Mausrad"),
     QT_TRANSLATE_NOOP("THelpWindow", "um die Bildschirmachse rollen")},
    {QT_TRANSLATE_NOOP("THelpWindow", "Doppelklick links auf Gezeichnetes"),
     QT_TRANSLATE_NOOP("THelpWindow",
                       "diesen Punkt zum Drehpunkt machen; das Bild bleibt (auf dem Himmel: "
                       "nichts)")},
    {QT_TRANSLATE_NOOP("THelpWindow", "Shift + Klick links auf Gezeichnetes"),
     QT_TRANSLATE_NOOP("THelpWindow",
                       "mit einem Modell: messen; zwei Punkte geben den Abstand in den Einheiten "
                       "der Datei, ein dritter beginnt neu (Shift + Ziehen bewegt wie Ziehen)")},
    {QT_TRANSLATE_NOOP("THelpWindow", "Alt oder Strg gedrückt"),
     QT_TRANSLATE_NOOP("THelpWindow",
                       "sechzigfache Schritte beim Bewegen und Drehen, größere beim Zoomen")},
    {QT_TRANSLATE_NOOP("THelpWindow", "Pfeiltasten, Bild auf, Bild ab"),
     QT_TRANSLATE_NOOP("THelpWindow", "Drehpunkt verschieben")},
    {QT_TRANSLATE_NOOP("THelpWindow", "Shift + Pfeiltasten / Bild auf / Bild ab"),
     QT_TRANSLATE_NOOP("THelpWindow", "mit den Tasten drehen")},
    {"0", QT_TRANSLATE_NOOP("THelpWindow", "Drehpunkt zurück in den Ursprung")},
    {"A", QT_TRANSLATE_NOOP("THelpWindow", "Szene ausrichten")},
    {"I", QT_TRANSLATE_NOOP("THelpWindow", "Richtung umkehren")},
    {"U",
     QT_TRANSLATE_NOOP("THelpWindow", "zwischen den Achsen der Kamera und der Szene umschalten")},
    {"R", QT_TRANSLATE_NOOP("THelpWindow", "Platzierung zurücksetzen")},
    {"F", QT_TRANSLATE_NOOP("THelpWindow",
                            "das Modell (sonst den Würfel) einpassen, die Blickrichtung bleibt")},
    {"O", QT_TRANSLATE_NOOP("THelpWindow",
                            "Modelldatei öffnen (auch: eine Datei auf das Fenster ziehen)")},
    {"Esc", QT_TRANSLATE_NOOP("THelpWindow",
                              "das Lesen eines Modells abbrechen, sonst die Messung löschen")},
    {"F5", QT_TRANSLATE_NOOP("THelpWindow",
                             "Modelldatei neu lesen, die Kameras bleiben; eine auf der Platte "
                             "geänderte Datei wird von selbst neu gelesen")},
    {"W",
     QT_TRANSLATE_NOOP("THelpWindow", "Modell schattiert, schattiert mit Kanten, als Drahtgitter")},
    {"V", QT_TRANSLATE_NOOP("THelpWindow", "die Achse des Modells wechseln, die nach oben zeigt")},
    {"H", QT_TRANSLATE_NOOP("THelpWindow",
                            "nur das Modell: Würfel, Achsen, Kreuz und Beschriftung aus/ein")},
    {"B", QT_TRANSLATE_NOOP("THelpWindow", "Hintergrund: Himmel, einfarbig dunkelgrau, Verlauf")},
    {"P", QT_TRANSLATE_NOOP("THelpWindow",
                            "Hilfetexte unter den Ansichten ein-/ausklappen; die Ansichten "
                            "nehmen ihren Platz")},
    {QT_TRANSLATE_NOOP("THelpWindow", "1, 3, 7 (Ziffernblock oder Zahlenreihe)"),
     QT_TRANSLATE_NOOP("THelpWindow",
                       "das Modell von vorn, von rechts, von oben; mit Strg von hinten, von "
                       "links, von unten")},
    {QT_TRANSLATE_NOOP("THelpWindow", "5 (Ziffernblock oder Zahlenreihe)"),
     QT_TRANSLATE_NOOP("THelpWindow", "orthografische/perspektivische Projektion")},
    {"C", QT_TRANSLATE_NOOP("THelpWindow",
                            "Punktwolke: Farben der Datei, nach Intensität, Höhe, Klasse")},
    {"E", QT_TRANSLATE_NOOP("THelpWindow", "Punktwolke: Eye-Dome-Beleuchtung ein/aus")},
    {"+, -", QT_TRANSLATE_NOOP("THelpWindow", "Punktwolke: Punkte größer, kleiner")},
    {"Q", QT_TRANSLATE_NOOP("THelpWindow",
                            "Schnitt durch den Drehpunkt: aus, quer zu X, Y, Z, zur Kamera "
                            "gewandt (der Reihe nach)")},
    {"S", QT_TRANSLATE_NOOP("THelpWindow",
                            "beide Ansichten nebeneinander als PNG im Bilderordner speichern")},
    {"D", QT_TRANSLATE_NOOP("THelpWindow", "automatische Drehung ein/aus")},
    {"X, Y, Z", QT_TRANSLATE_NOOP("THelpWindow", "automatische Drehung um diese Achse ein/aus")},
    {"L, M", QT_TRANSLATE_NOOP("THelpWindow", "Licht- und Materialdialog")},
    {"K", QT_TRANSLATE_NOOP("THelpWindow", "Kameradialog: beide Kameras ansehen und platzieren")},
    {"F1, ?", QT_TRANSLATE_NOOP("THelpWindow", "diese Hilfe")},
};

// The width at first and also the most that PlaceBeside allows, however much room there is.
constexpr int kWidth = 760;
// The height at first only; PlaceBeside keeps whatever height the window has by then.
constexpr int kHeight = 620;
// Narrower, the actions wrap into too many lines to read at ease.
constexpr int kLeastWidth = 480;

}  // namespace

// Qt::Window makes this a window of its own on the screen, while the parent still owns it and
// deletes it.
THelpWindow::THelpWindow(QWidget* parent) : QDialog(parent, Qt::Window) {
    setWindowTitle(tr("twincam: Tasten und Maus"));
    // The row count comes from the array, so a new entry needs no change here.
    table_ = new QTableWidget(int(std::size(kEntries)), 2, this);
    table_->setHorizontalHeaderLabels({tr("Eingabe"), tr("Wirkung")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setWordWrap(true);
    int row = 0;
    for (const THelpEntry& entry : kEntries) {
        // The table takes ownership of the items. Both cells of each row must be filled, because
        // Entries reads them without a null test.
        table_->setItem(row, 0, new QTableWidgetItem(tr(entry.input)));
        table_->setItem(row, 1, new QTableWidgetItem(tr(entry.action)));
        ++row;
    }
    // This has to follow the filling, since it measures the texts in the cells. The last column
    // then takes the width that is left.
    table_->resizeColumnToContents(0);
    table_->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    resize(kWidth, kHeight);
}

// A row's wrapped text is as tall as its column is narrow: the rows are measured once the
// table has taken its new size and its last column stretched, not against the column's width
// before that.
void THelpWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // With the table as context object, Qt drops the call if the table is destroyed before the
    // timer fires.
    QTimer::singleShot(0, table_, &QTableWidget::resizeRowsToContents);
}

void THelpWindow::ShowBeside(const QWidget& window) {
    if (!isVisible()) {
        // The frame geometry includes title bar and borders, so the two windows do not overlap at
        // their edges; the available geometry leaves out task bars and the like.
        PlaceBeside(window.frameGeometry(), window.screen()->availableGeometry());
    }
    show();
    raise();
    activateWindow();
}

// On the side with more room, as wide as that room allows (its rows then wrap more).
void THelpWindow::PlaceBeside(const QRect& main, const QRect& workArea) {
    // QRect's right() is the last column inside, so the difference is the number of free columns:
    // with the main window on 0 to 999 and a work area on 0 to 1919, 920 are free on the right.
    const int roomRight = workArea.right() - main.right();
    const int roomLeft = main.left() - workArea.left();
    // What the borders add to the width; it is 0 as long as the window system has not given the
    // window a frame.
    const int frame = frameGeometry().width() - width();
    const int room = std::max(roomRight, roomLeft) - frame;
    // With no frame, a room of 920 gives the full 760 and a room of 600 gives 600. A room of 300
    // gives 480, more than there is, and the window then covers part of the main one.
    resize(std::clamp(room, kLeastWidth, kWidth), height());
    const int outerWidth = width() + frame;
    // Equal room goes to the right. A main window ending at column 999 puts this one at 1000; on
    // the left, a main window starting at 900 and an outer width of 760 give 140, so the last
    // column is 899.
    const int x = roomRight >= roomLeft ? main.right() + 1 : main.left() - outerWidth;
    // The top lines up with the main window and moves up only as far as needed: in a work area of
    // rows 0 to 1039, a window 620 high starts at 420 at the latest. The inner max keeps the upper
    // bound from falling below the lower one, which std::clamp does not allow; a window taller
    // than the work area thus keeps its top edge visible.
    const int y =
        std::clamp(main.top(), workArea.top(),
                   std::max(workArea.top(), workArea.bottom() + 1 - frameGeometry().height()));
    // The same limit sideways brings a window that is too wide for its side back into the work
    // area: at 1000 with an outer width of 480 and a work area ending at column 1299, it moves to
    // 820.
    move(std::clamp(x, workArea.left(),
                    std::max(workArea.left(), workArea.right() + 1 - outerWidth)),
         y);
}

std::vector<std::pair<QString, QString>> THelpWindow::Entries() const {
    std::vector<std::pair<QString, QString>> entries;
    entries.reserve(std::size_t(table_->rowCount()));
    for (int row = 0; row < table_->rowCount(); ++row) {
        entries.emplace_back(table_->item(row, 0)->text(), table_->item(row, 1)->text());
    }
    return entries;
}
