// SPDX-License-Identifier: GPL-3.0-or-later
#include "PopUpBoxes.h"

#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>

// Builds and runs the application's modal message boxes. The three public calls all go through
// show(), which takes the text, then the button titles and, if asked for, a check box label as the
// last entry. It returns the answer code and the tick as strings; popUpMesg() keeps only the code.
Q_LOGGING_CATEGORY(lcBoxes, "reelvane.boxes")

qint64 PopUpBoxes::popUpMesg(const QStringList &request)
{
    return show(request, false).value(0).toLongLong();
}

QStringList PopUpBoxes::popUpMesgWithCheckBox(const QStringList &request)
{
    return show(request, true);
}

QStringList PopUpBoxes::popUpMesgWithCheckBoxAndExtras(const QStringList &request, const Extras &extras)
{
    return show(request, true, extras);
}

QStringList PopUpBoxes::show(const QStringList &request, bool withCheckBox, const Extras &extras)
{
    QMessageBox box(m_parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(QStringLiteral("Reelvane"));
    box.setIconPixmap(QPixmap(QStringLiteral(":/images/Popup_I.png")).scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    box.setText(request.value(0));
    box.setTextFormat(Qt::PlainText);
    if (!extras.note.isEmpty()) {
        box.setInformativeText(extras.note);
        // A file name is text, never markup.
        if (auto *note = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            note->setTextFormat(Qt::PlainText);
    }
    if (!extras.details.isEmpty())
        box.setDetailedText(extras.details);

    // With a check box, {text, "Yes", "No", "Don't ask"} has size 4, so lastButton is 2 and mid(1,
    // 2) yields Yes and No.
    const int lastButton = withCheckBox ? request.size() - 2 : request.size() - 1;
    QStringList titles = request.mid(1, qMax(0, lastButton));
    if (titles.isEmpty())
        titles << QStringLiteral("OK"); // a box always has a button to answer with

    // ActionRole keeps insertion order on every desktop layout. Adding the
    // buttons last-first puts the first (default) button at the right-hand edge.
    QHash<QAbstractButton *, qint64> codes;
    QPushButton *first = nullptr;
    for (int i = titles.size() - 1; i >= 0; --i) {
        QPushButton *button = box.addButton(titles.at(i), QMessageBox::ActionRole);
        // The code follows the title's place in the request, not its place on screen: the first is
        // 1000, the second 1001.
        codes.insert(button, 1000 + i);
        if (i == 0)
            first = button;
    }
    box.setDefaultButton(first);
    box.setEscapeButton(first); // Escape and closing answer as the default button

    QCheckBox *check = nullptr;
    if (withCheckBox) {
        check = new QCheckBox(request.value(request.size() - 1));
        check->setChecked(false);
        box.setCheckBox(check);
    }

    box.exec();
    // If the clicked button is not in the table, the answer is 1000, the same as the first button.
    const qint64 code = codes.value(box.clickedButton(), 1000);
    const bool ticked = check && check->isChecked();
    qCDebug(lcBoxes) << "answer" << code << (withCheckBox ? (ticked ? "ticked" : "unticked") : "");
    // Without a check box the second entry is "0".
    return {QString::number(code), ticked ? QStringLiteral("1") : QStringLiteral("0")};
}
