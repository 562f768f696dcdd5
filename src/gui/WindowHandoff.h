// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One window per user and table: a second start ("Open with" on more files)
// hands its files to the window that is already open and ends. The first
// window holds a lock file and listens on a local socket beside it in the
// user's runtime folder (readable by the user only); a lock left by a killed
// window is taken over.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <memory>

class WindowHandoff : public QObject {
    Q_OBJECT
public:
    // key: what makes two windows the same one (the file their table is kept in).
    explicit WindowHandoff(const QString &key, QObject *parent = nullptr);
    ~WindowHandoff() override;

    enum class Role {
        First,      // this process is the window; files of later starts arrive by filesArrived
        HandedOver, // the running window took the files: this process ends
        Alone       // the open window does not answer: this one opens anyway and leaves it the table
    };
    // files may be empty: the running window is then only brought to the front.
    Role claim(const QStringList &files);

    QString socketName() const { return m_socketName; }

signals:
    void filesArrived(const QStringList &files);

private:
    bool handOver(const QStringList &files) const;
    void serve(class QLocalSocket *socket);

    QString m_socketName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};
