/*
 * Shows the state of two cameras as text and places both from nine number fields. Camera data
 * comes in through cameras_.read and a new placement goes out through cameras_.place, so the
 * dialog itself holds no camera. The fields follow the first camera of the list, while the panes
 * show the first two. Texts the user is editing survive a refresh until they are applied or reset,
 * which is why refreshing and resetting write the fields in different ways.
 */
#include "dialogs/CameraProperties.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <utility>

#include "dialogs/MyEdit.h"
#include "platform/UpDown.h"

TFCameraProperties* FCameraProperties = nullptr;

namespace {

// The spin buttons step through the scene's depth range.
constexpr int kSpinLimit = 1024;

// What the fields show: a placement read back through single precision carries noise in the
// last digits, which nobody wants to edit.
double ForField(double value) {
    // Keeps four decimals: 0.30000001 becomes 0.3, and 1.23456 becomes 1.2346.
    return std::round(value * 1e4) / 1e4;
}

QString Row(const TDialogVector& v) {
    return QString("%1 %2 %3").arg(v[0], 9, 'f', 3).arg(v[1], 9, 'f', 3).arg(v[2], 9, 'f', 3);
}

// A pane's lines: eye, point of rotation and up with their heads, two matrices of four rows with
// theirs, modes and latches.
constexpr int kPaneLines = 3 * 2 + 2 * 5 + 2;
// The widest line: the speed with its fifteen digits and both latches.
constexpr int kPaneColumns = 44;

QFont PaneFont() {
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(11);
    return fixed;
}

// Room for every line of a pane, whatever the fixed font's metrics.
QSize PaneSize() {
    // Measured with the font the panes use, and without a dialog object, because the constructor
    // needs the size before its base class exists.
    const QFontMetrics metrics(PaneFont());
    return {std::max(276, metrics.horizontalAdvance(QString(kPaneColumns, '0')) + 4),
            metrics.lineSpacing() * kPaneLines + 4};
}

constexpr int kPanesTop = 136;

// Picks every fourth element, as the array is column-major: the first line shows m[0], m[4], m[8]
// and m[12], which puts the translation in the last column.
QString MatrixRows(const std::array<double, 16>& m) {
    QStringList rows;
    for (int r = 0; r < 4; ++r) {
        rows << QString("%1 %2 %3 %4")
                    .arg(m[r], 9, 'f', 3)
                    .arg(m[4 + r], 9, 'f', 3)
                    .arg(m[8 + r], 9, 'f', 3)
                    .arg(m[12 + r], 9, 'f', 3);
    }
    return rows.join('\n');
}

}  // namespace

// The width is two panes plus three margins of 4 pixels: left, between and right.
TFCameraProperties::TFCameraProperties(TDialogHost host, TEditedCameras cameras)
    : TPropertyDialog(std::move(host), tr("Kamera"),
                      QSize(12 + 2 * PaneSize().width(), kPanesTop + PaneSize().height() + 4)),
      cameras_(std::move(cameras)) {
    AddLabel(tr("Beide Kameras platzieren:"), 4, 4);
    AddLabel(tr("X:"), 84, 22);
    AddLabel(tr("Y:"), 164, 22);
    AddLabel(tr("Z:"), 244, 22);
    const QString rows[] = {tr("Auge"), tr("Drehpunkt"), tr("Oben")};
    for (int row = 0; row < 3; ++row) {
        const int top = 38 + 24 * row;
        AddLabel(rows[row], 4, top + 4);
        for (int column = 0; column < 3; ++column) {
            // Row 1, column 2 gives index 5, the Z of the point of rotation. ShowPlacement and
            // btnApplyClick count on this order.
            const int i = 3 * row + column;
            const int left = 80 + 80 * column;
            Fields[std::size_t(i)] =
                AddField(QString("edtCamera%1").arg(i), {left, top, 56, 21}, "F", "0");
            Spins[std::size_t(i)] =
                AddSpin(QString("UpDownCamera%1").arg(i), Fields[std::size_t(i)],
                        {left + 56, top, 16, 21}, -kSpinLimit, kSpinLimit, 0);
        }
    }
    btnEnde = AddButton("btnEnde", tr("&schließen"), {330, 38, 80, 20});
    btnReset = AddButton("btnReset", tr("&reset"), {330, 62, 80, 20});
    btnApply = AddButton("btnApply", tr("&anwenden"), {330, 86, 80, 20});
    ConnectButtons(btnEnde, btnReset, btnApply);

    AddLabel(tr("Linke Kamera"), 4, 118);
    const QSize pane = PaneSize();
    AddLabel(tr("Rechte Kamera"), 8 + pane.width(), 118);
    lblLeft = new QLabel(this);
    lblRight = new QLabel(this);
    for (QLabel* label : {lblLeft, lblRight}) {
        label->setFont(PaneFont());
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    lblLeft->setObjectName("lblLeft");
    lblRight->setObjectName("lblRight");
    lblLeft->setGeometry(4, kPanesTop, pane.width(), pane.height());
    lblRight->setGeometry(8 + pane.width(), kPanesTop, pane.width(), pane.height());

    // The chain takes apply before reset, unlike the order in which the buttons were created.
    QList<QWidget*> order(Fields.begin(), Fields.end());
    order << btnEnde << btnApply << btnReset;
    SetFocusChain(order);
}

// Must produce no more than kPaneLines lines (6 for the vectors, 10 for the matrices, 2 for the
// modes), since the pane height is computed from that number.
QString TFCameraProperties::Describe(const TCameraState& camera) const {
    const auto yesNo = [](bool on) { return on ? tr("ja") : tr("nein"); };
    const auto onOff = [](bool on) { return on ? tr("an") : tr("aus"); };
    QStringList lines;
    lines << tr("Auge") << Row(camera.eye) << tr("Drehpunkt") << Row(camera.pointOfRotation)
          << tr("Oben") << Row(camera.up) << tr("Kameramatrix") << MatrixRows(camera.matrix)
          << tr("Inverse") << MatrixRows(camera.inverse)
          << tr("Achsen: %1, umgekehrt: %2")
                 .arg(camera.cameraAxes ? tr("Kamera") : tr("Szene"), yesNo(camera.inverted))
          << tr("Tempo: %1, Alt: %2, Shift: %3")
                 .arg(NumberToText(camera.speedFactor), onOff(camera.altLatch),
                      onOff(camera.shiftLatch));
    return lines.join('\n');
}

// Without a reader, or with an empty list, both panes are cleared and the fields stay as they are;
// with a single camera just the right pane is blank.
void TFCameraProperties::ShowCameras() {
    const std::vector<TCameraState> cameras =
        cameras_.read ? cameras_.read() : std::vector<TCameraState>{};
    lblLeft->setText(!cameras.empty() ? Describe(cameras[0]) : QString());
    lblRight->setText(cameras.size() > 1 ? Describe(cameras[1]) : QString());
    // A placement changed outside the dialog (a double click, the keys) shows in the fields,
    // except in those the user is editing.
    if (!cameras.empty()) {
        ShowPlacement(cameras.front(), true);
    }
}

void TFCameraProperties::ShowPlacement(const TCameraState& left, bool keepEdits) {
    const TDialogVector* rows[] = {&left.eye, &left.pointOfRotation, &left.up};
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        // Field 5 takes rows[1], element 2. The value is rounded and formatted as it was last
        // time, so an unchanged camera gives the same text and the test below leaves the field
        // alone.
        const QString text = NumberToText(ForField((*rows[i / 3])[i % 3]));
        if (keepEdits) {
            // Writing the same text, or into the field the user is in, would lose their cursor
            // and selection at every frame.
            if (Fields[i]->text() != text && !Fields[i]->hasFocus()) {
                Fill(Fields[i], text);
            }
        } else {
            // Overwrites without any test, so a reset also replaces the text in the field that has
            // the focus.
            Fields[i]->setText(text);
        }
    }
}

void TFCameraProperties::FormActivate() {
    // Resetting first discards old edits; ShowCameras then finds the fields already matching and
    // has just the panes to write.
    btnResetClick();
    ShowCameras();
}

void TFCameraProperties::btnResetClick() {
    const std::vector<TCameraState> cameras =
        cameras_.read ? cameras_.read() : std::vector<TCameraState>{};
    if (!cameras.empty()) {
        ShowPlacement(cameras.front(), false);
    }
}

void TFCameraProperties::btnApplyClick() {
    std::array<double, 9> values{};
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        try {
            values[i] = GetFieldValue(Fields[i]->text(), 0, 0);
        } catch (...) {
            // Puts the user on the offending field with its text selected, ready to be typed over.
            // Rethrowing passes the original error on and leaves before anything is placed.
            Fields[i]->setFocus();
            Fields[i]->selectAll();
            throw;
        }
    }
    if (!cameras_.place) {
        return;
    }
    // May raise for a placement that cannot be made. The edits are then not forgotten, so the
    // typed numbers stay for correction.
    cameras_.place({values[0], values[1], values[2]}, {values[3], values[4], values[5]},
                   {values[6], values[7], values[8]});
    // From here on the fields may follow the camera again.
    ForgetEdits();
    RepaintViews();
}
