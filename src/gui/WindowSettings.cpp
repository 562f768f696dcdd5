#include "WindowSettings.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPointer>
#include <QSettings>
#include <QWidget>

namespace {
const QString kGeometry = QStringLiteral("window/geometry");
const QString kColumns = QStringLiteral("window/columns");
const QString kOpenFolder = QStringLiteral("window/openFolderWhenFinished");
}

WindowSettings::WindowSettings(QWidget *window, QHeaderView *header, QCheckBox *openFolderTick)
    : QObject(window), m_window(window), m_header(header), m_tick(openFolderTick)
{
    const QSettings settings;
    const QByteArray geometry = settings.value(kGeometry).toByteArray();
    if (!geometry.isEmpty())
        m_window->restoreGeometry(geometry);
    // Widths by position; a list from a version with other columns fits what it can.
    const QVariantList widths = settings.value(kColumns).toList();
    for (int i = 0; i < qMin(int(widths.size()), m_header->count()); ++i)
        if (const int width = widths.at(i).toInt(); width > 0)
            m_header->resizeSection(i, width);
    m_tick->setChecked(settings.value(kOpenFolder, false).toBool());

    connect(m_tick, &QCheckBox::toggled, this, [](bool on) { QSettings().setValue(kOpenFolder, on); });
    // A drag of a column edge resizes many times; the widths are written once it rests.
    m_columnsTimer.setSingleShot(true);
    m_columnsTimer.setInterval(500);
    connect(&m_columnsTimer, &QTimer::timeout, this, &WindowSettings::saveColumns);
    connect(m_header, &QHeaderView::sectionResized, &m_columnsTimer, qOverload<>(&QTimer::start));
}

void WindowSettings::saveColumns()
{
    QVariantList widths;
    for (int i = 0; i < m_header->count(); ++i)
        widths << m_header->sectionSize(i);
    QSettings().setValue(kColumns, widths);
}

void WindowSettings::save()
{
    m_columnsTimer.stop();
    QSettings().setValue(kGeometry, m_window->saveGeometry());
    saveColumns();
}
