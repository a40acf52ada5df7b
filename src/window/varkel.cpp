#include "window/varkel.h"

#include "list/list_handlers.h"
#include "list/row_order.h"
#include "platform/listview/list_view.h"
#include "transfer/transfers.h"
#include "window/accessible_window.h"
#include "window/app_info.h"
#include "window/column_layout.h"
#include "window/download_announcer.h"
#include "window/download_notifier.h"
#include "window/frame_pacer.h"
#include "window/geometry.h"
#include "window/loaded_transfer.h"
#include "window/message_box_sink.h"
#include "window/program_icon.h"
#include "window/row_menu.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
// Costs little at start-up: the module behind the object is loaded by preload or by the first
// request, not here.
std::unique_ptr<InternetTransfer> makeTransfer()
{
    return std::make_unique<LoadedTransfer>(AppInfo::UserAgent);
}

// For example kAdd: 4080 twips from the top are 272 pixels, and 975 by 255 twips are 65 by 17
// pixels.
void place(QWidget *widget, const Twips::Rect &rect)
{
    widget->setGeometry(Twips::toPixels(rect.left), Twips::toPixels(rect.top),
                        Twips::toPixels(rect.width), Twips::toPixels(rect.height));
}
}

Varkel::Varkel(std::unique_ptr<InternetTransfer> inet, std::unique_ptr<MessageSink> messages, QWidget *parent)
    : QWidget(parent),
      inet_(inet ? std::move(inet) : makeTransfer()),
      messages_(messages ? std::move(messages) : std::make_unique<MessageBoxSink>(this)),
      label1_(new QLabel(AppInfo::WebAddress, this)),
      list_(new ListView(this)),
      add_(new QPushButton(QStringLiteral("Neu"), this)),
      del_(new QPushButton(QStringLiteral("Löschen"), this)),
      listHandlers_(std::make_unique<ListHandlers>(*list_, *messages_)),
      transfers_(std::make_unique<Transfers>(*list_, *inet_, *messages_)),
      notifier_(std::make_unique<DownloadNotifier>(*transfers_, *list_, *this)),
      rowMenu_(std::make_unique<RowMenu>(*list_, *transfers_, *messages_)),
      announcer_(std::make_unique<DownloadAnnouncer>(*list_, this)),
      layout_{Twips::kList.width, Twips::kList.height, Twips::kAdd.top, Twips::kAdd.height,
              Twips::kDel.top, Twips::kDel.height}
{
    WindowAccessibility::install();
    new FramePacer(*this);  // a child of the window
    setObjectName(QStringLiteral("Varkel"));
    setWindowTitle(AppInfo::Caption);
    setWindowIcon(programIcon());
    inet_->setObjectName(QStringLiteral("Inet1"));

    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setTextFormat(Qt::PlainText);
    label1_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label1_->setFocusPolicy(Qt::NoFocus);
    label1_->setAccessibleName(AppInfo::WebAddress);
    place(label1_, Twips::kLabel1);

    setUpList();

    for (QPushButton *button : {add_, del_}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
    }
    add_->setObjectName(QStringLiteral("Add"));
    add_->setAccessibleName(QStringLiteral("Neu"));
    del_->setObjectName(QStringLiteral("Del"));
    del_->setAccessibleName(QStringLiteral("Löschen"));
    place(add_, Twips::kAdd);
    place(del_, Twips::kDel);
    // The list reaches under the button row; the buttons stay on top.
    add_->raise();
    del_->raise();

    setTabOrder(list_, add_);
    setTabOrder(add_, del_);
    setTabOrder(del_, list_);
    list_->setFocus(Qt::OtherFocusReason);

    connect(add_, &QPushButton::clicked, listHandlers_.get(), &ListHandlers::addClicked);
    connect(del_, &QPushButton::clicked, listHandlers_.get(), &ListHandlers::delClicked);
    connect(list_, &ListView::AfterLabelEdit, listHandlers_.get(), &ListHandlers::afterLabelEdit);
    connect(list_, &ListView::OLEDragDrop, listHandlers_.get(), &ListHandlers::dropped);
    connect(list_, &ListView::KeyDown, listHandlers_.get(), &ListHandlers::keyDown);
    connect(list_, &ListView::ColumnClick, listHandlers_.get(), &ListHandlers::columnClick);
    connect(list_, &ListView::ItemCheck, transfers_.get(), &Transfers::itemCheck);
    connect(list_, &ListView::PositionsChanged, transfers_.get(), &Transfers::positionsChanged);
    connect(inet_.get(), &InternetTransfer::StateChanged, transfers_.get(), &Transfers::stateChanged);
    connect(transfers_.get(), &Transfers::bodyStarted, announcer_.get(), &DownloadAnnouncer::bodyStarted);
    connect(transfers_.get(), &Transfers::bodyProgressed, announcer_.get(), &DownloadAnnouncer::bodyProgressed);
    connect(transfers_.get(), &Transfers::transferEnded, announcer_.get(), &DownloadAnnouncer::transferEnded);
    connect(transfers_.get(), &Transfers::transferDropped, announcer_.get(), &DownloadAnnouncer::transferDropped);
    transfers_->yield().setInterval(EventYield::kProgramInterval);
    if (auto *loaded = qobject_cast<LoadedTransfer *>(inet_.get()))
        QTimer::singleShot(LoadedTransfer::kPreloadDelay, loaded, &LoadedTransfer::preload);

    resize(Twips::toPixels(Twips::kInnerWidth), Twips::toPixels(Twips::kInnerHeight));
}

// Defined here because the header only forward-declares the classes its unique_ptr members own,
// and deleting them needs the full types.
Varkel::~Varkel() = default;

void Varkel::setShell(std::unique_ptr<DesktopShell> shell)
{
    notifier_->setShell(shell.get());
    rowMenu_->setShell(shell.get());
    shell_ = std::move(shell);
}

void Varkel::setUpList()
{
    list_->setObjectName(QStringLiteral("List"));
    list_->setAccessibleName(QStringLiteral("Downloads"));
    place(list_, Twips::kList);
    list_->SetKeyMaker(cellOrderKey);
    list_->SetSorted(true);
    list_->SetSortKey(ColURL);
    QHeaderView *header = list_->header();
    for (int column = 0; column < kColumnCount; ++column) {
        const ColumnLayout &layout = columnLayouts()[size_t(column)];
        list_->SetColumnHeader(column, layout.header, layout.alignment);
        // Two conversions: a width of 2540 HIMETRIC, one inch, becomes 1440 twips and then 96
        // pixels.
        header->resizeSection(column, Twips::toPixels(Twips::fromHimetric(layout.widthHimetric)));
    }
}

void Varkel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The old layout goes in as well as the new size, since the rule may keep the old tops and
    // list height. Keeping it in twips avoids reading rounded pixel positions back from the
    // widgets.
    layout_ = applyResizeRule(layout_, Twips::fromPixels(width()), Twips::fromPixels(height()));
    applyLayout();
}

void Varkel::applyLayout()
{
    // Sets only what the rule can change: the list's position, the buttons' left edges and their
    // sizes stay as place set them.
    list_->setGeometry(list_->x(), list_->y(), Twips::toPixels(layout_.listWidth),
                       Twips::toPixels(layout_.listHeight));
    add_->move(add_->x(), Twips::toPixels(layout_.addTop));
    del_->move(del_->x(), Twips::toPixels(layout_.delTop));
}

void Varkel::closeEvent(QCloseEvent *event)
{
    // Closing ends the program at once; a receive loop must not carry on.
    transfers_->windowClosing();
    event->accept();
}
