// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHarness.h"

#include "ui_MainWindow.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace TestSupport {

// Brings up the application window with scripted answers, and lets a test fill the job table,
// start conversions and read back the outcome. Rows are known to the test by id, which the status,
// bar and row button helpers turn back into a table index on each call, since positions can
// change. The scratch folder in out ties output files and encoder processes to this harness; while
// it is empty, both of those lists are empty. beforeShow runs after awakeFromNib() but before the
// window is shown and launching finishes, so it can prepare the delegate for both.
WindowHarness::WindowHarness(const QString &documents, OutputFolder folder,
                             const std::function<void(AppDelegate &)> &beforeShow)
    : app(prompter, documents)
{
    app.awakeFromNib();
    if (beforeShow)
        beforeShow(app);
    app.window()->show();
    app.applicationDidFinishLaunching();
    if (folder == OutputFolder::Scratch) {
        out = outDir.path();
        ui()->outputFolderPath->setText(out);
        app._outputFolderPath = out;
    }
    // Created last, so the spy records only runs that end after the set-up.
    runEnded = std::make_unique<QSignalSpy>(app.windowRun(), &WindowRun::runEnded);
}

JobRow WindowHarness::makeRow(const QString &source, const QString &duration, const QString &audio,
                              const QString &resolution, int profileIndex, qint32 resolutionId)
{
    // The counter is raised before use, so each row made here gets a new id, even one that is
    // never appended.
    const qint32 id = qint32(++app.state().itemId);
    return makeJobRow(app.choices(), id, source, out.isEmpty() ? QStringLiteral("/out") : out, duration, audio,
                      resolution, profileIndex, resolutionId);
}

qint32 WindowHarness::append(const JobRow &row)
{
    // The row goes straight into the job list, so the counter and the Remove button are brought up
    // to date by hand.
    jobs().append(row);
    app.refreshFileCounter();
    ui()->btnRemoveFile->setEnabled(true);
    return row.record.id;
}

qint32 WindowHarness::addRow(const QString &source, const QString &duration, const QString &resolution)
{
    return append(makeRow(source, duration, QStringLiteral("AAC"), resolution));
}

qint32 WindowHarness::addClip(const QString &source)
{
    const ClipInfo info = probe(source);
    JobRow row = makeRow(source, info.duration, QStringLiteral("AAC"), QStringLiteral("%1x%2").arg(info.width).arg(info.height));
    row.record.audio = info.audio;
    return append(row);
}

QString WindowHarness::status(qint32 id) const
{
    const int row = jobs().indexOfId(id);
    return row < 0 ? QString() : jobs().at(row).record.status;
}

int WindowHarness::converting() const
{
    int n = 0;
    for (const JobRow &row : jobs().rows())
        n += row.record.status == STATPR;
    return n;
}

QString WindowHarness::barLabel(qint32 id) const
{
    const int row = jobs().indexOfId(id);
    if (row < 0)
        return QString();
    // The progress role holds a list whose third element is the label; value(2) gives an empty
    // string when the list is shorter.
    return app.tableModel()->index(row, JobTableModel::ColProgress).data(JobTableModel::ProgressRole).toList().value(2).toString();
}

QList<qint64> WindowHarness::encoders() const
{
    QList<qint64> pids;
    if (out.isEmpty())
        return pids;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(entry));
        // Entries such as "self" convert to 0 and are skipped. A process counts only if its
        // command line names this harness's output folder and its executable is fake_ffmpeg, which
        // leaves out encoders working for other tests.
        if (entry.toLongLong() > 0 && cmd.open(QIODevice::ReadOnly) && cmd.readAll().contains(out.toUtf8())
            && QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(entry)).contains(QLatin1String("fake_ffmpeg")))
            pids.append(entry.toLongLong());
    }
    return pids;
}

QStringList WindowHarness::files() const
{
    return out.isEmpty() ? QStringList() : QDir(out).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

QTableView *WindowHarness::table()
{
    return ui()->theTableNew;
}

void WindowHarness::convert()
{
    ui()->btnConvertFile->click();
}

void WindowHarness::click(const char *button)
{
    // Sends mouse events to the button with this object name, unlike convert(), which triggers its
    // button directly.
    QTest::mouseClick(app.window()->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
}

void WindowHarness::clickRowButton(qint32 id)
{
    const QRect cell = table()->visualRect(app.tableModel()->index(jobs().indexOfId(id), JobTableModel::ColIm));
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // table widget around it.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cell.center());
}

}
