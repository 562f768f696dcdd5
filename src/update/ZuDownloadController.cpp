// SPDX-License-Identifier: GPL-3.0-or-later
#include "ZuDownloadController.h"

#include "InstallerSignature.h"
#include "LocalizedStrings.h"
#include "PendingDownload.h"
#include "SafeFileName.h"
#include "UpdateLog.h"
#include "UpdateNetwork.h"
#include "ui_ZuDownload.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

namespace {
// Runs the download window from the question to the opened installer. A click on OK starts the
// request; its chunks go to a temporary file, and after the reply has finished a second request
// fetches the signature. The file gets its final name and is opened only after the signature and
// the offer's SHA-256 both match; then the application is asked to quit. m_refusal, m_tooLarge and
// m_saveError carry the reason for an aborted transfer to onFinished, which picks one outcome. The
// controller deletes itself through releaseWhenIdle once window, requests, alert and follow-up
// work are done.
constexpr int kBarSteps = 1000;                // the bar's 0.0 to 1.0 in thousandths
constexpr int kDownloadStallTimeoutMs = 60000; // no data for this long ends the download
// While a conversion runs, how often the finished installer looks whether it may quit.
constexpr int kBusyPollMs = 1000;
// What the network layer may hold unread; beyond it, it waits for the file to catch up.
constexpr qint64 kReadBufferBytes = 1 << 20;
constexpr char kAlertTitle[] = "Pontavo";
}

// The other members keep their defaults: an empty openFile or quitApplication is filled in by the
// constructor, an empty folder by resolvedDownloadsFolder.
DownloadEnvironment DownloadEnvironment::fromSettings(const UpdateSettings &settings)
{
    DownloadEnvironment env;
    env.publicKeys = settings.publicKeys;
    env.maxInstallerBytes = settings.maxInstallerBytes;
    return env;
}

QString DownloadEnvironment::resolvedDownloadsFolder() const
{
    if (!downloadsFolder.isEmpty())
        return downloadsFolder;
    const QString standard = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return standard.isEmpty() ? QDir::homePath() + QStringLiteral("/Downloads") : standard;
}

ZuDownloadController::ZuDownloadController(DownloadEnvironment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment))
{
    // openInstaller calls openFile and quitApplication without testing them, so they must not stay
    // empty; busy may, because openWhenIdle tests it first.
    if (!m_env.openFile)
        m_env.openFile = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    if (!m_env.quitApplication)
        m_env.quitApplication = [] { QCoreApplication::quit(); };
    m_network = new QNetworkAccessManager(this);
    m_window = new QWidget(nullptr, Qt::Window);
    // The main window decides when the application ends; this one never keeps it alive.
    m_window->setAttribute(Qt::WA_QuitOnClose, false);
    m_ui = new Ui::ZuDownload;
    m_ui->setupUi(m_window);
    m_window->installEventFilter(this);
    connect(m_ui->okBtn, &QPushButton::clicked, this, &ZuDownloadController::clickOkBtn);
    connect(m_ui->cancelBtn, &QPushButton::clicked, this, &ZuDownloadController::clickCancelBtn);
    awakeFromNib();
}

ZuDownloadController::~ZuDownloadController()
{
    if (m_reply) {
        // abort() can emit finished at once; without the disconnect, onFinished would run on an
        // object that is being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
    discardPartialFile();
    delete m_window;
    delete m_ui;
}

ZuDownloadController *ZuDownloadController::offer(const UpdateOffer &offer, DownloadEnvironment environment,
                                                  QObject *parent)
{
    // The controller deletes itself when it is done (see releaseWhenIdle), so a caller must not
    // keep the returned pointer beyond that without a guard such as QPointer.
    auto *controller = new ZuDownloadController(std::move(environment), parent);
    controller->setDownloadURL(offer.installerUrl);
    controller->m_expectedSha256 = offer.installerSha256;
    // The question names the version it offers.
    if (!offer.version.isEmpty())
        controller->m_ui->downloadQuest->setText(getLocalString("IDS_TXT_NEWVERSION_NAMED")
                                                     .arg(offer.version.trimmed(), QCoreApplication::applicationVersion()));
    controller->showWindow();
    return controller;
}

void ZuDownloadController::awakeFromNib()
{
    m_window->setWindowTitle(QCoreApplication::applicationName());
    m_ui->downloadQuest->setText(getLocalString("IDS_TXT_NEWVERSION"));
    // Buttons that say what they do.
    m_ui->okBtn->setText(getLocalString("IDS_BTN_DOWNLOAD"));
    m_ui->cancelBtn->setText(getLocalString("IDS_BTN_NOT_NOW"));
    m_ui->downloadText->setText(getLocalString("IDS_TXT_DOWNLOADING"));
    m_ui->downloadView->hide();
    m_filePath = QString();
}

void ZuDownloadController::showWindow()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void ZuDownloadController::setDownloadProgress(float progress)
{
    m_downloadProgress = progress;
    updateBar();
}

void ZuDownloadController::setDownloadIsIndeterminate(bool indeterminate)
{
    m_downloadIsIndeterminate = indeterminate;
    updateBar();
}

void ZuDownloadController::updateBar()
{
    QProgressBar *bar = m_ui->downloadProgressbar;
    if (m_downloadIsIndeterminate) {
        bar->setRange(0, 0); // activity without a fraction
        return;
    }
    // The range is set again each time because the indeterminate state leaves it at 0 to 0. The
    // fraction is clamped, as more bytes may arrive than were announced: 250 of 1000 bytes give
    // 250 steps, 1100 of 1000 stay at 1000.
    bar->setRange(0, kBarSteps);
    bar->setValue(qRound(qBound(0.0f, m_downloadProgress, 1.0f) * kBarSteps));
}

// Looks at the window's close event without consuming it. The release check waits for a zero timer
// because the window is still visible during the event, and releaseWhenIdle would return without
// doing anything.
bool ZuDownloadController::eventFilter(QObject *watched, QEvent *event)
{
    // However the window is closed (button, title bar), the controller may be done.
    if (watched == m_window && event->type() == QEvent::Close)
        QTimer::singleShot(0, this, &ZuDownloadController::releaseWhenIdle);
    return QObject::eventFilter(watched, event);
}

void ZuDownloadController::clickCancelBtn()
{
    // Closing does not stop a running transfer: while m_reply is set, releaseWhenIdle keeps the
    // controller and the download goes on.
    m_window->close();
}

void ZuDownloadController::clickOkBtn()
{
    if (m_downloading || m_reply)
        return;
    // 1. The progress view takes the question's place.
    m_ui->checkView->hide();
    m_ui->downloadView->show();
    // 2. Indeterminate until the server announces a length.
    m_downloadedSoFar = 0;
    m_expectedContentLength = 0;
    m_responseSeen = false;
    // onFinished picks the outcome from these values, so anything left in them would be reported
    // as the cause of this attempt's end.
    m_refusal.clear();
    m_saveError.clear();
    m_tooLarge = false;
    setDownloadProgress(0.0f);
    setDownloadIsIndeterminate(true);
    setDownloading(true);
    // 3. GET the installer.
    const QUrl url(m_downloadURL, QUrl::TolerantMode);
    QString why;
    if (!isAllowedUpdateUrl(url, &why)) {
        QTimer::singleShot(0, this, [this, why] {
            didFailWithError(getLocalString("IDS_TXT_DOWNLOAD_INSECURE"), QStringLiteral("refused ") + why);
        });
        return;
    }
    qCDebug(lcUpdate) << "downloading installer" << url.toDisplayString();
    m_reply = m_network->get(updateRequest(url, kDownloadStallTimeoutMs));
    m_reply->setReadBufferSize(kReadBufferBytes);
    guardRedirects(m_reply, [this](const QString &reason) { m_refusal = reason; });
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &ZuDownloadController::checkAnnouncedLength);
    connect(m_reply, &QNetworkReply::readyRead, this, &ZuDownloadController::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &ZuDownloadController::onFinished);
}

void ZuDownloadController::onReadyRead()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // An error page (or a redirect's body) is never written as the installer.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status >= 300 || !m_refusal.isEmpty() || !m_saveError.isEmpty()
        || m_tooLarge) {
        reply->readAll(); // drained, so that the reply can end
        return;
    }
    if (!m_responseSeen) {
        m_responseSeen = true;
        didReceiveResponse();
    }
    // The file is created when the first usable data arrives, not when the request starts, because
    // its name is taken from the response's headers and final address.
    if (!m_pending) {
        const QString suggested = suggestedDownloadFileName(reply->rawHeader("Content-Disposition"), reply->url());
        if (!decideDestinationWithSuggestedFilename(suggested)) {
            // abort() can run onFinished before it returns, which clears m_reply and may drop
            // m_pending; nothing after it may touch them.
            reply->abort();
            return;
        }
    }
    const QByteArray chunk = reply->readAll();
    if (chunk.isEmpty())
        return;
    // The file never grows past the limit: the chunk that would cross it is not written.
    if (m_downloadedSoFar + chunk.size() > m_env.maxInstallerBytes) {
        // With a limit of 100 and 90 bytes written, a chunk of 10 is still accepted; one of 11
        // would make 101 and ends here.
        qCInfo(lcUpdate) << "installer exceeds the limit of" << m_env.maxInstallerBytes << "bytes - stopped";
        m_tooLarge = true;
        reply->abort();
        return;
    }
    if (!m_pending->append(chunk, &m_saveError)) {
        reply->abort();
        return;
    }
    didReceiveDataOfLength(chunk.size());
}

void ZuDownloadController::checkAnnouncedLength()
{
    QNetworkReply *reply = m_reply;
    if (!reply || m_tooLarge)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // Refuses before any data is saved if the announced length is too large. Lengths of redirects
    // and error pages do not count, a length equal to the limit passes, and an absent one is left
    // to the running total in onReadyRead.
    if (status < 200 || status >= 300 || !length.isValid() || length.toLongLong() <= m_env.maxInstallerBytes)
        return;
    qCInfo(lcUpdate) << "installer announces" << length.toLongLong() << "bytes, above the limit of"
                     << m_env.maxInstallerBytes << "- not downloaded";
    // Set before abort(), because onFinished may run inside it and reads the flag to name the
    // cause.
    m_tooLarge = true;
    reply->abort();
}

void ZuDownloadController::didReceiveResponse()
{
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // -1 marks an unknown length. With it, or with an announced 0, the bar stays indeterminate and
    // didReceiveDataOfLength does not divide.
    m_expectedContentLength = length.isValid() ? length.toLongLong() : -1;
    if (m_expectedContentLength > 0) {
        m_downloadedSoFar = 0;
        setDownloadIsIndeterminate(false);
    }
    qCDebug(lcUpdate) << "installer response, announced length" << m_expectedContentLength;
}

bool ZuDownloadController::decideDestinationWithSuggestedFilename(const QString &suggested)
{
    const QString folder = m_env.resolvedDownloadsFolder();
    // Written under a temporary name; the suggested one (or a free numbered form of
    // it) is given only to a verified installer, and no existing file is touched.
    m_suggestedName = safeDownloadFileName(suggested);
    // Held in a local until create() succeeds, so a set m_pending means there is a file to append
    // to. On failure m_saveError is there for the reason, and onReadyRead aborts the reply.
    auto pending = std::make_unique<PendingDownload>(folder);
    if (!pending->create(&m_saveError))
        return false;
    m_pending = std::move(pending);
    m_filePath = m_pending->temporaryPath();
    qCDebug(lcUpdate) << "server suggests" << suggested << "- downloading into" << m_filePath;
    didCreateDestination(m_filePath);
    return true;
}

void ZuDownloadController::didCreateDestination(const QString &path)
{
    m_fileURL = QUrl::fromLocalFile(path);
}

void ZuDownloadController::didReceiveDataOfLength(qint64 length)
{
    m_downloadedSoFar += length;
    if (m_expectedContentLength > 0)
        setDownloadProgress(float(m_downloadedSoFar) / float(m_expectedContentLength));
    m_ui->downloadProgressbar->repaint();
    qCDebug(lcUpdate) << "installer progress" << m_downloadedSoFar << "of" << m_expectedContentLength;
}

void ZuDownloadController::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // Data may still be buffered when the reply finishes. It is taken while m_reply is set, since
    // onReadyRead returns at once without it, and it can still raise m_tooLarge or m_saveError for
    // the tests below.
    if (reply->error() == QNetworkReply::NoError && reply->bytesAvailable() > 0)
        onReadyRead();
    m_reply = nullptr;
    reply->deleteLater();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The recorded reasons come first, because abort() leaves the reply with a cancellation error
    // that would hide them.
    if (!m_refusal.isEmpty()) {
        didFailWithError(getLocalString("IDS_TXT_DOWNLOAD_INSECURE"), m_refusal);
    } else if (m_tooLarge) {
        didFailWithError(getLocalString("IDS_TXT_DOWNLOAD_TOO_LARGE")
                             .arg(QLocale().formattedDataSize(m_env.maxInstallerBytes, 1, QLocale::DataSizeIecFormat)),
                         QStringLiteral("installer above the size limit of %1 bytes").arg(m_env.maxInstallerBytes));
    } else if (!m_saveError.isEmpty()) {
        didFailWithError(m_saveError, m_saveError);
    } else if (reply->error() != QNetworkReply::NoError) {
        didFailWithError(reply->errorString(), reply->errorString());
    } else if (status >= 300) {
        const QString text = QStringLiteral("%1 %2").arg(status).arg(
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        didFailWithError(text, text);
    } else if (m_downloadedSoFar == 0) {
        // Without data m_pending may never have been created, and downloadDidFinish uses it
        // without a test.
        didFailEmpty();
    } else {
        downloadDidFinish();
    }
}

void ZuDownloadController::downloadDidFinish()
{
    QString error;
    // Buffered data must be in the file before the signature and the hash are checked against it;
    // a write error can still show up here.
    if (!m_pending->flush(&error)) {
        didFailWithError(error, error);
        return;
    }
    qCInfo(lcUpdate) << "installer downloaded into" << m_filePath << m_downloadedSoFar << "bytes";

    // 1. The window closes; the check and the opening go on without it.
    m_busyAfterDownload = true;
    // m_reply is already cleared and the signature request does not exist yet, so
    // m_busyAfterDownload, set before this, is what keeps the close from releasing the controller.
    m_window->close();
    // 2. Nothing is opened without a valid signature from a trusted key.
    if (m_env.publicKeys.isEmpty()) {
        refuseUnverified(QStringLiteral("no trusted release key is configured"));
        return;
    }
    // Derived from the offered address, not from the one a redirect led to.
    const QUrl signatureUrl = installerSignatureUrl(m_downloadURL);
    qCDebug(lcUpdate) << "fetching signature" << signatureUrl.toDisplayString();
    m_signatureFetch = new SmallFetch(m_network, signatureUrl, kMaxSignatureBytes, kDownloadStallTimeoutMs, this);
    connect(m_signatureFetch, &SmallFetch::done, this, &ZuDownloadController::onSignature);
}

void ZuDownloadController::onSignature(bool ok, const QByteArray &body, const QString &error)
{
    // Called from the fetch's own signal, hence deleteLater. The pointer is cleared so that
    // releaseWhenIdle no longer waits for it.
    if (m_signatureFetch)
        m_signatureFetch->deleteLater();
    m_signatureFetch = nullptr;
    if (!ok) {
        refuseUnverified(QStringLiteral("no signature: %1").arg(error));
        return;
    }
    const QByteArray signature = decodeInstallerSignature(body);
    if (signature.isEmpty()) {
        refuseUnverified(QStringLiteral("signature file of %1 bytes is not an Ed25519 signature").arg(body.size()));
        return;
    }
    QString why;
    if (!verifyInstallerSignature(m_pending->file(), signature, m_env.publicKeys, &why)) {
        refuseUnverified(why);
        return;
    }
    // And it is the installer of the release the signed manifest offered, not
    // an older one that was signed once too.
    if (!fileHasSha256(m_pending->file(), m_expectedSha256, &why)) {
        refuseUnverified(why);
        return;
    }
    qCInfo(lcUpdate) << "installer signature valid, SHA-256 as signed";
    // Only now does the installer get a name the user sees.
    QString published;
    if (!m_pending->publish(m_suggestedName, &published, &why)) {
        qCInfo(lcUpdate) << "verified installer could not be named:" << why;
        const QString folder = m_env.resolvedDownloadsFolder();
        m_pending.reset();
        m_busyAfterDownload = false;
        setDownloading(false);
        m_alertPending = true;
        QTimer::singleShot(0, this, [this, folder, why] {
            showFailureAlert(getLocalString("IDS_TXT_DOWNLOAD_SAVE_FAILED").arg(folder), why);
        });
        return;
    }
    m_pending.reset();
    m_filePath = published;
    // openInstaller opens m_fileURL, which still points to the temporary name until this call.
    didCreateDestination(m_filePath);
    qCInfo(lcUpdate) << "installer saved as" << m_filePath;
    openWhenIdle();
}

void ZuDownloadController::openWhenIdle()
{
    // Quitting now would end a conversion the user is waiting for: the
    // installer waits (saved under its name) until the window is idle.
    if (m_env.busy && m_env.busy()) {
        if (!m_waitingForIdle)
            qCInfo(lcUpdate) << "a conversion is running: the installer is opened when it has ended";
        m_waitingForIdle = true;
        // The poll repeats each second until busy() returns false. m_busyAfterDownload stays true
        // meanwhile, so the controller outlives its closed window.
        QTimer::singleShot(kBusyPollMs, this, &ZuDownloadController::openWhenIdle);
        return;
    }
    m_waitingForIdle = false;
    openInstaller();
}

void ZuDownloadController::refuseUnverified(const QString &why)
{
    qCInfo(lcUpdate) << "installer" << m_filePath << "not verified:" << why << "- deleted";
    // m_alertPending takes over from m_busyAfterDownload before control returns to the event loop,
    // so no release check can delete the controller before the alert has been shown.
    m_pending.reset();
    m_busyAfterDownload = false;
    setDownloading(false);
    m_alertPending = true;
    QTimer::singleShot(0, this, [this] { showFailureAlert(getLocalString("IDS_TXT_DOWNLOAD_UNVERIFIED"), QString()); });
}

void ZuDownloadController::openInstaller()
{
    // 3. The desktop's application for the file's type, then 4. the application ends.
    if (!m_env.openFile(m_fileURL)) {
        qCInfo(lcUpdate) << "the desktop could not open" << m_filePath;
        // The installer stays saved under its published name; the alert is given the path so that
        // the user can find it.
        m_busyAfterDownload = false;
        setDownloading(false);
        m_alertPending = true;
        QTimer::singleShot(0, this, [this] {
            showFailureAlert(getLocalString("IDS_TXT_DOWNLOAD_OPEN_FAILED").arg(m_filePath), QString());
        });
        return;
    }
    m_busyAfterDownload = false;
    // This may return, as QCoreApplication::quit does: it only asks the event loop to end. The
    // release check after it then cleans up the controller.
    m_env.quitApplication();
    releaseWhenIdle();
}

void ZuDownloadController::didFailWithError(const QString &description, const QString &logLine)
{
    discardPartialFile();
    setDownloading(false);
    qCInfo(lcUpdate) << "installer download failed:" << logLine << "address" << m_downloadURL;
    m_alertPending = true;
    // Shown from the event loop, not from inside the network reply's signal.
    QTimer::singleShot(0, this, [this, description] { showFailureAlert(description, QString()); });
}

void ZuDownloadController::didFailEmpty()
{
    discardPartialFile();
    setDownloading(false);
    qCInfo(lcUpdate) << "installer download failed: the server sent an empty file, address" << m_downloadURL;
    m_alertPending = true;
    QTimer::singleShot(0, this, [this] {
        const QString text = getLocalString("IDS_TXT_STATUS");
        showFailureAlert(text, text);
    });
}

void ZuDownloadController::showFailureAlert(const QString &message, const QString &informative)
{
    // After a completed download the window is already closed, so the box gets no parent instead
    // of a hidden one.
    QMessageBox box(m_window->isVisible() ? m_window : nullptr);
    box.setWindowTitle(QLatin1String(kAlertTitle));
    box.setIcon(QMessageBox::Warning);
    box.setText(message);
    if (!informative.isEmpty())
        box.setInformativeText(informative);
    QPushButton *ok = box.addButton(getLocalString("IDS_BTN_POPUP_OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    // exec() runs its own event loop, in which timers and close events still arrive;
    // m_alertPending, still true, keeps releaseWhenIdle from deleting this object underneath it.
    box.exec();
    // The only button (or Esc, which stands for it) closes the download window.
    m_alertPending = false;
    m_window->close();
    releaseWhenIdle();
}

void ZuDownloadController::discardPartialFile()
{
    // Only the download's own temporary file; an existing file of the same name was never touched.
    m_pending.reset();
}

// Called when one of the reasons to stay may have ended; the last one to end lets the deletion
// through. A new state that must survive a return to the event loop needs its own flag in this
// test. During the wait for a conversion that flag is m_busyAfterDownload.
void ZuDownloadController::releaseWhenIdle()
{
    if (m_window->isVisible() || m_reply || m_signatureFetch || m_alertPending || m_busyAfterDownload)
        return;
    // deleteLater, because callers such as showFailureAlert are still running member code.
    deleteLater();
}
