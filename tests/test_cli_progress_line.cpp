// SPDX-License-Identifier: GPL-3.0-or-later
// The progress line of reelvane-cli: how a name is shortened to fit the
// terminal, and that the same text is not drawn twice.

#include "ProgressLine.h"

#include <QFile>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {
// What the code in between writes on standard error.
class CapturedStandardError {
public:
    CapturedStandardError()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~CapturedStandardError() { restore(); }
    QByteArray text()
    {
        restore();
        QFile f(m_file.fileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};
}

class TestCliProgressLine : public QObject {
    Q_OBJECT
private slots:
    void fitted_data();
    void fitted();
    void drawnOncePerChange();
    void plainLinesAtEachQuarter();
};

void TestCliProgressLine::fitted_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("line");
    const QString tail = "  50 %  1.00x  0:10 left";
    // "[1/2] clip.MP4" and the tail are 38 columns.
    QTest::newRow("fits") << "clip.MP4" << 80 << "[1/2] clip.MP4" + tail;
    QTest::newRow("one column to spare") << "clip.MP4" << 39 << "[1/2] clip.MP4" + tail;
    // One column is kept free: a line as wide as the terminal wraps on some.
    QTest::newRow("as wide as the terminal") << "clip.MP4" << 38 << "[1/2] cli\u2026MP4" + tail;
    QTest::newRow("shortened in the middle") << "a long name of a clip.MP4" << 45
                                             << "[1/2] a long\u2026lip.MP4" + tail;
    // Too narrow for the name with all of the tail: the speed and the time left go first.
    QTest::newRow("narrow") << "a long name of a clip.MP4" << 30 << QString("[1/2] a long n\u2026clip.MP4  50 %");
    QTest::newRow("narrower") << "a long name of a clip.MP4" << 20 << QString("[1/2] a l\u2026MP4  50 %");
    // No room left for a name worth the name even so: the line is cut at the edge.
    QTest::newRow("very narrow") << "a long name of a clip.MP4" << 12 << QString("[1/2] a lon");
}

void TestCliProgressLine::fitted()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(QString, line);
    const QString got = ProgressLine::fitted("[1/2]", name, "  50 %  1.00x  0:10 left", width);
    QCOMPARE(got, line);
    QVERIFY(got.size() < width);
}

void TestCliProgressLine::drawnOncePerChange()
{
    CapturedStandardError captured;
    ProgressLine line(true);
    line.begin("[1/1]", "clip.MP4");
    // Position 0: no speed or time left, so the text depends on the percentage alone.
    line.update(10, 0, 20);
    line.update(10, 0, 20);
    line.update(11, 0, 20);
    line.update(11, 0, 20);
    line.clear();
    line.update(11, 0, 20); // taken off the screen: drawn again
    line.finish();
    const QByteArray erase("\r\x1b[K");
    QCOMPARE(captured.text(), erase + "[1/1] clip.MP4  10 %" + erase + "[1/1] clip.MP4  11 %" + erase + erase
                                  + "[1/1] clip.MP4  11 %" + erase);
}

void TestCliProgressLine::plainLinesAtEachQuarter()
{
    CapturedStandardError captured;
    ProgressLine line(false);
    line.begin("[2/3]", "clip.MP4");
    for (int percent : {5, 24, 25, 26, 49, 50, 74, 99, 100})
        line.update(percent, 0, 20);
    line.finish();
    // The first report past each quarter; none at 100 %, where the result line follows.
    QCOMPARE(captured.text(), QByteArray("[2/3] clip.MP4  0 %\n[2/3] clip.MP4  25 %\n[2/3] clip.MP4  50 %\n"
                                         "[2/3] clip.MP4  99 %\n"));
}

QTEST_GUILESS_MAIN(TestCliProgressLine)
#include "test_cli_progress_line.moc"
