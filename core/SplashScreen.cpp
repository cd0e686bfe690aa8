#include "core/SplashScreen.h"
#include "core/core.h"
#include "shell/shell.h"

#include "platform/forms/Services.h"
#include "platform/forms/StatusBar.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace {

using vb::TwipsToPixels;

// The background picture: a deep blue wash with a lighter band, drawn once at the designed size.
QPixmap backgroundPicture(const QSize& size)
{
    QPixmap picture(size);
    QPainter painter(&picture);
    QLinearGradient wash(0, 0, size.width(), size.height());
    wash.setColorAt(0.0, QColor(0x0B, 0x2A, 0x5B));
    wash.setColorAt(0.55, QColor(0x1F, 0x5F, 0x9E));
    wash.setColorAt(1.0, QColor(0x08, 0x1C, 0x3D));
    painter.fillRect(picture.rect(), wash);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 28));
    painter.drawRect(0, size.height() * 2 / 5, size.width(), size.height() / 6);
    return picture;
}

} // namespace

SplashScreen::SplashScreen(QWidget* parent) : vb::Form(QStringLiteral("SplashScreen"), parent)
{
    // A fixed border without minimise and maximise buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The pieces stand where they were designed, on a surface of their own.
    auto* surface = new QWidget(this);
    setCentralWidget(surface);
    // The picture leaves a strip at the foot for the company line: the strip continues the picture's blue.
    QPalette palette = surface->palette();
    palette.setColor(QPalette::Window, QColor(0x08, 0x1C, 0x3D));
    surface->setPalette(palette);
    surface->setAutoFillBackground(true);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);
    resize(TwipsToPixels(9465), TwipsToPixels(6720));

    imgBackground = new QLabel(surface);
    imgBackground->setScaledContents(true);
    imgBackground->setGeometry(0, 0, width(), height());
    imgBackground->setPixmap(backgroundPicture(size()));

    SubTitle = new QLabel(surface);
    SubTitle->setGeometry(vb::TwipsRect(240, 1800, 9015, 735));
    SubTitle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont subTitleFont;
    subTitleFont.setFamilies({QStringLiteral("Comic Sans MS"), QStringLiteral("Liberation Sans")});
    subTitleFont.setPointSize(24);
    subTitleFont.setBold(true);
    subTitleFont.setItalic(true);
    SubTitle->setFont(subTitleFont);

    CompanyName = new QLabel(surface);
    CompanyName->setGeometry(vb::TwipsRect(55, 6480, 9325, 255));
    QFont companyFont(QStringLiteral("Liberation Sans"));
    companyFont.setPointSizeF(8.25);
    companyFont.setBold(false);
    CompanyName->setFont(companyFont);
    for (QLabel* label : {SubTitle, CompanyName}) {
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        label->setTextFormat(Qt::PlainText);
    }

    StatusBar1 = new vb::StatusBar(this);
    setStatusBar(StatusBar1);
    StatusBar1->hide();

    addControl(SubTitle, QStringLiteral("SubTitle"));
    addControl(CompanyName, QStringLiteral("CompanyName"));
    addControl(imgBackground, QStringLiteral("imgBackground"));
    addControl(StatusBar1, QStringLiteral("StatusBar1"));

    Form_Load();
}

void SplashScreen::Form_Load()
{
    InitializeForm(this, FormSize1);
    // A fixed border: the window keeps the size the set-up gave it.
    setFixedSize(size());
    SubTitle->setText(gstrTitle + QLatin1Char(' '));
    QString company = CompanyText();
    company.replace(QLatin1Char(';'), QStringLiteral(" *"));
    CompanyName->setText(company);
    repaint();
}
