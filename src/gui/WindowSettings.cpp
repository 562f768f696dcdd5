// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSettings.h"

#include "JobTableColumns.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace {
const QString kGeometry = QStringLiteral("window/geometry");
const QString kColumns = QStringLiteral("window/columns");
const QString kOpenFolder = QStringLiteral("window/openFolderWhenFinished");
// What the window manager adds around the window (title bar, borders): not
// known before the window is shown, so kept free of the available area.
constexpr int kFrameAllowance = 48;
}

WindowSettings::WindowSettings(QWidget *window, JobTableColumns *columns, QCheckBox *openFolderTick)
    : QObject(window), m_window(window), m_columns(columns), m_tick(openFolderTick)
{
    const QSettings settings;
    const QByteArray geometry = settings.value(kGeometry).toByteArray();
    const bool restored = !geometry.isEmpty() && m_window->restoreGeometry(geometry);
    fitScreen(restored);
    m_columns->restore(settings.value(kColumns).toList());
    m_tick->setChecked(settings.value(kOpenFolder, false).toBool());

    connect(m_tick, &QCheckBox::toggled, this, [](bool on) { QSettings().setValue(kOpenFolder, on); });
    // A drag of a column edge resizes many times; the widths are written once it rests.
    m_columnsTimer.setSingleShot(true);
    m_columnsTimer.setInterval(500);
    connect(&m_columnsTimer, &QTimer::timeout, this, &WindowSettings::saveColumns);
    connect(m_columns, &JobTableColumns::changedByUser, &m_columnsTimer, qOverload<>(&QTimer::start));
}

QRect WindowSettings::fitted(const QRect &window, const QRect &available)
{
    QRect r = window;
    r.setWidth(qMin(r.width(), available.width()));
    r.setHeight(qMin(r.height(), available.height()));
    if (r.right() > available.right())
        r.moveRight(available.right());
    if (r.bottom() > available.bottom())
        r.moveBottom(available.bottom());
    if (r.left() < available.left())
        r.moveLeft(available.left());
    if (r.top() < available.top())
        r.moveTop(available.top());
    return r;
}

void WindowSettings::fitScreen(bool restored)
{
    if (m_window->isMaximized() || m_window->isFullScreen())
        return; // the window manager fits those
    QScreen *screen = restored ? QGuiApplication::screenAt(m_window->geometry().center()) : nullptr;
    if (!screen)
        screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The sizes are in the scaled pixels the screen reports, so this holds at any scale.
    QRect available = screen->availableGeometry();
    available.adjust(0, kFrameAllowance, 0, 0);
    if (available.isEmpty())
        return;
    // A screen smaller than the window's least size (a high scale on a small
    // screen) lowers that size rather than leaving the buttons off screen.
    m_window->setMinimumSize(m_window->minimumSize().boundedTo(available.size()));
    if (restored) {
        m_window->setGeometry(fitted(m_window->geometry(), available));
        return;
    }
    QRect first(QPoint(), m_window->size().boundedTo(available.size()));
    first.moveCenter(available.center());
    m_window->setGeometry(fitted(first, available));
}

void WindowSettings::saveColumns()
{
    QSettings().setValue(kColumns, m_columns->widths());
}

void WindowSettings::save()
{
    m_columnsTimer.stop();
    QSettings().setValue(kGeometry, m_window->saveGeometry());
    saveColumns();
}
