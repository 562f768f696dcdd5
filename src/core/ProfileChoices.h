// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fixed resolution lists, the frame-size lookup, and the profile name lists.

#include <QStringList>

class ProfileChoices {
public:
    // Builds the profile lists from the current texts, then the six resolution lists.
    ProfileChoices();

    QStringList comboBoxItems;   // internal profile names (IDS_TXT_PROFILELIST)
    QStringList cmbItems;        // display names, same order (IDS_TXT_PROFILELIST_DROPDOWN)
    QStringList resolutionListZero, resolutionListOne, resolutionListTwo,
        resolutionListThree, resolutionListFour, resolutionListFive;

    // The quality column's choices: IDS_TXT_PROFILELIST_1 .. _3.
    static QStringList qualityChoices();

    // The resolution list of an id; empty for an id outside 0..5.
    const QStringList &resolutionList(qint64 id) const;
    // First entry of list id for ids 0..4; "640x480" for any other id.
    QString getDefaultResolution(qint32 id) const;

    // The id for a source frame size. Exact table sizes first; otherwise the
    // largest list whose first size has the source's aspect ratio (within 2 %)
    // and fits inside the frame, so the picture is never distorted; -1 if none.
    static qint32 resolutionIdForFrameSize(qint64 width, qint64 height);
    // True for a size of the frame-size table itself.
    static bool isTableFrameSize(qint64 width, qint64 height);

    // Internal name for a display name as the table's resync maps it:
    // display entry 1 -> internal 1, entry 2 -> internal 2, anything else -> internal 0.
    QString profileForDisplayName(const QString &display) const;

    // Display entry 1; what a new row shows.
    QString defaultDisplayName() const { return cmbItems.value(1); }

private:
    QStringList m_empty;
};
