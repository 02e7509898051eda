#include "pos/forms/CustomerDisplay.h"

#include "data/DataError.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "pos/Money.h"
#include "pos/SaleRecords.h"
#include "shell/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brindle::pos {

namespace {

QString mappedPath(const platform::Paths& paths, const QString& stored)
{
    return stored.trimmed().isEmpty() ? QString() : paths.mapWindowsPath(stored.trimmed());
}

} // namespace

TWZCustomerDisplay::TWZCustomerDisplay(const platform::Paths& paths, int iCoyCode, QWidget* parent)
    : QWidget(parent, Qt::Window), paths_(paths), iCoyCode_(iCoyCode)
{
    setObjectName(QStringLiteral("WZCustomerDisplay"));
    setWindowTitle(QStringLiteral("Customer display"));
    resize(1024, 768);
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPointSize(18);
    Label1->setFont(big);
    left->addWidget(Label1);
    DBGrid1 = new QTableWidget(0, 3, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Qty."), QStringLiteral("Item"), QStringLiteral("Amount")});
    DBGrid1->horizontalHeader()->hide();
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setFocusPolicy(Qt::NoFocus);
    DBGrid1->setColumnWidth(0, 60);
    DBGrid1->setColumnWidth(1, 450);
    DBGrid1->setColumnWidth(2, 150);
    left->addWidget(DBGrid1, 1);
    auto* total = new QHBoxLayout;
    Label2 = new QLabel(QStringLiteral("Total :"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(big);
    Edit1 = new QLineEdit(QStringLiteral("0.00"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setAlignment(Qt::AlignRight);
    Edit1->setFocusPolicy(Qt::NoFocus);
    Edit1->setFont(big);
    total->addStretch();
    total->addWidget(Label2);
    total->addWidget(Edit1);
    left->addLayout(total);
    outer->addLayout(left, 2);
    auto* right = new QVBoxLayout;
    AdvSmoothSlideShow1 = new QLabel(this);
    AdvSmoothSlideShow1->setObjectName(QStringLiteral("AdvSmoothSlideShow1"));
    AdvSmoothSlideShow1->setAlignment(Qt::AlignCenter);
    AdvSmoothSlideShow1->setMinimumSize(200, 150);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    right->addWidget(AdvSmoothSlideShow1, 1);
    right->addWidget(Image1);
    outer->addLayout(right, 1);
}

TWZCustomerDisplay::~TWZCustomerDisplay() = default;

void TWZCustomerDisplay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Label1->clear();
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

void TWZCustomerDisplay::FormActivate()
{
    // The pictures: the lane's copy of the settings, else the shared row.
    std::optional<shell::PosSettings> s;
    try {
        s = shell::readSettingsFor(shell::SettingsReader::CustomerDisplay, iCoyCode_, paths_).values;
    } catch (const data::DataError&) {
        s.reset();
    }
    slideFolder = mappedPath(paths_, s ? s->marquee1 : QString());
    fixedPicture = mappedPath(paths_, s ? s->marquee2 : QString());
    slides.clear();
    if (!slideFolder.isEmpty()) {
        const QDir folder(slideFolder);
        // "*.jpg" in any letter case, as the folder's pictures were named.
        for (const QString& name : folder.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name | QDir::IgnoreCase))
            slides << folder.filePath(name);
    }
    AdvSmoothSlideShow1->setVisible(!slides.isEmpty());
    slide_ = -1;
    if (!slides.isEmpty()) {
        nextSlide();
        if (slides.size() > 1) {
            slideTimer_ = platform::appClock().createTimer(kSlideMs, [this] { nextSlide(); });
            slideTimer_->start();
        }
    }
    const QPixmap still = fixedPicture.isEmpty() ? QPixmap() : QPixmap(fixedPicture);
    Image1->setPixmap(still);
    Image1->setVisible(!still.isNull());
}

void TWZCustomerDisplay::nextSlide()
{
    if (slides.isEmpty())
        return;
    slide_ = (slide_ + 1) % int(slides.size());
    const QPixmap picture(slides[slide_]);
    AdvSmoothSlideShow1->setPixmap(picture.isNull() ? QPixmap()
                                                    : picture.scaled(AdvSmoothSlideShow1->size(), Qt::KeepAspectRatio,
                                                                     Qt::SmoothTransformation));
}

void TWZCustomerDisplay::showBeside(const QWidget* saleScreen)
{
    const QScreen* own = saleScreen ? saleScreen->screen() : QGuiApplication::primaryScreen();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != own) {
            setGeometry(screen->availableGeometry());
            break;
        }
    }
    show();
}

void TWZCustomerDisplay::setCashier(const QString& sCashierName)
{
    Label1->setText(QStringLiteral("You are being served by ") + sCashierName);
}

QString TWZCustomerDisplay::quantityText(double noItems)
{
    return noItems == 0 ? QString() : QString::number(noItems, 'f', 0);
}

QString TWZCustomerDisplay::amountText(double netPrice)
{
    return netPrice == 0 ? QString() : Money::text(netPrice);
}

QString TWZCustomerDisplay::itemText(const QString& saleDesc)
{
    return saleDesc.startsWith(QLatin1Char('.')) ? saleDesc.mid(1) : saleDesc;
}

void TWZCustomerDisplay::refresh(const QString& dueText, double slipNo)
{
    Edit1->setText(dueText);
    std::vector<DocketLine> lines;
    try {
        lines = SaleRecords(paths_.dataDir(), iCoyCode_).lines(slipNo);
    } catch (const data::DataError&) {
        lines.clear();   // the customer's view waits for the next change
    }
    DBGrid1->setRowCount(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r) {
        const DocketLine& l = lines[size_t(r)];
        auto* qty = new QTableWidgetItem(quantityText(l.noItems));
        qty->setTextAlignment(Qt::AlignCenter);
        auto* amount = new QTableWidgetItem(amountText(l.netPrice));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        DBGrid1->setItem(r, 0, qty);
        DBGrid1->setItem(r, 1, new QTableWidgetItem(itemText(l.saleDesc)));
        DBGrid1->setItem(r, 2, amount);
    }
    if (!lines.empty())
        DBGrid1->scrollToBottom();
}

} // namespace brindle::pos
