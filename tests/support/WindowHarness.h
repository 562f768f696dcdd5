// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real window over its controller, answered by a scripted prompter and
// writing into a temporary output folder; rows are added as the intake adds them.

#include "AppDelegate.h"
#include "EngineHarness.h"
#include "JobTableModel.h"
#include "ProfileChoices.h"
#include "ScriptedPrompter.h"
#include "engine/ConversionEngine.h"
#include "WindowRun.h"
#include "MainWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace TestSupport {

struct WindowHarness {
    explicit WindowHarness(const QString &documents) : app(prompter, documents)
    {
        app.awakeFromNib();
        app.window()->show();
        app.applicationDidFinishLaunching();
        out = outDir.path();
        app.window()->findChild<QLineEdit *>(QStringLiteral("outputFolderPath"))->setText(out);
        app._outputFolderPath = out;
        runEnded = std::make_unique<QSignalSpy>(app.windowRun(), &WindowRun::runEnded);
    }
    // A row with the given fields (for the fake encoder).
    qint32 addRow(const QString &source, const QString &duration, const QString &resolution = QStringLiteral("640x480"))
    {
        const qint32 id = qint32(++app.state().itemId);
        app.fileInfoArr().append(makeJobRow(app.choices(), id, source, out, duration, QStringLiteral("AAC"), resolution, 1));
        app.refreshFileCounter();
        app.window()->findChild<QPushButton *>(QStringLiteral("btnRemoveFile"))->setEnabled(true);
        return id;
    }
    // A row for a real clip, probed with the real encoder; it keeps its own frame size.
    qint32 addClip(const QString &source)
    {
        const ClipInfo info = probe(source);
        const qint32 id = addRow(source, info.duration, QStringLiteral("%1x%2").arg(info.width).arg(info.height));
        app.fileInfoArr().modify(app.fileInfoArr().indexOfId(id), [&](JobRow &r) { r.record.audio = info.audio; });
        return id;
    }
    QString barLabel(qint32 id) const
    {
        const int row = const_cast<AppDelegate &>(app).fileInfoArr().indexOfId(id);
        if (row < 0)
            return QString();
        return app.tableModel()->index(row, JobTableModel::ColProgress).data(JobTableModel::ProgressRole).toList().value(2).toString();
    }
    QLabel *runProgress() const { return app.window()->findChild<QLabel *>(QStringLiteral("runProgress")); }
    void convert() { app.window()->findChild<QPushButton *>(QStringLiteral("btnConvertFile"))->click(); }
    bool waitForRunEnd(int ms = 60000)
    {
        return QTest::qWaitFor([&] { return runEnded->count() > 0; }, ms);
    }

    ScriptedPrompter prompter;
    AppDelegate app;
    QTemporaryDir outDir;
    QString out;
    std::unique_ptr<QSignalSpy> runEnded;
};

}
