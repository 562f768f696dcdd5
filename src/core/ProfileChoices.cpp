// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProfileChoices.h"

#include "LocalizedStrings.h"

#include <cmath>

namespace {
struct FrameSize { qint64 w, h; qint32 id; };
// Each id selects the list in resolutionList() whose first entry is this same size; change the two
// together.
constexpr FrameSize kFrameSizes[] = {
    {3840, 2160, 0}, {4096, 2160, 1}, {2560, 1440, 2},
    {1920, 1080, 3}, {1280, 720, 4},  {640, 480, 5},
};
}

ProfileChoices::ProfileChoices()
{
    // Entries of the two text lists are paired by position, so every language must keep their
    // number and order.
    comboBoxItems = getLocalString("IDS_TXT_PROFILELIST").split(QLatin1Char(';'));
    cmbItems = getLocalString("IDS_TXT_PROFILELIST_DROPDOWN").split(QLatin1Char(';'));
    resolutionListZero = QStringLiteral("3840x2160;1920x1080;960x540").split(QLatin1Char(';'));
    resolutionListOne = QStringLiteral("4096x2160;2048x1080;1024x540").split(QLatin1Char(';'));
    resolutionListTwo = QStringLiteral("2560x1440;1280x720").split(QLatin1Char(';'));
    resolutionListThree = QStringLiteral("1920x1080;960x540").split(QLatin1Char(';'));
    resolutionListFour = QStringLiteral("1280x720;640x360").split(QLatin1Char(';'));
    resolutionListFive = QStringLiteral("640x480").split(QLatin1Char(';'));
}

QStringList ProfileChoices::qualityChoices()
{
    return {getLocalString("IDS_TXT_PROFILELIST_1"), getLocalString("IDS_TXT_PROFILELIST_2"),
            getLocalString("IDS_TXT_PROFILELIST_3")};
}

const QStringList &ProfileChoices::resolutionList(qint64 id) const
{
    switch (id) {
    case 0: return resolutionListZero;
    case 1: return resolutionListOne;
    case 2: return resolutionListTwo;
    case 3: return resolutionListThree;
    case 4: return resolutionListFour;
    case 5: return resolutionListFive;
    // A member is returned because a reference to a temporary would dangle.
    default: return m_empty;
    }
}

QString ProfileChoices::getDefaultResolution(qint32 id) const
{
    if (id >= 0 && id <= 4)
        return resolutionList(id).first();
    return resolutionListFive.first();
}

// An exact match wins; otherwise the largest entry of the same shape that fits. For 5120x2880 the
// 4096x2160 entry is too wide in shape (1.896 against 1.778), so 3840x2160 wins and the id is 0.
qint32 ProfileChoices::resolutionIdForFrameSize(qint64 width, qint64 height)
{
    for (const auto &s : kFrameSizes)
        if (s.w == width && s.h == height)
            return s.id;
    // Keeps zero and negative sizes out of the division below.
    if (width <= 0 || height <= 0)
        return -1;
    const double aspect = double(width) / double(height);
    qint32 best = -1;
    qint64 bestArea = 0;
    for (const auto &s : kFrameSizes) {
        const double listAspect = double(s.w) / double(s.h);
        // The tolerance is relative to the source's aspect: 1920x1088 gives 1.765, and 1.778 lies
        // within 0.035 of it, so that frame gets id 3.
        const bool sameShape = std::abs(listAspect - aspect) <= 0.02 * aspect;
        const bool fits = s.w <= width && s.h <= height;
        if (sameShape && fits && s.w * s.h > bestArea) {
            best = s.id;
            bestArea = s.w * s.h;
        }
    }
    return best;
}

bool ProfileChoices::isTableFrameSize(qint64 width, qint64 height)
{
    for (const auto &s : kFrameSizes)
        if (s.w == width && s.h == height)
            return true;
    return false;
}

QString ProfileChoices::profileForDisplayName(const QString &display) const
{
    // value() gives an empty string past the end of a list, so a text table with too few entries
    // cannot cause an out-of-range access.
    if (display == cmbItems.value(1))
        return comboBoxItems.value(1);
    if (display == cmbItems.value(2))
        return comboBoxItems.value(2);
    return comboBoxItems.value(0);
}
