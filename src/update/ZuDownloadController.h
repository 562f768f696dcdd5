// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window that offers a newer version, downloads its installer into the
// Downloads folder under a temporary name, checks the installer's signature,
// gives it a free name, opens it and quits.

#include "UpdateOffer.h"
#include "UpdateSettings.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QWidget;
class PendingDownload;
class SmallFetch;
namespace Ui { class ZuDownload; }

// What the window needs from outside; tests replace every part.
struct DownloadEnvironment {
    QString downloadsFolder;                     // empty: the user's Downloads folder
    QList<QByteArray> publicKeys;                // trusted Ed25519 keys, 32 raw bytes each
    std::function<bool(const QUrl &)> openFile;  // empty: the desktop's application for the type
    std::function<void()> quitApplication;       // empty: QCoreApplication::quit
    // True while quitting would cut work short (a conversion runs, a question
    // is open); a verified installer then waits. Empty: never busy.
    std::function<bool()> busy;
    qint64 maxInstallerBytes = UpdateSettings::kDefaultMaxInstallerBytes; // a larger download is stopped

    static DownloadEnvironment fromSettings(const UpdateSettings &settings);
    QString resolvedDownloadsFolder() const;
};

class ZuDownloadController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool downloading READ isDownloading WRITE setDownloading)
    Q_PROPERTY(float downloadProgress READ downloadProgress WRITE setDownloadProgress)
    Q_PROPERTY(bool downloadIsIndeterminate READ downloadIsIndeterminate WRITE setDownloadIsIndeterminate)
    Q_PROPERTY(QString downloadURL READ downloadURL WRITE setDownloadURL)
public:
    // Loads the window from its layout and labels it. The controller deletes itself
    // once its window is closed and nothing (download, check, alert) is left to do.
    explicit ZuDownloadController(DownloadEnvironment environment = {}, QObject *parent = nullptr);
    ~ZuDownloadController() override;

    // The version check's hand-over: a controller for the offer's installer with
    // its window shown. The installer is opened only when its signature is valid
    // and its SHA-256 is the offer's (which the signed manifest named).
    static ZuDownloadController *offer(const UpdateOffer &offer, DownloadEnvironment environment,
                                       QObject *parent = nullptr);
    // True while a verified installer waits for the run to end.
    bool isWaitingForIdle() const { return m_waitingForIdle; }

    void showWindow();
    QWidget *window() const { return m_window; }
    Ui::ZuDownload *ui() const { return m_ui; }

    bool isDownloading() const { return m_downloading; }
    void setDownloading(bool downloading) { m_downloading = downloading; }
    float downloadProgress() const { return m_downloadProgress; }
    void setDownloadProgress(float progress);
    bool downloadIsIndeterminate() const { return m_downloadIsIndeterminate; }
    void setDownloadIsIndeterminate(bool indeterminate);
    QString downloadURL() const { return m_downloadURL; }
    void setDownloadURL(const QString &url) { m_downloadURL = url; }

    qint64 expectedContentLength() const { return m_expectedContentLength; }
    qint64 downloadedSoFar() const { return m_downloadedSoFar; }
    // The temporary file while downloading and checking, the installer's own name once verified.
    QString filePath() const { return m_filePath; }
    QUrl fileURL() const { return m_fileURL; }

public slots:
    void clickOkBtn();
    void clickCancelBtn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void awakeFromNib();
    void updateBar();

    // The download, step by step.
    void onReadyRead();
    void checkAnnouncedLength();
    void onFinished();
    void didReceiveResponse();
    bool decideDestinationWithSuggestedFilename(const QString &suggested);
    void didCreateDestination(const QString &path);
    void didReceiveDataOfLength(qint64 length);
    void downloadDidFinish();
    void didFailWithError(const QString &description, const QString &logLine);
    void didFailEmpty();

    // After the download.
    void onSignature(bool ok, const QByteArray &body, const QString &error);
    void refuseUnverified(const QString &why);
    void openWhenIdle();
    void openInstaller();

    void showFailureAlert(const QString &message, const QString &informative);
    void discardPartialFile();
    void releaseWhenIdle();

    DownloadEnvironment m_env;
    QWidget *m_window = nullptr;
    Ui::ZuDownload *m_ui = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QPointer<SmallFetch> m_signatureFetch;
    std::unique_ptr<PendingDownload> m_pending;
    QString m_suggestedName; // the name the installer gets once verified
    QByteArray m_expectedSha256; // from the signed manifest
    bool m_waitingForIdle = false;

    bool m_downloading = false;
    float m_downloadProgress = 0.0f;
    qint64 m_expectedContentLength = 0;
    qint64 m_downloadedSoFar = 0;
    bool m_downloadIsIndeterminate = false;
    QString m_downloadURL;
    QString m_filePath;
    QUrl m_fileURL;

    bool m_responseSeen = false;
    QString m_refusal;    // why an address or redirect was refused
    QString m_saveError;  // why the file could not be written
    bool m_tooLarge = false;
    bool m_alertPending = false;
    bool m_busyAfterDownload = false; // signature check or opening under way
};
