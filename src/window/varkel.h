#pragma once

#include "base/messages.h"
#include "transfer/internet_transfer.h"
#include "window/desktop_shell.h"
#include "window/resize_rule.h"

#include <QWidget>
#include <memory>

class DownloadAnnouncer;
class DownloadNotifier;
class ListHandlers;
class ListView;
class QLabel;
class QPushButton;
class RowMenu;
class Transfers;

// The main window: the maker's address across the top, the download list
// below it, and the `Add` and `Del` buttons at the bottom left. It hosts
// the transfer component `Inet1` and wires every notification to its handler.
class Varkel : public QWidget {
    Q_OBJECT
public:
    // A null transfer component or message sink gets the real one.
    explicit Varkel(std::unique_ptr<InternetTransfer> inet = nullptr,
                    std::unique_ptr<MessageSink> messages = nullptr, QWidget *parent = nullptr);
    ~Varkel() override;

    QLabel *Label1() const { return label1_; }
    ListView *List() const { return list_; }
    QPushButton *Add() const { return add_; }
    QPushButton *Del() const { return del_; }
    InternetTransfer &Inet1() const { return *inet_; }
    ListHandlers &listHandlers() const { return *listHandlers_; }
    Transfers &transfers() const { return *transfers_; }
    // The desktop that the notifier tells of downloads and the row menu
    // opens files with; main gives the real one. Without one nothing is told
    // and nothing opened.
    void setShell(std::unique_ptr<DesktopShell> shell);
    DownloadNotifier &notifier() const { return *notifier_; }
    RowMenu &rowMenu() const { return *rowMenu_; }
    DownloadAnnouncer &announcer() const { return *announcer_; }
    // The geometry the resize rule keeps, in twips.
    const ResizeLayout &layoutTwips() const { return layout_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setUpList();
    void applyLayout();

    std::unique_ptr<InternetTransfer> inet_;
    std::unique_ptr<MessageSink> messages_;
    std::unique_ptr<DesktopShell> shell_;  // before those that use it, which go first
    QLabel *label1_;
    ListView *list_;
    QPushButton *add_;
    QPushButton *del_;
    std::unique_ptr<ListHandlers> listHandlers_;
    std::unique_ptr<Transfers> transfers_;
    std::unique_ptr<DownloadNotifier> notifier_;
    std::unique_ptr<RowMenu> rowMenu_;
    std::unique_ptr<DownloadAnnouncer> announcer_;
    ResizeLayout layout_;
};
