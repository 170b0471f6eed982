/*
 * Signs in a new account by two flows at once: the upper stack shows the browser sign-in, the
 * lower one the device code with its QR code. Both flows work on the data of the one account that
 * startFlows makes, and their signals switch the pages, accept the dialog or lead to onTaskFailed.
 * After a failure the dialog stays open and retry begins again with a new account. Whatever ends
 * the dialog passes through done, which cuts the flows' connections before it aborts anything.
 * That order matters, since an abort is otherwise wired to reject.
 */
#include "MSALoginDialog.h"

#include <qrencode.h>

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "DesktopServices.h"
#include "NetUtils.h"
#include "dialogs/DialogRunner.h"
#include "settings/SettingsObject.h"
#include "themes/StatusColors.h"
#include "widgets/WindowTitleBar.h"

namespace {

QFont bigFont(int pointSize, bool bold)
{
    QFont font;
    font.setPointSize(pointSize);
    if (bold)
        font.setWeight(QFont::Bold);
    return font;
}

QLabel* centredLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// Builds the waiting page that both stacks use and hands its two labels back through the reference
// parameters. The suffix keeps the object names apart: an empty one gives "status", "2" gives
// "status2".
QWidget* loadingPage(const QString& name, QLabel*& loading, QLabel*& status, const QString& suffix, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    // The flows' statuses carry the servers' words, such as a refusal's description: plain text.
    loading = centredLabel(QStringLiteral("loadingLabel") + suffix, MSALoginDialog::tr("Please wait..."), page);
    loading->setFont(bigFont(16, true));
    loading->setTextFormat(Qt::PlainText);
    layout->addWidget(loading);
    status = centredLabel(QStringLiteral("status") + suffix, MSALoginDialog::tr("Status"), page);
    status->setTextFormat(Qt::PlainText);
    layout->addWidget(status);
    layout->addStretch();
    return page;
}

QFrame* sunkenLine(const QString& name, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

// Only builds and connects the widgets; no flow exists until exec calls startFlows, so the
// handlers here must cope with null flow pointers.
MSALoginDialog::MSALoginDialog(QWidget* parent) : QDialog(parent)
{
    buildForm();
    setWindowTitle(tr("Add Microsoft Account"));

    connect(m_copyCode, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(m_code->text()); });
    connect(m_loginButton, &QPushButton::clicked, this, [this] {
        // The address is only good while the browser flow listens for its answer.
        if (!m_browserUrl.isValid() || !m_browserFlow || !m_browserFlow->isRunning())
            return;
        // When no browser can be opened, the address goes to the clipboard for the user to paste
        // into one.
        if (!DesktopServices::openUrl(m_browserUrl))
            QApplication::clipboard()->setText(m_browserUrl.toString());
    });
    m_buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    connect(m_retryButton, &QPushButton::clicked, this, &MSALoginDialog::retry);
    // Before a failure Cancel aborts both flows, whose abort rejects the dialog; after one it only closes.
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, [this] {
        // The list of connections doubles as the state: it is filled while flows are being
        // listened to and emptied by disconnectFlows, which onTaskFailed calls.
        if (m_flowConnections.isEmpty())
            reject();
        else
            abortFlows();
    });
}

MSALoginDialog::~MSALoginDialog()
{
    // A flow still waiting would keep its loopback port or its polls going for nobody. After a
    // success the accounts layer ends the other flow itself; aborting it would undo the sign-in.
    disconnectFlows();
    // The result is Rejected until something accepts the dialog, so one that was never run takes
    // this path too and finds no flows to abort.
    if (result() != QDialog::Accepted)
        abortFlows();
    m_browserUrl.clear();
    m_browserFlow.reset();
    m_deviceFlow.reset();
    m_account.reset();
}

void MSALoginDialog::buildForm()
{
    setMinimumHeight(430);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout_6"));

    m_stack2 = new QStackedWidget(this);
    m_stack2->setObjectName(QStringLiteral("stackedWidget2"));
    // The order of adding fixes the indices used everywhere else: in both stacks page 0 is the
    // waiting page and page 1 the one the user acts on.
    m_stack2->addWidget(loadingPage(QStringLiteral("loadingPage2"), m_loadingLabel2, m_status2, QStringLiteral("2"), m_stack2));
    auto* loginPage = new QWidget(m_stack2);
    loginPage->setObjectName(QStringLiteral("mpPage1"));
    auto* loginRow = new QHBoxLayout(loginPage);
    loginRow->addStretch();
    m_loginButton = new QPushButton(tr("Sign in with Microsoft"), loginPage);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    m_loginButton->setMinimumSize(250, 40);
    m_loginButton->setDefault(true);
    loginRow->addWidget(m_loginButton);
    loginRow->addStretch();
    m_stack2->addWidget(loginPage);
    m_stack2->setCurrentIndex(1);
    layout->addWidget(m_stack2);

    auto* orRow = new QHBoxLayout;
    orRow->addWidget(sunkenLine(QStringLiteral("line_3"), this));
    auto* orLabel = centredLabel(QStringLiteral("orLabel"), tr("Or"), this);
    orLabel->setWordWrap(false);
    orLabel->setFont(bigFont(16, false));
    orRow->addWidget(orLabel);
    orRow->addWidget(sunkenLine(QStringLiteral("line_4"), this));
    layout->addLayout(orRow);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    m_stack->addWidget(loadingPage(QStringLiteral("loadingPage"), m_loadingLabel, m_status, QString(), m_stack));
    auto* codePage = new QWidget(m_stack);
    codePage->setObjectName(QStringLiteral("mpPage"));
    auto* codeLayout = new QVBoxLayout(codePage);
    auto* qrRow = new QHBoxLayout;
    m_qr = new QLabel(codePage);
    m_qr->setObjectName(QStringLiteral("qr"));
    m_qr->setFixedSize(150, 150);
    m_qr->setScaledContents(true);
    m_qr->setAlignment(Qt::AlignCenter);
    qrRow->addWidget(m_qr);
    codeLayout->addLayout(qrRow);
    auto* codeRow = new QHBoxLayout;
    m_code = centredLabel(QStringLiteral("code"), tr("CODE"), codePage);
    m_code->setWordWrap(false);
    m_code->setTextFormat(Qt::PlainText);
    m_code->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_code->setCursor(Qt::IBeamCursor);
    const QFont codeFont = bigFont(30, true);
    m_code->setFont(codeFont);
    QFont fixed;
    // The code's font is asked for in points, so its real pixel size is read back and given to the
    // console font, which keeps the height the same.
    fixed.setPixelSize(QFontInfo(codeFont).pixelSize());
    fixed.setWeight(QFont::Bold);
    // Without the services or their settings the family stays the default one, and the monospace
    // hint below guides the choice of font.
    if (auto* services = Tarvel::services(); services && services->settings())
        fixed.setFamily(services->settings()->get(QStringLiteral("ConsoleFont")).toString());
    fixed.setStyleHint(QFont::Monospace);
    m_code->setFont(fixed);
    codeRow->addWidget(m_code);
    m_copyCode = new QPushButton(codePage);
    m_copyCode->setObjectName(QStringLiteral("copyCode"));
    m_copyCode->setIcon(QIcon::fromTheme(QStringLiteral("copy")));
    m_copyCode->setIconSize(QSize(22, 22));
    m_copyCode->setFlat(true);
    m_copyCode->setToolTip(tr("Copy code to clipboard"));
    codeRow->addWidget(m_copyCode);
    codeLayout->addLayout(codeRow);
    m_qrMessage = centredLabel(QStringLiteral("qrMessage"), tr("Info"), codePage);
    // Rich text always, with the service's words escaped into it, so that they show as written.
    m_qrMessage->setTextFormat(Qt::RichText);
    m_qrMessage->setOpenExternalLinks(true);
    m_qrMessage->setTextInteractionFlags(Qt::TextBrowserInteraction);
    codeLayout->addWidget(m_qrMessage);
    m_stack->addWidget(codePage);
    m_stack->setCurrentIndex(1);
    layout->addWidget(m_stack);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    // Offered only once a failure has stopped both flows.
    m_retryButton = m_buttonBox->addButton(tr("Try Again"), QDialogButtonBox::ActionRole);
    m_retryButton->setObjectName(QStringLiteral("retryButton"));
    m_retryButton->hide();
    layout->addWidget(m_buttonBox);
}

// Runs the dialog on the stack. The account pointer is copied into the return value before the
// dialog's destructor resets its own.
MinecraftAccountPtr MSALoginDialog::newAccount(QWidget* parent)
{
    MSALoginDialog dialog(parent);
    WindowTitleBar::applyTo(&dialog, false);
    if (DialogRunner::exec(&dialog) == QDialog::Accepted)
        return dialog.m_account;
    return nullptr;
}

// Connects one flow to the dialog. Both flows share every handler except the one for the status,
// which must write to the flow's own stack. Each connection is kept, so that disconnectFlows can
// cut just these and leave the flow's other listeners alone.
void MSALoginDialog::connectFlow(AuthFlow* flow, void (MSALoginDialog::*statusSlot)(const QString&))
{
    m_flowConnections << connect(flow, &Task::failed, this, &MSALoginDialog::onTaskFailed)
                      << connect(flow, &Task::succeeded, this, &QDialog::accept) << connect(flow, &Task::aborted, this, &QDialog::reject)
                      << connect(flow, &Task::status, this, statusSlot)
                      << connect(flow, &AuthFlow::authorizeWithBrowser, this, &MSALoginDialog::authorizeWithBrowser)
                      << connect(flow, &AuthFlow::authorizeWithBrowserWithExtra, this, &MSALoginDialog::authorizeWithBrowserWithExtra);
}

int MSALoginDialog::exec()
{
    startFlows();
    return QDialog::exec();
}

// Called for the first run and for each retry. The new account and flows replace the former ones,
// so a failed attempt leaves nothing behind in the account that the dialog gives out.
void MSALoginDialog::startFlows()
{
    m_account = makeShared<MinecraftAccount>();
    m_browserFlow = m_account->login();
    connectFlow(m_browserFlow.get(), &MSALoginDialog::onAuthFlowStatus);
    // Shares the account data with the browser flow, so whichever flow succeeds has filled the
    // same account.
    m_deviceFlow = makeShared<AuthFlow>(m_account->accountData(), AuthFlow::Action::DeviceCode);
    connectFlow(m_deviceFlow.get(), &MSALoginDialog::onDeviceFlowStatus);
    // Queued, so that neither flow can signal a result from inside this method: on the first run
    // the modal loop is entered before they start.
    QMetaObject::invokeMethod(m_browserFlow.get(), &Task::start, Qt::QueuedConnection);
    QMetaObject::invokeMethod(m_deviceFlow.get(), &Task::start, Qt::QueuedConnection);
}

// Undoes what onTaskFailed left on the screen before the new flows start: the button, the default,
// the texts and the rich text format. Both stacks then wait on page 0 until each flow offers its
// sign-in.
void MSALoginDialog::retry()
{
    m_retryButton->hide();
    m_loginButton->setDefault(true);
    for (QLabel* label : {m_loadingLabel, m_loadingLabel2})
        label->setText(tr("Please wait..."));
    // The failure had switched this label to rich text; a server's status must not be read as
    // markup.
    m_status->setTextFormat(Qt::PlainText);
    for (QLabel* label : {m_status, m_status2})
        label->clear();
    m_stack->setCurrentIndex(0);
    m_stack2->setCurrentIndex(0);
    settle(m_stack);
    startFlows();
}

// Accepting, rejecting and closing the dialog all come through here. The connections go first: an
// aborted flow would otherwise call reject, and with it this method, a second time.
void MSALoginDialog::done(int result)
{
    // Whatever ends the dialog without an account ends the flow still waiting, so no loopback port
    // stays open. On success the accounts layer has already ended the other one's wait.
    disconnectFlows();
    if (result != QDialog::Accepted)
        abortFlows();
    QDialog::done(result);
}

void MSALoginDialog::disconnectFlows()
{
    for (const auto& connection : std::as_const(m_flowConnections))
        disconnect(connection);
    // Must be emptied, not just disconnected: Cancel reads an empty list as "no flows to abort"
    // and then closes the dialog directly.
    m_flowConnections.clear();
}

void MSALoginDialog::abortFlows()
{
    // Copies: an abort may end the dialog, which lets go of the flows.
    const AuthFlow::Ptr browser = m_browserFlow;
    const AuthFlow::Ptr device = m_deviceFlow;
    if (browser && browser->isRunning())
        browser->abort();
    // Asked only after the browser flow's abort, because that abort may have run through reject
    // and done and so have stopped this flow already.
    if (device && device->isRunning())
        device->abort();
}

// Fits the dialog to changed content: the stack takes its new size, the layout is told that its
// hint may differ, and the dialog is resized to the hint that follows. The minimum height set in
// buildForm still holds.
void MSALoginDialog::settle(QStackedWidget* stack)
{
    stack->adjustSize();
    stack->updateGeometry();
    resize(sizeHint());
}

// Ends both flows but keeps the dialog open, with the reason in the lower stack and the way on in
// the upper one. Either flow's failure ends the whole attempt.
void MSALoginDialog::onTaskFailed(const QString& reason)
{
    // Before the abort, or the other flow's aborted signal would reject the dialog and the user
    // would never see the reason.
    disconnectFlows();
    // The other flow would go on waiting for a sign-in nobody can finish any more.
    abortFlows();
    m_stack->setCurrentIndex(0);
    QString text;
    // Each line is coloured by itself and an empty one becomes a bare break: "Denied", an empty
    // line and "Ask again" give a red line, a gap and a second red line.
    for (const QString& part : reason.split(QLatin1Char('\n'))) {
        if (part.isEmpty())
            text += QStringLiteral("<br />");
        else
            text += QStringLiteral("<font color='red'>") + part.toHtmlEscaped() + QStringLiteral("</font><br />");
    }
    // The reason is escaped into the one rich text this label shows.
    m_status->setTextFormat(Qt::RichText);
    StatusColors::setText(m_status, text);
    // The signal brings only the reason, not its sender, so the browser flow is recognised by its
    // own fail reason and the device flow is taken otherwise.
    const AuthFlow::Ptr failedFlow = (m_browserFlow && !m_browserFlow->failReason().isEmpty()) ? m_browserFlow : m_deviceFlow;
    if (failedFlow)
        m_loadingLabel->setText(failedFlow->getStatus());
    // The browser flow's loopback address no longer listens: its sign-in could never finish.
    m_browserUrl.clear();
    m_loginButton->setToolTip(QString());
    m_stack2->setCurrentIndex(0);
    m_loadingLabel2->setText(tr("Sign-in stopped"));
    m_status2->setText(tr("Press Try Again to start a new sign-in."));
    m_retryButton->show();
    // Enter now starts a new attempt; retry gives the default back to the sign-in button.
    m_retryButton->setDefault(true);
    m_retryButton->setFocus();
    settle(m_stack2);
    settle(m_stack);
}

// Brings the waiting page to the front even if the code was showing; the code's page returns with
// the next authorizeWithBrowserWithExtra.
void MSALoginDialog::onDeviceFlowStatus(const QString& status)
{
    m_stack->setCurrentIndex(0);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setText(status);
    settle(m_stack);
}

void MSALoginDialog::onAuthFlowStatus(const QString& status)
{
    m_stack2->setCurrentIndex(0);
    m_status2->setText(status);
    settle(m_stack2);
}

void MSALoginDialog::authorizeWithBrowser(const QUrl& url)
{
    m_stack2->setCurrentIndex(1);
    // The markup makes the tooltip rich text of a limited width; escaping keeps characters such as
    // an ampersand in the address as they are.
    m_loginButton->setToolTip(QStringLiteral("<div style='width: 200px;'>%1</div>").arg(url.toString().toHtmlEscaped()));
    m_browserUrl = url;
    settle(m_stack2);
}

// The address must match the configured one exactly. On a match, the code "ABCD" adds "?otc=ABCD",
// which saves typing it; an empty code adds nothing.
QString MSALoginDialog::qrAddress(const QString& url, const QString& code)
{
    if (url == BuildConfig.msaDeviceLoginUrl && !code.isEmpty())
        return url + QStringLiteral("?otc=") + code;
    return url;
}

QImage MSALoginDialog::drawQrCode(const QString& text, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library pick the smallest symbol that fits; the last argument keeps upper
    // and lower case apart.
    QRcode* qr = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!qr) {
        qWarning() << "Unable to encode" << text << "as QR code";
        return image;
    }
    const int width = qr->width;
    // The division is between integers, and a fifth is then taken off to leave a white margin. For
    // size 150 and a symbol 25 modules wide: 150 / 25 = 6, times 0.8 is 4.8, the symbol covers 120
    // and the offset is 15.
    const double module = (size / width) * 0.8;
    const double offset = (size - width * module) / 2;
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < width; ++j)
            if (qr->data[i * width + j] & 1)
                painter.drawRect(QRectF(offset + j * module, offset + i * module, module, module));
    painter.end();
    // The library allocated the symbol, so its own function must release it; the early return
    // above has none to release.
    QRcode_free(qr);
    return image;
}

void MSALoginDialog::authorizeWithBrowserWithExtra(const QString& url, const QString& code, int expiresIn)
{
    Q_UNUSED(expiresIn)
    m_stack->setCurrentIndex(1);
    // The service names the page: it is offered as a link only when it is a web address.
    const QString escaped = url.toHtmlEscaped();
    const QString link = Net::isWebAddress(QUrl(url)) ? QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped) : escaped;
    m_code->setText(code);
    // The QR code gets the address as it came, since the escaped form is only right inside the
    // rich text label.
    m_qr->setPixmap(QPixmap::fromImage(drawQrCode(qrAddress(url, code))));
    m_qrMessage->setText(tr("Open %1 or scan the QR and enter the above code if needed.").arg(link));
    settle(m_stack);
}
